// Transaction types and the hand-over to the access list.
#include "support/screens.h"

#include "lookups/frmPermisosCon.h"
#include "catalogs/catalogs.h"
#include "catalogs/frmCat_TransaccionesData.h"
#include "base/appcontext.h"
#include "widgets/combo.h"

#include <QLabel>

// Fixture that opens the bank transaction-type list as a child window; the tests press its toolbar
// keys, then read the grid, the sent commands and the BancosTransacciones table.
class TransactionTypes : public CompanyTest {
protected:
    QWidget* list = nullptr;
    void SetUp() override
    {
        CompanyTest::SetUp();
        list = openTransaccionesCatalog();
        // `list` is declared as a QWidget, so it is cast to Window* for openChild.
        openChild(nullptr, static_cast<Window*>(list));
        settle();
    }
    // Gives null while no editor window is open.
    frmCat_TransaccionesData* editor() { return static_cast<frmCat_TransaccionesData*>(findWindow("frmCat_TransaccionesData")); }
};

TEST_F(TransactionTypes, ListAndToolBar)
{
    EXPECT_EQ(list->windowTitle(), "Transacciones Bancarias");
    // The fourth toolbar entry carries the key U that UsuariosHandsTheAccessListItsCommands
    // presses.
    EXPECT_EQ(toolbarOf(list)[3], "Usuarios|U|Usuarios con Acceso");
    auto* grid = child<DataGrid>(list, "vsData");
    ASSERT_EQ(grid->dataRows(), 6);
    // Row 2 holds type 2, CHQ, a debit, which ModifyKeepsTheLetterOfTheReadType later edits.
    EXPECT_EQ(grid->text(2, 1), "2");
    EXPECT_EQ(grid->text(2, 2), "CHQ");
    EXPECT_EQ(grid->text(2, 4), QString::fromUtf8("Débito"));
}

TEST_F(TransactionTypes, EditorChecksCodeDescriptionAndType)
{
    struct Row {
        const char* code;
        const char* description;
        const char* kind;
        const char* message;
    };
    // Each row but the last leaves one field out. A code or description of only spaces counts as
    // missing, and when everything is empty the code is reported first. Only the last row is
    // valid.
    const std::vector<Row> rows = {{" ", "Transferencia", "C", "El codigo es un campo obligatorio"},
                                   {"TRF", "   ", "C", "La descripcion es obligatoria"},
                                   {"TRF", "Transferencia", "", "El tipo es obligatorio"},
                                   {"", "", "", "El codigo es un campo obligatorio"},
                                   {"TRF", "T", "D", ""}};
    // `saves` gathers the cdxSetBancosTransacciones commands sent across all the rows; only the
    // valid row should add one.
    const QStringList saves = runSaveTable(
        rows,
        [&] {
            press(list, "N");
            return editor();
        },
        [](QWidget* w, const Row& r) {
            auto* e = static_cast<frmCat_TransaccionesData*>(w);
            typeInto(e, "Codigo", r.code);
            typeInto(e, "Descripcion", r.description);
            // An empty kind leaves the type unchosen.
            if (*r.kind)
                e->Tipo->chooseKey(r.kind);
        },
        "Exec cdxSetBancosTransacciones");
    // A new type is saved with option 01, the type's letter and the user.
    EXPECT_EQ(saves, QStringList({"Exec cdxSetBancosTransacciones @Opcion='01',@Codigo='TRF',@Descripcion='T',@Tipo='D',@IdUsuario='demo'"}));
    // The list reloads after the save: the six types plus the new one.
    EXPECT_EQ(child<DataGrid>(list, "vsData")->dataRows(), 7);
}

TEST_F(TransactionTypes, ModifyKeepsTheLetterOfTheReadType)
{
    // The row is selected before the commands are taken, so only the editor's read is checked.
    selectRow(list, 2);
    takeCommands();
    press(list, "M");
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    // Opening for modify reads the row by its id with option 02.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosTransacciones @Opcion='02', @IdTipoTransaccion=2"}));
    // The type read as the letter D is shown as Débito, and the save sends D back.
    EXPECT_EQ(e->Tipo->shownText(), QString::fromUtf8("Débito"));
    EXPECT_EQ(e->Codigo->text(), "CHQ");
    // The code stays editable while modifying.
    EXPECT_FALSE(e->Codigo->isReadOnly());
    EXPECT_EQ(child<QLabel>(e, "IdUsuarioCrea")->text(), "admin");
    // A quote in the text is doubled in the command and stored as typed.
    typeInto(e, "Descripcion", "Cheque 'propio'");
    clickSave(e);
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosTransacciones @Opcion='02',@IdTipoTransaccion=2,@Codigo='CHQ',"
                                           "@Descripcion='Cheque ''propio''',@Tipo='D',@IdUsuario='demo'",
                                           "Exec cdxGetBancosTransacciones @Opcion='01'"}));
    EXPECT_EQ(sql("SELECT Descripcion, Tipo FROM BancosTransacciones WHERE IdTipoTransaccion = 2").rows,
              std::vector<QVariantList>({{"Cheque 'propio'", "D"}}));
}

TEST_F(TransactionTypes, DuplicateCodeIsRefusedByTheServer)
{
    // The server's refusal of the existing code DEP is shown as a message, and the editor stays
    // open.
    press(list, "N");
    auto* e = editor();
    typeInto(e, "Codigo", "DEP");
    typeInto(e, "Descripcion", "Otro");
    e->Tipo->chooseKey("C");
    clickSave(e);
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("Ya existe una transacción con el código \"DEP\".")}));
    EXPECT_EQ(editor(), e);
}

TEST_F(TransactionTypes, UsuariosHandsTheAccessListItsCommands)
{
    // Data rows in these grids count from 1, so with row 0 current, U opens no access list.
    child<DataGrid>(list, "vsData")->setCurrentRow(0);
    press(list, "U");
    EXPECT_EQ(findWindow("frmPermisosCon"), nullptr);
    selectRow(list, 3);
    press(list, "U");
    // Before the access list opens, U stores in the shared app context the commands it will use,
    // each holding the selected type's id (3 here) quoted as text, and the window to return to.
    const AppContext& c = appContext();
    EXPECT_EQ(c.accessListQuery, "Exec cdxGetBancosTransacciones @Opcion='04', @IdTipoTransaccion='3'");
    EXPECT_EQ(c.accessGrantCommand, "Exec cdxSetBancosTransacciones @Opcion='03', @IdTipoTransaccion='3'");
    EXPECT_EQ(c.accessRevokeCommand, "Exec cdxSetBancosTransacciones @Opcion='04', @IdTipoTransaccion='3'");
    EXPECT_EQ(c.userListQuery, "Exec cdxGetBancosTransacciones @Opcion='05', @IdTipoTransaccion='3'");
    EXPECT_EQ(c.userListQuerySaved, "EXEC cdxGetUsuarios @OPCION='C'");
    EXPECT_EQ(c.returnWindow, list);
    EXPECT_FALSE(list->isEnabled());
    auto* access = static_cast<frmPermisosCon*>(findWindow("frmPermisosCon"));
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->windowTitle(), "Usuarios que pueden operar esta transaccion");
    // The access list's labels show the code and description of type 3.
    EXPECT_EQ(access->lTitulo->text(), "Codigo");
    EXPECT_EQ(access->lId->text(), "NC");
    EXPECT_EQ(access->lDesc->text(), QString::fromUtf8("Nota de Crédito"));
}
