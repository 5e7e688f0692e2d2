// The journal line editor: its rules in order, the save command, the branch → cost centre → section
// lists and the tags they keep, the amounts, the account check and the lookup.
#include "movements/helpers.h"

#include "lookups/accountcodefield.h"
#include "lookups/zCuentasConta.h"
#include "lookups/zPartidasDet.h"

#include <QLabel>

// Each test gets a new deposit in GTQ with its header already saved, at 100 and rates of 1, and
// that movement's editor open as the caller the line editor hands control back to.
class JournalLine : public MovementTest {
protected:
    qint64 movement = 0;
    frmMov_BancosTranData* caller = nullptr;
    void SetUp() override
    {
        MovementTest::SetUp();
        movement = create(DEP, GTQ_ACCOUNT, "GTQ", 7001);
        // The header is saved before any line is added; with it the caller's grid already holds
        // the bank's own line, so two saved lines later make 5 rows with the blank and totals
        // rows.
        saveHeader(movement, "C", 100, 1, 1);
        caller = openEditor(movement);
    }
    // This is the insert command the line editor keeps in fSql; a save appends the fields to it,
    // so for movement 42 it becomes "...@IdTabla=42,@IdCuenta='5101002',...".
    QString prefix() const { return QString("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1").arg(movement); }
    zPartidasDet* openLine()
    {
        auto* z = new zPartidasDet;
        z->fSql->setText(prefix());
        // This is set before the window opens, so that closing or saving can enable the caller
        // again, as the save and Salir tests check.
        appContext().returnWindow2 = caller;
        openChild(caller, z);
        // Lets queued work, such as the branch list load and the first focus, finish before the
        // test reads the window.
        settle();
        return z;
    }
    // Looks the line editor up by object name, so it gives null once the window has closed; the
    // refusal test uses this to prove the window stayed open.
    zPartidasDet* lineEditor() { return static_cast<zPartidasDet*>(findWindow("zPartidasDet")); }
    // Joins each key with its text, such as "01=Oficinas Centrales", so that one comparison checks
    // the codes, the names and their order.
    static QStringList entries(CodeCombo* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->keyAt(i) + u'=' + c->itemText(i);
        return l;
    }
};

TEST_F(JournalLine, OpensWithTheBranchesAndTheFocusOnTheAccount)
{
    takeCommands();
    auto* z = openLine();
    // Only the branches are asked for on opening; cost centres and sections wait for a pick, so
    // the cost centre list starts empty.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaSucursales @Opcion='03'"}));
    EXPECT_EQ(z->windowTitle(), "Ingreso de Lineas en Partida Contable");
    EXPECT_EQ(entries(z->IdSucursal), QStringList({"01=Oficinas Centrales", "02=Sucursal Quetzaltenango", "03=Sucursal Puerto Barrios"}));
    EXPECT_EQ(z->IdSucursal->shownText(), "");
    EXPECT_EQ(z->IdCentroCosto->count(), 0);
    // The mask splits seven digits 1+1+2+3, so the code "1101001" shows as "1-1-01-001".
    EXPECT_EQ(z->IdCuenta->accountMask(), "#-#-##-###");
    EXPECT_FALSE(z->fSql->isVisibleTo(z));
    EXPECT_EQ(QStringList({z->lSucursal->text(), z->lCentroCosto->text(), z->lSeccion->text()}),
              QStringList({"Sucursal:", "Centro Costo:", "Seccion:"}));
    EXPECT_EQ(QApplication::focusWidget(), z->IdCuenta);
    // A valid account is set first, because a failed check on leaving the field would hold the
    // focus and stop the tab walk.
    z->IdCuenta->setCode("1101001");
    // There are nine steps: the eight fields, then IdCuenta again, which shows the order wraps
    // around.
    EXPECT_EQ(tabWalk(z, 9), QStringList({"IdCuenta", "IdSucursal", "IdCentroCosto", "IdSeccion", "Debe", "Haber", "btActualizar",
                                          "btRegresar", "IdCuenta"}));
}

TEST_F(JournalLine, GrabarChecksInOrderThenSaves)
{
    struct Row {
        const char* account;
        const char* branch;
        const char* centre;
        const char* section;
        const char* debe;
        const char* haber;
        const char* message; // "" = sent
    };
    // Each row meets one more rule than the row before it, so the message shows which rule is
    // checked next: account, branch, cost centre, section, then an amount on either side.
    const std::vector<Row> rows = {
        {"", "", "", "", "10", "", "Cuenta Invalida"}, // a failed account check stops the save
        {"9999999", "", "", "", "10", "", "Cuenta Invalida"},
        {"5101002", "", "", "", "10", "", "La sucursal es obligatoria en esta cuenta"},
        {"5101002", "01", "", "", "10", "", "El centdo de costo es obligatorio en esta cuenta"},
        {"5101002", "01", "100", "", "10", "", "La seccion es obligatoria en esta cuenta"},
        {"5101002", "01", "100", "A1", "", "", "Debe Ingresar un valor en el debe o el haber"},
        {"5101002", "01", "100", "A1", "1,234.5", "", ""},
        {"4101002", "", "", "", "", "25", ""}, // an account that requires nothing: empty codes
    };
    // Each row gets a fresh line editor from the first lambda, filled by the second; the result
    // holds only the commands sent under prefix(), that is, the saves that went through.
    const QStringList saves = runSaveTable(
        rows, [this] { return openLine(); },
        [](QWidget* window, const Row& r) {
            auto* z = static_cast<zPartidasDet*>(window);
            z->IdCuenta->setCode(r.account);
            // An empty code skips the pick, so that list stays unchosen and its code goes out as
            // ''.
            if (*r.branch)
                pick(z->IdSucursal, r.branch);
            if (*r.centre)
                pick(z->IdCentroCosto, r.centre);
            if (*r.section)
                pick(z->IdSeccion, r.section);
            z->Debe->setText(r.debe);
            z->Haber->setText(r.haber);
        },
        prefix());
    // The typed "1,234.5" goes out as 1234.5, and the side left empty goes out as 0.
    EXPECT_EQ(saves, QStringList({prefix() + ",@IdCuenta='5101002',@IdSucursal='01',@IdCentroCosto='100',@IdSeccion='A1',@Debe=1234.5,@Haber=0",
                                  prefix() + ",@IdCuenta='4101002',@IdSucursal='',@IdCentroCosto='',@IdSeccion='',@Debe=0,@Haber=25"}));
    // each save reloaded the caller's lines
    EXPECT_EQ(caller->vsData->dataRows(), 5);
    EXPECT_TRUE(caller->isEnabled());
}

// A line the server refuses stays open to be corrected, the refusal shown as it came.
TEST_F(JournalLine, ARefusalIsShownUnchangedAndTheLineStays)
{
    auto* z = openLine();
    // A group account passes the account check on leaving the field, but the server refuses the
    // save.
    z->IdCuenta->setCode("1101"); // a group account passes the look-up; the save refuses it
    z->Debe->setText("10");
    messages.clear();
    takeCommands();
    clickSave(z);
    const QStringList sent = sentTo(takeCommands(), prefix());
    ASSERT_EQ(sent.size(), 1);
    // status() sends the same command again and returns the server's message, which is empty on
    // success; the editor must have shown exactly that text.
    const QString refusal = status(sent[0]);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList({refusal}));
    EXPECT_EQ(lineEditor(), z);
    // The caller stays disabled while the line editor is open.
    EXPECT_FALSE(caller->isEnabled());
}

TEST_F(JournalLine, BranchCostCentreAndSectionListsFollowEachOther)
{
    auto* z = openLine();
    takeCommands();
    pick(z->IdSucursal, "01");
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal='01'"}));
    EXPECT_EQ(z->IdSucursal->tag(), "01");
    EXPECT_EQ(entries(z->IdCentroCosto), QStringList({QString::fromUtf8("100=Administración"), "200=Ventas", "300=Bodega"}));
    // A new branch leaves the cost centre unchosen until it is picked.
    EXPECT_EQ(z->IdCentroCosto->tag(), "");
    pick(z->IdCentroCosto, "100");
    // The section list depends on both the branch and the cost centre.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaSecciones @Opcion = '03', @IdSucursal='01', @IdCentroCosto='100'"}));
    EXPECT_EQ(entries(z->IdSeccion), QStringList({"A1=Contabilidad", QString::fromUtf8("A2=Tesorería")}));
    pick(z->IdSeccion, "A2");
    EXPECT_EQ(z->IdSeccion->tag(), "A2");
    // A section has no list that depends on it, so picking one sends nothing.
    EXPECT_TRUE(takeCommands().isEmpty());
    // another branch empties the cost centre and keeps the section chosen before
    pick(z->IdSucursal, "02");
    // Branch 02 has only centres 100 and 200; the centre chosen before is cleared, but the section
    // is not.
    EXPECT_EQ(z->IdCentroCosto->tag(), "");
    EXPECT_EQ(z->IdCentroCosto->shownText(), "");
    EXPECT_EQ(entries(z->IdCentroCosto), QStringList({QString::fromUtf8("100=Administración"), "200=Ventas"}));
    EXPECT_EQ(z->IdSeccion->tag(), "A2");
    EXPECT_EQ(z->IdSeccion->shownText(), QString::fromUtf8("Tesorería"));
    // a section kept from a branch chosen before: the server refuses the combination
    z->IdCuenta->setCode("1102001"); // requires the branch only
    pick(z->IdSucursal, "01");
    pick(z->IdCentroCosto, "200");
    pick(z->IdSeccion, "V1");
    // Changing to branch 03 clears centre 200 but keeps section V1, so the save sends the pair
    // 03/V1 that the server refuses.
    pick(z->IdSucursal, "03");
    z->Haber->setText("5");
    messages.clear();
    clickSave(z);
    const QString refusal = status(prefix() + ",@IdCuenta='1102001',@IdSucursal='03',@IdCentroCosto='',@IdSeccion='V1',@Debe=0,@Haber=5");
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList({refusal}));
}

TEST_F(JournalLine, AmountsFormatAndClearTheOtherSide)
{
    auto* z = openLine();
    z->IdCuenta->setCode("4101002");
    // Only digits and the first point get through: 1,0,0,.,5,0 give "100.50", while '-', 'a' and
    // the second point are dropped.
    QTest::keyClicks(z->Debe, "1-0a0.5.0");
    EXPECT_EQ(z->Debe->text(), "100.50");
    leave(z->Debe, z->Haber);
    EXPECT_EQ(z->Debe->text(), "100.50");
    // Leaving a non-zero Debe sets Haber to 0.00, so a line holds an amount on one side only.
    EXPECT_EQ(z->Haber->text(), "0.00");
    z->Haber->setText("50");
    leave(z->Haber, z->Debe);
    EXPECT_EQ(z->Haber->text(), "50.00");
    EXPECT_EQ(z->Debe->text(), "0.00");
    z->Debe->setText("0");
    // A zero amount is neither reformatted nor allowed to clear the other side.
    leave(z->Debe, z->Haber); // zero: both stay
    EXPECT_EQ(z->Debe->text(), "0");
    EXPECT_EQ(z->Haber->text(), "50.00");
}

TEST_F(JournalLine, AccountCheckOnLeavingAndThroughTheLookup)
{
    auto* z = openLine();
    z->IdCuenta->setText("1-1-01-001");
    takeCommands();
    leave(z->IdCuenta, z->Debe);
    // The check sends the code without the mask's dashes.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='1101001'"}));
    EXPECT_EQ(z->Cuenta->text(), "Caja General");
    // Account 1101001 requires no branch, no cost centre and no section.
    EXPECT_EQ(QStringList({z->lSucursal->tag(), z->lCentroCosto->tag(), z->lSeccion->tag()}), QStringList({"N", "N", "N"}));

    z->IdCuenta->setCode("9999999");
    leave(z->IdCuenta, z->Debe);
    EXPECT_EQ(messages.texts(), QStringList({"Cuenta Invalida"}));
    // An unknown code shows "Cuenta Invalida" and returns the focus to the field.
    EXPECT_EQ(QApplication::focusWidget(), z->IdCuenta);
    EXPECT_EQ(z->Cuenta->text(), "Caja General"); // name and flags keep their values
    messages.clear();
    takeCommands();

    z->IdCuenta->setFocus();
    QTest::keyClick(z->IdCuenta, Qt::Key_F1);
    settle();
    auto* lookup = static_cast<zCuentasConta*>(findWindow("zCuentasConta"));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookupRequest().Kind, 2);
    // The line editor is disabled while the lookup is open, and the lookup first asks for all
    // accounts with an empty filter.
    EXPECT_FALSE(z->isEnabled());
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxGetContaCuentas"), QStringList({"Exec cdxGetContaCuentas @Opcion='05', @Cuenta=''"}));
    QTest::keyClicks(lookup->txtFiltro, "sueldos");
    QTest::keyClick(lookup->txtFiltro, Qt::Key_Return);
    // The filter "sueldos" leaves one row; data rows count from 1.
    ASSERT_EQ(lookup->vsData->dataRows(), 1);
    lookup->vsData->setCurrentRow(1);
    QTest::keyClick(lookup->vsData, Qt::Key_Return);
    settle();
    EXPECT_EQ(findWindow("zCuentasConta"), nullptr);
    EXPECT_TRUE(z->isEnabled());
    EXPECT_EQ(z->IdCuenta->text(), "5-1-01-002");
    EXPECT_EQ(z->Cuenta->text(), "Sueldos y Salarios");
    // Account 5101002 requires all three codes, which is why it needed a branch, a cost centre and
    // a section in the save table.
    EXPECT_EQ(QStringList({z->lSucursal->tag(), z->lCentroCosto->tag(), z->lSeccion->tag()}), QStringList({"S", "S", "S"}));
    EXPECT_TRUE(messages.shown.empty());
}

// The account lookup is left with Esc: from the grid Esc goes back to the filter, from the filter
// it closes the lookup without a choice and gives the field back.
TEST_F(JournalLine, TheAccountLookupIsLeftWithEsc)
{
    auto* z = openLine();
    z->IdCuenta->setText("1-1-01-001");
    z->IdCuenta->setFocus();
    QTest::keyClick(z->IdCuenta, Qt::Key_F1);
    settle();
    auto* lookup = static_cast<zCuentasConta*>(findWindow("zCuentasConta"));
    ASSERT_NE(lookup, nullptr);
    ASSERT_GE(lookup->vsData->dataRows(), 1);
    lookup->vsData->setFocus();
    lookup->vsData->setCurrentRow(1);
    QTest::keyClick(lookup->vsData, Qt::Key_Escape);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), lookup->txtFiltro);
    takeCommands();
    // Esc on the grid only moved the focus to the filter; Esc on the filter closes the lookup
    // without sending another account request.
    QTest::keyClick(lookup->txtFiltro, Qt::Key_Escape);
    settle();
    EXPECT_EQ(findWindow("zCuentasConta"), nullptr);
    EXPECT_TRUE(z->isEnabled());
    EXPECT_EQ(z->IdCuenta->text(), "1-1-01-001"); // nothing picked
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxGetContaCuentas").isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(JournalLine, SalirClosesWithoutSavingAndReturnsToTheCaller)
{
    auto* z = openLine();
    z->IdCuenta->setCode("9999999");
    takeCommands();
    // Moving the focus from the invalid account to Salir shows no message and sends nothing.
    z->btRegresar->setFocus(); // leaving for "Salir" checks nothing
    settle();
    z->btRegresar->click();
    settle();
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(findWindow("zPartidasDet"), nullptr);
    // Closing with Salir enables the caller again, as a save does.
    EXPECT_TRUE(caller->isEnabled());
}
