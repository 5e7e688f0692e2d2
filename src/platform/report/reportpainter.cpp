#include "platform/report/reportpainter.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <unordered_map>

namespace rpt {

namespace {

// Fonts sized in twips, the painter's units.
class FontCache {
public:
    const QFont& of(const Control* c)
    {
        auto it = fonts_.find(c);
        if (it != fonts_.end())
            return it->second;
        QFont f = c->font;
        const double points = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
        f.setPixelSize(std::max(1, qRound(points * twipsPerPoint)));
        return fonts_.emplace(c, f).first->second;
    }

private:
    std::unordered_map<const Control*, QFont> fonts_;
};

void paintItems(QPainter& p, const Page& page, FontCache& fonts)
{
    const Control* fontOf = nullptr;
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
            if (i.control != fontOf) {
                p.setFont(fonts.of(i.control));
                fontOf = i.control;
            }
            p.setPen(i.foreColor.isValid() ? i.foreColor : QColor(Qt::black));
            const int flags = int(i.control->align) | (i.control->wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            p.drawText(i.rect, flags, i.text);
            break;
        }
        }
    }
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
                     const PageProgress& progress)
{
    QPainter p;
    if (!p.begin(device)) {
        *error = QStringLiteral("No se pudo comenzar la impresión.");
        return false;
    }
    FontCache fonts;
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (progress && !progress(i, doc.pageCount())) {
            p.end();
            *error = QStringLiteral("Cancelado.");
            return false;
        }
        if (i > 0 && !paged->newPage()) {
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
        progress(doc.pageCount(), doc.pageCount());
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
    return paintAll(printer, printer, doc, printer->resolution() / double(twipsPerInch), error, progress);
}

} // namespace rpt
