#pragma once
// Cells of a worksheet read the way a load reads them: a number (a blank cell reads 0, a text
// that holds a number reads as that number), a whole number, or the text the cell shows. What a
// load cannot read is told with the cell's name ("B12") in a Spanish message.
#include <QString>

class XlsxReader;

// The cell's name in the sheet's notation: row 12, column 2 is "B12".
QString cellName(int row, int col);

// A number: a numeric cell, a blank (0), or a text such as "1,250.50" or " -3 ". False with a
// message for a text that is no number, a date, a truth value or an error.
bool readCellNumber(const XlsxReader& sheet, int row, int col, double* value, QString* error);

// A whole number of at most 18 digits, read as readCellNumber reads, that has no fraction.
bool readCellWhole(const XlsxReader& sheet, int row, int col, qint64* value, QString* error);
