// Banks: list, editor, and the way to a bank's accounts.
#include "support/screens.h"

#include "catalogs/catalogs.h"
#include "catalogs/frmCat_BancosData.h"
#include "base/appcontext.h"
#include "widgets/auditblock.h"

#include <QLabel>

class Banks : public CompanyTest {
protected:
    // The bank list window, opened with no parent in SetUp.
    QWidget* list = nullptr;
    void SetUp() override
    {
        CompanyTest::SetUp();
        list = openBancosCatalog();
        openChild(nullptr, static_cast<Window*>(list));
        settle();
    }
    // Null once the editor has closed; tests use this to see whether a save closed it.
    QWidget* editor() { return findWindow("frmCat_BancosData"); }
};

TEST_F(Banks, ListShowsBanksAndItsToolBar)
{
    EXPECT_EQ(list->windowTitle(), "Catalogo de Bancos");
    // Each entry joins a caption, the letter that press() uses to trigger it, and a description.
    EXPECT_EQ(toolbarOf(list), QStringList({"Nuevo|N|Agregar Registro", "Modificar|M|Modificar Registro", "Eliminar|E|Eliminar Registro",
                                            "Cuentas|C|Cuentas Bancarias", "Salir|S|Menu Principal"}));
    auto* grid = child<DataGrid>(list, "vsData");
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='01'"}));
    // Grid row 0 is the header, so data rows start at 1. Column 1 holds the code and column 2 the
    // name.
    ASSERT_EQ(grid->dataRows(), 4);
    EXPECT_EQ(grid->text(1, 1), "BCI");
    EXPECT_EQ(grid->text(1, 2), QString::fromUtf8("Banco de Crédito Internacional"));
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Banco");
}

TEST_F(Banks, RowActionsNeedASelectedRowAndEliminarDoesNothing)
{
    // Row 0 is the header row, so no bank is selected. M, C and E are each ignored, and nothing is
    // sent.
    child<DataGrid>(list, "vsData")->setCurrentRow(0);
    takeCommands();
    for (const char* key : {"M", "C", "E"})
        press(list, key);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(findWindow("frmCat_BancosCuentasCon"), nullptr);
    EXPECT_TRUE(takeCommands().isEmpty());
}

TEST_F(Banks, EditorChecksCodeThenNameBeforeSending)
{
    struct Row {
        const char* code;
        const char* name;
        const char* message; // "" = sent
    };
    // The code is checked before the name, so an empty code is reported even when the name is
    // empty too. A name needs more than three characters: "abc" and three blanks are refused,
    // while "abcd" goes.
    const std::vector<Row> rows = {{"", "Banco Nuevo", "Codigo Invalido"},
                                   {"", "", "Codigo Invalido"},
                                   {"BNX", "", "Descripcion Invalida"},
                                   {"BNX", "abc", "Descripcion Invalida"},
                                   {"BNX", "   ", "Descripcion Invalida"},
                                   {"BNX", "abcd", ""}};
    const QStringList saves = runSaveTable(
        rows,
        [&] {
            press(list, "N");
            // The list is disabled while its editor is open and enabled again once a save closes
            // the editor.
            EXPECT_FALSE(list->isEnabled());
            return editor();
        },
        [](QWidget* e, const Row& r) {
            typeInto(e, "IdBanco", QString::fromUtf8(r.code));
            typeInto(e, "Banco", QString::fromUtf8(r.name));
        },
        "Exec cdxSetBancosCatalogo");
    // Of the six rows only the last reaches the database, sent with option 01 and the logged-in
    // user.
    EXPECT_EQ(saves, QStringList({"Exec cdxSetBancosCatalogo @Opcion='01',@IdBanco='BNX',@Banco='abcd',@IdUsuario='demo'"}));
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(Banks, NewBankIsSentAsTypedAndListed)
{
    press(list, "N");
    QWidget* e = editor();
    ASSERT_NE(e, nullptr);
    // Apostrophes go out doubled inside the quoted values and are stored single, as the query back
    // shows.
    typeInto(e, "IdBanco", "B'X");
    typeInto(e, "Banco", "Banco O'Hara, S.A.");
    takeCommands();
    clickSave(e);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // After a successful save the editor closes and the list is read again with option 01. The
    // grid then shows the new bank and grows from four rows to five.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosCatalogo @Opcion='01',@IdBanco='B''X',@Banco='Banco O''Hara, S.A.',@IdUsuario='demo'",
                                           "Exec cdxGetBancosCatalogo @Opcion='01'"}));
    EXPECT_EQ(sql("SELECT Banco, IdUsuarioCrea FROM Bancos WHERE IdBanco = 'B''X'").rows,
              std::vector<QVariantList>({{"Banco O'Hara, S.A.", "demo"}}));
    EXPECT_EQ(editor(), nullptr);
    auto* grid = child<DataGrid>(list, "vsData");
    EXPECT_EQ(grid->dataRows(), 5);
    EXPECT_EQ(grid->text(1, 1), "B'X");
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(Banks, RefusalIsShownAndTheEditorKeepsItsEntries)
{
    press(list, "N");
    QWidget* e = editor();
    typeInto(e, "IdBanco", "BIN");
    typeInto(e, "Banco", "Banco Repetido");
    // BIN already exists, so the database refuses it. The refusal is shown as sent, the editor
    // stays open with its entries and the list stays disabled.
    clickSave(e);
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("Ya existe un banco con el código \"BIN\".")}));
    ASSERT_EQ(editor(), e);
    EXPECT_EQ(child<QLineEdit>(e, "Banco")->text(), "Banco Repetido");
    EXPECT_FALSE(list->isEnabled());
}

TEST_F(Banks, ModifyReadsOnceLocksTheCodeAndSavesTheChange)
{
    selectRow(list, 3); // BIN
    takeCommands();
    press(list, "M");
    QWidget* e = editor();
    ASSERT_NE(e, nullptr);
    // Opening to modify reads the bank once, with option 02 and its code. The code field then
    // turns read-only, and the audit labels show the creating user and an empty modification date.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='02', @IdBanco='BIN'"}));
    EXPECT_TRUE(child<QLineEdit>(e, "IdBanco")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(e, "Banco")->text(), "Banco Industrial del Norte");
    EXPECT_EQ(child<QLabel>(e, "IdUsuarioCrea")->text(), "admin");
    EXPECT_FALSE(child<QLabel>(e, "FechaCrea")->text().isEmpty());
    EXPECT_TRUE(child<QLabel>(e, "FechaModifica")->text().isEmpty());

    static_cast<Window*>(e)->activate(); // activated again: no second read
    typeInto(e, "Banco", "Banco Industrial");
    clickSave(e);
    // A modification saves with option 02 and the unchanged code, then reads the list again. The
    // modifying user stored is the one logged in.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosCatalogo @Opcion='02',@IdBanco='BIN',@Banco='Banco Industrial',@IdUsuario='demo'",
                                           "Exec cdxGetBancosCatalogo @Opcion='01'"}));
    EXPECT_EQ(child<DataGrid>(list, "vsData")->text(3, 2), "Banco Industrial");
    EXPECT_EQ(sql("SELECT IdUsuarioModifica FROM Bancos WHERE IdBanco = 'BIN'").rows[0][0].toString(), "demo");
}

// Another workstation renamed the bank while the editor was open: "Grabar" is refused naming it, and
// the editor offers to read the bank again (declined, the clerk's text stays; accepted, the stored
// one shows and saving over it goes through).
TEST_F(Banks, ASaveOverAnotherWorkstationsChangeOffersToReadItAgain)
{
    selectRow(list, 3); // BIN
    press(list, "M");
    QWidget* e = editor();
    ASSERT_NE(e, nullptr);
    // The change goes straight through db() as another user; a null "Error" column means the
    // database accepted it.
    ASSERT_EQ(db("Exec cdxSetBancosCatalogo @Opcion='02', @IdBanco='BIN', @Banco='Banco del Norte', @IdUsuario='mlopez'").first(u"Error"),
              QVariant(QString()));
    typeInto(e, "Banco", "Banco Industrial");
    // No keeps the clerk's typed name, so the next save is refused again, and this time Yes reads
    // the stored bank into the editor. Either way the editor stays open.
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        messages.clear();
        messages.answers.push_back(answer);
        clickSave(e);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith("El banco fue modificado por mlopez el ")) << messages.shown[0].text.toStdString();
        EXPECT_TRUE(messages.shown[0].text.endsWith(QString::fromUtf8("después de que usted lo abrió.\n\nDesea volver a leer los datos grabados?")));
        EXPECT_EQ(editor(), e);
    }
    // After Yes the stored name and the other user show. A save over them is no longer refused.
    EXPECT_EQ(child<QLineEdit>(e, "Banco")->text(), "Banco del Norte");
    EXPECT_EQ(child<QLabel>(e, "IdUsuarioModifica")->text(), "mlopez");
    messages.clear();
    typeInto(e, "Banco", "Banco Industrial");
    clickSave(e);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(sql("SELECT Banco, IdUsuarioModifica FROM Bancos WHERE IdBanco = 'BIN'").rows[0], QVariantList({"Banco Industrial", "demo"}));
}

TEST_F(Banks, CuentasOpensTheAccountsOfTheSelectedBank)
{
    selectRow(list, 3);
    takeCommands();
    press(list, "C");
    QWidget* accounts = findWindow("frmCat_BancosCuentasCon");
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->windowTitle(), "Cuentas - Banco Industrial del Norte");
    // The accounts window keeps the bank code in its tag and reads with option 03 for that code.
    // Pressing S closes it and enables the list again.
    EXPECT_EQ(static_cast<Window*>(accounts)->tag(), "BIN");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='03', @IdBanco='BIN'"}));
    EXPECT_EQ(child<DataGrid>(accounts, "vsData")->dataRows(), 2);
    press(accounts, "S");
    EXPECT_EQ(findWindow("frmCat_BancosCuentasCon"), nullptr);
    EXPECT_TRUE(list->isEnabled());
}

// The close box of the list while its editor is open: the list stays, the editor stays in front.
TEST_F(Banks, TheListCannotBeClosedUnderItsEditor)
{
    press(list, "N");
    QPointer<QWidget> e = editor();
    ASSERT_NE(e, nullptr);
    // close() returns false while the editor is open. Closing the editor itself enables the list
    // again.
    EXPECT_FALSE(list->close());
    settle();
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(e && e->isVisible());
    e->close();
    settle();
    EXPECT_TRUE(list->isEnabled());
}
