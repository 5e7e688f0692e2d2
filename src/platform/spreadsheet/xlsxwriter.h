#pragma once
// Writes .xlsx workbooks: one sheet, cells written row by row with the format
// each cell needs as it is written (a written cell cannot be restyled later),
// merges on the row being written, and column widths fitted from the data.
//
// The file is written under a temporary name in the chosen folder and renamed
// only when the workbook is complete, so a failure never leaves a partial file
// under the chosen name. Rows must be written in order (the sheet is streamed to
// disk row by row, which keeps memory flat for any number of rows).
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

namespace xlsx {

// Rows and columns of a sheet are numbered from 0 here; row 0 is the sheet's row 1.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

struct CellFormat {
    bool bold = false;
    QString numberFormat;              // Excel notation: "#,##0.00", "d/mmm/yy"
    Qt::Alignment align = {};          // horizontal: left, centre or right; none = by value
    bool wrap = false;
    QColor fontColor;                  // invalid = automatic
    QColor background;                 // invalid = none
    bool operator==(const CellFormat&) const = default;
};

inline CellFormat boldCells()
{
    CellFormat f;
    f.bold = true;
    return f;
}

inline CellFormat formattedCells(const QString& numberFormat, bool bold = false)
{
    CellFormat f;
    f.numberFormat = numberFormat;
    f.bold = bold;
    return f;
}

// A spreadsheet number keeps 15 significant digits. A whole number with more (an 18-digit document
// number, a key) is written as its exact text, never as a number that shows other digits.
constexpr qint64 largestExactWhole = 999999999999999;
inline bool wholeNeedsText(qint64 v) { return v > largestExactWhole || v < -largestExactWhole; }
// The same for a number as a text shows it: true for a whole number of more than 15 digits.
bool shownWholeNeedsText(const QString& shown);

// The Excel date serial of a date or date-time (days since 30-Dec-1899, time as a fraction).
double excelSerial(const QDateTime& dateTime);
double excelSerial(const QDate& date);

// The name with ".xlsx" appended when it does not already end so (any case).
QString withXlsxExtension(const QString& name);

class Writer {
public:
    Writer();
    ~Writer(); // an unfinished workbook is discarded
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Starts a workbook that close() will put at `path`.
    bool open(const QString& path, const QString& sheetName = QStringLiteral("Hoja1"));

    // A format handle for the cells that share it; cheap to ask again for the same format.
    int format(const CellFormat& f);

    // Writes one cell: numbers as numbers (a whole number of more than 15 digits as its exact
    // text), QDate/QDateTime as dates (with a date format when the cell's has none), texts as
    // texts, null as an empty (formatted) cell.
    // False (and error()) when the row is beyond the sheet or before the row being written.
    bool write(int row, int column, const QVariant& value, int format = -1);
    bool writeNumber(int row, int column, double value, int format = -1);
    bool writeText(int row, int column, const QString& text, int format = -1);
    bool writeDate(int row, int column, const QDateTime& value, int format = -1);

    // Merges cells of the row being written, from column c1 to c2, holding `value`.
    bool merge(int row, int c1, int c2, const QVariant& value, int format = -1);

    // A fixed width (in characters) instead of the fitted one.
    void setColumnWidth(int column, double width);

    // Completes the workbook and renames it to the chosen name.
    bool close();
    // Drops the workbook; nothing is left on disk.
    void discard();

    QString error() const { return error_; }
    int rowsWritten() const { return lastRow_ + 1; }

private:
    bool check(int row, int column);
    void measure(int column, int chars, bool bold);

    struct Impl;
    std::unique_ptr<Impl> d;
    QString error_;
    int lastRow_ = -1;
};

} // namespace xlsx
