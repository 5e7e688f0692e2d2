#include "platform/report/reportpainter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <unordered_map>

namespace rpt {

namespace {

// Fonts sized in twips, the painter's units, with the glyphs of the font file behind them.
struct TextFont {
    QFont font;
    QRawFont raw;
    double ascent = 0;
    double descent = 0;
};

class FontCache {
public:
    const TextFont& of(const Control* c)
    {
        auto it = fonts_.find(c);
        if (it != fonts_.end())
            return it->second;
        TextFont t;
        t.font = c->font;
        const double points = t.font.pointSizeF() > 0 ? t.font.pointSizeF() : 9.0;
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
    const TextFont* font = nullptr;
    QRgb colour = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

class Batches {
public:
    GlyphBatch& of(const TextFont* f, QRgb colour)
    {
        for (GlyphBatch& b : batches_)
            if (b.font == f && b.colour == colour)
                return b;
        batches_.push_back(GlyphBatch{f, colour, {}, {}});
        return batches_.back();
    }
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
// need no shaping), aligned, and cut at the rectangle's edge as a report field is. Returns
// false when the font lacks a character, for the painter's own text drawing to find one.
bool layLine(GlyphBatch& batch, const TextFont& f, const QRect& r, Qt::Alignment align, const QString& text)
{
    if (!f.raw.isValid())
        return false;
    int n = int(text.size());
    QVarLengthArray<quint32, 64> glyphs(n);
    if (!f.raw.glyphIndexesForChars(text.constData(), n, glyphs.data(), &n))
        return false;
    for (int i = 0; i < n; ++i)
        if (glyphs[i] == 0)
            return false;
    QVarLengthArray<QPointF, 64> advances(n);
    if (!f.raw.advancesForGlyphIndexes(glyphs.constData(), advances.data(), n))
        return false;
    double width = 0;
    int shown = 0;
    while (shown < n && width + advances[shown].x() <= r.width() + 0.5)
        width += advances[shown++].x();
    if (shown == 0)
        return true;
    double left = r.left();
    if (align & Qt::AlignRight)
        left = r.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        left = r.left() + (r.width() - width) / 2;
    double baseline;
    if (align & Qt::AlignTop)
        baseline = r.top() + f.ascent;
    else if (align & Qt::AlignBottom)
        baseline = r.bottom() + 1 - f.descent;
    else
        baseline = r.top() + (r.height() - f.ascent - f.descent) / 2 + f.ascent;
    double x = left;
    for (int i = 0; i < shown; ++i) {
        batch.glyphs.append(glyphs[i]);
        batch.positions.append(QPointF(x, baseline));
        x += advances[i].x();
    }
    return true;
}

void paintItems(QPainter& p, const Page& page, FontCache& fonts)
{
    const Control* fontOf = nullptr;
    Batches batches;
    for (const Item& i : page.items) {
        switch (i.kind) {
        case ItemKind::Box:
            if (i.backColor.isValid())
                p.fillRect(i.rect, i.backColor);
            if (i.control) {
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
            if (!i.control->wordWrap && !i.text.contains(u'\n')
                && layLine(batches.of(&f, colour.rgba()), f, i.rect, i.control->align, i.text))
                break;
            p.setPen(colour);
            if (i.control != fontOf) {
                p.setFont(f.font);
                fontOf = i.control;
            }
            const int flags = int(i.control->align) | (i.control->wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            p.drawText(i.rect, flags, i.text);
            break;
        }
        }
    }
    batches.flush(p);
}

} // namespace

void paintPage(QPainter& painter, const Document& doc, int index)
{
    if (index < 0 || index >= doc.pageCount())
        return;
    FontCache fonts;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintItems(painter, doc.pages[index], fonts);
    painter.restore();
}

void setUpPrinter(const Document& doc, QPrinter* printer)
{
    const Report* r = doc.report.get();
    if (!r)
        return;
    printer->setPageSize(QPageSize(r->page.size));
    printer->setPageOrientation(r->page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setFullPage(true);
}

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
        if (progress && !progress(i - from + 1, to - from + 1)) {
            p.end();
            *error = QStringLiteral("Cancelado.");
            return false;
        }
        if (i > from - 1 && !paged->newPage()) {
            p.end();
            *error = QStringLiteral("No se pudo comenzar la página %1.").arg(i + 1);
            return false;
        }
        p.save();
        p.scale(scale, scale);
        paintItems(p, doc.pages[i], fonts);
        p.restore();
    }
    if (progress)
        progress(to - from + 1, to - from + 1);
    return p.end();
}

bool writePdf(const Document& doc, const QString& path, QString* error, const PageProgress& progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se puede escribir el archivo \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    bool ok = false;
    {
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Caldora Bancos"));
        if (doc.report)
            pdf.setTitle(doc.report->name);
        pdf.setResolution(twipsPerInch); // painter units are twips
        QPageLayout layout(QPageSize(doc.report ? doc.report->page.size : QPageSize::Letter),
                           doc.report && doc.report->page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
        pdf.setPageLayout(layout);
        ok = paintAll(&pdf, &pdf, doc, 1.0, error, progress);
    }
    if (!ok) {
        file.cancelWriting();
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
    const bool range = printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0;
    return paintAll(printer, printer, doc, printer->resolution() / double(twipsPerInch), error, progress,
                    range ? printer->fromPage() : 1, range ? printer->toPage() : 0);
}

} // namespace rpt
