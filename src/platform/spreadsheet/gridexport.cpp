/*
 * Writes a grid's visible columns to a workbook: a bold header row, then each data row at the same
 * row number in the sheet. Each cell goes out as text, number or date by the type of the grid's
 * value. A column's number or date format is built once, from the first such value the column
 * shows, and kept in a per-column cache reused for all later rows. exportGrid proposes a name,
 * calls writeGrid and opens the result.
 */
#include "platform/spreadsheet/gridexport.h"
#include "base/values.h"
#include "companydb/clock.h"

#include "widgets/grid.h"
#include "widgets/messages.h"
#include "platform/spreadsheet/xlsxwriter.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <memory>

namespace {

// The number format of a column from how the grid shows a number: grouping and decimals.
QString numberFormatOf(const QString& shown)
{
    // Decimals are the digits right after the last dot, so "1,234.50" gives 2 and "3.5%" gives 1.
    // Any comma means grouping, so that example becomes "#,##0.00", and "12" becomes "0".
    const qsizetype dot = shown.lastIndexOf(u'.');
    int decimals = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < shown.size() && shown[i].isDigit(); ++i)
            ++decimals;
    QString f = shown.contains(u',') ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        f += u'.' + QString(decimals, u'0');
    return f;
}

QString dateFormatOf(const QDateTime& value)
{
    // A value at exactly midnight is taken as a plain date. Since the format is built from a
    // column's first date only, a column whose first value is at midnight shows every later value
    // without its time.
    return value.time() == QTime(0, 0) ? QStringLiteral("dd-mmm-yyyy") : QStringLiteral("dd-mmm-yyyy hh:mm:ss");
}


} // namespace

bool writeGrid(const DataGrid& grid, const QString& path, int firstColumn)
{
    std::vector<int> columns;
    // Columns start at 1 at the least, so column 0 is never written, and hidden columns are
    // skipped.
    for (int c = std::max(1, firstColumn); c < grid.columns(); ++c)
        if (!grid.isColumnHidden(c))
            columns.push_back(c);
    const int rows = grid.dataRows();
    // One more row is counted for the header line.
    if (rows + 1 > xlsx::maxRows) {
        showError(QStringLiteral("La lista tiene %1 filas y una hoja de cálculo admite a lo sumo 1,048,576 (con los títulos); "
                                 "no se generó el libro.")
                      .arg(QLocale::c().toString(rows)));
        return false;
    }
    BusyState busy;
    std::unique_ptr<Progress> progress;
    // A progress dialog appears only for 2000 rows or more, and is updated every 500 rows and on
    // the last.
    if (rows >= 2000)
        progress = std::make_unique<Progress>(QStringLiteral("Exportando"), rows, true);

    xlsx::Writer w;
    if (!w.open(path)) {
        showError(w.error());
        return false;
    }
    const int bold = w.format(xlsx::boldCells());
    for (std::size_t i = 0; i < columns.size(); ++i)
        w.writeText(0, int(i), grid.model()->headerData(columns[i], Qt::Horizontal).toString(), bold);
    // formats by column, from the first value of each kind the column shows
    std::vector<int> numberFormats(columns.size(), -1), dateFormats(columns.size(), -1);
    // Grid data rows count from 1, so each sits at the same sheet row, below the header at row 0.
    for (int r = 1; r <= rows; ++r) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const QVariant v = grid.value(r, c);
            bool ok;
            // Numbers whose shown digits xlsx::shownWholeNeedsText flags are written as their
            // text, so they keep every digit.
            if (isNumberValue(v) && (xlsx::shownWholeNeedsText(v.toString()))) {
                // a key or a document number beyond the 15 digits a spreadsheet number keeps
                ok = w.writeText(r, int(i), v.toString());
            } else if (isNumberValue(v)) {
                if (numberFormats[i] < 0)
                    numberFormats[i] = w.format(xlsx::formattedCells(numberFormatOf(grid.text(r, c))));
                ok = w.writeNumber(r, int(i), v.toDouble(), numberFormats[i]);
            } else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
                // A plain date is written as midnight of that day.
                const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                if (dateFormats[i] < 0)
                    dateFormats[i] = w.format(xlsx::formattedCells(dateFormatOf(dt)));
                ok = w.writeDate(r, int(i), dt, dateFormats[i]);
            } else {
                ok = w.writeText(r, int(i), grid.text(r, c));
            }
            if (!ok) {
                showError(w.error());
                return false;
            }
        }
        if (progress && (r % 500 == 0 || r == rows) && !progress->setDone(r))
            return false; // stopped by the user: the writer drops the file
    }
    if (!w.close()) {
        showError(w.error());
        return false;
    }
    return true;
}

QString exportGrid(const DataGrid& grid, const QString& title, int firstColumn)
{
    QString name = title.trimmed();
    // Characters not allowed in file names become dashes. A title left empty after trimming falls
    // back to a fixed word.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    if (name.isEmpty())
        name = QStringLiteral("Lista");
    // the user says where: the name proposed is the list's and the moment, in the folder last used
    const QString stamp = cdb::clockNow().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString chosen = saveFileName(QStringLiteral("Exportar a Excel"), QStringLiteral("Libro de Excel (*.xlsx)"),
                                        QStringLiteral("%1 %2.xlsx").arg(name, stamp));
    if (chosen.isEmpty())
        return QString(); // cancelled: nothing written
    // The extension is settled before writing, so the file written and the file opened are the
    // same.
    const QString path = xlsx::withXlsxExtension(chosen);
    if (!writeGrid(grid, path, firstColumn))
        return QString();
    openWithDesktop(path);
    return path;
}
