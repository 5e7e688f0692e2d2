/*
 * Drives the password-change window through its fields and buttons, then checks the messages it
 * shows, the commands it sends and whether the program ends. The fixture opens one window per test
 * against the company database. loginError then asks that database whether a given password logs
 * the demo user in. Each test can therefore confirm what password is stored after the window has
 * acted.
 */
#include "support/fixtures.h"

#include "app/frmSys_Password.h"
#include "base/appcontext.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class PasswordChange : public CompanyTest {
protected:
    // The window is shown and its events settled before the commands are drained, so each test
    // sees only the commands its own actions send.
    void SetUp() override
    {
        CompanyTest::SetUp();
        window = new frmSys_Password;
        window->show();
        settle();
        takeCommands();
    }
    // setText writes the fields directly and skips key handling, so the text reaches the window
    // exactly as given.
    void fill(const QString& current, const QString& next, const QString& again)
    {
        window->cAnterior->setText(current);
        window->cActual->setText(next);
        window->cActual2->setText(again);
    }
    // Returns the first cell of the login query's answer. An empty text means the password is
    // accepted; any other text is the refusal the login would show.
    QString loginError(const QString& password)
    {
        return db("Exec cdxGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='" + password + "', @Modulo='CB'").rows[0][0].toString();
    }
    // A QPointer reads as null once the window deletes itself on closing, which the success test
    // relies on.
    QPointer<frmSys_Password> window;
};

TEST_F(PasswordChange, ClientChecksInOrder)
{
    const struct {
        const char* current;
        const char* next;
        const char* again;
        const char* message;
        const char* title;
    } cases[] = {{"demo", " demo ", "demo", "La clave no puede ser la misma que la actual", "Error"},
                 {"demo", "nueva", "otra", "LA NUEVA CLAVE NO CONCUERDA", ""},
                 {"mala", "nueva", "nueva", "CLAVE ACTUAL INVALIDA", "Error"}};
    // Each case fails one check while the checks before it pass. The " demo " case shows that the
    // new password is trimmed before it is compared with the current one.
    for (const auto& c : cases) {
        messages.clear();
        fill(c.current, c.next, c.again);
        window->btActualizar->click();
        // Exactly one message per click shows that the checks stop at the first failure.
        ASSERT_EQ(messages.shown.size(), 1u) << c.message;
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].title, c.title);
    }
    // Only the last case's message is at index 0 here, so this checks the icon of the
    // wrong-current-password box.
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_TRUE(window->isVisible());
    // After three refused clicks the stored password is still the old one.
    EXPECT_EQ(loginError("demo"), "");
}

// Typed capitals fold as they do in the login's password field: the new password can be typed
// there again, and the user is never locked out.
TEST_F(PasswordChange, NewPasswordTrimmedAndTypedAsTheLoginTypesIt)
{
    appContext().mustChangePassword = true;
    // keyClicks goes through key handling, unlike fill, so the folding of typed capitals is
    // exercised here.
    QTest::keyClicks(window->cAnterior, "Demo");
    QTest::keyClicks(window->cActual, " Maria2026 ");
    QTest::keyClicks(window->cActual2, "MARIA2026");
    // Eleven asterisks, one per typed character of " Maria2026 " with its blanks, so the field
    // holds the text before any trimming.
    EXPECT_EQ(window->cActual->displayText(), "***********"); // shown as "*"
    window->btActualizar->click();
    settle();
    // Both passwords go out lowercase and the new one trimmed. " Maria2026 " becomes 'maria2026',
    // which matches the retyped "MARIA2026" once folded.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetUsuarios @IDUSUARIO='demo', @CLAVE='demo', @NUEVA='maria2026', @OPCION='02'"}));
    EXPECT_TRUE(messages.shown.empty());
    // Either outcome counts as closed, since the window may delete itself.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_FALSE(appContext().mustChangePassword);
    EXPECT_EQ(programEnded, 0); // a successful change closes to the menu
    EXPECT_EQ(loginError("maria2026"), "");
}

TEST_F(PasswordChange, LeavingARequiredChangeEndsTheProgram)
{
    appContext().mustChangePassword = true;
    // With a change required, leaving without changing ends the program instead of returning to
    // the menu.
    window->btRegresar->click();
    EXPECT_EQ(programEnded, 1);
}

// The window sends an empty new password as it is; the company database refuses it, so nobody can
// log in without a password and the old one stays.
TEST_F(PasswordChange, EmptyNewPasswordIsSentEmptyAndRefused)
{
    fill("demo", "", "");
    window->btActualizar->click();
    settle();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetUsuarios @IDUSUARIO='demo', @CLAVE='demo', @NUEVA='', @OPCION='02'"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    // contains is used because the refusal is checked only for the database's sentence, not for
    // the whole text shown.
    EXPECT_TRUE(messages.last().contains(QString::fromUtf8("La nueva contraseña no puede estar vacía."))) << messages.last().toStdString();
    EXPECT_EQ(loginError(""), QString::fromUtf8("El usuario o la contraseña no son correctos."));
    EXPECT_EQ(loginError("demo"), "");
}
