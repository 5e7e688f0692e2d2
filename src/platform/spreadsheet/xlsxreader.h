#pragma once
// Reading the first worksheet of an .xlsx workbook: each cell's value (numbers, texts from
// the shared table or inline, booleans, errors, dates told apart by the cell's number format)
// and the text the cell shows under its format. Rows and columns count from 1, as in the sheet.
//
// Hostile or damaged files give a clear Spanish message from open(), never a crash or a hang:
// every part is read only up to a size limit, cells outside a sheet's limits and broken XML
// are refused, and the cells are kept compactly whatever the sheet's stated dimension.
#include <QString>
#include <QVariant>
#include <memory>

class XlsxReader {
public:
    enum class CellType { Empty, Number, Text, Boolean, Date, Error };

    XlsxReader();
    ~XlsxReader();
    XlsxReader(XlsxReader&&) noexcept;
    XlsxReader& operator=(XlsxReader&&) noexcept;

    // Reads the workbook's first worksheet. False with a Spanish message in *error.
    bool open(const QString& path, QString* error);

    QString sheetName() const;
    // The last row and column that hold a cell (0 for an empty sheet).
    int lastRow() const;
    int lastColumn() const;

    CellType type(int row, int col) const;
    // Empty: a null QVariant. Number: double. Text: QString. Boolean: bool. Error: its text ("#N/A").
    // Date: QDate for a whole day, QDateTime (UTC, the wall-clock time written) when it has a time.
    QVariant value(int row, int col) const;
    // The text the cell shows under its number format ("1,234.50", "15/01/2025", "TRUE" as "VERDADERO").
    QString text(int row, int col) const;
    // The cell read as a date the way a date typed by a person is read: a date-styled number, a
    // plain number taken as a date serial, or a text written day first ("15/01/2025", "15-01-25",
    // "15-ene-2025") or as "2025-01-15" (a time after it is left out). Invalid when it is none.
    QDate dateValue(int row, int col) const;
    // The cell's number format code ("General" when it has none).
    QString numberFormat(int row, int col) const;

    // Column letters to number ("A" -> 1, "AB" -> 28); 0 when they are none.
    static int columnNumber(const QString& letters);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
