// The document query: the search and its commands, the remarks change through the input box, the
// printed record with its entry, and the result copied into a workbook.
#include "helpers.h"
#include "platform/readers.h"

#include "platform/report/reportformat.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/gridexport.h"
#include "reports/frmCon_BancosCheques.h"
#include "reports/queries.h"

#include <QLineEdit>

class DocumentQuery : public ReportsTest {
protected:
    // The window under test. It is set in SetUp and stays null until then.
    frmCon_BancosCheques* w = nullptr;

    // Seeds three movements, then opens the documents query as a child window and settles.
    // OpensEmpty can read the commands sent on opening because nothing clears them before the test
    // body runs.
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Two cheques share "Quetzal" in their names, and the deposit's name holds an apostrophe,
        // so the name and quoting cases have rows to match. Only the first row carries remarks
        // ("Antes"), which the remarks tests expect as the proposed text.
        add({9101, CHQ, 7000001, {2025, 4, 1}, 1000000, "R", "Proveedor Quetzal Uno", "Antes"});
        add({9102, CHQ, 7000002, {2025, 4, 2}, 2000000, "A", "Proveedor Quetzal Dos"});
        add({9103, DEP, 7000003, {2025, 4, 3}, 3000000, "P", "O'Brien Hermanos"});
        w = static_cast<frmCon_BancosCheques*>(openConsultaDocumentos());
        openChild(nullptr, w);
        settle();
    }
    void TearDown() override
    {
        // The print test leaves a preview named arMovBanco open. Closing it here keeps it from
        // surviving into a later test, where findWindow("arMovBanco") would still see it.
        if (auto* p = findWindow("arMovBanco"))
            p->close();
        settle();
        ReportsTest::TearDown();
    }
    void type(QLineEdit* field, const QString& keys)
    {
        // Clearing first makes each call replace the text rather than append to it. keyClicks goes
        // through the widget's key handling, so any filtering the field does is exercised.
        field->clear();
        QTest::keyClicks(field, keys);
    }
    // Searches and answers the search's command text.
    QString search(const QString& number, const QString& name, int account = 0, int type = 0)
    {
        // The account list is reset and refilled, and the type is cleared, so no search inherits
        // the previous one's filters. An account or type of zero means no choice is made.
        w->IdBancoCuenta->reset();
        fillCombo(w->IdBancoCuenta, "BancoCuenta", "IdBancoCuenta", "Exec cdxGetBancosCatalogo @Opcion='11'");
        if (account)
            w->IdBancoCuenta->chooseKey(QString::number(account));
        w->IdTipoTransaccion->setCurrentIndex(-1);
        w->IdTipoTransaccion->setTag(QString());
        if (type)
            w->IdTipoTransaccion->chooseKey(QString::number(type));
        this->type(w->Numero, number);
        this->type(w->Nombre, name);
        // Earlier commands and messages are dropped so that the returned text and messages.shown
        // reflect only this click. When the window sends nothing, the joined result is an empty
        // string.
        takeCommands();
        messages.clear();
        w->btBuscar->click();
        settle();
        return sent("Exec cdxGetBancosMovimientos").join('\n');
    }
    QStringList column(int c)
    {
        QStringList l;
        // Data rows are read from 1 through dataRows(). With an empty grid, the result is an empty
        // list.
        for (int r = 1; r <= w->vsData->dataRows(); ++r)
            l << w->vsData->text(r, c);
        return l;
    }
    void selectNumber(const QString& number)
    {
        // If several rows carry the number, the last one becomes current. If none does, the
        // current row is unchanged and the assertion below fails the test.
        for (int r = 1; r <= w->vsData->dataRows(); ++r)
            if (w->vsData->text(r, 6) == number)
                w->vsData->setCurrentRow(r);
        ASSERT_EQ(w->vsData->text(w->vsData->currentRow(), 6), number);
        // Commands and messages are cleared after selecting, so the caller sees only what its next
        // action produces.
        takeCommands();
        messages.clear();
    }
};

TEST_F(DocumentQuery, OpensEmpty)
{
    EXPECT_EQ(w->windowTitle(), "Consulta de Documentos");
    // Opening sends exactly these two commands, in this order: the account catalogue, then the
    // transaction types for user 'demo'.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='11'", "Exec cdxGetBancosTransacciones @Opcion='03', @IdUsuario='demo'"}));
    EXPECT_EQ(w->IdBancoCuenta->count(), 6);
    EXPECT_EQ(w->IdTipoTransaccion->count(), 6);
    EXPECT_EQ(w->vsData->dataRows(), 0);
    QStringList headers;
    for (int c = 0; c < w->vsData->columns(); ++c)
        headers << w->vsData->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"", "IdTabla", "Banco", "Cuenta", "Moneda", "Transaccion", "Numero", "Fecha", "A Nombre de:", "Valor", "Estado",
                                    "Observaciones"}));
    // Column 1 holds the IdTabla key. It is hidden, yet it is still read as text, as text(1, 1)
    // shows later.
    EXPECT_TRUE(w->vsData->isColumnHidden(1));
    EXPECT_EQ(w->Nombre->maxLength(), 150);
    EXPECT_EQ(w->Numero->maxLength(), 20);
    EXPECT_EQ(w->cModificar->toolTip(), "Modificar Observaciones");
    // Eleven steps return to IdBancoCuenta, which shows that the tab order wraps around to the
    // first field.
    EXPECT_EQ(tabWalk(w, 11), QStringList({"IdBancoCuenta", "IdTipoTransaccion", "Nombre", "Numero", "btBuscar", "vsData", "cImprimir", "cGenerar",
                                           "cModificar", "btRegresar", "IdBancoCuenta"}));
}

TEST_F(DocumentQuery, SearchSendsTheTermsAndFillsTheGrid)
{
    // Each case holds the typed number, the typed name, the account and type keys, the exact
    // command expected, and the numbers expected in column 6.
    const struct {
        const char* number;
        const char* name;
        int account, type;
        const char* command;
        QStringList numbers;
    } cases[] = {
        {"", "quetzal", 0, 0, "Exec cdxGetBancosMovimientos @Opcion='09', @Numero=0, @Nombre='quetzal', @IdTipoTransaccion=0", {"7000001", "7000002"}},
        {"", " QUETZAL ", 0, 0, "Exec cdxGetBancosMovimientos @Opcion='09', @Numero=0, @Nombre=' QUETZAL ', @IdTipoTransaccion=0",
         {"7000001", "7000002"}},
        {"007000001", "", kAccount, CHQ,
         "Exec cdxGetBancosMovimientos @Opcion='10', @Numero=7000001, @Nombre='', @IdBancoCuenta=6,@IdTipoTransaccion=2", {"7000001"}},
        {"7000001", "", 1, 0, "Exec cdxGetBancosMovimientos @Opcion='10', @Numero=7000001, @Nombre='', @IdBancoCuenta=1,@IdTipoTransaccion=0", {}},
        {"", "o'brien", 0, DEP, "Exec cdxGetBancosMovimientos @Opcion='09', @Numero=0, @Nombre='o''brien', @IdTipoTransaccion=1", {"7000003"}},
        {"12345678901234567890", "", 0, 0,
         "Exec cdxGetBancosMovimientos @Opcion='09', @Numero=12345678901234567890, @Nombre='', @IdTipoTransaccion=0", {}},
    };
    for (const auto& c : cases) {
        // Labels any failure inside the loop with the expected command of the case that failed.
        SCOPED_TRACE(c.command);
        EXPECT_EQ(search(c.number, c.name, c.account, c.type), c.command);
        EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        EXPECT_EQ(column(6), c.numbers);
    }
    search("", "quetzal uno");
    ASSERT_EQ(w->vsData->dataRows(), 1);
    QStringList row;
    // Columns 2 through 11 are the visible fields. The seeded amount 1000000 shows as "100.00" and
    // the seeded date as "01-abr-2025".
    for (int c = 2; c <= 11; ++c)
        row << w->vsData->text(1, c);
    EXPECT_EQ(row, QStringList({QString::fromUtf8("Banco de Crédito Internacional"), "900-000001-0", "Quetzales", "Cheque", "7000001", "01-abr-2025",
                                "Proveedor Quetzal Uno", "100.00", "Aplicado", "Antes"}));
    EXPECT_EQ(w->vsData->text(1, 1), "9101");

    // no term: nothing is sent and the grid keeps what it had
    for (const char* blank : {"", "   "}) {
        // An empty or all-space term sends no command and shows a single Error message. The grid
        // keeps the row from the previous search.
        EXPECT_EQ(search(blank, blank), "");
        EXPECT_EQ(messages.texts(), QStringList({"Debe escribir un termino de busqueda"}));
        EXPECT_EQ(messages.shown[0].title, "Error");
    }
}

TEST_F(DocumentQuery, NumberTakesDigitsAndEnterSearches)
{
    // The number field keeps only digits: "70a0-0.0 01" ends up as "7000001".
    type(w->Numero, "70a0-0.0 01");
    EXPECT_EQ(w->Numero->text(), "7000001");
    takeCommands();
    // Enter in the number field starts a search without an account, so it uses Opcion '09'.
    pressKey(w->Numero, Qt::Key_Return, "\r");
    settle();
    EXPECT_EQ(sent("Exec cdxGetBancosMovimientos"),
              QStringList({"Exec cdxGetBancosMovimientos @Opcion='09', @Numero=7000001, @Nombre='', @IdTipoTransaccion=0"}));
    EXPECT_EQ(column(6), QStringList({"7000001"}));
    // Enter in the name searches too
    type(w->Numero, "");
    type(w->Nombre, "hermanos");
    pressKey(w->Nombre, Qt::Key_Return, "\r");
    settle();
    EXPECT_EQ(column(6), QStringList({"7000003"}));
    // Delete on the account list takes its choice back: every account again
    w->IdBancoCuenta->chooseKey("1");
    // Delete clears both the tag and the shown text. The next search then goes out as '09', with
    // no account.
    pressKey(w->IdBancoCuenta, Qt::Key_Delete);
    EXPECT_TRUE(w->IdBancoCuenta->tag().isEmpty());
    EXPECT_EQ(w->IdBancoCuenta->shownText(), "");
    w->btBuscar->click();
    settle();
    EXPECT_TRUE(sent("Exec cdxGetBancosMovimientos").value(0).startsWith("Exec cdxGetBancosMovimientos @Opcion='09'"));
}

// Enter on a row works as "Modificar" does: the remarks box for that row.
TEST_F(DocumentQuery, EnterOnARowChangesItsRemarks)
{
    search("", "quetzal");
    selectNumber("7000001");
    takeCommands();
    // Queues the answer the input box will receive. Enter on the grid opens the box with the row's
    // current remarks, "Antes", as the proposed text.
    messages.inputs.push_back(QString("Revisado"));
    w->vsData->setFocus();
    QTest::keyClick(w->vsData, Qt::Key_Return);
    settle();
    ASSERT_EQ(messages.inputRequests.size(), 1u);
    EXPECT_EQ(messages.inputRequests[0].defaultText, "Antes");
    EXPECT_EQ(sent("Exec cdxSetBancosMovimientos"),
              QStringList({"Exec cdxSetBancosMovimientos @Opcion='14', @IdTabla=9101, @Observaciones='Revisado', @IdUsuario='demo'"}));
}

TEST_F(DocumentQuery, RemarksChangeThroughTheInputBox)
{
    // without a row nothing happens
    takeCommands();
    // The grid is still empty here, so Modificar has no row to act on: no command is sent and no
    // input box appears.
    w->cModificar->click();
    settle();
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(messages.inputRequests.empty());

    search("", "quetzal");
    selectNumber("7000001");
    messages.inputs.push_back(QString("Entregado a O'Brien"));
    w->cModificar->click();
    settle();
    // The AE03 permission check is sent before the update. The apostrophe is doubled in the
    // command, while the grid and the database keep it single.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxPermisos @USUARIO='demo', @IDMENU='AE03', @Especial=''",
                                           "Exec cdxSetBancosMovimientos @Opcion='14', @IdTabla=9101, @Observaciones='Entregado a O''Brien', "
                                           "@IdUsuario='demo'"}));
    ASSERT_EQ(messages.inputRequests.size(), 1u);
    EXPECT_EQ(messages.inputRequests[0].prompt, "Observaciones");
    EXPECT_EQ(messages.inputRequests[0].title, "Observaciones");
    EXPECT_EQ(messages.inputRequests[0].defaultText, "Antes");
    EXPECT_EQ(w->vsData->text(w->vsData->currentRow(), 11), "Entregado a O'Brien");
    EXPECT_EQ(sql("SELECT Observaciones FROM BancosMovimientos WHERE IdTabla = 9101").rows[0][0].toString(), "Entregado a O'Brien");
    EXPECT_TRUE(messages.shown.empty());

    // the proposed text confirmed as it is goes again; an empty or cancelled box changes nothing
    messages.inputs.push_back(QString("Entregado a O'Brien"));
    // Three answers are queued: the same text, an empty string and nullopt, which stands for a
    // cancelled box. Only the first produces an update, so one cdxSetBancosMovimientos is sent in
    // all.
    messages.inputs.push_back(QString());
    messages.inputs.push_back(std::nullopt);
    for (int i = 0; i < 3; ++i) {
        w->cModificar->click();
        settle();
    }
    EXPECT_EQ(sent("Exec cdxSetBancosMovimientos").size(), 1);
    // The last box proposes the remarks now stored, showing the grid was updated by the first
    // change.
    EXPECT_EQ(messages.inputRequests.back().defaultText, "Entregado a O'Brien");

    // a refusal is shown and the grid keeps the remarks the database has
    selectNumber("7000002");
    messages.inputs.push_back(QString("Nuevo"));
    w->cModificar->click();
    settle();
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("El documento está anulado; sus observaciones no se pueden modificar.")}));
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(w->vsData->text(w->vsData->currentRow(), 11), "");
}

TEST_F(DocumentQuery, RemarksNeedTheRight)
{
    // User mlopez lacks AE03, so the access message appears instead of an input box and no update
    // is sent.
    appContext().userId = "mlopez";
    search("", "quetzal");
    selectNumber("7000001");
    w->cModificar->click();
    settle();
    EXPECT_EQ(messages.texts(), QStringList({"NO POSEE ACCESO A ESTA OPCION [AE03], CONSULTE CON EL ADMINISTRADOR DEL SISTEMA"}));
    EXPECT_TRUE(messages.inputRequests.empty());
    EXPECT_TRUE(sent("Exec cdxSetBancosMovimientos").isEmpty());
}

TEST_F(DocumentQuery, PrintsTheDocumentWithItsEntry)
{
    // With no current row, Imprimir opens no preview.
    w->cImprimir->click(); // no row: nothing
    settle();
    EXPECT_EQ(findWindow("arMovBanco"), nullptr);

    search("", "maya", 1, CHQ);
    // The number is read from the database rather than written here, so the selection follows
    // whatever number row 63534 holds.
    const QString number = sql("SELECT Numero FROM BancosMovimientos WHERE IdTabla = 63534").rows[0][0].toString();
    selectNumber(number);
    w->cImprimir->click();
    settle();
    // Printing sends a single command keyed by IdTabla.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion = '14', @IdTabla=63534"}));
    auto* p = qobject_cast<rpt::ReportPreview*>(findWindow("arMovBanco"));
    ASSERT_NE(p, nullptr);
    const rpt::Document& doc = p->document();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_FALSE(doc.report->page.landscape);
    // The report is portrait, with a left margin of 360 and a top margin of 720.
    EXPECT_EQ(doc.report->page.left, 360);
    EXPECT_EQ(doc.report->page.top, 720);
    EXPECT_EQ(doc.texts("NomCorp"), QStringList({"Distribuidora La Ceiba, S.A."}));
    EXPECT_EQ(doc.texts("Field40"), QStringList({"Cheque"}));
    EXPECT_EQ(doc.texts("Field23"), QStringList({"NUMERO"}));
    EXPECT_EQ(doc.texts("Field24"), QStringList({number}));
    EXPECT_EQ(doc.texts("Field33"), QStringList({"demo"}));
    EXPECT_EQ(doc.texts("fNombreChequeCuenta"), QStringList({QString::fromUtf8("Servicios Técnicos Maya")}));
    EXPECT_EQ(doc.texts("Field30"), QStringList({"12,345.67"}));
    // The entry has three lines. Each amount column totals 12,345.67 (0.00 + 7,000.00 + 5,345.67,
    // and 12,345.67 + 0.00 + 0.00), matching the totals in Field38 and Field39.
    EXPECT_EQ(doc.texts("Field34"), QStringList({"", "5101003", "5101003"}));
    EXPECT_EQ(doc.texts("Field45"), QStringList({"1101002", "", ""}));
    EXPECT_EQ(doc.texts("Field36"), QStringList({"0.00", "7,000.00", "5,345.67"}));
    EXPECT_EQ(doc.texts("Field37"), QStringList({"12,345.67", "0.00", "0.00"}));
    EXPECT_EQ(doc.texts("Field38"), QStringList({"12,345.67"}));
    EXPECT_EQ(doc.texts("Field39"), QStringList({"12,345.67"}));
    EXPECT_EQ(doc.texts("Label10"), QStringList({QString::fromUtf8("Vo Bo Dirección:")}));
    EXPECT_EQ(doc.texts("lUsuario"), QStringList({"demo"}));
    const QDateTime applied = sql("SELECT FechaAplica FROM BancosMovimientos WHERE IdTabla = 63534").rows[0][0].toDateTime();
    // The expected text is built with the same formatValue pattern from the stored FechaAplica, so
    // it follows whatever time the row holds.
    EXPECT_EQ(doc.texts("Field44"), QStringList({rpt::formatValue(applied, "DD-MMM-YYYY HH:MM:SSampm")}));
}

TEST_F(DocumentQuery, GenerateCopiesTheResultIntoANewWorkbook)
{
    REQUIRE_OPENPYXL();
    search("", "quetzal");
    // The queued save path has no extension. The workbook is opened as "documentos.xlsx", so
    // ".xlsx" is added to the name.
    messages.files = {dir.filePath("documentos")};
    w->cGenerar->click();
    settle();
    ASSERT_EQ(messages.fileRequests.size(), 1u); // asked where to save
    // The suggested file name starts with the window title followed by a space.
    EXPECT_TRUE(messages.fileRequests[0].suggested.startsWith(w->windowTitle() + u' '));
    ASSERT_EQ(messages.opened, QStringList({dir.filePath("documentos.xlsx")}));
    const QString path = messages.opened[0];
    const QJsonObject book = readWorkbook(path);
    const QJsonObject cells = book["cells"].toObject();
    // Three rows: the header plus the two "quetzal" results.
    EXPECT_EQ(book["rows"].toInt(), 3);
    // The workbook starts at the Banco column and leaves out the hidden key column, so
    // Observaciones lands in column J.
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "Banco"); // from the bank on: no key column
    EXPECT_TRUE(cells["A1"].toObject()["bold"].toBool());
    EXPECT_EQ(cells["J1"].toObject()["value"].toString(), "Observaciones");
    // Column F holds the date, written as a datetime. H3 holds the amount of the second row,
    // seeded as 2000000 and written as 200.0, and I3 holds its state text.
    EXPECT_EQ(cells["F2"].toObject()["type"].toString(), "datetime");
    EXPECT_DOUBLE_EQ(cells["H3"].toObject()["value"].toDouble(), 200.0);
    EXPECT_EQ(cells["I3"].toObject()["value"].toString(), "Anulado");
    QFile::remove(path);

    // an empty result: the header row only
    search("", "nadie se llama asi");
    messages.files = {dir.filePath("vacio.xlsx")};
    w->cGenerar->click();
    settle();
    ASSERT_EQ(messages.opened.size(), 2);
    // A search that matches nothing still produces a workbook, with the header row only.
    EXPECT_EQ(readWorkbook(messages.opened[1])["rows"].toInt(), 1);
    QFile::remove(messages.opened[1]);
}

// A document number of 18 digits is more than a spreadsheet number keeps (15): it is written as
// its exact text; shorter numbers stay numbers, amounts stay amounts.
TEST_F(DocumentQuery, GenerateWritesALongDocumentNumberAsItsExactText)
{
    REQUIRE_OPENPYXL();
    // Gives row 9101 an 18-digit number directly in the database, so the grid shows it before the
    // export.
    sql("UPDATE BancosMovimientos SET Numero = 123456789012345678 WHERE IdTabla = 9101");
    search("", "quetzal");
    ASSERT_EQ(column(6), QStringList({"123456789012345678", "7000002"}));
    messages.files = {dir.filePath("documentos.xlsx")};
    w->cGenerar->click();
    settle();
    ASSERT_EQ(messages.opened.size(), 1);
    const QJsonObject cells = readWorkbook(messages.opened[0])["cells"].toObject();
    QFile::remove(messages.opened[0]);
    EXPECT_EQ(cells["E1"].toObject()["value"].toString(), "Numero");
    // Numero is column E. The 18-digit value is written as str and 7000002 as int, while the
    // amount in H2 stays a number, 100.0.
    EXPECT_EQ(cells["E2"].toObject()["type"].toString(), "str");
    EXPECT_EQ(cells["E2"].toObject()["value"].toString(), "123456789012345678");
    EXPECT_EQ(cells["E3"].toObject()["type"].toString(), "int");
    EXPECT_EQ(cells["E3"].toObject()["value"].toInt(), 7000002);
    EXPECT_DOUBLE_EQ(cells["H2"].toObject()["value"].toDouble(), 100.0);
}

// "Buscar" again and again with the same result leaves the window as wide as the first time.
TEST_F(DocumentQuery, SearchingAgainDoesNotWidenTheWindow)
{
    search("", "quetzal");
    // The width after the first search is the baseline that three identical searches must keep.
    const int width = w->width();
    for (int i = 0; i < 3; ++i) {
        search("", "quetzal");
        EXPECT_EQ(w->width(), width) << i;
    }
}
