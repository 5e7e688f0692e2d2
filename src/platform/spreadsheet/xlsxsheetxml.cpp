/*
 * Locates a worksheet's sheetData element and checks its nesting with a byte scanner instead of a
 * full XML parser. nextTag finds and classifies one piece of markup at a time, and tagAttributes
 * reads the attribute spans of a Start or Empty tag. scanSheet drives nextTag over the whole text
 * and checks that each element inside sheetData closes with its own name. It records sheetData's
 * offsets, its prefix, chunk boundaries that fall between whole top-level elements and, on
 * request, each top-level element's span. parseCellRef, columnName and cellName convert between
 * references such as AB12 and a 1-based row and column.
 */
#include "platform/spreadsheet/xlsxsheetxml.h"

#include <cstring>

namespace xlsx {

namespace {

// Every byte at or above 0x80 counts as a name byte, so the bytes of a UTF-8 encoded non-ASCII
// name never end a name early.
bool nameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '-' || c == '.'
           || (static_cast<unsigned char>(c) >= 0x80);
}

} // namespace

// Compares the tail of the name, then requires the match to be the whole name or to follow a
// colon: for "row", "x:row" matches because the byte before is ':', and "arrow" does not because
// it is 'r'.
bool XmlTag::is(const char* local) const
{
    const qsizetype ll = qsizetype(std::strlen(local));
    if (nameLen < ll || std::memcmp(name + nameLen - ll, local, size_t(ll)) != 0)
        return false;
    return nameLen == ll || name[nameLen - ll - 1] == ':';
}

// Returns true whenever a '<' exists at or after `from`, so callers loop on the result and must
// test kind themselves; the tag starts as Bad, and only complete markup gets another kind and a
// nonzero end.
bool nextTag(const char* s, qsizetype n, qsizetype from, XmlTag* tag)
{
    if (from >= n)
        return false;
    const void* hit = std::memchr(s + from, '<', size_t(n - from));
    if (!hit)
        return false;
    const qsizetype pos = static_cast<const char*>(hit) - s;
    *tag = XmlTag();
    tag->begin = pos;
    // Jumps with memchr to each candidate first byte and compares the rest; -1 when the text ends
    // first.
    auto find = [&](const char* what, qsizetype at) -> qsizetype {
        const qsizetype wl = qsizetype(std::strlen(what));
        while (at + wl <= n) {
            const void* h = std::memchr(s + at, what[0], size_t(n - at));
            if (!h)
                return -1;
            at = static_cast<const char*>(h) - s;
            if (at + wl <= n && std::memcmp(s + at, what, size_t(wl)) == 0)
                return at;
            ++at;
        }
        return -1;
    };
    if (pos + 1 >= n)
        return true; // Bad
    const char c = s[pos + 1];
    if (c == '!' || c == '?') {
        // end stays -1 for an unterminated instruction, comment, CDATA section or declaration,
        // which leaves the tag Bad.
        qsizetype end = -1;
        if (c == '?')
            end = find("?>", pos + 2), end = end < 0 ? -1 : end + 2;
        else if (pos + 4 <= n && std::memcmp(s + pos, "<!--", 4) == 0)
            end = find("-->", pos + 4), end = end < 0 ? -1 : end + 3;
        else if (pos + 9 <= n && std::memcmp(s + pos, "<![CDATA[", 9) == 0)
            end = find("]]>", pos + 9), end = end < 0 ? -1 : end + 3;
        else {
            // a declaration; an internal subset in brackets may hold '>'
            int bracket = 0;
            char quote = 0;
            for (qsizetype i = pos + 2; i < n; ++i) {
                const char ch = s[i];
                if (quote) {
                    if (ch == quote)
                        quote = 0;
                } else if (ch == '"' || ch == '\'') {
                    quote = ch;
                } else if (ch == '[') {
                    ++bracket;
                } else if (ch == ']') {
                    --bracket;
                } else if (ch == '>' && bracket <= 0) {
                    end = i + 1;
                    break;
                }
            }
        }
        if (end >= 0) {
            tag->kind = XmlTag::Other;
            tag->end = end;
        }
        return true;
    }
    const bool isEnd = c == '/';
    // A '<' followed by a non-name byte gives nameLen 0, and the tag stays Bad.
    qsizetype i = pos + (isEnd ? 2 : 1);
    tag->name = s + i;
    while (i < n && nameChar(s[i]))
        ++i;
    tag->nameLen = i - (tag->name - s);
    if (tag->nameLen == 0)
        return true;
    char quote = 0;
    // Quotes are tracked so that a '>' inside an attribute value does not close the tag; a bare
    // '<' or the end of the text leaves it Bad.
    for (; i < n; ++i) {
        const char ch = s[i];
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>') {
            break;
        } else if (ch == '<') {
            return true; // Bad
        }
    }
    if (i >= n)
        return true;
    tag->end = i + 1;
    // A '/' just before '>' makes a start tag Empty, as in <row r="2"/>.
    tag->kind = isEnd ? XmlTag::End : s[i - 1] == '/' ? XmlTag::Empty : XmlTag::Start;
    return true;
}

// Reads blank-separated name="value" pairs between the name and the '>' or "/>"; each value span
// excludes its quotes and is not unescaped. For <row r="3" spans="1:4"> it yields r spanning 3 and
// spans spanning 1:4.
bool tagAttributes(const char* s, const XmlTag& tag, std::vector<XmlAttr>* attrs)
{
    attrs->clear();
    qsizetype i = (tag.name - s) + tag.nameLen;
    const qsizetype stop = tag.end - (tag.kind == XmlTag::Empty ? 2 : 1);
    auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    for (;;) {
        const qsizetype before = i;
        while (i < stop && space(s[i]))
            ++i;
        if (i >= stop)
            return true;
        if (i == before)
            return false; // attributes are separated by blanks
        const qsizetype nameBegin = i;
        while (i < stop && nameChar(s[i]))
            ++i;
        if (i == nameBegin)
            return false;
        XmlAttr a;
        a.name = QByteArray(s + nameBegin, i - nameBegin);
        while (i < stop && space(s[i]))
            ++i;
        if (i >= stop || s[i] != '=')
            return false;
        ++i;
        while (i < stop && space(s[i]))
            ++i;
        if (i >= stop || (s[i] != '"' && s[i] != '\''))
            return false;
        const char quote = s[i++];
        a.valueBegin = i;
        while (i < stop && s[i] != quote)
            ++i;
        if (i >= stop)
            return false;
        a.valueEnd = i++;
        attrs->push_back(a);
    }
}

// Skips everything before the first Start or Empty tag named sheetData, failing on any Bad tag.
// Inside, each opened name is pushed on `open` and each end tag must match the top, so every chunk
// is a run of complete elements that a parser can take alone.
bool scanSheet(const QByteArray& xml, SheetLayout* layout, QString* what, qsizetype chunkBytes, bool elements)
{
    *layout = SheetLayout();
    const char* s = xml.constData();
    const qsizetype n = xml.size();
    qsizetype pos = 0;
    bool inside = false;
    qsizetype chunkStart = -1;
    // names of the elements open inside sheetData, so that each end tag is checked against its start
    std::vector<std::pair<const char*, qsizetype>> open;
    XmlTag tag;
    const QString broken = QStringLiteral("la hoja no es XML válido");
    while (nextTag(s, n, pos, &tag)) {
        if (tag.kind == XmlTag::Bad) {
            *what = broken;
            return false;
        }
        const qsizetype next = tag.end;
        if (!inside) {
            if ((tag.kind == XmlTag::Start || tag.kind == XmlTag::Empty) && tag.is("sheetData")) {
                layout->openBegin = tag.begin;
                layout->openEnd = next;
                // Drops the nine bytes of "sheetData": "x:sheetData" gives "x:", and a plain name
                // gives an empty prefix.
                layout->prefix = QByteArray(tag.name, tag.nameLen - 9);
                if (tag.kind == XmlTag::Empty) {
                    layout->selfClosing = true;
                    layout->closeBegin = layout->closeEnd = next;
                    layout->bounds = {next};
                    return true;
                }
                inside = true;
                chunkStart = next;
                layout->bounds.push_back(next);
            }
        } else if (tag.kind == XmlTag::Start) {
            // Only elements opened at depth zero are recorded; their end offset is filled in when
            // the stack empties again.
            if (elements && open.empty())
                layout->elements.emplace_back(tag.begin, -1);
            open.emplace_back(tag.name, tag.nameLen);
        } else if (tag.kind == XmlTag::End) {
            if (open.empty()) {
                if (!tag.is("sheetData")) {
                    *what = broken;
                    return false;
                }
                layout->closeBegin = tag.begin;
                layout->closeEnd = next;
                // A boundary may already sit at this offset, and it is not pushed twice, so bounds
                // never repeats an offset.
                if (layout->bounds.back() != tag.begin)
                    layout->bounds.push_back(tag.begin);
                return true;
            }
            if (open.back().second != tag.nameLen || std::memcmp(open.back().first, tag.name, size_t(tag.nameLen)) != 0) {
                *what = broken;
                return false;
            }
            open.pop_back();
            if (elements && open.empty())
                layout->elements.back().second = next;
            // With chunkBytes 100 and a chunk starting at 50, a row ending at 160 (110 bytes)
            // closes the chunk there, and a new one starts at 160.
            if (open.empty() && next - chunkStart >= chunkBytes) {
                layout->bounds.push_back(next);
                chunkStart = next;
            }
        } else if (tag.kind == XmlTag::Empty && open.empty()) {
            if (elements)
                layout->elements.emplace_back(tag.begin, next);
            if (next - chunkStart >= chunkBytes) {
                layout->bounds.push_back(next);
                chunkStart = next;
            }
        }
        pos = next;
    }
    *what = inside ? QStringLiteral("la hoja está incompleta") : QStringLiteral("la hoja no tiene la sección de datos (sheetData)");
    // Running out of markup means either that sheetData's end tag never came or that sheetData was
    // never found.
    return false;
}

// Skips leading '$', reads one to three letters, an optional '$' and one to seven digits, and
// requires nothing after them. Letters count in base 26 regardless of case, so "$ab$12" gives
// column 1*26+2 = 28 and row 12, while "ZZZ" reaches 18278 and is refused.
bool parseCellRef(const char* ref, int* row, int* col)
{
    long c = 0, r = 0;
    const char* p = ref;
    int letters = 0;
    while (*p == '$')
        ++p;
    for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
        if (++letters > 3)
            return false;
        c = c * 26 + ((*p | 0x20) - 'a' + 1);
    }
    if (*p == '$')
        ++p;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 7)
            return false;
        r = r * 10 + (*p - '0');
    }
    if (*p != 0 || letters == 0 || digits == 0 || c > kMaxColumns || r < 1 || r > kMaxRows)
        return false;
    *row = int(r);
    *col = int(c);
    return true;
}

// For 28, (28-1)%26 = 1 prepends 'B', then (28-1)/26 = 1 prepends 'A', giving "AB"; a column of 0
// or less gives an empty string.
QString columnName(int col)
{
    QString s;
    while (col > 0) {
        const int m = (col - 1) % 26;
        s.prepend(QChar(u'A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

QString cellName(int row, int col)
{
    return columnName(col) + QString::number(row);
}

} // namespace xlsx
