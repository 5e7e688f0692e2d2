/*
 * Tests frmMenu: the groups and options the server grants, favourites kept through the right-click
 * pop-up, search, the access check when an option opens, catalogue screens opening with the menu
 * returning when they close, and keyboard use. Each test builds the menu for a chosen user. Clicks
 * are real mouse clicks on the row centres, so the menu's own handlers run. The commands sent are
 * compared as exact text. Only the tests that need options to open real screens call
 * registerScreens.
 */
#include "support/fixtures.h"

#include "app/frmMenu.h"
#include "app/frmSys_Password.h"
#include "app/screens.h"
#include "base/appcontext.h"
#include "widgets/listwindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QStyleHints>
#include <QToolBar>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

class MainMenu : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The menu is built with no logo pictures in the context.
        appContext().logoPictures.clear();
    }
    // The user must be set before the menu is built, because its server queries carry that user.
    void open(const QString& user = "demo")
    {
        appContext().userId = user;
        menu = new frmMenu;
        menu->show();
        settle();
    }
    QStringList rows(QTreeWidget* list)
    {
        QStringList l;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            l << list->topLevelItem(i)->text(0);
        return l;
    }
    void clickGroup(const QString& name)
    {
        for (int i = 0; i < menu->lvMenu->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = menu->lvMenu->topLevelItem(i);
            if (item->text(0) == name) {
                const QRect r = menu->lvMenu->visualItemRect(item);
                QTest::mouseClick(menu->lvMenu->viewport(), Qt::LeftButton, {}, r.center());
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no group " << name.toStdString();
    }
    // The button parameter lets a right-click reach the favourites pop-up.
    void clickOption(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        for (int i = 0; i < menu->lvOpciones->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = menu->lvOpciones->topLevelItem(i);
            if (item->text(0) == name) {
                const QRect r = menu->lvOpciones->visualItemRect(item);
                QTest::mouseClick(menu->lvOpciones->viewport(), button, {}, r.center());
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no option " << name.toStdString();
    }
    // Enter in Consulta runs the search.
    void search(const QString& text)
    {
        menu->Consulta->setText(text);
        QTest::keyClick(menu->Consulta, Qt::Key_Return);
    }
    frmMenu* menu = nullptr;
};

TEST_F(MainMenu, GroupsAndOptionsTheServerGrants)
{
    open();
    EXPECT_EQ(rows(menu->lvMenu), QStringList({QString::fromUtf8("Catálogos"), "Movimientos", "Reportes y Consultas",
                                               QString::fromUtf8("Administración"), "Favoritos"}));
    takeCommands();
    clickGroup(QString::fromUtf8("Catálogos"));
    // Clicking a group sends cdxGetMenu with option B and that group's id, here BC.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BC', @IdUsuario='demo', @IdModulo = 'CB'"}));
    EXPECT_EQ(rows(menu->lvOpciones).size(), 4);
    clickGroup(QString::fromUtf8("Administración"));
    // Administración lists the options the server grants, with the password change last.
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({QString::fromUtf8("Cierre de Período"), "Cambiar Clave de Acceso"}));
    delete menu;

    // a user without options in a group still changes his password there
    open("mlopez");
    clickGroup(QString::fromUtf8("Administración"));
    // mlopez gets only the password change, the one option of that group that is always listed.
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({"Cambiar Clave de Acceso"}));
    clickGroup("Movimientos");
    // A group with no granted options leaves the option list empty.
    EXPECT_TRUE(rows(menu->lvOpciones).isEmpty());
    QTest::mouseClick(menu->lvOpciones->viewport(), Qt::LeftButton, {}, QPoint(20, 10)); // an empty list does nothing
    settle();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(MainMenu, FavouritesKeptPerUserThroughThePopUp)
{
    open();
    clickGroup(QString::fromUtf8("Catálogos"));
    clickOption("Tasas de Cambio", Qt::RightButton);
    // The pop-up on an option that is not a favourite enables only adding.
    EXPECT_TRUE(menu->mnFavAdd->isEnabled());
    EXPECT_FALSE(menu->mnFavRemove->isEnabled());
    menu->mnMain->close();
    takeCommands();
    menu->mnFavAdd->trigger();
    // The favourite is stored for the menu's user under the option's IdTabla.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla=7"}));
    EXPECT_EQ(rows(menu->lvOpciones).size(), 4); // the list shown does not change

    clickGroup("Favoritos");
    // The new favourite now appears in Favoritos beside the two the user already had.
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({"Tasas de Cambio", "Movimientos Bancarios", "Estado de Cuenta"}));
    clickOption("Movimientos Bancarios", Qt::RightButton);
    EXPECT_FALSE(menu->mnFavAdd->isEnabled());
    // The pop-up on an option listed under Favoritos enables only removing.
    EXPECT_TRUE(menu->mnFavRemove->isEnabled());
    menu->mnMain->close();
    takeCommands();
    menu->mnFavRemove->trigger();
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({"Tasas de Cambio", "Estado de Cuenta"})); // gone at once
    // The removal sends the favourite's IdTabla and the user.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetMenu @Opcion='B', @IdTabla=1001, @IdUsuario='demo'"}));
    clickGroup("Favoritos");
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({"Tasas de Cambio", "Estado de Cuenta"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainMenu, SearchSendsNoUserAndOpeningStillChecksAccess)
{
    open("mlopez");
    takeCommands();
    search("o'cuenta");
    // A quote in the search text is doubled, and no user is sent, so the results may include
    // options the user cannot open.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetMenu @Opcion = 'C', @Consulta = 'o''cuenta', @IdModulo = 'CB'"}));
    EXPECT_TRUE(rows(menu->lvOpciones).isEmpty());
    search("cuenta");
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({"Bancos y Cuentas", "Transferencias entre Cuentas", "Estado de Cuenta"}));
    takeCommands();
    clickOption("Bancos y Cuentas");
    // Opening a found option still runs the usual cdxPermisos check for the user.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxPermisos @USUARIO='mlopez', @IDMENU='BC00', @Especial=''"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "NO POSEE ACCESO A ESTA OPCION [BC00], CONSULTE CON EL ADMINISTRADOR DEL SISTEMA");
    EXPECT_EQ(messages.shown[0].title, "ERROR");
    // The refused option opens nothing, so the menu stays in view.
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(MainMenu, OptionsWithoutAScreenShowTheMenuAgain)
{
    open();
    clickGroup(QString::fromUtf8("Administración"));
    clickOption(QString::fromUtf8("Cierre de Período")); // BM06
    // This option opens no screen, so the menu stays visible and shows no message.
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainMenu, PasswordChangeOpensEvenWhenRefusedAndTheMenuReturns)
{
    // Without this ZZZ permission, demo is refused the password option, yet the screen still opens
    // after the message.
    sql("DELETE FROM MenuPermisos WHERE IdUsuario = 'demo' AND IdMenu = 'ZZZ'");
    open();
    clickGroup(QString::fromUtf8("Administración"));
    clickOption("Cambiar Clave de Acceso");
    EXPECT_EQ(messages.texts(), QStringList({"NO POSEE ACCESO A ESTA OPCION [ZZZ], CONSULTE CON EL ADMINISTRADOR DEL SISTEMA"}));
    auto* password = static_cast<frmSys_Password*>(findWindow("frmSys_Password"));
    ASSERT_NE(password, nullptr);
    EXPECT_FALSE(menu->isVisible());
    password->close();
    settle();
    EXPECT_TRUE(menu->isVisible());
    // Closing the password screen shows and enables the menu again, without ending the program.
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(programEnded, 0);
    menu->close(); // closing the menu ends the program
    EXPECT_EQ(programEnded, 1);
}

TEST_F(MainMenu, CatalogueOptionsOpenTheirScreensAndTheMenuReturns)
{
    // Registers the screens so that catalogue options open real windows.
    registerScreens();
    open();
    clickGroup(QString::fromUtf8("Catálogos"));
    const struct {
        const char* option;
        const char* window;
    } cases[] = {{"Bancos y Cuentas", "frmCat_BancosCon"}, {"Transacciones Bancarias", "frmCat_Transacciones"}, {"Tasas de Cambio", "frmCat_TasaCambio"},
                 {"Formatos de Impresión de Cheques", "frmCat_BancosFormatosChCon"}};
    for (const auto& c : cases) {
        clickOption(c.option);
        QWidget* screen = findWindow(c.window);
        ASSERT_NE(screen, nullptr) << c.window;
        // The menu hides while each screen is open and returns once the screen is closed.
        EXPECT_FALSE(menu->isVisible());
        screen->close();
        settle();
        EXPECT_TRUE(menu->isVisible()) << c.window;
    }
    EXPECT_TRUE(messages.shown.empty());
}

// The second click of a double-click on an option would land in the screen just opened: at the
// spot of the first click it is dropped for the double-click time, and counts again after it.
TEST_F(MainMenu, TheSecondClickOfADoubleClickOpensNothingInTheNewScreen)
{
    registerScreens();
    open();
    clickGroup(QString::fromUtf8("Catálogos"));
    QPoint clickedAt;
    for (int i = 0; i < menu->lvOpciones->topLevelItemCount(); ++i)
        if (menu->lvOpciones->topLevelItem(i)->text(0) == "Bancos y Cuentas")
            clickedAt = menu->lvOpciones->viewport()->mapToGlobal(menu->lvOpciones->visualItemRect(menu->lvOpciones->topLevelItem(i)).center());
    clickOption("Bancos y Cuentas");
    auto* list = qobject_cast<ListWindow*>(findWindow("frmCat_BancosCon"));
    ASSERT_NE(list, nullptr);
    // the list's "Nuevo" button lies under the pointer
    QWidget* nuevo = list->Toolbar1->widgetForAction(list->tool("N"));
    // Moves the list so the centre of its Nuevo button lies on that same spot.
    list->move(list->pos() + clickedAt - nuevo->mapToGlobal(nuevo->rect().center()));
    settle();
    ASSERT_EQ(nuevo->mapToGlobal(nuevo->rect().center()), clickedAt);
    // A click at the same spot within the double-click time is dropped, so no editor opens.
    QTest::mouseClick(nuevo, Qt::LeftButton, {}, nuevo->rect().center());
    settle();
    EXPECT_EQ(findWindow("frmCat_BancosData"), nullptr);
    // After the double-click interval, the same click counts again and opens the editor.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(nuevo, Qt::LeftButton, {}, nuevo->rect().center());
    settle();
    QWidget* editor = findWindow("frmCat_BancosData");
    ASSERT_NE(editor, nullptr);
    editor->close();
    list->close();
    settle();
}

// After a search the options shown are no favourites, even with "Favoritos" chosen before: the
// pop-up offers only to add, so no option's id is ever sent as a favourite to remove.
TEST_F(MainMenu, SearchResultsAreNeverRemovedAsFavourites)
{
    open("mlopez");
    clickGroup("Favoritos");
    // The search replaces the Favoritos rows, so the options shown no longer count as favourites.
    search("estado");
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({"Estado de Cuenta"}));
    clickOption("Estado de Cuenta", Qt::RightButton);
    EXPECT_TRUE(menu->mnFavAdd->isEnabled());
    // The pop-up offers only adding, even though Favoritos was the group chosen before.
    EXPECT_FALSE(menu->mnFavRemove->isEnabled());
    menu->mnMain->close();
    takeCommands();
    menu->mnFavRemove->trigger(); // even if it were triggered
    for (const QString& c : takeCommands())
        EXPECT_FALSE(c.startsWith("Exec cdxSetMenu")) << c.toStdString();
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({"Estado de Cuenta"}));
    // demo's two favourite rows are still in the table.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM MenuFavoritos WHERE IdUsuario = 'demo'").rows[0][0].toInt(), 2);
}

// The menu works from the keyboard: the arrow keys show the options of the group under the cursor,
// and Enter opens the current option as a click does.
TEST_F(MainMenu, ArrowKeysShowTheGroupsOptionsAndEnterOpensOne)
{
    registerScreens();
    open();
    menu->lvMenu->setFocus();
    // The cursor is placed on the first group before the keys are pressed.
    menu->lvMenu->setCurrentItem(menu->lvMenu->topLevelItem(0));
    settle();
    EXPECT_EQ(tabWalk(menu, 4), QStringList({"lvMenu", "Consulta", "lvOpciones", "lvMenu"})); // as the eye goes
    menu->lvMenu->setFocus();
    takeCommands();
    // Down moves to the second group, BM, and its options are fetched at once.
    QTest::keyClick(menu->lvMenu, Qt::Key_Down);
    settle();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BM', @IdUsuario='demo', @IdModulo = 'CB'"}));
    EXPECT_EQ(rows(menu->lvOpciones).value(0), "Movimientos Bancarios");
    // Up returns to the first group and shows its four options again.
    QTest::keyClick(menu->lvMenu, Qt::Key_Up);
    settle();
    EXPECT_EQ(rows(menu->lvOpciones), QStringList({"Bancos y Cuentas", "Transacciones Bancarias", "Tasas de Cambio",
                                                   QString::fromUtf8("Formatos de Impresión de Cheques")}));
    menu->lvOpciones->setFocus();
    menu->lvOpciones->setCurrentItem(menu->lvOpciones->topLevelItem(1));
    takeCommands();
    // Enter on row 1 runs the access check for BC01 and opens its screen, as a click would.
    QTest::keyClick(menu->lvOpciones, Qt::Key_Return);
    settle();
    EXPECT_EQ(takeCommands().value(0), "Exec cdxPermisos @USUARIO='demo', @IDMENU='BC01', @Especial=''");
    QWidget* screen = findWindow("frmCat_Transacciones");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(menu->isVisible());
    screen->close();
    settle();
    // Closing the screen brings the menu back.
    EXPECT_TRUE(menu->isVisible());
}
