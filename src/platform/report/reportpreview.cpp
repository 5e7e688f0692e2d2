/*
 * Hosts a laid-out report in a window that shows one page at a time, and sends the same pages to
 * the printer, to a PDF file or to a workbook. PageView only paints what showPage hands it: a
 * pointer to the window's own document, the page from 1, and the zoom. Every change of page or
 * zoom goes through setPage or setZoom, which clamp the value, and then through showPage, which
 * resizes the view and brings the page box, the page count, the arrow tools and the zoom box into
 * line. generate runs the report into a local document and swaps it in only on success.
 */
#include "platform/report/reportpreview.h"

#include "widgets/messages.h"
#include "platform/report/reportclock.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportxlsx.h"
#include "platform/spreadsheet/xlsxwriter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace rpt {

// The page on screen: white paper with a shadow, drawn at the zoom.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PageView")); }

    // Sizes the widget to the paper plus a margin on every side, so the scroll area shows scroll
    // bars exactly when the page at this zoom doesn't fit.
    void set(const Document* doc, int page, int zoom)
    {
        doc_ = doc;
        page_ = page;
        zoom_ = zoom;
        const QSize paper = paperPixels();
        setFixedSize(paper + QSize(2 * margin, 2 * margin));
        update();
    }
    QSize paperPixels() const
    {
        if (!doc_)
            return QSize(0, 0);
        const double s = scale();
        return QSize(qRound(doc_->pageSize.width() * s), qRound(doc_->pageSize.height() * s));
    }
    // Screen pixels per twip. At zoom 100 and 96 dpi, one inch of page is 96 pixels, so a page 8.5
    // inches wide is 816 pixels.
    double scale() const { return zoom_ / 100.0 * logicalDpiX() / twipsPerInch; }

    static constexpr int margin = 12;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // The page is counted from 1 here, and 0 means no pages. Only the dark backdrop is drawn
        // when there is no document or the page is out of range.
        if (!doc_ || page_ < 1 || page_ > doc_->pageCount())
            return;
        const QRect paper(QPoint(margin, margin), paperPixels());
        // The shadow is filled before the paper and offset by 4 pixels, so the paper covers all of
        // it but a strip on the right and along the bottom.
        p.fillRect(paper.translated(4, 4), QColor(0, 0, 0, 90));
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // After the translate and scale, painter units are twips from the paper's corner, which is
        // what paintPage expects. Its index counts from 0, hence page_ - 1.
        p.translate(paper.topLeft());
        p.scale(scale(), scale());
        paintPage(p, *doc_, page_ - 1);
    }

private:
    const Document* doc_ = nullptr;
    int page_ = 0;
    int zoom_ = 100;
};

namespace {

// Holds the print dialog in a function-local static, so setPrintDialog can swap it for a scripted
// answer. The default gives the page range at least 1 as its maximum, so the range is never empty.
ReportPreview::PrintDialog& printDialogSlot()
{
    static ReportPreview::PrintDialog dialog = [](QPrinter* printer, int pageCount, QWidget* parent) {
        QPrintDialog d(printer, parent);
        d.setWindowTitle(QStringLiteral("Imprimir"));
        d.setMinMax(1, std::max(1, pageCount));
        d.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return d.exec() == QDialog::Accepted;
    };
    return dialog;
}

// Ctrl+ and Ctrl- step through these, and the zoom box lists them, ascending.
const int zoomSteps[] = {25, 50, 75, 100, 125, 135, 150, 200, 300};

} // namespace

// The current function is moved out before the new one is moved in, so the caller gets it back to
// restore it later.
ReportPreview::PrintDialog ReportPreview::setPrintDialog(PrintDialog dialog)
{
    PrintDialog previous = std::move(printDialogSlot());
    printDialogSlot() = std::move(dialog);
    return previous;
}

ReportPreview::ReportPreview(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(toolbar_);

    // Every tool is an action on the tool bar with an object name and a tip. Its triggered signal
    // is connected with this window as context, so the connection ends with the window.
    auto tool = [&](const char* key, const QString& caption, QStyle::StandardPixmap icon, const QString& tip, auto slot) {
        QAction* a = toolbar_->addAction(style()->standardIcon(icon), caption);
        a->setObjectName(QString::fromLatin1(key));
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tool("tbPrint", QStringLiteral("Imprimir"), QStyle::SP_FileIcon, QStringLiteral("Imprimir (Ctrl+P)"), [this] { printPages(); });
    tool("tbPdf", QStringLiteral("PDF"), QStyle::SP_DialogSaveButton, QStringLiteral("Guardar como PDF"), [this] { savePdf(); });
    tool("tbXlsx", QStringLiteral("Hoja de cálculo"), QStyle::SP_FileDialogDetailedView, QStringLiteral("Exportar a un libro de Excel (.xlsx)"),
         [this] { exportSpreadsheet(); });
    toolbar_->addSeparator();
    first_ = tool("tbFirst", QString(), QStyle::SP_MediaSkipBackward, QStringLiteral("Primera página (Inicio)"), [this] { setPage(1); });
    previous_ = tool("tbPrevious", QString(), QStyle::SP_MediaSeekBackward, QStringLiteral("Página anterior (RePág)"), [this] { setPage(page_ - 1); });
    pageBox_ = new QLineEdit(this);
    pageBox_->setObjectName(QStringLiteral("txtPagina"));
    pageBox_->setValidator(new QIntValidator(1, 9999999, pageBox_));
    pageBox_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    pageBox_->setAlignment(Qt::AlignCenter);
    pageBox_->setToolTip(QStringLiteral("Página"));
    // Return jumps to the typed page, which setPage clamps. When editing ends, the box shows the
    // current page again, so a number typed and abandoned does not stay.
    connect(pageBox_, &QLineEdit::returnPressed, this, [this] { setPage(pageBox_->text().toInt()); });
    connect(pageBox_, &QLineEdit::editingFinished, this, [this] { pageBox_->setText(QString::number(page_)); });
    toolbar_->addWidget(pageBox_);
    pageCount_ = new QLabel(this);
    pageCount_->setObjectName(QStringLiteral("lblPaginas"));
    pageCount_->setContentsMargins(4, 0, 4, 0);
    toolbar_->addWidget(pageCount_);
    next_ = tool("tbNext", QString(), QStyle::SP_MediaSeekForward, QStringLiteral("Página siguiente (AvPág)"), [this] { setPage(page_ + 1); });
    last_ = tool("tbLast", QString(), QStyle::SP_MediaSkipForward, QStringLiteral("Última página (Fin)"), [this] { setPage(doc_.pageCount()); });
    toolbar_->addSeparator();
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("cbZoom"));
    zoomBox_->setToolTip(QStringLiteral("Zoom (Ctrl + y Ctrl -)"));
    for (int z : zoomSteps)
        zoomBox_->addItem(QStringLiteral("%1 %").arg(z), z);
    // Data 0 marks the fit-to-width entry. Real zooms are clamped to at least 10, so findData in
    // showPage never selects it.
    zoomBox_->addItem(QStringLiteral("Ancho de página"), 0);
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) {
        const int z = zoomBox_->itemData(i).toInt();
        if (z == 0)
            fitWidth();
        else
            setZoom(z);
    });
    toolbar_->addWidget(zoomBox_);
    toolbar_->addSeparator();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrPagina"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(scroll_);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);
    // The filter lets the scroll area keep the arrow keys while the page keys reach keyPressEvent.
    scroll_->installEventFilter(this);
    setTabOrder(pageBox_, zoomBox_);
    setTabOrder(zoomBox_, scroll_);
    // With no document yet, page_ is 0 and the count is 0, so every navigation tool starts
    // disabled.
    showPage();
}

void ReportPreview::showEvent(QShowEvent* e)
{
    Window::showEvent(e);
    scroll_->setFocus(); // the arrows scroll the page; page keys turn pages
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* e)
{
    // the page keys turn pages rather than scroll within one
    if (watched == scroll_ && e->type() == QEvent::KeyPress) {
        // Returning true swallows the key, so the scroll area does not also scroll within the
        // page.
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
        case Qt::Key_Home:
        case Qt::Key_End:
            keyPressEvent(k);
            return true;
        default: break;
        }
    }
    return Window::eventFilter(watched, e);
}

ReportPreview* ReportPreview::preview(const Report& report, int zoomPercent)
{
    auto* w = new ReportPreview;
    w->zoom_ = zoomPercent;
    // On failure the half-built window is deleted and the caller gets null. It is never shown.
    if (!w->generate(report)) {
        delete w;
        return nullptr;
    }
    // wide enough for the page at its zoom, within the screen
    const QSize paper = w->view_->paperPixels() + QSize(2 * PageView::margin, 2 * PageView::margin);
    // The window asks for room for the paper with its margins, a vertical scroll bar plus 8
    // pixels, and the tool bar. It is then cut to 92% of the screen and raised to at least 640 by
    // 480, in that order, so the minimum wins on a small screen.
    QSize size(paper.width() + w->scroll_->verticalScrollBar()->sizeHint().width() + 8, paper.height() + w->toolbar_->sizeHint().height());
    if (QScreen* s = QApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size() * 0.92);
    size = size.expandedTo(QSize(640, 480));
    const int frame = w->scroll_->verticalScrollBar()->sizeHint().width() + 8;
    // Example: an 11-inch-wide page at zoom 150 and 96 dpi is 1584 pixels, plus 24 for the margins
    // gives 1608. On a screen whose 92% is 1257 wide, with a 17-pixel scroll bar (frame 25), room
    // is 1257 - 25 - 24 = 1208, and the new zoom is 1208 * 100 / (11 * 96) = 114.
    if (paper.width() + frame > size.width() && w->doc_.pageSize.width() > 0) {
        // the page at that zoom is wider than the window can be: the first view shows the whole
        // width of the page, every column, rather than cut the last one
        const int room = size.width() - frame - 2 * PageView::margin;
        w->setZoom(int(room * 100.0 * twipsPerInch / (w->doc_.pageSize.width() * w->logicalDpiX())));
    }
    w->resize(size);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool ReportPreview::generate(const Report& report)
{
    BusyState busy;
    std::unique_ptr<Progress> progress;
    RunOptions o;
    // Reports with fewer than 2000 steps never show a progress dialog. Larger ones create it on
    // the first call and pass its answer back, so the user can stop the run.
    o.progress = [&](qint64 done, qint64 total) {
        if (total < 2000)
            return true;
        if (!progress)
            progress = std::make_unique<Progress>(QStringLiteral("Generando el reporte"), int(total), true);
        return progress->setDone(int(done));
    };
    Document doc;
    // The report is run into a local document, so on failure doc_ and the page shown are
    // untouched.
    if (!run(report, &doc, o))
        return false;
    // The progress dialog is closed before the new pages are shown.
    progress.reset();
    doc_ = std::move(doc);
    const Report* r = doc_.report.get();
    // The title is the report's caption, else its name, else a fixed word. savePdf later builds
    // the file name from it.
    setWindowTitle(r && !r->caption.isEmpty() ? r->caption : r && !r->name.isEmpty() ? r->name : QStringLiteral("Reporte"));
    if (doc_.report && !doc_.report->name.isEmpty())
        setObjectName(doc_.report->name);
    page_ = doc_.pageCount() > 0 ? 1 : 0;
    showPage();
    return true;
}

void ReportPreview::setPage(int page)
{
    if (doc_.pageCount() == 0)
        return;
    // Out-of-range requests land on the nearest page: 0 goes to 1, and 99 on a five-page report
    // goes to 5. The view then scrolls back to the top of the page.
    page_ = std::clamp(page, 1, doc_.pageCount());
    showPage();
    scroll_->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(int percent)
{
    zoom_ = std::clamp(percent, 10, 400);
    showPage();
}

void ReportPreview::fitWidth()
{
    if (doc_.pageSize.width() <= 0)
        return;
    const int room = scroll_->viewport()->width() - 2 * PageView::margin;
    // Same formula as in preview, but with the viewport's present width. For example, 792 pixels
    // of room for an 8.5-inch page at 96 dpi gives 792 * 100 / (8.5 * 96) = 97, truncated.
    setZoom(int(room * 100.0 * twipsPerInch / (doc_.pageSize.width() * logicalDpiX())));
}

void ReportPreview::showPage()
{
    view_->set(&doc_, page_, zoom_);
    pageBox_->setText(QString::number(page_));
    pageCount_->setText(QStringLiteral("de %1").arg(doc_.pageCount()));
    first_->setEnabled(page_ > 1);
    previous_->setEnabled(page_ > 1);
    next_->setEnabled(page_ < doc_.pageCount());
    last_->setEnabled(page_ < doc_.pageCount());
    // A zoom that is one of the steps selects its entry. Any other zoom, such as 114 from fitting
    // the width, leaves nothing selected and shows "114 %" as the placeholder.
    const int i = zoomBox_->findData(zoom_);
    if (i >= 0) {
        zoomBox_->setCurrentIndex(i);
    } else {
        zoomBox_->setEditText(QString());
        zoomBox_->setCurrentIndex(-1);
        zoomBox_->setPlaceholderText(QStringLiteral("%1 %").arg(zoom_));
    }
}

QAction* ReportPreview::addTool(const QString& caption, std::function<void()> action)
{
    QAction* a = toolbar_->addAction(caption);
    // The caption doubles as the action's object name.
    a->setObjectName(caption);
    connect(a, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return a;
}

bool ReportPreview::printPages()
{
    if (doc_.pageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // The paper is set from the report before the dialog opens, so the dialog starts with it, and
    // the user's choices in the dialog then override it.
    setUpPrinter(doc_, &printer);
    if (!printDialogSlot()(&printer, doc_.pageCount(), this))
        return false;
    BusyState busy;
    Progress progress(QStringLiteral("Imprimiendo"), doc_.pageCount(), true);
    QString error;
    if (!print(doc_, &printer, &error, [&](int done, int) { return progress.setDone(done); })) {
        // A stop asked for from the progress dialog is not an error, so nothing is shown then.
        if (!progress.cancelled())
            showError(error);
        return false;
    }
    return true;
}

bool ReportPreview::savePdf()
{
    if (doc_.pageCount() == 0)
        return false;
    // the name proposed is the report's caption and today's date: "Estado de Cuenta 2026-12-13.pdf"
    QString name = windowTitle().trimmed(); // the caption, else the report's name
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    if (name.isEmpty())
        name = QStringLiteral("Reporte");
    if (const QDate today = now().date(); today.isValid())
        name += u' ' + today.toString(QStringLiteral("yyyy-MM-dd"));
    QString path = saveFileName(QStringLiteral("Guardar como PDF"), QStringLiteral("Documento PDF (*.pdf)"), name + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return false;
    // The extension is compared without case, so "Informe.PDF" is kept as it is rather than
    // becoming "Informe.PDF.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return writePdfTo(path);
}

bool ReportPreview::writePdfTo(const QString& path)
{
    BusyState busy;
    Progress progress(QStringLiteral("Guardando el PDF"), doc_.pageCount(), true);
    QString error;
    if (!writePdf(doc_, path, &error, [&](int done, int) { return progress.setDone(done); })) {
        if (!progress.cancelled())
            showError(error);
        return false;
    }
    return true;
}

bool ReportPreview::exportSpreadsheet()
{
    if (doc_.pageCount() == 0)
        return false;
    const QString path = saveFileName(QStringLiteral("Exportar a Excel"), QStringLiteral("Libro de Excel (*.xlsx)"),
                                      doc_.report ? doc_.report->name : QString());
    if (path.isEmpty())
        return false;
    if (!exportSpreadsheetTo(xlsx::withXlsxExtension(path)))
        return false;
    // The workbook is opened only after it was written completely.
    openWithDesktop(xlsx::withXlsxExtension(path));
    return true;
}

bool ReportPreview::exportSpreadsheetTo(const QString& path)
{
    BusyState busy;
    std::unique_ptr<Progress> progress;
    QString error;
    // The progress dialog appears on the first callback, since only the exporter knows the total.
    const bool ok = rpt::exportSpreadsheet(doc_, path, &error, [&](qint64 done, qint64 total) {
        if (!progress)
            progress = std::make_unique<Progress>(QStringLiteral("Exportando"), int(total), true);
        return progress->setDone(int(done));
    });
    // An error is shown unless the user stopped the export. A failure before the first callback
    // has no dialog, so it always shows its error.
    if (!ok && !(progress && progress->cancelled()))
        showError(error);
    return ok;
}

void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_PageDown: setPage(page_ + 1); return;
    case Qt::Key_PageUp: setPage(page_ - 1); return;
    case Qt::Key_Home:
        // In the page box without Ctrl, Home and End fall through to move the text cursor.
        // Elsewhere, or with Ctrl, they go to the first or last page.
        if (ctrl || !pageBox_->hasFocus()) {
            setPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl || !pageBox_->hasFocus()) {
            setPage(doc_.pageCount());
            return;
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (ctrl) {
            // Goes to the first step above the zoom: 114 becomes 125. At 300 or above there is
            // none, and the zoom stays.
            for (int z : zoomSteps)
                if (z > zoom_) {
                    setZoom(z);
                    break;
                }
            return;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            // Walks the steps from the top and takes the first one below the zoom: 114 becomes
            // 100. At 25 or below, nothing changes.
            for (auto it = std::rbegin(zoomSteps); it != std::rend(zoomSteps); ++it)
                if (*it < zoom_) {
                    setZoom(*it);
                    break;
                }
            return;
        }
        break;
    case Qt::Key_P:
        if (ctrl) {
            printPages();
            return;
        }
        break;
    // Escape closes the preview window.
    case Qt::Key_Escape: close(); return;
    default: break;
    }
    Window::keyPressEvent(e);
}

} // namespace rpt
