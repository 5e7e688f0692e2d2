#include "platform/printing/printing.h"

#include "platform/printing/checkpaper.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QString& chosenPrinter()
{
    // Shared by every PositionedPrint in the process; empty until choosePrinter succeeds.
    static QString name;
    return name;
}

const char* draftFamily(DraftFont font)
{
    return font == DraftFont::Cpi17 ? "Draft 17cpi" : "Draft 6cpi";
}

bool systemHasFamily(const QString& family)
{
    // The family is matched case-insensitively.
    const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

} // namespace

QStringList installedPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

QString currentPrinterName()
{
    const QStringList names = installedPrinters();
    // The printer chosen in this run counts only while it is still installed. Otherwise the system
    // default is used, then the first installed printer, and an empty name when there are none.
    if (!chosenPrinter().isEmpty() && names.contains(chosenPrinter()))
        return chosenPrinter();
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty())
        return def;
    return names.isEmpty() ? QString() : names.first();
}

bool choosePrinter(const QString& name)
{
    const QString wanted = name.trimmed();
    // Both sides are trimmed but the installed name is stored as listed. Example: " Caja 1 "
    // matches and stores the installed " Caja 1 " when asked for "Caja 1".
    for (const QString& p : installedPrinters())
        if (p.trimmed() == wanted) {
            chosenPrinter() = p;
            return true;
        }
    return false;
}

int charactersPerInch(DraftFont font)
{
    return font == DraftFont::Cpi17 ? 17 : 6;
}

double characterWidthCm(DraftFont font)
{
    // 17 cpi gives about 0.149 cm per character; 6 cpi gives about 0.423 cm.
    return 2.54 / charactersPerInch(font);
}

struct PositionedPrint::Impl {
    PrintTarget target;
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    bool started = false;
    bool failed = false;
    QString error;
    double x0 = 0, y0 = 0;
    DraftFont draft = DraftFont::Cpi17;
    QFont font;
    bool standIn = true;   // the draft font is missing: a monospaced font drawn at the draft pitch
    double scaleX = 1;     // horizontal scale of the stand-in
    bool perCharacter = false; // the stand-in is not of fixed pitch: each character at its place
    double ascent = 0;     // device units
    bool fontReady = false;
    QString destination;

    double dpi() const { return printer.resolution(); }
    // Example: at a resolution of 1200, 2.54 cm is 1200 device units.
    double toDevice(double cm) const { return cm / 2.54 * dpi(); }

    void prepareFont()
    {
        // Metrics depend on the printer as a paint device, so nothing is measured before painting
        // has begun.
        if (fontReady || !started)
            return;
        const QFontMetricsF fm(font, &printer);
        ascent = fm.ascent();
        if (standIn) {
            // Example: at 1200 dpi and 17 cpi the pitch is about 70.6 units. If '0' advances 60
            // units, the text is widened by about 1.18. A font that is not fixed-pitch, or that
            // has no advance, is drawn one character at a time at scale 1.
            const double pitch = dpi() / charactersPerInch(draft);
            const double advance = fm.horizontalAdvance(QLatin1Char('0'));
            perCharacter = !QFontInfo(font).fixedPitch() || advance <= 0;
            scaleX = perCharacter || advance <= 0 ? 1.0 : pitch / advance;
        }
        painter.setFont(font);
        fontReady = true;
    }
};

PositionedPrint::PositionedPrint(const PrintTarget& target) : d(std::make_unique<Impl>())
{
    d->target = target;
    d->printer.setDocName(target.documentName);
    // Full-page mode makes positions count from the paper's corner rather than from the printable
    // area.
    d->printer.setFullPage(true); // positions count from the paper's corner
    if (!target.pdfFile.isEmpty()) {
        d->printer.setOutputFormat(QPrinter::PdfFormat);
        d->printer.setOutputFileName(target.pdfFile);
        d->destination = target.pdfFile;
    } else {
        if (!target.printerName.trimmed().isEmpty())
            choosePrinter(target.printerName);
        d->destination = currentPrinterName();
        d->printer.setOutputFormat(QPrinter::NativeFormat);
        if (!d->destination.isEmpty())
            d->printer.setPrinterName(d->destination);
    }
    // Zero margins keep the page's coordinates aligned with the paper's edges.
    d->printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Every print starts in the 17 cpi draft font at the header's default size and weight.
    setFont(DraftFont::Cpi17);
}

PositionedPrint::~PositionedPrint()
{
    // An unfinished print is aborted before the painter ends, so no partial job or file is kept.
    if (d->started && d->painter.isActive()) {
        d->printer.abort();
        d->painter.end();
    }
}

QString PositionedPrint::destination() const
{
    return d->destination;
}

void PositionedPrint::setCheckPaper(double inches)
{
    ::setCheckPaper(&d->printer, inches);
}

void PositionedPrint::setPaperSize(double widthCm, double lengthCm)
{
    // The negated comparisons reject zero, negative values and NaN, leaving the paper unchanged.
    if (!(widthCm > 0) || !(lengthCm > 0))
        return;
    const QPageSize size(QSizeF(widthCm * 10, lengthCm * 10), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    d->printer.setPageOrientation(QPageLayout::Portrait);
    d->printer.setPageSize(size);
}

QSizeF PositionedPrint::paperSizeCm() const
{
    // Qt gives millimetres; dividing by 10 gives centimetres.
    return d->printer.pageLayout().fullRect(QPageLayout::Millimeter).size() / 10.0;
}

void PositionedPrint::setOrigin(double xCm, double yCm)
{
    d->x0 = xCm;
    d->y0 = yCm;
}

void PositionedPrint::setFont(DraftFont font, double pointSize, bool bold)
{
    d->draft = font;
    const QString family = QString::fromLatin1(draftFamily(font));
    d->standIn = !systemHasFamily(family);
    QFont f;
    if (d->standIn) {
        f.setFamily(QStringLiteral("DejaVu Sans Mono"));
        f.setStyleHint(QFont::Monospace, QFont::PreferMatch);
        f.setFixedPitch(true);
    } else {
        f.setFamily(family);
    }
    // A non-positive size falls back to 10 points.
    f.setPointSizeF(pointSize > 0 ? pointSize : 10);
    f.setBold(bold);
    f.setKerning(false);
    d->font = f;
    // The new font is measured again on the next printAt.
    d->fontReady = false;
}

QString PositionedPrint::fontFamily() const
{
    return QFontInfo(d->font).family();
}

bool PositionedPrint::start()
{
    // Later calls repeat the first outcome without trying again.
    if (d->started)
        return !d->failed;
    d->started = true;
    // Printing to a printer with no printer installed fails before the painter starts.
    if (d->target.pdfFile.isEmpty() && d->destination.isEmpty()) {
        d->failed = true;
        d->error = QStringLiteral("No hay ninguna impresora instalada.");
        return false;
    }
    if (!d->painter.begin(&d->printer)) {
        d->failed = true;
        d->error = d->target.pdfFile.isEmpty()
            ? QStringLiteral("No se pudo imprimir en la impresora \"%1\".").arg(d->destination)
            : QStringLiteral("No se pudo escribir el archivo PDF \"%1\".").arg(QFileInfo(d->target.pdfFile).absoluteFilePath());
        return false;
    }
    d->painter.setPen(Qt::black);
    return true;
}

void PositionedPrint::printAt(double xCm, double yCm, const QString& text)
{
    if (!start() || text.isEmpty())
        return;
    d->prepareFont();
    const double x = d->toDevice(d->x0 + xCm);
    // drawText places text on its baseline, so the ascent is added to make the given position the
    // top of the first character.
    const double y = d->toDevice(d->y0 + yCm) + d->ascent;
    if (!d->standIn) {
        d->painter.drawText(QPointF(x, y), text);
        return;
    }
    if (d->perCharacter) {
        const double pitch = d->dpi() / charactersPerInch(d->draft);
        for (qsizetype i = 0; i < text.size(); ++i)
            d->painter.drawText(QPointF(x + double(i) * pitch, y), QString(text.at(i)));
        return;
    }
    // save and restore keep the translation and horizontal scale from affecting later texts.
    d->painter.save();
    d->painter.translate(x, y);
    d->painter.scale(d->scaleX, 1.0);
    d->painter.drawText(QPointF(0, 0), text);
    d->painter.restore();
}

void PositionedPrint::newPage()
{
    if (!start())
        return;
    // A page that cannot start marks the whole print as failed; the font is measured again on the
    // new page.
    if (!d->printer.newPage()) {
        d->failed = true;
        d->error = QStringLiteral("No se pudo empezar una página nueva en \"%1\".").arg(d->destination);
    }
    d->fontReady = false;
}

bool PositionedPrint::finish(QString* error)
{
    // Starting here means a print with no texts still produces its page.
    start(); // an empty document still gives its page
    if (d->painter.isActive())
        d->painter.end();
    // Errors the printer reports only after painting ends are caught here, unless an earlier error
    // was already recorded.
    if (!d->failed && d->printer.printerState() == QPrinter::Error) {
        d->failed = true;
        d->error = d->target.pdfFile.isEmpty() ? QStringLiteral("La impresora \"%1\" no aceptó el documento.").arg(d->destination)
                                               : QStringLiteral("No se pudo escribir el archivo PDF \"%1\".").arg(d->target.pdfFile);
    }
    if (d->failed && error)
        *error = d->error;
    return !d->failed;
}
