// The report preview window: pages, zoom, print, PDF, .xlsx and a caller's tool.
#include "platform/report/reportpreview.h"
#include "platform/report/reportclock.h"
#include "platform/readers.h"
#include "support/fixtures.h"

#include "companydb/clock.h"
#include "base/appcontext.h"
#include "reportparts/reportparts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

using namespace rpt;

namespace {

// One 9-point font shared by the detail fields and the page footer's texts.
const QFont arial = font(QStringLiteral("Arial"), 9);

// The exchange rates of a currency, 40 to a page.
Report ratesReport(const QString& command)
{
    Report r;
    r.name = "arTasas";
    r.caption = "Tasas de cambio";
    // The detail rows come from running the given command on the company connection. A command
    // that fails makes preview return null, as AFailedCommandShowsTheErrorAndNoWindow shows.
    r.data = reports::commandRows(appContext().connectionString, command);
    r.pageHeader.height = 400;
    r.pageHeader.add(label("NomCorp", "Distribuidora La Ceiba, S.A.", {0, 0, 6000, 300}, font("Arial", 12, true)));
    r.detail.height = 300;
    r.detail.add(field("fFecha", "FechaOperaciones", {0, 0, 1800, 300}, arial, "dd-mmm-yyyy"));
    // This five-decimal format reaches the workbook export unchanged as the rate cell's format.
    r.detail.add(field("fTasa", "Tasa", {2000, 0, 1500, 300}, arial, "#,##0.00000", Qt::AlignRight | Qt::AlignVCenter));
    r.pageFooter.height = 300;
    // The footer reads "PAGINA: n DE: m", and the print test matches that text to tell which
    // report page was printed.
    r.pageFooter.add(label("Label21", "PAGINA:", {0, 0, 900, 300}, arial));
    r.pageFooter.add(pageNumber("Field20", {900, 0, 500, 300}, arial));
    r.pageFooter.add(label("Label22", "DE:", {1400, 0, 500, 300}, arial));
    r.pageFooter.add(pageCount("Field21", {1900, 0, 500, 300}, arial));
    return r;
}

// One currency's rates over a wide range of days, which gives the more than two pages the paging
// test asserts.
const QString usdRates = "Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='USD', @FInicial='2000-01-01', @FFinal='2099-12-31'";

// Finds a toolbar action by its object name, asserts that it is enabled, fires it, then settles
// events so its effects can be checked. A failed ASSERT here leaves only this helper, not the
// test. A name that is not found is recorded as a failure.
void trigger(QWidget* w, const char* key)
{
    for (QAction* a : child<QToolBar>(w, "Toolbar1")->actions())
        if (a->objectName() == QLatin1String(key)) {
            ASSERT_TRUE(a->isEnabled()) << key;
            a->trigger();
            settle();
            return;
        }
    ADD_FAILURE() << "no tool " << key;
}

// Returns whether the named toolbar action is enabled; a name that is not found reads as disabled.
bool enabled(QWidget* w, const char* key)
{
    for (QAction* a : child<QToolBar>(w, "Toolbar1")->actions())
        if (a->objectName() == QLatin1String(key))
            return a->isEnabled();
    return false;
}

} // namespace

// Holds the window that open() created so that TearDown can close it and settle events before the
// company fixture tears down.
class Preview : public CompanyTest {
protected:
    ReportPreview* w = nullptr;
    void TearDown() override
    {
        if (w)
            w->close();
        settle();
        CompanyTest::TearDown();
    }
    void open(int zoom = 100)
    {
        // preview builds, lays out and shows the report at the requested zoom, or returns null on
        // failure; ASSERT_NE stops the test in that case.
        w = ReportPreview::preview(ratesReport(usdRates), zoom);
        ASSERT_NE(w, nullptr);
        settle();
    }
};

TEST_F(Preview, OpensOnTheFirstPageAtItsZoomAndPagesThrough)
{
    open(75);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), "arTasas");
    EXPECT_EQ(w->windowTitle(), "Tasas de cambio");
    EXPECT_EQ(w->zoom(), 75);
    // The zoom box shows the percentage followed by a space and "%".
    EXPECT_EQ(child<QComboBox>(w, "cbZoom")->currentText(), "75 %");
    const int pages = w->document().pageCount();
    ASSERT_GT(pages, 2);
    EXPECT_EQ(w->page(), 1);
    EXPECT_EQ(child<QLabel>(w, "lblPaginas")->text(), QString("de %1").arg(pages));
    // On the first page the back tools are disabled; on the last page the forward tool is.
    EXPECT_FALSE(enabled(w, "tbPrevious"));
    EXPECT_FALSE(enabled(w, "tbFirst"));
    trigger(w, "tbNext");
    EXPECT_EQ(w->page(), 2);
    EXPECT_EQ(child<QLineEdit>(w, "txtPagina")->text(), "2");
    trigger(w, "tbLast");
    EXPECT_EQ(w->page(), pages);
    EXPECT_FALSE(enabled(w, "tbNext"));
    // PageUp sent to the window goes back one page.
    QTest::keyClick(w, Qt::Key_PageUp);
    EXPECT_EQ(w->page(), pages - 1);
    trigger(w, "tbFirst");
    EXPECT_EQ(w->page(), 1);
    auto* box = child<QLineEdit>(w, "txtPagina");
    box->setText("2");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w->page(), 2);
    // A page number past the end takes the last page instead of being refused.
    box->setText("9999");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w->page(), pages);
    // Ctrl+Minus takes the zoom from 75 to 50.
    QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->zoom(), 50);
    auto* zoom = child<QComboBox>(w, "cbZoom");
    // The zoom box's entries carry the percentage as item data. setCurrentIndex does not emit
    // activated, which Qt sends only for a user's choice, so the signal is emitted by hand.
    zoom->setCurrentIndex(zoom->findData(200));
    emit zoom->activated(zoom->currentIndex());
    EXPECT_EQ(w->zoom(), 200);
    // the laying out ran in the busy state
    ASSERT_GE(messages.busyChanges.size(), 2u);
    EXPECT_TRUE(messages.busyChanges.front());
    EXPECT_FALSE(messages.busyChanges.back());
    EXPECT_TRUE(messages.shown.empty());
}

// A zoom at which the page is wider than the window can be (the screen here is 800 pixels wide)
// gives way to the page's width: the first view shows every column.
TEST_F(Preview, AZoomWiderThanTheWindowOpensAtPageWidth)
{
    open(135);
    EXPECT_LT(w->zoom(), 135);
    EXPECT_GT(w->zoom(), 25);
    auto* scroll = child<QScrollArea>(w, "scrPagina");
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    // A horizontal maximum of 0 means the page cannot scroll sideways, so every column is in view.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(w->page(), 1);
}

TEST_F(Preview, AFailedCommandShowsTheErrorAndNoWindow)
{
    // With a failing command, preview returns null, shows one message titled "Error", and leaves
    // no window under the report's name.
    ReportPreview* none = ReportPreview::preview(ratesReport("Exec cdxGetBancosTasas @Opcion='77'"));
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(findWindow("arTasas"), nullptr);
}

TEST_F(Preview, SavesAPdf)
{
    REQUIRE_PDFTOTEXT();
    open();
    // Queues the answer for the next save dialog. The answer has no extension, and the file turns
    // up as tasas.pdf.
    messages.files.push_back(dir.filePath("tasas"));
    trigger(w, "tbPdf");
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_TRUE(messages.fileRequests[0].save);
    EXPECT_EQ(messages.fileRequests[0].filter, "Documento PDF (*.pdf)");
    // the name proposed is the report's caption and the date; the PDF's title is the caption
    EXPECT_EQ(messages.fileRequests[0].suggested, "Tasas de cambio " + cdb::today().toString("yyyy-MM-dd") + ".pdf");
    if (haveProgram("pdfinfo")) {
        QByteArray info;
        ASSERT_EQ(runProgram("pdfinfo", {dir.filePath("tasas.pdf")}, &info), 0);
        EXPECT_TRUE(QString::fromUtf8(info).split(u'\n').contains("Title:           Tasas de cambio")) << info.toStdString();
    }
    // pdfText separates pages with form feeds, so splitting on them counts the printed pages.
    const QStringList pages = pdfText(dir.filePath("tasas.pdf")).split(u'\f', Qt::SkipEmptyParts);
    EXPECT_EQ(pages.size(), w->document().pageCount());
    EXPECT_TRUE(pages[0].contains("Distribuidora La Ceiba, S.A."));
    EXPECT_TRUE(messages.shown.empty());
    // a cancelled dialog writes nothing
    trigger(w, "tbPdf");
    // The queued answer was used up by the first save, so this dialog counts as cancelled and
    // tasas.pdf stays the only PDF.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.pdf"}), QStringList({"tasas.pdf"}));
}

// The day in the proposed name is the program's clock's, whatever day it is; without a clock the
// name goes without a day.
TEST_F(Preview, TheProposedPdfNameIsDatedByTheProgramsClock)
{
    open();
    // Each case installs a clock, opens the PDF dialog, and puts the previous clock back. A null
    // clock drops the day together with the space before it.
    const struct {
        Clock clock;
        const char* suggested;
    } cases[] = {
        {[] { return QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)); }, "Tasas de cambio 2024-02-29.pdf"},
        {nullptr, "Tasas de cambio.pdf"},
    };
    for (const auto& c : cases) {
        messages.fileRequests.clear();
        // setClock returns the clock it replaces, which is restored right after so that later code
        // sees the usual clock.
        const Clock before = setClock(c.clock);
        trigger(w, "tbPdf"); // cancelled: nothing is written
        setClock(before);
        ASSERT_EQ(messages.fileRequests.size(), 1u);
        EXPECT_EQ(messages.fileRequests[0].suggested, c.suggested);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf"}).isEmpty());
}

TEST_F(Preview, ExportsAWorkbookAndOpensIt)
{
    REQUIRE_OPENPYXL();
    open();
    messages.files.push_back(dir.filePath("tasas"));
    trigger(w, "tbXlsx");
    EXPECT_EQ(messages.fileRequests.at(0).filter, "Libro de Excel (*.xlsx)");
    const QString path = dir.filePath("tasas.xlsx");
    // After writing, the workbook is handed to the desktop to open, and messages.opened records
    // the path.
    EXPECT_EQ(messages.opened, QStringList({path}));
    const QJsonObject cells = readWorkbook(path)["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "Distribuidora La Ceiba, S.A.");
    // The date field becomes a real datetime cell that carries its report format unchanged.
    EXPECT_EQ(cells["A2"].toObject()["type"].toString(), "datetime");
    EXPECT_EQ(cells["A2"].toObject()["format"].toString(), "dd-mmm-yyyy");
    // the rate lands in the column of its left edge, shared with the page footer's texts
    QStringList row2;
    // QJsonObject iterates its keys in sorted order, so row 2's cells come out left to right. Two
    // entries mean the row holds the date and the rate and nothing else.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (QRegularExpression("^[A-Z]+2$").match(it.key()).hasMatch())
            row2 << it.value().toObject()["type"].toString() + ' ' + it.value().toObject()["format"].toString();
    EXPECT_EQ(row2, QStringList({"datetime dd-mmm-yyyy", "float #,##0.00000"}));
}

TEST_F(Preview, PrintsThroughThePrintDialog)
{
    REQUIRE_PDFTOTEXT();
    open();
    const QString out = dir.filePath("impreso.pdf");
    int asked = 0;
    // setPrintDialog swaps the print dialog for a function that receives the printer and the page
    // count and returns whether to print; it returns the function it replaced. The first call
    // prints pages 2 to 3 into a PDF file, and the second call cancels.
    auto previous = ReportPreview::setPrintDialog([&](QPrinter* printer, int pageCount, QWidget*) {
        ++asked;
        EXPECT_EQ(pageCount, w->document().pageCount());
        EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
        if (asked == 2)
            return false; // cancelled
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        return true;
    });
    trigger(w, "tbPrint");
    // Ctrl+P reaches the same dialog as the toolbar tool, which makes the second, cancelled call;
    // the file from the first call stays as written.
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    ReportPreview::setPrintDialog(previous);
    EXPECT_EQ(asked, 2);
    const QStringList pages = pdfText(out).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    // The first printed page is the report's page 2, as its footer shows.
    EXPECT_TRUE(pages[0].contains(QRegularExpression("PAGINA:\\s+2\\s+DE:")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Preview, CarriesACallersTool)
{
    open();
    int pressed = 0;
    // addTool adds a toolbar action named by its text and runs the given function when it fires,
    // so trigger can find it as "Excel".
    w->addTool("Excel", [&] { ++pressed; });
    trigger(w, "Excel");
    EXPECT_EQ(pressed, 1);
}

TEST_F(Preview, LongReportsShowProgressWhileLaidOut)
{
    // 5000 made-up rows, one per day, make the layout long enough to report progress.
    auto rows = std::make_shared<cdb::Result>();
    rows->columns = {"FechaOperaciones", "Tasa"};
    for (int i = 0; i < 5000; ++i)
        rows->rows.push_back({QDate(2025, 1, 1).addDays(i).startOfDay(), 7.5 + i / 10000.0});
    Report r = ratesReport(QString());
    r.data = reports::resultRows(rows);
    w = ReportPreview::preview(r);
    ASSERT_NE(w, nullptr);
    ASSERT_GE(messages.progressReports.size(), 3u);
    EXPECT_EQ(messages.progressReports.front().total, 5000);
    // The third report is at row 512, with the total written using a thousands comma.
    EXPECT_EQ(messages.progressReports[2].text, "512 de 5,000");
    EXPECT_TRUE(messages.progressReports.back().finished);
    // stopping the laying out leaves no window
    messages.stopAtStep = 1000;
    EXPECT_EQ(ReportPreview::preview(r), nullptr);
}
