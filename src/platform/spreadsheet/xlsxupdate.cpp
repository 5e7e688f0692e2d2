/*
 * Writes values into one column of the first worksheet of an xlsx package and saves the package in
 * place. rewriteSheet edits the sheetData text with RowTextEditor, which splices new text only
 * into the rows that take a value. When a row needs it, or when shared formulas must go, it uses
 * rewriteSheetTrees instead, which parses one chunk of rows at a time with pugixml. Both drive a
 * SheetEdit holding the values, the row-order state and what was removed. Afterwards a second pass
 * strips shared formulas whose master was overwritten, the dimension is widened, a calculation
 * chain may be dropped, and libzip replaces the changed parts.
 */
#include "platform/spreadsheet/xlsxupdate.h"
#include "base/values.h"

#include "platform/spreadsheet/xlsxpackage.h"
#include "platform/spreadsheet/xlsxsheetxml.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <zip.h>

using namespace xlsx;

namespace {

// parse_fragment lets a chunk hold several sibling rows with no root; whitespace-only text,
// comments and instructions are kept, so a changed chunk prints back with them in place.
constexpr unsigned kParse = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata
                            | pugi::parse_fragment;

// Collects the serialised text of a node.
struct Sink final : pugi::xml_writer {
    // Not owned: the target must outlive the Sink.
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


// Works on UTF-8 bytes: every byte of a multi-byte character is 0x80 or above and never equals
// these characters. Quotes stay as they are because the text goes only into element content.
QByteArray escapeText(const QString& text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (char c : utf8) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// What one rewrite of the sheet writes and what it found on the way.
//
// Rows in increasing order (as every spreadsheet program writes them) are walked once with the
// values in step, and a row the sheet lacks goes in where it belongs. Rows out of order or
// repeated make the rewrite start again "unordered": every row element of a written row number
// takes its value where it stands, and rows the sheet lacks go at the end.
struct SheetEdit {
    // The 1-based column that every written cell goes into.
    int column = 1;
    const QMap<int, QVariant>* values = nullptr; // null: nothing to write (taking shared formulas off)
    bool unordered = false;
    QSet<int> present;                           // unordered: the row numbers the sheet has
    QMap<int, QVariant>::const_iterator next;    // ordered: the values still to write
    bool disorder = false;                       // ordered: a row out of order was met; start again
    // Ordered mode: the last row number met in this pass; a row not above it is out of order, a
    // repeated number included.
    int lastRow = 0;

    QByteArray prefix; // "x:" when the sheet's elements carry one
    // The si values of shared formulas to take off every cell; set only for the strip pass.
    QSet<QByteArray> stripShared;
    // The si values of shared-formula masters (t="shared" with a ref) held by overwritten cells;
    // they become the strip pass's stripShared.
    QSet<QByteArray> removedMasters;
    // Set when any formula was overwritten; it decides whether the calculation chain is dropped.
    bool removedFormula = false;
    // The highest row met or written, later passed to widenDimension.
    int maxRow = 0;
    QString error;

    // Resets only what one pass finds; unordered, present, prefix and stripShared survive, since
    // they are set before the first pass or between passes.
    void start()
    {
        if (values)
            next = values->cbegin();
        disorder = false;
        lastRow = 0;
        removedMasters.clear();
        removedFormula = false;
        maxRow = 0;
    }
    // Ordered mode only: a value keyed below the current row has no row in the sheet yet. With
    // values {2, 5} and rows 1, 3, 5, key 2 is pending at row 3, and a new row 2 goes before row
    // 3.
    bool pendingBefore(int row) const { return !unordered && values && next != values->cend() && next.key() < row; }
    // The value for the row, when it takes one here.
    const QVariant* valueFor(int row) const
    {
        if (!values)
            return nullptr;
        if (unordered) {
            const auto it = values->constFind(row);
            return it == values->cend() ? nullptr : &it.value();
        }
        // Ordered mode gives only the value under the iterator, so each value is used once, at the
        // first row of its number.
        return next != values->cend() && next.key() == row ? &next.value() : nullptr;
    }
    void done(int row)
    {
        if (!unordered && values && next != values->cend() && next.key() == row)
            ++next;
    }
    // Checks the order of the rows met; false (and a new start) when one is out of order.
    bool meet(int row)
    {
        // maxRow grows in both modes, but only ordered passes report disorder: for rows 1, 4, 3,
        // the 3 is not above 4.
        maxRow = std::max(maxRow, row);
        if (!unordered && row <= lastRow) {
            disorder = true;
            return false;
        }
        lastRow = row;
        return true;
    }
    // The values left for the end of the sheet, in row order.
    template <class F>
    void forRemaining(F f)
    {
        if (!values)
            return;
        // Unordered mode: every value whose row the sheet lacks, in ascending order because QMap
        // is sorted by key.
        if (unordered) {
            for (auto it = values->cbegin(); it != values->cend(); ++it)
                if (!present.contains(it.key()))
                    f(it.key(), it.value());
            return;
        }
        // Ordered mode consumes the iterator, so this yields values only once per pass.
        for (; next != values->cend(); ++next)
            f(next.key(), next.value());
    }

    QByteArray name(const char* local) const { return prefix + local; }

    void noteFormula(const char* type, const char* si, bool hasRef)
    {
        removedFormula = true;
        // Only a shared formula with a ref is a master whose dependents must lose it.
        if (std::strcmp(type, "shared") == 0 && hasRef)
            removedMasters.insert(QByteArray(si));
    }

    // Fills a cell with a value, keeping its reference, style and other attributes.
    void fill(pugi::xml_node c, const QVariant& value)
    {
        // Removes every child of the cell (value, formula, inline string) and notes each formula
        // on the way; r, s and other attributes stay.
        for (pugi::xml_node k = c.first_child(); k;) {
            const pugi::xml_node nextSibling = k.next_sibling();
            if (k.type() == pugi::node_element && std::strcmp(localName(k.name()), "f") == 0)
                noteFormula(k.attribute("t").value(), k.attribute("si").value(), bool(k.attribute("ref")));
            c.remove_child(k);
            k = nextSibling;
        }
        c.remove_attribute("t");
        // A null value leaves an emptied cell that keeps its attributes, including any style.
        if (value.isNull())
            return;
        // Non-finite numbers fall through and are written as text.
        if (isNumberValue(value) && std::isfinite(value.toDouble())) {
            c.append_child(name("v").constData()).append_child(pugi::node_pcdata).set_value(numberText(value.toDouble()).constData());
            return;
        }
        const QString text = value.toString();
        c.append_attribute("t").set_value("inlineStr");
        pugi::xml_node t = c.append_child(name("is").constData()).append_child(name("t").constData());
        // xml:space="preserve" marks leading or trailing white space as part of the text.
        if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
            t.append_attribute("xml:space").set_value("preserve");
        t.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    }

    // Finds the column's cell by each cell's r, or by position when a cell has none: such a cell
    // takes the column after the previous cell's. Fills the first match, removes later ones, or
    // inserts a new cell before the first cell to its right, so column 3 in a row holding A and D
    // goes before D.
    void setCell(pugi::xml_node row, int rowNumber, const QVariant& value)
    {
        // every cell gets its reference written, so a new cell cannot shift cells placed by order
        int col = 0;
        pugi::xml_node before, found;
        for (pugi::xml_node c = row.first_child(); c;) {
            const pugi::xml_node following = c.next_sibling();
            if (c.type() != pugi::node_element || std::strcmp(localName(c.name()), "c") != 0) {
                c = following;
                continue;
            }
            int r = rowNumber, cc = col + 1;
            // An unparsable r leaves cc at col + 1, because parseCellRef writes nothing when it
            // fails.
            if (const pugi::xml_attribute ref = c.attribute("r"))
                parseCellRef(ref.value(), &r, &cc);
            else
                c.prepend_attribute("r").set_value(cellName(rowNumber, cc).toLatin1().constData());
            col = cc;
            if (cc == column) {
                if (!found) {
                    found = c;
                } else {
                    // the same cell written again: one cell keeps the value
                    fill(c, QVariant());
                    // The duplicate was emptied through fill first, so any formula it held is
                    // noted before it goes.
                    row.remove_child(c);
                }
            } else if (cc > column && !before && !found) {
                before = c;
            }
            c = following;
        }
        if (found) {
            fill(found, value);
            return;
        }
        // There is no cell to clear and nothing to write, so the row stays as it is.
        if (value.isNull())
            return;
        pugi::xml_node c = before ? row.insert_child_before(name("c").constData(), before) : row.append_child(name("c").constData());
        c.append_attribute("r").set_value(cellName(rowNumber, column).toLatin1().constData());
        fill(c, value);
        // the row's span of columns, where written, covers the new cell
        if (pugi::xml_attribute spans = row.attribute("spans")) {
            const QByteArray s(spans.value());
            const qsizetype colon = s.indexOf(':');
            bool ok1 = false, ok2 = false;
            const int a = s.left(colon).toInt(&ok1), b = s.mid(colon + 1).toInt(&ok2);
            // spans is rewritten only when it reads as a:b and the column lies outside: "1:4" with
            // column 6 becomes "1:6".
            if (colon > 0 && ok1 && ok2 && (column < a || column > b))
                spans.set_value(QByteArray(QByteArray::number(std::min(a, column)) + ':' + QByteArray::number(std::max(b, column))).constData());
        }
    }

    // A null `before` appends the row at the end of the parent.
    pugi::xml_node newRow(pugi::xml_node parent, pugi::xml_node before, int rowNumber)
    {
        pugi::xml_node r = before ? parent.insert_child_before(name("row").constData(), before) : parent.append_child(name("row").constData());
        r.append_attribute("r").set_value(rowNumber);
        return r;
    }

    // Walks the rows of one chunk as trees; true when it changed. Stops at a row out of order.
    bool edit(pugi::xml_node parent, int* rowCursor, bool lastChunk)
    {
        bool changed = false;
        for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
            if (row.type() != pugi::node_element || std::strcmp(localName(row.name()), "row") != 0)
                continue;
            // A row without r takes the previous row's number plus one; as_int falls back to that
            // number when r does not parse.
            int number = *rowCursor + 1;
            const pugi::xml_attribute r = row.attribute("r");
            if (r)
                number = r.as_int(number);
            *rowCursor = number;
            // On disorder the walk stops; rewriteSheetTrees then starts again unordered and clears
            // the output, so this chunk's changes are discarded.
            if (!meet(number))
                return changed;
            const QVariant* value = valueFor(number);
            if (!r && (value || pendingBefore(number))) {
                row.prepend_attribute("r").set_value(number); // rows placed by order keep their place
                changed = true;
            }
            // rows that the sheet does not have yet go in before this one
            while (pendingBefore(number)) {
                // A null value for a missing row writes no row but still moves the iterator past
                // it.
                if (!next.value().isNull())
                    setCell(newRow(parent, row, next.key()), next.key(), next.value());
                ++next;
                changed = true;
            }
            if (value) {
                setCell(row, number, *value);
                done(number);
                changed = true;
            }
            // Only the strip pass has stripShared; its values pointer is null, so nothing above
            // writes in that pass.
            if (!stripShared.isEmpty() && stripSharedFormulas(row))
                changed = true;
        }
        // Values that no row took go after the last row of the final chunk.
        if (lastChunk)
            forRemaining([&](int row, const QVariant& v) {
                maxRow = std::max(maxRow, row);
                if (!v.isNull())
                    setCell(newRow(parent, pugi::xml_node(), row), row, v);
                changed = true;
            });
        return changed;
    }

    // Takes off the first listed shared f of each cell; the cell's cached v stays, so the cell
    // keeps its last value without the formula.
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

// Compares the whole attribute name, with any prefix.
const XmlAttr* findAttr(const std::vector<XmlAttr>& attrs, const char* name)
{
    for (const XmlAttr& a : attrs)
        if (a.name == name)
            return &a;
    return nullptr;
}

// Just after the end tag that closes `start` (the sheet was checked to nest properly).
qsizetype matchingEnd(const char* s, const XmlTag& start, qsizetype limit)
{
    // Counts nesting from 1; Empty and Other markup leave the depth unchanged. Returns limit when
    // no matching end tag lies below it.
    int depth = 1;
    qsizetype pos = start.end;
    XmlTag t;
    while (nextTag(s, limit, pos, &t)) {
        if (t.kind == XmlTag::Start)
            ++depth;
        else if (t.kind == XmlTag::End && --depth == 0)
            return t.end;
        pos = t.end;
    }
    return limit;
}

// The row numbers the sheet has (rows without a number follow the one before).
bool presentRows(const QByteArray& xml, const SheetLayout& layout, QSet<int>* present, QString* what)
{
    // Jumps from each top-level element to just past its end, so only rows directly inside
    // sheetData are counted.
    const char* s = xml.constData();
    qsizetype pos = layout.openEnd;
    int cursor = 0;
    XmlTag tag;
    std::vector<XmlAttr> attrs;
    while (nextTag(s, layout.closeBegin, pos, &tag)) {
        if (tag.kind != XmlTag::Start && tag.kind != XmlTag::Empty) {
            pos = tag.end;
            continue;
        }
        const qsizetype end = tag.kind == XmlTag::Empty ? tag.end : matchingEnd(s, tag, layout.closeBegin);
        if (tag.is("row")) {
            // A row without r follows the previous one: a row with r="3" and then one without give
            // 3 and 4.
            int number = cursor + 1;
            if (!tagAttributes(s, tag, &attrs)) {
                *what = QStringLiteral("la hoja no es XML válido");
                return false;
            }
            if (const XmlAttr* r = findAttr(attrs, "r")) {
                bool ok = false;
                number = QByteArray(s + r->valueBegin, r->valueEnd - r->valueBegin).toInt(&ok);
                // A number that does not parse or lies outside 1 to kMaxRows fails the whole call.
                if (!ok || number < 1 || number > kMaxRows) {
                    *what = QStringLiteral("una fila está fuera de los límites de una hoja");
                    return false;
                }
            }
            cursor = number;
            present->insert(number);
        }
        pos = end;
    }
    return true;
}

// Rewrites the sheet's data with every row in pugixml trees, a chunk at a time: the way for
// sheets whose rows the text editor below does not handle (cells placed by order), and for
// taking shared formulas off cells. False with a description in edit->error.
bool rewriteSheetTrees(const QByteArray& xml, SheetEdit* edit, QByteArray* out)
{
    SheetLayout layout;
    QString what;
    // Chunks of about 1 MiB keep each parsed tree small; the scan runs once and every pass reuses
    // its layout.
    if (!scanSheet(xml, &layout, &what, 1 << 20)) {
        edit->error = what;
        return false;
    }
    // At most two passes run: the second is unordered, and meet never reports disorder then.
    for (;;) {
        edit->start();
        edit->prefix = layout.prefix;
        out->clear();
        out->reserve(xml.size() + xml.size() / 8 + 4096);
        out->append(xml.constData(), layout.openBegin);
        if (layout.selfClosing) {
            // "<sheetData/>" opens to take its rows
            QByteArray open = xml.mid(layout.openBegin, layout.openEnd - layout.openBegin);
            // Removes the '/' of "/>" so the element can hold rows; its end tag is added after
            // them.
            open.remove(open.lastIndexOf('/'), 1);
            out->append(open);
        } else {
            out->append(xml.constData() + layout.openBegin, layout.openEnd - layout.openBegin);
        }
        int rowCursor = 0;
        // bounds holds one more offset than there are chunks; a self-closing or empty sheetData
        // gives zero chunks.
        const size_t chunks = layout.bounds.size() - 1;
        for (size_t i = 0; i < chunks && !edit->disorder; ++i) {
            const qsizetype from = layout.bounds[i];
            const qsizetype len = layout.bounds[i + 1] - from;
            pugi::xml_document doc;
            // Each chunk holds complete elements, so it parses alone as a fragment.
            const pugi::xml_parse_result r = doc.load_buffer(xml.constData() + from, size_t(len), kParse);
            if (!r) {
                // r.offset counts from the chunk's start, so `from` is added to give a position in
                // the whole sheet.
                edit->error = QStringLiteral("la hoja no es XML válido (posición %1)").arg(qint64(from + r.offset));
                return false;
            }
            // A changed chunk is printed from its tree; an unchanged one is copied verbatim, so
            // its bytes stay exactly as they were.
            if (edit->edit(doc, &rowCursor, i + 1 == chunks)) {
                Sink sink(out);
                for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
                    n.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
            } else {
                out->append(xml.constData() + from, len);
            }
        }
        if (edit->disorder) {
            edit->unordered = true;
            // present is filled once, just before the unordered pass.
            if (!presentRows(xml, layout, &edit->present, &edit->error))
                return false;
            continue;
        }
        // With no chunk to walk, an empty tree takes every value as a new row.
        if (chunks == 0) {
            pugi::xml_document doc;
            edit->edit(doc, &rowCursor, true);
            Sink sink(out);
            for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
                n.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
        }
        if (layout.selfClosing)
            out->append("</" + layout.prefix + "sheetData>");
        // For a self-closing element closeBegin equals openEnd, so this copies everything after
        // "<sheetData/>".
        out->append(xml.constData() + layout.closeBegin, xml.size() - layout.closeBegin);
        return true;
    }
}

// The text editor: rows are copied as they are, and only the rows that take a value are
// opened, as text. run() returns false with needTrees set when a row needs the tree editor.
class RowTextEditor {
public:
    // Holds a reference to xml, so the editor must not outlive it.
    RowTextEditor(const QByteArray& xml, SheetEdit* edit) : xml_(xml), s_(xml.constData()), edit_(edit) {}

    // Returns false without needTrees only when the sheet is damaged, with the SheetEdit's error
    // set.
    bool run(QByteArray* out, bool* needTrees)
    {
        *needTrees = false;
        SheetLayout layout;
        QString what;
        // one chunk: the layout only locates sheetData and checks that its elements nest
        if (!scanSheet(xml_, &layout, &what, std::numeric_limits<qsizetype>::max(), true)) {
            edit_->error = what;
            return false;
        }
        for (;;) {
            edit_->start();
            if (pass(layout, out, needTrees))
                return true;
            // A false pass is either a fallback or disorder; only disorder is retried, once, in
            // unordered mode.
            if (*needTrees || !edit_->disorder)
                return false;
            edit_->unordered = true;
            if (!presentRows(xml_, layout, &edit_->present, &edit_->error))
                return false;
        }
    }

private:
    const QByteArray& xml_;
    const char* s_;
    SheetEdit* edit_;
    QByteArray prefix_;

    // Copies the sheet in spans. copyFrom marks the start of text not yet written. Only a row that
    // takes a value, or has new rows going before it, flushes the text up to itself and is written
    // anew.
    bool pass(const SheetLayout& layout, QByteArray* out, bool* needTrees)
    {
        edit_->prefix = layout.prefix;
        prefix_ = layout.prefix;
        out->clear();
        out->reserve(xml_.size() + xml_.size() / 8 + 4096);
        out->append(s_, layout.openBegin);
        if (layout.selfClosing) {
            QByteArray open = xml_.mid(layout.openBegin, layout.openEnd - layout.openBegin);
            open.remove(open.lastIndexOf('/'), 1);
            out->append(open);
        } else {
            out->append(s_ + layout.openBegin, layout.openEnd - layout.openBegin);
        }
        qsizetype copyFrom = layout.openEnd;
        const qsizetype limit = layout.closeBegin;
        int cursor = 0;
        XmlTag tag;
        std::vector<XmlAttr> attrs;
        // the rows, as the scan found their spans
        for (const auto& [elementBegin, elementEnd] : layout.elements) {
            // Non-row elements stay inside the text that is copied as it is.
            if (!nextTag(s_, limit, elementBegin, &tag) || tag.begin != elementBegin || !tag.is("row"))
                continue;
            // Rows whose attributes or number do not read here are handed to the tree editor.
            if (!tagAttributes(s_, tag, &attrs))
                return fallback(needTrees);
            const XmlAttr* r = findAttr(attrs, "r");
            int number = cursor + 1;
            if (r) {
                bool ok = false;
                number = QByteArray(s_ + r->valueBegin, r->valueEnd - r->valueBegin).toInt(&ok);
                if (!ok || number < 1 || number > kMaxRows)
                    return fallback(needTrees);
            }
            cursor = number;
            // Returns false without needTrees, so run starts again unordered.
            if (!edit_->meet(number))
                return false; // out of order: start again unordered
            const QVariant* value = edit_->valueFor(number);
            const bool before = edit_->pendingBefore(number);
            if (before || value) {
                // Everything between the last rewritten row and this one, non-row elements
                // included, goes out unchanged.
                out->append(s_ + copyFrom, tag.begin - copyFrom);
                while (edit_->pendingBefore(number)) {
                    appendNewRow(out, edit_->next.key(), edit_->next.value());
                    ++edit_->next;
                }
                if (value) {
                    if (!editRow(tag, attrs, elementEnd, number, *value, !r, out))
                        return fallback(needTrees);
                    edit_->done(number);
                } else {
                    // a row placed by order keeps its place behind the rows put before it
                    if (!r)
                        appendStartTagWithRow(out, tag, number);
                    else
                        out->append(s_ + tag.begin, tag.end - tag.begin);
                    out->append(s_ + tag.end, elementEnd - tag.end);
                }
                // Whatever was written for this row replaces its whole span, so copying resumes
                // after it.
                copyFrom = elementEnd;
            }
        }
        // The remaining rows up to sheetData's end tag go out unchanged, then the leftover values
        // as new rows at the end.
        out->append(s_ + copyFrom, limit - copyFrom);
        edit_->forRemaining([&](int row, const QVariant& v) { appendNewRow(out, row, v); });
        if (layout.selfClosing)
            out->append("</" + prefix_ + "sheetData>");
        out->append(s_ + layout.closeBegin, xml_.size() - layout.closeBegin);
        return true;
    }

    bool fallback(bool* needTrees)
    {
        *needTrees = true;
        return false;
    }

    // Builds a whole c element for the row's cell in the column, with keptAttributes (each led by
    // a blank). A null value gives a self-closing cell that keeps only those attributes, as in <c
    // r="B3" s="4"/>.
    QByteArray cellText(int row, const QByteArray& keptAttributes, const QVariant& value) const
    {
        const QByteArray c = prefix_ + "c";
        QByteArray out = "<" + c + " r=\"" + cellName(row, edit_->column).toLatin1() + "\"" + keptAttributes;
        if (value.isNull())
            return out + "/>";
        // Follows SheetEdit::fill: finite numbers go in v, and anything else becomes an inline
        // string.
        if (isNumberValue(value) && std::isfinite(value.toDouble()))
            return out + "><" + prefix_ + "v>" + numberText(value.toDouble()) + "</" + prefix_ + "v></" + c + ">";
        const QString text = value.toString();
        const bool preserve = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
        return out + " t=\"inlineStr\"><" + prefix_ + "is><" + prefix_ + "t" + (preserve ? " xml:space=\"preserve\"" : "") + ">" + escapeText(text) +
               "</" + prefix_ + "t></" + prefix_ + "is></" + c + ">";
    }

    // A null value writes no row but still counts toward maxRow.
    void appendNewRow(QByteArray* out, int row, const QVariant& value)
    {
        edit_->maxRow = std::max(edit_->maxRow, row);
        if (value.isNull())
            return;
        out->append("<" + prefix_ + "row r=\"" + QByteArray::number(row) + "\">" + cellText(row, QByteArray(), value) + "</" + prefix_ + "row>");
    }

    // Inserts r right after the element name: "<row spans="1:2">" with 7 becomes "<row r="7"
    // spans="1:2">", and an Empty tag keeps its "/>".
    void appendStartTagWithRow(QByteArray* out, const XmlTag& tag, int number) const
    {
        const qsizetype afterName = (tag.name - s_) + tag.nameLen;
        out->append(s_ + tag.begin, afterName - tag.begin);
        out->append(" r=\"" + QByteArray::number(number) + "\"");
        out->append(s_ + afterName, tag.end - afterName);
    }

    // Writes the row with the value in its cell of the column; false when a cell is placed by
    // order or written in a way the text editor leaves to the trees.
    bool editRow(const XmlTag& rowTag, const std::vector<XmlAttr>& rowAttrs, qsizetype rowEnd, int number, const QVariant& value,
                 bool addRowNumber, QByteArray* out)
    {
        // the cells of the row: the spans of the column's cells, or where a new one goes
        std::vector<std::pair<qsizetype, qsizetype>> same; // every cell of the column (written twice or more: one keeps the value)
        // The start of the first cell to the column's right met before any cell of the column; -1
        // when there is none.
        qsizetype insertAt = -1;
        QByteArray kept; // attributes of the replaced cell, less its reference and type
        // An Empty row has no cells to look through.
        if (rowTag.kind == XmlTag::Start) {
            qsizetype pos = rowTag.end;
            XmlTag t;
            std::vector<XmlAttr> attrs;
            while (nextTag(s_, rowEnd, pos, &t)) {
                if (t.kind == XmlTag::End)
                    break; // the row's own end tag
                // Bad markup inside the row also goes to the trees.
                if (t.kind == XmlTag::Bad)
                    return false;
                if (t.kind == XmlTag::Other) {
                    pos = t.end;
                    continue;
                }
                // Children are skipped whole, so the next End tag met is the row's own.
                const qsizetype end = t.kind == XmlTag::Empty ? t.end : matchingEnd(s_, t, rowEnd);
                if (!t.is("c")) {
                    pos = end;
                    continue;
                }
                if (!tagAttributes(s_, t, &attrs))
                    return false;
                const XmlAttr* ref = findAttr(attrs, "r");
                // A cell without r is placed by order, which only the tree editor handles.
                if (!ref)
                    return false;
                int r = 0, col = 0;
                if (!parseCellRef(QByteArray(s_ + ref->valueBegin, ref->valueEnd - ref->valueBegin).constData(), &r, &col))
                    return false;
                if (col == edit_->column) {
                    // Only the first cell of the column gives attributes. Values are copied raw
                    // and put in double quotes, so a '"' from a single-quoted value becomes
                    // &quot;.
                    if (same.empty())
                        for (const XmlAttr& a : attrs)
                            if (a.name != "r" && a.name != "t")
                                kept += " " + a.name + "=\"" + QByteArray(s_ + a.valueBegin, a.valueEnd - a.valueBegin).replace('"', "&quot;") + "\"";
                    noteFormulas(t, end);
                    same.emplace_back(t.begin, end);
                } else if (col > edit_->column && insertAt < 0 && same.empty()) {
                    insertAt = t.begin;
                }
                pos = end;
            }
        }
        // the row's start tag, with its number and the span of its columns where they are written
        QByteArray start;
        // Rebuilds the start tag from the original bytes: the name, an added r, then the
        // attributes up to the '>' or "/>", with spans replaced when it is widened.
        const qsizetype afterName = (rowTag.name - s_) + rowTag.nameLen;
        start.append(s_ + rowTag.begin, afterName - rowTag.begin);
        if (addRowNumber)
            start += " r=\"" + QByteArray::number(number) + "\"";
        // For an Empty row, tagClose stops before "/>", so the rebuilt tag opens the row and its
        // end tag is written below.
        const qsizetype tagClose = rowTag.end - (rowTag.kind == XmlTag::Empty ? 2 : 1);
        qsizetype copied = afterName;
        // Widened only when a new cell is added, which needs no existing cell of the column and a
        // value that is not null.
        if (const XmlAttr* spans = findAttr(rowAttrs, "spans"); spans && same.empty() && !value.isNull()) {
            const QByteArray v(s_ + spans->valueBegin, spans->valueEnd - spans->valueBegin);
            const qsizetype colon = v.indexOf(':');
            bool ok1 = false, ok2 = false;
            const int a = v.left(colon).toInt(&ok1), b = v.mid(colon + 1).toInt(&ok2);
            if (colon > 0 && ok1 && ok2 && (edit_->column < a || edit_->column > b)) {
                start.append(s_ + copied, spans->valueBegin - copied);
                start += QByteArray::number(std::min(a, edit_->column)) + ':' + QByteArray::number(std::max(b, edit_->column));
                copied = spans->valueEnd;
            }
        }
        start.append(s_ + copied, tagClose - copied);
        start += '>';
        out->append(start);
        const QByteArray cell = cellText(number, kept, value);
        if (rowTag.kind == XmlTag::Empty) {
            if (!value.isNull())
                out->append(cell);
            // The end tag uses the row's own name, prefix included.
            out->append("</" + QByteArray(rowTag.name, rowTag.nameLen) + ">");
            return true;
        }
        // Cuts out the column's cells, and the new cell takes the first one's place. For spans
        // (100,130) and (150,170) in a body from 90 to 200, the output is 90..100, the cell,
        // 130..150, then 170..200.
        if (!same.empty()) {
            qsizetype from = rowTag.end;
            for (size_t i = 0; i < same.size(); ++i) {
                out->append(s_ + from, same[i].first - from);
                // A null value with no kept attributes removes the cell entirely, instead of
                // leaving an empty one.
                if (i == 0 && (!value.isNull() || !kept.isEmpty()))
                    out->append(cell);
                from = same[i].second;
            }
            out->append(s_ + from, rowEnd - from);
        } else if (value.isNull()) {
            // There is nothing to remove and nothing to add, so the body is copied unchanged.
            out->append(s_ + rowTag.end, rowEnd - rowTag.end);
        } else {
            // With no cell to its right, the new cell goes just before the row's end tag.
            const qsizetype at = insertAt >= 0 ? insertAt : lastEndTag(rowTag.end, rowEnd);
            out->append(s_ + rowTag.end, at - rowTag.end);
            out->append(cell);
            out->append(s_ + at, rowEnd - at);
        }
        return true;
    }

    // rowEnd is just past the row's end tag, so the last '<' before it starts that tag.
    qsizetype lastEndTag(qsizetype from, qsizetype rowEnd) const
    {
        // the row's end tag is the last markup of its span
        qsizetype at = rowEnd - 1;
        while (at > from && s_[at] != '<')
            --at;
        return at;
    }

    // Notes every f element inside the cell; an f whose attributes do not read still counts as a
    // removed formula. An Empty cell has no children to walk.
    void noteFormulas(const XmlTag& cell, qsizetype end)
    {
        qsizetype pos = cell.end;
        XmlTag t;
        std::vector<XmlAttr> attrs;
        while (cell.kind == XmlTag::Start && nextTag(s_, end, pos, &t)) {
            if ((t.kind == XmlTag::Start || t.kind == XmlTag::Empty) && t.is("f") && tagAttributes(s_, t, &attrs)) {
                const XmlAttr* type = findAttr(attrs, "t");
                const XmlAttr* si = findAttr(attrs, "si");
                edit_->noteFormula(type ? QByteArray(s_ + type->valueBegin, type->valueEnd - type->valueBegin).constData() : "",
                                   si ? QByteArray(s_ + si->valueBegin, si->valueEnd - si->valueBegin).constData() : "",
                                   findAttr(attrs, "ref") != nullptr);
            } else if ((t.kind == XmlTag::Start || t.kind == XmlTag::Empty) && t.is("f")) {
                edit_->removedFormula = true;
            }
            pos = t.end;
        }
    }
};

// Rewrites the sheet's data: as text where it can, else with the trees.
bool rewriteSheet(const QByteArray& xml, SheetEdit* edit, QByteArray* out)
{
    // The strip pass always goes to the trees, where SheetEdit::edit takes formulas off.
    if (edit->stripShared.isEmpty()) {
        RowTextEditor text(xml, edit);
        bool needTrees = false;
        if (text.run(out, &needTrees))
            return true;
        // Without needTrees the text editor met damage, and its error stands. On fallback the
        // SheetEdit goes to the trees as it is, possibly already unordered with present filled.
        if (!needTrees)
            return false;
    }
    return rewriteSheetTrees(xml, edit, out);
}

// The sheet's stated dimension ("A1:T100") widened to cover the written cells.
void widenDimension(QByteArray* xml, int column, int maxRow)
{
    // Finds the dimension element by plain text search, and only before sheetData; without one, or
    // with maxRow below 1, nothing changes.
    const qsizetype data = xml->indexOf("sheetData");
    qsizetype at = xml->indexOf("dimension");
    if (at < 0 || (data >= 0 && at > data) || maxRow < 1)
        return;
    const qsizetype tagEnd = xml->indexOf('>', at);
    const qsizetype ref = xml->indexOf("ref=", at);
    if (ref < 0 || tagEnd < 0 || ref > tagEnd)
        return;
    // A quote must follow ref= directly.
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
    // A single reference such as "A1" serves as both corners.
    if (!parseCellRef(corners.first().constData(), &r1, &c1))
        return;
    r2 = r1;
    c2 = c1;
    if (corners.size() == 2 && !parseCellRef(corners.last().constData(), &r2, &c2))
        return;
    // The range grows to take in the column and rows up to maxRow: "A1:T100" with column 22 and
    // maxRow 150 becomes "A1:V150". A range that needs no change is left untouched.
    const int nr1 = std::min(r1, maxRow), nc1 = std::min(c1, column), nr2 = std::max(r2, maxRow), nc2 = std::max(c2, column);
    if (nr1 == r1 && nc1 == c1 && nr2 == r2 && nc2 == c2)
        return;
    // The range is always written back with two corners.
    xml->replace(valueBegin, valueEnd - valueBegin, (cellName(nr1, nc1) + u':' + cellName(nr2, nc2)).toLatin1());
}

// A part rewritten as XML after removing the nodes `drop` says.
template <class Drop>
bool rewriteXml(const QByteArray& xml, Drop drop, QByteArray* out)
{
    pugi::xml_document doc;
    // parse_full keeps the declaration, comments and instructions; leaving out wconv_attribute and
    // eol keeps attribute white space and line ends as they were.
    if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_full & ~pugi::parse_wconv_attribute & ~pugi::parse_eol))
        return false;
    pugi::xml_node root = doc.document_element();
    // Only direct children of the root element are tested, and the next sibling is taken before
    // any removal.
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
    // QMap keys are sorted, so checking the first and last key covers every row.
    if (!valuesByRow.isEmpty() && (valuesByRow.firstKey() < 1 || valuesByRow.lastKey() > kMaxRows)) {
        *error = QStringLiteral("La fila %1 no existe en una hoja.").arg(valuesByRow.firstKey() < 1 ? valuesByRow.firstKey() : valuesByRow.lastKey());
        return false;
    }
    Package::FirstSheet parts;
    QByteArray sheet, contentTypes, workbookRels;
    {
        // pkg lives only inside this block, for the reads.
        Package pkg;
        if (!pkg.open(path, error) || !pkg.firstSheet(&parts, error) || !pkg.read(parts.sheet, &sheet, error))
            return false;
        // Content types and workbook relationships are read only when a calculation chain exists,
        // since only dropping that chain changes them.
        if (!parts.calcChain.isEmpty()) {
            const qsizetype slash = parts.workbook.lastIndexOf(u'/');
            // For "xl/workbook.xml" this gives "xl/_rels/workbook.xml.rels".
            const QString relsPart = parts.workbook.left(slash + 1) + QStringLiteral("_rels/") + parts.workbook.mid(slash + 1) + QStringLiteral(".rels");
            if (!pkg.read(QStringLiteral("[Content_Types].xml"), &contentTypes, error) || !pkg.read(relsPart, &workbookRels, error))
                return false;
        }
    }
    // An empty map still opens and reads the package, so a broken file is reported, but nothing is
    // written.
    if (valuesByRow.isEmpty())
        return true;

    SheetEdit edit;
    edit.column = column;
    edit.values = &valuesByRow;
    QByteArray updated;
    if (!rewriteSheet(sheet, &edit, &updated)) {
        *error = damaged(path, edit.error);
        return false;
    }
    // Runs rewriteSheet again on the updated text with values null, so only stripShared acts, in
    // the trees.
    if (!edit.removedMasters.isEmpty()) {
        // cells that shared a formula with an overwritten cell keep their values without it
        SheetEdit strip;
        strip.column = column;
        strip.stripShared = edit.removedMasters;
        QByteArray again;
        if (!rewriteSheet(updated, &strip, &again)) {
            *error = damaged(path, strip.error);
            return false;
        }
        updated.swap(again);
    }
    // The original text is no longer needed; clearing it releases its memory before the save.
    sheet.clear();
    // maxRow comes from the first pass, which met and wrote the rows.
    widenDimension(&updated, column, edit.maxRow);

    // An overwritten formula leaves the calculation chain wrong: it goes, and the spreadsheet
    // program builds it again.
    const bool dropCalcChain = edit.removedFormula && !parts.calcChain.isEmpty();
    QByteArray newTypes, newRels;
    if (dropCalcChain) {
        // PartName is compared with the chain's name, '/' prepended, ignoring case.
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
                // A relationship is dropped when its Type ends in /calcChain.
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
    // Flags 0 opens the existing archive; changes are held until zip_close.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!za) {
        *error = QStringLiteral("No se pudo abrir el archivo \"%1\" para guardarlo.").arg(path);
        return false;
    }
    // The message argument is evaluated before zip_discard runs, so zip_strerror reads it while
    // the archive is still open.
    auto failSave = [&](const QString& why) {
        zip_discard(za);
        *error = QStringLiteral("No se pudo guardar el archivo \"%1\": %2.").arg(path, why);
        return false;
    };
    // A part is written anew under its own name: replacing it in place would keep the archive's
    // own compression level for it (the highest, several times slower on a large sheet).
    auto replace = [&](const QString& part, const QByteArray& data) -> bool {
        const QByteArray name = part.toUtf8();
        // Located ignoring case; the stored name is read before the delete so that the new entry
        // gets it.
        const zip_int64_t old = zip_name_locate(za, name.constData(), ZIP_FL_NOCASE);
        if (old < 0)
            return false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(old), 0, &st) < 0 || !st.name)
            return false;
        const QByteArray stored(st.name); // the name exactly as the archive spells it
        if (zip_delete(za, zip_uint64_t(old)) < 0)
            return false;
        // With freep 0 libzip does not take the buffer, so the data must stay alive until
        // zip_close; updated, newTypes and newRels all live to the end of this function.
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src)
            return false;
        const zip_int64_t idx = zip_file_add(za, stored.constData(), src, 0);
        if (idx < 0) {
            // A failed add leaves the source with the caller, so it is freed here.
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
        // The chain is deleted when found; a chain absent from the archive is skipped.
        const zip_int64_t chain = zip_name_locate(za, parts.calcChain.toUtf8().constData(), ZIP_FL_NOCASE);
        if ((chain >= 0 && zip_delete(za, zip_uint64_t(chain)) < 0) || !replace(QStringLiteral("[Content_Types].xml"), newTypes)
            || !replace(relsPart, newRels))
            return failSave(QString::fromUtf8(zip_strerror(za)));
    }
    // the new file takes the old one's place in one step
    const QFile::Permissions perms = QFile::permissions(path);
    // On failure zip_close leaves the archive open, so failSave can still discard it.
    if (zip_close(za) < 0)
        return failSave(QString::fromUtf8(zip_strerror(za)));
    // zip_close writes the archive as a new file, so the permissions read before it are applied
    // again.
    QFile::setPermissions(path, perms);
    return true;
}
