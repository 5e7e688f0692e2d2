#pragma once
// Writing values into one column of the first worksheet of an existing .xlsx workbook, in
// place: every other part of the file stays as it was (other sheets, styles, shared texts,
// formulas elsewhere, the other cells of the sheet). The file is replaced in one step, so an
// interrupted save leaves the old file whole.
#include <QMap>
#include <QString>
#include <QVariant>

// Writes each value (a number, or a text written inline; a null value empties the cell) into
// `column` (1 = A) of the row it is keyed by, keeping each cell's style. False with a Spanish
// message in *error; the file is then unchanged.
bool updateXlsxColumn(const QString& path, int column, const QMap<int, QVariant>& valuesByRow, QString* error);
inline bool updateXlsxColumnA(const QString& path, const QMap<int, QVariant>& valuesByRow, QString* error)
{
    return updateXlsxColumn(path, 1, valuesByRow, error);
}

// The deflate level of the parts the update writes: moderate, as the save must be quick.
constexpr int kXlsxUpdateDeflateLevel = 4;
