// The pending-movements report laid out against a fresh demo company: its blocks, lines and sums,
// the account-code mask, page n of m, no rows, and the PDF as poppler reads it.
#include "platform/readers.h"
#include "companydb/clock.h"
#include "support/fixtures.h"

#include "base/appcontext.h"
#include "base/formats.h"
#include "base/logos.h"
#include "base/values.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportpainter.h"
#include "reports/arMovimientosP.h"
#include "reportparts/reportparts.h"

#include <QImage>
#include <QRegularExpression>
#include <cmath>

using namespace rpt;

namespace {

// One movement's block as laid out: its header fields, its lines' account codes, its sums.
struct Block {
    QStringList header; // Field1 ... Field8
    QStringList codes;  // fCuenta of each line
    QStringList names;  // Field9 of each line
    QStringList sums;   // Field14, Field15
};

// Walks every item of every page in order and groups them by movement: each Field1 opens a new
// Block, and later items are added to the last block, so a block that spills onto the next page
// stays one block.
std::vector<Block> blocksOf(const Document& d)
{
    std::vector<Block> blocks;
    for (const Page& p : d.pages)
        for (const Item& i : p.items) {
            const QString n = i.name();
            // The block is opened before this same item is sorted below, so Field1 becomes
            // header[0] and header keeps the Field1 to Field8 order.
            if (n == u"Field1")
                blocks.emplace_back();
            // Page-header items before the first Field1 are dropped. Header and footer items of
            // later pages do reach the current block, but none of the branches below matches them:
            // their sections are not ghMov, and Field20 to Field22 are not named in them.
            if (blocks.empty())
                continue;
            Block& b = blocks.back();
            // The section test matters because Field9 to Field15 also start with "Field"; without
            // it, detail and sum fields would pile into header.
            if (i.sectionName() == u"ghMov" && n.startsWith(u"Field"))
                b.header << i.text;
            else if (n == u"fCuenta")
                b.codes << i.text;
            else if (n == u"Field9")
                b.names << i.text;
            else if (n == u"Field14" || n == u"Field15")
                b.sums << i.text;
        }
    return blocks;
}

} // namespace

class PendingMovementsReport : public CompanyTest {
protected:
    // The corporate name and logo index 4 are what HeadingsAndFooterOfEveryPage expects in NomCorp
    // and LogCorp.
    void SetUp() override
    {
        CompanyTest::SetUp();
        AppContext& c = appContext();
        c.corporateName = "Distribuidora La Ceiba, S.A.";
        c.logoIndex = 4;
    }
    // Builds the report, fills it from the application context, runs it into a Document and checks
    // that the command log holds exactly the single procedure call.
    Document runReport()
    {
        Report r = reports::arMovimientosP();
        reports::fillFromContext(r, reports::kPendingMovementsCall);
        Document d;
        EXPECT_TRUE(run(r, &d));
        EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='18'"}));
        return d;
    }
};

TEST_F(PendingMovementsReport, ABlockPerPendingMovementWithItsLinesAndSumsAsTheDatabaseHasThem)
{
    const Document d = runReport();
    const std::vector<Block> blocks = blocksOf(d);

    // what the database holds: every pending movement, its lines in the accounting currency
    const cdb::Result movements = sql("SELECT IdTabla, Numero, TasaConta FROM BancosMovimientos WHERE Estado = 'P' ORDER BY IdTabla");
    // Blocks and database rows are paired by position, which relies on the report's group column
    // IdTabla giving the same order as ORDER BY IdTabla.
    ASSERT_EQ(blocks.size(), movements.rows.size());
    int threeLines = 0;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const QVariantList& m = movements.rows[k];
        const Block& b = blocks[k];
        SCOPED_TRACE(testing::Message() << "movement " << m[0].toLongLong());
        ASSERT_EQ(b.header.size(), 8);
        // header[4] is Field5, which is bound to Numero.
        EXPECT_EQ(b.header[4], m[1].toString());
        const cdb::Result lines =
            sql(QStringLiteral("SELECT IdCuenta, Debe, Haber FROM BancosMovimientosDiario WHERE IdMovimiento = %1 ORDER BY IdTabla").arg(m[0].toLongLong()));
        // A movement without lines still prints one detail line, so 0 lines gives 1 code and 3
        // lines give 3.
        ASSERT_EQ(b.codes.size(), std::max<qsizetype>(1, lines.rows.size()));
        qint64 debe = 0, haber = 0;
        for (std::size_t l = 0; l < lines.rows.size(); ++l) {
            EXPECT_EQ(b.codes[l], formatAccount(lines.rows[l][0].toString(), "#-#-##-###"));
            // Each amount times the movement's TasaConta is rounded to a whole number before it is
            // added, so the expected sums carry no floating drift. For example, 1125000.4 becomes
            // 1125000, and dividing by 10000 gives 112.50.
            debe += std::llround(lines.rows[l][1].toDouble() * m[2].toDouble());
            haber += std::llround(lines.rows[l][2].toDouble() * m[2].toDouble());
        }
        // one pair of sums per block, equal to the database's
        EXPECT_EQ(b.sums, QStringList({fmtMoney(debe / 10000.0), fmtMoney(haber / 10000.0)}));
        // Counting three-line movements proves that blocks with several lines were actually
        // exercised, not only single-line ones.
        if (lines.rows.size() == 3)
            ++threeLines;
    }
    EXPECT_GT(threeLines, 0) << "the demo has pending movements with three lines";
    // The mask #-#-##-### splits a seven-digit code such as 1102001 into 1-1-02-001.
    EXPECT_TRUE(d.texts("fCuenta").contains("1-1-02-001")); // Clientes Locales in the company's format

    // the first block in full, as the call answers it
    const cdb::Result first = db("Exec cdxGetBancosMovimientos @Opcion='18'");
    // Calling the procedure directly gives the first row the report laid out; col looks up a
    // column of that row by name.
    const QVariantList& row = first.rows.front();
    auto col = [&](const char* c) { return row[first.column(QString::fromLatin1(c))]; };
    // The expected header uses the same columns and formats that the layout test binds to Field1
    // to Field8: Fecha as dd-mmm-yy and TasaConta with four decimals.
    EXPECT_EQ(blocks[0].header, QStringList({col("Banco").toString(), col("Cuenta").toString(), col("IdMoneda").toString(),
                                             col("Descripcion").toString(), col("Numero").toString(),
                                             formatValue(col("Fecha"), "dd-mmm-yy"),
                                             fmtMoney(col("Valor").toDouble()), formatNumber(col("TasaConta").toDouble(), "#,##0.0000")}));
    EXPECT_EQ(blocks[0].names.front(), col("CuentaConta").toString());
    EXPECT_EQ(d.texts("Field10").front(), col("CCosto").toString());
}

TEST_F(PendingMovementsReport, EveryControlOfTheLayoutInItsSection)
{
    const Report r = reports::arMovimientosP();
    EXPECT_EQ(r.page.size, QPageSize::Letter);
    EXPECT_FALSE(r.page.landscape);
    // The margins are 360 twips each. Letter is 8.5 in, or 12240 twips, wide; minus 720 twips that
    // leaves 11520, which is 8 × 1440.
    EXPECT_EQ(QList<int>({r.page.left, r.page.top, r.page.right, r.page.bottom}), QList<int>({360, 360, 360, 360}));
    EXPECT_EQ(r.page.printWidth(), 8 * 1440);
    ASSERT_EQ(r.groups.size(), 1u);
    // The single group on IdTabla is what gives each movement its own ghMov header and gfMov
    // footer.
    EXPECT_EQ(r.groups[0].column, "IdTabla");
    const struct {
        const char* section;
        QStringList controls;
    } layout[] = {
        {"PageHeader", {"LogCorp", "NomCorp", "lReporte", "lRango", "lRango2", "Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7",
                        "Label8", "Line1"}},
        {"ghMov", {"Field1", "Field2", "Field3", "Field4", "Field5", "Field6", "Field7", "Field8", "Label9", "Label10", "Label11", "Label12", "Line2"}},
        {"Detail", {"fCuenta", "Field9", "Field10", "Field11", "Field12"}},
        {"gfMov", {"Line9", "Field14", "Field15"}},
        {"PageFooter", {"Image1", "Label20", "Label21", "Field20", "Label22", "Field21", "Line8", "Field22", "lUsuario"}},
    };
    Report copy = r;
    for (const auto& l : layout) {
        const Section* s = copy.section(QString::fromLatin1(l.section));
        ASSERT_NE(s, nullptr) << l.section;
        QStringList names;
        for (const Control& c : s->controls)
            names << c.name;
        QStringList expected = l.controls;
        // Both lists are sorted, so the check covers which controls are in the section and ignores
        // their order.
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected) << l.section;
    }
    EXPECT_TRUE(copy.reportHeader.controls.empty() && copy.reportFooter.controls.empty());
    // Each triple is control, bound column and format; an empty format means the control must have
    // none.
    const char* columns[][3] = {{"Field1", "Banco", ""},          {"Field2", "Cuenta", ""},        {"Field3", "IdMoneda", ""},
                                {"Field4", "Descripcion", ""},    {"Field5", "Numero", ""},        {"Field6", "Fecha", "dd-mmm-yy"},
                                {"Field7", "Valor", "#,##0.00"},  {"Field8", "TasaConta", "#,##0.0000"}, {"fCuenta", "IdCuenta", ""},
                                {"Field9", "CuentaConta", ""},    {"Field10", "CCosto", ""},       {"Field11", "Debe", "#,##0.00"},
                                {"Field12", "Haber", "#,##0.00"}, {"Field14", "Debe", "#,##0.00"}, {"Field15", "Haber", "#,##0.00"},
                                {"Field22", "REPORTDATE", "dd-MMM-yyyy   HH:MM:SS"}};
    for (const auto& c : columns) {
        const Control* f = r.control(QString::fromLatin1(c[0]));
        ASSERT_NE(f, nullptr) << c[0];
        EXPECT_EQ(f->column, c[1]) << c[0];
        EXPECT_EQ(f->format, c[2]) << c[0];
    }
    // Field14 sits in gfMov as a Sum, so it totals Debe over one group's lines.
    EXPECT_EQ(r.control("Field14")->kind, ControlKind::Sum);
    EXPECT_EQ(r.control("Field20")->kind, ControlKind::PageNumber);
    EXPECT_EQ(r.control("Field21")->kind, ControlKind::PageCount);
    // lRango and lRango2 are designed but hidden, which is why HeadingsAndFooterOfEveryPage finds
    // neither of them printed.
    EXPECT_FALSE(r.control("lRango")->visible || r.control("lRango2")->visible);
    EXPECT_EQ(r.control("lRango")->text, "AL:");
    EXPECT_EQ(r.control("lRango2")->text, "DATOS EXPRESADOS EN MONEDA LOCAL");
}

TEST_F(PendingMovementsReport, HeadingsAndFooterOfEveryPage)
{
    const Document d = runReport();
    // Asserted first because pages is used below to size the expected lists; zero pages would make
    // every per-page list empty and pass trivially.
    ASSERT_GE(d.pageCount(), 1);
    const int pages = d.pageCount();
    EXPECT_EQ(d.texts("NomCorp"), QStringList(pages, "Distribuidora La Ceiba, S.A."));
    EXPECT_EQ(d.texts("lReporte"), QStringList(pages, "DETALLE DE MOVIMIENTOS BANCARIOS PENDIENTES DE APLICAR"));
    QStringList captions;
    for (int i = 1; i <= 8; ++i)
        captions += d.texts(QStringLiteral("Label%1").arg(i), 1);
    EXPECT_EQ(captions, QStringList({"Banco", "Cuenta", "Moneda", "Transaccion", "Numero", "Fecha", "Monto", "Tasa Conta"}));
    EXPECT_TRUE(d.find("lRango").empty() && d.find("lRango2").empty()); // designed, never printed
    EXPECT_EQ(d.find("LogCorp", 1).front()->control->picture.toImage(), builtInLogos()[4].toImage());
    EXPECT_EQ(d.texts("lUsuario", 1), QStringList({"demo"}));
    EXPECT_EQ(d.texts("Label20", 1), QStringList({reports::footerText()}));
    EXPECT_FALSE(d.find("Image1", 1).front()->control->picture.isNull());
    // The pattern follows Field22's format: two-digit day, three lowercase month letters,
    // four-digit year, three spaces, then the time.
    EXPECT_TRUE(QRegularExpression("^\\d\\d-[a-z]{3}-\\d{4}   \\d\\d:\\d\\d:\\d\\d$").match(d.texts("Field22", 1).value(0)).hasMatch())
        << d.texts("Field22", 1).value(0).toStdString();
    // captions of the lines, once per block
    EXPECT_EQ(d.texts("Label11").size(), d.texts("Field14").size());
    EXPECT_EQ(d.texts("Label11").front(), "Debe");
}

TEST_F(PendingMovementsReport, PageNOfMOnSeveralPages)
{
    // forty more pending movements, still without lines: one block with an empty line each
    for (int n = 1; n <= 40; ++n)
        db(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01', @IdTipoTransaccion=4,@IdBancoCuenta=3,@IdMoneda='GTQ',@Numero=%1,"
                          "@Fecha='%2',@IdUsuario='demo'")
               .arg(770000 + n)
               .arg(cdb::today().toString(Qt::ISODate)));
    const Document d = runReport();
    const int pages = d.pageCount();
    // At least three pages, so that page numbering is checked beyond a simple first and last page.
    ASSERT_GE(pages, 3);
    QStringList numbers;
    for (int p = 1; p <= pages; ++p)
        numbers << QString::number(p);
    EXPECT_EQ(d.texts("Field20"), numbers);
    EXPECT_EQ(d.texts("Field21"), QStringList(pages, QString::number(pages)));
    EXPECT_EQ(d.texts("Label21"), QStringList(pages, "PAGINA:"));
    EXPECT_EQ(d.texts("Label22"), QStringList(pages, "DE:"));
    // The page header repeats once on every page, not once per report.
    for (int p = 1; p <= pages; ++p)
        EXPECT_EQ(d.texts("lReporte", p).size(), 1) << p;
    // a block header never ends a page: its first line is on the same page
    for (int p = 1; p <= pages; ++p) {
        // Compares the last block header on the page with the last detail line; a header stranded
        // at the page foot would have no line below it.
        if (!d.find("Field1", p).empty())
            EXPECT_GT(d.find("fCuenta", p).back()->rect.top(), d.find("Field1", p).back()->rect.top()) << p;
    }
    // the movements without lines: an empty line, sums of zero
    const std::vector<Block> blocks = blocksOf(d);
    // Movement 770040 was inserted last, so it has the highest IdTabla and the last block; with no
    // lines it prints one blank line and zero sums.
    EXPECT_EQ(blocks.back().codes, QStringList({""}));
    EXPECT_EQ(blocks.back().sums, QStringList({"0.00", "0.00"}));
    EXPECT_EQ(blocks.back().header[4], "770040");
}

TEST_F(PendingMovementsReport, ACompanyWithoutAnAccountMaskPrintsNoCodes)
{
    appContext().accountMask.clear();
    const Document d = runReport();
    const QStringList codes = d.texts("fCuenta");
    ASSERT_FALSE(codes.isEmpty());
    // Every line still prints, with an empty code in place of the formatted one.
    EXPECT_EQ(codes, QStringList(codes.size(), QString()));
    EXPECT_FALSE(d.texts("Field9").front().isEmpty()); // the names still print
}

TEST_F(PendingMovementsReport, ACodeThatDoesNotFitTheMaskPrintsError)
{
    // A mask with only three digit places cannot hold the demo's longer codes, so formatting gives
    // the text Error.
    appContext().accountMask = "#-##";
    const QStringList codes = runReport().texts("fCuenta");
    ASSERT_FALSE(codes.isEmpty());
    EXPECT_EQ(codes.front(), "Error");
}

TEST_F(PendingMovementsReport, NoPendingMovementsPrintsOnlyThePageHeaderAndFooter)
{
    // With no movement left in state P, the procedure returns no rows.
    sql("UPDATE BancosMovimientos SET Estado = 'R' WHERE Estado = 'P'");
    const Document d = runReport();
    ASSERT_EQ(d.pageCount(), 1);
    QSet<QString> sections;
    for (const Item& i : d.pages[0].items)
        sections.insert(i.sectionName());
    // Only the page header and footer are laid out; no group or detail section prints.
    EXPECT_EQ(sections, QSet<QString>({"PageHeader", "PageFooter"}));
    EXPECT_EQ(d.texts("Field20"), QStringList({"1"}));
    EXPECT_EQ(d.texts("Field21"), QStringList({"1"}));
}

TEST_F(PendingMovementsReport, ThePdfReadsBack)
{
    REQUIRE_PDFTOTEXT();
    const Document d = runReport();
    const QString path = dir.filePath("pendientes.pdf");
    QString error;
    ASSERT_TRUE(writePdf(d, path, &error)) << error.toStdString();
    const QString text = pdfText(path);
    // Centro Costo is checked only here. The code and sum are taken from the document, so the PDF
    // is compared with what was actually laid out.
    for (const QString& expected : {QString("Distribuidora La Ceiba, S.A."), QString("DETALLE DE MOVIMIENTOS BANCARIOS PENDIENTES DE APLICAR"),
                                    QString("Tasa Conta"), QString("Centro Costo"), d.texts("fCuenta").front(), d.texts("Field14").front(),
                                    QString("PAGINA:"), QString("DE:"), QString("demo"), reports::footerText()})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // pdftotext ends each page with a form feed, so the number of form feeds equals the page
    // count.
    EXPECT_EQ(text.count(u'\f'), d.pageCount());
}
