// Amounts at the edge of what the amount fields take (13 whole digits and 2 decimals): every
// writing call that keeps an amount takes 9,999,999,999,999.99 exactly and refuses anything beyond
// it, and the sums the statement, the reconciliation, the reservations and the apply make of such
// amounts never wrap: beyond what an amount field shows they are a clear refusal. A company that
// already holds larger amounts still opens and upgrades.
#include "support/fixtures.h"
#include "support/postgres.h"

#include "companydb/database.h"
#include "companydb/upgrade.h"


namespace {

const QString kTop = "9999999999999.99";          // the largest amount a field takes
const qint64 kTopStored = 99999999999999900LL;    // the same in ten-thousandths
const QString kRange = "está fuera del rango que se admite (de -9,999,999,999,999.99 a 9,999,999,999,999.99).";
const QString kSumRange = "está fuera del rango que se admite (de -9,999,999,999,999.99 a 9,999,999,999,999.99); revise los montos de la cuenta.";

enum Type { DEP = 1, CHQ = 2, NC = 3, ND = 4 };

} // namespace

class AmountLimits : public CompanyDbTest {
protected:
    static constexpr int kAccount = 6; // an account of the test's own, in quetzales

    void SetUp() override
    {
        CompanyDbTest::SetUp();
        if (IsSkipped())
            return;
        sql("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Activa) "
            "VALUES (6, 'BCI', '900-000001-0', 'Cuenta de Límites', 'GTQ', '1101004', 'S')");
    }
    void TearDown() override
    {
        cdb::clearUpgradeStepsForTesting();
        CompanyDbTest::TearDown();
    }

    // Runs a call: the status row's Error, or "falla: " + the failed call's text.
    QString outcome(const QString& text, const QString& address = QString())
    {
        QString e;
        auto d = cdb::Database::open(address.isEmpty() ? dbPath : address, &e);
        if (!d)
            return "no abre: " + e;
        cdb::Result r;
        if (!d->execute(text, &r, &e))
            return "falla: " + e;
        return statusOf(r);
    }
    // Runs a reading call: its rows, or the failed call's text in `failure`.
    cdb::Result answer(const QString& text, QString* failure, const QString& address = QString())
    {
        QString e;
        auto d = cdb::Database::open(address.isEmpty() ? dbPath : address, &e);
        cdb::Result r;
        failure->clear();
        if (!d || !d->execute(text, &r, &e))
            *failure = e;
        return r;
    }
    QVariant value(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }

    // A movement written straight into the company, as stored (ten-thousandths).
    void add(qint64 id, int type, qint64 number, const QString& day, qint64 total, int account = kAccount)
    {
        sql(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, Valor, "
                           "Total, Estado, TipoConcilia, Conciliado, IdUsuarioCrea, FechaCrea) "
                           "VALUES (%1, %2, %3, %4, '%5', 'GTQ', 1, 1, %6, %6, 'R', 1, 'N', 'demo', '%5T09:00:00')")
                .arg(id)
                .arg(type)
                .arg(account)
                .arg(number)
                .arg(day)
                .arg(total));
    }
    QString statement(const QString& from, const QString& to, const char* option = "05")
    {
        return QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='%1', @Fecha_Inicial='%2', @Fecha_Final='%3', @IdBancoCuenta=%4")
            .arg(QString::fromLatin1(option), from, to)
            .arg(kAccount);
    }
    QStringList balances(const cdb::Result& r)
    {
        QStringList out;
        for (const QVariantList& row : r.rows)
            out << QString::number(row[r.column(u"Saldo")].toDouble(), 'f', 2);
        return out;
    }
    // A new pending deposit on `account` in `currency`; its key.
    qint64 pending(qint64 number, int account = 1, const QString& currency = "GTQ")
    {
        EXPECT_EQ(outcome(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01', @IdTipoTransaccion=1, @IdBancoCuenta=%1, @IdMoneda='%2', "
                                         "@Numero=%3, @Fecha='%4', @IdUsuario='demo'")
                              .arg(account)
                              .arg(currency)
                              .arg(number)
                              .arg(isoToday())),
                  "");
        return value(QStringLiteral("SELECT IdTabla FROM BancosMovimientos WHERE IdBancoCuenta = %1 AND IdTipoTransaccion = 1 AND Numero = %2")
                         .arg(account)
                         .arg(number))
            .toLongLong();
    }
    // Set 02 as the movement editor and the bulk load send it (the bulk load: @Tipo 'C', TipoConcilia 2).
    QString header(qint64 id, const QString& overrides)
    {
        return outcome(withParams("Exec cdxSetBancosMovimientos @Opcion='02'",
                                  {{"IdTabla", QString::number(id)}, {"vEfectivo", "100"}, {"vChequePropio", "50"}, {"vChequeOtrosLocal", "0"},
                                   {"vChequeOtrosExt", "0"}, {"Valor", "150"}, {"Total", "150"}, {"Tasa", "1"}, {"TasaConta", "1"},
                                   {"ValorLocal", "150"}, {"IdUsuario", "'demo'"}, {"Observaciones", "''"}, {"Tipo", "'C'"}, {"TipoConcilia", "2"}},
                                  overrides));
    }
    QString line(qint64 id, const QString& debe, const QString& haber)
    {
        return outcome(QStringLiteral("Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='03',@IdCuenta='1102001',@IdSucursal='01',@IdCentroCosto='',"
                                      "@IdSeccion='',@Debe=%2,@Haber=%3")
                           .arg(id)
                           .arg(debe, haber));
    }
    QString transfer(const char* option, qint64 number, const QString& valor, const QString& total)
    {
        QString call = withParams(QStringLiteral("Exec cdxSetBancosTransferencias @Opcion='%1'").arg(QString::fromLatin1(option)),
                                  {{"NumeroC", QString::number(number)}, {"NumeroD", QString::number(number)}, {"Fecha", "'" + isoToday() + "'"},
                                   {"Observaciones", "'Traslado'"}, {"IdBancoCuentaO", "1"}, {"IdBancoCuentaD", "3"}, {"Valor", valor}, {"Tasa", "1"},
                                   {"Factor", "1"}, {"Total", total}, {"IdUsuario", "'demo'"}},
                                  QString());
        if (QByteArray(option) == "02")
            call += ",@NombreChequeCuenta='Distribuidora La Ceiba, S.A.',@Deposito='A'";
        return outcome(call);
    }
    qint64 reconciliation(const QString& period)
    {
        EXPECT_EQ(outcome(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='01', @IdBancoCuenta=%1, @Periodo='%2', @IdUsuario='demo'")
                              .arg(kAccount)
                              .arg(period)),
                  "");
        return value(QStringLiteral("SELECT IdConciliacion FROM BancosConciliaciones WHERE IdBancoCuenta = %1 AND Periodo = '%2'").arg(kAccount).arg(period))
            .toLongLong();
    }
    QString statementBalance(qint64 id, const QString& balance)
    {
        return outcome(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='02', @IdUsuario='demo', @IdConciliacion=%1, @SaldoInicial=%2")
                           .arg(id)
                           .arg(balance));
    }
};

// Every call that keeps an amount, at the limit and just past it: the limit is kept exactly, past
// it the status row names the field.
TEST_P(AmountLimits, EveryWritingCallTakesThirteenDigitsAndTwoDecimalsAndNoMore)
{
    const qint64 rec = reconciliation("01-2025");
    qint64 number = 88000;
    const struct {
        const char* call;
        QString amount;
        QString field; // empty: accepted and kept as kTopStored (or its negative)
    } cases[] = {
        {"transferencia por notas", kTop, ""},
        {"transferencia por notas", "9999999999999.99004", ""}, // rounds to the limit
        {"transferencia por notas", "10000000000000", "El valor"},
        {"transferencia por notas", "9999999999999.9901", "El valor"}, // a ten-thousandth past it
        {"transferencia por notas", "1e13", "El valor"},
        {"transferencia por notas, total", "10000000000000", "El total"},
        {"transferencia por cheque", kTop, ""},
        {"transferencia por cheque", "10000000000000", "El valor"},
        {"encabezado", kTop, ""},
        {"encabezado", "10000000000000", "El efectivo"},
        {"encabezado, vChequePropio", "10000000000000", "El valor en cheques propios"},
        {"encabezado, vChequeOtrosLocal", "10000000000000", "El valor en cheques de otros bancos locales"},
        {"encabezado, vChequeOtrosExt", "10000000000000", "El valor en cheques del exterior"},
        {"encabezado, Valor", "10000000000000", "El valor"},
        {"encabezado, Total", "10000000000000", "El total"},
        {"carga masiva, encabezado en dólares", kTop, ""}, // ValorLocal = Valor × 7.8, past the limit: not kept
        {"línea, haber", kTop, ""},
        {"línea, haber", "10000000000000", "El haber"},
        {"línea, debe", kTop, ""},
        {"línea, debe", "10000000000000", "El debe"},
        {"saldo del estado", kTop, ""},
        {"saldo del estado", "-" + kTop, ""},
        {"saldo del estado", "10000000000000", "El saldo inicial"},
        {"saldo del estado", "-10000000000000", "El saldo inicial"},
        {"saldo del estado", "-9999999999999.9901", "El saldo inicial"},
        {"conciliación por número y valor", "10000000000000", "El valor"},
    };
    for (const auto& c : cases) {
        const QString call = QString::fromUtf8(c.call);
        SCOPED_TRACE(testing::Message() << c.call << " = " << c.amount.toStdString());
        const QString refusal = c.field.isEmpty() ? QString() : c.field + " " + kRange;
        ++number;
        QString kept; // the statement that reads back what was kept
        if (call.startsWith("transferencia")) {
            const bool byCheck = call.contains("cheque");
            const QString valor = call.endsWith("total") ? "1000" : c.amount;
            const cdb::Result before = sql("SELECT COUNT(*) FROM BancosMovimientos");
            EXPECT_EQ(transfer(byCheck ? "02" : "01", number, valor, c.amount), refusal);
            if (!refusal.isEmpty()) {
                EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos").rows, before.rows); // nothing written
            }
            kept = QStringLiteral("SELECT Valor FROM BancosMovimientos WHERE IdBancoCuenta = 1 AND Numero = %1").arg(number);
        } else if (call.startsWith("encabezado") || call.startsWith("carga masiva")) {
            const bool dollars = call.contains("dólares");
            const qint64 id = dollars ? pending(number, 2, "USD") : pending(number);
            QString overrides = QStringLiteral("@vEfectivo=%1,@vChequePropio=0,@Valor=%1,@Total=%1,@ValorLocal=%1").arg(c.amount);
            if (dollars)
                overrides = QStringLiteral("@vEfectivo=%1,@vChequePropio=0,@Valor=%1,@Total=%1,@TasaConta=7.8,@ValorLocal=77999999999999.922")
                                .arg(c.amount);
            else if (call.contains(", "))
                overrides = QStringLiteral("@%1=%2").arg(call.section(", ", 1), c.amount);
            EXPECT_EQ(header(id, overrides), refusal);
            kept = QStringLiteral("SELECT Valor FROM BancosMovimientos WHERE IdTabla = %1 AND Total = Valor AND vEfectivo = Valor").arg(id);
        } else if (call.startsWith("línea")) {
            const qint64 id = pending(number);
            const bool haber = call.endsWith("haber");
            EXPECT_EQ(line(id, haber ? "0" : c.amount, haber ? c.amount : "0"), refusal);
            kept = QStringLiteral("SELECT %1 FROM BancosMovimientosDiario WHERE IdMovimiento = %2").arg(haber ? "Haber" : "Debe").arg(id);
        } else if (call.startsWith("saldo")) {
            EXPECT_EQ(statementBalance(rec, "0"), "");
            EXPECT_EQ(statementBalance(rec, c.amount), refusal);
            kept = QStringLiteral("SELECT SaldoInicial FROM BancosConciliaciones WHERE IdConciliacion = %1").arg(rec);
        } else {
            EXPECT_EQ(outcome(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='05',@IdTipoTransaccion=1,@Numero=1,@Valor=%1,@IdUsuario='demo',"
                                             "@IdConciliacion=%2")
                                  .arg(c.amount)
                                  .arg(rec)),
                      refusal);
            continue;
        }
        const cdb::Result stored = sql(kept);
        if (refusal.isEmpty()) {
            ASSERT_EQ(stored.rows.size(), 1u);
            EXPECT_EQ(stored.rows[0][0].toLongLong(), c.amount.startsWith('-') ? -kTopStored : kTopStored);
        } else if (call.startsWith("saldo")) {
            EXPECT_EQ(stored.rows[0][0].toLongLong(), 0);
        } else if (call.startsWith("línea")) {
            EXPECT_TRUE(stored.rows.empty());
        }
    }
    // the largest amount reads back as it was typed
    ASSERT_EQ(statementBalance(rec, "-" + kTop), "");
    const cdb::Result head = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='02', @IdConciliacion=%1").arg(rec));
    EXPECT_EQ(QString::number(head.first(u"SaldoInicial").toDouble(), 'f', 2), "-" + kTop);
}

// The running balance of the statement, whether the amounts lie before its first day (summed by
// the database) or in it (run row by row): exact up to what an amount field shows, a refusal
// beyond it, never a wrapped figure.
TEST_P(AmountLimits, TheStatementBalanceNeverWraps)
{
    add(5001, DEP, 1, "2025-01-02", kTopStored);
    add(5002, CHQ, 2, "2025-01-03", kTopStored);
    add(5003, CHQ, 3, "2025-01-04", kTopStored);
    EXPECT_EQ(balances(db(statement("2025-01-01", "2025-01-31"))), QStringList({kTop, "0.00", "-" + kTop}));
    // 95 more make more than 64 bits of ten-thousandths hold
    for (int i = 0; i < 95; ++i)
        add(6000 + i, DEP, 100 + i, QDate(2025, 2, 1).addDays(i / 10).toString(Qt::ISODate), kTopStored);
    add(7000, ND, 900, "2025-06-02", 10000);
    QString failure;
    for (const char* option : {"05", "26"}) {
        SCOPED_TRACE(option);
        // in the range: the first two deposits of February bring the balance back to the limit, the third past it
        EXPECT_TRUE(answer(statement("2025-02-01", "2025-06-30", option), &failure).rows.empty());
        EXPECT_EQ(failure, "El saldo de la cuenta tras el documento No. 102 del 01/02/2025 " + kSumRange);
        // before the range: summed by the database, past 64 bits
        EXPECT_TRUE(answer(statement("2025-06-01", "2025-06-30", option), &failure).rows.empty());
        EXPECT_EQ(failure, "El saldo de la cuenta tras el documento No. 900 del 02/06/2025 " + kSumRange);
    }
    // a range with no rows answers none, whatever came before it
    EXPECT_TRUE(answer(statement("2025-07-01", "2025-07-31"), &failure).rows.empty());
    EXPECT_EQ(failure, "");
}

// The reconciliation's summary: the statement's balance plus the outstanding documents, exact at
// the edges, a refusal beyond them; the reservations of a movement and the apply's sums likewise.
TEST_P(AmountLimits, ReconciliationReservationAndApplySumsNeverWrap)
{
    const qint64 rec = reconciliation("01-2025");
    ASSERT_EQ(statementBalance(rec, "-" + kTop), "");
    add(5001, DEP, 1, "2025-01-02", kTopStored);
    const QString summary = QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=%1").arg(rec);
    const cdb::Result exact = db(summary);
    ASSERT_EQ(exact.rows.size(), 1u);
    EXPECT_EQ(QString::number(exact.first(u"Total").toDouble(), 'f', 2), kTop);
    EXPECT_EQ(QString::number(exact.first(u"SaldoFinal").toDouble(), 'f', 2), "0.00");
    for (int i = 0; i < 93; ++i)
        add(6000 + i, DEP, 100 + i, "2025-01-10", kTopStored);
    QString failure;
    EXPECT_TRUE(answer(summary, &failure).rows.empty());
    EXPECT_EQ(failure, QStringLiteral("El saldo final de la conciliación %1 ").arg(rec) + kSumRange);
    // the outstanding documents are listed one by one, each as it is
    EXPECT_EQ(db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='07', @IdConciliacion=%1").arg(rec)).rows.size(), 94u);

    // the reservations of one movement, summed by the database past 64 bits
    for (int i = 0; i < 93; ++i)
        sql(QStringLiteral("INSERT INTO BancosReservas (IdReserva, IdMovimiento, Monto, Estado) VALUES (%1, 5001, %2, 'R')").arg(90000 + i).arg(kTopStored));
    EXPECT_TRUE(answer("Exec cdxGetBancosMovimientos @Opcion='04'", &failure).rows.empty());
    EXPECT_EQ(failure, "El total reservado del movimiento 5001 " + kSumRange);
    sql("DELETE FROM BancosReservas WHERE IdReserva > 90000");
    const cdb::Result one = db("Exec cdxGetBancosMovimientos @Opcion='04'");
    const auto row = std::find_if(one.rows.begin(), one.rows.end(), [](const QVariantList& r) { return r[0].toLongLong() == 5001; });
    ASSERT_NE(row, one.rows.end());
    EXPECT_EQ(QString::number((*row)[one.column(u"Valor")].toDouble(), 'f', 2), kTop);
    EXPECT_EQ(one.columns.size(), 8);

    // an entry whose lines add up past 64 bits is refused with a clear text, never a wrapped sum
    const qint64 id = pending(88001);
    ASSERT_EQ(header(id, QStringLiteral("@vEfectivo=%1,@vChequePropio=0,@Valor=%1,@Total=%1,@ValorLocal=%1").arg(kTop)), "");
    for (int i = 0; i < 93; ++i)
        ASSERT_EQ(line(id, "0", kTop), "");
    EXPECT_EQ(outcome(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1,@IdUsuario='demo'").arg(id)),
              "La suma del debe o del haber de la partida " + kSumRange);
    EXPECT_EQ(value(QStringLiteral("SELECT Estado FROM BancosMovimientos WHERE IdTabla = %1").arg(id)).toString(), "P");
}

// A company whose file already holds amounts past the limit (written before it was enforced) opens
// and upgrades; its statement and reconciliation answer a clear refusal, never a wrapped balance.
TEST_P(AmountLimits, AnOldCompanyHoldingAmountsPastTheLimitOpensAndUpgrades)
{
    const QString address = sideAddress("grande");
    // 920,000,000,000,000.00 twice: each within 64 bits, their sum not
    ASSERT_NO_FATAL_FAILURE(createVersionOneCompany(address, {
        "INSERT INTO Bancos (IdBanco, Banco) VALUES ('BUN', 'Banco Uno')",
        "INSERT INTO ContaCuentas (IdCuenta, Cuenta, TipoCuenta) VALUES ('1101002', 'Banco Uno', 'D')",
        "INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta) VALUES (1, 'BUN', '001', 'Monetaria', 'GTQ', '1101002')",
        "INSERT INTO BancosTransacciones (IdTipoTransaccion, Codigo, Descripcion, Tipo) VALUES (1, 'DEP', 'Depósito', 'C')",
        "INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Valor, Total, Estado) VALUES "
        "(1, 1, 1, '11', '2025-01-15', 'GTQ', 9200000000000000000, 9200000000000000000, 'A'), "
        "(2, 1, 1, '12', '2025-01-16', 'GTQ', 9200000000000000000, 9200000000000000000, 'A')",
        "INSERT INTO BancosConciliaciones (IdConciliacion, IdBancoCuenta, Periodo, SaldoInicial, Estado) VALUES (1, 1, '01-2025', 0, 'A')"}));
    QString e;
    {
        auto upgraded = cdb::Database::open(address, &e);
        ASSERT_TRUE(upgraded) << e.toStdString();
        EXPECT_EQ(upgraded->schemaVersion(), cdb::currentSchemaVersion());
        cdb::Result r;
        ASSERT_TRUE(upgraded->sql("SELECT Total, Estado FROM BancosMovimientos ORDER BY IdTabla", &r, &e)) << e.toStdString();
        EXPECT_EQ(r.rows, std::vector<QVariantList>({{9200000000000000000LL, "R"}, {9200000000000000000LL, "R"}})); // kept as they were
    }
    QString failure;
    EXPECT_TRUE(answer("Exec cdxGetBancosMovimientos @Opcion='05', @Fecha_Inicial='2025-01-01', @Fecha_Final='2025-01-31', @IdBancoCuenta=1",
                       &failure, address)
                    .rows.empty());
    EXPECT_EQ(failure, "El saldo de la cuenta tras el documento No. 11 del 15/01/2025 " + kSumRange);
    // summed before the range by the database: no failure of its own, and nothing to answer
    EXPECT_TRUE(answer("Exec cdxGetBancosMovimientos @Opcion='05', @Fecha_Inicial='2025-02-01', @Fecha_Final='2025-02-28', @IdBancoCuenta=1",
                       &failure, address)
                    .rows.empty());
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(answer("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=1", &failure, address).rows.empty());
    EXPECT_EQ(failure, "El saldo final de la conciliación 1 " + kSumRange);
    cdb::Database::close(address);
    if (onPostgres())
        dropPostgresCompany(address);
}

BOTH_BACKENDS(AmountLimits);
