/*
 * Tests checkAccess and the frmPermisosCon access list: the cdxPermisos call checkAccess sends,
 * the refusal message and its silent form, and how the list withdraws holders and grants new ones
 * through the frmCon_Usuarios picker. The AccessList fixture sets in AppContext the queries and
 * commands that the list and the picker run. It also gives them an opener that it disables by
 * hand, as openChild would, and discards the setup's commands so each test compares only what it
 * causes. Commands are compared as exact text, so the spacing and commas in the expected strings
 * matter.
 */
#include "support/fixtures.h"

#include "widgets/access.h"
#include "lookups/frmCon_Usuarios.h"
#include "lookups/frmPermisosCon.h"
#include "base/appcontext.h"
#include "widgets/grid.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Adds nothing to CompanyTest; it only gives these tests their own group name.
class Access : public CompanyTest {};

TEST_F(Access, ServerDecidesAndRefusalsAreShownUnlessSilent)
{
    // A granted check sends one cdxPermisos command with the user, the option code and an empty
    // special argument.
    EXPECT_TRUE(checkAccess("BC00", "demo", false, ""));
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxPermisos @USUARIO='demo', @IDMENU='BC00', @Especial=''"}));
    // With the third argument true, mlopez is refused BC00 and no message box appears.
    EXPECT_FALSE(checkAccess("BC00", "mlopez", true, ""));
    EXPECT_TRUE(messages.shown.empty());
    // With it false, the refusal of BX00 shows exactly one information box that names the option
    // code.
    EXPECT_FALSE(checkAccess("BX00", "mlopez", false, ""));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "NO POSEE ACCESO A ESTA OPCION [BX00], CONSULTE CON EL ADMINISTRADOR DEL SISTEMA");
    EXPECT_EQ(messages.shown[0].title, "ERROR");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
}

// The access list as the transaction types hand it over, for type 1 ("Depósito").
class AccessList : public CompanyTest {
protected:
    // The list reads all its queries from AppContext, so they must be set before it is built.
    void SetUp() override
    {
        CompanyTest::SetUp();
        opener = new Window;
        opener->setObjectName("opener");
        // The opener is shown and set as returnWindow, so the test can check that leaving the list
        // enables it again.
        opener->show();
        AppContext& c = appContext();
        c.accessListQuery = "Exec cdxGetBancosTransacciones @Opcion='04', @IdTipoTransaccion='1'";
        c.accessGrantCommand = "Exec cdxSetBancosTransacciones @Opcion='03', @IdTipoTransaccion='1'";
        c.accessRevokeCommand = "Exec cdxSetBancosTransacciones @Opcion='04', @IdTipoTransaccion='1'";
        // The company-wide user query is kept aside before being replaced, so the picker can put
        // it back after its first listing, as checked below.
        c.userListQuerySaved = c.userListQuery;
        c.userListQuery = "Exec cdxGetBancosTransacciones @Opcion='05', @IdTipoTransaccion='1'";
        c.returnWindow = opener;
        list = new frmPermisosCon;
        list->setWindowTitle("Usuarios que pueden operar esta transaccion");
        list->lTitulo->setText("Codigo");
        list->lId->setText("DEP");
        // Disabled by hand, as the opener of a Disabled child would be.
        opener->setEnabled(false);
        list->show();
        // Activated by hand so that the list's first-activation loading runs within the test.
        list->activate();
        // Discards the setup's commands, so each test sees only the commands it causes.
        takeCommands();
    }
    // Returns the first-column texts of the list's rows, in display order.
    QStringList holders()
    {
        QStringList l;
        for (int i = 0; i < list->lvData->topLevelItemCount(); ++i)
            l << list->lvData->topLevelItem(i)->text(0);
        return l;
    }
    // Clicks Nuevo, then activates the picker by hand, as the setup does for the list. Returns
    // null when no picker window opened.
    frmCon_Usuarios* openPicker()
    {
        list->cNuevo->click();
        auto* picker = static_cast<frmCon_Usuarios*>(findWindow("frmCon_Usuarios"));
        if (picker)
            picker->activate();
        return picker;
    }
    Window* opener = nullptr;
    frmPermisosCon* list = nullptr;
};

TEST_F(AccessList, WithdrawAndGrantThroughThePicker)
{
    // sorted by user name: Administrador, María, Usuario de Demostración
    EXPECT_EQ(holders(), QStringList({"admin", "mlopez", "demo"}));
    // Row 1 is mlopez. Removing it sends the revoke command with the user appended, then runs the
    // list query again.
    list->lvData->setCurrentItem(list->lvData->topLevelItem(1));
    list->cEliminar->click();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosTransacciones @Opcion='04', @IdTipoTransaccion='1',@IDUSUARIO='mlopez'",
                                           "Exec cdxGetBancosTransacciones @Opcion='04', @IdTipoTransaccion='1'"}));
    EXPECT_EQ(holders(), QStringList({"admin", "demo"}));

    frmCon_Usuarios* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(list->isEnabled());
    // This first listing uses the replaced query, which returns only mlopez, the one user left
    // without the grant.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosTransacciones @Opcion='05', @IdTipoTransaccion='1'"}));
    ASSERT_EQ(picker->vsData->dataRows(), 1);
    EXPECT_EQ(picker->vsData->text(1, 1), "mlopez");
    EXPECT_EQ(appContext().userListQuery, "EXEC cdxGetUsuarios @OPCION='C'"); // put back after the first listing
    emit picker->vsData->rowActivated(0); // the header row grants nothing
    EXPECT_TRUE(takeCommands().isEmpty());
    picker->vsData->setCurrentRow(1);
    // Enter on data row 1 grants mlopez, closes the picker and enables the list again.
    QTest::keyClick(picker->vsData, Qt::Key_Return);
    settle();
    EXPECT_EQ(takeCommands().value(0), "Exec cdxSetBancosTransacciones @Opcion='03', @IdTipoTransaccion='1' , @IDUSUARIO='mlopez'");
    EXPECT_TRUE(list->isEnabled());
    list->activate(); // active again, the list refills itself
    EXPECT_EQ(holders(), QStringList({"admin", "mlopez", "demo"}));

    // a second "Nuevo" lists every user of the company
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The query was restored, so all four users of the company are listed, current holders
    // included.
    EXPECT_EQ(picker->vsData->dataRows(), 4);
    QTest::keyClick(picker->vsData, Qt::Key_Escape); // closes without granting
    settle();
    EXPECT_EQ(findWindow("frmCon_Usuarios"), nullptr);
    takeCommands();

    list->close(); // only "Salida" closes the list
    EXPECT_TRUE(list->isVisible());
    // The opener stays disabled as long as the list is open.
    EXPECT_FALSE(opener->isEnabled());
    list->cSalida->click();
    settle();
    // Salida closes the list and enables the returnWindow again, with no message.
    EXPECT_TRUE(opener->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AccessList, EliminarOnAnEmptyListDoesNothing)
{
    // With the table emptied and the list activated again, the list has no rows and no current
    // item.
    sql("DELETE FROM BancosTransaccionesUsuarios WHERE IdTipoTransaccion = 1");
    list->activate();
    takeCommands();
    list->cEliminar->click();
    // Eliminar finds no row to remove and sends no command.
    EXPECT_TRUE(takeCommands().isEmpty());
}
