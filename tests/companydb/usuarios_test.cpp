/*
 * Tests the user procedures on both back-ends: login answers with one row of Error, Usuario and
 * ResetPassword, a password change checks the current password, clears the forced-change mark and
 * refuses an empty new one, login timing does not tell whether a user exists, and rights are
 * granted per user and menu option. The fixture's login helper runs the login call and returns its
 * first row, so tests read status, name and mark by positions 0, 1 and 2. Tests that time calls or
 * need the execute error text open their own connection to dbPath.
 */
#include "companydb/database.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

class Users : public CompanyDbTest {
protected:
    // The module defaults to "CB", the one every login case below is tested against.
    QVariantList login(const QString& user, const QString& password, const QString& module = "CB")
    {
        const cdb::Result r = db("Exec cdxGetUsuarios @Opcion='03', @IdUsuario='" + user + "', @Contrasena='" + password + "', @Modulo='" + module + "'");
        // The column names and their order are checked on every call, so each test that reads by
        // position also guards this shape.
        EXPECT_EQ(r.columns, QStringList({"Error", "Usuario", "ResetPassword"}));
        // An empty list makes the caller's size assertion fail instead of reading a missing row.
        return r.rows.empty() ? QVariantList() : r.rows[0];
    }
};

TEST_P(Users, LoginAcceptsOrSaysWhyNot)
{
    const struct {
        const char* user;
        const char* password;
        const char* module;
        const char* error;
    } cases[] = {{"demo", "demo", "CB", ""},
                 {"DEMO", "demo", "CB", ""},
                 // an unknown user and a wrong password are answered alike
                 {"demo", "Demo", "CB", "El usuario o la contraseña no son correctos."},
                 {"nadie", "demo", "CB", "El usuario o la contraseña no son correctos."},
                 {"jperez", "mala", "CB", "El usuario o la contraseña no son correctos."},
                 {"jperez", "jperez", "CB", "El usuario \"jperez\" está inactivo. Consulte con el administrador del sistema."},
                 {"ventas", "ventas", "CB", "El usuario \"ventas\" no tiene acceso al módulo CB."}};
    for (const auto& c : cases) {
        const QVariantList row = login(c.user, c.password, c.module);
        ASSERT_EQ(row.size(), 3);
        EXPECT_EQ(row[0].toString(), QString::fromUtf8(c.error)) << c.user;
        if (QString::fromUtf8(c.error).isEmpty()) {
            EXPECT_EQ(row[1].toString(), QString::fromUtf8("Usuario de Demostración"));
        }
    }
    // The mark is set directly in the table so the test can check that login reports it in the
    // third column.
    sql("UPDATE Usuarios SET ResetPassword = 1 WHERE IdUsuario = 'demo'");
    EXPECT_EQ(login("demo", "demo")[2].toInt(), 1);
}

TEST_P(Users, PasswordChangeChecksTheCurrentOne)
{
    sql("UPDATE Usuarios SET ResetPassword = 1 WHERE IdUsuario = 'demo'");
    cdb::Result r = db("Exec cdxSetUsuarios @IDUSUARIO='demo', @CLAVE='mala', @NUEVA='Nueva1', @OPCION='02'");
    // With the wrong current password ERROR is 0 and the old password still logs in with the mark
    // still set; with the right one below ERROR is nonzero and the change takes effect.
    EXPECT_EQ(r.rows[0][r.column(u"ERROR")].toInt(), 0);
    EXPECT_EQ(login("demo", "demo")[0].toString(), "");
    EXPECT_EQ(login("demo", "demo")[2].toInt(), 1);

    r = db("Exec cdxSetUsuarios @IDUSUARIO='demo', @CLAVE='demo', @NUEVA='Nueva1', @OPCION='02'");
    EXPECT_NE(r.rows[0][r.column(u"ERROR")].toInt(), 0);
    EXPECT_EQ(login("demo", "demo")[0].toString(), QString::fromUtf8("El usuario o la contraseña no son correctos."));
    const QVariantList row = login("demo", "Nueva1");
    EXPECT_EQ(row[0].toString(), "");
    EXPECT_EQ(row[2].toInt(), 0); // the forced-change mark is cleared
}

// The time of the answer does not tell whether the user exists: an unknown user costs the same
// password work as a wrong password for a real one.
TEST_P(Users, UnknownUserTakesAsLongAsAWrongPassword)
{
    QString e;
    auto d = cdb::Database::open(dbPath, &e);
    ASSERT_TRUE(d) << e.toStdString();
    auto ms = [&](const QString& text) {
        QElapsedTimer t;
        t.start();
        cdb::Result r;
        EXPECT_TRUE(d->execute(text, &r, &e)) << e.toStdString();
        // Nanoseconds divided by 1e6 give fractional milliseconds, since short calls may take well
        // under one millisecond.
        return t.nsecsElapsed() / 1e6;
    };
    auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        // With the nine samples taken below the median is the fifth value after sorting, so one
        // slow run cannot move it.
        return times[times.size() / 2];
    };
    const QString login = "Exec cdxGetUsuarios @Opcion='03', @IdUsuario='%1', @Contrasena='mala', @Modulo='CB'";
    const QString change = "Exec cdxSetUsuarios @IDUSUARIO='%1', @CLAVE='mala', @NUEVA='Nueva1', @OPCION='02'";
    // Each statement is run once before timing so its first-run preparation cost does not fall on
    // either the known or the unknown samples.
    ms(login.arg("demo")); // statements prepared
    ms(change.arg("demo"));
    for (const QString& text : {login, change}) {
        // taken in turns, so a busy machine weighs on both alike
        std::vector<double> knownTimes, unknownTimes;
        for (int i = 0; i < 9; ++i) {
            knownTimes.push_back(ms(text.arg("demo")));
            unknownTimes.push_back(ms(text.arg("nadie")));
        }
        const double known = median(knownTimes);
        const double unknown = median(unknownTimes);
        // Unknown-user time must fall within a factor of two of the known user's time, either way.
        EXPECT_GE(unknown, 0.5 * known) << "unknown " << unknown << " ms, known " << known << " ms: " << text.toStdString();
        EXPECT_LE(unknown, 2.0 * known) << "unknown " << unknown << " ms, known " << known << " ms: " << text.toStdString();
    }
}

TEST_P(Users, AnEmptyNewPasswordIsRefused)
{
    QString e;
    auto d = cdb::Database::open(dbPath, &e);
    ASSERT_TRUE(d) << e.toStdString();
    cdb::Result r;
    // An empty new password is refused as a failed execute with the reason in e, not as a status
    // row, and the next two logins show the old password still in force.
    EXPECT_FALSE(d->execute("Exec cdxSetUsuarios @IDUSUARIO='demo', @CLAVE='demo', @NUEVA='', @OPCION='02'", &r, &e));
    EXPECT_EQ(e, QString::fromUtf8("La nueva contraseña no puede estar vacía."));
    EXPECT_EQ(login("demo", "demo")[0].toString(), "");
    EXPECT_EQ(login("demo", "")[0].toString(), QString::fromUtf8("El usuario o la contraseña no son correctos."));
}

TEST_P(Users, RightsPerUserAndOption)
{
    auto allowed = [&](const char* user, const char* option) {
        // The first column of the first row is the right: 1 allowed, 0 refused, and an unknown
        // user gets 0.
        return db(QStringLiteral("Exec cdxPermisos @USUARIO='%1', @IDMENU='%2', @Especial=''").arg(user, option)).rows[0][0].toInt();
    };
    EXPECT_EQ(allowed("demo", "BC00"), 1);
    EXPECT_EQ(allowed("demo", "BX00"), 1);
    EXPECT_EQ(allowed("mlopez", "BC00"), 0);
    EXPECT_EQ(allowed("mlopez", "BR00"), 1);
    EXPECT_EQ(allowed("jperez", "BR00"), 0);
    EXPECT_EQ(allowed("nadie", "BR00"), 0);
    const cdb::Result users = db("EXEC cdxGetUsuarios @OPCION='C'");
    EXPECT_EQ(users.columns, QStringList({"IdUsuario", "Nombre"}));
    EXPECT_EQ(users.rows.size(), 4u); // active users only
}

BOTH_BACKENDS(Users);
