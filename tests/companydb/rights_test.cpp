// What a session user may write: the program opens the company for the user who logged in, and the
// database then refuses a call that names another user, stamps a call that names none with that
// user, and lets each writing procedure through only for a user who holds the menu option of the
// window that sends it. A connection without a session user (the tool, maintenance) is not held back.
#include "support/fixtures.h"

#include "companydb/database.h"
#include "companydb/procedure.h"
#include "companydb/rights.h"

namespace {

QString rightRefusal(const QString& user, const QString& option, const QString& caption)
{
    return QStringLiteral("El usuario \"%1\" no tiene acceso a \"%2\" (%3).").arg(user, caption, option);
}

// The movement's calls that the spreadsheet load sends too: either window's option allows them.
QString movementRefusal(const QString& user)
{
    return QStringLiteral("El usuario \"%1\" no tiene acceso a \"Movimientos Bancarios\" (BM04) ni a \"Carga de Movimientos desde Excel\" (BM09).")
        .arg(user);
}

} // namespace

class Rights : public CompanyDbTest {
protected:
    // Runs a command text on a connection opened for `user` (empty: no session user). Answers the
    // status row's Error, or "falla: <message>" when the call failed.
    QString as(const QString& user, const QString& text)
    {
        cdb::Login login = cdb::fixedLogin();
        login.sessionUser = user;
        QString e;
        auto d = cdb::Database::open(dbPath, &e, login);
        if (!d)
            return QStringLiteral("no abre: ") + e;
        cdb::Result r;
        if (!d->execute(text, &r, &e))
            return QStringLiteral("falla: ") + e;
        return statusOf(r);
    }
    qint64 number(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? -1 : r.rows.front().front().toLongLong();
    }
    // A pending deposit whose entry balances (ready to apply).
    qint64 balancedPendingDeposit()
    {
        return number("SELECT MIN(m.IdTabla) FROM BancosMovimientos m WHERE m.Estado = 'P' AND m.IdTipoTransaccion = 1 "
                      "AND EXISTS (SELECT 1 FROM BancosMovimientosDiario d WHERE d.IdMovimiento = m.IdTabla) "
                      "AND (SELECT SUM(d.Debe) - SUM(d.Haber) FROM BancosMovimientosDiario d WHERE d.IdMovimiento = m.IdTabla) = 0");
    }
};

// mlopez holds the reports, the exchange rates and the deposit type: everything else he is refused,
// though the procedures' own checks (the transaction type) would let him through. demo, who holds
// every option, does the same work.
TEST_P(Rights, EachWritingCallNeedsTheMenuOptionOfItsWindow)
{
    const qint64 deposit = balancedPendingDeposit();
    ASSERT_GT(deposit, 0);
    const qint64 applied = number("SELECT MAX(IdTabla) FROM BancosMovimientos WHERE Estado = 'R' AND IdTipoTransaccion = 1 AND Conciliado = 'N' "
                                  "AND IdMovimientoRel IS NULL");
    const cdb::Result voidable = sql(QStringLiteral("SELECT IdBancoCuenta, Numero FROM BancosMovimientos WHERE IdTabla = %1").arg(applied));
    ASSERT_EQ(voidable.rows.size(), 1u);
    const qint64 reserved = number("SELECT MIN(IdMovimiento) FROM BancosReservas WHERE Estado = 'R'");
    const qint64 open = number("SELECT MIN(IdConciliacion) FROM BancosConciliaciones WHERE Estado = 'A'");
    ASSERT_GT(reserved, 0);
    ASSERT_GT(open, 0);

    struct Case {
        const char* what;
        QString text;      // {u}: the user
        QString refusal;   // {u}: the user
    };
    const auto refusal = [](const char* option, const char* caption) { return rightRefusal("{u}", option, caption); };
    const std::vector<Case> cases = {
        {"apply a deposit", QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1, @IdUsuario='{u}'").arg(deposit),
         movementRefusal("{u}")},
        {"void a deposit",
         QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='10', @IdBancoCuenta=%1, @IdTipoTransaccion=1, @Numero=%2, @IdUsuario='{u}'")
             .arg(voidable.rows.front()[0].toLongLong())
             .arg(voidable.rows.front()[1].toLongLong()),
         refusal("BM00", "Anulación de Documentos")},
        {"create a bank", "Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='NUE', @Banco='Banco Nuevo', @IdUsuario='{u}'",
         refusal("BC00", "Bancos y Cuentas")},
        {"create a check range",
         "Exec cdxSetBancosCatalogo @Opcion='05', @IdBancoCuenta=1, @Descripcion='Nueva', @Inicial=700000, @Final=700100, @Actual=700000, "
         "@IdFormato=1, @Estado='A', @IdUsuario='{u}'",
         refusal("BC00", "Bancos y Cuentas")},
        {"release reservations", QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='09', @IdUsuario='{u}', @IdTabla=%1").arg(reserved),
         refusal("BM07", "Liberación de Reservas")},
        {"delete an open reconciliation",
         QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='06', @IdConciliacion=%1, @IdUsuario='{u}'").arg(open),
         refusal("BM05", "Conciliaciones Bancarias")},
        {"transfer", "Exec cdxSetBancosTransferencias @Opcion='01', @NumeroC=9001, @NumeroD=9001, @Fecha='2026-01-01', @Observaciones='', "
                     "@IdBancoCuentaO=1, @IdBancoCuentaD=2, @Valor=1, @Tasa=1, @Factor=1, @Total=1, @IdUsuario='{u}'",
         refusal("BM08", "Transferencias entre Cuentas")},
    };
    const auto forUser = [](QString text, const QString& user) { return text.replace(QStringLiteral("{u}"), user); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Estado = 'R'").rows.front().front().toString();
        EXPECT_EQ(as("mlopez", forUser(c.text, "mlopez")), forUser(c.refusal, "mlopez"));
        EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Estado = 'R'").rows.front().front().toString(), before);
    }
    // demo holds every option: the same work is done (the transfer answers its own refusal of the date)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refusal.contains(u"BM08"))
            EXPECT_FALSE(as("demo", forUser(c.text, "demo")).contains(u"no tiene acceso"));
        else
            EXPECT_EQ(as("demo", forUser(c.text, "demo")), "");
    }
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdTabla = %1 AND Estado = 'R'").arg(deposit)), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM BancosConciliaciones WHERE IdConciliacion = %1").arg(open)), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM Bancos WHERE IdBanco = 'NUE'"), 1);

    // what mlopez's own windows send is his to do: a rate (a call without a status row) and nothing else held back
    EXPECT_EQ(as("mlopez", "Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='USD', @Fecha='2001-01-15', @IdUsuario='mlopez', @Tasa=7.5"), "");
    EXPECT_EQ(number("SELECT COUNT(*) FROM BancosTasas WHERE IdMoneda = 'USD' AND FechaOperaciones = '2001-01-15' AND IdUsuario = 'mlopez'"), 1);
}

// A session may write in its own user's name only (the name compared without regard to case); a
// call without a status row fails with the same text. Granting a type names the user it grants to.
TEST_P(Rights, ACommandInAnotherUsersNameIsRefused)
{
    const QString refused = "La sesión es del usuario \"demo\"; no se puede grabar a nombre de \"admin\".";
    EXPECT_EQ(as("demo", "Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='OTR', @Banco='Otro', @IdUsuario='admin'"), refused);
    EXPECT_EQ(as("demo", "Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='USD', @Fecha='2001-01-15', @IdUsuario='admin', @Tasa=7.5"),
              "falla: " + refused);
    EXPECT_EQ(number("SELECT COUNT(*) FROM Bancos WHERE IdBanco = 'OTR'"), 0);
    EXPECT_EQ(as("demo", "Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='OTR', @Banco='Otro', @IdUsuario='DEMO'"), "");
    EXPECT_EQ(as("demo", "Exec cdxSetBancosTransacciones @Opcion='03', @IdTipoTransaccion='2', @IDUSUARIO='mlopez'"), "");
    EXPECT_EQ(number("SELECT COUNT(*) FROM BancosTransaccionesUsuarios WHERE IdTipoTransaccion = 2 AND IdUsuario = 'mlopez'"), 1);
    // a long name is not quoted whole
    const QString longName(5000, u'x');
    EXPECT_LT(as("demo", "Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='OTS', @Banco='Otro', @IdUsuario='" + longName + "'").size(), 200);
}

// The calls the windows send without a user (journal lines, the movement's delete, the check number's
// hand-back) act for the session user: its rights, its stamp.
TEST_P(Rights, ACallWithoutUserActsForTheSessionUser)
{
    ASSERT_EQ(statusOf(db(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01', @IdTipoTransaccion=1, @IdBancoCuenta=1, @IdMoneda='GTQ', "
                                         "@Numero=880001, @Fecha='%1', @IdUsuario='demo'")
                              .arg(isoToday()))),
              "");
    const qint64 id = number("SELECT IdTabla FROM BancosMovimientos WHERE Numero = 880001 AND IdBancoCuenta = 1");
    const QString line = QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1, @IdCuenta='4101002', @IdSucursal='', "
                                        "@IdCentroCosto='', @IdSeccion='', @Debe=0, @Haber=10")
                             .arg(id);
    EXPECT_EQ(as("admin", line), "");
    EXPECT_EQ(sql(QStringLiteral("SELECT IdUsuarioModifica FROM BancosMovimientos WHERE IdTabla = %1").arg(id)).rows.front().front().toString(),
              "admin");
    const qint64 lineKey = number(QStringLiteral("SELECT MAX(IdTabla) FROM BancosMovimientosDiario WHERE IdMovimiento = %1").arg(id));
    EXPECT_EQ(as("demo", QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='06', @IdTabla=%1").arg(lineKey)), "");
    EXPECT_EQ(sql(QStringLiteral("SELECT IdUsuarioModifica FROM BancosMovimientos WHERE IdTabla = %1").arg(id)).rows.front().front().toString(),
              "demo");
    // mlopez's session: his rights, though the calls name nobody
    EXPECT_EQ(as("mlopez", line), movementRefusal("mlopez"));
    const QString remove = QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='08', @IdTabla=%1").arg(id);
    EXPECT_EQ(as("mlopez", remove), rightRefusal("mlopez", "BM04", "Movimientos Bancarios"));
    EXPECT_EQ(as("mlopez", "Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=1"), rightRefusal("mlopez", "BM08", "Transferencias entre Cuentas"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdTabla = %1").arg(id)), 1);
    EXPECT_EQ(as("demo", remove), "");
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdTabla = %1").arg(id)), 0);
}

// Without a session user nothing is held back: whoever holds the database login writes in any name.
TEST_P(Rights, WithoutSessionUserNothingIsHeldBack)
{
    const qint64 deposit = balancedPendingDeposit();
    ASSERT_GT(deposit, 0);
    EXPECT_EQ(as("", QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1, @IdUsuario='mlopez'").arg(deposit)), "");
    EXPECT_EQ(statusOf(db("Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='NUE', @Banco='Banco Nuevo', @IdUsuario='mlopez'")), "");
    EXPECT_EQ(sql("SELECT IdUsuarioCrea FROM Bancos WHERE IdBanco = 'NUE'").rows.front().front().toString(), "mlopez");
}

BOTH_BACKENDS(Rights);

// Every writing procedure of the families says which menu options allow it (the tests' own
// procedures, "cdxPrueba...", aside).
TEST(RightsTable, EveryWritingProcedureHasItsMenuOptions)
{
    int known = 0;
    for (const auto& [procedure, option] : cdb::procedures().registered(cdb::Access::Write)) {
        if (procedure.startsWith(u"cdxprueba"))
            continue;
        EXPECT_NE(cdb::menuOptionsFor(procedure, option), nullptr) << procedure.toStdString() << " @Opcion='" << option.toStdString() << "'";
        ++known;
    }
    EXPECT_GT(known, 0);
    // the few that any user sends for himself: his favourites and his password
    for (const auto& [procedure, option] : std::vector<std::pair<QString, QString>>{{"cdxSetMenu", "A"}, {"cdxSetMenu", "B"}, {"cdxSetUsuarios", "02"}})
        EXPECT_TRUE(cdb::menuOptionsFor(procedure, option) && cdb::menuOptionsFor(procedure, option)->isEmpty()) << procedure.toStdString();
    EXPECT_EQ(*cdb::menuOptionsFor("cdxSetBancosMovimientos", "09"), QStringList{"BM07"});
}
