#pragma once
// A small PDF file writer for report pages: texts as glyphs of embedded TrueType fonts (with
// the characters behind each glyph, so that readers copy and search the texts), paths in
// colour and images, written page after page onto a device.
//
// Why a writer of our own: a statement of a company's whole history runs to over a thousand pages.
// Measured on 1,177 pages, Qt's PDF engine (QPdfWriter) took about 9 times the bare read of the
// rows, this writer about 3 times, and cairo's PDF surface was 2.6 times slower than this writer.
// It writes each page as it is laid out and keeps only the fonts' glyph sets until the end.
#include <QByteArray>
#include <QImage>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

class QIODevice;

namespace rpt::pdf {

// A page's content operators. Numbers are written with at most two decimals.
class Content {
public:
    QByteArray bytes;

    void clear() { bytes.clear(); }
    Content& num(double v);
    Content& op(const char* o)
    {
        bytes.append(o);
        bytes.append('\n');
        return *this;
    }
    Content& raw(const char* s)
    {
        bytes.append(s);
        return *this;
    }
    Content& name(char prefix, int index); // "/F3 "
    Content& glyph(quint32 g);             // four hex digits
};

// An embedded font: the glyphs used and the characters behind them, and their advances.
struct Font {
    QRawFont raw;
    QByteArray key;
    int glyphCount = 0;
    double unitsPerEm = 1000;
    std::vector<double> widths;   // advances in thousandths of the size
    std::vector<char32_t> chars;  // the character behind each used glyph; 0 when unknown
    std::vector<quint8> used;

    void use(quint32 g, char32_t c)
    {
        if (g >= quint32(glyphCount))
            return;
        used[g] = 1;
        if (c && !chars[g])
            chars[g] = c;
    }
    double width(quint32 g) const { return g < widths.size() ? widths[g] : 0; }
};

class Writer {
public:
    explicit Writer(QIODevice* out);
    ~Writer();

    bool begin();
    // The font of a raw font (one per font file and style in a document); -1 when the font's
    // outlines cannot be embedded.
    int font(const QRawFont& raw);
    Font& fontAt(int index) { return *fonts_[index]; }
    // An image written once per document, found again by its key (-1 before it is written).
    int findImage(qint64 key) const;
    int image(const QImage& image, qint64 key);
    // A page of `size` points whose content is in `content`.
    bool addPage(QSizeF size, const QByteArray& content);
    bool finish(const QString& title, const QString& creator);

private:
    int reserve();
    void beginObject(int n);
    void write(const QByteArray& b);
    void write(const char* s);
    void writeStream(const QByteArray& dict, const QByteArray& data, int level);
    void writeFont(int index);

    QIODevice* out_;
    qint64 offset_ = 0;
    bool failed_ = false;
    std::vector<qint64> offsets_; // by object number, from 1
    std::vector<int> pages_;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<int> fontObjects_;
    std::vector<std::pair<qint64, int>> images_; // key, object
    int catalog_ = 0, pageTree_ = 0, resources_ = 0, info_ = 0;
};

} // namespace rpt::pdf
