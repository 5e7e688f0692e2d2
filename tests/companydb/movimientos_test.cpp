// Bank movements in the company database: creating, saving the header, journal lines, applying,
// deleting, reservations, the lists that read them, the demo company's movements, the upgrade of a
// company made before them, and two workstations writing at once.
#include "support/fixtures.h"
#include "companydb/clock.h"
#include "support/postgres.h"

#include "companydb/database.h"
#include "companydb/upgrade.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QFile>
#include <QSet>

class Movements : public CompanyDbTest {
protected:
    // Clears the upgrade steps registered for testing before the base fixture tears down, so a
    // step one test registers does not carry into the next test's upgrade.
    void TearDown() override
    {
        cdb::clearUpgradeStepsForTesting();
        CompanyDbTest::TearDown();
    }
    // Answers the first column of the first row, or a null QVariant when there are no rows;
    // callers then read 0 through toInt or toLongLong, and the range check below tests isNull on
    // it directly.
    QVariant value(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }
    // Answers the status text of a procedure call. The tests treat an empty string as success and
    // otherwise compare the exact message the procedure returns.
    QString run(const QString& text) { return statusOf(db(text)); }

    // Set 01 with the new-movement window's parameters: a deposit in quetzales on account 1.
    QString create(const QString& overrides = QString())
    {
        // withParams lays the "@Name=value" overrides over these defaults, so a case names only
        // what it changes. Text values carry their own quotes, and the date is today's in ISO
        // form.
        return run(withParams("Exec cdxSetBancosMovimientos @Opcion='01'",
                        {{"IdTipoTransaccion", "1"}, {"IdBancoCuenta", "1"}, {"IdMoneda", "'GTQ'"}, {"Numero", "7001"},
                         {"Fecha", "'" + isoToday() + "'"}, {"IdUsuario", "'demo'"}},
                        overrides));
    }
    // The key of a movement found by account, type and number (Get 02, form b), 0 when none.
    qint64 find(int account, int type, const QString& number)
    {
        // The number goes into the call unquoted, so callers can pass 007601 or the quoted text
        // '7601' and see how form b compares numbers.
        const cdb::Result r =
            db(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=%1,@IdTipoTransaccion=%2,@Numero=%3").arg(account).arg(type).arg(number));
        // An empty answer gives 0, which the callers use as "not found".
        return r.empty() ? 0 : r.first(u"IdTabla").toLongLong();
    }
    // A new pending movement; its key.
    qint64 fresh(int account, int type, const QString& currency, qint64 number)
    {
        // EXPECT rather than ASSERT: a refused create lets the test go on, and find then answers 0
        // as the key.
        EXPECT_EQ(create(QStringLiteral("@IdBancoCuenta=%1,@IdTipoTransaccion=%2,@IdMoneda='%3',@Numero=%4").arg(account).arg(type).arg(currency).arg(number)),
                  "");
        return find(account, type, QString::number(number));
    }
    // Set 02 as the movement editor sends it: a deposit of 100.00 cash and 50.00 own checks.
    QString save(qint64 id, const QString& overrides = QString())
    {
        // The defaults agree with each other so the save passes unchanged: cash 100 plus own
        // checks 50 makes Valor 150; Tasa 1 keeps Total at 150; ValorLocal 150 is 150 × TasaConta
        // 1; and Tipo 'C' matches the credit transaction that create makes.
        return run(withParams("Exec cdxSetBancosMovimientos @Opcion='02'",
                        {{"IdTabla", QString::number(id)}, {"vEfectivo", "100"}, {"vChequePropio", "50"}, {"vChequeOtrosLocal", "0"},
                         {"vChequeOtrosExt", "0"}, {"Valor", "150"}, {"Total", "150"}, {"Tasa", "1"}, {"TasaConta", "1"}, {"ValorLocal", "150"},
                         {"IdUsuario", "'demo'"}, {"Observaciones", "'Depósito de prueba'"}, {"Tipo", "'C'"}, {"TipoConcilia", "1"}},
                        overrides));
    }
    // Set 03 as the journal line editor sends it.
    QString addLine(qint64 id, const QString& account, const QString& branch, const QString& centre, const QString& section, const QString& debe,
                    const QString& haber)
    {
        // Every code goes in quoted, and an empty string means no branch, centre or section; Debe
        // and Haber go in as bare numbers. The multi-argument arg substitutes %2 to %7 in one
        // pass, so a value holding a % marker is not substituted again.
        return run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1,@IdCuenta='%2',@IdSucursal='%3',@IdCentroCosto='%4',"
                                  "@IdSeccion='%5',@Debe=%6,@Haber=%7")
                       .arg(id)
                       .arg(account, branch, centre, section, debe, haber));
    }
    QString apply(qint64 id, const QString& user = "demo")
    {
        // Option 05 applies the movement as the given user; the user is checked against the
        // transaction type at apply time as well as at create.
        return run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1,@IdUsuario='%2'").arg(id).arg(user));
    }
    // The movement's journal lines as Get 03 answers them.
    cdb::Result journal(qint64 id) { return db(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=%1").arg(id)); }
    qint64 automaticLine(qint64 id)
    {
        // The key of the movement's automatic bank line, or 0 when it has none, because value
        // answers null and toLongLong turns that into 0.
        return value(QStringLiteral("SELECT IdTabla FROM BancosMovimientosDiario WHERE IdMovimiento = %1 AND Automatica = 'S'").arg(id)).toLongLong();
    }
};

TEST_P(Movements, CreateRefusesWhatTheMovementCannotBe)
{
    // Account 4 and the euro are made inactive before the cases, so the inactive refusals below
    // come from these updates and not from the demo data.
    sql("UPDATE BancosCuentas SET Activa = 'N' WHERE IdTabla = 4");
    sql("UPDATE Monedas SET Activa = 'N' WHERE IdMoneda = 'EUR'");
    const struct {
        const char* overrides;
        const char* error;
    } cases[] = {
        {"@IdBancoCuenta=99", "La cuenta bancaria no existe o no está activa."},
        {"@IdBancoCuenta=4", "La cuenta bancaria no existe o no está activa."},
        {"@IdTipoTransaccion=99", "La transacción 99 no existe."},
        {"@IdTipoTransaccion=2,@IdUsuario='mlopez'", "El usuario mlopez no tiene asignada la transacción \"Cheque\"."},
        {"@IdMoneda='EUR'", "La moneda \"EUR\" no existe o no está activa."},
        {"@IdMoneda='XXX'", "La moneda \"XXX\" no existe o no está activa."},
        {"@Numero=0", "El número del documento no es válido."},
        {"@Numero=-5", "El número del documento no es válido."},
        {"@Numero=12.5", "El número del documento no es válido."},
        {"@Numero='12A'", "El número del documento no es válido."},
        {"@Numero=1234567890123456789", "El número del documento no es válido."},
        {"@IdTipoTransaccion=2,@IdMoneda='USD',@Numero=1500", "Un cheque se emite en la moneda de su cuenta (GTQ)."},
        {"@Numero=007", ""},
        {"@Numero=7", "Ya existe el documento No. 7 en esta cuenta y transacción."},
        {"@Numero='0007'", "Ya existe el documento No. 7 en esta cuenta y transacción."},
        {"@Numero=7,@IdTipoTransaccion=3", ""},          // another type may repeat the number
        {"@Numero=7,@IdBancoCuenta=3", ""},              // so may another account
        {"@Numero=123456789012345678,@IdUsuario='MLOPEZ'", ""}, // 18 digits; the user in any case
        {"@IdMoneda='USD',@Numero=8", ""},
    };
    // The cases run in order and build on each other: "@Numero=007" succeeds and stores number 7,
    // so the later 7 and '0007' collide with it. The number is compared as a number, not as text.
    // The successful cases leave their movements in place for the checks that follow.
    for (const auto& c : cases)
        EXPECT_EQ(create(QString::fromUtf8(c.overrides)), QString::fromUtf8(c.error)) << c.overrides;

    // a void movement keeps its number
    sql("UPDATE BancosMovimientos SET Estado = 'A' WHERE IdBancoCuenta = 1 AND IdTipoTransaccion = 1 AND Numero = 7");
    EXPECT_EQ(create("@Numero=7"), "Ya existe el documento No. 7 en esta cuenta y transacción.");

    // what the new movement starts with
    const cdb::Result m = sql("SELECT Estado, Valor, Total, Tasa, TasaConta, TipoConcilia, IdUsuarioCrea, Numero FROM BancosMovimientos "
                              "WHERE IdBancoCuenta = 1 AND IdTipoTransaccion = 1 AND Numero IN (7, 8) ORDER BY Numero");
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(m.rows[0], QVariantList({"A", 0LL, 0LL, 1.0, 1.0, 1LL, "demo", 7LL}));
    // Today's dollar rate from the rates table. Row 1 expects it as both Tasa and TasaConta, since
    // the quetzal account makes the dollar movement's account rate and accounting rate the same.
    const double rate = value("SELECT Tasa FROM BancosTasas WHERE IdMoneda = 'USD' AND FechaOperaciones = '" + isoToday() + "'").toDouble();
    EXPECT_GT(rate, 7.0);
    EXPECT_EQ(m.rows[1], QVariantList({"P", 0LL, 0LL, rate, rate, 1LL, "demo", 8LL})); // dollars on a quetzal account: the day's rate
    // no rate recorded for the day: the accounting rate is left for the user
    EXPECT_EQ(create("@IdMoneda='EUR',@Numero=9,@Fecha='2001-02-03'"), "La moneda \"EUR\" no existe o no está activa.");
    EXPECT_EQ(create("@IdMoneda='USD',@Numero=9,@Fecha='2001-02-03'"), "");
    EXPECT_EQ(value("SELECT TasaConta FROM BancosMovimientos WHERE IdBancoCuenta = 1 AND IdTipoTransaccion = 1 AND Numero = 9").toDouble(), 0.0);
}

// A new movement starts at the day's rates: Tasa turns the movement's currency into the account's,
// both through the company's currency (quetzales) on the movement's date, kept to 8 decimals.
TEST_P(Movements, ANewMovementStartsAtTheDaysRate)
{
    // Dollar rates exist only on the first day, and euro rates on both days. This lets the cases
    // separate a missing movement-currency rate from a missing account-currency rate.
    sql("INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Estado) VALUES "
        "(90001, 'USD', '2001-02-05', 7.8, 'demo', 'Activa'), (90002, 'EUR', '2001-02-05', 8.5, 'demo', 'Activa'), "
        "(90003, 'EUR', '2001-02-06', 8.6, 'demo', 'Activa')");
    // tasa is the movement's currency in terms of the account's currency; tasaConta is the
    // movement's currency in quetzales. Worked: on account 2, euros at 8.5 and dollars at 7.8 give
    // 8.5 / 7.8 = 1.089743589…, rounded to 1.08974359. Quetzals give 1 / 7.8 = 0.128205128…,
    // rounded to 0.12820513.
    const struct {
        int account; // 1 quetzales, 2 dollars
        const char* currency;
        const char* date;
        double tasa;
        double tasaConta;
    } cases[] = {
        {1, "USD", "2001-02-05", 7.8, 7.8},               // dollars on a quetzal account, rate recorded
        {1, "USD", "2001-02-06", 0, 0},                   // no dollar rate that day
        {1, "GTQ", "2001-02-06", 1, 1},                   // the account's own currency
        {2, "USD", "2001-02-06", 1, 0},                   // the account's own currency, no rate needed
        {2, "GTQ", "2001-02-05", 0.12820513, 1},          // quetzales on a dollar account: 1 / 7.8
        {2, "EUR", "2001-02-05", 1.08974359, 8.5},        // euros on a dollar account: 8.5 / 7.8
        {2, "EUR", "2001-02-06", 0, 8.6},                 // the account's currency has no rate that day
        {2, "GTQ", "2001-02-07", 0, 1},
    };
    // Pre-incremented in each create, so the cases use 9101 upward. Each gets its own number, and
    // the duplicate check never refuses one.
    qint64 number = 9100;
    for (const auto& k : cases) {
        const QString label = QStringLiteral("%1 on account %2, %3").arg(k.currency).arg(k.account).arg(k.date);
        // ASSERT, because the reads that follow need the created row.
        ASSERT_EQ(create(QStringLiteral("@IdBancoCuenta=%1,@IdMoneda='%2',@Numero=%3,@Fecha='%4'").arg(k.account).arg(k.currency).arg(++number).arg(k.date)),
                  "")
            << label.toStdString();
        // Form b with type 1, matching create's default transaction type.
        const cdb::Result m = db(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=%1,@IdTipoTransaccion=1,@Numero=%2").arg(k.account).arg(number));
        ASSERT_EQ(m.rows.size(), 1u) << label.toStdString();
        // The doubles are compared exactly, so the stored 8-decimal value must be the same double
        // as the literal in the case.
        EXPECT_EQ(m.first(u"Tasa").toDouble(), k.tasa) << label.toStdString();
        EXPECT_EQ(m.first(u"TasaConta").toDouble(), k.tasaConta) << label.toStdString();
        EXPECT_EQ(m.first(u"Estado").toString(), "P") << label.toStdString();
    }
}

TEST_P(Movements, ACheckInsideARangeUsesItsNumberUp)
{
    // Actual of range 1 is read as the next number the range will hand out. The check is created
    // two numbers past it, inside the range.
    const qint64 next = value("SELECT Actual FROM BancosCorrelativos WHERE IdTabla = 1").toLongLong();
    EXPECT_EQ(create(QStringLiteral("@IdTipoTransaccion=2,@Numero=%1").arg(next + 2)), "");
    // A check whose number falls inside a range records that range's key, here 1.
    EXPECT_EQ(value(QStringLiteral("SELECT IdCorrelativo FROM BancosMovimientos WHERE IdBancoCuenta = 1 AND IdTipoTransaccion = 2 AND Numero = %1").arg(next + 2))
                  .toLongLong(),
              1);
    // the range hands out the numbers before and after it, never the one taken
    QList<qint64> handed;
    // Each call to catalogue option 14 hands out one number and moves on. Three calls yield next,
    // next+1 and next+3, skipping next+2, which the check above already took.
    for (int i = 0; i < 3; ++i)
        handed << db("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1").first(u"Corre").toLongLong();
    EXPECT_EQ(handed, QList<qint64>({next, next + 1, next + 3}));
    // outside every range: no range, nothing used
    EXPECT_EQ(create("@IdTipoTransaccion=2,@Numero=50000"), "");
    EXPECT_TRUE(value("SELECT IdCorrelativo FROM BancosMovimientos WHERE IdTipoTransaccion = 2 AND Numero = 50000").isNull());
    // deleting the pending check leaves its number used
    const qint64 id = find(1, 2, QString::number(next + 2));
    // Option 08 deletes the pending check; the used-number row stays behind, so the range will not
    // hand that number out again.
    EXPECT_EQ(run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='08', @IdTabla=%1").arg(id)), "");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE IdCorrelativo = 1 AND Numero = %1").arg(next + 2)).toInt(), 1);
}

TEST_P(Movements, HeaderSaveRules)
{
    // Three targets for the cases: a quetzal deposit, a dollar deposit into the quetzal account,
    // which needs a rate, and a check, whose transaction is a debit.
    const qint64 deposit = fresh(1, 1, "GTQ", 7101);
    const qint64 dollars = fresh(1, 1, "USD", 7102); // dollars deposited into the quetzal account
    const qint64 check = fresh(1, 2, "GTQ", 60001);
    // The account loses its ledger account before the movement is created. The create still
    // succeeds, and the refusal comes only when the movement is saved.
    sql(QStringLiteral("UPDATE BancosCuentas SET IdCuenta = NULL WHERE IdTabla = 3"));
    const qint64 noLedger = fresh(3, 1, "GTQ", 7103);
    const QString d = QString::number(deposit);
    const struct {
        qint64 id;
        QString overrides;
        const char* error;
    } cases[] = {
        {999999, "", "El movimiento 999999 no existe."},
        {deposit, "@Tipo='D'", "El tipo del movimiento (D) no corresponde al de su transacción, que es crédito (C)."},
        {check, "", "El tipo del movimiento (C) no corresponde al de su transacción, que es débito (D)."},
        {deposit, "@vEfectivo=-100,@Valor=-50,@Total=-50", "Los valores del movimiento no pueden ser negativos."},
        {deposit, "@vEfectivo=0,@vChequePropio=0,@Valor=0,@Total=0", "El valor no puede ser cero."},
        {deposit, "@Valor=160,@Total=160", "El valor de la transacción (160.00) debe ser la suma del efectivo y los cheques (150.00)."},
        {deposit, "@Tasa=7.8,@Total=1170", "La tasa de cambio debe ser 1: la transacción es en la moneda de la cuenta."},
        {dollars, "@Tasa=0,@Total=150", "Debe ingresar una tasa de cambio."},
        {dollars, "@Tasa=7.8,@Total=1170.02", "El valor en banco (1,170.02) no corresponde al valor de la transacción por la tasa de cambio (1,170.00)."},
        {deposit, "@TasaConta=0", "Debe ingresar la tasa contable."},
        {deposit, "@TipoConcilia=3", "El tipo de conciliación debe ser 1 (Estándar) o 2 (Cuenta por Cobrar)."},
        {deposit, "@Observaciones='" + QString(501, u'x') + "'", "Las observaciones no pueden tener más de 500 caracteres."},
        {noLedger, "", "La cuenta bancaria no tiene cuenta contable; asígnesela en el catálogo de cuentas antes de grabar movimientos."},
        {dollars, "@Tasa=7.8,@Total=1170.01,@TasaConta=7.8,@ValorLocal=1170", ""},
        {check, "@vEfectivo=0,@vChequePropio=0,@Valor=2500.5,@Total=2500.5,@Tipo='D',@Observaciones='Pago a O''Brien'", ""},
        {deposit, "@TipoConcilia=2", ""},
    };
    // The cases share movements and run in order. The dollar, check and conciliation-type
    // successes come last, so every refusal is checked against an unchanged header.
    for (const auto& c : cases)
        EXPECT_EQ(save(c.id, c.overrides), QString::fromUtf8(c.error)) << c.id << " " << c.overrides.toStdString();
    // a refused save changed nothing
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosMovimientosDiario WHERE IdMovimiento = " + QString::number(noLedger)).toInt(), 0);

    // the header and its automatic bank line, on the bank's ledger account, on the movement's side
    const cdb::Result m = db("Exec cdxGetBancosMovimientos @Opcion='02',@IdTabla=" + QString::number(check));
    EXPECT_EQ(m.first(u"Valor").toDouble(), 2500.5);
    EXPECT_EQ(m.first(u"Observaciones").toString(), "Pago a O'Brien");
    EXPECT_EQ(m.first(u"IdUsuarioModifica").toString(), "demo");
    EXPECT_EQ(m.first(u"FechaModifica").typeId(), QMetaType::QDateTime);
    // Amounts are stored as integers in ten-thousandths: 2500.5 becomes 25005000. The line is on
    // the Haber side because the check's transaction is a debit, and it is on the bank account's
    // ledger account with no branch.
    EXPECT_EQ(sql("SELECT IdCuenta, Debe, Haber, IdSucursal FROM BancosMovimientosDiario WHERE Automatica = 'S' AND IdMovimiento = " + QString::number(check))
                  .rows,
              std::vector<QVariantList>({{"1101002", 0LL, 25005000LL, QVariant()}}));
    // every later save rewrites the same line
    const qint64 line = automaticLine(deposit);
    EXPECT_EQ(save(deposit, "@vEfectivo=300,@Valor=350,@Total=350"), "");
    EXPECT_EQ(automaticLine(deposit), line);
    // One line whose Debe is 3500000, that is 350.00 × 10000, on the Debe side because a deposit
    // is a credit.
    EXPECT_EQ(sql("SELECT COUNT(*), SUM(Debe) FROM BancosMovimientosDiario WHERE IdMovimiento = " + d).rows[0], QVariantList({1LL, 3500000LL}));
    // The save above sends the default TipoConcilia 1, so the 2 stored by the last case is
    // replaced.
    EXPECT_EQ(value("SELECT TipoConcilia FROM BancosMovimientos WHERE IdTabla = " + d).toLongLong(), 1);
}

TEST_P(Movements, JournalLineRules)
{
    // The movement is saved first so it has its automatic line, which Get 03 lists ahead of the
    // lines added here.
    const qint64 id = fresh(1, 1, "GTQ", 7201);
    ASSERT_EQ(save(id), "");
    const QString m = QString::number(id);
    // Made inactive so that the second case is refused as an inactive account; the code otherwise
    // exists.
    sql("UPDATE ContaCuentas SET Activa = 'N' WHERE IdCuenta = '1102003'");
    const struct {
        const char* account;
        const char* branch;
        const char* centre;
        const char* section;
        const char* debe;
        const char* haber;
        const char* error;
    } cases[] = {
        {"7777777", "", "", "", "0", "10", "La cuenta contable 7777777 no existe o no está activa."},
        {"1102003", "", "", "", "0", "10", "La cuenta contable 1102003 no existe o no está activa."},
        {"1101", "", "", "", "0", "10", "La cuenta contable 1101 no es una cuenta de detalle."},
        {"5101002", "", "200", "V1", "0", "10", "La sucursal es obligatoria en esta cuenta."},
        {"5101002", "01", "", "V1", "0", "10", "El centro de costo es obligatorio en esta cuenta."},
        {"5101002", "01", "200", "", "0", "10", "La sección es obligatoria en esta cuenta."},
        {"1102001", "09", "", "", "0", "10", "La sucursal 09 no existe."},
        {"4101001", "03", "100", "", "0", "10", "El centro de costo no pertenece a la sucursal indicada."},
        {"4101002", "", "100", "", "0", "10", "El centro de costo no pertenece a la sucursal indicada."},
        {"5101002", "01", "200", "A1", "0", "10", "La sección no pertenece a la sucursal y centro de costo indicados."},
        {"1102001", "01", "", "V1", "0", "10", "La sección no pertenece a la sucursal y centro de costo indicados."}, // kept from a branch chosen before
        {"1102001", "01", "", "", "-10", "0", "Los montos del debe y el haber no pueden ser negativos."},
        {"1102001", "01", "", "", "0", "0", "Ingrese un valor en el debe o en el haber, no en ambos."},
        {"1102001", "01", "", "", "5", "5", "Ingrese un valor en el debe o en el haber, no en ambos."},
        {"1-1-02-001", "01", "", "", "0", "100", ""}, // a code sent with its separators
        {"5101002", "01", "200", "V1", "0", "50", ""},
        {"4101002", "", "", "", "0", "0.005", ""},
    };
    // The cases run in order, and only the last three succeed, adding lines of Haber 100, 50 and
    // 0.005. The dashed code is stored without its separators, as 1102001.
    for (const auto& c : cases)
        EXPECT_EQ(addLine(id, c.account, c.branch, c.centre, c.section, c.debe, c.haber), QString::fromUtf8(c.error)) << c.account << " " << c.error;
    // A line for a movement that does not exist is refused before any of the account rules are
    // checked.
    EXPECT_EQ(addLine(999999, "1102001", "01", "", "", "0", "1"), "El movimiento 999999 no existe.");

    // Get 03: the automatic line first, names joined, Valor in the movement's currency
    const cdb::Result j = journal(id);
    // Valor carries whichever side of the line is set, and CentroDeCosto joins the branch, centre
    // and section names with " / ".
    EXPECT_EQ(j.columns, QStringList({"IdTabla", "IdSucursal", "Sucursal", "IdCentroCosto", "CentroCosto", "IdSeccion", "Seccion", "IdCuenta", "Cuenta",
                                      "CentroDeCosto", "Valor", "Debe", "Haber"}));
    ASSERT_EQ(j.rows.size(), 4u);
    // Row 0 is the automatic line: Debe 150 on the bank's ledger account with no branch. The added
    // lines follow in the order they were inserted.
    EXPECT_EQ(j.rows[0][0].toLongLong(), automaticLine(id));
    EXPECT_EQ(j.rows[0].mid(1, 12), QVariantList({"", "", "", "", "", "", "1101002", "Banco Industrial del Norte - Monetaria Q", "", 150.0, 150.0, 0.0}));
    EXPECT_EQ(j.rows[1].mid(1, 12), QVariantList({"01", "Oficinas Centrales", "", "", "", "", "1102001", "Clientes Locales", "Oficinas Centrales", 100.0, 0.0, 100.0}));
    EXPECT_EQ(j.rows[2].mid(1, 12), QVariantList({"01", "Oficinas Centrales", "200", "Ventas", "V1", "Mayoreo", "5101002", "Sueldos y Salarios",
                                                  "Oficinas Centrales / Ventas / Mayoreo", 50.0, 0.0, 50.0}));
    // Index 12 is Haber, and the 0.005 line keeps all of its ten-thousandths.
    EXPECT_EQ(j.rows[3][12].toDouble(), 0.005);

    // change and delete: the rules of a new line, and never the automatic line
    const QString line = j.rows[1][0].toString();
    // Option 04 takes the line's key in @IdTabla, not the movement's key, and runs the same
    // account checks as a new line.
    const QString change = "Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='04',@IdCuenta='%2',@IdSucursal='01',@IdCentroCosto='',@IdSeccion='',@Debe=0,@Haber=%3";
    EXPECT_EQ(run(change.arg(line, "1101", "100")), "La cuenta contable 1101 no es una cuenta de detalle.");
    EXPECT_EQ(run(change.arg("999999", "1102001", "100")), "La línea de la partida no existe.");
    EXPECT_EQ(run(change.arg(QString::number(automaticLine(id)), "1102001", "100")),
              "La línea del banco la lleva el sistema con el valor del movimiento; no se puede modificar ni eliminar.");
    EXPECT_EQ(run(change.arg(line, "1102001", "99.995")), "");
    // 99.995 is stored as 999950 ten-thousandths, with no rounding to cents.
    EXPECT_EQ(value("SELECT Haber FROM BancosMovimientosDiario WHERE IdTabla = " + line).toLongLong(), 999950);
    const QString remove = "Exec cdxSetBancosMovimientos @Opcion='06', @IdTabla=%1";
    // Key 0 is refused as a missing line.
    EXPECT_EQ(run(remove.arg(0)), "La línea de la partida no existe."); // the blank and totals rows of the grid
    EXPECT_EQ(run(remove.arg(automaticLine(id))), "La línea del banco la lleva el sistema con el valor del movimiento; no se puede modificar ni eliminar.");
    EXPECT_EQ(run(remove.arg(j.rows[3][0].toString())), "");
    // The automatic line, the 100 line and the 50 line remain after the 0.005 line is deleted.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosMovimientosDiario WHERE IdMovimiento = " + m).toInt(), 3);
}

TEST_P(Movements, JournalIsAnsweredInTheAccountingCurrency)
{
    // dollars on the dollar account at an accounting rate of 7.8: a line of 100.00 reads 780.00
    const qint64 id = fresh(2, 1, "USD", 7301);
    // The account's own currency keeps Tasa at 1. The accounting rate is 7.8, and ValorLocal is
    // 150 × 7.8 = 1170.
    ASSERT_EQ(save(id, "@TasaConta=7.8,@ValorLocal=1170"), "");
    ASSERT_EQ(addLine(id, "1102001", "01", "", "", "0", "100"), "");
    const cdb::Result j = journal(id);
    ASSERT_EQ(j.rows.size(), 2u);
    // From Valor on: the automatic line reads Valor 150 in dollars but Debe 1170, that is 150 ×
    // 7.8, in the accounting currency.
    EXPECT_EQ(j.rows[0].mid(10), QVariantList({150.0, 1170.0, 0.0}));
    // The stored Haber of 100 reads as 780.00, that is 100 × 7.8.
    EXPECT_EQ(j.rows[1].mid(10), QVariantList({100.0, 0.0, 780.0}));
    // a new accounting rate re-values every line at once
    ASSERT_EQ(save(id, "@TasaConta=7.81234561"), "");
    const cdb::Result k = journal(id);
    // 150 × 7.81234561 = 1171.8518415, answered as 1171.8518, and 100 × 7.81234561 = 781.234561,
    // answered as 781.2346. The rounding happens on the read.
    EXPECT_EQ(k.rows[0][11].toDouble(), 1171.8518); // 150 × 7.81234561, to the ten-thousandth
    EXPECT_EQ(k.rows[1][12].toDouble(), 781.2346);
    // The stored line is still 100.00 in the movement's currency; only the answer of Get 03 moves
    // with TasaConta.
    EXPECT_EQ(value("SELECT Haber FROM BancosMovimientosDiario WHERE IdMovimiento = " + QString::number(id) + " AND Automatica = 'N'").toLongLong(), 1000000);
}

TEST_P(Movements, ApplyNeedsABalancedEntryAndStampsWhoAndWhen)
{
    const qint64 id = fresh(1, 1, "GTQ", 7401);
    const QString m = QString::number(id);
    // A movement that was created but never saved has no value, and apply refuses it with this
    // message before it looks at the entry.
    EXPECT_EQ(apply(id), "El movimiento no tiene valor; grabe sus montos antes de aplicarlo.");
    ASSERT_EQ(save(id, "@vEfectivo=900,@vChequePropio=100,@Valor=1000,@Total=1000"), "");
    // After the save only the automatic line exists: Debe 1,000.00 against Haber 0.
    EXPECT_EQ(apply(id), "La partida no cuadra: el debe suma 1,000.00 y el haber 0.00.");
    ASSERT_EQ(addLine(id, "1102001", "01", "", "", "0", "950"), "");
    EXPECT_EQ(apply(id), "La partida no cuadra: el debe suma 1,000.00 y el haber 950.00.");
    ASSERT_EQ(addLine(id, "4101002", "", "", "", "0", "49.9999"), "");
    // Once a sum has digits past the cents, both sums are shown to four decimals.
    EXPECT_EQ(apply(id), "La partida no cuadra: el debe suma 1,000.0000 y el haber 999.9999.");
    ASSERT_EQ(addLine(id, "4101002", "", "", "", "0", "0.0001"), "");
    // The added 0.0001 makes the entry balance exactly, 950 + 49.9999 + 0.0001 = 1000. A user
    // other than the creator may apply it.
    EXPECT_EQ(apply(id, "mlopez"), ""); // mlopez holds deposits
    EXPECT_EQ(value("SELECT Estado FROM BancosMovimientos WHERE IdTabla = " + m).toString(), "R");
    EXPECT_EQ(value("SELECT IdUsuarioAplica FROM BancosMovimientos WHERE IdTabla = " + m).toString(), "mlopez");
    EXPECT_EQ(value("SELECT FechaAplica FROM BancosMovimientos WHERE IdTabla = " + m).typeId(), QMetaType::QDateTime);

    // a type the user does not hold; an entry with no lines at all; a missing accounting rate
    const qint64 check = fresh(1, 2, "GTQ", 60101);
    // The saved check has only its automatic Haber line of 10, so the entry does not balance.
    ASSERT_EQ(save(check, "@vEfectivo=0,@vChequePropio=0,@Valor=10,@Total=10,@Tipo='D'"), "");
    // The refusal names the user, so the user's hold on the type is checked before the balance.
    EXPECT_EQ(apply(check, "mlopez"), "El usuario mlopez no tiene asignada la transacción \"Cheque\".");
    sql("DELETE FROM BancosMovimientosDiario WHERE IdMovimiento = " + QString::number(check));
    // The lines are deleted straight in the table, a state the procedures cannot produce.
    EXPECT_EQ(apply(check), "La partida contable del movimiento está vacía.");
    sql("UPDATE BancosMovimientos SET TasaConta = 0 WHERE IdTabla = " + QString::number(check));
    // Here the entry is also empty, yet the message is about the rate, so the accounting rate is
    // checked before the lines.
    EXPECT_EQ(apply(check), "Debe ingresar la tasa contable.");
    EXPECT_EQ(value("SELECT Estado FROM BancosMovimientos WHERE IdTabla = " + QString::number(check)).toString(), "P");
}

TEST_P(Movements, OnlyAPendingMovementChanges)
{
    // The lowest keys in the demo data that are applied and void; the ASSERTs stop the test when
    // either state is absent, because MIN then reads as 0.
    const qint64 applied = value("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE Estado = 'R'").toLongLong();
    const qint64 voided = value("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE Estado = 'A'").toLongLong();
    ASSERT_GT(applied, 0);
    ASSERT_GT(voided, 0);
    for (const qint64 id : {applied, voided}) {
        const QString k = QString::number(id);
        // The save sends the transaction's own kind, so the kind check passes and the refusal can
        // only come from the movement's state.
        const QString kind = value("SELECT t.Tipo FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                   "WHERE m.IdTabla = " + k).toString();
        // The highest non-automatic line, the target of the change and delete cases.
        const QString line = value("SELECT MAX(IdTabla) FROM BancosMovimientosDiario WHERE Automatica = 'N' AND IdMovimiento = " + k).toString();
        const struct {
            QString text;
            const char* error;
        } cases[] = {
            {withParams("Exec cdxSetBancosMovimientos @Opcion='02'", {{"IdTabla", k}, {"vEfectivo", "0"}, {"vChequePropio", "0"}, {"vChequeOtrosLocal", "0"},
                                                                 {"vChequeOtrosExt", "0"}, {"Valor", "1"}, {"Total", "1"}, {"Tasa", "1"}, {"TasaConta", "1"},
                                                                 {"ValorLocal", "1"}, {"IdUsuario", "'demo'"}, {"Observaciones", "''"}, {"Tipo", "'" + kind + "'"},
                                                                 {"TipoConcilia", "1"}},
                  QString()),
             "Solo se puede modificar un movimiento pendiente."},
            {"Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=" + k + ",@IdCuenta='4101002',@IdSucursal='',@IdCentroCosto='',@IdSeccion='',@Debe=1,@Haber=0",
             "Solo se puede modificar un movimiento pendiente."},
            {"Exec cdxSetBancosMovimientos @IdTabla=" + line + ",@Opcion='04',@IdCuenta='4101002',@IdSucursal='',@IdCentroCosto='',@IdSeccion='',@Debe=1,@Haber=0",
             "Solo se puede modificar un movimiento pendiente."},
            {"Exec cdxSetBancosMovimientos @Opcion='06', @IdTabla=" + line, "Solo se puede modificar un movimiento pendiente."},
            {"Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=" + k + ",@IdUsuario='demo'", "Solo se pueden aplicar movimientos pendientes."},
            {"Exec cdxSetBancosMovimientos @Opcion='08', @IdTabla=" + k, "Solo se pueden eliminar movimientos pendientes."},
        };
        // The lines are snapshotted so the comparison after the cases shows the refused calls
        // changed nothing.
        const cdb::Result before = sql("SELECT * FROM BancosMovimientosDiario WHERE IdMovimiento = " + k + " ORDER BY IdTabla");
        for (const auto& c : cases)
            EXPECT_EQ(run(c.text), QString::fromUtf8(c.error)) << c.text.toStdString();
        EXPECT_EQ(sql("SELECT * FROM BancosMovimientosDiario WHERE IdMovimiento = " + k + " ORDER BY IdTabla").rows, before.rows);
    }
    // A missing key is refused as missing, not as not pending.
    EXPECT_EQ(run("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=999999,@IdUsuario='demo'"), "El movimiento 999999 no existe.");

    // a pending movement is deleted with its lines and reservations
    const qint64 id = fresh(1, 1, "GTQ", 7501);
    ASSERT_EQ(save(id), "");
    // A reservation is inserted so that option 08 is shown removing reservations too.
    sql("INSERT INTO BancosReservas (IdReserva, IdMovimiento, Monto, Estado) VALUES (9001, " + QString::number(id) + ", 100, 'R')");
    EXPECT_EQ(run("Exec cdxSetBancosMovimientos @Opcion='08', @IdTabla=" + QString::number(id)), "");
    // Adding the three counts checks that the lines, the reservations and the header are all gone.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosMovimientosDiario WHERE IdMovimiento = " + QString::number(id)).toInt()
                  + value("SELECT COUNT(*) FROM BancosReservas WHERE IdMovimiento = " + QString::number(id)).toInt()
                  + value("SELECT COUNT(*) FROM BancosMovimientos WHERE IdTabla = " + QString::number(id)).toInt(),
              0);
}

TEST_P(Movements, TheListShowsPendingAndRecentWorkAsWords)
{
    // Option 01 lists the movements for the user's transaction types; index 9 is the status as a
    // word and index 5 the date.
    const cdb::Result all = db("Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'");
    EXPECT_EQ(all.columns, QStringList({"IdTabla", "Transaccion", "Banco", "Cuenta", "Numero", "Fecha", "Moneda", "Valor", "IdUsuarioCrea", "Estado"}));
    const QDateTime since = cdb::clockNow().addDays(-30);
    const int pending = value("SELECT COUNT(*) FROM BancosMovimientos WHERE Estado = 'P'").toInt();
    int listedPending = 0;
    QSet<QString> words;
    // Starts at the latest possible date, so the first row always passes the newest-first check.
    QDate previous(9999, 12, 31);
    for (const auto& row : all.rows) {
        const QString word = row[9].toString();
        words << word;
        listedPending += word == u"Pendiente";
        EXPECT_LE(row[5].toDate(), previous); // newest first
        previous = row[5].toDate();
        if (word != u"Pendiente") {
            // An applied row is dated by FechaAplica and a void row by FechaAnula; either must
            // fall within the last 30 days by cdb::clockNow.
            const QString stamp = word == u"Aplicado" ? "FechaAplica" : "FechaAnula";
            EXPECT_GE(value(QStringLiteral("SELECT %1 FROM BancosMovimientos WHERE IdTabla = %2").arg(stamp, row[0].toString())).toDateTime(), since);
        }
    }
    EXPECT_EQ(listedPending, pending);
    EXPECT_EQ(words, QSet<QString>({"Pendiente", "Aplicado", "Anulado"}));
    // Older applied and void work is left out, so the list is shorter than the table.
    EXPECT_LT(all.rows.size(), size_t(value("SELECT COUNT(*) FROM BancosMovimientos").toInt())); // old work is left out

    // a movement applied now shows as applied at once
    const qint64 id = value("SELECT MIN(m.IdTabla) FROM BancosMovimientos m WHERE m.Estado = 'P' AND m.Valor > 0 AND "
                            "(SELECT SUM(Debe) - SUM(Haber) FROM BancosMovimientosDiario d WHERE d.IdMovimiento = m.IdTabla) = 0")
                          .toLongLong();
    ASSERT_EQ(apply(id), "");
    // The user is given in capitals, and the list still answers, so the user name is matched in
    // either case.
    const cdb::Result after = db("Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='DEMO'");
    bool seen = false;
    for (const auto& row : after.rows)
        if (row[0].toLongLong() == id)
            seen = row[9].toString() == u"Aplicado";
    EXPECT_TRUE(seen);

    // only the types the user holds: mlopez holds deposits
    for (const auto& row : db("Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='mlopez'").rows)
        EXPECT_EQ(row[1].toString(), QString::fromUtf8("Depósito"));
    // A user holding no types gets no rows.
    EXPECT_TRUE(db("Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='nadie'").rows.empty());
}

TEST_P(Movements, OneMovementByKeyOrByAccountTypeAndNumber)
{
    const qint64 id = fresh(1, 1, "USD", 7601);
    // A dollar deposit into the quetzal account at 7.75: Total is 150 × 7.75 = 1162.5.
    ASSERT_EQ(save(id, "@Tasa=7.75,@Total=1162.5,@TasaConta=7.75"), "");
    const QStringList columns = {"IdTabla", "Numero", "IdTipoTransaccion", "Transaccion", "IdBancoCuenta", "BancoCuenta", "IdMoneda", "Moneda", "Fecha",
                                 "Tasa", "vEfectivo", "vChequePropio", "vChequeOtrosLocal", "vChequeOtrosExt", "Valor", "Total", "Observaciones", "Tipo",
                                 "TasaConta", "IdMonedaCta", "IdUsuarioCrea", "FechaCrea", "IdUsuarioModifica", "FechaModifica", "TipoConcilia",
                                 "Version", "Estado"};
    const cdb::Result a = db("Exec cdxGetBancosMovimientos @Opcion='02',@IdTabla=" + QString::number(id));
    // 27 columns in this order; only the first 21 are compared by value, because the creation
    // date, the modification stamp and the rest vary per run.
    EXPECT_EQ(a.columns, columns);
    ASSERT_EQ(a.rows.size(), 1u);
    const QVariantList expected = {id, 7601LL, 1LL, QString::fromUtf8("Depósito"), 1LL, "Banco Industrial del Norte - 001-123456-7 GTQ", "USD",
                                   QString::fromUtf8("Dólares de EE.UU."), cdb::today(), 7.75, 100.0, 50.0, 0.0, 0.0, 150.0, 1162.5,
                                   QString::fromUtf8("Depósito de prueba"), "C", 7.75, "GTQ", "demo"};
    EXPECT_EQ(a.rows[0].mid(0, expected.size()), expected);
    EXPECT_EQ(a.first(u"TipoConcilia").toLongLong(), 1);
    // Version starts at 1 when the movement is created, and each save adds one.
    EXPECT_EQ(a.first(u"Version").toLongLong(), 2); // made, then saved once
    EXPECT_EQ(a.first(u"Estado").toString(), "P");
    // form b compares the number as a number
    for (const char* n : {"7601", "007601", "'7601'"})
        EXPECT_EQ(find(1, 1, n), id) << n;
    // Form b answers nothing for another number, zero, text holding a letter, or a negative
    // number.
    for (const char* n : {"7602", "0", "'76O1'", "-7601"})
        EXPECT_EQ(find(1, 1, n), 0) << n;
    // The same number under another account is not found.
    EXPECT_EQ(find(2, 1, "7601"), 0);
    // no remarks read ''
    const qint64 bare = fresh(1, 3, "GTQ", 7602);
    // A movement never saved answers an empty string for its remarks, not a null.
    EXPECT_EQ(db("Exec cdxGetBancosMovimientos @Opcion='02',@IdTabla=" + QString::number(bare)).first(u"Observaciones"), QVariant(QString()));
    EXPECT_TRUE(db("Exec cdxGetBancosMovimientos @Opcion='02',@IdTabla=999999").rows.empty());
}

TEST_P(Movements, LookupsOfTheJournalLineEditorAndTheAccountList)
{
    // Joins the first two columns as "name=key"; every lookup here answers the name before the
    // key.
    auto pairs = [&](const QString& text) {
        QStringList l;
        for (const auto& row : db(text).rows)
            l << row[0].toString() + "=" + row[1].toString();
        return l;
    };
    EXPECT_EQ(pairs("Exec cdxGetContaSucursales @Opcion='03'"),
              QStringList({"Oficinas Centrales=01", "Sucursal Quetzaltenango=02", "Sucursal Puerto Barrios=03"}));
    EXPECT_EQ(pairs("Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal='01'"), QStringList({QString::fromUtf8("Administración=100"), "Ventas=200", "Bodega=300"}));
    EXPECT_EQ(pairs("Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal='03'"), QStringList({"Ventas=200", "Bodega=300"}));
    // An empty or unknown branch gives no centres rather than an error.
    EXPECT_EQ(pairs("Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal=''"), QStringList());
    EXPECT_EQ(pairs("Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal='99'"), QStringList());
    EXPECT_EQ(pairs("Exec cdxGetContaSecciones @Opcion = '03', @IdSucursal='01', @IdCentroCosto='100'"),
              QStringList({"Contabilidad=A1", QString::fromUtf8("Tesorería=A2")}));
    // Sections depend on both the branch and the centre; branch 02 with centre 300 has none.
    EXPECT_EQ(pairs("Exec cdxGetContaSecciones @Opcion = '03', @IdSucursal='02', @IdCentroCosto='300'"), QStringList());
    EXPECT_EQ(db("Exec cdxGetContaSucursales @Opcion='03'").columns, QStringList({"Sucursal", "IdSucursal"}));
    EXPECT_EQ(db("Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal='01'").columns, QStringList({"CentroCosto", "IdCentroCosto"}));
    EXPECT_EQ(db("Exec cdxGetContaSecciones @Opcion='03', @IdSucursal='01', @IdCentroCosto='100'").columns, QStringList({"Seccion", "IdSeccion"}));

    // the account check of a journal line: any active account, its three flags
    const cdb::Result a = db("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='5101002'");
    EXPECT_EQ(a.columns, QStringList({"IdCuenta", "Cuenta", "TipoCuenta", "Sucursal", "CentroCosto", "Seccion"}));
    EXPECT_EQ(a.rows[0], QVariantList({"5101002", "Sueldos y Salarios", "D", "S", "S", "S"}));
    EXPECT_EQ(db("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='4101002'").rows[0].mid(3), QVariantList({"N", "N", "N"}));
    EXPECT_EQ(db("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='1101'").rows[0][2].toString(), "G");
    EXPECT_TRUE(db("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='7777777'").rows.empty());

    // every account, inactive ones too, named with its currency at the end
    sql("UPDATE BancosCuentas SET Activa = 'N' WHERE IdTabla = 4");
    // The list is ordered by the name text, not by key, so the keys come out 4, 3, 5, 1, 2; each
    // name ends with the account's currency.
    EXPECT_EQ(pairs("Exec cdxGetBancosCatalogo @Opcion='11'"),
              QStringList({"Banco de Desarrollo Rural - 3-445-00987-0 GTQ=4", QString::fromUtf8("Banco del Pacífico - 300-004455-2 GTQ=3"),
                           QString::fromUtf8("Banco del Pacífico - 300-008811-9 USD=5"), "Banco Industrial del Norte - 001-123456-7 GTQ=1",
                           "Banco Industrial del Norte - 001-765432-1 USD=2"}));
    EXPECT_EQ(db("Exec cdxGetBancosCatalogo @Opcion='11'").columns, QStringList({"BancoCuenta", "IdBancoCuenta"}));
}

TEST_P(Movements, ReservationsAreListedAndReleased)
{
    // Option 04 lists movements with pending reservations; index 3 is the currency name, 6 the
    // date and 7 the reserved amount.
    const cdb::Result r = db("Exec cdxGetBancosMovimientos @Opcion='04'");
    EXPECT_EQ(r.columns, QStringList({"IdTabla", "Banco", "Cuenta", "Moneda", "Transaccion", "Numero", "Fecha", "Valor"}));
    ASSERT_GE(r.rows.size(), 2u);
    QSet<QString> currencies;
    for (const auto& row : r.rows)
        currencies << row[3].toString();
    EXPECT_EQ(currencies, QSet<QString>({"Quetzales", QString::fromUtf8("Dólares de EE.UU.")}));
    // Ordered by date, oldest first.
    for (size_t i = 1; i < r.rows.size(); ++i)
        EXPECT_LE(r.rows[i - 1][6].toDate(), r.rows[i][6].toDate());

    // two pending reservations on one movement: one row with their sum; releasing takes both
    const QString id = r.rows[0][0].toString();
    const double held = r.rows[0][7].toDouble();
    // One pending and one already released reservation are added to the first listed movement.
    sql("INSERT INTO BancosReservas (IdReserva, IdMovimiento, Monto, Estado) VALUES (9001, " + id + ", 12345, 'R'), (9002, " + id + ", 5000, 'L')");
    const cdb::Result again = db("Exec cdxGetBancosMovimientos @Opcion='04'");
    // Only the pending 12345 adds to the listed amount. cdb::amountIn on both sides puts the sum
    // in the same stored units as Monto.
    EXPECT_EQ(cdb::amountIn(again.rows[0][7].toDouble()), cdb::amountIn(held) + 12345);
    const QString release = "Exec cdxSetBancosMovimientos @Opcion='09',@IdUsuario='demo', @IdTabla=%1";
    // Option 09 releases the movement's reservations, stamping the releasing user and date.
    EXPECT_EQ(run(release.arg(id)), "");
    EXPECT_EQ(sql("SELECT COUNT(*), MIN(IdUsuarioLibera) FROM BancosReservas WHERE Estado = 'L' AND FechaLibera IS NOT NULL AND IdMovimiento = " + id).rows[0],
              QVariantList({2LL, "demo"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosReservas WHERE Estado = 'R' AND IdMovimiento = " + id).toInt(), 0);
    // The released movement leaves the list, and every other row stays.
    EXPECT_EQ(db("Exec cdxGetBancosMovimientos @Opcion='04'").rows.size(), r.rows.size() - 1);
    EXPECT_EQ(run(release.arg(id)), "El movimiento no tiene reservas pendientes.");
    // An unknown key gets the same message as a movement with nothing left to release.
    EXPECT_EQ(run(release.arg(999999)), "El movimiento no tiene reservas pendientes.");
}

// The rows of a spreadsheet load go through the same calls: a dollar row at rate 1 is applied, a row
// whose rate is not 1 leaves its entry unbalanced and is refused at the apply.
// The refusal states the sums in the accounting currency, as the journal grid shows them.
TEST_P(Movements, TheBulkLoadSequence)
{
    struct Row {
        int account;
        const char* rate;
        const char* total;
        const char* applyError;
    };
    // dollars into the dollar account; dollars into the quetzal account at 7.5
    const Row rows[] = {{2, "1", "150", ""}, {1, "7.5", "1125", "La partida no cuadra: el debe suma 1,125.00 y el haber 8,437.50."}};
    int number = 8801;
    for (const Row& row : rows) {
        // Each row goes through create, save, line and apply, the calls the movement screens make.
        ASSERT_EQ(run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=1,@IdBancoCuenta=%1,@IdMoneda='USD',@Numero=%2,"
                                     "@Fecha='%3',@IdUsuario='demo'")
                          .arg(row.account)
                          .arg(number)
                          .arg(isoToday())),
                  "");
        // Post-increment: the next row gets the next number.
        const qint64 key = find(row.account, 1, QString::number(number++));
        ASSERT_GT(key, 0);
        // The arg call fills %2 with the total and %3 with the rate. Both rows save, because each
        // Total is 150 × its Tasa.
        EXPECT_EQ(run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=100,@vChequePropio=50,@vChequeOtrosLocal=0,"
                                     "@vChequeOtrosExt=0,@Valor=150,@Total=%2,@Tasa=%3,@TasaConta=7.5,@ValorLocal=1125,@IdUsuario='demo',"
                                     "@Observaciones='Carga de O''Brien',@Tipo='C',@TipoConcilia=2")
                          .arg(key)
                          .arg(row.total, row.rate)),
                  "");
        // The line's Haber is the row's Total, in the movement's currency; that is what leaves the
        // second row unbalanced.
        EXPECT_EQ(run(QStringLiteral("Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='03',@IdCuenta='1102001',@IdSucursal='01',@IdCentroCosto='',"
                                     "@IdSeccion='',@Debe=0,@Haber=%2")
                          .arg(key)
                          .arg(row.total)),
                  "");
        EXPECT_EQ(apply(key), QString::fromUtf8(row.applyError));
    }
}

// What the demo company holds for the movement screens and those that come after them.
TEST_P(Movements, TheDemoCompanyHoldsTrueMovements)
{
    // Counts movements matching a condition that refers to the movement as m.
    auto count = [&](const QString& where) { return value("SELECT COUNT(*) FROM BancosMovimientos m WHERE " + where).toInt(); };
    EXPECT_EQ(count("Estado NOT IN ('P', 'R', 'A')"), 0);
    EXPECT_EQ(count("Numero IS NULL OR Numero <= 0"), 0);
    // every entry but one balances, with exactly one automatic bank line of the movement's value
    EXPECT_EQ(count("(SELECT COALESCE(SUM(Debe), 0) - COALESCE(SUM(Haber), 0) FROM BancosMovimientosDiario d WHERE d.IdMovimiento = m.IdTabla) <> 0"), 1);
    EXPECT_EQ(count("Estado = 'P' AND (SELECT COUNT(*) FROM BancosMovimientosDiario d WHERE d.IdMovimiento = m.IdTabla) = 1"), 1);
    // Each movement must have exactly one automatic line, on its account's ledger account, whose
    // Debe for a credit kind or Haber otherwise equals Valor.
    EXPECT_EQ(count("1 <> (SELECT COUNT(*) FROM BancosMovimientosDiario d JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta "
                    "JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion WHERE d.IdMovimiento = m.IdTabla "
                    "AND d.Automatica = 'S' AND d.IdCuenta = a.IdCuenta AND (CASE t.Tipo WHEN 'C' THEN d.Debe ELSE d.Haber END) = m.Valor)"),
              0);
    // a kind C movement adds up its cash and checks; Total is Valor at the rate
    EXPECT_EQ(count("IdTipoTransaccion IN (1, 3, 5) AND vEfectivo + vChequePropio + vChequeOtrosLocal + vChequeOtrosExt NOT IN (0, Valor)"), 0);
    EXPECT_EQ(count("Tasa = 1 AND Total <> Valor"), 0);
    // At least one movement is in a currency other than its account's, carrying a rate above 7.
    EXPECT_GT(count("IdMoneda <> (SELECT IdMoneda FROM BancosCuentas a WHERE a.IdTabla = m.IdBancoCuenta) AND Tasa > 7"), 0);
    // applied ones are stamped; pending ones in both currencies within 30 days; void ones, some recent
    EXPECT_EQ(count("Estado = 'R' AND (IdUsuarioAplica IS NULL OR FechaAplica IS NULL)"), 0);
    EXPECT_EQ(count("Estado = 'P' AND IdUsuarioAplica IS NOT NULL"), 0);
    for (const char* currency : {"GTQ", "USD"})
        EXPECT_GT(count(QStringLiteral("Estado = 'P' AND IdMoneda = '%1'").arg(currency)), 0) << currency;
    EXPECT_GE(count("Estado = 'A' AND IdUsuarioAnula IS NOT NULL AND FechaAnula IS NOT NULL"), 3);
    EXPECT_GE(db("Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'").rows.size(), 10u);
    // dollar movements carry the day's rate as their accounting rate
    EXPECT_EQ(count("IdMoneda = 'USD' AND TasaConta <> (SELECT Tasa FROM BancosTasas r WHERE r.IdMoneda = 'USD' AND r.FechaOperaciones = m.Fecha)"), 0);
    // checks: numbers used in their ranges, none repeated
    EXPECT_EQ(count("IdTipoTransaccion = 2 AND IdCorrelativo IS NOT NULL AND NOT EXISTS (SELECT 1 FROM BancosCorrelativosUsados u "
                    "WHERE u.IdCorrelativo = m.IdCorrelativo AND u.Numero = m.Numero)"),
              0);
    // No account, type and number appears twice.
    EXPECT_EQ(value("SELECT COUNT(*) FROM (SELECT IdBancoCuenta, IdTipoTransaccion, Numero FROM BancosMovimientos "
                    "GROUP BY IdBancoCuenta, IdTipoTransaccion, Numero HAVING COUNT(*) > 1) x").toInt(),
              0);
    // the sample check 63534 and the key counter above it
    EXPECT_EQ(sql("SELECT IdTipoTransaccion, IdBancoCuenta, Estado, NoNegociable, NombreChequeCuenta FROM BancosMovimientos WHERE IdTabla = 63534").rows[0],
              QVariantList({2LL, 1LL, "R", "S", QString::fromUtf8("Servicios Técnicos Maya")}));
    EXPECT_GE(value("SELECT COUNT(*) FROM BancosMovimientosDiario WHERE IdMovimiento = 63534").toInt(), 2);
    // The key counter is at or above this movement's key, so a new movement does not take it.
    EXPECT_GE(value("SELECT Ultimo FROM Correlativos WHERE Tabla = 'BancosMovimientos'").toLongLong(), 63534);
    // transfers: linked legs through the transit account named by CUENTA_TRANSITO
    const QString transit = db("Select Valor From Parametros Where Parametro='CUENTA_TRANSITO'").first(u"Valor").toString();
    EXPECT_EQ(value("SELECT TipoCuenta FROM ContaCuentas WHERE IdCuenta = '" + transit + "'").toString(), "D");
    // Linked movements point at each other through IdMovimientoRel; four applied ones carry a line
    // on the transit account.
    EXPECT_EQ(count("IdMovimientoRel IS NOT NULL AND Estado = 'R' AND IdMovimientoRel IN (SELECT IdTabla FROM BancosMovimientos x "
                    "WHERE x.IdMovimientoRel = m.IdTabla) AND EXISTS (SELECT 1 FROM BancosMovimientosDiario d WHERE d.IdMovimiento = m.IdTabla "
                    "AND d.IdCuenta = '" + transit + "')"),
              4);
    EXPECT_EQ(count("IdMovimientoRel IS NOT NULL AND IdTipoTransaccion = 2 AND NoNegociable = 'S'"), 1);
    EXPECT_EQ(count("IdMovimientoRel IS NOT NULL AND Deposito = 'M'"), 1);
    // reservations: pending on both currencies, one released
    EXPECT_EQ(value("SELECT COUNT(DISTINCT m.IdMoneda) FROM BancosReservas r JOIN BancosMovimientos m ON m.IdTabla = r.IdMovimiento "
                    "WHERE r.Estado = 'R' AND m.Estado = 'R'").toInt(),
              2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosReservas WHERE Estado = 'L' AND FechaLibera IS NOT NULL").toInt(), 1);
    // formats: the fixed layouts at least as long as they print, and the catalogue format 14
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosFormatos WHERE IdFormato BETWEEN 1 AND 6 AND Largo < 7").toInt(), 0);
    EXPECT_EQ(value("SELECT Largo FROM BancosFormatos WHERE IdFormato = 5").toDouble(), 11.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosFormatosDet WHERE IdFormato = 14 AND X > 0 AND Y > 0 AND F > 0").toInt(), 6);
    EXPECT_GE(value("SELECT Ultimo FROM Correlativos WHERE Tabla = 'BancosFormatos'").toLongLong(), 14);
    // receipts: coded, whole numbers, one settled by an applied deposit
    EXPECT_EQ(value("SELECT COUNT(*) FROM CobrosRecibos WHERE CxC_Transaccion = 'RC' AND IdCliente LIKE 'C0%' AND Numero > 5000").toInt(), 12);
    // The settled receipt's amount equals the applied deposit's Total.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CobrosRecibos c JOIN BancosMovimientos m ON m.IdTabla = c.IdMovimiento "
                    "WHERE c.Estado = 'L' AND m.Estado = 'R' AND m.IdTipoTransaccion = 1 AND c.Monto = m.Total").toInt(),
              1);
    // reconciliations: marks are rows, closed periods carry theirs, last month's is open and half done
    EXPECT_EQ(count("Conciliado = 'S' AND NOT EXISTS (SELECT 1 FROM BancosConciliacionesDet d WHERE d.IdMovimiento = m.IdTabla "
                    "AND d.IdConciliacion = m.IdConciliacion)"),
              0);
    // Conciliado 'S' goes with a set IdConciliacion and the reverse, and only applied movements
    // are reconciled.
    EXPECT_EQ(count("(Conciliado = 'S') <> (IdConciliacion IS NOT NULL) OR (Conciliado = 'S' AND Estado <> 'R')"), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosConciliaciones c WHERE c.Estado = 'C' AND NOT EXISTS "
                    "(SELECT 1 FROM BancosConciliacionesDet d WHERE d.IdConciliacion = c.IdConciliacion)").toInt(),
              0);
    // The first day of last month: in March, for example, last is the first of February, Periodo
    // is "02-" plus the year, and end is the last day of February.
    const QDate last = QDate(cdb::today().year(), cdb::today().month(), 1).addMonths(-1);
    const QString open = value("SELECT IdConciliacion FROM BancosConciliaciones WHERE Estado = 'A' AND IdBancoCuenta = 1 AND Periodo = '"
                               + last.toString("MM-yyyy") + "'").toString();
    ASSERT_FALSE(open.isEmpty());
    const QString end = last.addMonths(1).addDays(-1).toString(Qt::ISODate);
    EXPECT_GT(value("SELECT COUNT(*) FROM BancosConciliacionesDet WHERE IdConciliacion = " + open).toInt(), 0);
    // At least two transaction types of applied, unreconciled movements fall within the open
    // period and remain to be marked.
    EXPECT_GE(value("SELECT COUNT(DISTINCT IdTipoTransaccion) FROM BancosMovimientos WHERE IdBancoCuenta = 1 AND Estado = 'R' "
                    "AND Conciliado = 'N' AND Fecha <= '" + end + "'").toInt(),
              2);
    EXPECT_NE(value("SELECT SaldoInicial FROM BancosConciliaciones WHERE IdConciliacion = " + open).toLongLong(), 0);
}

TEST_P(Movements, ACompanyMadeBeforeTheMovementRulesIsUpgraded)
{
    // A side company apart from the fixture's, built with the old layout and the rows below.
    const QString address = sideAddress("v1");
    ASSERT_NO_FATAL_FAILURE(createVersionOneCompany(address, {
        "INSERT INTO Bancos (IdBanco, Banco) VALUES ('BUN', 'Banco Uno')",
        "INSERT INTO ContaCuentas (IdCuenta, Cuenta, TipoCuenta) VALUES ('1101002', 'Banco Uno', 'D'), ('1102001', 'Clientes', 'D')",
        "INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta) VALUES (1, 'BUN', '001', 'Monetaria', 'GTQ', '1101002')",
        "INSERT INTO BancosTransacciones (IdTipoTransaccion, Codigo, Descripcion, Tipo) VALUES (1, 'DEP', 'Depósito', 'C'), (2, 'CHQ', 'Cheque', 'D')",
        "INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Valor, Total, Estado, "
        "IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica) VALUES "
        "(1, 1, 1, '007', '2025-01-15', 'GTQ', 10000000, 10000000, 'A', 'ana', '2025-01-15 09:00:00', 'luis', '2025-01-16 10:00:00'), "
        "(2, 2, 1, 'CHQ-0012', '2025-01-17', 'GTQ', 5000000, 5000000, 'N', 'ana', '2025-01-17 09:00:00', NULL, NULL), "
        "(3, 1, 1, '15', '2025-01-18', 'GTQ', 2500000, 2500000, 'R', 'ana', '2025-01-18 09:00:00', NULL, NULL), "
        "(4, 1, 1, 'S/N', '2025-01-19', 'GTQ', 0, 0, 'P', 'ana', '2025-01-19 09:00:00', NULL, NULL)",
        "INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, IdSucursal, IdCentroCosto, IdSeccion, Debe, Haber) VALUES "
        "(1, 1, '1101002', '', '', '', 10000000, 0), (2, 1, '1102001', '01', '', '', 0, 10000000), "
        "(3, 2, '1102001', '01', NULL, NULL, 5000000, 0), (4, 2, '1101002', NULL, NULL, NULL, 0, 5000000)",
        "INSERT INTO CobrosRecibos (IdRecibo, Numero, Cliente, Fecha, IdMoneda, Monto, IdMovimiento, Estado) VALUES "
        "(1, 'R-5001', 'Cliente Uno', '2025-01-14', 'GTQ', 10000000, 1, 'P'), (2, '0042', 'Cliente Dos', '2025-01-14', 'GTQ', 200000, NULL, 'P')"}));

    QString e;
    // This local db shadows the fixture's db(), so every call below goes to the side company.
    // Opening it runs the upgrade, and open answers null with the error in e on failure.
    auto db = cdb::Database::open(address, &e);
    ASSERT_TRUE(db) << e.toStdString();
    // The upgrade has brought the schema to the current version.
    EXPECT_EQ(db->schemaVersion(), cdb::currentSchemaVersion());
    auto rows = [&](const char* statement) {
        cdb::Result r;
        // A failing statement is reported, and the lambda still answers whatever rows it has.
        EXPECT_TRUE(db->sql(QString::fromUtf8(statement), &r, &e)) << e.toStdString();
        return r.rows;
    };
    // states converted in one go, numbers as whole numbers, the apply as the last change
    EXPECT_EQ(rows("SELECT IdTabla, Numero, Estado, IdUsuarioAplica, NoNegociable FROM BancosMovimientos ORDER BY IdTabla"),
              std::vector<QVariantList>({{1LL, 7LL, "R", "luis", "N"}, {2LL, 12LL, "A", QVariant(), "N"}, {3LL, 15LL, "R", "ana", "N"},
                                         {4LL, QVariant(), "P", QVariant(), "N"}}));
    // a reserved movement is an applied one with a pending reservation
    EXPECT_EQ(rows("SELECT IdMovimiento, Monto, Estado FROM BancosReservas"), std::vector<QVariantList>({{3LL, 2500000LL, "R"}}));
    // the bank side of each entry is its automatic line
    EXPECT_EQ(rows("SELECT IdTabla FROM BancosMovimientosDiario WHERE Automatica = 'S' ORDER BY IdTabla"), std::vector<QVariantList>({{1LL}, {4LL}}));
    // receipts: code and whole number; settled when linked
    EXPECT_EQ(rows("SELECT IdRecibo, CxC_Transaccion, Numero, Estado FROM CobrosRecibos ORDER BY IdRecibo"),
              std::vector<QVariantList>({{1LL, "R", 5001LL, "L"}, {2LL, "", 42LL, "P"}}));
    // and the procedures work on them
    cdb::Result r;
    ASSERT_TRUE(db->execute("Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=1,@IdTipoTransaccion=1,@Numero=7", &r, &e)) << e.toStdString();
    EXPECT_EQ(r.first(u"IdTabla").toLongLong(), 1);
    ASSERT_TRUE(db->execute("Exec cdxGetBancosMovimientos @Opcion='04'", &r, &e)) << e.toStdString();
    ASSERT_EQ(r.rows.size(), 1u);
    // The stored 2500000 reads as 250.00 in ten-thousandths.
    EXPECT_EQ(r.first(u"Valor").toDouble(), 250.0);
    cdb::Database::close(address);
    // On Postgres the side company is dropped so it does not remain after the run.
    if (onPostgres())
        dropPostgresCompany(address);
}

// Two workstations add journal lines to their own movements at the same moment, each through its
// own process: every line is kept, none gets another's key.
TEST_P(Movements, TwoProcessesAddLinesToDifferentMovementsAtOnce)
{
    // The command-line tool next to the test binary; each process runs the line call n times
    // against the fixture's database.
    const QString tool = QCoreApplication::applicationDirPath() + "/../caldora-companydb";
    ASSERT_TRUE(QFile::exists(tool)) << tool.toStdString();
    // Movements on two different accounts; they are never saved, so neither has an automatic line
    // and every line counted below was added by a process.
    const qint64 a = fresh(1, 1, "GTQ", 7701), b = fresh(3, 1, "GTQ", 7702);
    const int n = 40;
    QProcess first, second;
    for (auto [p, id] : {std::pair{&first, a}, std::pair{&second, b}})
        p->start(tool, {"exec", "--repeat", QString::number(n), dbPath,
                        QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1,@IdCuenta='1102001',@IdSucursal='01',@IdCentroCosto='',"
                                       "@IdSeccion='',@Debe=0,@Haber=1.25")
                            .arg(id)});
    for (QProcess* p : {&first, &second}) {
        // Each process is given up to 120 seconds; the exit code is checked with its error output
        // attached.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // the header once, then every status empty with the movement's next version
        ASSERT_EQ(out.size(), n + 1);
        // One header, then one row per call, each starting with a tab, meaning an empty Error
        // column.
        EXPECT_EQ(out.front(), "Error\tVersion");
        for (const QString& line : out.mid(1))
            EXPECT_TRUE(line.startsWith(u'\t')) << line.toStdString();
    }
    // Each movement has n lines with n distinct keys, and a Haber sum of n × 12500, since 1.25 is
    // stored as 12500.
    EXPECT_EQ(sql(QStringLiteral("SELECT IdMovimiento, COUNT(*), COUNT(DISTINCT IdTabla), SUM(Haber) FROM BancosMovimientosDiario "
                                 "WHERE IdMovimiento IN (%1, %2) GROUP BY IdMovimiento ORDER BY IdMovimiento").arg(a).arg(b))
                  .rows,
              std::vector<QVariantList>({{a, qint64(n), qint64(n), n * 12500LL}, {b, qint64(n), qint64(n), n * 12500LL}}));
    // No key repeats anywhere in the table, so the two processes never handed out the same line
    // key.
    EXPECT_EQ(value("SELECT COUNT(*) - COUNT(DISTINCT IdTabla) FROM BancosMovimientosDiario").toInt(), 0);
}

// Instantiates the parameterized suite; onPostgres() in the upgrade test tells its runs apart.
BOTH_BACKENDS(Movements);
