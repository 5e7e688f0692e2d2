// Transfers between two currencies in the company database, on both back-ends: the transit account
// nets to zero in the accounting currency, the exchange difference goes to CUENTA_DIFERENCIAL on the
// leg in the company's currency, a rate far from the day's is refused, and the two settings are
// written by `init` and changed only by the tool.
#include "support/fixtures.h"
#include "support/postgres.h"

#include "companydb/database.h"

#include <QProcess>
#include <cmath>

namespace {
const char* const kTransit = "1103001";
const char* const kDifference = "4101003";
} // namespace

class Transfers : public CompanyDbTest {
protected:
    void SetUp() override
    {
        CompanyDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // the day's rates, fixed so that the figures below are exact
        sql("UPDATE BancosTasas SET Tasa = 7.74787 WHERE IdMoneda = 'USD' AND FechaOperaciones = '" + isoToday() + "'");
        sql("UPDATE BancosTasas SET Tasa = 8.41235 WHERE IdMoneda = 'EUR' AND FechaOperaciones = '" + isoToday() + "'");
        // a euro account (6) beside the demo's quetzal and dollar accounts
        sql("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Activa) "
            "VALUES (6, 'BIN', '001-990011-5', 'Cuenta Euros', 'EUR', '1101001', 'S')");
    }
    QVariant value(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }
    // A transfer by notes as the window sends it; the numbers change with every call.
    cdb::Result notes(int from, int to, const QString& valor, const QString& tasa, const QString& total, const QString& fecha = QString())
    {
        ++number_;
        return db(QStringLiteral("Exec cdxSetBancosTransferencias @Opcion='01',@NumeroC=%1,@NumeroD=%1,@Fecha='%2',@Observaciones='Traslado',"
                                 "@IdBancoCuentaO=%3,@IdBancoCuentaD=%4,@Valor=%5,@Tasa=%6,@Factor=1,@Total=%7,@IdUsuario='demo'")
                      .arg(number_)
                      .arg(fecha.isEmpty() ? isoToday() : fecha)
                      .arg(from)
                      .arg(to)
                      .arg(valor, tasa, total));
    }
    qint64 lastOut() { return value(QStringLiteral("SELECT IdTabla FROM BancosMovimientos WHERE Numero = %1 AND IdTipoTransaccion = "
                                                   "(SELECT IdTipoTransaccion FROM BancosTransacciones WHERE Codigo = 'ND')").arg(number_))
                                  .toLongLong(); }
    // A leg's journal lines as (ledger account, Debe, Haber), the automatic bank line first.
    std::vector<QVariantList> lines(qint64 leg)
    {
        return sql(QStringLiteral("SELECT IdCuenta, Debe, Haber FROM BancosMovimientosDiario WHERE IdMovimiento = %1 "
                                  "ORDER BY CASE WHEN Automatica = 'S' THEN 0 ELSE 1 END, IdTabla").arg(leg))
            .rows;
    }
    // What the transfer leaves on the transit account in the accounting currency: each line's stored
    // amount × its movement's TasaConta, as the journal grid shows it.
    qint64 transitNet(qint64 out)
    {
        const cdb::Result r = sql(QStringLiteral("SELECT d.Debe, d.Haber, m.TasaConta FROM BancosMovimientosDiario d "
                                                 "JOIN BancosMovimientos m ON m.IdTabla = d.IdMovimiento "
                                                 "WHERE d.IdCuenta = '%1' AND (m.IdTabla = %2 OR m.IdMovimientoRel = %2)").arg(kTransit).arg(out));
        EXPECT_EQ(r.rows.size(), 2u);
        qint64 net = 0;
        for (const auto& l : r.rows)
            net += std::llround(l[0].toLongLong() * l[2].toDouble()) - std::llround(l[1].toLongLong() * l[2].toDouble());
        return net;
    }
    qint64 counts() { return value("SELECT COUNT(*) FROM BancosMovimientos").toLongLong() * 1000 + value("SELECT COUNT(*) FROM BancosMovimientosDiario").toLongLong(); }
    int number_ = 640000;
};

TEST_P(Transfers, TheTransitAccountNetsToZeroAndTheDifferenceGoesOnTheLegInTheCompanysCurrency)
{
    const QString T = kTransit, X = kDifference;
    const struct {
        const char* what;
        int from, to;
        const char* valor;
        const char* tasa;
        const char* total;
        std::vector<QVariantList> out, in; // (ledger, Debe, Haber) of each leg
    } cases[] = {
        // 7,800.00 quetzales at factor 7.80 are 1,000.00 dollars, worth 7,747.87 at the day's rate: the
        // quetzal leg passes 7,747.87 through transit and 52.13 to the exchange difference
        {"GTQ a USD", 1, 2, "7800", "0.12820513", "1000",
         {{"1101002", 0LL, 78000000LL}, {T, 77478700LL, 0LL}, {X, 521300LL, 0LL}},
         {{"1101003", 10000000LL, 0LL}, {T, 0LL, 10000000LL}}},
        // the other way round the difference is on the destination, a gain
        {"USD a GTQ", 2, 1, "1000", "7.8", "7800",
         {{"1101003", 0LL, 10000000LL}, {T, 10000000LL, 0LL}},
         {{"1101002", 78000000LL, 0LL}, {T, 0LL, 77478700LL}, {X, 0LL, 521300LL}}},
        // bought below the day's rate: the difference stands on the bank side
        {"GTQ a USD barato", 1, 2, "7700", "0.12987013", "1000",
         {{"1101002", 0LL, 77000000LL}, {T, 77478700LL, 0LL}, {X, 0LL, 478700LL}},
         {{"1101003", 10000000LL, 0LL}, {T, 0LL, 10000000LL}}},
        // at exactly the day's rate there is no difference to book
        {"USD a GTQ al día", 2, 1, "1000", "7.74787", "7747.87",
         {{"1101003", 0LL, 10000000LL}, {T, 10000000LL, 0LL}},
         {{"1101002", 77478700LL, 0LL}, {T, 0LL, 77478700LL}}},
        // neither leg in quetzales: the dollar leg, whose rate is the lower, carries the difference
        {"USD a EUR", 2, 6, "1000", "0.92", "920",
         {{"1101003", 0LL, 10000000LL}, {T, 9989019LL, 0LL}, {X, 10981LL, 0LL}},
         {{"1101001", 9200000LL, 0LL}, {T, 0LL, 9200000LL}}},
        // one currency: the same amount in and out of transit
        {"GTQ a GTQ", 1, 3, "1000", "1", "1000",
         {{"1101002", 0LL, 10000000LL}, {T, 10000000LL, 0LL}},
         {{"1101004", 10000000LL, 0LL}, {T, 0LL, 10000000LL}}},
        {"USD a USD", 2, 5, "250.5", "1", "250.5",
         {{"1101003", 0LL, 2505000LL}, {T, 2505000LL, 0LL}},
         {{"1101006", 2505000LL, 0LL}, {T, 0LL, 2505000LL}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(statusOf(notes(c.from, c.to, c.valor, c.tasa, c.total)), "");
        const qint64 out = lastOut();
        const qint64 in = value(QStringLiteral("SELECT IdMovimientoRel FROM BancosMovimientos WHERE IdTabla = %1").arg(out)).toLongLong();
        EXPECT_EQ(lines(out), c.out);
        EXPECT_EQ(lines(in), c.in);
        // each leg balances in its stored amounts, as apply compares them
        for (const qint64 leg : {out, in}) {
            qint64 debe = 0, haber = 0;
            for (const auto& l : lines(leg)) {
                debe += l[1].toLongLong();
                haber += l[2].toLongLong();
            }
            EXPECT_EQ(debe, haber) << leg;
        }
        if (QString::fromLatin1(c.what) == u"USD a EUR") {
            EXPECT_LE(std::abs(transitNet(out)), 4); // within half the dollar's rate in ten-thousandths
        } else {
            EXPECT_EQ(transitNet(out), 0);
        }
    }
}

// The demo's two transfers from quetzales to dollars are booked as the call books them.
TEST_P(Transfers, TheDemosTransfersLeaveNothingInTransit)
{
    const cdb::Result outs = sql("SELECT m.IdTabla FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                 "WHERE m.IdMovimientoRel IS NOT NULL AND t.Tipo = 'D' ORDER BY m.IdTabla");
    ASSERT_EQ(outs.rows.size(), 2u);
    for (const auto& o : outs.rows) {
        const qint64 out = o[0].toLongLong();
        SCOPED_TRACE(out);
        EXPECT_EQ(transitNet(out), 0);
        // the bank, transit and the exchange difference (none when the dollars came out exact)
        std::vector<QVariantList> l = lines(out);
        ASSERT_GE(l.size(), 2u);
        ASSERT_LE(l.size(), 3u);
        if (l.size() == 2)
            l.push_back({kDifference, 0LL, 0LL});
        EXPECT_EQ(l[1][0], kTransit);
        EXPECT_EQ(l[2][0], kDifference);
        EXPECT_EQ(l[0][2].toLongLong(), l[1][1].toLongLong() + l[2][1].toLongLong() - l[2][2].toLongLong());
    }
}

TEST_P(Transfers, TwoCurrenciesNeedTheExchangeDifferenceAccount)
{
    const QString refusal = QString::fromUtf8("Las cuentas son de monedas distintas (GTQ y USD) y la cuenta contable de diferencial cambiario (parámetro "
                                              "CUENTA_DIFERENCIAL) no existe o no es una cuenta de detalle activa.");
    const char* settings[] = {
        "DELETE FROM Parametros WHERE Parametro = 'CUENTA_DIFERENCIAL'",
        "UPDATE Parametros SET Valor = '' WHERE Parametro = 'CUENTA_DIFERENCIAL'",
        "UPDATE Parametros SET Valor = '4101' WHERE Parametro = 'CUENTA_DIFERENCIAL'",    // a group account
        "UPDATE Parametros SET Valor = '9999999' WHERE Parametro = 'CUENTA_DIFERENCIAL'", // not in the chart
    };
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        sql(setting);
        const qint64 before = counts();
        EXPECT_EQ(statusOf(notes(1, 2, "7800", "0.12820513", "1000")), refusal);
        EXPECT_EQ(counts(), before);
        // one currency needs no exchange difference
        EXPECT_EQ(statusOf(notes(1, 3, "100", "1", "100")), "");
    }
    sql("UPDATE Parametros SET Valor = '4101003' WHERE Parametro = 'CUENTA_DIFERENCIAL'");
    sql("UPDATE ContaCuentas SET Activa = 'N' WHERE IdCuenta = '4101003'");
    EXPECT_EQ(statusOf(notes(1, 2, "7800", "0.12820513", "1000")), refusal);
}

// The rate of a transfer between two currencies may be at most 10 % away from the day's reference,
// TasaConta(origin) ÷ TasaConta(destination): a rate typed ten times over or upside down, or the 1
// left over from an attempt between two accounts of one currency, is refused.
TEST_P(Transfers, ARateFarFromTheDaysReferenceIsRefusedNamingBoth)
{
    sql("UPDATE BancosTasas SET Tasa = 7.8 WHERE IdMoneda = 'USD' AND FechaOperaciones = '" + isoToday() + "'");
    const struct {
        int from, to;
        const char* valor;
        const char* tasa;
        const char* total;
        const char* error; // "" accepted
    } cases[] = {
        {2, 1, "1000", "78", "78000", "La tasa de cambio 78.00000000 se aparta en más de un 10 % de la tasa del día de USD a GTQ, 7.80000000; revise la tasa o el factor."},
        {1, 2, "1000", "7.8", "7800", "La tasa de cambio 7.80000000 se aparta en más de un 10 % de la tasa del día de GTQ a USD, 0.12820513; revise la tasa o el factor."},
        {1, 2, "1000", "1", "1000", "La tasa de cambio 1.00000000 se aparta en más de un 10 % de la tasa del día de GTQ a USD, 0.12820513; revise la tasa o el factor."},
        {2, 1, "1000", "1", "1000", "La tasa de cambio 1.00000000 se aparta en más de un 10 % de la tasa del día de USD a GTQ, 7.80000000; revise la tasa o el factor."},
        {2, 1, "1000", "8.58078", "8580.78", "La tasa de cambio 8.58078000 se aparta en más de un 10 % de la tasa del día de USD a GTQ, 7.80000000; revise la tasa o el factor."},
        {2, 1, "1000", "7.01922", "7019.22", "La tasa de cambio 7.01922000 se aparta en más de un 10 % de la tasa del día de USD a GTQ, 7.80000000; revise la tasa o el factor."},
        {2, 1, "1000", "8.57922", "8579.22", ""}, // just inside
        {2, 1, "1000", "7.02078", "7020.78", ""},
        {2, 1, "1000", "8.58", "8580", ""},       // exactly 10 % away
        {1, 2, "1000", "0.128", "128", ""},
        // one currency: the rate is not looked at
        {1, 3, "1000", "1", "1000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tasa);
        const qint64 before = counts();
        EXPECT_EQ(statusOf(notes(c.from, c.to, c.valor, c.tasa, c.total)), QString::fromUtf8(c.error));
        if (*c.error) {
            EXPECT_EQ(counts(), before);
        }
    }
    // with no rate recorded for the day there is no reference: that is said first
    EXPECT_EQ(statusOf(notes(1, 2, "1000", "0.128", "128", "2001-02-03")), "No hay tasa de cambio de USD para la fecha de la transferencia.");
}

TEST_P(Transfers, InitWritesBothSettingsAndOnlyTheToolChangesThemToActiveDetailAccounts)
{
    // the demo names its transit and exchange-difference accounts
    EXPECT_EQ(db("Select Valor From Parametros Where Parametro='CUENTA_TRANSITO'").first(u"Valor"), kTransit);
    EXPECT_EQ(db("Select Valor From Parametros Where Parametro='CUENTA_DIFERENCIAL'").first(u"Valor"), kDifference);
    EXPECT_EQ(value("SELECT Cuenta || '/' || TipoCuenta FROM ContaCuentas WHERE IdCuenta = '4101003'"), "Diferencial Cambiario/D");

    // a company made without the demo has both rows, empty until the chart is there
    const QString plain = sideAddress("plain");
    ASSERT_NO_FATAL_FAILURE(createCompany(plain));
    QString e;
    {
        auto p = cdb::Database::open(plain, &e);
        ASSERT_TRUE(p) << e.toStdString();
        cdb::Result r;
        ASSERT_TRUE(p->sql("SELECT Parametro, Valor FROM Parametros WHERE Parametro LIKE 'CUENTA%' ORDER BY Parametro", &r, &e)) << e.toStdString();
        EXPECT_EQ(r.rows, std::vector<QVariantList>({{"CUENTA_DIFERENCIAL", ""}, {"CUENTA_TRANSITO", ""}}));
    }
    cdb::Database::close(plain);
    if (onPostgres())
        dropPostgresCompany(plain);

    auto company = cdb::Database::open(dbPath, &e);
    ASSERT_TRUE(company) << e.toStdString();
    sql("UPDATE ContaCuentas SET Activa = 'N' WHERE IdCuenta = '2101003'");
    const struct {
        const char* name;
        const char* value;
        const char* error; // "" accepted
    } cases[] = {
        {"LUGAR", "1103001", "No se conoce el parámetro \"LUGAR\"; se pueden cambiar: CUENTA_TRANSITO, CUENTA_DIFERENCIAL."},
        {"CUENTA_DIFERENCIAL", "4101", "La cuenta contable 4101 (VENTAS) no es una cuenta de detalle."},
        {"CUENTA_DIFERENCIAL", "9999999", "La cuenta contable \"9999999\" no existe en el catálogo de cuentas."},
        {"CUENTA_DIFERENCIAL", "2101003", "La cuenta contable 2101003 (IVA por Pagar) no está activa."},
        {"cuenta_diferencial", " 4101002 ", ""},
        {"CUENTA_TRANSITO", "1101001", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.clear();
        EXPECT_EQ(company->setSetting(c.name, c.value, &e), !*c.error);
        EXPECT_EQ(e, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(value("SELECT Valor FROM Parametros WHERE Parametro = 'CUENTA_DIFERENCIAL'"), "4101002");
    EXPECT_EQ(value("SELECT Valor FROM Parametros WHERE Parametro = 'CUENTA_TRANSITO'"), "1101001");

    // a company upgraded from an older version has no row: the tool adds it
    sql("DELETE FROM Parametros WHERE Parametro = 'CUENTA_DIFERENCIAL'");
    company.reset();
    cdb::Database::closeAll(); // the tool's process works on what is stored
    QProcess tool;
    tool.start(QStringLiteral(CALDORA_TOOL), {"set", dbPath, "CUENTA_DIFERENCIAL", kDifference});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), "Parámetro CUENTA_DIFERENCIAL = 4101003\n");
    EXPECT_EQ(value("SELECT Valor FROM Parametros WHERE Parametro = 'CUENTA_DIFERENCIAL'"), kDifference);
    tool.start(QStringLiteral(CALDORA_TOOL), {"set", dbPath, "CUENTA_TRANSITO", "1103"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardError()), "La cuenta contable 1103 (FONDOS EN TRANSITO) no es una cuenta de detalle.\n");
    EXPECT_EQ(value("SELECT Valor FROM Parametros WHERE Parametro = 'CUENTA_TRANSITO'"), "1101001");
}

BOTH_BACKENDS(Transfers);
