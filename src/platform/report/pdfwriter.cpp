/*
 * Writes a PDF file object by object onto a device. begin numbers the four objects every file
 * needs; pages and images are written as they arrive; finish writes the fonts, the shared
 * resources, the page tree, catalog and information, then the cross-reference table. Each object
 * number comes from reserve, and beginObject records the object's byte offset so that the table at
 * the end can point to every object. Fonts are embedded as Type 0 fonts: a TrueType program cut
 * down to the glyphs marked used, their widths, and a map back to characters. All pages share one
 * resource dictionary, so content names fonts and images by their index in the writer.
 */
#include "platform/report/pdfwriter.h"
#include "platform/report/reportclock.h"

#include <QDateTime>
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace rpt::pdf {

namespace {

// Page content is compressed at zlib's fastest level: a long report's file is about six times
// smaller than written as it is, for a whole run about a sixth slower. Fonts and images, written
// once, are compressed harder.
constexpr int kContentLevel = 1;
constexpr int kResourceLevel = 6;

// Reads a big-endian 16-bit value, as font tables store it. A read past either end gives 0, so
// short or missing tables read as zeros rather than failing.
quint16 u16(const QByteArray& t, int at)
{
    if (at < 0 || at + 2 > t.size())
        return 0;
    return quint16((quint8(t[at]) << 8) | quint8(t[at + 1]));
}

qint16 s16(const QByteArray& t, int at) { return qint16(u16(t, at)); }

// Two 16-bit reads, high half first. Each half is bounds-checked on its own.
quint32 u32(const QByteArray& t, int at)
{
    return (quint32(u16(t, at)) << 16) | u16(t, at + 2);
}

// Appends big-endian, high byte first, as font files need.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xffff));
}

// Overwrites four bytes in place, big-endian. The caller must keep `at + 4` within the array.
void set32(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char((v >> 16) & 0xff);
    b[at + 2] = char((v >> 8) & 0xff);
    b[at + 3] = char(v & 0xff);
}

// Sums the data as big-endian 32-bit words and lets the sum wrap, which is the checksum that font
// table directories use. The last word is padded with zero bytes, so bytes 00 00 00 01 02 give the
// words 1 and 0x02000000.
quint32 checksum(const QByteArray& b)
{
    quint32 sum = 0;
    const int n = int(b.size());
    for (int i = 0; i < n; i += 4) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k)
            v = (v << 8) | (i + k < n ? quint8(b[i + k]) : 0);
        sum += v;
    }
    return sum;
}

// Compresses in a single call: the output buffer is sized by deflateBound, so Z_FINISH can end the
// stream at once. Any failure gives an empty array, which writeStream takes as a sign to store the
// data as it is.
QByteArray compressed(const QByteArray& data, int level)
{
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return done == Z_STREAM_END ? out : QByteArray();
}

// Writes the decimal digits backwards from the end of a local buffer, then appends them. For -305
// the buffer fills with '5', '0', '3', '-' and reads forward as "-305".
void appendInt(QByteArray& b, qint64 v)
{
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = v < 0;
    quint64 u = negative ? quint64(-v) : quint64(v);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        *--p = '-';
    b.append(p, end - p);
}

QByteArray intText(qint64 v)
{
    QByteArray b;
    appendInt(b, v);
    return b;
}

// An indirect reference with generation 0: 7 gives "7 0 R".
QByteArray ref(int object) { return intText(object) + " 0 R"; }

// A text string in the document information: UTF-16 with its byte-order mark, in hex.
QByteArray textString(const QString& s)
{
    // Each UTF-16 code unit becomes four hex digits, so "Aé" gives <FEFF004100E9>. A character
    // outside the basic plane is already two code units in a QString.
    QByteArray b("<FEFF");
    static const char hex[] = "0123456789ABCDEF";
    for (QChar c : s) {
        const ushort u = c.unicode();
        b.append(hex[u >> 12]).append(hex[(u >> 8) & 15]).append(hex[(u >> 4) & 15]).append(hex[u & 15]);
    }
    b.append('>');
    return b;
}

// The low 16 bits as exactly four hex digits, filled from the right: 0x41 gives "0041".
QByteArray hex4(quint32 v)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray b(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4)
        b[i] = hex[v & 15];
    return b;
}

// The font's PostScript-like name: its family and style without spaces.
QByteArray fontName(const QRawFont& raw)
{
    // Only ASCII letters, digits and hyphens are kept. Family "DejaVu Sans" with style "Bold"
    // gives "DejaVuSans-Bold". A "Regular" style adds nothing, and a name left empty becomes
    // "Font".
    QByteArray name;
    auto add = [&](const QString& s) {
        for (QChar c : s)
            if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-'))
                name.append(char(c.unicode()));
    };
    add(raw.familyName());
    const QString style = raw.styleName();
    if (!style.isEmpty() && style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0) {
        name.append('-');
        add(style);
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

// The tables the glyphs need, made into one font file: unused glyphs are left empty (glyph
// numbers stay as they are), the glyphs that accented letters are built from are kept.
QByteArray fontProgram(const Font& f)
{
    const QRawFont& raw = f.raw;
    // A copy, because its checksum adjustment and offset format are rewritten below.
    QByteArray head = raw.fontTable("head");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    // maxp offset 4 holds the glyph count. head offset 50 holds the loca format: nonzero means
    // 32-bit offsets, zero means 16-bit offsets stored halved.
    const int count = u16(maxp, 4);
    const bool longOffsets = s16(head, 50) != 0;
    // Glyph g's data runs from offset(g) to offset(g + 1) within glyf. With short offsets the
    // stored value is half the byte offset, so 120 means byte 240.
    auto offset = [&](int g) -> quint32 { return longOffsets ? u32(loca, g * 4) : quint32(u16(loca, g * 2)) * 2; };

    std::vector<quint8> keep(size_t(count), 0);
    std::vector<int> todo;
    auto mark = [&](int g) {
        if (g >= 0 && g < count && !keep[size_t(g)]) {
            keep[size_t(g)] = 1;
            todo.push_back(g);
        }
    };
    // Glyph 0 is the one shown for missing characters and is always kept.
    mark(0);
    for (int g = 0; g < count && g < f.glyphCount; ++g)
        if (f.used[size_t(g)])
            mark(g);
    while (!todo.empty()) {
        const int g = todo.back();
        todo.pop_back();
        const quint32 start = offset(g), end = offset(g + 1);
        // Only composite glyphs are followed; their contour count, the first signed word, is
        // negative. Glyphs of ten bytes or less (a bare header or nothing) and glyphs running past
        // glyf are skipped.
        if (end <= start + 10 || end > quint32(glyf.size()) || s16(glyf, int(start)) >= 0)
            continue;
        // a composite glyph: its parts follow, each with flags and a glyph number
        int at = int(start) + 10;
        for (;;) {
            const quint16 flags = u16(glyf, at);
            mark(u16(glyf, at + 2));
            // Flag 0x0001 makes the two placement arguments words (4 bytes) rather than bytes (2).
            // Then 0x0008 adds one scale (2 bytes), 0x0040 separate x and y scales (4), and 0x0080
            // a two-by-two matrix (8).
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            // Flag 0x0020 says another component follows. The end check stops the walk at the
            // glyph's last byte.
            if (!(flags & 0x0020) || at >= int(end))
                break;
        }
    }
    // Every glyph keeps its number. An unused glyph's loca entry equals the next one, which means
    // it has no data. Kept glyphs are padded to four bytes.
    QByteArray newGlyf, newLoca;
    for (int g = 0; g < count; ++g) {
        put32(newLoca, quint32(newGlyf.size()));
        const quint32 start = offset(g), end = offset(g + 1);
        if (keep[size_t(g)] && end > start && end <= quint32(glyf.size())) {
            newGlyf.append(glyf.constData() + start, end - start);
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
        }
    }
    // loca gets count + 1 entries; the last marks the end of glyf.
    put32(newLoca, quint32(newGlyf.size()));
    set32(head, 8, 0);  // the whole file's checksum, set below
    head[50] = 0;       // long offsets
    head[51] = 1;
    // Only the 32-byte header of post is kept. Writing version 3.0 into it says the table carries
    // no glyph names.
    QByteArray post = raw.fontTable("post").left(32);
    if (post.size() == 32)
        set32(post, 0, 0x00030000); // no glyph names

    struct Table {
        const char* tag;
        QByteArray data;
    };
    // in tag order, as the directory lists them
    std::vector<Table> tables = {
        {"OS/2", raw.fontTable("OS/2")}, {"cvt ", raw.fontTable("cvt ")}, {"fpgm", raw.fontTable("fpgm")},
        {"glyf", newGlyf},               {"head", head},                  {"hhea", raw.fontTable("hhea")},
        {"hmtx", raw.fontTable("hmtx")}, {"loca", newLoca},               {"maxp", maxp},
        {"post", post},                  {"prep", raw.fontTable("prep")},
    };
    // Optional tables the font lacks, such as the hinting tables, are dropped so the directory
    // lists only tables that are present.
    tables.erase(std::remove_if(tables.begin(), tables.end(), [](const Table& t) { return t.data.isEmpty(); }), tables.end());
    const int n = int(tables.size());
    // The directory's search fields come from the largest power of two not above the table count.
    // For 9 tables: power 8, log2 3, search range 128, range shift 144 - 128 = 16.
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    // 0x00010000 is the version number that marks TrueType outlines.
    put32(file, 0x00010000);
    put16(file, quint16(n));
    put16(file, quint16(power * 16));
    put16(file, quint16(log2));
    put16(file, quint16(n * 16 - power * 16));
    // Table data starts after the 12-byte header and 16 directory bytes per table. Each offset
    // advances by the table size rounded up to four, matching the padding written below: 13 bytes
    // take 16.
    quint32 at = quint32(12 + 16 * n);
    int headAt = 0;
    for (const Table& t : tables) {
        file.append(t.tag, 4);
        put32(file, checksum(t.data));
        put32(file, at);
        put32(file, quint32(t.data.size()));
        if (qstrcmp(t.tag, "head") == 0)
            headAt = int(at);
        at += quint32((t.data.size() + 3) & ~3);
    }
    for (const Table& t : tables) {
        file.append(t.data);
        while (file.size() % 4)
            file.append('\0');
    }
    // The adjustment was zero when the whole file was summed here. It is set so that the file sums
    // to the constant the TrueType format prescribes. The head entry's directory checksum was also
    // taken with the adjustment at zero, as the format expects.
    set32(file, headAt + 8, 0xB1B0AFBAu - checksum(file));
    return file;
}

} // namespace

// ------------------------------------------------------------------ content

Content& Content::num(double v)
{
    // Rounds to hundredths, then writes the integer part and up to two decimals without trailing
    // zeros. Examples: 3.14159 gives "3.14 ", 2.5 gives "2.5 ", -1.25 gives "-1.25 ", and -0.004
    // rounds to 0 and gives "0 ". A space always follows, so numbers can be chained.
    qint64 n = std::llround(v * 100);
    if (n < 0) {
        bytes.append('-');
        n = -n;
    }
    appendInt(bytes, n / 100);
    const int f = int(n % 100);
    if (f) {
        bytes.append('.');
        bytes.append(char('0' + f / 10));
        if (f % 10)
            bytes.append(char('0' + f % 10));
    }
    bytes.append(' ');
    return *this;
}

// The prefix and index must match the resources that finish writes: 'F' with a font index, 'I'
// with an image index.
Content& Content::name(char prefix, int index)
{
    bytes.append('/');
    bytes.append(prefix);
    appendInt(bytes, index);
    bytes.append(' ');
    return *this;
}

// Writes only the low 16 bits, matching the two-byte codes of the Identity-H encoding that
// writeFont gives every font. No space is appended.
Content& Content::glyph(quint32 g)
{
    static const char hex[] = "0123456789ABCDEF";
    const char b[4] = {hex[(g >> 12) & 15], hex[(g >> 8) & 15], hex[(g >> 4) & 15], hex[g & 15]};
    bytes.append(b, 4);
    return *this;
}

// ------------------------------------------------------------------ file

Writer::Writer(QIODevice* out) : out_(out) {}

Writer::~Writer() = default;

// Object numbers start at 1 and are handed out in order. The offset stays 0 until beginObject
// records it.
int Writer::reserve()
{
    offsets_.push_back(0);
    return int(offsets_.size());
}

// After the first short write nothing more is written, and begin, addPage and finish then return
// false.
void Writer::write(const QByteArray& b)
{
    if (failed_)
        return;
    if (out_->write(b) != b.size())
        failed_ = true;
    // offset_ counts the bytes of the file so far; beginObject records it for the cross-reference
    // table.
    offset_ += b.size();
}

// fromRawData wraps the text without copying it.
void Writer::write(const char* s) { write(QByteArray::fromRawData(s, qsizetype(qstrlen(s)))); }

void Writer::beginObject(int n)
{
    // n must come from reserve. The offset is taken before the header is written because the table
    // must point at "n 0 obj".
    offsets_[size_t(n - 1)] = offset_;
    write(intText(n) + " 0 obj\n");
}

void Writer::writeStream(const QByteArray& dict, const QByteArray& data, int level)
{
    // Level 0, or a failed compression, stores the data as it is and leaves out the Filter entry.
    // Length is always the stored byte count.
    QByteArray body = level > 0 ? compressed(data, level) : data;
    const bool flate = level > 0 && !body.isEmpty();
    if (!flate)
        body = data;
    write("<<" + dict + (flate ? " /Filter /FlateDecode" : "") + " /Length " + intText(body.size()) + ">>\nstream\n");
    write(body);
    write("\nendstream\nendobj\n");
}

bool Writer::begin()
{
    // These four objects are written last, by finish, but are numbered 1 to 4 here so that pages
    // and resources can refer to them as they are written. begin must therefore come before any
    // other call.
    catalog_ = reserve();
    pageTree_ = reserve();
    resources_ = reserve();
    info_ = reserve();
    // The second line, a comment of non-ASCII bytes, marks the file as binary, as PDF files
    // commonly do.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    return !failed_;
}

int Writer::font(const QRawFont& raw)
{
    if (!raw.isValid())
        return -1;
    const QByteArray head = raw.fontTable("head");
    // Fonts are told apart by family, style and the bytes of their head table, so asking for the
    // same font again returns the index given before.
    const QByteArray key = raw.familyName().toUtf8() + '|' + raw.styleName().toUtf8() + '|' + head;
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i]->key == key)
            return int(i);
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray hmtx = raw.fontTable("hmtx");
    // A font lacking these tables, or whose head, maxp or hhea is shorter than the offsets read
    // from it, gets -1 and nothing is embedded.
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || hmtx.isEmpty() || raw.fontTable("glyf").isEmpty()
        || raw.fontTable("loca").isEmpty())
        return -1;
    auto f = std::make_unique<Font>();
    f->raw = raw;
    f->key = key;
    f->glyphCount = u16(maxp, 4);
    // Units per em comes from head offset 18 and is taken as at least 16.
    f->unitsPerEm = std::max<int>(16, u16(head, 18));
    // hhea offset 34 counts the full entries in hmtx. Glyphs past that count share the last
    // entry's advance.
    const int metrics = std::max<int>(1, u16(hhea, 34));
    f->widths.resize(size_t(f->glyphCount));
    for (int g = 0; g < f->glyphCount; ++g)
        f->widths[size_t(g)] = u16(hmtx, std::min(g, metrics - 1) * 4) * 1000.0 / f->unitsPerEm;
    // chars and used are filled by Font::use as text is drawn, and are read only when finish
    // writes the font.
    f->chars.assign(size_t(f->glyphCount), 0);
    f->used.assign(size_t(f->glyphCount), 0);
    fonts_.push_back(std::move(f));
    return int(fonts_.size() - 1);
}

int Writer::findImage(qint64 key) const
{
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i].first == key)
            return int(i);
    return -1;
}

int Writer::image(const QImage& source, qint64 key)
{
    // An image already written under this key is not written again; its index is returned.
    if (const int found = findImage(key); found >= 0)
        return found;
    // An image with alpha is split into its colour samples and a gray soft mask of the alpha
    // values. The mask is written first so that the image object can refer to it.
    const bool alpha = source.hasAlphaChannel();
    const QImage img = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int w = img.width(), h = img.height();
    QByteArray rgb, mask;
    rgb.reserve(w * h * 3);
    if (alpha)
        mask.reserve(w * h);
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        if (!alpha) {
            // Without alpha, RGB888 lines hold three bytes per pixel, so the first w*3 bytes of
            // each line are copied at once, leaving out any line padding.
            rgb.append(reinterpret_cast<const char*>(line), w * 3);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            rgb.append(reinterpret_cast<const char*>(line + x * 4), 3);
            mask.append(char(line[x * 4 + 3]));
        }
    }
    const QByteArray size = " /Width " + intText(w) + " /Height " + intText(h) + " /BitsPerComponent 8";
    int smask = 0;
    if (alpha) {
        smask = reserve();
        beginObject(smask);
        writeStream("/Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size, mask, kResourceLevel);
    }
    const int object = reserve();
    beginObject(object);
    writeStream("/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size + (alpha ? " /SMask " + ref(smask) : QByteArray()),
                rgb, kResourceLevel);
    // Content names the image as /I followed by the returned index. The object number is kept for
    // the resources that finish writes.
    images_.emplace_back(key, object);
    return int(images_.size() - 1);
}

bool Writer::addPage(QSizeF size, const QByteArray& content)
{
    // The content stream is written first, then the page object that refers to it and to the page
    // tree and resources numbered by begin. The size in points becomes the MediaBox, with at most
    // two decimals.
    const int contents = reserve();
    beginObject(contents);
    writeStream(QByteArray(), content, kContentLevel);
    const int page = reserve();
    beginObject(page);
    Content box;
    box.num(size.width()).num(size.height());
    write("<</Type /Page /Parent " + ref(pageTree_) + " /Resources " + ref(resources_) + " /MediaBox [0 0 " + box.bytes
          + "] /Contents " + ref(contents) + ">>\nendobj\n");
    pages_.push_back(page);
    return !failed_;
}

void Writer::writeFont(int index)
{
    // Called only from finish, after every page, so used and chars already hold every glyph of the
    // document.
    const Font& f = *fonts_[size_t(index)];
    const QRawFont& raw = f.raw;
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray os2 = raw.fontTable("OS/2");
    // scale turns font units into thousandths of the size.
    const double scale = 1000.0 / f.unitsPerEm;
    // a tag of six capitals, different for each font of the document, marks a font cut to its glyphs
    QByteArray tag(6, 'A');
    // The index written in base 26 over six letters: 0 gives AAAAAA, 27 gives AAAABB.
    for (int i = 5, v = index; i >= 0; --i, v /= 26)
        tag[i] = char('A' + v % 26);
    const QByteArray base = tag + '+' + fontName(raw);

    const int program = reserve();
    beginObject(program);
    const QByteArray file = fontProgram(f);
    writeStream("/Length1 " + intText(file.size()), file, kResourceLevel);

    Content d;
    d.raw("<</Type /FontDescriptor /FontName /").raw(base.constData()).raw(" /Flags 32 /FontBBox [");
    // head offsets 36 to 42 hold the glyph bounding box; hhea offsets 4 and 6 hold the ascender
    // and descender.
    d.num(s16(head, 36) * scale).num(s16(head, 38) * scale).num(s16(head, 40) * scale).num(s16(head, 42) * scale);
    d.raw("] /ItalicAngle 0 /Ascent ").num(s16(hhea, 4) * scale).raw("/Descent ").num(s16(hhea, 6) * scale);
    // The cap height comes from OS/2 version 2 or later, which holds it at offset 88. Otherwise
    // the ascender is used.
    const int capHeight = (u16(os2, 0) >= 2 && os2.size() >= 90) ? s16(os2, 88) : s16(hhea, 4);
    d.raw("/CapHeight ").num(capHeight * scale).raw("/StemV 80 /FontFile2 ").raw(ref(program).constData()).raw(">>\nendobj\n");
    const int descriptor = reserve();
    beginObject(descriptor);
    write(d.bytes);

    // Each run of consecutive used glyphs is written as its first glyph number and its widths.
    // Glyphs 3, 4 and 7 give "[3 [w3 w4 ] 7 [w7 ] ]". Glyphs not listed take DW 0.
    Content w;
    w.raw("[");
    for (int g = 0; g < f.glyphCount;) {
        if (!f.used[size_t(g)]) {
            ++g;
            continue;
        }
        appendInt(w.bytes, g);
        w.raw(" [");
        while (g < f.glyphCount && f.used[size_t(g)])
            w.num(f.widths[size_t(g++)]);
        w.raw("] ");
    }
    w.raw("]");
    const int cid = reserve();
    beginObject(cid);
    // CIDToGIDMap Identity makes the two-byte code in the content the glyph number itself.
    write("<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + base
          + " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor " + ref(descriptor)
          + " /CIDToGIDMap /Identity /DW 0 /W " + w.bytes + ">>\nendobj\n");

    // the characters behind the glyphs, for copying and searching the text
    std::vector<int> mapped;
    // Only used glyphs with a known character get an entry.
    for (int g = 0; g < f.glyphCount; ++g)
        if (f.used[size_t(g)] && f.chars[size_t(g)])
            mapped.push_back(g);
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Entries go in blocks of at most 100, the limit for a beginbfchar block in a CMap. 250 glyphs
    // give blocks of 100, 100 and 50.
    for (size_t i = 0; i < mapped.size(); i += 100) {
        const size_t n = std::min<size_t>(100, mapped.size() - i);
        cmap += intText(qint64(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            const char32_t c = f.chars[size_t(mapped[k])];
            cmap += '<' + hex4(quint32(mapped[k])) + "> <";
            // A character above the basic plane is written as its UTF-16 surrogate pair, eight hex
            // digits.
            if (c > 0xFFFF)
                cmap += hex4(QChar::highSurrogate(c)) + hex4(QChar::lowSurrogate(c));
            else
                cmap += hex4(c);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicode = reserve();
    beginObject(toUnicode);
    writeStream(QByteArray(), cmap, kResourceLevel);

    // The Type 0 font goes into the number reserved before any font was written, which is the
    // number the resources list as /F with this index.
    beginObject(fontObjects_[size_t(index)]);
    write("<</Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H /DescendantFonts [" + ref(cid)
          + "] /ToUnicode " + ref(toUnicode) + ">>\nendobj\n");
}

bool Writer::finish(const QString& title, const QString& creator)
{
    // All font objects are numbered before the first is written, so each number is known in
    // advance. Each writeFont then reserves its own further objects.
    for (size_t i = 0; i < fonts_.size(); ++i)
        fontObjects_.push_back(reserve());
    for (size_t i = 0; i < fonts_.size(); ++i)
        writeFont(int(i));

    // Resource names follow the indexes of fonts_ and images_, which are the indexes content was
    // given.
    QByteArray resources = "<</ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
    for (size_t i = 0; i < fontObjects_.size(); ++i)
        resources += " /F" + intText(qint64(i)) + ' ' + ref(fontObjects_[i]);
    resources += ">> /XObject <<";
    for (size_t i = 0; i < images_.size(); ++i)
        resources += " /I" + intText(qint64(i)) + ' ' + ref(images_[i].second);
    resources += ">>>>\nendobj\n";
    beginObject(resources_);
    write(resources);

    QByteArray kids;
    for (int p : pages_)
        kids += ref(p) + ' ';
    beginObject(pageTree_);
    write("<</Type /Pages /Kids [" + kids + "] /Count " + intText(qint64(pages_.size())) + ">>\nendobj\n");
    beginObject(catalog_);
    write("<</Type /Catalog /Pages " + ref(pageTree_) + ">>\nendobj\n");
    beginObject(info_);
    // without a clock the file says nothing of when it was made
    const QDateTime made = rpt::now();
    // The date is local time, to the second, with no time zone written.
    const QByteArray created = made.isValid() ? " /CreationDate (D:" + made.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ')' : QByteArray();
    write("<</Title " + textString(title) + " /Creator " + textString(creator) + created + ">>\nendobj\n");

    const qint64 xref = offset_;
    // Entry 0 heads the free list. After it comes one line per object, in number order, with its
    // offset padded to ten digits. Size counts entry 0 too.
    QByteArray table = "xref\n0 " + intText(qint64(offsets_.size() + 1)) + "\n0000000000 65535 f \n";
    for (qint64 o : offsets_) {
        QByteArray n = intText(o);
        table += QByteArray(10 - n.size(), '0') + n + " 00000 n \n";
    }
    write(table);
    write("trailer\n<</Size " + intText(qint64(offsets_.size() + 1)) + " /Root " + ref(catalog_) + " /Info " + ref(info_)
          + ">>\nstartxref\n" + intText(xref) + "\n%%EOF\n");
    return !failed_;
}

} // namespace rpt::pdf
