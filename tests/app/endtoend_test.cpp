/*
 * Starts the program with command-line arguments, goes through the login, the main menu and a
 * password change, then starts again and logs in with the new password. BOTH_BACKENDS runs the
 * same test on both backends. Here the program itself creates the windows, and the test finds them
 * by object name.
 */
#include "support/fixtures.h"

#include "app/fLogin.h"
#include "app/frmMenu.h"
#include "app/frmSys_Password.h"
#include "app/startup.h"
#include "base/appcontext.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// The same on a company file and on a company in a PostgreSQL database.
class EndToEnd : public CompanyDbTest {};

// Clicks the centre of the first top-level row whose text matches, so the list's own click
// handling runs. If no row matches, it records a failure and the test goes on.
static void clickItem(QTreeWidget* list, const QString& text)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0) == text) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            settle();
            return;
        }
    }
    ADD_FAILURE() << "no row " << text.toStdString();
}

TEST_P(EndToEnd, CommandLineLoginMenuPasswordChangeAndLoginAgain)
{
    writeCompanies();
    resetAppContext();
    setProgramFolder(dir.path());
    // The arguments give user, password and company position 0, so the login runs without any
    // typing.
    fLogin* login = startProgram("-u demo -p demo -c 0");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->windowTitle(), loginCaption());
    settle(50);
    if (!findWindow("frmMenu"))
        login->activate(); // where the platform gives the new window no activation of its own
    settle();
    auto* menu = static_cast<frmMenu*>(findWindow("frmMenu"));
    ASSERT_NE(menu, nullptr) << messages.last().toStdString();
    EXPECT_EQ(appContext().userId, "demo");
    EXPECT_EQ(menu->panel(1), QString::fromUtf8("Usuario de Demostración"));

    clickItem(menu->lvMenu, QString::fromUtf8("Administración"));
    clickItem(menu->lvOpciones, "Cambiar Clave de Acceso");
    auto* password = static_cast<frmSys_Password*>(findWindow("frmSys_Password"));
    ASSERT_NE(password, nullptr);
    // The menu is hidden while the password screen is open, and shown again when it closes.
    EXPECT_FALSE(menu->isVisible());
    password->cAnterior->setText("demo");
    password->cActual->setText("Cambiada1");
    password->cActual2->setText("Cambiada1");
    password->btActualizar->click();
    settle();
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_TRUE(menu->isVisible());

    // a new run logs in with the new password only
    delete menu;
    resetAppContext();
    setProgramFolder(dir.path());
    fLogin* again = startProgram("");
    settle();
    again->tUsuario->setText("demo");
    again->tClave->setText("demo");
    again->cLogIn->click();
    // The old password is now refused with the server's message.
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("El usuario o la contraseña no son correctos.")}));
    again->tClave->setText("Cambiada1");
    again->cLogIn->click();
    settle();
    ASSERT_NE(findWindow("frmMenu"), nullptr);
    delete findWindow("frmMenu");
}

BOTH_BACKENDS(EndToEnd);
