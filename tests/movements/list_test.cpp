// The movement list: what it shows, apply and delete, and the menu options that open the movement screens.
#include "helpers.h"

#include "app/frmMenu.h"
#include "app/screens.h"
#include "companydb/database.h"
#include "movements/frmMov_BancosTranCon.h"
#include "platform/report/reportpreview.h"

#include <QSqlDatabase>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>

// Tests the bank movement list screen end to end, on movements each test makes for itself with the
// shared helpers. Each test opens the list with openList, then drives it by pressing toolbar keys
// or clicking editor buttons. It checks three things: the commands recorded (takeCommands drains
// them, so each check sees only what followed the last drain), the message boxes shown and
// answered from messages.answers in order, and which windows are open or enabled. rowOf reads the
// list, so openList must run before it.
class MovementList : public MovementTest {
protected:
    // Stays null until openList; rowOf dereferences it without a check.
    frmMov_BancosTranCon* list = nullptr;
    void openList()
    {
        list = new frmMov_BancosTranCon;
        openChild(nullptr, list);
        settle();
    }
    // The grid row of a movement, 0 when it is not listed.
    int rowOf(qint64 id)
    {
        // Data rows are counted from 1 through dataRows inclusive, so 0 is never a data row and
        // can mean not found; column 1 holds the internal id as text, and the first matching row
        // wins.
        for (int r = 1; r <= list->vsData->dataRows(); ++r)
            if (list->vsData->text(r, 1) == QString::number(id))
                return r;
        return 0;
    }
};

// Covers the list query sent on opening, the title, the toolbar, the headers, and how a row
// formats its date, value and state.
TEST_F(MovementList, ShowsTheUsersMovementsWithTheirFormatsAndState)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", 4242);
    // This movement's account is later pointed at 999, an account that does not exist, to see what
    // the Banco and Cuenta columns show then.
    const qint64 lost = create(CHQ, USD_ACCOUNT, "USD", 9901);
    {
        // an account gone from under its movement, as another database could answer it (ours keeps its keys)
        cdb::Database::closeAll();
        // The update goes through a separate raw SQLite connection on the same file, since the
        // company database keeps its keys and would not let the account point at 999.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(dbPath);
        ASSERT_TRUE(raw.open());
        EXPECT_TRUE(QSqlQuery(raw).exec(QString("UPDATE BancosMovimientos SET IdBancoCuenta = 999 WHERE IdTabla = %1").arg(lost)));
        raw.close();
    }
    // Runs outside the braces because Qt removes a connection safely only once no QSqlDatabase
    // object for it is still alive.
    QSqlDatabase::removeDatabase("raw");
    // A value of 1234.5 at rate 1 is what the list must show as "1,234.50".
    saveHeader(id, "C", 1234.5, 1, 1);
    openList();
    // Opening the list sends exactly one command: the movements of the logged-in user.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'"}));
    EXPECT_EQ(list->windowTitle(), "Movimientos Bancarios");
    EXPECT_EQ(toolbarOf(list), QStringList({"Nuevo|N|Agregar Registro", "Modificar|M|Modificar Registro", "Eliminar|D|Eliminar Registro",
                                            "Aplicar|A|Registrar Movimiento", "Reporte|R|Reporte", "Salir|S|Menu Principal"})); // no tooltip of its own: Qt shows the caption
    DataGrid* g = list->vsData;
    QStringList headers;
    for (int c = 0; c < g->columns(); ++c) {
        headers << g->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(g->isColumnHidden(c)) << c;
    }
    EXPECT_EQ(headers, QStringList({"", "IdInterno", "Transaccion", "Banco", "Cuenta", "Numero", "Fecha", "Moneda", "Valor", "Usuario", "Estado"}));
    const int r = rowOf(id);
    ASSERT_GT(r, 0);
    // Columns 2 to 10: the date shows as day, short Spanish month and year, and the value with
    // thousands separators and two decimals.
    EXPECT_EQ(row(g, r, 2, 10), QStringList({QString::fromUtf8("Depósito"), "Banco Industrial del Norte", "001-123456-7", "4242",
                                            "05-mar-2025", "Quetzales", "1,234.50", "demo", "Pendiente"}));
    const int l = rowOf(lost);
    ASSERT_GT(l, 0);
    // With no account behind the movement, both the bank and the account columns read "Error".
    EXPECT_EQ(row(g, l, 3, 4), QStringList({"Error", "Error"}));
    // dates sort as dates, not as their text
    g->sortByColumn(6, Qt::AscendingOrder);
    // Compares each row with the one above from row 2 down; sorted as text, "05-mar-2025" would
    // come before "10-feb-2025".
    for (int i = 2; i <= g->dataRows(); ++i)
        ASSERT_LE(g->value(i - 1, 6).toDate(), g->value(i, 6).toDate()) << i;
}

TEST_F(MovementList, RowActionsNeedASelectedRow)
{
    // Without any granted transaction type the list is empty, so no row can be selected.
    sql("DELETE FROM BancosTransaccionesUsuarios WHERE IdUsuario = 'demo'"); // no type granted: nothing listed
    openList();
    EXPECT_EQ(list->vsData->dataRows(), 0);
    takeCommands();
    for (const char* key : {"M", "D", "A"})
        press(list, key);
    // Modify, delete and apply each need a row; with none they send nothing, ask nothing and open
    // no editor.
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(findWindow("frmMov_BancosTranData"), nullptr);
    EXPECT_TRUE(list->isEnabled());
    // the report of pending movements needs no row
    press(list, "R");
    // The pending-movements report is read with option 18, which carries no user.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='18'"}));
    int previews = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        previews += qobject_cast<rpt::ReportPreview*>(w) && w->isVisible();
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MovementList, ReporteHandsTheReportTheCompanyAndEveryPendingMovement)
{
    sql("DELETE FROM BancosTransaccionesUsuarios WHERE IdUsuario = 'demo'"); // nothing listed for the user
    // These context values should reach the report's header fields.
    appContext().corporateName = "Distribuidora La Ceiba, S.A.";
    appContext().logoIndex = 4;
    openList();
    ASSERT_EQ(list->vsData->dataRows(), 0);
    press(list, "R");
    // The preview is found by the report's own name, not by the list's.
    auto* preview = qobject_cast<rpt::ReportPreview*>(findWindow("arMovimientosP"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(messages.shown.empty());
    const rpt::Document& d = preview->document();
    EXPECT_EQ(d.texts("NomCorp", 1), QStringList({"Distribuidora La Ceiba, S.A."}));
    EXPECT_EQ(d.texts("lUsuario", 1), QStringList({"demo"}));
    EXPECT_FALSE(d.find("LogCorp", 1).front()->control->picture.isNull());
    // Field14 appears once per pending movement of the whole database, not only the user's, since
    // the list shows none and the count has no user filter.
    EXPECT_EQ(qsizetype(d.texts("Field14").size()), sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Estado = 'P'").rows[0][0].toLongLong());
    // Field21 carries the total page count.
    EXPECT_EQ(d.texts("Field21").front(), QString::number(d.pageCount()));
    EXPECT_TRUE(list->isEnabled()); // the list stays usable beside the preview
    preview->close();
}

TEST_F(MovementList, ApplyAndDeleteAskThenSendOrShowTheRefusal)
{
    const qint64 unbalanced = create(DEP, GTQ_ACCOUNT, "GTQ", 4243);
    saveHeader(unbalanced, "C", 1000, 1, 1);
    // A value of 1000 against a single credit line of 950 leaves the entry 50 short, so the server
    // refuses to apply it; the balanced one below matches 500 against 500.
    addLine(unbalanced, "4101002", 0, 950);
    const qint64 balanced = create(DEP, GTQ_ACCOUNT, "GTQ", 4244);
    saveHeader(balanced, "C", 500, 1, 1);
    addLine(balanced, "4101002", 0, 500);
    openList();
    // Selects a movement's row, then drains commands and messages so each step checks only what it
    // caused.
    const auto select = [&](qint64 id) {
        selectRow(list, rowOf(id));
        takeCommands();
        messages.clear();
    };
    const QString apply = QString("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1,@IdUsuario='demo'");
    const QString remove = QString("Exec cdxSetBancosMovimientos @Opcion='08', @IdTabla=%1");

    // No sends nothing
    select(unbalanced);
    // The two answers are used in order: first by the apply question, then by the delete question.
    messages.answers = {MsgAnswer::No, MsgAnswer::No};
    press(list, "A");
    press(list, "D");
    EXPECT_TRUE(takeCommands().isEmpty());
    ASSERT_EQ(messages.shown.size(), 2u);
    // the question names the movement it acts on: type, number, account and value
    const QString named = QString::fromUtf8("\nDepósito — 4243 — 001-123456-7 — 1,000.00");
    EXPECT_EQ(messages.shown[0].text, "Desea Aplicar el registro seleccionado?" + named);
    EXPECT_EQ(messages.shown[0].title, "Aplicar?");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages.shown[1].text, "Desea eliminar el registro seleccionado?" + named);
    EXPECT_EQ(messages.shown[1].title, "Eliminar?");

    // the server's refusal, unchanged; the grid stays as it was
    select(unbalanced);
    messages.answers = {MsgAnswer::Yes};
    press(list, "A");
    EXPECT_EQ(takeCommands(), QStringList({apply.arg(unbalanced)}));
    // Running the same apply straight on the database gives the refusal text to compare; the
    // movement is still pending, since the first try was refused.
    const QString refusal = status(apply.arg(unbalanced));
    EXPECT_TRUE(refusal.startsWith("La partida no cuadra")) << refusal.toStdString();
    EXPECT_EQ(messages.texts(), QStringList({"Desea Aplicar el registro seleccionado?" + named, refusal}));
    EXPECT_EQ(messages.shown[1].title, "Error");
    // Column 10 is Estado; a refused apply does not read the list again.
    EXPECT_EQ(list->vsData->text(rowOf(unbalanced), 10), "Pendiente");

    // applied: the list is read again and shows its state
    select(balanced);
    messages.answers = {MsgAnswer::Yes};
    press(list, "A");
    // Only a successful apply reads the list again, so the grid shows the new state.
    EXPECT_EQ(takeCommands(), QStringList({apply.arg(balanced), "Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'"}));
    EXPECT_EQ(list->vsData->text(rowOf(balanced), 10), "Aplicado");

    // deleted: no user is sent; an applied movement cannot be deleted
    select(unbalanced);
    messages.answers = {MsgAnswer::Yes};
    press(list, "D");
    // The delete command carries only the movement id; the list is read again and the row is gone.
    EXPECT_EQ(takeCommands(), QStringList({remove.arg(unbalanced), "Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'"}));
    EXPECT_EQ(rowOf(unbalanced), 0);
    select(balanced);
    messages.answers = {MsgAnswer::Yes};
    press(list, "D");
    // The balanced movement is applied by now, so deleting it ends in this message and its row
    // stays listed.
    EXPECT_EQ(messages.last(), "Solo se pueden eliminar movimientos pendientes.");
    EXPECT_GT(rowOf(balanced), 0);
}

TEST_F(MovementList, ModifyOpensTheEditorAndClosingItRefillsTheList)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", 4245);
    openList();
    selectRow(list, rowOf(id));
    takeCommands();
    press(list, "M");
    auto* editor = static_cast<frmMov_BancosTranData*>(findWindow("frmMov_BancosTranData"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->tag(), QString::number(id));
    // Only the movement reads are compared: the header with option 02, then its lines with option
    // 03.
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxGetBancosMovimientos"),
              QStringList({QString("Exec cdxGetBancosMovimientos @Opcion='02',@IdTabla=%1").arg(id),
                           QString("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=%1").arg(id)}));
    // The list is disabled while its editor is open.
    EXPECT_FALSE(list->isEnabled());
    list->close(); // a list cannot be closed under its editor
    settle();
    EXPECT_TRUE(list->isVisible());
    editor->btRegresar->click(); // nothing saved: the list is read again all the same
    settle();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'"}));
    EXPECT_TRUE(list->isEnabled());
    // Closing the editor gives focus back to the list.
    EXPECT_EQ(QApplication::activeWindow(), list);
}

// A movement deleted elsewhere while the list showed it: the editor says so, closes, and the list
// is read again.
TEST_F(MovementList, AMovementThatNoLongerExistsClosesTheEditor)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", 4246);
    openList();
    selectRow(list, rowOf(id));
    // Deleted straight on the database after the row was selected, so the list still shows a
    // movement the editor can no longer read.
    EXPECT_EQ(status(QString("Exec cdxSetBancosMovimientos @Opcion='08', @IdTabla=%1").arg(id)), "");
    takeCommands();
    press(list, "M");
    settle();
    EXPECT_EQ(messages.texts(), QStringList({"El movimiento ya no existe."}));
    EXPECT_EQ(findWindow("frmMov_BancosTranData"), nullptr);
    // The list is read again once the editor has closed.
    EXPECT_EQ(takeCommands().last(), "Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'");
    EXPECT_EQ(rowOf(id), 0);
    EXPECT_TRUE(list->isEnabled());
    // the picked row is gone and no other is picked in its place: the row tools do nothing
    EXPECT_EQ(list->vsData->currentRow(), 0);
    messages.clear();
    for (const char* tool : {"A", "D", "M"})
        press(list, tool);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_EQ(findWindow("frmMov_BancosTranData"), nullptr);
}

// The movement the clerk picked stays picked when the list is read again after its editor, even
// when it is not the first row; Enter on it opens it again.
TEST_F(MovementList, ThePickedMovementStaysPickedAfterItsEditorSaves)
{
    const qint64 a = create(DEP, GTQ_ACCOUNT, "GTQ", 4247);
    const qint64 b = create(DEP, GTQ_ACCOUNT, "GTQ", 4248);
    saveHeader(a, "C", 100, 1, 1);
    saveHeader(b, "C", 200, 1, 1);
    openList();
    // Takes whichever of the two movements the list shows below row 1, so restoring the pick is
    // not satisfied by simply landing on the first row.
    const qint64 id = rowOf(b) > 1 ? b : a;
    ASSERT_GT(rowOf(id), 1);
    selectRow(list, rowOf(id));
    press(list, "M");
    auto* editor = static_cast<frmMov_BancosTranData*>(findWindow("frmMov_BancosTranData"));
    ASSERT_NE(editor, nullptr);
    // A changed observation gives the save something to send.
    editor->Observaciones->setPlainText("Revisado por caja");
    takeCommands();
    editor->btActualizar->click();
    settle();
    EXPECT_FALSE(sentTo(takeCommands(), "Exec cdxSetBancosMovimientos").isEmpty());
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().join(" | ").toStdString();
    // The editor may close by itself after saving; it is only closed here if it is still open.
    if (findWindow("frmMov_BancosTranData"))
        editor->btRegresar->click();
    settle();
    EXPECT_EQ(sql(QString("SELECT Observaciones FROM BancosMovimientos WHERE IdTabla = %1").arg(id)).rows[0][0].toString(), "Revisado por caja");
    EXPECT_EQ(QApplication::activeWindow(), list);
    // After the refill the pick is found again by id, not by row number.
    EXPECT_EQ(list->vsData->currentRow(), rowOf(id));
    EXPECT_EQ(list->vsData->text(list->vsData->currentRow(), 1), QString::number(id));

    // Enter on the grid opens the picked movement again.
    QTest::keyClick(list->vsData, Qt::Key_Return);
    settle();
    editor = static_cast<frmMov_BancosTranData*>(findWindow("frmMov_BancosTranData"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->tag(), QString::number(id));
    editor->btRegresar->click();
    settle();
}

TEST_F(MovementList, MenuOptionsOpenTheMovementScreens)
{
    // Registers the screens so that menu option codes can open them.
    registerScreens();
    auto* menu = new frmMenu;
    menu->show();
    settle();
    // Each option hides the menu while its screen is open, and closing the screen shows the menu
    // again.
    for (const auto& [code, window] : {std::pair{"BM04", "frmMov_BancosTranCon"}, std::pair{"BM07", "frmMov_BancosLiberaReserva"}}) {
        menu->openOption(code);
        settle();
        QWidget* screen = findWindow(window);
        ASSERT_NE(screen, nullptr) << window;
        EXPECT_FALSE(menu->isVisible());
        screen->close();
        settle();
        EXPECT_TRUE(menu->isVisible()) << window;
    }
}
