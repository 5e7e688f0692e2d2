// Laying out banded reports: sections, groups, sums, pages, hooks, sub-reports and data.
#include "platform/report/report.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportxlsx.h"
#include "platform/readers.h"
#include "support/fixtures.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/formats.h"
#include "base/logos.h"
#include "base/values.h"
#include "reportparts/reportparts.h"

#include <QImage>
#include <QPainter>

using namespace rpt;

namespace {

// A single font for every control of the layouts below: Arial at 8 points.
const QFont arial = font(QStringLiteral("Arial"), 8);

// Journal lines of movements, as the pending-movements call answers them.
std::shared_ptr<cdb::Result> movementLines(const std::vector<std::tuple<int, QString, double, double>>& lines)
{
    // Each tuple (id, account, debit, credit) becomes one row. Numero is 1000 + id as text, the
    // date's day is id % 28 + 1, Valor is 500 × id, and every row carries the same report time. So
    // id 7 gives Numero 1007, day 8 and Valor 3500.
    auto r = std::make_shared<cdb::Result>();
    // Rows are positional lists matched to these columns by order, while fields bind by column
    // name, so the columns and each row's values must stay in step.
    r->columns = QStringList{"IdTabla", "Numero", "Fecha", "Valor", "IdCuenta", "Debe", "Haber", "REPORTDATE"};
    for (const auto& [id, account, debit, credit] : lines)
        r->rows.push_back({id, QString::number(1000 + id), QDate(2025, 3, id % 28 + 1).startOfDay(), 500.0 * id, account, debit,
                           credit, QDateTime(QDate(2025, 3, 31), QTime(16, 30, 5))});
    return r;
}

// A small report in the shape of the pending-movements one.
Report movementsReport(std::shared_ptr<cdb::Result> rows)
{
    // Units are twips, 1440 to the inch; the 15840 in the tests is the page height, 11 inches.
    // Margins are 360 on every side. The bands are report header 300, page header 600, a block
    // header of 300 grouped on IdTabla, 270 per detail row, a block footer of 300 holding the
    // sums, page footer 400 and report footer 300.
    Report r;
    r.name = "arPrueba";
    r.page.left = r.page.right = r.page.top = r.page.bottom = 360;
    r.data = reports::resultRows(std::move(rows));
    r.reportHeader.height = 300;
    r.reportHeader.add(label("lTitulo", "MOVIMIENTOS", {0, 0, 6000, 270}, font("Arial", 12, true)));
    r.pageHeader.height = 600;
    r.pageHeader.add(reports::companyLogo("LogCorp", {0, 0, 1200, 560}));
    r.pageHeader.add(label("NomCorp", "Empresa", {1300, 0, 6000, 270}, arial));
    r.pageHeader.add(label("Label1", "Numero", {0, 300, 1200, 270}, arial));
    r.pageHeader.add(line("Line1", QLine(0, 590, 11000, 590)));
    // A change of IdTabla closes the block with its footer and opens a new header, and the
    // footer's sums start again there, as SumsStartAgainWithEachGroup shows.
    Group& g = r.addGroup("IdTabla", "ghMov", "gfMov");
    g.header.height = 300;
    g.header.add(field("Field5", "Numero", {0, 0, 1200, 270}, arial));
    g.header.add(field("Field6", "Fecha", {1300, 0, 1200, 270}, arial, "dd-mmm-yy"));
    g.header.add(field("Field7", "Valor", {2600, 0, 1400, 270}, arial, "#,##0.00", Qt::AlignRight));
    r.detail.height = 270;
    r.detail.add(field("fCuenta", "IdCuenta", {500, 0, 2000, 270}, arial));
    r.detail.add(field("Field11", "Debe", {6000, 0, 1400, 270}, arial, "#,##0.00", Qt::AlignRight));
    r.detail.add(field("Field12", "Haber", {7500, 0, 1400, 270}, arial, "#,##0.00", Qt::AlignRight));
    g.footer.height = 300;
    // The rule sits at the footer's top, and the sums start 10 twips below it.
    g.footer.add(line("Line9", QLine(6000, 0, 8900, 0)));
    g.footer.add(sum("Field14", "Debe", {6000, 10, 1400, 270}, arial, "#,##0.00"));
    g.footer.add(sum("Field15", "Haber", {7500, 10, 1400, 270}, arial, "#,##0.00"));
    r.pageFooter.height = 400;
    r.pageFooter.add(label("Label21", "PAGINA:", {0, 0, 800, 270}, arial));
    r.pageFooter.add(pageNumber("Field20", {800, 0, 400, 270}, arial));
    r.pageFooter.add(label("Label22", "DE:", {1200, 0, 400, 270}, arial));
    r.pageFooter.add(pageCount("Field21", {1600, 0, 400, 270}, arial));
    // The MM after HH shows minutes here: the first test expects 16:30:05 from this format.
    r.pageFooter.add(field("Field22", "REPORTDATE", {6000, 0, 3000, 270}, arial, "dd-MMM-yyyy   HH:MM:SS"));
    r.reportFooter.height = 300;
    r.reportFooter.add(label("Label30", "TOTAL:", {4000, 0, 1000, 270}, arial));
    // Sums Debe over every row of the report, not per block.
    r.reportFooter.add(sum("Field30", "Debe", {6000, 0, 1400, 270}, arial, "#,##0.00"));
    return r;
}

// A failed run is flagged but still returns the document, so the test goes on to check what did
// come out.
Document runOk(const Report& r)
{
    Document d;
    EXPECT_TRUE(run(r, &d));
    return d;
}

// Returns the top edge of the index-th item of a control, or -1 when there are fewer items. Pages
// count from 1, and the default 0 is what the calls below use to search the whole document.
int topOf(const Document& d, const char* control, int index = 0, int page = 0)
{
    const auto items = d.find(QString::fromLatin1(control), page);
    return index < int(items.size()) ? items[index]->rect.top() : -1;
}

} // namespace

// The report tests that need CompanyTest's setup; the keep-together tests further down build their
// data in memory and run without it.
class Reports : public CompanyTest {};

TEST_F(Reports, AGroupOfThreeLinesGivesOneBlockAndOnePairOfSums)
{
    // Picks built-in logo 5, which the last check compares with the laid-out picture.
    appContext().logoIndex = 5;
    const Document d = runOk(movementsReport(movementLines({{7, "1101", 780, 0}, {7, "2101", 0, 500}, {7, "5101", 0, 280}})));
    ASSERT_EQ(d.pageCount(), 1);
    EXPECT_EQ(d.texts("Field5"), QStringList({"1007"}));
    EXPECT_EQ(d.texts("Field6"), QStringList({"08-mar-25"}));
    // Valor is 500 × 7.
    EXPECT_EQ(d.texts("Field7"), QStringList({"3,500.00"}));
    EXPECT_EQ(d.texts("fCuenta"), QStringList({"1101", "2101", "5101"}));
    EXPECT_EQ(d.texts("Field11"), QStringList({"780.00", "0.00", "0.00"}));
    EXPECT_EQ(d.texts("Field14"), QStringList({"780.00"}));
    // Haber gives 500 + 280, equal to the debit total.
    EXPECT_EQ(d.texts("Field15"), QStringList({"780.00"}));
    EXPECT_EQ(d.texts("Field30"), QStringList({"780.00"}));
    // report header, page header, block header, lines, sums, report footer: top to bottom
    const int header = topOf(d, "Field5");
    // Trace: the report header starts on the top margin at 360, and the page header follows at 360
    // + 300 = 660. The block header comes at 660 + 600 = 1260 and its lines from 1560, 270 apart.
    // The block footer is at 1560 + 810 = 2370 with its sums 10 lower, and the report footer at
    // 2670. The page footer is at 15840 − 360 − 400 = 15080.
    EXPECT_EQ(topOf(d, "lTitulo"), 360);
    EXPECT_EQ(topOf(d, "NomCorp"), 660);
    EXPECT_EQ(header, 1260);
    EXPECT_EQ(topOf(d, "fCuenta", 0), header + 300);
    EXPECT_EQ(topOf(d, "fCuenta", 2), header + 300 + 2 * 270);
    EXPECT_EQ(topOf(d, "Field14"), header + 300 + 3 * 270 + 10);
    EXPECT_EQ(topOf(d, "Label30"), header + 300 + 3 * 270 + 300);
    // the page footer sits on the bottom margin
    EXPECT_EQ(topOf(d, "Label21"), 15840 - 360 - 400);
    EXPECT_EQ(d.texts("Field22"), QStringList({"31-mar-2025   16:30:05"}));
    // numbers and dates keep their values for a spreadsheet; labels have none
    EXPECT_EQ(d.find("Field14")[0]->value, QVariant(780.0));
    EXPECT_EQ(d.find("Field6")[0]->value, QVariant(QDate(2025, 3, 8).startOfDay()));
    EXPECT_TRUE(d.find("Label30")[0]->value.isNull());
    // The line's points are shifted by the left margin and by the footer's top, header + 300 + 3 ×
    // 270.
    EXPECT_EQ(d.find("Line9")[0]->line, QLine(6000 + 360, header + 1110, 8900 + 360, header + 1110));
    EXPECT_EQ(d.find("LogCorp")[0]->kind, ItemKind::Image);
    EXPECT_EQ(d.find("LogCorp")[0]->control->picture.toImage(), builtInLogos()[5].toImage()); // the company's logo
}

TEST_F(Reports, SumsStartAgainWithEachGroup)
{
    // Sums restart per block. Debe gives 100.10, then 0.2 + 0.1 shown as 0.30, then 0. Haber gives
    // 100.10, 0 and 5, and the report total is 100.40. Formatting to two places hides the binary
    // error of 0.2 + 0.1.
    const Document d = runOk(movementsReport(
        movementLines({{1, "1101", 100.10, 0}, {1, "2101", 0, 100.10}, {2, "1101", 0.2, 0}, {2, "1102", 0.1, 0}, {3, "2101", 0, 5}})));
    EXPECT_EQ(d.texts("Field5"), QStringList({"1001", "1002", "1003"}));
    EXPECT_EQ(d.texts("Field14"), QStringList({"100.10", "0.30", "0.00"}));
    EXPECT_EQ(d.texts("Field15"), QStringList({"100.10", "0.00", "5.00"}));
    EXPECT_EQ(d.texts("Field30"), QStringList({"100.40"}));
}

TEST_F(Reports, NoRowsGivesHeadersAndFootersOnly)
{
    // An empty result still gives one page with every band that is not part of a group.
    const Document d = runOk(movementsReport(movementLines({})));
    ASSERT_EQ(d.pageCount(), 1);
    QStringList names;
    for (const Item& i : d.pages[0].items)
        names << i.name();
    // Items come band by band: report header, page header in the order its controls were added,
    // report footer, and the page footer last. No block header, detail or block footer appears.
    EXPECT_EQ(names, QStringList({"lTitulo", "LogCorp", "NomCorp", "Label1", "Line1", "Label30", "Field30", "Label21", "Field20",
                                  "Label22", "Field21", "Field22"}));
    EXPECT_EQ(d.texts("Field30"), QStringList({"0.00"}));
    // REPORTDATE comes from a row, so with no rows its field shows empty text.
    EXPECT_EQ(d.texts("Field22"), QStringList({""}));
    // The page count of an empty report is 1, not 0.
    EXPECT_EQ(d.texts("Field21"), QStringList({"1"}));
}

TEST_F(Reports, PageNumberOfCountOverSeveralPages)
{
    // 30 blocks of four lines. Each block is 300 + 4 × 270 + 300 = 1680 twips tall, far more than
    // one page holds; the asserts show the report takes 4 pages, the later ones starting on the
    // top margin without the report header.
    std::vector<std::tuple<int, QString, double, double>> lines;
    for (int m = 1; m <= 30; ++m)
        for (int l = 0; l < 4; ++l)
            lines.emplace_back(m, QString::number(1100 + l), l == 0 ? 300.0 : 0.0, l == 0 ? 0.0 : 100.0);
    const Document d = runOk(movementsReport(movementLines(lines)));
    ASSERT_EQ(d.pageCount(), 4);
    for (int p = 1; p <= d.pageCount(); ++p) {
        EXPECT_EQ(d.texts("Field20", p), QStringList({QString::number(p)})) << p;
        EXPECT_EQ(d.texts("Field21", p), QStringList({"4"})) << p;
        EXPECT_EQ(d.texts("NomCorp", p).size(), 1) << "page header on every page";
        for (const Item* i : d.find("fCuenta", p))
            EXPECT_LE(i->rect.bottom(), 15840 - 360 - 400) << "no line runs into the page footer";
    }
    EXPECT_EQ(d.texts("lTitulo").size(), 1);
    EXPECT_EQ(d.texts("fCuenta").size(), 120);
    EXPECT_EQ(d.texts("Field14").size(), 30);
    // a block header never ends a page: a line always follows it on its page
    for (int p = 1; p <= d.pageCount(); ++p) {
        // On every page the last block header lies above the last line, so a header is never the
        // page's last band.
        const auto headers = d.find("Field5", p);
        const auto details = d.find("fCuenta", p);
        ASSERT_FALSE(details.empty());
        EXPECT_LT(headers.back()->rect.top(), details.back()->rect.top()) << p;
        // nor do a block's sums start a page: its last line goes with them
        const auto sums = d.find("Field14", p);
        ASSERT_FALSE(sums.empty());
        // The page's first line lies above its first sum, so a block footer cannot open a page
        // without a line of its block before it.
        EXPECT_LT(details.front()->rect.top(), sums.front()->rect.top()) << p;
    }
    // later pages start with the page header on the top margin
    EXPECT_EQ(topOf(d, "NomCorp", 0, 2), 360);
}

TEST_F(Reports, HooksChangeTextsColoursVisibilityAndBackgrounds)
{
    Report r = movementsReport(movementLines({{1, "110101", 780, 0}, {1, "2101011", 0, 780}, {2, "510101", 0, 0}}));
    // Runs for each detail row on that row's control instances, so these changes show only in that
    // row's items.
    r.detail.onFormat = [](SectionEvent& e) {
        ControlInstance* code = e.control("fCuenta");
        // Six digits fit the mask, so 110101 becomes 1-1-01-01; the seven-digit 2101011 comes out
        // as Error, as the expected texts show.
        code->text = formatAccount(code->text, QStringLiteral("#-#-##-##"));
        for (const char* name : {"Field11", "Field12"}) {
            ControlInstance* amount = e.control(QString::fromLatin1(name));
            // Zero amounts get white text and the others black.
            amount->foreColor = toNumber(amount->text) == 0 ? QColor(Qt::white) : QColor(Qt::black);
        }
        // The expected backgrounds white, grey, white show that the first detail gets an even
        // number.
        e.backColor = e.detailNumber % 2 ? QColor(192, 192, 192) : QColor(Qt::white);
        // Hiding Field12 only in block 2 drops its item, so five colours are collected, not six.
        if (e.value("IdTabla").toInt() == 2)
            e.control("Field12")->visible = false;
    };
    r.pageHeader.control("Label1")->visible = false;       // a hidden control is not laid out
    r.pageHeader.control("NomCorp")->rect.moveTo(2000, 100); // moved at run time
    r.pageHeader.control("NomCorp")->font.setPointSize(14);
    const Document d = runOk(r);
    EXPECT_EQ(d.texts("fCuenta"), QStringList({"1-1-01-01", "Error", "5-1-01-01"}));
    QStringList colours;
    for (const Item* i : d.find("Field11"))
        colours << i->foreColor.name();
    for (const Item* i : d.find("Field12"))
        colours << i->foreColor.name();
    // Field11 holds 780, 0, 0 (black, white, white) and Field12 holds 0, 780 (white, black); its
    // third row is hidden.
    EXPECT_EQ(colours, QStringList({"#000000", "#ffffff", "#ffffff", "#ffffff", "#000000"}));
    // Section backgrounds are the Box items that have no control.
    QStringList backs;
    for (const Item& i : d.pages[0].items)
        if (i.kind == ItemKind::Box && !i.control)
            backs << i.sectionName() + ' ' + i.backColor.name();
    EXPECT_EQ(backs, QStringList({"Detail #ffffff", "Detail #c0c0c0", "Detail #ffffff"}));
    EXPECT_TRUE(d.find("Label1").empty());
    // The moved label lands at 2000 + 360 across and 100 below the page header's top, which is 360
    // + 300.
    EXPECT_EQ(d.find("NomCorp")[0]->rect.topLeft(), QPoint(2360, 360 + 300 + 100));
    EXPECT_EQ(d.find("NomCorp")[0]->control->font.pointSize(), 14);
    // the definition is untouched by the run
    EXPECT_TRUE(r.control("Label1") != nullptr);
}

TEST_F(Reports, PageStartHidesTheHeaderOfLaterPages)
{
    // 60 one-line blocks of 870 twips each overflow one page.
    std::vector<std::tuple<int, QString, double, double>> lines;
    for (int m = 1; m <= 60; ++m)
        lines.emplace_back(m, "1101", 1, 0);
    Report r = movementsReport(movementLines(lines));
    // Called at the start of each page; with the page header off from page 2, the bands there
    // start on the top margin.
    r.onPageStart = [](PageEvent& e) { e.report.pageHeader.visible = e.pageNumber == 1; };
    const Document d = runOk(r);
    ASSERT_GT(d.pageCount(), 1);
    EXPECT_EQ(d.texts("NomCorp").size(), 1);
    int first = INT_MAX;
    for (const Item& i : d.pages[1].items)
        first = std::min(first, i.rect.top());
    EXPECT_EQ(first, 360);
}

// ------------------------------------------------------------------ a heading never ends a page alone

namespace {

// Rows of blocks inside kinds: (kind, block, how many lines).
std::shared_ptr<cdb::Result> blockRows(const std::vector<std::tuple<QString, QString, int>>& blocks)
{
    // Each (kind, block, n) gives n rows with Linea 1 to n and Valor 1.
    auto r = std::make_shared<cdb::Result>();
    r->columns = QStringList{"Tipo", "Bloque", "Linea", "Valor"};
    for (const auto& [kind, block, lines] : blocks)
        for (int l = 1; l <= lines; ++l)
            r->rows.push_back({kind, block, l, 1.0});
    return r;
}

// A layout made for page breaks: blocks of lines, each with its heading and its sums, optionally
// inside kinds with their own heading and sums; page header and footer, and a report footer.
// Each footer repeats its group's key, so a test can tell whose footer it is.
Report blocksReport(bool kinds, std::shared_ptr<cdb::Result> rows)
{
    Report r;
    r.name = "arBloques";
    r.page.left = r.page.right = r.page.top = r.page.bottom = 360;
    r.data = reports::resultRows(std::move(rows));
    r.pageHeader.height = 600;
    r.pageHeader.add(label("lTitulo", "BLOQUES", {0, 0, 3000, 270}, arial));
    r.pageFooter.height = 400;
    r.pageFooter.add(pageNumber("fPagina", {0, 0, 800, 270}, arial));
    if (kinds) {
        // Added before Bloque, Tipo is the outer group: its header is expected above the block's
        // and its footer after the block's.
        Group& k = r.addGroup("Tipo", "ghTipo", "gfTipo");
        k.header.height = 400;
        k.header.add(field("fTipo", "Tipo", {0, 0, 2000, 270}, arial));
        k.footer.height = 350;
        k.footer.add(field("fTipoPie", "Tipo", {0, 0, 2000, 270}, arial));
        k.footer.add(sum("sTipo", "Valor", {6000, 0, 1400, 270}, arial, "#,##0.00"));
    }
    Group& b = r.addGroup("Bloque", "ghBloque", "gfBloque");
    b.header.height = 300;
    b.header.add(field("fBloque", "Bloque", {0, 0, 2000, 270}, arial));
    b.footer.height = 300;
    b.footer.add(field("fBloquePie", "Bloque", {0, 0, 2000, 270}, arial));
    b.footer.add(sum("sBloque", "Valor", {6000, 0, 1400, 270}, arial, "#,##0.00"));
    r.detail.height = 270;
    r.detail.add(field("fLineaBloque", "Bloque", {500, 0, 2000, 270}, arial));
    r.detail.add(field("fLinea", "Linea", {3000, 0, 1000, 270}, arial));
    r.reportFooter.height = 300;
    r.reportFooter.add(sum("sTotal", "Valor", {6000, 0, 1400, 270}, arial, "#,##0.00"));
    return r;
}

// The page (from 1) of a control's first item showing `text`; 0 when there is none.
int pageOf(const Document& d, const char* control, const QString& text)
{
    for (int p = 1; p <= d.pageCount(); ++p)
        for (const Item* i : d.find(QString::fromLatin1(control), p))
            if (i->text == text)
                return p;
    return 0;
}

} // namespace

// A block of one line goes to the next page whole: heading(s), its line and every footer that
// line closes. The block is moved down a page one line at a time by a block of filler lines
// before it, so every place where the page can end is tried.
TEST(ReportKeepTogether, AHeadingKeepsItsFirstLineAndTheFootersThatLineCloses)
{
    // 14120 twips: the page height less both margins, the page footer and the page header.
    // fillerMax is 52 + 2 = 54, so the filler pushes block b down across a whole page and beyond.
    const int body = 15840 - 360 - 400 - 360 - 600; // below the page header, above the page footer
    const int fillerMax = body / 270 + 2;
    // What follows block b: nothing; block c in the same kind B, so b's line does not close kind
    // B; or block c in a new kind C, so it does.
    enum After { Nothing, SameKind, OtherKind };
    for (bool kinds : {false, true})
        for (After after : {Nothing, SameKind, OtherKind})
            for (int filler = 1; filler <= fillerMax; ++filler) {
                std::vector<std::tuple<QString, QString, int>> blocks{{"A", "a", filler}, {"B", "b", 1}};
                if (after == SameKind)
                    blocks.emplace_back("B", "c", 2);
                else if (after == OtherKind)
                    blocks.emplace_back("C", "c", 2);
                const int lines = filler + 1 + (after == Nothing ? 0 : 2);
                const Document d = runOk(blocksReport(kinds, blockRows(blocks)));
                const std::string where = "kinds " + std::to_string(kinds) + ", after " + std::to_string(after) + ", " + std::to_string(filler)
                                          + " filler lines";
                ASSERT_EQ(d.texts("fLinea").size(), std::size_t(lines)) << where;

                // on no page is a heading the last band before the page footer, and no page is empty
                for (int p = 0; p < d.pageCount(); ++p) {
                    // Takes the last item of a band other than the page header or page footer. It
                    // must exist, so no page is empty, and it must not belong to a group header.
                    const Item* last = nullptr;
                    for (const Item& i : d.pages[p].items)
                        if (i.section && i.section->kind != SectionKind::PageHeader && i.section->kind != SectionKind::PageFooter)
                            last = &i;
                    ASSERT_NE(last, nullptr) << where << ", page " << p + 1;
                    EXPECT_NE(last->section->kind, SectionKind::GroupHeader) << where << ", page " << p + 1 << " ends with " << last->name().toStdString();
                }

                // the one-line block "b": its heading, its line and the footers it closes share a page
                const int page = pageOf(d, "fLineaBloque", "b");
                ASSERT_GT(page, 0) << where;
                EXPECT_EQ(pageOf(d, "fBloque", "b"), page) << where;
                EXPECT_EQ(pageOf(d, "fBloquePie", "b"), page) << where;
                // With kinds, B's heading goes with b, and so does B's footer when b's line closes
                // kind B.
                if (kinds) {
                    EXPECT_EQ(pageOf(d, "fTipo", "B"), page) << where;
                    if (after != SameKind) {
                        EXPECT_EQ(pageOf(d, "fTipoPie", "B"), page) << where;
                    }
                }
                // and it moved only when it had to: the page before had no room for it
                if (page > 1) {
                    const Item* last = nullptr;
                    for (const Item& i : d.pages[page - 2].items)
                        if (i.section && i.section->kind != SectionKind::PageFooter)
                            last = &i;
                    ASSERT_NE(last, nullptr) << where;
                    const int block = (kinds ? 400 : 0) + 300 + 270 + 300 + (kinds && after != SameKind ? 350 : 0);
                    // The bottom of the previous page's last band plus that height passes the page
                    // footer's top at 15080, so b could not have stayed on that page.
                    EXPECT_GT(last->rect.top() + last->section->height + block, 15840 - 360 - 400) << where;
                }
            }
}

// A block that no page can hold whole (its sums take nearly a page): the heading still keeps its
// line, and nothing is pushed onto a page of its own for nothing.
TEST(ReportKeepTogether, ABlockTallerThanAPageKeepsItsHeadingWithItsLine)
{
    const int body = 15840 - 360 - 400 - 360 - 600;
    for (int filler = 1; filler <= body / 270 + 2; ++filler) {
        Report r = blocksReport(false, blockRows({{"A", "a", filler}, {"B", "b", 1}, {"C", "c", 1}}));
        // 13820 twips: with its 300 heading the footer fills the body exactly, so heading, line
        // and footer (14390) never fit on one page. groups[0] is the only group because kinds is
        // false.
        r.groups[0].footer.height = body - 300; // the sums of a block fill a page but for the heading
        const Document d = runOk(r);
        const std::string where = std::to_string(filler) + " filler lines";
        ASSERT_EQ(d.texts("fLinea").size(), std::size_t(filler + 2)) << where;
        for (const char* block : {"b", "c"})
            EXPECT_EQ(pageOf(d, "fBloque", block), pageOf(d, "fLineaBloque", block)) << where << ", block " << block;
        for (int p = 0; p < d.pageCount(); ++p) {
            const Item* last = nullptr;
            for (const Item& i : d.pages[p].items)
                if (i.section && i.section->kind != SectionKind::PageHeader && i.section->kind != SectionKind::PageFooter)
                    last = &i;
            ASSERT_NE(last, nullptr) << where << ", page " << p + 1;
            EXPECT_NE(last->section->kind, SectionKind::GroupHeader) << where << ", page " << p + 1;
        }
    }
}

TEST_F(Reports, ASubReportRunsItsOwnCommandInPlace)
{
    auto summary = std::make_shared<Report>();
    summary->name = "arResumen";
    // The sub-report gets its rows from its own command, which runs during the main run.
    summary->data = reports::commandRows(appContext().connectionString, "Exec cdxGetBancosCatalogo @Opcion='03', @IdBanco='BIN'");
    summary->reportHeader.height = 300;
    summary->reportHeader.add(label("Label1", "Cuentas:", {0, 0, 2000, 270}, arial));
    summary->detail.height = 250;
    summary->detail.add(field("Field3", "Cuenta", {0, 0, 2000, 250}, arial));
    summary->reportFooter.height = 300;
    summary->reportFooter.add(label("Label2", "Fin", {0, 0, 2000, 270}, arial));

    Report r = movementsReport(movementLines({{1, "1101", 1, 0}}));
    // Placed 300 below the report header's top with a height of only 100, while its own bands take
    // 300 + 2 × 250 + 300 = 1100.
    r.reportHeader.add(subReport("srResumen", {1000, 300, 5000, 100}, summary));
    r.reportHeader.height = 500;
    // Clears the command log, so the next call returns only the commands of this run.
    takeCommands();
    const Document d = runOk(r);
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='03', @IdBanco='BIN'"}));
    EXPECT_EQ(d.texts("Field3"), QStringList({"001-123456-7", "001-765432-1"}));
    // The first line sits at the left margin plus the control's 1000 across. Down, it is the
    // margin, plus the control's 300, plus the sub-report's own header of 300.
    EXPECT_EQ(d.find("Field3")[0]->rect.topLeft(), QPoint(360 + 1000, 360 + 300 + 300));
    // The sub-report's footer follows its two lines at 960 + 500 = 1460. The report header then
    // grows from 500 by 1000, the 1100 taken less the 100 given, which puts the page header at 360
    // + 1500.
    EXPECT_EQ(topOf(d, "Label2"), 360 + 300 + 300 + 2 * 250);
    // the section grew by what the sub-report took beyond its place
    EXPECT_EQ(topOf(d, "NomCorp"), 360 + 300 + 1100 + (500 - 400));
}

TEST_F(Reports, TheDataControlRunsItsCommandAndAFailureShowsNoPreview)
{
    const QString command = "Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='USD', @FInicial='2020-01-01', @FFinal='2099-12-31'";
    Report r;
    // The rows come from this command when the report runs, and the log shows it ran once.
    r.data = reports::commandRows(appContext().connectionString, command);
    r.detail.height = 240;
    r.detail.add(field("fFecha", "FechaOperaciones", {0, 0, 1500, 240}, arial, "dd-mmm-yyyy"));
    r.detail.add(field("fTasa", "Tasa", {1600, 0, 1500, 240}, arial, "#,##0.00000", Qt::AlignRight));
    takeCommands();
    const Document d = runOk(r);
    EXPECT_EQ(takeCommands(), QStringList({command}));
    // The same command run directly gives the expected row count and, from its third column, the
    // first rate in the field's format.
    const cdb::Result rates = db(command);
    ASSERT_GT(rates.rows.size(), 50u);
    EXPECT_EQ(int(d.texts("fTasa").size()), int(rates.rows.size()));
    EXPECT_EQ(d.texts("fTasa")[0], formatNumber(rates.rows[0][2].toDouble(), "#,##0.00000"));
    EXPECT_GT(d.pageCount(), 1);
    // A successful run shows no message.
    EXPECT_TRUE(messages.shown.empty());

    // An option the command rejects makes run fail, show one error naming the option, and leave
    // the document with no pages.
    r.data = reports::commandRows(appContext().connectionString, "Exec cdxGetBancosTasas @Opcion='99'");
    Document none;
    EXPECT_FALSE(run(r, &none));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_TRUE(messages.shown[0].text.contains("'99'"));
    EXPECT_EQ(none.pageCount(), 0);
}

TEST_F(Reports, ProgressIsReportedAndCanStopTheRun)
{
    // 2000 one-line blocks.
    std::vector<std::tuple<int, QString, double, double>> lines;
    for (int m = 1; m <= 2000; ++m)
        lines.emplace_back(m, "1101", 1, 0);
    const Report r = movementsReport(movementLines(lines));
    std::vector<qint64> seen;
    RunOptions o;
    // Called with the rows done and the total; returning true lets the run go on. The asserts need
    // a call at 0, a call at 2000 and at least two in between.
    o.progress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 2000);
        seen.push_back(done);
        return true;
    };
    Document d;
    ASSERT_TRUE(run(r, &d, o));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 2000);
    EXPECT_GE(seen.size(), 4u);
    // Returning false once 1000 rows are done stops the run, and run returns false.
    o.progress = [](qint64 done, qint64) { return done < 1000; };
    EXPECT_FALSE(run(r, &d, o));
}

TEST_F(Reports, PaintsEveryKindOfItem)
{
    Report r = movementsReport(movementLines({{1, "1101", 780, 0}}));
    r.detail.backColor = QColor(224, 224, 224);
    r.reportHeader.add(box("Shape1", {0, 0, 3000, 280}));
    const Document d = runOk(r);
    // 8.5 × 11 inches at 100 dots to the inch; the painter's scale maps twips to dots.
    QImage img(850, 1100, QImage::Format_RGB32); // 100 dots to the inch
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(100.0 / twipsPerInch, 100.0 / twipsPerInch);
    paintPage(p, d, 0);
    p.end();
    // the detail band's grey, the frame's black
    const int y = (topOf(d, "fCuenta") + 20) * 100 / twipsPerInch;
    // The sample point is 20 twips inside the first detail band. Dot 800 across lies right of its
    // last control, which ends at 360 + 7500 + 1400 = 9260 twips, about 643 dots, so only the
    // band's grey is there.
    EXPECT_EQ(img.pixelColor(800, y), QColor(224, 224, 224));
    // The frame starts at the 360-twip margin, which is 25 dots.
    EXPECT_EQ(img.pixelColor(25, 25 + 10 * 100 / twipsPerInch - 10 + 9), QColor(Qt::black));
}

TEST_F(Reports, PdfReadsBackWithItsTexts)
{
    REQUIRE_PDFTOTEXT();
    // 30 blocks of four lines, as in PageNumberOfCountOverSeveralPages, so the PDF has 4 pages;
    // the Debe total is 30 × 1234.5 = 37,035.00.
    std::vector<std::tuple<int, QString, double, double>> lines;
    for (int m = 1; m <= 30; ++m)
        for (int l = 0; l < 4; ++l)
            lines.emplace_back(m, QString::number(1100 + l), l == 0 ? 1234.5 : 0.0, l == 0 ? 0.0 : 411.5);
    const Document d = runOk(movementsReport(movementLines(lines)));
    const QString path = dir.filePath("reporte.pdf");
    QString error;
    ASSERT_TRUE(writePdf(d, path, &error)) << error.toStdString();
    // pdftotext separates pages with form feeds.
    const QStringList pages = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains("MOVIMIENTOS"));
    EXPECT_TRUE(pages[0].contains("1,234.50"));
    // pdftotext's layout may close up the three spaces, so both forms pass.
    EXPECT_TRUE(pages[0].contains("31-mar-2025   16:30:05") || pages[0].contains("31-mar-2025 16:30:05"));
    static const QRegularExpression pageLine(QStringLiteral("PAGINA:\\s+(\\d+)\\s+DE:\\s+(\\d+)"));
    for (int p = 0; p < 4; ++p) {
        const auto m = pageLine.match(pages[p]);
        ASSERT_TRUE(m.hasMatch()) << pages[p].toStdString();
        EXPECT_EQ(m.captured(1), QString::number(p + 1));
        EXPECT_EQ(m.captured(2), "4");
    }
    EXPECT_TRUE(pages[3].contains("TOTAL:"));
    EXPECT_TRUE(pages[3].contains("37,035.00"));
    // nothing but the finished file is left in the folder
    EXPECT_EQ(QDir(dir.path()).entryList({"*.pdf*"}, QDir::Files), QStringList({"reporte.pdf"}));
}

// Every kind of item in a PDF, read back by poppler: texts exact and in place, the fonts
// embedded, the logo as an image.
TEST_F(Reports, PdfPlacesEveryKindOfItem)
{
    REQUIRE_READER(haveProgram("pdftotext") && haveProgram("pdfimages") && haveProgram("pdffonts") && haveProgram("qpdf"), "poppler-utils and qpdf");
    appContext().logoIndex = 5;
    Report r;
    r.name = "arPrueba";
    // Margins of 720 twips, half an inch.
    r.page.left = r.page.right = r.page.top = r.page.bottom = 720;
    r.data = reports::resultRows(movementLines({{1, "1101", 1, 0}}));
    r.reportHeader.height = 4000;
    Section& h = r.reportHeader;
    h.add(label("lIzquierda", "Conciliación año Ñandú", {0, 0, 6000, 300}, arial));
    h.add(label("lDerecha", "Depósito único", {0, 400, 8000, 300}, font("Arial", 10, true), Qt::AlignRight | Qt::AlignVCenter));
    h.add(label("lCentro", "Cheque número 1", {0, 800, 8000, 300}, arial, Qt::AlignHCenter | Qt::AlignVCenter));
    const QString note = QStringLiteral("Pago de la factura de papelería para la oficina central del señor Muñoz");
    // add returns the added control, so its word wrap can be set in place.
    h.add(label("lNota", note, {0, 1200, 2600, 1000}, arial, Qt::AlignLeft | Qt::AlignTop)).wordWrap = true;
    h.add(line("Linea", QLine(0, 2300, 8000, 2300)));
    h.add(box("Marco", {0, 2400, 3000, 400})).backColor = QColor(224, 224, 224);
    h.add(reports::companyLogo("Logo", {5000, 2400, 1200, 900}));
    const Document d = runOk(r);
    const QString path = dir.filePath("items.pdf");
    QString error;
    ASSERT_TRUE(writePdf(d, path, &error)) << error.toStdString();

    const auto words = pdfWords(path);
    // Collects the words whose two corners both fall inside a control's rectangle grown by 20
    // twips, one point, on each side. Word corners are in points, so they are turned into twips
    // first.
    auto wordsIn = [&](const char* control) {
        const QRectF box = QRectF(d.find(control)[0]->rect).adjusted(-20, -20, 20, 20);
        std::vector<PdfWord> in;
        for (const PdfWord& w : words)
            if (box.contains(QPointF(w.xMin, w.yMin) * twipsPerPoint) && box.contains(QPointF(w.xMax, w.yMax) * twipsPerPoint))
                in.push_back(w);
        return in;
    };
    auto textOf = [](const std::vector<PdfWord>& ws) {
        QStringList t;
        for (const PdfWord& w : ws)
            t << w.text;
        return t.join(u' ');
    };
    const QRect left = d.find("lIzquierda")[0]->rect, right = d.find("lDerecha")[0]->rect, centre = d.find("lCentro")[0]->rect;
    const auto l = wordsIn("lIzquierda"), rt = wordsIn("lDerecha"), c = wordsIn("lCentro"), n = wordsIn("lNota");
    ASSERT_FALSE(l.empty() || rt.empty() || c.empty() || n.empty());
    EXPECT_EQ(textOf(l), "Conciliación año Ñandú");
    EXPECT_EQ(textOf(rt), "Depósito único");
    EXPECT_EQ(textOf(c), "Cheque número 1");
    EXPECT_EQ(textOf(n), note);
    // One point of tolerance; item rectangles in twips are divided by 20 to get points.
    constexpr double pt = 1.0;
    EXPECT_NEAR(l.front().xMin, left.left() / 20.0, pt);
    // For vertically centred text, the middle of the word's box matches the middle of the
    // rectangle.
    EXPECT_NEAR((l.front().yMin + l.front().yMax) / 2, (left.top() + left.height() / 2.0) / 20.0, pt);
    // QRect::right() is left + width − 1, so the rectangle's right edge is right() + 1.
    EXPECT_NEAR(rt.back().xMax, (right.right() + 1) / 20.0, pt);
    EXPECT_NEAR((c.front().xMin + c.back().xMax) / 2, (centre.left() + centre.width() / 2.0) / 20.0, pt);
    // the long note breaks into lines inside its rectangle, from its top-left corner
    const QRect noteRect = d.find("lNota")[0]->rect;
    EXPECT_NEAR(n.front().xMin, noteRect.left() / 20.0, pt);
    EXPECT_NEAR(n.front().yMin, noteRect.top() / 20.0, pt);
    // The last word lies below the first, so the note wrapped onto more than one line.
    EXPECT_GT(n.back().yMin, n.front().yMax);
    for (const PdfWord& w : n)
        EXPECT_LE(w.xMax, (noteRect.right() + 1) / 20.0 + pt) << w.text.toStdString();
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("Conciliación año Ñandú")));

    QByteArray out;
    ASSERT_EQ(runProgram("pdffonts", {path}, &out), 0);
    // pdffonts prints two heading lines before one line per font.
    const QStringList fonts = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 2) << out.constData(); // Arial and Arial bold
    // The three yes columns mean each font is embedded, subset and carries a Unicode map.
    for (const QString& f : fonts)
        EXPECT_TRUE(f.contains(QRegularExpression("CID TrueType +Identity-H +yes +yes +yes"))) << f.toStdString();
    ASSERT_EQ(runProgram("pdfimages", {"-list", path}, &out), 0);
    const QPixmap logo = d.find("Logo")[0]->control->picture;
    ASSERT_FALSE(logo.isNull());
    // pdfimages -list shows image 0 on page 1 with the logo pixmap's own width and height, in RGB.
    EXPECT_TRUE(QString::fromUtf8(out).contains(
        QRegularExpression(QStringLiteral("\\n +1 +0 +image +%1 +%2 +rgb ").arg(logo.width()).arg(logo.height()))))
        << out.constData();
}

TEST_F(Reports, SpreadsheetExportKeepsNumbersDatesAndBold)
{
    REQUIRE_OPENPYXL();
    Report r = movementsReport(movementLines({{7, "1101", 780, 0}, {7, "2101", 0, 780}, {9, "1101", 1500000, 0}}));
    // With the page footer hidden, every row below comes from the report's other bands.
    r.pageFooter.visible = false;
    const Document d = runOk(r);
    const QString path = dir.filePath("reporte.xlsx");
    QString error;
    ASSERT_TRUE(exportSpreadsheet(d, path, &error)) << error.toStdString();
    const QJsonObject book = readWorkbook(path);
    if (qEnvironmentVariableIsSet("SHOW_BOOK"))
        std::cerr << QJsonDocument(book).toJson().toStdString();
    const QJsonObject cells = book["cells"].toObject();
    auto cell = [&](const char* at) { return cells[at].toObject(); };
    // rows by position, one column per left edge: title, company, captions, block, two lines,
    // sums, block, line, sums, total
    EXPECT_EQ(cell("A1")["value"].toString(), "MOVIMIENTOS");
    // The title keeps its bold font, and the 8-point captions are not bold.
    EXPECT_TRUE(cell("A1")["bold"].toBool());
    EXPECT_FALSE(cell("A3")["bold"].toBool());
    // Columns come from the distinct left edges 0, 500, 1300, 2600, 4000, 6000 and 7500, read as A
    // to G, so the company name at 1300 lands in C.
    EXPECT_EQ(cell("C2")["value"].toString(), "Empresa");
    EXPECT_EQ(cell("A3")["value"].toString(), "Numero");
    EXPECT_EQ(cell("A4")["value"].toString(), "1007");
    // Numero is text in the rows, so the block number stays a string.
    EXPECT_EQ(cell("A4")["type"].toString(), "str");
    EXPECT_EQ(cell("C4")["type"].toString(), "datetime");
    EXPECT_EQ(cell("C4")["value"].toString(), "2025-03-08T00:00:00");
    EXPECT_EQ(cell("C4")["format"].toString(), "dd-mmm-yy");
    EXPECT_EQ(cell("D4")["value"].toDouble(), 3500.0);
    EXPECT_EQ(cell("D4")["format"].toString(), "#,##0.00");
    EXPECT_EQ(cell("B5")["value"].toString(), "1101");
    EXPECT_EQ(cell("F5")["value"].toDouble(), 780.0);
    EXPECT_EQ(cell("G6")["value"].toDouble(), 780.0);
    EXPECT_EQ(cell("F7")["value"].toDouble(), 780.0);
    EXPECT_EQ(cell("G7")["value"].toDouble(), 780.0);
    EXPECT_EQ(cell("A8")["value"].toString(), "1009");
    EXPECT_EQ(cell("F9")["value"].toDouble(), 1500000.0);
    EXPECT_EQ(cell("E11")["value"].toString(), "TOTAL:");
    // 780 + 1,500,000.
    EXPECT_EQ(cell("F11")["value"].toDouble(), 1500780.0);
    EXPECT_EQ(cell("F11")["format"].toString(), "#,##0.00");
    // Rows 1 to 11 as listed above, and nothing after the total.
    EXPECT_EQ(book["rows"].toInt(), 11);
}

// A report field bound to a document number of 18 digits goes into the workbook as the exact
// text the page shows, not as a number that shows other digits.
TEST_F(Reports, SpreadsheetExportWritesLongDocumentNumbersAsText)
{
    REQUIRE_OPENPYXL();
    auto rows = movementLines({{7, "1101", 780, 0}, {8, "2101", 0, 780}});
    // 18 digits go beyond 2^53, the largest whole number a double holds exactly in every case, so
    // as a number the workbook would show other digits.
    rows->rows[0][1] = QVariant(qint64(123456789012345678));
    rows->rows[1][1] = QVariant(qint64(1008));
    Report r = movementsReport(rows);
    r.pageFooter.visible = false;
    const Document d = runOk(r);
    EXPECT_EQ(d.texts("Field5"), QStringList({"123456789012345678", "1008"}));
    const QString path = dir.filePath("largos.xlsx");
    QString error;
    ASSERT_TRUE(exportSpreadsheet(d, path, &error)) << error.toStdString();
    const QJsonObject cells = readWorkbook(path)["cells"].toObject();
    EXPECT_EQ(cells["A4"].toObject()["type"].toString(), "str");
    EXPECT_EQ(cells["A4"].toObject()["value"].toString(), "123456789012345678");
    // the second block's number, a short one, stays a number
    QStringList shortOnes;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toObject()["type"].toString() == "int" && it.value().toObject()["value"].toInt() == 1008)
            shortOnes << it.key();
    // Rows 1 to 3 are the headers and 4 to 6 the first block, so the second block's number is in
    // row 7.
    EXPECT_EQ(shortOnes, QStringList({"A7"}));
}
