/*
 * Reads the first worksheet of an .xlsx package into a flat, sorted array of compact cells that
 * later lookups binary-search. open does all the work. It resets Impl, asks Package for the first
 * sheet and its related parts, and loads each style's number format with a date flag and the
 * shared string table. It then parses the sheet XML in the chunks scanSheet marks, turning each
 * row and cell into a Cell. Texts live in the shared or own string vectors and Cell.str indexes
 * them. After parsing, the cells are sorted, duplicates collapse to the last one written, and the
 * last row and column are recorded. type, value, text, dateValue and numberFormat read that array.
 */
#include "platform/spreadsheet/xlsxreader.h"

#include "platform/spreadsheet/xlsxnumfmt.h"
#include "platform/spreadsheet/xlsxpackage.h"
#include "platform/spreadsheet/xlsxsheetxml.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

using namespace xlsx;

namespace {

// Sheets with more cells than this are refused rather than filling the memory.
constexpr size_t kMaxCells = 16u * 1024 * 1024;

// Tells which field of a Cell holds its value: num for kNumber, kBool and kIsoDate, and str as an
// index into shared for kShared or into own for kOwnText and kError.
enum Kind : std::uint8_t { kNumber, kShared, kOwnText, kBool, kError, kIsoDate };

// Kept small so millions of cells fit in one vector; empty cells are never stored.
struct Cell {
    std::int32_t row;
    std::uint16_t col;
    std::uint8_t kind;
    std::uint32_t style;
    std::uint32_t str; // index into the shared or own strings
    double num;
};

// Row-major order (row, then column) used both to sort the cells and to search them.
bool cellBefore(const Cell& a, const Cell& b)
{
    return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// The first element child with the given local name, so prefixed and plain names both match; a
// null node when there is none, whose child_value reads as "".
const pugi::xml_node child(const pugi::xml_node& n, const char* local)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(localName(c.name()), local) == 0)
            return c;
    return pugi::xml_node();
}

// "_x000D_" in a text stands for the character it names.
QString unescapeX(QString s)
{
    // Most texts hold no escape, so they are returned without copying character by character.
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape needs an underscore six characters later with four characters between, e.g.
        // "a_x0041_b" gives "aAb"; if those four are not hex, the underscore is copied as written
        // and the scan goes on.
        if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

// The text of a string item: its <t>, or the <t> of each run; phonetic runs are left out.
QString itemText(const pugi::xml_node& item)
{
    QString s;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char* name = localName(c.name());
        // Direct <t> text and the <t> of each <r> run are joined in order; phonetic elements have
        // other names and are skipped.
        if (std::strcmp(name, "t") == 0)
            s += QString::fromUtf8(c.child_value());
        else if (std::strcmp(name, "r") == 0)
            s += QString::fromUtf8(child(c, "t").child_value());
    }
    // Escapes are resolved once on the joined text rather than per run.
    return unescapeX(s);
}

// Surrounding whitespace is ignored, so " +1.5e3 " gives 1500; trailing junk, an empty text,
// infinity and NaN are all refused.
bool parseNumber(const char* text, double* out)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    const char* end = text + std::strlen(text);
    while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        --end;
    if (text == end)
        return false;
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (*text == '+')
        ++text;
    const auto r = std::from_chars(text, end, *out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(*out);
}

// Unlike parseNumber, no whitespace or sign is allowed: "12 " and "+12" are refused.
bool parseUInt(const char* text, std::uint32_t* out)
{
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, *out);
    return r.ec == std::errc() && r.ptr == end;
}

} // namespace

struct XlsxReader::Impl {
    QString path;
    QString sheetName;
    bool date1904 = false;
    // Indexed by a cell's shared-string number, in the order of the <si> items.
    std::vector<QString> shared;
    // Texts that belong to a single cell (inline strings, formula text results and error codes),
    // each appended once and indexed by Cell.str.
    std::vector<QString> own;
    std::vector<QString> formats; // per cell style: the number format code
    std::vector<bool> dateStyle;  // per cell style
    std::vector<Cell> cells;      // sorted by row, then column
    // Both stay 0 until open finds a cell.
    int lastRow = 0, lastCol = 0;

    bool fail(QString* error, const QString& what)
    {
        *error = damaged(path, what);
        return false;
    }

    // A missing styles part leaves both tables empty, so every cell later reads as "General" and
    // not a date. Each <xf> in cellXfs, in order, becomes the style number that a cell's s
    // attribute refers to.
    bool loadStyles(const Package& pkg, const QString& part, QString* error)
    {
        if (part.isEmpty() || !pkg.has(part))
            return true;
        QByteArray xml;
        if (!pkg.read(part, &xml, error))
            return false;
        pugi::xml_document doc;
        if (!doc.load_buffer_inplace(xml.data(), size_t(xml.size())))
            return fail(error, QStringLiteral("la parte %1 no es XML válido").arg(part));
        QHash<std::uint32_t, QString> custom;
        const pugi::xml_node root = doc.document_element();
        for (pugi::xml_node f = child(root, "numFmts").first_child(); f; f = f.next_sibling()) {
            std::uint32_t id = 0;
            if (f.type() == pugi::node_element && parseUInt(f.attribute("numFmtId").value(), &id))
                custom.insert(id, QString::fromUtf8(f.attribute("formatCode").value()));
        }
        for (pugi::xml_node x = child(root, "cellXfs").first_child(); x; x = x.next_sibling()) {
            if (x.type() != pugi::node_element || std::strcmp(localName(x.name()), "xf") != 0)
                continue;
            std::uint32_t id = 0;
            parseUInt(x.attribute("numFmtId").value(), &id);
            // A custom format with the same id takes precedence over a built-in one; the id is
            // clamped before the int cast so a huge value cannot overflow.
            QString code = custom.contains(id) ? custom.value(id) : builtinFormat(int(std::min<std::uint32_t>(id, 1000)));
            if (code.isEmpty())
                code = QStringLiteral("General");
            dateStyle.push_back(isDateFormat(code));
            formats.push_back(code);
            // The style count is capped so a hostile styles part cannot grow these tables without
            // bound.
            if (formats.size() > 1000000)
                return fail(error, QStringLiteral("la parte %1 tiene demasiados estilos").arg(part));
        }
        return true;
    }

    bool loadSharedStrings(const Package& pkg, const QString& part, QString* error)
    {
        if (part.isEmpty() || !pkg.has(part))
            return true;
        QByteArray xml;
        if (!pkg.read(part, &xml, error))
            return false;
        pugi::xml_document doc;
        // parse_ws_pcdata_single keeps a text that is only whitespace, such as "<t> </t>", instead
        // of dropping it as formatting.
        if (!doc.load_buffer_inplace(xml.data(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata_single))
            return fail(error, QStringLiteral("la parte %1 no es XML válido").arg(part));
        for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling())
            if (si.type() == pugi::node_element && std::strcmp(localName(si.name()), "si") == 0)
                shared.push_back(itemText(si));
        return true;
    }

    // rowCursor carries the last row number across chunks, so a <row> without r continues from the
    // previous chunk. Example: after <row r="5">, a bare <row> is row 6; within a row, a cell
    // without r takes the column after the previous cell, so after C5 it is D5.
    bool loadRows(const pugi::xml_node& parent, int* rowCursor, QString* error)
    {
        for (pugi::xml_node rowNode = parent.first_child(); rowNode; rowNode = rowNode.next_sibling()) {
            if (rowNode.type() != pugi::node_element || std::strcmp(localName(rowNode.name()), "row") != 0)
                continue;
            int row = *rowCursor + 1;
            if (const pugi::xml_attribute r = rowNode.attribute("r")) {
                std::uint32_t n = 0;
                // The r attribute must be a plain number from 1 to kMaxRows; only the first 20
                // characters of a bad value go into the message.
                if (!parseUInt(r.value(), &n) || n < 1 || n > std::uint32_t(kMaxRows))
                    return fail(error, QStringLiteral("la fila \"%1\" está fuera de los límites de una hoja").arg(QString::fromUtf8(r.value()).left(20)));
                row = int(n);
            }
            // Catches rows without r that count past the limit, which the check above cannot see.
            if (row > kMaxRows)
                return fail(error, QStringLiteral("la hoja tiene más filas de las que caben en una hoja"));
            *rowCursor = row;
            int col = 0;
            for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element || std::strcmp(localName(c.name()), "c") != 0)
                    continue;
                // A cell reference keeps the row it names even when that differs from its row
                // element.
                int cellRow = row, cellCol = col + 1;
                if (const pugi::xml_attribute r = c.attribute("r")) {
                    if (!parseCellRef(r.value(), &cellRow, &cellCol))
                        return fail(error, QStringLiteral("la celda \"%1\" está fuera de los límites de una hoja").arg(QString::fromUtf8(r.value()).left(20)));
                }
                if (cellCol > kMaxColumns)
                    return fail(error, QStringLiteral("la fila %1 tiene más columnas de las que caben en una hoja").arg(row));
                col = cellCol;
                if (!addCell(c, cellRow, cellCol, error))
                    return false;
            }
        }
        return true;
    }

    bool addCell(const pugi::xml_node& c, int row, int col, QString* error)
    {
        const char* t = c.attribute("t").value();
        std::uint32_t style = 0;
        // A style number that does not parse falls back to style 0.
        if (const pugi::xml_attribute s = c.attribute("s"); s && !parseUInt(s.value(), &style))
            style = 0;
        Cell cell{row, std::uint16_t(col), kNumber, style, 0, 0};
        const pugi::xml_node v = child(c, "v");
        const QString where = cellName(row, col);
        if (std::strcmp(t, "inlineStr") == 0) {
            const pugi::xml_node is = child(c, "is");
            // An inline string with neither <is> nor <v> stores no cell.
            if (!is && !v)
                return true;
            cell.kind = kOwnText;
            cell.str = std::uint32_t(own.size());
            own.push_back(is ? itemText(is) : unescapeX(QString::fromUtf8(v.child_value())));
        } else if (!v || (std::strcmp(t, "str") != 0 && QByteArray(v.child_value()).trimmed().isEmpty())) {
            return true; // a cell with a style only, or a formula never calculated, holds nothing
        } else if (std::strcmp(t, "s") == 0) {
            std::uint32_t index = 0;
            // The index must fall inside the shared table loaded earlier, which is why shared
            // strings are read before the sheet.
            if (!parseUInt(v.child_value(), &index) || index >= shared.size())
                return fail(error, QStringLiteral("la celda %1 se refiere a un texto que no existe").arg(where));
            cell.kind = kShared;
            cell.str = index;
        } else if (std::strcmp(t, "str") == 0) {
            cell.kind = kOwnText;
            cell.str = std::uint32_t(own.size());
            own.push_back(unescapeX(QString::fromUtf8(v.child_value())));
        } else if (std::strcmp(t, "b") == 0) {
            const QByteArray b = QByteArray(v.child_value()).trimmed();
            cell.kind = kBool;
            // Only "1" or "true" count as true; any other value reads as false.
            cell.num = (b == "1" || b == "true") ? 1 : 0;
        } else if (std::strcmp(t, "e") == 0) {
            cell.kind = kError;
            cell.str = std::uint32_t(own.size());
            own.push_back(QString::fromUtf8(v.child_value()).trimmed());
        } else if (std::strcmp(t, "d") == 0) {
            // an ISO 8601 date written as text
            const QString iso = QString::fromUtf8(v.child_value()).trimmed();
            // The full date-and-time form is tried first, then a bare date at midnight.
            QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(iso, Qt::ISODate), QTime(0, 0));
            if (!dt.isValid())
                return fail(error, QStringLiteral("la celda %1 no tiene una fecha válida").arg(where));
            // The time is taken as UTC on both sides, so the local time zone cannot shift the
            // serial.
            dt.setTimeSpec(Qt::UTC);
            const QDateTime epoch(date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
            cell.kind = kIsoDate;
            // Days since the epoch as a fraction: "1900-01-01T12:00" in the 1900 system is 2 days
            // and 12 hours after 1899-12-30, giving 2.5.
            cell.num = double(epoch.msecsTo(dt)) / 86400000.0;
        } else if (t[0] == 0 || std::strcmp(t, "n") == 0) {
            if (!parseNumber(v.child_value(), &cell.num))
                return fail(error, QStringLiteral("la celda %1 no tiene un número válido").arg(where));
        } else {
            return fail(error, QStringLiteral("la celda %1 tiene un tipo desconocido").arg(where));
        }
        // The cap is checked before each push, so the vector never holds more than kMaxCells
        // cells.
        if (cells.size() >= kMaxCells)
            return fail(error, QStringLiteral("la hoja tiene demasiadas celdas"));
        cells.push_back(cell);
        return true;
    }

    const Cell* find(int row, int col) const
    {
        // Positions outside the sheet return null at once; the column is checked before it is
        // narrowed to 16 bits for the key.
        if (row < 1 || col < 1 || col > kMaxColumns)
            return nullptr;
        const Cell key{row, std::uint16_t(col), 0, 0, 0, 0};
        // Binary search, valid only because open leaves the cells sorted by cellBefore.
        const auto it = std::lower_bound(cells.begin(), cells.end(), key, cellBefore);
        return it != cells.end() && it->row == row && it->col == col ? &*it : nullptr;
    }

    // A style beyond the table, including any style when there was no styles part, reads as
    // "General".
    QString formatOf(const Cell& c) const { return c.style < formats.size() ? formats[c.style] : QStringLiteral("General"); }
    // ISO date cells are always dates; numbers count only when their style's format is a date
    // format.
    bool isDate(const Cell& c) const { return c.kind == kIsoDate || (c.kind == kNumber && c.style < dateStyle.size() && dateStyle[c.style]); }
};

XlsxReader::XlsxReader() : d(std::make_unique<Impl>()) {}
XlsxReader::~XlsxReader() = default;
XlsxReader::XlsxReader(XlsxReader&&) noexcept = default;
XlsxReader& XlsxReader::operator=(XlsxReader&&) noexcept = default;

bool XlsxReader::open(const QString& path, QString* error)
{
    // A fresh Impl drops everything from an earlier open, so a failed open leaves the reader
    // empty.
    d = std::make_unique<Impl>();
    d->path = path;
    // The package lives only for this call; everything queries need is copied into Impl first.
    Package pkg;
    Package::FirstSheet parts;
    if (!pkg.open(path, error) || !pkg.firstSheet(&parts, error))
        return false;
    d->sheetName = parts.sheetName;
    d->date1904 = parts.date1904;
    if (!d->loadStyles(pkg, parts.styles, error) || !d->loadSharedStrings(pkg, parts.sharedStrings, error))
        return false;
    QByteArray xml;
    if (!pkg.read(parts.sheet, &xml, error))
        return false;
    SheetLayout layout;
    QString what;
    if (!scanSheet(xml, &layout, &what))
        return d->fail(error, what);
    // Each pair of neighbouring bounds marks one chunk of the sheet XML, parsed in place as a
    // fragment; the row counter is shared by all chunks.
    int rowCursor = 0;
    for (size_t i = 0; i + 1 < layout.bounds.size(); ++i) {
        const qsizetype from = layout.bounds[i];
        const qsizetype len = layout.bounds[i + 1] - from;
        pugi::xml_document chunk;
        const pugi::xml_parse_result r = chunk.load_buffer_inplace(xml.data() + from, size_t(len),
                                                                   pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata_single);
        if (!r)
            return d->fail(error, QStringLiteral("la hoja no es XML válido (posición %1)").arg(qint64(from + r.offset)));
        if (!d->loadRows(chunk, &rowCursor, error))
            return false;
    }
    // The sheet text is released before sorting, since no Cell points into it.
    xml.clear();
    // rows and cells written out of order are put in order; a cell written twice keeps its last value
    if (!std::is_sorted(d->cells.begin(), d->cells.end(), cellBefore)) {
        std::stable_sort(d->cells.begin(), d->cells.end(), cellBefore);
    }
    std::vector<Cell> unique;
    bool duplicates = false;
    // The copy is made only when some neighbouring pair shares a position; e.g. B2 written twice
    // keeps its second value.
    for (size_t i = 1; i < d->cells.size() && !duplicates; ++i)
        duplicates = d->cells[i].row == d->cells[i - 1].row && d->cells[i].col == d->cells[i - 1].col;
    if (duplicates) {
        unique.reserve(d->cells.size());
        for (const Cell& c : d->cells) {
            if (!unique.empty() && unique.back().row == c.row && unique.back().col == c.col)
                unique.back() = c;
            else
                unique.push_back(c);
        }
        d->cells.swap(unique);
    }
    // Computed after removing duplicates, from the stored cells only, so cells skipped as empty do
    // not count.
    for (const Cell& c : d->cells) {
        d->lastRow = std::max(d->lastRow, int(c.row));
        d->lastCol = std::max(d->lastCol, int(c.col));
    }
    return true;
}

QString XlsxReader::sheetName() const { return d->sheetName; }
int XlsxReader::lastRow() const { return d->lastRow; }
int XlsxReader::lastColumn() const { return d->lastCol; }

XlsxReader::CellType XlsxReader::type(int row, int col) const
{
    const Cell* c = d->find(row, col);
    if (!c)
        return CellType::Empty;
    switch (c->kind) {
    case kShared:
    case kOwnText:
        return CellType::Text;
    case kBool:
        return CellType::Boolean;
    case kError:
        return CellType::Error;
    default:
        if (d->isDate(*c)) {
            QDateTime dt;
            // A date-styled number whose serial cannot be turned into a date reports as a number.
            return serialToDateTime(c->num, d->date1904, &dt) ? CellType::Date : CellType::Number;
        }
        return CellType::Number;
    }
}

QVariant XlsxReader::value(int row, int col) const
{
    const Cell* c = d->find(row, col);
    if (!c)
        return QVariant();
    switch (c->kind) {
    case kShared:
        return d->shared[c->str];
    case kOwnText:
    case kError:
        return d->own[c->str];
    case kBool:
        return c->num != 0;
    default:
        if (d->isDate(*c)) {
            QDateTime dt;
            if (serialToDateTime(c->num, d->date1904, &dt))
                return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        }
        return c->num;
    }
}

QString XlsxReader::text(int row, int col) const
{
    const Cell* c = d->find(row, col);
    if (!c)
        return QString();
    switch (c->kind) {
    case kShared:
        // Texts still pass through the cell's format, which may hold a text section.
        return formatText(d->shared[c->str], d->formatOf(*c));
    case kOwnText:
        return formatText(d->own[c->str], d->formatOf(*c));
    case kError:
        return d->own[c->str];
    case kBool:
        return c->num != 0 ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO");
    case kIsoDate: {
        const QString f = d->formatOf(*c);
        // An ISO date cell whose style is not a date format is shown as "dd/mm/yyyy" rather than
        // as a bare serial.
        return formatValue(c->num, isDateFormat(f) ? f : QStringLiteral("dd/mm/yyyy"), d->date1904);
    }
    default:
        return formatValue(c->num, d->formatOf(*c), d->date1904);
    }
}

// A date typed as text: day first, or ISO; two-digit years from 1930 to 2029.
static QDate dateFromText(const QString& typed)
{
    const QString t = typed.trimmed();
    // An ISO date may carry anything after a "T" or a blank; only year, month and day are read.
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ].*)?$)"));
    // Day first, with "/", "." or "-" between parts (they need not match), the month as digits or
    // 3 to 10 letters, and a year of two or four digits, optionally followed by text after a
    // blank.
    static const QRegularExpression dayFirst(QStringLiteral(R"(^(\d{1,2})[/.-](\d{1,2}|[A-Za-zÁÉÍÓÚáéíóú.]{3,10})[/.-](\d{2}|\d{4})(?: .*)?$)"));
    if (const auto m = iso.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const auto m = dayFirst.match(t);
    if (!m.hasMatch())
        return QDate();
    int month = m.captured(2).toInt();
    // toInt gives 0 for letters, which marks a month written as a name.
    if (month == 0) {
        // a month's name or its abbreviation, in Spanish or English
        const QString name = m.captured(2).remove(u'.').toLower();
        static const char* const es[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
        static const char* const en[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
        for (int i = 0; i < 12 && month == 0; ++i)
            if (name.startsWith(QLatin1String(es[i])) || name.startsWith(QLatin1String(en[i])) || (i == 8 && name.startsWith(u"set")))
                month = i + 1;
    }
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    return QDate(year, month, m.captured(1).toInt());
}

QDate XlsxReader::dateValue(int row, int col) const
{
    switch (type(row, col)) {
    case CellType::Date:
        return value(row, col).toDate();
    case CellType::Number: {
        QDateTime dt;
        // The serial is floored first, so a time of day is dropped: 45672.75 reads as day 45672.
        return serialToDateTime(std::floor(value(row, col).toDouble()), d->date1904, &dt) ? dt.date() : QDate();
    }
    case CellType::Text:
        return dateFromText(value(row, col).toString());
    default:
        return QDate();
    }
}

QString XlsxReader::numberFormat(int row, int col) const
{
    const Cell* c = d->find(row, col);
    return c ? d->formatOf(*c) : QStringLiteral("General");
}

int XlsxReader::columnNumber(const QString& letters)
{
    int r = 0, c = 0;
    // "AB" becomes the reference "AB1" so the cell parser gives its column; anything it cannot
    // parse gives 0.
    return parseCellRef((letters + QStringLiteral("1")).toLatin1().constData(), &r, &c) ? c : 0;
}
