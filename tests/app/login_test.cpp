/*
 * Tests the fLogin window: filling the company combo from Caldo.ini, the order in which the fields
 * are checked before anything is sent, refusal and success of the cdxGetUsuarios call, what a
 * login puts into AppContext and the commands that follow it, and login from command-line values.
 * The fixture clears the context values a login fills, so each test can see exactly what the login
 * sets. loginRefusal is tested on its own with hand-built record sets. The last test runs the real
 * event loop to check that leaving the company list returns to the login.
 */
#include "support/fixtures.h"

#include "app/fLogin.h"
#include "app/frmMenu.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"

#include <QAction>
#include <QBuffer>
#include <QTimer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class Login : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The added second entry has its web-service flag set. Choosing it is refused with "No
        // implementado" before anything is sent.
        writeCompanies({CompanyEntry{"Empresa por Servicio Web", "ws.cbdb", "", "http://ws", "", "1"}});
        // before login only the entry routine's values are set
        AppContext& c = appContext();
        c.connectionString.clear();
        c.userId.clear();
        c.userName.clear();
        c.accountMask.clear();
        c.userListQuery.clear();
        login = new fLogin;
        login->show();
        settle();
        // Discards the commands from the setup, so each test sees only those caused by its own
        // login attempts.
        takeCommands();
    }
    // Fills user and password and selects the company by its position in the combo.
    void type(const QString& user, const QString& password, int company = 0)
    {
        login->tUsuario->setText(user);
        login->tClave->setText(password);
        login->IdConexion->setCurrentIndex(company);
    }
    fLogin* login = nullptr;
};

TEST_F(Login, LoadsTheCompaniesAndChecksTheFieldsInOrder)
{
    ASSERT_EQ(login->IdConexion->count(), 2);
    EXPECT_EQ(login->IdConexion->currentIndex(), 0);
    EXPECT_EQ(login->IdConexion->currentText(), "Distribuidora La Ceiba, S.A.");
    const struct {
        const char* user;
        const char* password;
        int company;
        const char* message;
    } cases[] = {{"", "", 0, "Ingrese codigo de usuario"},
                 {"", "demo", 0, "Ingrese codigo de usuario"},
                 {"demo", "", 0, "Ingrese su contraseña"},
                 {"demo", "demo", 1, "No implementado"}};
    for (const auto& c : cases) {
        messages.clear();
        type(c.user, c.password, c.company);
        login->cLogIn->click();
        EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8(c.message)})) << c.user << "/" << c.password;
        EXPECT_EQ(messages.shown[0].title, "Error");
    }
    EXPECT_TRUE(takeCommands().isEmpty()); // nothing was sent
    EXPECT_TRUE(login->isVisible());
    // programEnded counts the program endings. The failed attempts above caused none.
    EXPECT_EQ(programEnded, 0);
    login->close(); // the close box before a login ends the program
    EXPECT_EQ(programEnded, 1);
}

TEST_F(Login, RefusalShowsTheServersTextAndKeepsTheWindow)
{
    type("demo", "mala");
    login->cLogIn->click();
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("El usuario o la contraseña no son correctos.")}));
    // The password is sent as typed, inside quotes in the command text.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='mala', @Modulo='CB'"}));
    EXPECT_TRUE(login->isVisible());
    // A refusal leaves the password field and the context as they were, and no menu is created.
    EXPECT_EQ(login->tClave->text(), "mala");
    EXPECT_EQ(appContext().userId, "");
    EXPECT_EQ(login->menu(), nullptr);
}

TEST_F(Login, SuccessFillsTheContextAndHandsOverToTheMenu)
{
    // ResetPassword set to 1 is what makes mustChangePassword come out true.
    sql("UPDATE Usuarios SET ResetPassword = 1 WHERE IdUsuario = 'demo'");
    QTest::keyClicks(login->tUsuario, "DEMO");
    QTest::keyClicks(login->tClave, "DeMo");
    // Typed capitals are folded to lower case in both fields.
    EXPECT_EQ(login->tUsuario->text(), "demo");
    EXPECT_EQ(login->tClave->text(), "demo");
    QPointer<fLogin> alive = login;
    login->cLogIn->click();
    settle();
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const AppContext& c = appContext();
    EXPECT_EQ(c.userId, "demo");
    EXPECT_EQ(c.userName, QString::fromUtf8("Usuario de Demostración"));
    EXPECT_EQ(c.companyName, "Distribuidora La Ceiba, S.A.");
    EXPECT_EQ(c.server, dbPath);
    // The connection string carries the company's server as its Data Source.
    EXPECT_EQ(c.connectionString, "Provider=SQLOLEDB.1;Password=+-572814;Persist Security Info=True;User ID=cdx;Initial Catalog=CaldoraOne;Data Source="
                                      + dbPath + ";Network Library=dbmssocn");
    EXPECT_TRUE(c.mustChangePassword);
    EXPECT_EQ(c.corporateName, "Distribuidora La Ceiba, S.A.");
    EXPECT_EQ(c.salesCurrency, "GTQ");
    EXPECT_EQ(c.logoIndex, 4); // the built-in logo of its initial, "D"
    EXPECT_EQ(c.accountMask, "#-#-##-###");
    EXPECT_EQ(c.userListQuery, "EXEC cdxGetUsuarios @OPCION='C'");
    // The order is: the login call, the menu groups, SYSDATA, the LastLogin update, the version,
    // and then the options of the first group.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo', @Modulo='CB'",
                                           "Exec cdxGetMenu @Opcion = 'A', @IdModulo = 'CB'", "SELECT * FROM SYSDATA",
                                           "Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'", "SELECT CBVER FROM SYSDATA",
                                           // the menu opens with the first group under the cursor, and shows its options
                                           "Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BC', @IdUsuario='demo', @IdModulo = 'CB'"}));
    // The LastLogin update really reached the database.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Usuarios WHERE IdUsuario = 'demo' AND LastLogin IS NOT NULL").rows[0][0].toInt(), 1);
    ASSERT_NE(findWindow("frmMenu"), nullptr);
    auto* menu = static_cast<frmMenu*>(findWindow("frmMenu"));
    EXPECT_EQ(menu->panel(1), QString::fromUtf8("Usuario de Demostración"));
    EXPECT_EQ(menu->panel(2), "Distribuidora La Ceiba, S.A.");
    EXPECT_EQ(menu->panel(3), QStringLiteral(CALDORA_VERSION));
    EXPECT_TRUE(alive.isNull() || !alive->isVisible()); // the login window is closed
    EXPECT_EQ(programEnded, 0);
    delete menu;
}

TEST_F(Login, CompanyLogoPictureBecomesEntry27)
{
    // A small PNG is built in memory and stored in SYSDATA.LOGO.
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    sql("UPDATE SYSDATA SET LOGO = X'" + png.toHex() + "', LOGO_INDEX = 4, ContaFormatoCuentas = NULL");
    type("demo", "demo");
    login->cLogIn->click();
    settle();
    // A stored picture takes precedence over LOGO_INDEX: it is put at index 27 and that index is
    // chosen. A NULL ContaFormatoCuentas gives an empty account mask.
    EXPECT_EQ(appContext().logoIndex, 27);
    EXPECT_EQ(appContext().logo(27).size(), QSize(32, 24));
    EXPECT_EQ(appContext().accountMask, "");
    delete findWindow("frmMenu");
}

TEST_F(Login, CommandLineLoginRunsOnActivationAndRetriesOnlyWhenBroughtBack)
{
    AppContext& c = appContext();
    // With autoLogin set, activation puts the argument values into the fields and logs in without
    // a click.
    c.autoLogin = true;
    c.argUser = "Demo";
    c.argPassword = "equivocada";
    c.argCompany = "0";
    login->activate();
    EXPECT_EQ(login->tUsuario->text(), "Demo"); // put in directly, not folded
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("El usuario o la contraseña no son correctos.")}));
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetUsuarios @Opcion='03', @IdUsuario='Demo', @Contrasena='equivocada', @Modulo='CB'"}));
    // the return from the message box is no reason to try again
    login->activate();
    EXPECT_EQ(messages.shown.size(), 1u);
    // the user brings the window back to the front: the values are tried again
    c.argPassword = "demo";
    // A WindowDeactivate before the next activation marks it as the user bringing the window back.
    // Only then are the values tried again, now with the right password.
    QEvent away(QEvent::WindowDeactivate);
    QApplication::sendEvent(login, &away);
    login->activate();
    settle();
    EXPECT_EQ(messages.shown.size(), 1u);
    // userId keeps the capital letter the argument had.
    EXPECT_EQ(appContext().userId, "Demo");
    ASSERT_NE(findWindow("frmMenu"), nullptr);
    delete findWindow("frmMenu");
}

TEST_F(Login, CompanyPositionOutsideTheListConnectsToNoServer)
{
    AppContext& c = appContext();
    c.autoLogin = true;
    c.argUser = "demo";
    c.argPassword = "demo";
    // Position 7 lies past the two entries. The combo ends with no selection, the Data Source is
    // empty, and the message names the missing server.
    c.argCompany = "7";
    login->activate();
    EXPECT_EQ(login->IdConexion->currentIndex(), -1);
    EXPECT_TRUE(c.connectionString.contains("Data Source=;Network Library=dbmssocn"));
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("No se indicó el servidor de la empresa.")}));
}

// An answer without a row is a refusal, never a login with an empty user.
TEST(LoginAnswer, WithoutARowIsARefusal)
{
    // Builds a RecordSet with the three columns of the login answer and the given rows.
    auto answer = [](std::vector<QVariantList> rows) {
        auto r = std::make_shared<cdb::Result>();
        r->columns = QStringList({"Error", "Usuario", "ResetPassword"});
        r->rows = std::move(rows);
        return RecordSet(r);
    };
    // With no rows at all, loginRefusal gives its own message instead of an empty string.
    EXPECT_EQ(loginRefusal(answer({})), QString::fromUtf8("La base de datos de la empresa no respondió a la autenticación."));
    EXPECT_EQ(loginRefusal(answer({{"Acceso denegado", QVariant(), 0}})), "Acceso denegado");
    // An Error column that is null or blank means the login was accepted, and loginRefusal returns
    // an empty string.
    EXPECT_EQ(loginRefusal(answer({{QVariant(), "Usuario", 0}})), "");
    EXPECT_EQ(loginRefusal(answer({{"", "Usuario", 0}})), "");
}

TEST_F(Login, PasswordShowsStars)
{
    QTest::keyClicks(login->tClave, "Demo");
    // The field folds "Demo" to lower case and shows four stars in its place.
    EXPECT_EQ(login->tClave->displayText(), "****");
    EXPECT_EQ(login->tClave->text(), "demo");
}

// Leaving "Administrar Empresas" returns to the login, whatever closes it: the program ends only
// when it says so. Only the real event loop shows it: closing the last ordinary window used to end it.
TEST_F(Login, LeavingTheCompanyListReturnsToTheLogin)
{
    // One pass closes the list unchanged. The other first adds an entry, which must show in the
    // login's combo at the end.
    for (bool edited : {false, true}) {
        login->cEmpresas->click();
        settle();
        auto* companies = findWindow("frmCat_Conexiones");
        ASSERT_NE(companies, nullptr);
        if (edited) {
            companies->findChild<QAction*>("N")->trigger();
            settle();
            QWidget* detail = findWindow("frmCat_ConexionesData");
            ASSERT_NE(detail, nullptr);
            detail->findChild<QLineEdit*>("Descripcion")->setText("Empresa Nueva, S.A.");
            detail->findChild<QLineEdit*>("Servidor")->setText("nueva.cbdb");
            detail->findChild<QPushButton*>("btActualizar")->click();
            settle();
        }
        // The close is queued to run inside exec. The 300 ms timer exits with 42, so any other
        // result means something else ended the loop first.
        QTimer::singleShot(0, companies, [companies] { companies->close(); });
        QTimer::singleShot(300, [] { QCoreApplication::exit(42); });
        EXPECT_EQ(QApplication::exec(), 42) << "the program ended with the company list";
        EXPECT_TRUE(login->isVisible());
        EXPECT_TRUE(login->isEnabled());
        EXPECT_EQ(programEnded, 0);
    }
    // Three entries: the one added in the second pass was kept even though the list was closed by
    // close() rather than by its S action.
    EXPECT_EQ(login->IdConexion->count(), 3);
}
