// The check with its voucher on the report engine: the six check items where a format puts them,
// the summary box, the journal lines with their totals, and what happens without a check; and
// the sample check of the format editor, made of values of its own.
#include "checks/arChequeVoucher.h"
#include "companydb/clock.h"
#include "checks/checkvoucher.h"
#include "checks/words.h"
#include "companydb/database.h"
#include "base/appcontext.h"
#include "base/formats.h"
#include "platform/readers.h"
#include "platform/report/reportpreview.h"
#include "support/fixtures.h"

#include <QDate>

namespace {

const rpt::Item* only(const rpt::Document& d, const QString& control)
{
    const auto items = d.find(control);
    EXPECT_EQ(items.size(), 1u) << control.toStdString();
    return items.empty() ? nullptr : items.front();
}

} // namespace

class Voucher : public CompanyTest {
protected:
    rpt::Document run(qint64 movement, qint64 format)
    {
        rpt::Report r;
        EXPECT_TRUE(checkVoucherReport(movement, format, &r));
        rpt::Document d;
        EXPECT_TRUE(rpt::run(r, &d));
        return d;
    }
    static bool checkVoucherReport(qint64 movement, qint64 format, rpt::Report* r) { return checks::checkVoucherReport(movement, format, r); }
};

TEST_F(Voucher, TheFormatPlacesTheSixItemsFromThePapersEdges)
{
    const rpt::Document d = run(63534, 14);
    ASSERT_EQ(d.pageCount(), 1);
    // format 14: inches from the paper's corner (X, Y) and the size in points
    const struct {
        const char* control;
        double x, y, size;
        QString text;
    } items[] = {
        {"txtLugarFecha", 3.5, 0.9, 10, voucherPlaceDate(cdb::today().addDays(-2))},
        {"fldTotal", 6.6, 0.9, 11, "12,345.67"},
        {"txtConverse", 1.0, 1.75, 9, "DOCE MIL TRESCIENTOS CUARENTA Y CINCO CON 67/100"},
        {"fldNombreCheque", 1.2, 1.35, 10, QString::fromUtf8("Servicios Técnicos Maya")},
        {"txtNoNegociable", 1.0, 2.3, 8, "** NO NEGOCIABLE **"},
        {"fldNumero", 6.6, 0.55, 10, sql("SELECT Numero FROM BancosMovimientos WHERE IdTabla = 63534").rows[0][0].toString()},
    };
    for (const auto& i : items) {
        const rpt::Item* it = only(d, i.control);
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->rect.topLeft(), QPoint(qRound(i.x * 1440), qRound(i.y * 1440))) << i.control;
        EXPECT_EQ(it->control->font.pointSizeF(), i.size) << i.control;
        EXPECT_EQ(it->text, i.text) << i.control;
    }
    // the summary box repeats the check, wherever its items went
    EXPECT_EQ(only(d, "Field15")->text, only(d, "fldNumero")->text);
    EXPECT_EQ(only(d, "Field14")->text, "12,345.67");
    EXPECT_EQ(only(d, "Field16")->text, QString::fromUtf8("Servicios Técnicos Maya"));
    EXPECT_EQ(only(d, "Field8")->text, "Banco Industrial del Norte");
    EXPECT_EQ(only(d, "txtFecha")->text, fmtDate(cdb::today().addDays(-2)));
    EXPECT_EQ(only(d, "Field13")->text, QString::fromUtf8("Mantenimiento de equipo de cómputo, factura No. 4521"));
    EXPECT_EQ(only(d, "Shape2")->rect, QRect(720 + 90, 720 + 3690, 9180, 1980));

    // the headings once, a row per journal line showing only its debit or its credit, the totals once
    EXPECT_EQ(d.find("Label8").size(), 1u);
    EXPECT_EQ(d.texts("fCuenta"), QStringList({"1101002", "5101003", "5101003"}));
    EXPECT_EQ(d.texts("fDebe"), QStringList({"0.00", "7,000.00", "5,345.67"}));
    const auto debe = d.find("fDebe");
    const auto haber = d.find("fHaber");
    ASSERT_EQ(debe.size(), 3u);
    ASSERT_EQ(haber.size(), 3u);
    EXPECT_EQ(debe[0]->foreColor, QColor(Qt::white));
    EXPECT_EQ(haber[0]->foreColor, QColor(Qt::black));
    EXPECT_EQ(debe[1]->foreColor, QColor(Qt::black));
    EXPECT_EQ(haber[1]->foreColor, QColor(Qt::white));
    EXPECT_EQ(only(d, "Field5")->text, "12,345.67");
    EXPECT_EQ(only(d, "Field6")->text, "12,345.67");
    EXPECT_EQ(d.find("Line4").size(), 1u);
}

TEST_F(Voucher, ItemsOfTheLayoutTheMarkAndTheWords)
{
    // without a format every item stays where the layout puts it
    rpt::Document d = run(63534, 0);
    EXPECT_EQ(only(d, "txtLugarFecha")->rect.topLeft(), QPoint(720 + 1440, 720 + 1170));
    EXPECT_EQ(only(d, "fldNumero")->rect.topLeft(), QPoint(720 + 7560, 720 + 450));

    // an item at half an inch from both edges is at the section's corner; other item numbers are skipped
    sql("INSERT INTO BancosFormatosParametros (IdParametro, Detalle) VALUES (7, 'Otro')");
    sql("INSERT INTO BancosFormatosDet (IdFormato, IdParametro, X, Y, F) VALUES (14, 7, 3, 3, 30)");
    sql("UPDATE BancosFormatosDet SET X = 0.5, Y = 0.5, F = 0 WHERE IdFormato = 14 AND IdParametro = 2");
    d = run(63534, 14);
    EXPECT_EQ(only(d, "fldTotal")->rect.topLeft(), QPoint(720, 720));
    EXPECT_EQ(only(d, "fldTotal")->control->font.pointSizeF(), 10); // a size of 0 keeps the layout's
    // an item never placed (X, Y and size all 0, as a new format starts) stays where the layout puts it
    sql("UPDATE BancosFormatosDet SET X = 0, Y = 0, F = 0 WHERE IdFormato = 14 AND IdParametro = 6");
    d = run(63534, 14);
    EXPECT_EQ(only(d, "fldNumero")->rect.topLeft(), QPoint(720 + 7560, 720 + 450));
    EXPECT_EQ(only(d, "fldTotal")->rect.topLeft(), QPoint(720, 720));

    // "N" hides the mark; 1,500,000.00 in words
    sql("UPDATE BancosMovimientos SET NoNegociable = 'N', Total = 15000000000 WHERE IdTabla = 63534");
    d = run(63534, 14);
    EXPECT_TRUE(d.find("txtNoNegociable").empty());
    EXPECT_EQ(only(d, "txtConverse")->text, "UN MILLON QUINIENTOS MIL CON 00/100");
    EXPECT_EQ(only(d, "fldTotal")->text, "1,500,000.00");
}

TEST_F(Voucher, WithoutTheCheckThereIsAMessageAndNoPreview)
{
    takeCommands();
    EXPECT_EQ(checks::printCheckVoucher(99999999, 14), nullptr);
    EXPECT_EQ(messages.texts(), QStringList({"No existe el cheque del movimiento 99999999; no hay nada que imprimir."}));
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='27', @IdTabla=99999999"}));
    EXPECT_EQ(findWindow("arChequeVoucher"), nullptr);
}

TEST_F(Voucher, ThePreviewWritesTheCheckToPdf)
{
    REQUIRE_PDFTOTEXT();
    QWidget* w = checks::printCheckVoucher(63534, 14);
    auto* preview = qobject_cast<rpt::ReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "Cheque y Voucher");
    const QString pdf = dir.filePath("voucher.pdf");
    ASSERT_TRUE(preview->writePdfTo(pdf));
    const QString text = pdfText(pdf);
    for (const char* s : {"DOCE MIL TRESCIENTOS CUARENTA Y CINCO CON 67/100", "** NO NEGOCIABLE **", "Información del Receptor", "12,345.67",
                          "Concepto:", "No. De Identificación:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    const auto words = pdfWords(pdf);
    // the place and date at 3.5 x 0.9 inches from the paper's corner, ending before the amount beside it
    const PdfWord* first = nullptr;
    for (const PdfWord& word : words)
        if (word.text == "GUATEMALA")
            first = &word;
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->xMin, 3.5 * 72, 2 * kPointsPerMm);
    EXPECT_NEAR(first->yMin, 0.9 * 72, 3 * kPointsPerMm); // the text is centred in its 270-twip box
    double lineEnd = 0, amountStart = 1e9;
    for (const PdfWord& word : words) {
        if (std::abs(word.yMin - first->yMin) < 3 * kPointsPerMm && word.xMin < 6.6 * 72 - kPointsPerMm)
            lineEnd = std::max(lineEnd, word.xMax);
        if (word.text == "12,345.67" && word.yMin < 1.2 * 72)
            amountStart = std::min(amountStart, word.xMin);
    }
    EXPECT_NEAR(amountStart, 6.6 * 72, 2 * kPointsPerMm);
    EXPECT_LT(lineEnd, amountStart);
    preview->close();
}

// The sample check: its own payee, amount, remark and lines, today's date, always not negotiable,
// its items where the format puts them, as a movement's check; no movement is read.
TEST_F(Voucher, TheSampleCheckIsMadeOfItsOwnValues)
{
    // the demo's check 63534 made negotiable: the sample still carries the mark, and none of its values
    sql("UPDATE BancosMovimientos SET NoNegociable = 'N' WHERE IdTabla = 63534");
    takeCommands();
    rpt::Report r;
    ASSERT_TRUE(checks::sampleCheckReport(14, &r));
    rpt::Document d;
    ASSERT_TRUE(rpt::run(r, &d));
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='28', @IdTabla=14"}));
    ASSERT_EQ(d.pageCount(), 1);
    const QDate today = cdb::today();
    const struct {
        const char* control;
        double x, y, size;
        QString text;
    } items[] = {
        {"txtLugarFecha", 3.5, 0.9, 10, voucherPlaceDate(today)},
        {"fldTotal", 6.6, 0.9, 11, "12,345.67"},
        {"txtConverse", 1.0, 1.75, 9, "DOCE MIL TRESCIENTOS CUARENTA Y CINCO CON 67/100"},
        {"fldNombreCheque", 1.2, 1.35, 10, "NOMBRE DEL BENEFICIARIO"},
        {"txtNoNegociable", 1.0, 2.3, 8, "** NO NEGOCIABLE **"},
        {"fldNumero", 6.6, 0.55, 10, "000000"},
    };
    for (const auto& i : items) {
        const rpt::Item* it = only(d, i.control);
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->rect.topLeft(), QPoint(qRound(i.x * 1440), qRound(i.y * 1440))) << i.control;
        EXPECT_EQ(it->control->font.pointSizeF(), i.size) << i.control;
        EXPECT_EQ(it->text, i.text) << i.control;
    }
    EXPECT_EQ(only(d, "txtFecha")->text, fmtDate(today));
    EXPECT_EQ(only(d, "Field8")->text, "BANCO DE MUESTRA");
    EXPECT_EQ(only(d, "Field14")->text, "12,345.67");
    EXPECT_EQ(only(d, "Field16")->text, "NOMBRE DEL BENEFICIARIO");
    EXPECT_EQ(only(d, "Field13")->text, "CHEQUE DE MUESTRA PARA ALINEAR EL FORMATO DE IMPRESION, SIN VALOR");
    // two journal lines, one debit and one credit, and their totals
    EXPECT_EQ(d.texts("fCuenta"), QStringList({"0000001", "0000002"}));
    EXPECT_EQ(d.texts("Field4"), QStringList({"CUENTA DE GASTOS", "CUENTA DE BANCOS"}));
    EXPECT_EQ(d.texts("fDebe"), QStringList({"12,345.67", "0.00"}));
    EXPECT_EQ(d.texts("fHaber"), QStringList({"0.00", "12,345.67"}));
    EXPECT_EQ(only(d, "Field5")->text, "12,345.67");
    EXPECT_EQ(only(d, "Field6")->text, "12,345.67");

    // without a format the items stay where the layout puts them, and no call is made at all
    ASSERT_TRUE(checks::sampleCheckReport(0, &r));
    ASSERT_TRUE(rpt::run(r, &d));
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_EQ(only(d, "txtLugarFecha")->rect.topLeft(), QPoint(720 + 1440, 720 + 1170));
    EXPECT_EQ(d.texts("txtNoNegociable"), QStringList({"** NO NEGOCIABLE **"}));
}

// A company made without the demo has not one movement: the sample prints there too.
TEST_F(Voucher, TheSamplePrintsInACompanyWithoutMovements)
{
    REQUIRE_PDFTOTEXT();
    const QString blank = dir.filePath("nueva.cbdb");
    cdb::Database::CreateOptions o; // as `caldora-companydb init` makes it, without --demo
    o.adminPassword = "admin";
    QString e;
    ASSERT_TRUE(cdb::Database::create(blank, o, &e)) << e.toStdString();
    appContext().connectionString = connectionStringFor(blank);
    QWidget* w = checks::printSampleCheck(1); // no such format yet: the layout as it stands
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    auto* preview = qobject_cast<rpt::ReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    const QString pdf = dir.filePath("muestra.pdf");
    ASSERT_TRUE(preview->writePdfTo(pdf));
    const QString text = pdfText(pdf);
    for (const char* s : {"** NO NEGOCIABLE **", "NOMBRE DEL BENEFICIARIO", "DOCE MIL TRESCIENTOS CUARENTA Y CINCO CON 67/100",
                          "CUENTA DE GASTOS", "CUENTA DE BANCOS"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(voucherPlaceDate(cdb::today()))) << text.toStdString();
    preview->close();
}
