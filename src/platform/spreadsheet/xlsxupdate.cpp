#include "platform/spreadsheet/xlsxupdate.h"

#include "platform/spreadsheet/xlsxpackage.h"
#include "platform/spreadsheet/xlsxsheetxml.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <zip.h>

using namespace xlsx;

namespace {

constexpr unsigned kParse = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata
                            | pugi::parse_fragment;

// Collects the serialised text of a node.
struct Sink final : pugi::xml_writer {
    QByteArray* out;
    explicit Sink(QByteArray* o) : out(o) {}
    void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), qsizetype(size)); }
};

QByteArray numberText(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, r.ptr - buf);
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

struct SheetEdit {
    int column = 1;
    QByteArray prefix;                  // "x:" when the sheet's elements carry one
    QMap<int, QVariant>::const_iterator next, end; // values still to write, by row
    QSet<QByteArray> stripShared;       // shared formulas whose master was overwritten: their cells keep their values
    QSet<QByteArray> removedMasters;
    bool removedFormula = false;
    int maxRow = 0;
    QString error;

    QByteArray name(const char* local) const { return prefix + local; }

    // Fills a cell with a value, keeping its reference, style and other attributes.
    void fill(pugi::xml_node c, const QVariant& value)
    {
        for (pugi::xml_node k = c.first_child(); k;) {
            const pugi::xml_node nextSibling = k.next_sibling();
            if (k.type() == pugi::node_element && std::strcmp(localName(k.name()), "f") == 0) {
                removedFormula = true;
                const pugi::xml_attribute t = k.attribute("t");
                if (t && std::strcmp(t.value(), "shared") == 0 && k.attribute("ref"))
                    removedMasters.insert(QByteArray(k.attribute("si").value()));
            }
            c.remove_child(k);
            k = nextSibling;
        }
        c.remove_attribute("t");
        if (value.isNull())
            return;
        if (isNumber(value) && std::isfinite(value.toDouble())) {
            c.append_child(name("v").constData()).append_child(pugi::node_pcdata).set_value(numberText(value.toDouble()).constData());
            return;
        }
        const QString text = value.toString();
        c.append_attribute("t").set_value("inlineStr");
        pugi::xml_node t = c.append_child(name("is").constData()).append_child(name("t").constData());
        if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
            t.append_attribute("xml:space").set_value("preserve");
        t.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    }

    void setCell(pugi::xml_node row, int rowNumber, const QVariant& value)
    {
        // every cell gets its reference written, so a new cell cannot shift cells placed by order
        int col = 0;
        pugi::xml_node before;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || std::strcmp(localName(c.name()), "c") != 0)
                continue;
            int r = rowNumber, cc = col + 1;
            if (const pugi::xml_attribute ref = c.attribute("r"))
                parseCellRef(ref.value(), &r, &cc);
            else
                c.prepend_attribute("r").set_value(cellName(rowNumber, cc).toLatin1().constData());
            col = cc;
            if (cc == column) {
                fill(c, value);
                return;
            }
            if (cc > column && !before)
                before = c;
        }
        pugi::xml_node c = before ? row.insert_child_before(name("c").constData(), before) : row.append_child(name("c").constData());
        c.append_attribute("r").set_value(cellName(rowNumber, column).toLatin1().constData());
        fill(c, value);
        // the row's span of columns, where written, covers the new cell
        if (pugi::xml_attribute spans = row.attribute("spans")) {
            const QByteArray s(spans.value());
            const qsizetype colon = s.indexOf(':');
            bool ok1 = false, ok2 = false;
            const int a = s.left(colon).toInt(&ok1), b = s.mid(colon + 1).toInt(&ok2);
            if (colon > 0 && ok1 && ok2 && (column < a || column > b))
                spans.set_value(QByteArray(QByteArray::number(std::min(a, column)) + ':' + QByteArray::number(std::max(b, column))).constData());
        }
    }

    pugi::xml_node newRow(pugi::xml_node parent, pugi::xml_node before, int rowNumber)
    {
        pugi::xml_node r = before ? parent.insert_child_before(name("row").constData(), before) : parent.append_child(name("row").constData());
        r.append_attribute("r").set_value(rowNumber);
        return r;
    }

    // Walks the rows of one chunk; true when it changed.
    bool edit(pugi::xml_node parent, int* rowCursor, bool lastChunk)
    {
        bool changed = false;
        for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
            if (row.type() != pugi::node_element || std::strcmp(localName(row.name()), "row") != 0)
                continue;
            int number = *rowCursor + 1;
            if (const pugi::xml_attribute r = row.attribute("r"))
                number = r.as_int(number);
            else if (next != end && next.key() <= number)
                row.prepend_attribute("r").set_value(number); // rows placed by order keep their place
            *rowCursor = number;
            maxRow = std::max(maxRow, number);
            // rows that the sheet does not have yet go in before this one
            while (next != end && next.key() < number) {
                if (!next.value().isNull())
                    setCell(newRow(parent, row, next.key()), next.key(), next.value());
                maxRow = std::max(maxRow, next.key());
                ++next;
                changed = true;
            }
            if (next != end && next.key() == number) {
                setCell(row, number, next.value());
                ++next;
                changed = true;
            }
            if (!stripShared.isEmpty() && stripSharedFormulas(row))
                changed = true;
        }
        if (lastChunk) {
            for (; next != end; ++next) {
                if (!next.value().isNull())
                    setCell(newRow(parent, pugi::xml_node(), next.key()), next.key(), next.value());
                maxRow = std::max(maxRow, next.key());
                changed = true;
            }
        }
        return changed;
    }

    bool stripSharedFormulas(pugi::xml_node row)
    {
        bool changed = false;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || std::strcmp(localName(c.name()), "c") != 0)
                continue;
            for (pugi::xml_node f = c.first_child(); f; f = f.next_sibling())
                if (f.type() == pugi::node_element && std::strcmp(localName(f.name()), "f") == 0
                    && std::strcmp(f.attribute("t").value(), "shared") == 0 && stripShared.contains(QByteArray(f.attribute("si").value()))) {
                    c.remove_child(f);
                    changed = true;
                    break;
                }
        }
        return changed;
    }
};

// Rewrites the sheet's data. False with a description in edit->error.
bool rewriteSheet(const QByteArray& xml, SheetEdit* edit, QByteArray* out)
{
    SheetLayout layout;
    QString what;
    if (!scanSheet(xml, &layout, &what, 1 << 20)) {
        edit->error = what;
        return false;
    }
    edit->prefix = layout.prefix;
    out->clear();
    out->reserve(xml.size() + xml.size() / 8 + 4096);
    out->append(xml.constData(), layout.openBegin);
    if (layout.selfClosing) {
        // "<sheetData/>" opens to take its rows
        QByteArray open = xml.mid(layout.openBegin, layout.openEnd - layout.openBegin);
        const qsizetype slash = open.lastIndexOf('/');
        open.remove(slash, 1);
        out->append(open);
    } else {
        out->append(xml.constData() + layout.openBegin, layout.openEnd - layout.openBegin);
    }
    int rowCursor = 0;
    const size_t chunks = layout.bounds.size() > 0 ? layout.bounds.size() - 1 : 0;
    for (size_t i = 0; i < chunks; ++i) {
        const qsizetype from = layout.bounds[i];
        const qsizetype len = layout.bounds[i + 1] - from;
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_buffer(xml.constData() + from, size_t(len), kParse);
        if (!r) {
            edit->error = QStringLiteral("la hoja no es XML válido (posición %1)").arg(qint64(from + r.offset));
            return false;
        }
        if (edit->edit(doc, &rowCursor, i + 1 == chunks)) {
            Sink sink(out);
            for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
                n.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
        } else {
            out->append(xml.constData() + from, len);
        }
    }
    if (chunks == 0 && edit->next != edit->end) {
        pugi::xml_document doc;
        edit->edit(doc, &rowCursor, true);
        Sink sink(out);
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
            n.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
    }
    if (layout.selfClosing)
        out->append("</" + layout.prefix + "sheetData>");
    out->append(xml.constData() + layout.closeBegin, xml.size() - layout.closeBegin);
    return true;
}

// The sheet's stated dimension ("A1:T100") widened to cover the written cells.
void widenDimension(QByteArray* xml, int column, int maxRow)
{
    const qsizetype data = xml->indexOf("sheetData");
    qsizetype at = xml->indexOf("dimension");
    if (at < 0 || (data >= 0 && at > data) || maxRow < 1)
        return;
    const qsizetype tagEnd = xml->indexOf('>', at);
    const qsizetype ref = xml->indexOf("ref=", at);
    if (ref < 0 || tagEnd < 0 || ref > tagEnd)
        return;
    const char quote = xml->at(ref + 4);
    if (quote != '"' && quote != '\'')
        return;
    const qsizetype valueBegin = ref + 5;
    const qsizetype valueEnd = xml->indexOf(quote, valueBegin);
    if (valueEnd < 0 || valueEnd > tagEnd)
        return;
    const QByteArray value = xml->mid(valueBegin, valueEnd - valueBegin);
    const QList<QByteArray> corners = value.split(':');
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!parseCellRef(corners.first().constData(), &r1, &c1))
        return;
    r2 = r1;
    c2 = c1;
    if (corners.size() == 2 && !parseCellRef(corners.last().constData(), &r2, &c2))
        return;
    const int nr1 = std::min(r1, maxRow), nc1 = std::min(c1, column), nr2 = std::max(r2, maxRow), nc2 = std::max(c2, column);
    if (nr1 == r1 && nc1 == c1 && nr2 == r2 && nc2 == c2)
        return;
    xml->replace(valueBegin, valueEnd - valueBegin, (cellName(nr1, nc1) + u':' + cellName(nr2, nc2)).toLatin1());
}

// A part rewritten as XML after removing the nodes `drop` says.
template <class Drop>
bool rewriteXml(const QByteArray& xml, Drop drop, QByteArray* out)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_full & ~pugi::parse_wconv_attribute & ~pugi::parse_eol))
        return false;
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node n = root.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_element && drop(n))
            root.remove_child(n);
        n = next;
    }
    out->clear();
    Sink sink(out);
    doc.save(sink, "", pugi::format_raw, pugi::encoding_utf8);
    return true;
}

} // namespace

bool updateXlsxColumn(const QString& path, int column, const QMap<int, QVariant>& valuesByRow, QString* error)
{
    if (column < 1 || column > kMaxColumns) {
        *error = QStringLiteral("La columna %1 no existe en una hoja.").arg(column);
        return false;
    }
    if (!valuesByRow.isEmpty() && (valuesByRow.firstKey() < 1 || valuesByRow.lastKey() > kMaxRows)) {
        *error = QStringLiteral("La fila %1 no existe en una hoja.").arg(valuesByRow.firstKey() < 1 ? valuesByRow.firstKey() : valuesByRow.lastKey());
        return false;
    }
    Package::FirstSheet parts;
    QByteArray sheet, contentTypes, workbookRels;
    {
        Package pkg;
        if (!pkg.open(path, error) || !pkg.firstSheet(&parts, error) || !pkg.read(parts.sheet, &sheet, error))
            return false;
        if (!parts.calcChain.isEmpty()) {
            const qsizetype slash = parts.workbook.lastIndexOf(u'/');
            const QString relsPart = parts.workbook.left(slash + 1) + QStringLiteral("_rels/") + parts.workbook.mid(slash + 1) + QStringLiteral(".rels");
            if (!pkg.read(QStringLiteral("[Content_Types].xml"), &contentTypes, error) || !pkg.read(relsPart, &workbookRels, error))
                return false;
        }
    }
    if (valuesByRow.isEmpty())
        return true;

    SheetEdit edit;
    edit.column = column;
    edit.next = valuesByRow.cbegin();
    edit.end = valuesByRow.cend();
    QByteArray updated;
    if (!rewriteSheet(sheet, &edit, &updated)) {
        *error = damaged(path, edit.error);
        return false;
    }
    if (!edit.removedMasters.isEmpty()) {
        // cells that shared a formula with an overwritten cell keep their values without it
        SheetEdit strip;
        strip.column = column;
        strip.next = strip.end = valuesByRow.cend();
        strip.stripShared = edit.removedMasters;
        QByteArray again;
        if (!rewriteSheet(updated, &strip, &again)) {
            *error = damaged(path, strip.error);
            return false;
        }
        updated.swap(again);
    }
    sheet.clear();
    widenDimension(&updated, column, edit.maxRow);

    // An overwritten formula leaves the calculation chain wrong: it goes, and the spreadsheet
    // program builds it again.
    const bool dropCalcChain = edit.removedFormula && !parts.calcChain.isEmpty();
    QByteArray newTypes, newRels;
    if (dropCalcChain) {
        const QString chainName = u'/' + parts.calcChain;
        const bool ok1 = rewriteXml(
            contentTypes,
            [&](const pugi::xml_node& n) {
                return std::strcmp(localName(n.name()), "Override") == 0
                       && QString::fromUtf8(n.attribute("PartName").value()).compare(chainName, Qt::CaseInsensitive) == 0;
            },
            &newTypes);
        const bool ok2 = rewriteXml(
            workbookRels,
            [&](const pugi::xml_node& n) {
                const QString type = QString::fromUtf8(n.attribute("Type").value());
                return std::strcmp(localName(n.name()), "Relationship") == 0 && type.endsWith(QLatin1String("/calcChain"));
            },
            &newRels);
        if (!ok1 || !ok2) {
            *error = damaged(path, QStringLiteral("sus relaciones no son XML válido"));
            return false;
        }
    }

    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!za) {
        *error = QStringLiteral("No se pudo abrir el archivo \"%1\" para guardarlo.").arg(path);
        return false;
    }
    auto failSave = [&](const QString& why) {
        zip_discard(za);
        *error = QStringLiteral("No se pudo guardar el archivo \"%1\": %2.").arg(path, why);
        return false;
    };
    auto replace = [&](const QString& part, const QByteArray& data) -> bool {
        const zip_int64_t idx = zip_name_locate(za, part.toUtf8().constData(), ZIP_FL_NOCASE);
        if (idx < 0)
            return false;
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src)
            return false;
        if (zip_file_replace(za, zip_uint64_t(idx), src, 0) < 0) {
            zip_source_free(src);
            return false;
        }
        return zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, kXlsxUpdateDeflateLevel) == 0;
    };
    if (!replace(parts.sheet, updated))
        return failSave(QString::fromUtf8(zip_strerror(za)));
    if (dropCalcChain) {
        const qsizetype slash = parts.workbook.lastIndexOf(u'/');
        const QString relsPart = parts.workbook.left(slash + 1) + QStringLiteral("_rels/") + parts.workbook.mid(slash + 1) + QStringLiteral(".rels");
        const zip_int64_t chain = zip_name_locate(za, parts.calcChain.toUtf8().constData(), ZIP_FL_NOCASE);
        if ((chain >= 0 && zip_delete(za, zip_uint64_t(chain)) < 0) || !replace(QStringLiteral("[Content_Types].xml"), newTypes)
            || !replace(relsPart, newRels))
            return failSave(QString::fromUtf8(zip_strerror(za)));
    }
    // the new file takes the old one's place in one step
    const QFile::Permissions perms = QFile::permissions(path);
    if (zip_close(za) < 0)
        return failSave(QString::fromUtf8(zip_strerror(za)));
    QFile::setPermissions(path, perms);
    return true;
}
