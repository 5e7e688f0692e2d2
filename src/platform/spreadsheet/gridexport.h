#pragma once
// Copies a list screen's grid into a new workbook and opens it in the desktop's
// spreadsheet program: the header row in bold, then every data row, from a given
// column to the last shown one (hidden columns are left out), numbers as numbers
// and dates as dates in the formats the grid shows them.
#include <QString>

class DataGrid;

// Asks where to save the workbook (the title and the moment as the name proposed), writes it
// and opens it; returns its path, or an empty text when the user cancelled or it could not be
// written (the error was shown).
QString exportGrid(const DataGrid& grid, const QString& title, int firstColumn = 1);

// The same into a chosen file, without opening it.
bool writeGrid(const DataGrid& grid, const QString& path, int firstColumn = 1);
