/*
 * Names spreadsheet cells in letter-number form and reads numbers from cells of an XlsxReader
 * sheet. An empty cell reads as 0, a number cell as its value, and a text cell only when it is a
 * plain decimal. readCellWhole first tries the text as up to 18 digits, read exactly. Otherwise it
 * goes through readCellNumber and accepts only integral values below 1e18 in size. Each failure
 * leaves a message naming the cell and what it shows.
 */
#include "platform/spreadsheet/xlsxcells.h"
#include "platform/spreadsheet/xlsxreader.h"

#include <QRegularExpression>
#include <cmath>

QString cellName(int row, int col)
{
    QString letters;
    // Columns count from 1 in base 26 without a zero digit. Column 28 gives 27 % 26 = 1, "B", then
    // c = 1 gives "A", so cellName(5, 28) is "AB5". Column 0 gives no letters.
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

namespace {

// "1,250.50", "-3", "+7", "1e3": a plain decimal number, thousands commas allowed.
bool numberFromText(const QString& text, double* value)
{
    // Commas are accepted only as full thousands groups, so "1,250.50" passes and "12,50" does
    // not. The integer part may be empty, as in ".5".
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]{1,3}(,[0-9]{3})+|[0-9]*)(\\.[0-9]*)?([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    if (!plain.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = QString(t).remove(u',').toDouble(&ok);
    // A lone "." matches the pattern but fails conversion, and "1e400" converts to infinity. Both
    // are refused.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

bool readCellNumber(const XlsxReader& sheet, int row, int col, double* value, QString* error)
{
    switch (sheet.type(row, col)) {
    // An empty cell counts as 0, not as an error.
    case XlsxReader::CellType::Empty:
        *value = 0;
        return true;
    case XlsxReader::CellType::Number:
        *value = sheet.value(row, col).toDouble();
        return true;
    case XlsxReader::CellType::Text:
        if (numberFromText(sheet.value(row, col).toString(), value))
            return true;
        break;
    default:
        break;
    }
    *error = QStringLiteral("La celda %1 debe tener un número y tiene \"%2\".").arg(cellName(row, col), sheet.text(row, col));
    return false;
}

bool readCellWhole(const XlsxReader& sheet, int row, int col, qint64* value, QString* error)
{
    // digits written as text are taken exactly, beyond what a double holds
    static const QRegularExpression digits(QStringLiteral("^\\s*([+-]?[0-9]{1,18})\\s*$"));
    // "12345678901234567" read as text stays exact, where a double would round it. Text with
    // commas or a fraction falls through to the number reader below.
    if (sheet.type(row, col) == XlsxReader::CellType::Text) {
        const auto m = digits.match(sheet.value(row, col).toString());
        if (m.hasMatch()) {
            *value = m.captured(1).toLongLong();
            return true;
        }
    }
    double v = 0;
    if (!readCellNumber(sheet, row, col, &v, error))
        return false;
    // A fractional value, or one of 1e18 or more in size, is refused, so the conversion to qint64
    // stays in range.
    if (v != std::floor(v) || std::fabs(v) >= 1e18) {
        *error = QStringLiteral("La celda %1 debe tener un número entero y tiene \"%2\".").arg(cellName(row, col), sheet.text(row, col));
        return false;
    }
    *value = qint64(v);
    return true;
}
