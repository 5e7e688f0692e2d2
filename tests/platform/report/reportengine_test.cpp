// The report engine on its own: rows from a fetch function in memory, no company database. A
// report of three banks is laid out from rows handed over page by page, written with our PDF
// writer and read back by poppler (and qpdf, when it is installed); a fetch that fails stops the
// run with its reason shown.
#include "platform/report/report.h"
#include "platform/report/reportclock.h"
#include "platform/report/reportpainter.h"
#include "platform/readers.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>

using namespace rpt;

namespace {

const QFont arial = font(QStringLiteral("Arial"), 9);
constexpr int kRows = 60; // twenty movements of each of three banks

// The movements: bank, number, amount. Row i is of bank "Banco A", "Banco B" or "Banco C" by
// twenties, and of 1,000.25 + i.
RowPage movements()
{
    RowPage p;
    p.columns = QStringList{"Banco", "Numero", "Monto"};
    for (int i = 0; i < kRows; ++i)
        p.rows.push_back({QStringLiteral("Banco %1").arg(QChar(u'A' + i / 20)), 5000 + i, 1000.25 + i});
    return p;
}

// A fetch over the movements that answers at most `count` rows, and notes each page asked for.
struct PagedSource {
    std::shared_ptr<std::vector<std::pair<int, int>>> asked = std::make_shared<std::vector<std::pair<int, int>>>();
    int failAt = -1;          // the first row of the page that fails; -1: none does
    QString reason;           // the reason a failed page gives
    bool wholeAtOnce = false; // answers every row in the first page, whatever was asked
    bool silentEnd = false;   // ends with an empty page instead of saying which page is the last

    FetchRows fetch() const
    {
        return [*this](int first, int count, RowPage* out, QString* error) {
            asked->emplace_back(first, count);
            if (first == failAt) {
                *error = reason;
                return false;
            }
            const RowPage all = movements();
            out->columns = all.columns;
            const int to = wholeAtOnce ? kRows : std::min(kRows, first + count);
            for (int r = first; r < to; ++r)
                out->rows.push_back(all.rows[r]);
            out->last = silentEnd ? false : to >= kRows;
            return true;
        };
    }
};

// Movements by bank: a heading per bank, its lines, its total; the grand total at the end; the
// title and the page's number on every page.
Report banksReport(const FetchRows& fetch)
{
    Report r;
    r.name = "arBancos";
    r.caption = "Movimientos por banco";
    r.page.left = r.page.right = r.page.top = r.page.bottom = 720;
    r.data.fetch = fetch;
    r.pageHeader.height = 500;
    r.pageHeader.add(label("lTitulo", "MOVIMIENTOS POR BANCO", {0, 0, 8000, 300}, font("Arial", 12, true)));
    Group& g = r.addGroup("Banco", "ghBanco", "gfBanco");
    g.header.height = 400;
    g.header.add(field("fBanco", "Banco", {0, 50, 4000, 300}, font("Arial", 10, true)));
    r.detail.height = 400;
    r.detail.add(field("fNumero", "Numero", {300, 0, 1500, 300}, arial));
    r.detail.add(field("fMonto", "Monto", {2000, 0, 2000, 300}, arial, "#,##0.00", Qt::AlignRight | Qt::AlignVCenter));
    g.footer.height = 400;
    g.footer.add(label("lTotalBanco", "Total del banco", {300, 0, 1600, 300}, arial));
    g.footer.add(sum("fTotalBanco", "Monto", {2000, 0, 2000, 300}, arial, "#,##0.00"));
    r.reportFooter.height = 400;
    r.reportFooter.add(label("lTotal", "Total general", {300, 0, 1600, 300}, arial));
    r.reportFooter.add(sum("fTotal", "Monto", {2000, 0, 2000, 300}, arial, "#,##0.00"));
    r.pageFooter.height = 300;
    r.pageFooter.add(label("lPagina", "Pagina", {0, 0, 800, 300}, arial));
    r.pageFooter.add(pageNumber("fPagina", {800, 0, 400, 300}, arial));
    return r;
}

class ReportEngine : public ::testing::Test {
protected:
    void SetUp() override { previous = setMessageSeam(&messages); }
    void TearDown() override { setMessageSeam(previous); }

    TestMessages messages;
    MessageSeam* previous = nullptr;
    QTemporaryDir dir;
};

// The same report from sources that hand their rows in different ways.
TEST_F(ReportEngine, RowsHandedPageByPageAreLaidOutWithGroupsAndTotals)
{
    const struct {
        const char* name;
        int pageRows;
        bool wholeAtOnce, silentEnd;
        std::vector<std::pair<int, int>> asked;
    } cases[] = {
        {"pages of 25", 25, false, false, {{0, 25}, {25, 25}, {50, 25}}},
        {"pages that end the rows exactly", 20, false, false, {{0, 20}, {20, 20}, {40, 20}}},
        {"an empty page at the end", 25, false, true, {{0, 25}, {25, 25}, {50, 25}, {60, 25}}},
        {"every row in the first page", 7, true, false, {{0, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagedSource source;
        source.wholeAtOnce = c.wholeAtOnce;
        source.silentEnd = c.silentEnd;
        RunOptions options;
        options.pageRows = c.pageRows;
        Document d;
        ASSERT_TRUE(run(banksReport(source.fetch()), &d, options));
        EXPECT_EQ(*source.asked, c.asked);
        EXPECT_EQ(d.texts("fBanco"), QStringList({"Banco A", "Banco B", "Banco C"}));
        const QStringList amounts = d.texts("fMonto");
        ASSERT_EQ(amounts.size(), kRows);
        EXPECT_EQ(amounts.front(), "1,000.25");
        EXPECT_EQ(amounts.back(), "1,059.25");
        EXPECT_EQ(d.texts("fTotalBanco"), QStringList({"20,195.00", "20,595.00", "20,995.00"}));
        EXPECT_EQ(d.texts("fTotal"), QStringList({"61,785.00"}));
        EXPECT_EQ(d.pageCount(), 2);
        EXPECT_EQ(d.texts("lTitulo").size(), 2);
        EXPECT_EQ(d.texts("fPagina"), QStringList({"1", "2"}));
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(ReportEngine, ThePdfOfRowsFromMemoryReadsBack)
{
    REQUIRE_PDFTOTEXT();
    const Clock before = setClock([] { return QDateTime(QDate(2025, 3, 15), QTime(10, 30, 0)); });
    PagedSource source;
    RunOptions options;
    options.pageRows = 16;
    Document d;
    ASSERT_TRUE(run(banksReport(source.fetch()), &d, options));
    const QString path = dir.filePath("bancos.pdf");
    QString error;
    const bool written = writePdf(d, path, &error);
    setClock(before);
    ASSERT_TRUE(written) << error.toStdString();

    const QStringList pages = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), d.pageCount());
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains("MOVIMIENTOS POR BANCO")) << "page " << p + 1;
        EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("Pagina\\s+%1\\b").arg(p + 1)))) << pages[p].toStdString();
    }
    const QString all = pages.join(u'\n');
    for (const char* text : {"Banco A", "Banco B", "Banco C", "5000", "1,000.25", "5059", "1,059.25", "20,195.00", "20,595.00", "20,995.00"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(pages.back().contains(QRegularExpression("Total general\\s+61,785.00"))) << pages.back().toStdString();

    // the file is dated by the clock the program handed over
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("/CreationDate (D:20250315103000)"));

    if (haveProgram("qpdf")) {
        QByteArray out, err;
        EXPECT_EQ(runProgram("qpdf", {"--check", path}, &out, &err), 0) << out.toStdString() << err.toStdString();
    } else {
        std::fprintf(stderr, "NOTICE: qpdf is missing: the PDF's structure is not checked\n");
    }
}

TEST_F(ReportEngine, WithoutAClockThePdfCarriesNoDate)
{
    const Clock before = setClock(nullptr);
    Document d;
    ASSERT_TRUE(run(banksReport(PagedSource().fetch()), &d));
    const QString path = dir.filePath("sin-fecha.pdf");
    QString error;
    const bool written = writePdf(d, path, &error);
    setClock(before);
    ASSERT_TRUE(written) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("/CreationDate"));
}

// A fetch that fails, on the first page or a later one, in the report or in a sub-report: the run
// ends without a document and the reason is shown once; a source that has told the user itself
// (no reason) is not told twice.
TEST_F(ReportEngine, AFailedFetchIsReportedAndGivesNoDocument)
{
    const struct {
        const char* name;
        int failAt;
        const char* reason;
        bool inSubReport;
    } cases[] = {
        {"the first page", 0, "No se pudieron leer los movimientos.", false},
        {"a later page", 20, "Se perdió la conexión con la empresa.", false},
        {"a source that has told the user", 40, "", false},
        {"a sub-report's first page", 0, "No se pudo leer el resumen.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        PagedSource failing;
        failing.failAt = c.failAt;
        failing.reason = QString::fromUtf8(c.reason);
        Report r = banksReport(PagedSource().fetch());
        if (c.inSubReport) {
            auto summary = std::make_shared<Report>(banksReport(failing.fetch()));
            r.reportHeader.height = 400;
            r.reportHeader.add(subReport("srResumen", {0, 0, 8000, 300}, summary));
        } else {
            r.data.fetch = failing.fetch();
        }
        RunOptions options;
        options.pageRows = 20;
        Document d;
        d.pages.resize(2); // what the caller had stays as it was
        EXPECT_FALSE(run(r, &d, options));
        EXPECT_EQ(d.pageCount(), 2);
        EXPECT_EQ(failing.asked->back().first, c.failAt) << "no page is asked for after the failed one";
        if (QString::fromUtf8(c.reason).isEmpty()) {
            EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].title, "Error");
            EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.reason));
        }
    }
}

TEST_F(ReportEngine, AReportWithoutASourceHasNoRows)
{
    Report r = banksReport(FetchRows());
    Document d;
    ASSERT_TRUE(run(r, &d));
    EXPECT_EQ(d.pageCount(), 1);
    EXPECT_TRUE(d.texts("fMonto").isEmpty());
    EXPECT_EQ(d.texts("fTotal"), QStringList({"0.00"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ReportEngine, RowsAlreadyReadAreHandedInThePagesAskedFor)
{
    const DataSource source = rowsOf(movements());
    const struct {
        int first, count, rows;
        bool last;
    } cases[] = {{0, 25, 25, false}, {50, 25, 10, true}, {40, 20, 20, true}, {70, 5, 0, true}};
    for (const auto& c : cases) {
        RowPage page;
        QString error;
        ASSERT_TRUE(source.fetch(c.first, c.count, &page, &error));
        EXPECT_EQ(int(page.rows.size()), c.rows) << c.first;
        EXPECT_EQ(page.last, c.last) << c.first;
        EXPECT_EQ(page.column(u"monto"), 2);
        if (c.rows > 0)
            EXPECT_EQ(page.rows[0][1].toInt(), 5000 + c.first);
    }
}

} // namespace
