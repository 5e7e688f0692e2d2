/*
 * Paints the pages of a laid-out report document, whose items are placed in twips, either through
 * a QPainter (screen or printer) or directly as PDF content through pdf::Writer. Both paths walk a
 * page's items in order, drawing boxes, lines, images and backgrounds at once, and send each
 * single-line text through layLine, which places the font's glyphs side by side. The painter
 * gathers those glyphs into one glyph run per font and colour, and the PDF path gathers them into
 * one text object written after the rest of the page. Texts that wrap, hold line breaks or need a
 * glyph the font lacks go instead to QPainter::drawText or, in PDF, to a QTextLayout. A FontCache,
 * one per painting or writing pass, turns each control's font into a twip-sized font and raw font
 * and also remembers its embedded PDF font.
 */
#include "platform/report/reportpainter.h"

#include "platform/report/pdfwriter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>
#include <QRawFont>
#include <QVarLengthArray>
#include <QPrinter>
#include <QSaveFile>
#include <unordered_map>

namespace rpt {

namespace {

// Fonts sized in twips, the painter's units, with the glyphs of the font file behind them.
struct TextFont {
    // The control's font with its pixel size set to its point size in twips, so painter units and
    // font units agree.
    QFont font;
    QRawFont raw;
    // Taken from the raw font; left at zero when the raw font is invalid, in which case layLine
    // declines every text.
    double ascent = 0;
    double descent = 0;
    int pdfFont = -2; // the embedded font of a PDF being written; -2 before it is looked up
};

// Keyed by the control pointer, so two controls with equal fonts still get separate entries;
// references to entries stay valid as more are added, since unordered_map does not move its
// elements.
class FontCache {
public:
    TextFont& of(const Control* c)
    {
        auto it = fonts_.find(c);
        if (it != fonts_.end())
            return it->second;
        TextFont t;
        t.font = c->font;
        // A font set by pixel size reports no point size (pointSizeF is -1), so it falls back to 9
        // points.
        const double points = t.font.pointSizeF() > 0 ? t.font.pointSizeF() : 9.0;
        // At least one pixel; e.g. with 20 twips per point, 9 points gives a 180-pixel font.
        t.font.setPixelSize(std::max(1, qRound(points * twipsPerPoint)));
        t.raw = QRawFont::fromFont(t.font);
        if (t.raw.isValid()) {
            t.ascent = t.raw.ascent();
            t.descent = t.raw.descent();
        }
        return fonts_.emplace(c, std::move(t)).first->second;
    }

private:
    std::unordered_map<const Control*, TextFont> fonts_;
};

// The single-line texts of a page in one font and colour, drawn together in one glyph run
// after the page's frames, lines and backgrounds (a printer or PDF takes one run far faster
// than hundreds of small texts).
struct GlyphBatch {
    // Identifies the batch by address, so the FontCache entry must outlive the batch.
    const TextFont* font = nullptr;
    QRgb colour = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

class Batches {
public:
    // Linear search over the page's batches; appending a new one may move the others, so the
    // returned reference holds only until the next call.
    GlyphBatch& of(const TextFont* f, QRgb colour)
    {
        for (GlyphBatch& b : batches_)
            if (b.font == f && b.colour == colour)
                return b;
        batches_.push_back(GlyphBatch{f, colour, {}, {}});
        return batches_.back();
    }
    // Positions are absolute page coordinates, so every run is drawn from the origin; the batches
    // are emptied for the next page.
    void flush(QPainter& p)
    {
        for (GlyphBatch& b : batches_) {
            if (b.glyphs.isEmpty())
                continue;
            p.setPen(QColor::fromRgba(b.colour));
            QGlyphRun run;
            run.setRawFont(b.font->raw);
            run.setGlyphIndexes(b.glyphs);
            run.setPositions(b.positions);
            p.drawGlyphRun(QPointF(0, 0), run);
        }
        batches_.clear();
    }

private:
    std::vector<GlyphBatch> batches_;
};

// One line of text in its rectangle: the glyphs of the font laid side by side (report texts
// need no shaping), aligned, and cut at the rectangle's edge as a report field is. False when
// the font lacks a character, for the painter's own text drawing to find one.
struct LineGlyphs {
    // Only the first n entries hold glyphs, where n is below the text's length when surrogate
    // pairs map to one glyph.
    QVarLengthArray<quint32, 64> glyphs;
    QVarLengthArray<double, 64> x;
    QVarLengthArray<char32_t, 64> chars; // the character behind each glyph
    double baseline = 0;
    // How many leading glyphs fit the rectangle's width; x and chars are filled only up to it.
    int shown = 0;
};

bool layLine(LineGlyphs& out, const TextFont& f, const QRect& r, Qt::Alignment align, const QString& text)
{
    if (!f.raw.isValid())
        return false;
    // glyphIndexesForChars writes the glyph count back into n, so after the call n counts glyphs
    // rather than UTF-16 units.
    int n = int(text.size());
    QVarLengthArray<quint32, 64>& glyphs = out.glyphs;
    glyphs.resize(n);
    if (!f.raw.glyphIndexesForChars(text.constData(), n, glyphs.data(), &n))
        return false;
    glyphs.resize(n);
    // Glyph 0 is the font's missing glyph; any such character sends the whole text to the fallback
    // path.
    for (int i = 0; i < n; ++i)
        if (glyphs[i] == 0)
            return false;
    QVarLengthArray<QPointF, 64> advances(n);
    if (!f.raw.advancesForGlyphIndexes(glyphs.constData(), advances.data(), n))
        return false;
    double width = 0;
    int shown = 0;
    // Glyphs are taken while they fit, with half a twip of slack; e.g. a 1000-twip rectangle and
    // 300-twip advances keeps three glyphs (900) and drops the fourth (1200).
    while (shown < n && width + advances[shown].x() <= r.width() + 0.5)
        width += advances[shown++].x();
    out.shown = shown;
    // Nothing fits: the text counts as handled, but nothing is drawn.
    if (shown == 0)
        return true;
    double left = r.left();
    // QRect::right() is left + width - 1, hence the +1; in the example above a right-aligned line
    // starts 100 twips in.
    if (align & Qt::AlignRight)
        left = r.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        left = r.left() + (r.width() - width) / 2;
    // Top puts the ascent below the top edge, bottom puts the descent above the bottom edge, and
    // otherwise the ascent-plus-descent box is centred in the rectangle.
    if (align & Qt::AlignTop)
        out.baseline = r.top() + f.ascent;
    else if (align & Qt::AlignBottom)
        out.baseline = r.bottom() + 1 - f.descent;
    else
        out.baseline = r.top() + (r.height() - f.ascent - f.descent) / 2 + f.ascent;
    out.x.resize(shown);
    double x = left;
    for (int i = 0; i < shown; ++i) {
        out.x[i] = x;
        x += advances[i].x();
    }
    out.chars.resize(shown);
    // Equal counts mean every character was one UTF-16 unit, so units map one to one onto glyphs.
    if (n == text.size()) {
        for (int i = 0; i < shown; ++i)
            out.chars[i] = text[i].unicode();
    } else { // characters beyond 16 bits take two
        int at = 0;
        for (int i = 0; i < shown && at < text.size(); ++i) {
            const QChar c = text[at++];
            if (c.isHighSurrogate() && at < text.size() && text[at].isLowSurrogate())
                out.chars[i] = QChar::surrogateToUcs4(c, text[at++]);
            else
                out.chars[i] = c.unicode();
        }
    }
    return true;
}

// Appends the fitted glyphs to the batch; a text with no fitting glyph still counts as drawn.
bool layLine(GlyphBatch& batch, const TextFont& f, const QRect& r, Qt::Alignment align, const QString& text)
{
    LineGlyphs line;
    if (!layLine(line, f, r, align, text))
        return false;
    for (int i = 0; i < line.shown; ++i) {
        batch.glyphs.append(line.glyphs[i]);
        batch.positions.append(QPointF(line.x[i], line.baseline));
    }
    return true;
}

void paintItems(QPainter& p, const Page& page, FontCache& fonts)
{
    // The control whose font the painter holds, so setFont is skipped when consecutive wrapped
    // texts share a control.
    const Control* fontOf = nullptr;
    Batches batches;
    for (const Item& i : page.items) {
        switch (i.kind) {
        case ItemKind::Box:
            if (i.backColor.isValid())
                p.fillRect(i.rect, i.backColor);
            if (i.control) {
                // The pen is at least one unit wide; the rectangle is outlined only when the item
                // has a control.
                p.setPen(QPen(i.foreColor.isValid() ? i.foreColor : QColor(Qt::black), std::max(1, i.control->lineWidth)));
                p.setBrush(Qt::NoBrush);
                p.drawRect(i.rect);
            }
            break;
        case ItemKind::Line:
            p.setPen(QPen(i.foreColor.isValid() ? i.foreColor : QColor(Qt::black), std::max(1, i.control ? i.control->lineWidth : 15)));
            p.drawLine(i.line);
            break;
        case ItemKind::Image: {
            const QPixmap& pm = i.control->picture;
            if (pm.isNull() || i.rect.isEmpty())
                break;
            // Scaled to fit inside the rectangle keeping its proportions, anchored at the top-left
            // corner rather than centred.
            const QSize s = pm.size().scaled(i.rect.size(), Qt::KeepAspectRatio);
            p.drawPixmap(QRect(i.rect.topLeft(), s), pm);
            break;
        }
        case ItemKind::Text: {
            if (i.backColor.isValid())
                p.fillRect(i.rect, i.backColor);
            if (i.text.isEmpty())
                break;
            const TextFont& f = fonts.of(i.control);
            const QColor colour = i.foreColor.isValid() ? i.foreColor : QColor(Qt::black);
            // Only single-line texts that layLine accepts are batched; they are drawn in flush
            // after every other item, so they lie above backgrounds and images that come later in
            // the list.
            if (!i.control->wordWrap && !i.text.contains(u'\n')
                && layLine(batches.of(&f, colour.rgba()), f, i.rect, i.control->align, i.text))
                break;
            p.setPen(colour);
            if (i.control != fontOf) {
                p.setFont(f.font);
                fontOf = i.control;
            }
            // The control's alignment passes straight through, and its wordWrap chooses between
            // wrapping and a single line.
            const int flags = int(i.control->align) | (i.control->wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            p.drawText(i.rect, flags, i.text);
            break;
        }
        }
    }
    // Batched texts go last, on top of the page's other items.
    batches.flush(p);
}

// ------------------------------------------------------------------ PDF

// A page's items as PDF content, in the painter's order: frames, lines, backgrounds, images
// and texts laid out as a painter lays them, then the single-line texts together.
class PdfPage {
public:
    PdfPage(pdf::Writer& writer, FontCache& fonts) : pdf_(writer), fonts_(fonts) {}

    // Returns a reference to the page's content bytes, which stays valid only until the next call
    // to paint.
    const QByteArray& paint(const Page& page, double heightPoints)
    {
        // Cached states start unknown each page, since each content stream begins with a fresh
        // graphics state.
        out_.clear();
        text_.clear();
        outFill_ = outStroke_ = textFill_ = kNone;
        outWidth_ = -1;
        textFont_ = -1;
        textSize_ = -1;
        // twips from the top-left corner, as the items are placed
        out_.raw("0.05 0 0 -0.05 0 ").num(heightPoints).raw("cm 2 J 2 j\n");
        // The matrix written before this loop scales by 0.05 (twips to points) and flips y so the
        // origin is the top-left corner; 2 J and 2 j ask for projecting square caps and bevel
        // joins.
        for (const Item& i : page.items)
            item(i);
        // Batched single-line texts form one text object after all other content, so in PDF too
        // they lie above every other item.
        if (!text_.bytes.isEmpty()) {
            out_.raw("BT\n");
            out_.bytes.append(text_.bytes);
            out_.raw("ET\n");
        }
        return out_.bytes;
    }

private:
    // rgbOf masks off alpha, so no colour it returns equals this marker.
    static constexpr QRgb kNone = 0xffffffff; // no colour set yet (colours here have no alpha)

    // Writes the three components with at most three decimals followed by op, skipping all of it
    // when the stream's last colour is the same; e.g. 128 gives (128000+127)/255 = 502, written
    // .502, while 255 and 0 are written 1 and 0.
    static void colour(pdf::Content& c, QRgb& state, QRgb rgb, const char* op)
    {
        if (state == rgb)
            return;
        state = rgb;
        for (int v : {qRed(rgb), qGreen(rgb), qBlue(rgb)}) {
            const int n = (v * 1000 + 127) / 255;
            if (n == 1000) {
                c.raw("1 ");
            } else if (n == 0) {
                c.raw("0 ");
            } else {
                const char b[6] = {'.', char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10), ' ', 0};
                c.raw(b);
            }
        }
        c.op(op);
    }

    static QRgb rgbOf(const QColor& c, const QColor& fallback = QColor(Qt::black))
    {
        return (c.isValid() ? c : fallback).rgb() & 0xffffff;
    }

    // In twips, turned into points by the page's matrix.
    void rect(pdf::Content& c, const QRect& r) { c.num(r.x()).num(r.y()).num(r.width()).num(r.height()).raw("re "); }

    // Colour and width are written only when they change, since both persist in the stream's
    // graphics state.
    void stroke(const QColor& c, int width)
    {
        colour(out_, outStroke_, rgbOf(c), "RG");
        if (outWidth_ != width) {
            outWidth_ = width;
            out_.num(width).op("w");
        }
    }

    void item(const Item& i)
    {
        switch (i.kind) {
        case ItemKind::Box:
            if (i.backColor.isValid()) {
                colour(out_, outFill_, rgbOf(i.backColor), "rg");
                rect(out_, i.rect);
                out_.op("f");
            }
            if (i.control) {
                stroke(i.foreColor, std::max(1, i.control->lineWidth));
                rect(out_, i.rect);
                out_.op("S");
            }
            break;
        case ItemKind::Line:
            stroke(i.foreColor, std::max(1, i.control ? i.control->lineWidth : 15));
            out_.num(i.line.x1()).num(i.line.y1()).raw("m ").num(i.line.x2()).num(i.line.y2()).op("l S");
            break;
        case ItemKind::Image: {
            const QPixmap& pm = i.control->picture;
            if (pm.isNull() || i.rect.isEmpty())
                break;
            const QSize s = pm.size().scaled(i.rect.size(), Qt::KeepAspectRatio);
            // Each pixmap is embedded once per writer, looked up by its cache key, and referenced
            // by name on every page that shows it.
            int image = pdf_.findImage(pm.cacheKey());
            if (image < 0)
                image = pdf_.image(pm.toImage(), pm.cacheKey());
            // Maps the unit square onto the scaled size, flipped vertically because the page
            // matrix has y growing downwards, so the image appears upright at the rectangle's
            // top-left.
            out_.raw("q ").num(s.width()).raw("0 0 ").num(-s.height()).num(i.rect.x()).num(i.rect.y() + s.height()).raw("cm ");
            out_.name('I', image).op("Do Q");
            break;
        }
        case ItemKind::Text: {
            if (i.backColor.isValid()) {
                colour(out_, outFill_, rgbOf(i.backColor), "rg");
                rect(out_, i.rect);
                out_.op("f");
            }
            if (i.text.isEmpty())
                break;
            TextFont& f = fonts_.of(i.control);
            // Looked up once per cached font; a negative result means the font cannot be embedded,
            // and every text in it takes the laid-out path.
            if (f.pdfFont == -2)
                f.pdfFont = pdf_.font(f.raw);
            const QRgb rgb = rgbOf(i.foreColor);
            if (f.pdfFont >= 0 && !i.control->wordWrap && !i.text.contains(u'\n')
                && layLine(line_, f, i.rect, i.control->align, i.text)) {
                // Nothing fits: nothing to write.
                if (line_.shown == 0)
                    break;
                pdf::Font& font = pdf_.fontAt(f.pdfFont);
                // Every glyph is recorded with its character before it is written.
                for (int k = 0; k < line_.shown; ++k)
                    font.use(line_.glyphs[k], line_.chars[k]);
                // Colour and font go into the text stream, whose states are tracked apart from
                // those of the graphics stream.
                colour(text_, textFill_, rgb, "rg");
                setFont(text_, f.pdfFont, f.raw.pixelSize());
                glyphs(text_, font, f.raw.pixelSize(), line_.glyphs.constData(), line_.x.constData(), line_.baseline, line_.shown);
                break;
            }
            // Wrapped, multi-line, unembeddable, or holding a character the font lacks.
            laidOutText(i, f, rgb);
            break;
        }
        }
    }

    void setFont(pdf::Content& c, int font, double size)
    {
        // Tf is written only when font or size change within the text stream.
        if (textFont_ == font && textSize_ == size)
            return;
        textFont_ = font;
        textSize_ = size;
        c.name('F', font).num(size).op("Tf");
    }

    // Glyphs on one baseline, each at its place: the font's own advances, corrected where the
    // layout placed a glyph elsewhere.
    static void glyphs(pdf::Content& c, const pdf::Font& f, double size, const quint32* g, const double* x, double y, int n)
    {
        // The text matrix flips y back so glyphs stand upright under the page's flipped matrix,
        // and starts at the first glyph.
        c.raw("1 0 0 -1 ").num(x[0]).num(y).raw("Tm [<");
        double pen = x[0]; // where the reader will put the next glyph
        for (int k = 0; k < n; ++k) {
            // Where the layout placed a glyph off the spot the previous advance leads to, a TJ
            // adjustment in thousandths of the size moves it; e.g. a 9-twip gap at a 180-twip size
            // writes -50, moving the next glyph 9 twips right.
            const double gap = x[k] - pen;
            if (std::abs(gap) >= 0.25) { // a quarter of a twip
                c.raw(">");
                c.num(-gap * 1000 / size);
                c.raw("<");
                pen = x[k];
            }
            c.glyph(g[k]);
            // The embedded font's width is in thousandths of the size.
            pen += f.width(g[k]) * size / 1000;
        }
        c.op(">] TJ");
    }

    // A text that wraps, breaks lines or needs another font for some character: laid out and
    // cut to its rectangle as the painter's own text drawing does.
    void laidOutText(const Item& i, const TextFont& f, QRgb rgb)
    {
        const bool wrap = i.control->wordWrap;
        QString text = i.text;
        // Carriage returns become spaces; line feeds become spaces too unless the text wraps,
        // where they become the line separator, which forces QTextLayout to break.
        for (QChar& c : text) {
            if (c == u'\r' || (!wrap && c == u'\n'))
                c = u' ';
            else if (c == u'\n')
                c = QChar::LineSeparator;
        }
        QTextLayout layout(text, f.font);
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        layout.setTextOption(option);
        const QRectF r(i.rect);
        const qreal leading = QFontMetricsF(f.font).leading();
        qreal height = 0;
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Without wrap, a very wide line so that only separators end lines.
            line.setLineWidth(wrap ? std::max<qreal>(0, r.width()) : qreal(0x01000000));
            // Each line starts after the font's leading, rounded up to a whole twip; line creation
            // stops once the height reaches the rectangle's, keeping the line that crosses the
            // bottom for the clip to cut.
            height += leading;
            height = std::ceil(height);
            line.setPosition(QPointF(0, height));
            height += line.height();
            if (height >= r.height())
                break;
        }
        layout.endLayout();
        qreal yoff = 0;
        // The offset uses the height of all laid-out lines, including the last partial one, so it
        // is negative when they overflow.
        if (i.control->align & Qt::AlignBottom)
            yoff = r.height() - height;
        else if (i.control->align & Qt::AlignVCenter)
            yoff = (r.height() - height) / 2;

        // Clips to the rectangle inside a saved state, so anything beyond its edges is cut.
        out_.raw("q ");
        rect(out_, i.rect);
        out_.op("W n");
        // A copy of the fill state: the colour set here is undone by the Q below, so the tracked
        // state of out_ must stay unchanged.
        QRgb fill = outFill_;
        colour(out_, fill, rgb, "rg");
        out_.op("BT");
        // Font state local to this text object, kept apart from the text stream's.
        int font = -1;
        double size = -1;
        for (int l = 0; l < layout.lineCount(); ++l) {
            const QTextLine line = layout.lineAt(l);
            qreal xoff = 0;
            if (i.control->align & Qt::AlignRight)
                xoff = r.width() - line.horizontalAdvance();
            else if (i.control->align & Qt::AlignHCenter)
                xoff = (r.width() - line.horizontalAdvance()) / 2;
            // The line's own characters, used to map glyphs back to characters.
            const QString lineText = text.mid(line.textStart(), line.textLength());
            // A line's runs can come from different fonts when QTextLayout falls back for
            // characters the control's font lacks.
            for (const QGlyphRun& run : line.glyphRuns()) {
                const QRawFont raw = run.rawFont();
                const QList<quint32> ids = run.glyphIndexes();
                const QList<QPointF> at = run.positions();
                if (ids.isEmpty())
                    continue;
                // A font that cannot be embedded is drawn as filled outlines instead.
                const int index = pdf_.font(raw);
                if (index < 0) {
                    outlines(raw, ids, at, r.x() + xoff, r.y() + yoff);
                    continue;
                }
                pdf::Font& pf = pdf_.fontAt(index);
                // the characters behind the glyphs, found through the font's own character map
                std::unordered_map<quint32, char32_t> chars;
                // Maps each glyph the font gives for a character back to that character; glyphs
                // that no single character yields are recorded with 0.
                for (int k = 0; k < lineText.size(); ++k) {
                    quint32 g = 0;
                    int n = 1;
                    char32_t c = lineText[k].unicode();
                    QChar pair[2] = {lineText[k], QChar()};
                    if (lineText[k].isHighSurrogate() && k + 1 < lineText.size()) {
                        pair[1] = lineText[k + 1];
                        c = QChar::surrogateToUcs4(pair[0], pair[1]);
                        n = 2;
                        ++k;
                    }
                    int count = 1;
                    if (raw.glyphIndexesForChars(pair, n, &g, &count) && g)
                        chars.emplace(g, c);
                }
                QVarLengthArray<double, 64> xs(ids.size());
                for (int k = 0; k < ids.size(); ++k) {
                    const auto c = chars.find(ids[k]);
                    pf.use(ids[k], c == chars.end() ? 0 : c->second);
                }
                if (font != index || size != raw.pixelSize()) {
                    font = index;
                    size = raw.pixelSize();
                    out_.name('F', font).num(size).op("Tf");
                }
                // one baseline at a time
                int from = 0;
                // Groups consecutive glyphs that share a y position, each group written as one
                // positioned TJ run.
                while (from < ids.size()) {
                    int to = from + 1;
                    while (to < ids.size() && at[to].y() == at[from].y())
                        ++to;
                    for (int k = from; k < to; ++k)
                        xs[k] = at[k].x() + r.x() + xoff;
                    glyphs(out_, pf, size, ids.constData() + from, xs.constData() + from, at[from].y() + r.y() + yoff, to - from);
                    from = to;
                }
            }
        }
        out_.op("ET Q");
    }

    // Glyphs of a font that cannot be embedded, drawn as their outlines.
    void outlines(const QRawFont& raw, const QList<quint32>& ids, const QList<QPointF>& at, qreal dx, qreal dy)
    {
        // Paths cannot be painted inside a text object, so it is ended here and reopened
        // afterwards; the fill colour set before BT still applies to the outlines.
        out_.op("ET");
        for (int k = 0; k < ids.size(); ++k) {
            const QPainterPath path = raw.pathForGlyph(ids[k]).translated(at[k].x() + dx, at[k].y() + dy);
            for (int e = 0; e < path.elementCount(); ++e) {
                const QPainterPath::Element el = path.elementAt(e);
                if (el.isMoveTo()) {
                    out_.num(el.x).num(el.y).raw("m ");
                } else if (el.isLineTo()) {
                    out_.num(el.x).num(el.y).raw("l ");
                } else if (el.isCurveTo() && e + 2 < path.elementCount()) {
                    const QPainterPath::Element c2 = path.elementAt(e + 1), end = path.elementAt(e + 2);
                    out_.num(el.x).num(el.y).num(c2.x).num(c2.y).num(end.x).num(end.y).raw("c ");
                    e += 2;
                }
            }
            if (path.elementCount())
                out_.op(path.fillRule() == Qt::WindingFill ? "f" : "f*");
        }
        out_.op("BT");
    }

    pdf::Writer& pdf_;
    FontCache& fonts_;
    pdf::Content out_, text_;
    LineGlyphs line_;
    QRgb outFill_ = kNone, outStroke_ = kNone, textFill_ = kNone;
    int outWidth_ = -1;
    int textFont_ = -1;
    double textSize_ = -1;
};

} // namespace

void paintPage(QPainter& painter, const Document& doc, int index)
{
    // Pages out of range draw nothing.
    if (index < 0 || index >= doc.pageCount())
        return;
    // A fresh font cache for this page only.
    FontCache fonts;
    painter.save();
    // Shapes are drawn without antialiasing, texts with it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintItems(painter, doc.pages[index], fonts);
    painter.restore();
}

void setUpPrinter(const Document& doc, QPrinter* printer)
{
    const Report* r = doc.report.get();
    // Without a report the printer's settings are left unchanged.
    if (!r)
        return;
    printer->setPageSize(QPageSize(r->page.size));
    printer->setPageOrientation(r->page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Full page, so item coordinates count from the paper's corner rather than the printable area.
    printer->setFullPage(true);
}

// Paints pages from through to, one-based and inclusive, with one font cache for the whole pass;
// to of 0 or beyond the end means the last page. Returns false with a message when painting cannot
// start, a page cannot be started or progress asks to stop.
static bool paintAll(QPaintDevice* device, QPagedPaintDevice* paged, const Document& doc, double scale, QString* error,
                     const PageProgress& progress, int from = 1, int to = 0)
{
    QPainter p;
    if (!p.begin(device)) {
        *error = QStringLiteral("No se pudo comenzar la impresión.");
        return false;
    }
    FontCache fonts;
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (to <= 0 || to > doc.pageCount())
        to = doc.pageCount();
    from = std::max(1, from);
    for (int i = from - 1; i < to; ++i) {
        // Progress gets pages done and pages in range; returning false cancels, ending the painter
        // first.
        if (progress && !progress(i - from + 1, to - from + 1)) {
            p.end();
            *error = QStringLiteral("Cancelado.");
            return false;
        }
        // Every page of the range but the first needs a new page on the device.
        if (i > from - 1 && !paged->newPage()) {
            p.end();
            *error = QStringLiteral("No se pudo comenzar la página %1.").arg(i + 1);
            return false;
        }
        p.save();
        // Scales twips to device units.
        p.scale(scale, scale);
        paintItems(p, doc.pages[i], fonts);
        p.restore();
    }
    if (progress)
        progress(to - from + 1, to - from + 1);
    // The result of ending the painter, which reports whether the device finished.
    return p.end();
}

bool writePdf(const Document& doc, const QString& path, QString* error, const PageProgress& progress)
{
    // QSaveFile writes to a temporary file; the target is replaced only on commit, and
    // cancelWriting discards the temporary.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se puede escribir el archivo \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Letter and portrait when the document has no report; no margins, so the full page in points
    // is the PDF page size.
    const QPageLayout layout(QPageSize(doc.report ? doc.report->page.size : QPageSize::Letter),
                             doc.report && doc.report->page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    const QSizeF size = layout.fullRect(QPageLayout::Point).size();
    pdf::Writer pdf(&file);
    FontCache fonts;
    PdfPage painter(pdf, fonts);
    bool ok = pdf.begin();
    const int total = doc.pageCount();
    for (int i = 0; ok && i < total; ++i) {
        if (progress && !progress(i, total)) {
            file.cancelWriting();
            *error = QStringLiteral("Cancelado.");
            return false;
        }
        ok = pdf.addPage(size, painter.paint(doc.pages[size_t(i)], size.height()));
    }
    // An empty document still gets one blank page.
    if (ok && total == 0)
        ok = pdf.addPage(size, QByteArray());
    // The title falls back from caption to name, and is empty without a report.
    if (ok)
        ok = pdf.finish(!doc.report ? QString() : !doc.report->caption.isEmpty() ? doc.report->caption : doc.report->name, // the title a reader shows
                        QStringLiteral("Caldora Bancos"));
    if (progress && ok)
        progress(total, total);
    if (!ok) {
        // The file's error text is kept for the message before the file is discarded.
        const QString why = file.errorString();
        file.cancelWriting();
        *error = QStringLiteral("No se pudo guardar el archivo \"%1\": %2").arg(path, why);
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("No se pudo guardar el archivo \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool print(const Document& doc, QPrinter* printer, QString* error, const PageProgress& progress)
{
    printer->setFullPage(true);
    // A page range counts only when chosen with a positive first page; otherwise every page is
    // printed.
    const bool range = printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0;
    // Device units per twip: e.g. 600 dpi over 1440 twips per inch scales by about 0.417.
    return paintAll(printer, printer, doc, printer->resolution() / double(twipsPerInch), error, progress,
                    range ? printer->fromPage() : 1, range ? printer->toPage() : 0);
}

} // namespace rpt
