#include "platform/spreadsheet/xlsxsheetxml.h"

#include <cstring>

namespace xlsx {

namespace {

bool nameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '-' || c == '.'
           || (static_cast<unsigned char>(c) >= 0x80);
}

enum class Tag { Start, End, Empty, Other, Bad, None };

// Reads the markup at `pos` (a '<'); sets *next after it and *name to the element name.
Tag readTag(const char* s, qsizetype n, qsizetype pos, qsizetype* next, const char** name, qsizetype* nameLen)
{
    auto find = [&](const char* what, qsizetype from) -> qsizetype {
        const qsizetype wl = qsizetype(std::strlen(what));
        for (qsizetype i = from; i + wl <= n; ++i) {
            const void* hit = std::memchr(s + i, what[0], size_t(n - i));
            if (!hit)
                return -1;
            i = static_cast<const char*>(hit) - s;
            if (i + wl <= n && std::memcmp(s + i, what, size_t(wl)) == 0)
                return i;
        }
        return -1;
    };
    if (pos + 1 >= n)
        return Tag::Bad;
    const char c = s[pos + 1];
    if (c == '!') {
        qsizetype end;
        if (pos + 4 <= n && std::memcmp(s + pos, "<!--", 4) == 0)
            end = find("-->", pos + 4), end = end < 0 ? -1 : end + 3;
        else if (pos + 9 <= n && std::memcmp(s + pos, "<![CDATA[", 9) == 0)
            end = find("]]>", pos + 9), end = end < 0 ? -1 : end + 3;
        else {
            // a declaration; an internal subset in brackets may hold '>'
            qsizetype i = pos + 2;
            int bracket = 0;
            char quote = 0;
            for (; i < n; ++i) {
                const char ch = s[i];
                if (quote) {
                    if (ch == quote)
                        quote = 0;
                } else if (ch == '"' || ch == '\'')
                    quote = ch;
                else if (ch == '[')
                    ++bracket;
                else if (ch == ']')
                    --bracket;
                else if (ch == '>' && bracket <= 0)
                    break;
            }
            end = i < n ? i + 1 : -1;
        }
        if (end < 0)
            return Tag::Bad;
        *next = end;
        return Tag::Other;
    }
    if (c == '?') {
        const qsizetype end = find("?>", pos + 2);
        if (end < 0)
            return Tag::Bad;
        *next = end + 2;
        return Tag::Other;
    }
    const bool isEnd = c == '/';
    qsizetype i = pos + (isEnd ? 2 : 1);
    *name = s + i;
    while (i < n && nameChar(s[i]))
        ++i;
    *nameLen = i - (*name - s);
    if (*nameLen == 0)
        return Tag::Bad;
    char quote = 0;
    for (; i < n; ++i) {
        const char ch = s[i];
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>') {
            break;
        }
    }
    if (i >= n)
        return Tag::Bad;
    *next = i + 1;
    if (isEnd)
        return Tag::End;
    return s[i - 1] == '/' ? Tag::Empty : Tag::Start;
}

bool isLocal(const char* name, qsizetype len, const char* local)
{
    const qsizetype ll = qsizetype(std::strlen(local));
    if (len < ll || std::memcmp(name + len - ll, local, size_t(ll)) != 0)
        return false;
    return len == ll || name[len - ll - 1] == ':';
}

} // namespace

bool scanSheet(const QByteArray& xml, SheetLayout* layout, QString* what, qsizetype chunkBytes)
{
    *layout = SheetLayout();
    const char* s = xml.constData();
    const qsizetype n = xml.size();
    qsizetype pos = 0;
    int depth = 0;         // inside sheetData: elements open below it
    bool inside = false;
    qsizetype chunkStart = -1;
    while (pos < n) {
        const void* hit = std::memchr(s + pos, '<', size_t(n - pos));
        if (!hit)
            break;
        const qsizetype at = static_cast<const char*>(hit) - s;
        qsizetype next = at;
        const char* name = nullptr;
        qsizetype nameLen = 0;
        const Tag tag = readTag(s, n, at, &next, &name, &nameLen);
        if (tag == Tag::Bad) {
            *what = QStringLiteral("la hoja no es XML válido");
            return false;
        }
        if (!inside) {
            if ((tag == Tag::Start || tag == Tag::Empty) && isLocal(name, nameLen, "sheetData")) {
                layout->openBegin = at;
                layout->openEnd = next;
                layout->prefix = QByteArray(name, nameLen - 9);
                if (tag == Tag::Empty) {
                    layout->selfClosing = true;
                    layout->closeBegin = layout->closeEnd = next;
                    layout->bounds = {next, next};
                    return true;
                }
                inside = true;
                chunkStart = next;
                layout->bounds.push_back(next);
            }
        } else if (tag == Tag::Start) {
            ++depth;
        } else if (tag == Tag::End) {
            if (depth == 0) {
                if (!isLocal(name, nameLen, "sheetData")) {
                    *what = QStringLiteral("la hoja no es XML válido");
                    return false;
                }
                layout->closeBegin = at;
                layout->closeEnd = next;
                if (layout->bounds.back() != at)
                    layout->bounds.push_back(at);
                return true;
            }
            if (--depth == 0 && next - chunkStart >= chunkBytes) {
                layout->bounds.push_back(next);
                chunkStart = next;
            }
        } else if (tag == Tag::Empty && depth == 0 && next - chunkStart >= chunkBytes) {
            layout->bounds.push_back(next);
            chunkStart = next;
        }
        pos = next;
    }
    *what = inside ? QStringLiteral("la hoja está incompleta") : QStringLiteral("la hoja no tiene la sección de datos (sheetData)");
    return false;
}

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
