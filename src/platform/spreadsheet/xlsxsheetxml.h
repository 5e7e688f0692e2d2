#pragma once
// The worksheet XML as the reader and the updater walk it: the sheetData element located
// with a light tag scanner (comments, CDATA, instructions and quoted attributes respected),
// its rows cut into chunks of whole elements that pugixml parses one at a time, so a large
// sheet never needs one document tree for all of its cells.
#include <QByteArray>
#include <QString>
#include <vector>

namespace xlsx {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

struct SheetLayout {
    qsizetype openBegin = -1;  // "<sheetData ...>" (or "<sheetData/>")
    qsizetype openEnd = -1;    // just after it
    qsizetype closeBegin = -1; // "</sheetData>" (= openEnd when self-closing)
    qsizetype closeEnd = -1;
    bool selfClosing = false;
    QByteArray prefix;         // the element prefix with its colon ("x:"), usually empty
    // Chunk boundaries from openEnd to closeBegin: chunk i is [bounds[i], bounds[i+1]).
    std::vector<qsizetype> bounds;
    // When asked for: the span [begin, end) of every element right inside sheetData (the rows).
    std::vector<std::pair<qsizetype, qsizetype>> elements;
};

// One piece of markup found by the light scanner.
struct XmlTag {
    enum Kind { Start, End, Empty, Other, Bad } kind = Bad; // Other: comment, CDATA, instruction, declaration
    qsizetype begin = 0, end = 0;                          // [begin, end) in the text
    const char* name = nullptr;                            // element name (Start, End, Empty)
    qsizetype nameLen = 0;
    bool is(const char* local) const;                      // the name's local part equals `local`
};
// The next markup at or after `from` (below `limit`); false when there is none. A Bad tag
// (unterminated, no name) is returned as such.
bool nextTag(const char* s, qsizetype limit, qsizetype from, XmlTag* tag);

// One attribute of a start tag: name and value spans (the value without its quotes, unescaped
// only when it holds no '&').
struct XmlAttr {
    QByteArray name;
    qsizetype valueBegin = 0, valueEnd = 0;
};
// The attributes of a Start or Empty tag; false when they are not well formed.
bool tagAttributes(const char* s, const XmlTag& tag, std::vector<XmlAttr>* attrs);

// Finds sheetData and cuts its content into chunks of about `chunkBytes`. False with a
// description of the damage in *what.
bool scanSheet(const QByteArray& xml, SheetLayout* layout, QString* what, qsizetype chunkBytes = 4 << 20, bool elements = false);

// "AB12" -> row 12, column 28; false when it is no cell reference inside a sheet's limits.
bool parseCellRef(const char* ref, int* row, int* col);
QString columnName(int col);
QString cellName(int row, int col);

} // namespace xlsx
