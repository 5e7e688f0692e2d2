// Bank accounts, the account-code field and the chart-of-accounts lookup.
#include "support/screens.h"

#include "catalogs/frmCat_BancosCon.h"
#include "catalogs/frmCat_BancosCuentasCon.h"
#include "catalogs/frmCat_BancosCuentasData.h"
#include "base/appcontext.h"
#include "widgets/combo.h"
#include "lookups/accountcodefield.h"
#include "lookups/zCuentasConta.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

class Accounts : public CompanyTest {
protected:
    // Opened directly for bank BIN, so SetUp sets the title the bank list would give it. The
    // modify editor and the ranges window build their titles from it.
    frmCat_BancosCuentasCon* list = nullptr;
    void SetUp() override
    {
        CompanyTest::SetUp();
        list = new frmCat_BancosCuentasCon("BIN");
        list->setWindowTitle("Cuentas - Banco Industrial del Norte");
        openChild(nullptr, list);
        settle();
    }
    frmCat_BancosCuentasData* editor() { return static_cast<frmCat_BancosCuentasData*>(findWindow("frmCat_BancosCuentasData")); }
    // Presses N on the list and returns the new editor, or null if none opened.
    frmCat_BancosCuentasData* openNew()
    {
        press(list, "N");
        return editor();
    }
    // Moves the focus out of a field of the editor, as the user leaving it.
    void leave(QWidget* field, QWidget* to)
    {
        // Focusing the field first makes the move to `to` a real focus-out, which is what makes
        // the field format or validate itself.
        field->setFocus();
        settle();
        to->setFocus();
        settle();
    }
};

TEST_F(Accounts, ListFillsOnFirstActivation)
{
    // SetUp's first activation reads the accounts of BIN with option 03; activating again reads
    // nothing.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='03', @IdBanco='BIN'"}));
    auto* grid = child<DataGrid>(list, "vsData");
    ASSERT_EQ(grid->dataRows(), 2);
    EXPECT_EQ(grid->text(1, 1), "1");
    EXPECT_EQ(grid->text(1, 2), "001-123456-7");
    EXPECT_EQ(grid->text(2, 4), QString::fromUtf8("Dólares de EE.UU."));
    EXPECT_EQ(toolbarOf(list)[3], "Correlativos|C|Correlativos de Cheques");
    list->activate();
    EXPECT_TRUE(takeCommands().isEmpty());
}

TEST_F(Accounts, AccountCodeFieldFollowsTheCompanyFormat)
{
    AccountCodeField f("IdCuenta");
    // Each # of the company format becomes Qt's 'n' (a letter or digit), with '_' as the blank.
    // "#-#-##-###" therefore holds seven characters.
    f.setAccountMask("#-#-##-###");
    EXPECT_EQ(f.inputMask(), "n-n-nn-nnn;_");
    EXPECT_EQ(f.displayText(), "_-_-__-___");
    EXPECT_EQ(f.code(), "");
    const struct {
        const char* typed;
        const char* shown;
        const char* code;
    } cases[] = {{"1101002", "1-1-01-002", "1101002"}, {"1101", "1-1-01-___", "1101"}, {"1-1-01-002", "1-1-01-002", "1101002"}};
    for (const auto& c : cases) {
        f.clear();
        f.setCursorPosition(0);
        QTest::keyClicks(&f, c.typed);
        EXPECT_EQ(f.displayText(), c.shown) << c.typed;
        EXPECT_EQ(f.code(), c.code) << c.typed;
    }
    // setCode places a bare code into the mask.
    f.setCode("1101003");
    EXPECT_EQ(f.text(), "1-1-01-003");
    // A '9' in the format is a literal, so it is escaped, because 9 is itself a mask character in
    // Qt.
    EXPECT_EQ(accountInputMask("9.##"), "\\9.nn;_");
}

TEST_F(Accounts, LookupListsFiltersAndWritesTheFormattedCode)
{
    auto* e = openNew();
    ASSERT_NE(e, nullptr);
    takeCommands();
    // F1 in the code field opens the lookup without disabling the editor. The lookup first lists
    // every account, using an empty filter.
    QTest::keyClick(e->IdCuenta, Qt::Key_F1);
    settle();
    auto* z = static_cast<zCuentasConta*>(findWindow("zCuentasConta"));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->windowTitle(), "Consulta de Cuentas Contables");
    EXPECT_EQ(lookupRequest().Kind, 1);
    EXPECT_EQ(lookupRequest().ReturnMode, "MED");
    EXPECT_TRUE(e->isEnabled()); // the account editor stays enabled
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaCuentas @Opcion='03', @Cuenta=''"}));
    const int all = z->vsData->dataRows();
    EXPECT_GT(all, 10);

    QTest::keyClicks(z->txtFiltro, "del pac");
    // Return queries again with the filter as typed. "del pac" leaves two accounts, each shown
    // with its formatted code in column 1 and its type in column 3.
    QTest::keyClick(z->txtFiltro, Qt::Key_Return);
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaCuentas @Opcion='03', @Cuenta='del pac'"}));
    ASSERT_EQ(z->vsData->dataRows(), 2);
    EXPECT_EQ(z->vsData->text(1, 1), "1-1-01-004");
    EXPECT_EQ(z->vsData->text(1, 3), "D");

    z->txtFiltro->clear();
    QTest::keyClick(z->txtFiltro, Qt::Key_Return);
    // Clearing the filter and pressing Return brings back the full list.
    EXPECT_EQ(z->vsData->dataRows(), all);
    QTest::keyClicks(z->txtFiltro, "pac");
    QTest::keyClick(z->txtFiltro, Qt::Key_Return);
    // Releasing Down in the filter moves the grid to its first data row, row 1.
    QTest::keyRelease(z->txtFiltro, Qt::Key_Down);
    EXPECT_EQ(z->vsData->currentRow(), 1);
    z->vsData->setCurrentRow(2);
    // Return on a row closes the lookup and writes that row's code into the field, formatted;
    // code() gives it back bare.
    QTest::keyClick(z->vsData, Qt::Key_Return);
    settle();
    EXPECT_EQ(findWindow("zCuentasConta"), nullptr);
    EXPECT_EQ(e->IdCuenta->text(), "1-1-01-006");
    EXPECT_EQ(e->IdCuenta->code(), "1101006");
    EXPECT_TRUE(e->isEnabled());

    // the owning window judges what was written
    takeCommands();
    // The lookup does not check the account. Leaving the field does, with option 07 and the bare
    // code, and the account's name is filled in.
    leave(e->IdCuenta, e->Transferencias);
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaCuentas @Opcion='07', @IdCuenta='1101006'"}));
    EXPECT_EQ(e->CuentaConta->text(), QString::fromUtf8("Banco del Pacífico - Monetaria US$"));
}

TEST_F(Accounts, ACodeOutsideTheFormatIsListedAsErrorAndRefused)
{
    // The inserted code has five characters, which the seven-place format cannot show.
    sql("INSERT INTO ContaCuentas (IdCuenta, Cuenta, TipoCuenta, Sucursal, CentroCosto, Seccion) "
        "VALUES ('99999', 'Cuenta con código fuera de formato', 'D', 'N', 'N', 'N')");
    auto* e = openNew();
    e->IdCuentaCHR->setFocus();
    settle();
    // A double-click in the field opens the lookup, as F1 does.
    QTest::mouseDClick(e->IdCuentaCHR, Qt::LeftButton);
    settle();
    auto* z = static_cast<zCuentasConta*>(findWindow("zCuentasConta"));
    ASSERT_NE(z, nullptr);
    QTest::keyClicks(z->txtFiltro, "fuera de formato");
    QTest::keyClick(z->txtFiltro, Qt::Key_Return);
    ASSERT_EQ(z->vsData->dataRows(), 1);
    // An account whose code does not fit the format is listed with "Error" in the code column.
    EXPECT_EQ(z->vsData->text(1, 1), "Error");
    z->vsData->setCurrentRow(1);
    emit z->vsData->rowActivated(1);
    settle();
    // Picking that row writes "Error" as the code. Leaving the field then marks it invalid and
    // keeps the focus in it.
    EXPECT_EQ(e->IdCuentaCHR->code(), "Error");
    leave(e->IdCuentaCHR, e->CobroCHR);
    EXPECT_EQ(e->CuentaCHR->text(), "Cuenta Invalida");
    EXPECT_EQ(QApplication::focusWidget(), e->IdCuentaCHR);
}

TEST_F(Accounts, ClosingTheLookupLeavesTheFieldAndFocusesTheEditor)
{
    auto* e = openNew();
    e->IdCuenta->setCode("1101002");
    QTest::keyClick(e->IdCuenta, Qt::Key_F1);
    settle();
    QWidget* z = findWindow("zCuentasConta");
    ASSERT_NE(z, nullptr);
    static_cast<zCuentasConta*>(z)->vsData->setCurrentRow(0);
    emit static_cast<zCuentasConta*>(z)->vsData->rowActivated(0); // the header picks nothing
    settle();
    // Activating the header leaves the lookup open.
    ASSERT_EQ(findWindow("zCuentasConta"), z);
    z->close();
    settle();
    // Closing the lookup without a pick keeps the field's earlier code and makes the editor the
    // active window again.
    EXPECT_EQ(e->IdCuenta->text(), "1-1-01-002");
    EXPECT_TRUE(e->isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), e);
}

TEST_F(Accounts, LeavingFieldsFormatsAmountsAndValidatesLedgerAccounts)
{
    auto* e = openNew();
    // The amount field keeps digits and a single decimal point as typed. The second dot, the
    // letter and the minus are dropped, giving "12.53".
    QTest::keyClicks(e->Comision, "12.5.x-3");
    EXPECT_EQ(e->Comision->text(), "12.53");
    e->Comision->clear();
    QTest::keyClicks(e->Comision, "1234.5");
    leave(e->Comision, e->CobroCHR);
    // Leaving the field formats the amount with a thousands separator and two decimals.
    EXPECT_EQ(e->Comision->text(), "1,234.50");
    QTest::keyClicks(e->CuentaSAP, "12a.3");
    // CuentaSAP keeps digits only.
    EXPECT_EQ(e->CuentaSAP->text(), "123");

    e->IdCuenta->setCode("1101");
    leave(e->IdCuenta, e->Transferencias);
    EXPECT_EQ(e->CuentaConta->text(), "Cuenta Invalida"); // a group account
    // The refused code keeps the focus.
    EXPECT_EQ(QApplication::focusWidget(), e->IdCuenta);
    // "Salir" leaves without validating
    takeCommands();
    // Moving the focus to the exit button sends no validation query, so the user can leave an
    // invalid field in order to exit.
    e->btRegresar->setFocus();
    settle();
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxGetContaCuentas").isEmpty());
}

TEST_F(Accounts, EditorChecksInOrderAndHonoursTheSapParameter)
{
    struct Row {
        const char* sap;
        const char* currency;
        const char* ledger;
        const char* number;
        const char* name;
        const char* message; // "" = sent
    };
    // Checks run in this order: currency, ledger account, account number. An empty ledger account
    // and the group account 1101 are refused the same way. " 90 " gets the blank-number message,
    // while "9001" is sent.
    const std::vector<Row> rows = {
        {"N", "", "1101002", "900-1", "Cuenta nueva", "Debe seleccionar una moneda"},
        {"N", "GTQ", "", "900-1", "Cuenta nueva", "Seleccione una cuenta contable"},
        {"N", "GTQ", "1101", "900-1", "Cuenta nueva", "Seleccione una cuenta contable"},
        {"N", "GTQ", "1101002", " 90 ", "Cuenta nueva", "El numero de cuenta no puede quedar en blanco"},
        {"N", "GTQ", "1101002", "9001", "Cuenta nueva", ""},
        {"S", "", "", "1", "Cuenta nueva", "Debe seleccionar una moneda"},
        {"S", "GTQ", "", "12", "Cuenta nueva", ""},
        {"S", "GTQ", "1101", "", "", ""}, // with SAP only the currency is required
    };
    const QStringList saves = runSaveTable(
        rows,
        [&] {
            press(list, "N");
            return editor();
        },
        [&](QWidget* w, const Row& r) {
            // The parameter is changed after the editor opens and before its save, so each save
            // follows its own row's value.
            sql(QStringLiteral("UPDATE Parametros SET Valor = '%1' WHERE Parametro = 'SAP'").arg(r.sap));
            auto* e = static_cast<frmCat_BancosCuentasData*>(w);
            // Rows with an empty currency leave the combo without a choice.
            if (*r.currency)
                e->IdMoneda->chooseKey(r.currency);
            e->IdCuenta->setCode(r.ledger);
            typeInto(e, "Cuenta", r.number);
            typeInto(e, "Descripcion", r.name);
        },
        "Exec cdxSetBancosCatalogo");
    // Three rows are sent, and each adds an account to the list.
    EXPECT_EQ(saves.size(), 3);
    EXPECT_EQ(child<DataGrid>(list, "vsData")->dataRows(), 2 + 3);
}

TEST_F(Accounts, SaveSendsEveryValueInItsForm)
{
    auto* e = openNew();
    // A new account's editor is titled "Cuentas Bancarias"; a modified one takes the list's title
    // instead.
    EXPECT_EQ(e->windowTitle(), "Cuentas Bancarias");
    typeInto(e, "Cuenta", "002-555'1");
    typeInto(e, "Descripcion", "Cuenta \"especial\" O'Neil");
    e->IdMoneda->chooseKey("USD");
    // Typed into the masked field, "1101003" fills all seven places.
    QTest::keyClicks(e->IdCuenta, "1101003");
    typeInto(e, "Transferencias", "Lic. D'Arcy");
    typeInto(e, "Comision", "1234.5");
    leave(e->Comision, e->CobroCHR); // shows 1,234.50, sent as 1234.5
    e->IdCuentaCHR->setCode("1102002");
    typeInto(e, "CuentaSAP", "4455");
    takeCommands();
    clickSave(e);
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // Single quotes are doubled and double quotes go as they are. The commission is sent
    // unformatted, and an empty CobroCHR goes as 0.
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosCatalogo"),
              QStringList({"Exec cdxSetBancosCatalogo @Opcion='03',@IdBanco='BIN',@Cuenta='002-555''1',@IdMoneda='USD',"
                           "@Transferencias='Lic. D''Arcy',@Comision=1234.5,@IdCuenta='1101003',"
                           "@NombreCuenta='Cuenta \"especial\" O''Neil',@IdUsuario='demo',@CobroCHR=0,@IdCuentaCHR='1102002',@CuentaSAP='4455'"}));
    // The stored commission reads 12345000, which is ten thousand times the 1234.5 that was sent.
    EXPECT_EQ(sql("SELECT NombreCuenta, Enc_Transferencias, Comision_Transf FROM BancosCuentas WHERE Cuenta = '002-555''1'").rows,
              std::vector<QVariantList>({{"Cuenta \"especial\" O'Neil", "Lic. D'Arcy", 12345000}}));
    // A successful save closes the editor and reads the list again, which grows from two accounts
    // to three.
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(child<DataGrid>(list, "vsData")->dataRows(), 3);
}

TEST_F(Accounts, ModifyReadsOnceAndKeepsTheAccountNumber)
{
    selectRow(list, 1);
    takeCommands();
    press(list, "M");
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "Cuentas - Banco Industrial del Norte");
    // The modify editor reads the account once, with option 04 and its id, and turns the account
    // number read-only.
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxGetBancosCatalogo"), QStringList({"Exec cdxGetBancosCatalogo @Opcion='04', @IdTabla=1"}));
    EXPECT_TRUE(e->Cuenta->isReadOnly());
    EXPECT_EQ(e->Descripcion->text(), "Cuenta Monetaria Quetzales");
    EXPECT_EQ(e->IdMoneda->tag(), "GTQ");
    EXPECT_EQ(e->IdMoneda->currentText(), "Quetzales");
    EXPECT_EQ(e->IdCuenta->text(), "1-1-01-002");
    EXPECT_EQ(e->CuentaConta->text(), "Banco Industrial del Norte - Monetaria Q");
    // Stored amounts show with two decimals and are sent back as 25 and 50.
    EXPECT_EQ(e->Comision->text(), "25.00");
    EXPECT_EQ(e->CobroCHR->text(), "50.00");
    EXPECT_EQ(e->IdCuentaCHR->code(), "1102002");
    EXPECT_EQ(child<QLabel>(e, "IdUsuarioCrea")->text(), "admin");
    // Activating again reads nothing.
    e->activate();
    EXPECT_TRUE(takeCommands().isEmpty());

    typeInto(e, "Descripcion", "Monetaria");
    clickSave(e);
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosCatalogo"),
              QStringList({"Exec cdxSetBancosCatalogo @Opcion='04',@IdTabla=1,@IdBanco='BIN',@Cuenta='001-123456-7',@IdMoneda='GTQ',"
                           "@Transferencias='Lic. Roberto Méndez',@Comision=25,@IdCuenta='1101002',@NombreCuenta='Monetaria',"
                           "@IdUsuario='demo',@CobroCHR=50,@IdCuentaCHR='1102002',@CuentaSAP=''"}));
    EXPECT_EQ(child<DataGrid>(list, "vsData")->text(1, 3), "Monetaria");
}

TEST_F(Accounts, RefusalKeepsTheEditorOpen)
{
    auto* e = openNew();
    e->IdMoneda->chooseKey("GTQ");
    e->IdCuenta->setCode("1101002");
    typeInto(e, "Cuenta", "001-123456-7");
    typeInto(e, "Descripcion", "Duplicada");
    // The database refuses an account number already used in the bank, and the editor stays open
    // with its entries.
    clickSave(e);
    EXPECT_EQ(messages.texts(), QStringList({"La cuenta \"001-123456-7\" ya existe en este banco."}));
    EXPECT_EQ(editor(), e);
    EXPECT_EQ(e->Descripcion->text(), "Duplicada");
}

TEST_F(Accounts, CorrelativosOpensTheRangesOfTheAccount)
{
    selectRow(list, 1);
    takeCommands();
    press(list, "C");
    QWidget* ranges = findWindow("frmCat_BancosCuentasCorrelativosCon");
    ASSERT_NE(ranges, nullptr);
    // The ranges window is titled with the account number followed by the list's title, and it
    // reads option 05 with the account's id. The list stays disabled until that window closes.
    EXPECT_EQ(ranges->windowTitle(), "001-123456-7 - Cuentas - Banco Industrial del Norte");
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='05', @IdTabla=1"}));
    EXPECT_FALSE(list->isEnabled());
    press(ranges, "S");
    EXPECT_TRUE(list->isEnabled());
}

// Both ledger fields refused: clicking from one into the other checks the first once and keeps
// the focus there; the editor does not keep asking the company database (it used to, ~1,400
// calls in 300 ms).
TEST_F(Accounts, TwoRefusedLedgerFieldsDoNotSetEachOtherOff)
{
    auto* e = openNew();
    e->IdCuenta->setCode("1101");
    e->IdCuentaCHR->setCode("1102");
    e->IdCuenta->setFocus();
    settle();
    takeCommands();
    // The mouse reason matches a click from one field into the other.
    e->IdCuentaCHR->setFocus(Qt::MouseFocusReason);
    // Waits 300 ms so that any repeated validation would show up among the commands.
    settle(300);
    // Only the field being left is checked, and only once. The second field is not checked and its
    // name label stays empty, while the focus returns to the first field.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaCuentas @Opcion='07', @IdCuenta='1101'"}));
    EXPECT_EQ(QApplication::focusWidget(), e->IdCuenta);
    EXPECT_EQ(e->CuentaConta->text(), "Cuenta Invalida");
    EXPECT_EQ(e->CuentaCHR->text(), "");
}

// One lookup per field: F1 or a double-click again brings the open one forward. Its pick shows
// the ledger account's name at once, before the field is left.
TEST_F(Accounts, OneLookupPerFieldAndItsPickShowsTheNameAtOnce)
{
    auto* e = openNew();
    e->IdCuenta->setFocus();
    QTest::keyClick(e->IdCuenta, Qt::Key_F1);
    settle();
    QTest::mouseDClick(e->IdCuenta, Qt::LeftButton);
    QTest::keyClick(e->IdCuenta, Qt::Key_F1);
    settle();
    int lookups = 0;
    // Counts the visible lookups by object name, since findWindow returns just one window.
    for (QWidget* w : QApplication::topLevelWidgets())
        lookups += w->objectName() == "zCuentasConta" && w->isVisible();
    // F1, a double-click and F1 again leave only one lookup open.
    EXPECT_EQ(lookups, 1);
    auto* z = static_cast<zCuentasConta*>(findWindow("zCuentasConta"));
    ASSERT_NE(z, nullptr);
    QTest::keyClicks(z->txtFiltro, "pac");
    QTest::keyClick(z->txtFiltro, Qt::Key_Return);
    z->vsData->setCurrentRow(1);
    takeCommands();
    QTest::keyClick(z->vsData, Qt::Key_Return);
    settle();
    EXPECT_EQ(e->IdCuenta->code(), "1101004");
    EXPECT_EQ(e->CuentaConta->text(), QString::fromUtf8("Banco del Pacífico - Monetaria Q"));
    // The pick sends one option 07 query and fills the name label before the field is left.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaCuentas @Opcion='07', @IdCuenta='1101004'"}));

    // closing the editor takes an open lookup with it
    QTest::keyClick(e->IdCuentaCHR, Qt::Key_F1);
    settle();
    ASSERT_NE(findWindow("zCuentasConta"), nullptr);
    // The editor's exit button also closes the lookup opened from the second field.
    e->btRegresar->click();
    settle();
    EXPECT_EQ(findWindow("zCuentasConta"), nullptr);
}

// Keys as the window system sends them: Delete deletes and Tab leaves an amount field.
TEST_F(Accounts, AmountFieldsTakeDeleteAndTab)
{
    auto* e = openNew();
    e->Comision->setFocus();
    settle();
    QTest::keyClicks(e->Comision, "125");
    e->Comision->setCursorPosition(0);
    // pressKey sends the key with the text the window system attaches to it. Delete at position 0
    // removes the "1" of "125".
    pressKey(e->Comision, Qt::Key_Delete, "\x7f");
    EXPECT_EQ(e->Comision->text(), "25");
    pressKey(e->Comision, Qt::Key_Tab, "\t");
    settle();
    // Tab moves to the next field in the tab order, IdCuentaCHR, and leaving formats the amount as
    // "25.00".
    EXPECT_EQ(QApplication::focusWidget(), e->IdCuentaCHR);
    EXPECT_EQ(e->Comision->text(), "25.00");
}
