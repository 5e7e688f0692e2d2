// The account statement window: its choices and checks, the report with its running balance and
// alternating rows, the preview's "Excel" tool, and the workbook of "Exportar" read back by openpyxl.
#include "helpers.h"
#include "companydb/clock.h"
#include "platform/readers.h"

#include "app/frmMenu.h"
#include "app/screens.h"
#include "platform/report/reportpreview.h"
#include "reports/frmRep_EstadoCuenta.h"
#include "reports/queries.h"
#include "reports/statementbook.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>

// Fixture that opens the statement window before each test and, after it, closes any report
// preview still open so that the next test's preview() cannot find one left over.
class StatementWindow : public ReportsTest {
protected:
    // Set to nullptr by the test that closes the window with cSalida.
    frmRep_EstadoCuenta* w = nullptr;

    void SetUp() override
    {
        ReportsTest::SetUp();
        w = static_cast<frmRep_EstadoCuenta*>(openEstadoCuenta());
        // Every action in these tests is followed by settle() before anything is checked.
        openChild(nullptr, w);
        settle();
    }
    void TearDown() override
    {
        // A preview left open would be found by the next test's preview() lookup under the same
        // object name.
        if (auto* p = findWindow("arEstadoCuenta"))
            p->close();
        settle();
        ReportsTest::TearDown();
    }
    // February 2025 of the test's account: 749.50 carried in, four movements that count.
    void february()
    {
        // Amounts are in ten-thousandths: 10000000 is 1,000.00 and 2505000 is 250.50, so these two
        // January rows make the 749.50 carried in; 9003 ("P") and 9004 ("A") add nothing to it.
        add({9001, DEP, 501, {2025, 1, 10}, 10000000});
        add({9002, CHQ, 502, {2025, 1, 15}, 2505000, "R", "Proveedor Uno"});
        add({9003, DEP, 503, {2025, 1, 20}, 999900, "P"});
        add({9004, CHQ, 504, {2025, 1, 25}, 5000000, "A"});
        // First counted row: 749.50 + 300.00 = 1,049.50.
        add({9005, DEP, 511, {2025, 2, 1}, 3000000, "R", "", "Cobros del día"});
        // 100 is 0.01, a credit: 1,049.50 + 0.01 = 1,049.51.
        add({9006, NC, 512, {2025, 2, 1}, 100});
        // 12002500 is 1,200.25, a debit: 1,049.51 - 1,200.25 = -150.74.
        add({9007, CHQ, 513, {2025, 2, 10}, 12002500, "R", "Proveedor Uno", "Pago de factura"});
        // This "A" row and the "P" row of 15 February do not appear in the report, so the balance
        // skips them.
        add({9008, DEP, 514, {2025, 2, 12}, 4000000, "A"});
        add({9009, DEP, 515, {2025, 2, 15}, 7770000, "P"});
        // 10000 is 1.00, a debit: -150.74 - 1.00 = -151.74, the last balance.
        add({9011, ND, 517, {2025, 2, 28}, 10000});
        // kAccount is sent to the database as @IdBancoCuenta=6.
        choose(kAccount, {2025, 2, 1}, {2025, 2, 28});
    }
    // With account 0 the combo is left untouched, so the previous choice stays. The queued
    // commands and messages are dropped so that a test sees only what its own click produces.
    void choose(int account, const QDate& from, const QDate& to)
    {
        if (account)
            ASSERT_TRUE(w->IdBancoCuenta->chooseKey(QString::number(account)));
        w->FechaInicial->setDate(from);
        w->FechaFinal->setDate(to);
        takeCommands();
        messages.clear();
    }
    // Null when no preview is open, including after the preview has closed itself.
    rpt::ReportPreview* preview() { return qobject_cast<rpt::ReportPreview*>(findWindow("arEstadoCuenta")); }
    // Queues the name as the answer to the next file dialog, then clicks cExcel. The name returned
    // is the one chosen, not the written path, which may gain ".xlsx".
    QString exportTo(const QString& chosen)
    {
        messages.files.push_back(chosen);
        w->cExcel->click();
        settle();
        return chosen;
    }
};

TEST_F(StatementWindow, OpensWithTheMonthSoFar)
{
    const QDate today = cdb::today();
    EXPECT_EQ(w->windowTitle(), "Estado de Cuenta");
    // Equal minimum and maximum sizes mean the window has a fixed size.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    // Opening the window runs only the account catalog query.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='11'"}));
    EXPECT_EQ(w->IdBancoCuenta->count(), 6);
    EXPECT_EQ(w->IdBancoCuenta->itemText(0), QString::fromUtf8("Banco de Crédito Internacional - 900-000001-0 GTQ"));
    // No account is chosen at first: the index is -1 and the tag is empty.
    EXPECT_EQ(w->IdBancoCuenta->currentIndex(), -1);
    EXPECT_TRUE(w->IdBancoCuenta->tag().isEmpty());
    EXPECT_EQ(w->FechaInicial->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(w->FechaFinal->date(), today);
    EXPECT_EQ(w->FechaInicial->displayFormat(), "dd-MMM-yyyy");
    // Placeholder text of the progress label before any export.
    EXPECT_EQ(w->lblExport->text(), "x de xxxxx");
    // Seven steps come back to IdBancoCuenta, so the tab order is a closed loop of six controls.
    EXPECT_EQ(tabWalk(w, 7), QStringList({"IdBancoCuenta", "FechaInicial", "FechaFinal", "cImprimir", "cExcel", "cSalida", "IdBancoCuenta"}));
    w->cSalida->click();
    settle();
    EXPECT_EQ(findWindow("frmRep_EstadoCuenta"), nullptr);
    // The window is closed, so the pointer is cleared.
    w = nullptr;
}

TEST_F(StatementWindow, BothOutputsCheckTheDatesThenTheAccount)
{
    const QDate today = cdb::today();
    // The first two cases show that the date check comes first, with or without an account. The
    // third has valid dates and no account.
    const struct {
        int account;
        QDate from, to;
        const char* message;
    } cases[] = {
        {0, today, today.addDays(-1), "La fecha final debe ser mayor o igual a la inicial"},
        {kAccount, today, today.addDays(-1), "La fecha final debe ser mayor o igual a la inicial"},
        {0, today.addDays(-1), today, "Debe seleccionar una cuenta"},
    };
    for (QPushButton* button : {w->cImprimir, w->cExcel}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << button->text().toStdString() << " " << c.message);
            // Without the reset, a case with account 0 would inherit kAccount from the previous
            // case.
            w->IdBancoCuenta->reset();
            fillCombo(w->IdBancoCuenta, "BancoCuenta", "IdBancoCuenta", "Exec cdxGetBancosCatalogo @Opcion='11'");
            choose(c.account, c.from, c.to);
            button->click();
            settle();
            // Each click shows exactly one message, and nothing else is asked: no query, no file
            // dialog, no preview.
            EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8(c.message)}));
            EXPECT_EQ(messages.shown.back().title, "Error");
            EXPECT_TRUE(sent("Exec cdxGetBancosMovimientos").isEmpty());
            EXPECT_TRUE(messages.fileRequests.empty());
            EXPECT_EQ(preview(), nullptr);
        }
    }
}

TEST_F(StatementWindow, ReportRunsTheBalanceOnAlternatingRows)
{
    february();
    w->cImprimir->click();
    settle();
    // The report uses @Opcion='05' (the Exportar workbook uses '26'), with the dates in ISO form.
    EXPECT_EQ(sent("Exec cdxGetBancosMovimientos"),
              QStringList({"Exec cdxGetBancosMovimientos @Opcion='05', @Fecha_Inicial='2025-02-01', @Fecha_Final='2025-02-28', @IdBancoCuenta=6"}));
    rpt::ReportPreview* p = preview();
    ASSERT_NE(p, nullptr);
    // 135 %, or the page's width when 135 % is wider than the window can be: every column shows
    EXPECT_LE(p->zoom(), 135);
    // A maximum of 0 on the horizontal scroll bar means no sideways scrolling is possible.
    EXPECT_EQ(p->findChild<QScrollArea*>("scrPagina")->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(w->isVisible()); // the window stays open
    const rpt::Document& doc = p->document();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(doc.report->page.landscape);
    EXPECT_EQ(doc.texts("NomCorp"), QStringList({"Distribuidora La Ceiba, S.A."}));
    EXPECT_EQ(doc.texts("lReporte"), QStringList({"ESTADO DE CUENTA"}));
    // The range header prints dates as d/M/yy.
    EXPECT_EQ(doc.texts("lRangos"), QStringList({"Fecha Inicial: 1/2/25  Fecha Final: 28/2/25"}));
    EXPECT_EQ(doc.texts("lTipo"), QStringList({accountText()}));
    EXPECT_EQ(doc.texts("lUsuario"), QStringList({"demo"}));
    EXPECT_EQ(doc.texts("Field23"), QStringList({"01-feb-2025", "01-feb-2025", "10-feb-2025", "28-feb-2025"}));
    EXPECT_EQ(doc.texts("Field24"), QStringList({"511", "512", "513", "517"}));
    // Only 513 was given a payee; 511's empty payee shows as an empty text.
    EXPECT_EQ(doc.texts("Field26"), QStringList({"", "", "Proveedor Uno", ""}));
    // Field27 holds the credits (DEP, NC) and Field28 the debits (CHQ, ND). The other column of
    // each row shows 0.00.
    EXPECT_EQ(doc.texts("Field27"), QStringList({"300.00", "0.01", "0.00", "0.00"}));
    EXPECT_EQ(doc.texts("Field28"), QStringList({"0.00", "0.00", "1,200.25", "1.00"}));
    // worked by hand: 1,000.00 - 250.50 carried in, then row by row
    EXPECT_EQ(doc.texts("Field29"), QStringList({"1,049.50", "1,049.51", "-150.74", "-151.74"}));
    // Items without a control belong to the band of their section, so these are the backgrounds of
    // the detail rows.
    QList<QColor> backgrounds;
    for (const rpt::Item& i : doc.pages[0].items)
        if (!i.control && i.section && i.section->kind == rpt::SectionKind::Detail)
            backgrounds << i.backColor;
    // The rows alternate, starting with white.
    EXPECT_EQ(backgrounds, QList<QColor>({Qt::white, QColor(192, 192, 192), Qt::white, QColor(192, 192, 192)}));
    // Field21 is the page number; Field22 only has to be non-empty.
    EXPECT_EQ(doc.texts("Field21"), QStringList({"1"}));
    EXPECT_FALSE(doc.texts("Field22").value(0).isEmpty());
}

TEST_F(StatementWindow, ReportOfOneDayAndOfNoMovements)
{
    february();
    // Account 0 keeps kAccount. On 10 February the balance includes every earlier counted row:
    // 749.50 + 300.00 + 0.01 - 1,200.25 = -150.74.
    choose(0, {2025, 2, 10}, {2025, 2, 10});
    w->cImprimir->click();
    settle();
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->document().texts("Field29"), QStringList({"-150.74"}));
    preview()->close();
    settle();
    // No counted movement falls on 13 or 14 February: 514 is on the 12th and 515 on the 15th.
    choose(0, {2025, 2, 13}, {2025, 2, 14});
    w->cImprimir->click();
    settle();
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(preview()->document().texts("Field29").isEmpty());
    EXPECT_EQ(preview()->document().texts("lTipo"), QStringList({accountText()}));
    EXPECT_FALSE(preview()->document().texts("Field22").value(0).isEmpty()); // the footer's date without a row
}

TEST_F(StatementWindow, ExcelToolWritesTheStatementOnceHeadedAndClosesThePreview)
{
    REQUIRE_OPENPYXL();
    // four months of the demo's quetzal account: several pages
    choose(1, cdb::today().addMonths(-4), cdb::today());
    w->cImprimir->click();
    settle();
    ASSERT_NE(preview(), nullptr);
    ASSERT_GE(preview()->document().pageCount(), 2);
    // Field29 appears once per detail row, so this counts the movements across every page.
    const int rows = int(preview()->document().texts("Field29").size());

    // The name has no extension; the written file is hoja.xlsx.
    messages.files.push_back(dir.filePath("hoja"));
    triggerTool(preview(), "Excel");
    settle();
    EXPECT_EQ(preview(), nullptr); // closed
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    // The filter and suggested name differ from those of the Exportar button.
    EXPECT_EQ(messages.fileRequests[0].filter, "Archivo de Excel (*.xlsx)");
    EXPECT_EQ(messages.fileRequests[0].suggested, "Estado de Cuenta");
    const QString path = dir.filePath("hoja.xlsx");
    ASSERT_TRUE(QFile::exists(path));
    // The Excel tool opens the workbook it wrote, while Exportar opens nothing.
    EXPECT_EQ(messages.opened, QStringList({path}));
    const QJsonObject book = readWorkbook(path);
    QStringList texts;
    const QJsonObject cells = book["cells"].toObject();
    // Only text cells are gathered, to count the titles and captions.
    for (const QJsonValue& v : cells) {
        const QJsonObject c = v.toObject();
        if (c["type"] == "str")
            texts << c["value"].toString();
    }
    // the titles and captions once, no page footer, every movement
    EXPECT_EQ(texts.count("ESTADO DE CUENTA"), 1);
    EXPECT_EQ(texts.count("Saldo"), 1);
    EXPECT_EQ(texts.count("PAGINA:"), 0);
    // At least as many rows as movements, since the titles and captions take rows too.
    EXPECT_GE(book["rows"].toInt(), rows);

    // cancelling the file closes the preview too, without a file
    w->cImprimir->click();
    settle();
    ASSERT_NE(preview(), nullptr);
    triggerTool(preview(), "Excel");
    settle();
    EXPECT_EQ(preview(), nullptr);
    // Still only the first workbook has been opened.
    EXPECT_EQ(messages.opened.size(), 1);
}

TEST_F(StatementWindow, ExportWritesTheWorkbookAsLaidOut)
{
    REQUIRE_OPENPYXL();
    february();
    exportTo(dir.filePath("estado"));
    // Export asks for @Opcion='26' with the same dates and account as the report.
    EXPECT_EQ(sent("Exec cdxGetBancosMovimientos"),
              QStringList({"Exec cdxGetBancosMovimientos @Opcion='26', @Fecha_Inicial='2025-02-01', @Fecha_Final='2025-02-28', @IdBancoCuenta=6"}));
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_TRUE(messages.fileRequests[0].save);
    EXPECT_EQ(messages.fileRequests[0].filter, "Excel 2007 Workbook (*.xlsx)");
    // The suggested name ends in a space.
    EXPECT_EQ(messages.fileRequests[0].suggested, "Estado de Cuenta ");
    ASSERT_EQ(messages.texts(), QStringList({"Archivo Generado"}));
    EXPECT_EQ(messages.shown[0].title, "Info");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    // Progress ends at the four counted movements.
    EXPECT_EQ(w->lblExport->text(), "4 de 4");
    EXPECT_EQ(w->pbExp->value(), 4);
    EXPECT_EQ(w->pbExp->maximum(), 4);
    EXPECT_TRUE(messages.opened.isEmpty());

    const QString path = dir.filePath("estado.xlsx");
    const QJsonObject book = readWorkbook(path);
    const QJsonObject cells = book["cells"].toObject();
    // A missing cell gives an empty object, whose "bold" reads false.
    auto cell = [&](const char* at) { return cells[at].toObject(); };
    EXPECT_EQ(cell("A1")["value"].toString(), "Estado de Cuenta de la cuenta: " + accountText());
    EXPECT_EQ(cell("A2")["value"].toString(), "Fecha Inicial: 1/2/25 Fecha Final: 28/2/25");
    // Both title rows span the eight columns, A to H.
    EXPECT_EQ(book["merged"].toArray(), QJsonArray({"A1:H1", "A2:H2"}));
    const char* headers[] = {"Fecha", "Numero", "Transaccion", "A nombre de", "Credito", "Debito", "Saldo", "Observaciones"};
    // The headers sit in row 4 and are bold; row 5, the first movement, is not.
    for (int c = 0; c < 8; ++c) {
        const QByteArray at = QByteArray(1, char('A' + c)) + "4";
        EXPECT_EQ(cell(at)["value"].toString(), headers[c]) << at.constData();
        EXPECT_TRUE(cell(at)["bold"].toBool()) << at.constData();
        EXPECT_FALSE(cell(QByteArray(1, char('A' + c)) + "5")["bold"].toBool());
    }
    EXPECT_TRUE(cell("A1")["bold"].toBool());
    EXPECT_TRUE(cell("A2")["bold"].toBool());
    // days as dates, numbers and amounts as numbers, in their formats
    const struct {
        const char* at;
        const char* type;
        QJsonValue value;
        const char* format;
    } expected[] = {
        {"A5", "datetime", "2025-02-01T00:00:00", "[$-409]d/mmm/yy;@"},
        {"A8", "datetime", "2025-02-28T00:00:00", "[$-409]d/mmm/yy;@"},
        {"B5", "int", 511, "General"},
        {"C5", "str", QString::fromUtf8("Depósito"), "General"},
        {"D7", "str", "Proveedor Uno", "General"},
        {"E5", "int", 300, "#,##0.00_);(#,##0.00)"},
        {"E6", "float", 0.01, "#,##0.00_);(#,##0.00)"},
        {"F7", "float", 1200.25, "#,##0.00_);(#,##0.00)"},
        {"G5", "float", 1049.5, "#,##0.00_);(#,##0.00)"},
        {"G7", "float", -150.74, "#,##0.00_);(#,##0.00)"},
        {"G8", "float", -151.74, "#,##0.00_);(#,##0.00)"},
        {"H5", "str", QString::fromUtf8("Cobros del día"), "General"},
        {"H7", "str", "Pago de factura", "General"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.at);
        EXPECT_EQ(cell(e.at)["type"].toString(), e.type);
        // QJsonValue keeps every number as a double, so ints and floats are compared within a
        // tolerance and dates and texts are compared exactly.
        if (e.value.isDouble())
            EXPECT_NEAR(cell(e.at)["value"].toDouble(), e.value.toDouble(), 1e-9);
        else
            EXPECT_EQ(cell(e.at)["value"].toString(), e.value.toString());
        EXPECT_EQ(cell(e.at)["format"].toString(), e.format);
    }
    // Eight rows: two title rows, an empty row 3, the header row 4 and four movements.
    EXPECT_EQ(book["rows"].toInt(), 8);
    // fitted widths: the payee column as wide as its longest text, no column left at the default
    const QJsonObject widths = book["widths"].toObject();
    for (char c = 'A'; c <= 'H'; ++c)
        EXPECT_GT(widths[QString(QChar(c))].toDouble(), 0) << c;
    // "Proveedor Uno" has 13 characters.
    EXPECT_GE(widths["D"].toDouble(), QString("Proveedor Uno").size());
    // nothing but the workbook is left in the folder
    EXPECT_EQ(QDir(dir.path()).entryList({"*.xlsx*", ".*part*"}, QDir::Files | QDir::Hidden), QStringList({"estado.xlsx"}));
}

TEST_F(StatementWindow, ExportAppendsTheExtensionOnlyWhenMissing)
{
    february();
    // The ".xlsx" check ignores case ("c.XLSX" stays as it is), and ".xls" does not count as the
    // extension.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"a", "a.xlsx"}, {"b.xlsx", "b.xlsx"}, {"c.XLSX", "c.XLSX"}, {"d.xls", "d.xls.xlsx"}};
    for (const auto& c : cases) {
        exportTo(dir.filePath(c.chosen));
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written))) << c.chosen;
        // The extension is never doubled.
        EXPECT_FALSE(QFile::exists(dir.filePath(QString(c.written) + ".xlsx"))) << c.chosen;
    }
    // a cancelled dialog: nothing asked of the database, nothing written
    messages.clear();
    // Drains the commands of the exports above so that sent() sees only the cancelled click.
    takeCommands();
    // Nothing is queued, so the dialog is cancelled.
    w->cExcel->click();
    settle();
    EXPECT_TRUE(sent("Exec cdxGetBancosMovimientos").isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StatementWindow, ExportWithoutMovementsKeepsItsTitles)
{
    REQUIRE_OPENPYXL();
    february();
    choose(0, {2025, 2, 13}, {2025, 2, 14});
    exportTo(dir.filePath("vacio.xlsx"));
    EXPECT_EQ(messages.texts(), QStringList({"Archivo Generado"}));
    // With no rows, progress reads "0 de 0".
    EXPECT_EQ(w->lblExport->text(), "0 de 0");
    const QJsonObject book = readWorkbook(dir.filePath("vacio.xlsx"));
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "Estado de Cuenta de la cuenta: " + accountText());
    EXPECT_EQ(cells["A2"].toObject()["value"].toString(), "Fecha Inicial: 13/2/25 Fecha Final: 14/2/25");
    EXPECT_TRUE(cells["H4"].toObject()["bold"].toBool());
    EXPECT_EQ(book["merged"].toArray(), QJsonArray({"A1:H1", "A2:H2"}));
    // Four rows: the titles, the empty row and the headers, with no movement.
    EXPECT_EQ(book["rows"].toInt(), 4);
}

TEST_F(StatementWindow, FailedExportLeavesNoFileAndTheWindowUsable)
{
    february();
    // a folder that does not exist
    exportTo(dir.filePath("no-existe/estado"));
    // One error message and nothing else, not even "Archivo Generado".
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("No existe la carpeta")) << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].title, "Error");
    // A failed export leaves the progress label at its placeholder.
    EXPECT_EQ(w->lblExport->text(), "x de xxxxx");
    // the chosen name is taken by a folder: the workbook cannot take its place, nothing is left behind
    QDir(dir.path()).mkdir("ocupado.xlsx");
    messages.clear();
    exportTo(dir.filePath("ocupado.xlsx"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("No se pudo guardar el libro")) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("ocupado.xlsx")).isDir());
    // No partial file matching ".*part*" is left in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({".*part*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(w->lblExport->text(), "x de xxxxx");
    // and the window goes on working
    messages.clear();
    exportTo(dir.filePath("bien"));
    EXPECT_EQ(messages.texts(), QStringList({"Archivo Generado"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("bien.xlsx")));
    // After two failures the window is still enabled, and the next export succeeds.
    EXPECT_TRUE(w->isEnabled());
}

// An 18-digit document number goes into the statement workbook as its exact text; the other
// numbers of the sheet stay numbers.
TEST_F(StatementWindow, ExportWritesALongDocumentNumberAsItsExactText)
{
    REQUIRE_OPENPYXL();
    // 123456789012345678 needs more digits than a double holds exactly (integers are exact only up
    // to 2^53, about 9.0e15), so it can only stay exact as text. Valor 10000 is 1.00.
    sql("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Valor, Total, Estado, TipoConcilia) "
        "VALUES (590001, 1, 6, 123456789012345678, '2025-03-02', 'GTQ', 10000, 10000, 'R', 1), "
        "(590002, 1, 6, 590002, '2025-03-03', 'GTQ', 20000, 20000, 'R', 1)");
    // The two rows fall on 2 and 3 March, so they become rows 5 and 6.
    choose(kAccount, {2025, 3, 2}, {2025, 3, 3});
    exportTo(dir.filePath("largo"));
    EXPECT_EQ(messages.texts(), QStringList({"Archivo Generado"}));
    const QJsonObject cells = readWorkbook(dir.filePath("largo.xlsx"))["cells"].toObject();
    EXPECT_EQ(cells["B5"].toObject()["type"].toString(), "str");
    EXPECT_EQ(cells["B5"].toObject()["value"].toString(), "123456789012345678");
    EXPECT_EQ(cells["B6"].toObject()["type"].toString(), "int");
    EXPECT_EQ(cells["B6"].toObject()["value"].toInt(), 590002);
    EXPECT_EQ(cells["E5"].toObject()["value"].toDouble(), 1.0);
}

TEST_F(StatementWindow, ExportShowsWhereItStandsWithThousands)
{
    // The recursive CTE makes 1,234 counted rows on 1 March, numbered 600001 to 601234.
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
        "INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Valor, Total, Estado, TipoConcilia) "
        "SELECT 500000 + i, 1, 6, 600000 + i, '2025-03-01', 'GTQ', 10000, 10000, 'R', 1 FROM n");
    choose(kAccount, {2025, 3, 1}, {2025, 3, 31});
    QStringList shown;
    // Records the label's text at every change of the progress bar.
    QObject::connect(w->pbExp, &QProgressBar::valueChanged, w, [&] { shown << w->lblExport->text(); });
    exportTo(dir.filePath("miles"));
    EXPECT_EQ(messages.texts(), QStringList({"Archivo Generado"}));
    // At least 50 updates means the progress is reported many times over the 1,234 rows, not only
    // at the end.
    ASSERT_GE(shown.size(), 50);
    EXPECT_EQ(shown.front(), "0 de 1,234");
    EXPECT_EQ(shown.back(), "1,234 de 1,234");
    // Both counts use comma thousands separators.
    const QRegularExpression form("^[0-9]{1,3}(,[0-9]{3})* de 1,234$");
    int last = -1;
    for (const QString& s : shown) {
        EXPECT_TRUE(form.match(s).hasMatch()) << s.toStdString();
        // Commas are dropped and the first word is parsed, so "1,234 de 1,234" gives 1234. Every
        // update must be larger than the one before.
        const int done = QString(s).remove(',').section(' ', 0, 0).toInt();
        EXPECT_GT(done, last);
        last = done;
    }
}

TEST(StatementBook, OneSheetHoldsRowsFiveToTheLast)
{
    // An empty text means the rows fit.
    EXPECT_EQ(statementTooLong(0), "");
    // A sheet has 1,048,576 rows and movements start at row 5, so 1,048,576 - 4 = 1,048,572 is the
    // largest count that fits.
    EXPECT_EQ(statementTooLong(1048572), "");
    EXPECT_EQ(statementTooLong(1048573), QString::fromUtf8("El estado de cuenta tiene 1,048,573 movimientos y una hoja de Excel admite a lo sumo "
                                                          "1,048,572 (de la fila 5 a la 1,048,576); elija un rango de fechas más corto."));
}

// No setup beyond ReportsTest.
class MenuScreens : public ReportsTest {};

TEST_F(MenuScreens, CodesOpenTheirWindows)
{
    // Fills the code map of frmMenu::screens() that the cases read.
    registerScreens();
    const struct {
        const char* code;
        const char* window;
        const char* caption;
    } cases[] = {{"BR00", "frmRep_EstadoCuenta", "Estado de Cuenta"},
                 {"BN00", "frmCon_BancosCheques", "Consulta de Documentos"},
                 {"BM00", "frmMov_Anulaciones", "Anulacion de Transacciones"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(frmMenu::screens().contains(c.code)) << c.code;
        // The map's value is a factory, and calling it creates the window.
        Window* screen = frmMenu::screens().value(c.code)();
        ASSERT_NE(screen, nullptr) << c.code;
        EXPECT_EQ(screen->objectName(), c.window);
        EXPECT_EQ(screen->windowTitle(), c.caption);
        // The window was never opened as a child, so the test deletes it itself.
        delete screen;
    }
    // Creating the three windows shows no message.
    EXPECT_TRUE(messages.shown.empty());
}
