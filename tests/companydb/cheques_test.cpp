// Transfers between the company's accounts, check print formats and what a check prints, in the
// company database, on both back-ends.
#include "support/fixtures.h"
#include "companydb/clock.h"

#include <QDate>
#include <cmath>

// Fixture for transfers and check printing. Its helpers build the calls the transfer window sends
// and read back counts and journal sums.
class Checks : public CompanyDbTest {
protected:
    QVariant value(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }
    // The USD rate stored for today's operations date. With no such row, value() gives a null
    // QVariant and this returns 0.0.
    double usdToday() { return value("SELECT Tasa FROM BancosTasas WHERE IdMoneda = 'USD' AND FechaOperaciones = '" + isoToday() + "'").toDouble(); }

    // A transfer by notes as the window sends it: 1,000.00 from the quetzal account 1 to the
    // quetzal account 3.
    cdb::Result notes(const QString& overrides = QString())
    {
        // Option 01 with NumeroD 7702 for the debit note and NumeroC 7701 for the credit note,
        // moving 1,000.00 at Tasa 1 and Factor 1. overrides changes single parameters, such as the
        // destination account or the rate.
        return db(withParams("Exec cdxSetBancosTransferencias @Opcion='01'",
                             {{"NumeroC", "7701"}, {"NumeroD", "7702"}, {"Fecha", "'" + isoToday() + "'"}, {"Observaciones", "'Traslado de fondos'"},
                              {"IdBancoCuentaO", "1"}, {"IdBancoCuentaD", "3"}, {"Valor", "1000"}, {"Tasa", "1"}, {"Factor", "1"}, {"Total", "1000"},
                              {"IdUsuario", "'demo'"}},
                             overrides));
    }
    // A transfer by check as the window sends it, from account 1 to account 3.
    cdb::Result check(const QString& overrides = QString())
    {
        // Option 02 with check number 1800 and Deposito 'A'. NumeroC 0 leaves the deposit without
        // a number of its own.
        return db(withParams("Exec cdxSetBancosTransferencias @Opcion='02'",
                             {{"NumeroC", "0"}, {"NumeroD", "1800"}, {"Fecha", "'" + isoToday() + "'"}, {"IdBancoCuentaO", "1"}, {"IdBancoCuentaD", "3"},
                              {"Valor", "1000"}, {"Tasa", "1"}, {"Factor", "1"}, {"Total", "1000"}, {"IdUsuario", "'demo'"},
                              {"NombreChequeCuenta", "'Distribuidora La Ceiba, S.A.'"}, {"Observaciones", "'Traslado de fondos por cheque'"},
                              {"Deposito", "'A'"}},
                             overrides));
    }
    // Counts all bank movements, so tests can show that a refusal wrote none.
    qint64 movements() { return value("SELECT COUNT(*) FROM BancosMovimientos").toLongLong(); }
    // Debits and credits of a movement's entry, as stored.
    std::pair<qint64, qint64> sums(qint64 id)
    {
        // Adds up Debe and Haber of every journal line of one movement. They are stored as
        // integers in ten-thousandths, so 1,000.00 is 10000000.
        const cdb::Result r = sql(QStringLiteral("SELECT Debe, Haber FROM BancosMovimientosDiario WHERE IdMovimiento = %1").arg(id));
        qint64 d = 0, h = 0;
        for (const auto& row : r.rows) {
            d += row[0].toLongLong();
            h += row[1].toLongLong();
        }
        return {d, h};
    }
};

// A quetzal-to-dollar transfer by notes must write two applied legs, each linked to the other,
// each balancing on its own through transit account 1103001.
TEST_P(Checks, TransferByNotesRecordsTwoLinkedAppliedLegsThroughTheTransitAccount)
{
    // quetzales to dollars at the day's rate, as the window computes it from the factor
    const double usd = usdToday();
    ASSERT_GT(usd, 7.0);
    // Tasa is 1/usd rounded to 8 decimals, and total is 1000 × tasa rounded to cents. For example,
    // usd 7.8 gives tasa 0.12820513 and total 128.21.
    const double tasa = std::round(1e8 / usd) / 1e8;
    const double total = std::round(1000 * tasa * 100) / 100;
    // The destination is account 2 in USD. Factor carries the day's rate and Tasa its inverse,
    // each printed with fixed decimals.
    EXPECT_EQ(statusOf(notes(QStringLiteral("@IdBancoCuentaD=2,@Tasa=%1,@Factor=%2,@Total=%3").arg(tasa, 0, 'f', 8).arg(usd, 0, 'f', 8).arg(total, 0, 'f', 2))),
              "");
    const cdb::Result legs = sql("SELECT m.IdTabla, t.Codigo, m.IdBancoCuenta, m.Numero, m.IdMoneda, m.Tasa, m.TasaConta, m.Valor, m.Total, m.Estado, "
                                 "m.IdMovimientoRel, m.NombreChequeCuenta, m.Observaciones, m.IdUsuarioAplica, m.NoNegociable, m.Deposito "
                                 "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                 "WHERE m.Numero IN (7701, 7702) ORDER BY m.IdTabla");
    // Exactly two movements carry 7701 or 7702. Ordered by IdTabla, the debit leg comes first.
    ASSERT_EQ(legs.rows.size(), 2u);
    const QVariantList& out = legs.rows[0];
    const QVariantList& in = legs.rows[1];
    // The debit leg is on account 1 in GTQ with both rates 1, Valor and Total 10000000, state 'R',
    // and IdMovimientoRel pointing at the credit leg.
    EXPECT_EQ(out.mid(1, 10), QVariantList({"ND", 1LL, 7702LL, "GTQ", 1.0, 1.0, 10000000LL, 10000000LL, "R", in[0]}));
    // The credit leg is on account 2 in USD with TasaConta equal to the day's rate. Its amount is
    // total in ten-thousandths, so 128.21 gives 1282100, and it points back at the debit leg.
    EXPECT_EQ(in.mid(1, 10), QVariantList({"NC", 2LL, 7701LL, "USD", 1.0, usd, qint64(std::llround(total * 10000)), qint64(std::llround(total * 10000)),
                                           "R", out[0]}));
    // Each leg's NombreChequeCuenta names the opposite account, with bank, number and currency.
    EXPECT_EQ(out[11], "Banco Industrial del Norte - 001-765432-1 USD"); // the other account
    EXPECT_EQ(in[11], "Banco Industrial del Norte - 001-123456-7 GTQ");
    // The debit leg keeps the observations, is applied by demo, is not marked not-negotiable, and
    // has no Deposito.
    EXPECT_EQ(out.mid(12), QVariantList({"Traslado de fondos", "demo", "N", QVariant()}));
    // each leg balances by itself: the bank side (automatic) and the transit account; the quetzal
    // leg carries the exchange difference of the rounded total besides, when there is one
    for (const QVariantList& leg : {out, in}) {
        // For each leg, the total of debits must equal the total of credits.
        const qint64 id = leg[0].toLongLong();
        const auto [d, h] = sums(id);
        EXPECT_EQ(d, h);
        const cdb::Result lines = sql(QStringLiteral("SELECT IdCuenta, Automatica, Debe, Haber FROM BancosMovimientosDiario WHERE IdMovimiento = %1 "
                                                     "ORDER BY IdTabla").arg(id));
        ASSERT_FALSE(lines.rows.empty());
        // The first journal line is the bank side, and its one non-zero amount equals the leg's
        // Valor.
        EXPECT_EQ(lines.rows[0][2].toLongLong() + lines.rows[0][3].toLongLong(), leg[7].toLongLong()); // the bank side is the amount
        // The quetzal gap left by rounding is the USD amount times the rate. For example, 1282100
        // × 7.8 = 10000380 gives a difference of -380, so the debit leg gets a third line.
        const qint64 difference = 10000000 - std::llround(in[7].toLongLong() * usd);
        ASSERT_EQ(lines.rows.size(), leg == out && difference != 0 ? 3u : 2u);
        // The second line of each leg goes to transit account 1103001, and the first is marked
        // automatic.
        EXPECT_EQ(lines.rows[1][0], "1103001");
        EXPECT_EQ(lines.rows[0][1], "S");
        // When a difference exists, it goes to 4101003 on a line that is not automatic.
        if (lines.rows.size() == 3)
            EXPECT_EQ(lines.rows[2].mid(0, 2), QVariantList({"4101003", "N"}));
    }
    // the transit account nets to zero in quetzales
    EXPECT_EQ(value(QStringLiteral("SELECT Debe FROM BancosMovimientosDiario WHERE IdMovimiento = %1 AND IdCuenta = '1103001'").arg(out[0].toLongLong()))
                  .toLongLong(),
              std::llround(in[7].toLongLong() * usd));
    // The automatic bank line of the debit leg credits the full 1,000.00.
    EXPECT_EQ(value(QStringLiteral("SELECT Haber FROM BancosMovimientosDiario WHERE IdMovimiento = %1 AND Automatica = 'S'").arg(out[0].toLongLong())),
              10000000LL);
    // the movement list of the day shows them applied
    const cdb::Result list = db("Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'");
    // Both legs must appear in the demo user's movement list with state "Aplicado", although the
    // stored state is 'R'.
    int shown = 0;
    for (const auto& r : list.rows)
        if (r[list.column(u"IdTabla")] == out[0] || r[list.column(u"IdTabla")] == in[0]) {
            EXPECT_EQ(r[list.column(u"Estado")], "Aplicado");
            ++shown;
        }
    EXPECT_EQ(shown, 2);
}

TEST_P(Checks, TransferRefusalsWriteNothing)
{
    // Account 4 is made inactive and account 5 loses its accounting account, for the destination
    // cases below.
    sql("UPDATE BancosCuentas SET Activa = 'N' WHERE IdTabla = 4");
    sql("UPDATE BancosCuentas SET IdCuenta = NULL WHERE IdTabla = 5");
    const struct {
        bool byCheck;
        std::string overrides;
        const char* error;
    } cases[] = {
        {false, "@IdBancoCuentaD=1", "La cuenta origen y la cuenta destino deben ser distintas."},
        {true, "@IdBancoCuentaD=1", "La cuenta origen y la cuenta destino deben ser distintas."},
        {false, "@IdBancoCuentaO=99", "La cuenta origen no existe o no está activa."},
        {false, "@IdBancoCuentaD=4", "La cuenta destino no existe o no está activa."},
        {false, "@IdBancoCuentaD=5,@Tasa=0.129,@Total=129", "La cuenta destino (Banco del Pacífico - 300-008811-9 USD) no tiene cuenta contable; "
                                                           "asígnesela en el catálogo de cuentas."},
        {false, "@Valor=0,@Total=0", "El valor y el total de la transferencia deben ser mayores que cero."},
        {false, "@Valor=-5,@Total=-5", "El valor y el total de la transferencia deben ser mayores que cero."},
        {false, "@IdUsuario='mlopez'", "El usuario mlopez no tiene asignada la transacción \"Nota de Débito\"."},
        {false, "@NumeroD=0", "El número de la nota de débito no es válido."},
        {false, "@NumeroC=0", "El número de la nota de crédito no es válido."},
        {false, "@NumeroC=1234567890123456789", "El número de la nota de crédito no es válido."},
        {true, "@NumeroD=0", "El número del cheque no es válido."},
        {false, "@NumeroD=880001", "Ya existe el documento No. 880001 (Nota de Débito) en la cuenta Banco Industrial del Norte - 001-123456-7 GTQ."},
        {false, "@Tasa=0", "La tasa de cambio debe ser mayor que cero."},
        {false, "@Total=1000.01", "Las dos cuentas son en GTQ: el total (1,000.01) debe ser igual al valor (1,000.00)."},
        {false, "@IdBancoCuentaD=2,@Tasa=0.128,@Total=130", "El total (130.00) no corresponde al valor por la tasa de cambio (128.00)."},
        {false, "@IdBancoCuentaD=2,@Tasa=0.128,@Total=128,@Fecha='2001-02-03'", "No hay tasa de cambio de USD para la fecha de la transferencia."},
        {false, "@Observaciones='" + std::string(501, 'x') + "'", "Las observaciones no pueden tener más de 500 caracteres."},
        {true, "@NombreChequeCuenta='   '", "El nombre del beneficiario del cheque es obligatorio y puede tener hasta 150 caracteres."},
        {true, "@NombreChequeCuenta='" + std::string(151, 'x') + "'", "El nombre del beneficiario del cheque es obligatorio y puede tener hasta 150 caracteres."},
        {true, "@Deposito='X'", "El depósito debe ser 'M' (manual) o 'A' (automático)."},
    };
    // Counts taken before the cases, so that the end can show no movement or journal line was
    // added.
    const qint64 before = movements();
    const qint64 lines = value("SELECT COUNT(*) FROM BancosMovimientosDiario").toLongLong();
    for (const auto& c : cases) {
        // Each case goes out either as a check or as notes. Only the overrides differ from the
        // valid defaults.
        const cdb::Result r = c.byCheck ? check(QString::fromStdString(c.overrides)) : notes(QString::fromStdString(c.overrides));
        EXPECT_EQ(statusOf(r), QString::fromUtf8(c.error)) << c.overrides.substr(0, 80);
        // A refused check answers IdMovBanco as null, so the window gets no key to print.
        if (c.byCheck)
            EXPECT_TRUE(r.first(u"IdMovBanco").isNull()) << c.overrides.substr(0, 80);
    }
    // without the transit account nothing can balance
    sql("UPDATE Parametros SET Valor = '1103' WHERE Parametro = 'CUENTA_TRANSITO'"); // a group account
    // '1103' is a group account, so even the valid default transfer is refused.
    EXPECT_EQ(statusOf(notes()), "La cuenta contable de tránsito de las transferencias (parámetro CUENTA_TRANSITO) no existe o no es una cuenta de "
                                 "detalle activa.");
    // Movements and journal lines are unchanged after every refusal, and check number 1800 was
    // never marked used.
    EXPECT_EQ(movements(), before);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosMovimientosDiario").toLongLong(), lines);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE Numero = 1800").toLongLong(), 0);
}

TEST_P(Checks, TransferByCheckAnswersTheCheckAndUsesItsNumberUp)
{
    // a number the range hands out
    const cdb::Result taken = db("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1");
    // Range 1 covers 1001 to 2000, so any number it hands out is above 1000.
    const qint64 number = taken.first(u"Corre").toLongLong();
    ASSERT_GT(number, 1000);
    // The check uses the range's own number and a manual deposit. NumeroC keeps its default of 0.
    const cdb::Result r = check(QStringLiteral("@NumeroD=%1,@Deposito='M'").arg(number));
    // A check transfer answers exactly Error and the key of the check movement.
    ASSERT_EQ(r.columns, QStringList({"Error", "IdMovBanco"}));
    EXPECT_EQ(statusOf(r), "");
    const qint64 id = r.first(u"IdMovBanco").toLongLong();
    // The new movement comes after the sample check 63534.
    EXPECT_GT(id, 63534);
    const cdb::Result legs = sql(QStringLiteral("SELECT m.IdTabla, t.Codigo, m.Numero, m.NombreChequeCuenta, m.NoNegociable, m.IdCorrelativo, m.Deposito, "
                                                "m.Estado, m.IdMovimientoRel, m.Valor FROM BancosMovimientos m "
                                                "JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                                "WHERE m.IdTabla = %1 OR m.IdMovimientoRel = %1 ORDER BY m.IdTabla").arg(id));
    ASSERT_EQ(legs.rows.size(), 2u);
    // The check leg is CHQ with the beneficiary, marked not-negotiable 'S', tied to range 1, with
    // no Deposito, and linked to the deposit leg for 1,000.00.
    EXPECT_EQ(legs.rows[0], QVariantList({id, "CHQ", number, "Distribuidora La Ceiba, S.A.", "S", 1LL, QVariant(), "R", legs.rows[1][0], 10000000LL}));
    // the deposit carries the check's number when no other is given, and how it was deposited
    EXPECT_EQ(legs.rows[1].mid(1, 9), QVariantList({"DEP", number, "Banco Industrial del Norte - 001-123456-7 GTQ", "N", QVariant(), "M", "R", id,
                                                    10000000LL}));
    // the same number again is refused, and a refused check answers no key
    const cdb::Result again = check(QStringLiteral("@NumeroD=%1,@NumeroC=99").arg(number));
    // The same check number in the same account is refused even with a different deposit number.
    EXPECT_EQ(statusOf(again), QStringLiteral("Ya existe el documento No. %1 (Cheque) en la cuenta Banco Industrial del Norte - 001-123456-7 GTQ.").arg(number));
    // The refused check answers no IdMovBanco.
    EXPECT_TRUE(again.first(u"IdMovBanco").isNull());
    // the range cannot take back a number a check carries
    EXPECT_NE(statusOf(db("Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=1")), "");

    // a typed number inside the range is used up there, even one handed back earlier
    const qint64 handedBack = db("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1").first(u"Corre").toLongLong();
    // The number just taken is handed back, and the next check types it in.
    EXPECT_EQ(statusOf(db("Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=1")), "");
    EXPECT_EQ(statusOf(check(QStringLiteral("@NumeroD=%1,@NumeroC=5501").arg(handedBack))), "");
    // 1999 lies inside range 1, so typing it uses it up in that range.
    EXPECT_EQ(statusOf(check("@NumeroD=1999,@NumeroC=5502")), "");
    // The typed 1999 appears once among range 1's used numbers.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE IdCorrelativo = 1 AND Numero = 1999").toLongLong(), 1);
    // The range does not issue the handed-back number again, because the typed check used it up.
    const qint64 next = db("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1").first(u"Corre").toLongLong();
    EXPECT_NE(next, handedBack);
    EXPECT_GT(next, handedBack);
    // a number outside every range belongs to none
    EXPECT_EQ(statusOf(check("@NumeroD=900000,@NumeroC=5503")), "");
    // 900000 lies outside every range, so its check movement (type 2) gets a null IdCorrelativo.
    EXPECT_TRUE(value("SELECT IdCorrelativo FROM BancosMovimientos WHERE IdTipoTransaccion = 2 AND Numero = 900000").isNull());
    // check numbers beyond 32 bits are kept and printed whole
    const cdb::Result big = check("@NumeroD=3000000001,@NumeroC=5504");
    EXPECT_EQ(statusOf(big), "");
    // Option 07 returns the number as the 64-bit 3000000001, above the 32-bit signed limit.
    EXPECT_EQ(db(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='07', @IdTabla=%1").arg(big.first(u"IdMovBanco").toLongLong())).first(u"Numero"),
              3000000001LL);
}

TEST_P(Checks, RangesAndTheirFormatForTheTransferWindow)
{
    // Range 3 is given format 0, which stands for no print format.
    sql("UPDATE BancosCorrelativos SET IdFormato = 0 WHERE IdTabla = 3");
    // With an account key, option 07 lists that account's active ranges as a label and a range id.
    // Range 1 is listed and the exhausted range is not.
    EXPECT_EQ(db("Exec cdxGetBancosCatalogo @Opcion='07', @IdTabla=1").rows,
              std::vector<QVariantList>({{"Chequera Q 2026 (Cheque Banco Industrial del Norte)", 1LL}})); // the exhausted range is inactive
    EXPECT_EQ(db("Exec cdxGetBancosCatalogo @Opcion='07', @IdTabla=3").rows, std::vector<QVariantList>({{"Chequera Operaciones", 3LL}}));
    // Account 4 yields no row here.
    EXPECT_TRUE(db("Exec cdxGetBancosCatalogo @Opcion='07', @IdTabla=4").rows.empty());

    // With a range key, option 08 gives that range's format and page length. Format 0 comes back
    // as length 0.0, and an unknown range as no row.
    const cdb::Result f = db("Exec cdxGetBancosMovimientos @Opcion='08', @IdTabla=1");
    EXPECT_EQ(f.columns, QStringList({"IdFormato", "Largo"}));
    EXPECT_EQ(f.rows, std::vector<QVariantList>({{1LL, 7.0}}));
    EXPECT_EQ(db("Exec cdxGetBancosMovimientos @Opcion='08', @IdTabla=3").rows, std::vector<QVariantList>({{0LL, 0.0}}));
    EXPECT_TRUE(db("Exec cdxGetBancosMovimientos @Opcion='08', @IdTabla=99").rows.empty());
}

TEST_P(Checks, FormatsAreCreatedWithTheirSixItemsAndChanged)
{
    // The formats count is 7 before any change, and the refusals below must leave it at 7.
    EXPECT_EQ(db("Exec cdxGetBancosCatalogo @Opcion='10'").rows.size(), 7u);
    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"Exec cdxSetBancosCatalogo @Opcion='07',@Descripcion=' abc ',@IdUsuario='demo',@Largo=7", "La descripción debe tener más de 3 caracteres y a lo sumo 50."},
        {"Exec cdxSetBancosCatalogo @Opcion='07',@Descripcion='123456789012345678901234567890123456789012345678901',@IdUsuario='demo',@Largo=7",
         "La descripción debe tener más de 3 caracteres y a lo sumo 50."},
        {"Exec cdxSetBancosCatalogo @Opcion='07',@Descripcion='Nuevo',@IdUsuario='demo',@Largo=0", "El largo del formato debe ser mayor que cero."},
        {"Exec cdxSetBancosCatalogo @Opcion='07',@Descripcion='Nuevo',@IdUsuario='demo',@Largo=-3.5", "El largo del formato debe ser mayor que cero."},
        {"Exec cdxSetBancosCatalogo @Opcion='08',@IdFormato=99,@Descripcion='Nuevo',@IdUsuario='demo',@Largo=7", "El formato 99 no existe."},
        {"Exec cdxSetBancosCatalogo @Opcion='08',@IdFormato=1,@Descripcion='abc',@IdUsuario='demo',@Largo=7",
         "La descripción debe tener más de 3 caracteres y a lo sumo 50."},
        {"Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=99,@IdParametro=1,@X=1,@Y=1,@F=10,@IdUsuario='demo'", "El formato 99 no existe."},
        {"Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=7,@X=1,@Y=1,@F=10,@IdUsuario='demo'", "El parámetro 7 no existe."},
        {"Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=2,@X=-1,@Y=1,@F=10,@IdUsuario='demo'",
         "Los valores de X, Y y Tamaño de \"Monto en Números\" no pueden ser negativos."},
        {"Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=2,@X=1,@Y=1e9,@F=10,@IdUsuario='demo'",
         "Los valores de \"Monto en Números\" están fuera de la hoja (X y Y hasta 100 pulgadas, Tamaño hasta 72)."},
    };
    // Every refusal must give the expected text. When the answer has an IdFormato column, that key
    // is null.
    for (const auto& c : refused) {
        const cdb::Result r = db(QString::fromUtf8(c.call));
        EXPECT_EQ(statusOf(r), QString::fromUtf8(c.error)) << c.call;
        if (r.column(u"IdFormato") >= 0)
            EXPECT_TRUE(r.first(u"IdFormato").isNull());
    }
    EXPECT_EQ(db("Exec cdxGetBancosCatalogo @Opcion='10'").rows.size(), 7u);

    // A new format created with a doubled quote in its description and a length of 7.5.
    const cdb::Result made = db("Exec cdxSetBancosCatalogo @Opcion='07',@Descripcion='Cheque de O''Higgins',@IdUsuario='demo',@Largo=7.5");
    EXPECT_EQ(statusOf(made), "");
    const qint64 code = made.first(u"IdFormato").toLongLong();
    // The new code follows the highest existing code, 14, so it is 15.
    EXPECT_EQ(code, 15); // after the demo's 14
    // The item query is kept in one text, because it is read again after each change.
    const QString items = QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='08', @IdUsuario='demo', @IdFormato=%1").arg(code);
    const cdb::Result fresh = db(items);
    EXPECT_EQ(fresh.columns, QStringList({"IdParametro", "Detalle", "X", "Y", "F"}));
    ASSERT_EQ(fresh.rows.size(), 6u);
    // A new format starts with its six items, each at X, Y and size 0.
    EXPECT_EQ(fresh.rows[0], QVariantList({1LL, "Lugar y Fecha", 0.0, 0.0, 0.0}));
    EXPECT_EQ(fresh.rows[5], QVariantList({6LL, "Número de Cheque", 0.0, 0.0, 0.0}));

    // mlopez changes the format's header.
    EXPECT_EQ(statusOf(db(QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='08',@IdFormato=%1,@Descripcion='Cheque largo',@IdUsuario='mlopez',@Largo=11")
                              .arg(code))),
              "");
    // an item row missing is written again
    sql(QStringLiteral("DELETE FROM BancosFormatosDet WHERE IdFormato = %1 AND IdParametro = 3").arg(code));
    // With its row deleted, item 3 is still listed with zeros.
    EXPECT_EQ(db(items).rows[2], QVariantList({3LL, "Monto en Letras", 0.0, 0.0, 0.0}));
    // Setting item 3 writes its row again.
    EXPECT_EQ(statusOf(db(QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=%1,@IdParametro=3,@X=1.25,@Y=1.875,@F=9,@IdUsuario='demo'")
                              .arg(code))),
              "");
    EXPECT_EQ(statusOf(db(QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=%1,@IdParametro=6,@X=6.6,@Y=0.5,@F=12,@IdUsuario='demo'")
                              .arg(code))),
              "");
    EXPECT_EQ(db(items).rows[2], QVariantList({3LL, "Monto en Letras", 1.25, 1.875, 9.0}));
    // Option 28 gives the same items by format key as id, X, Y and size, and shows the two changed
    // items.
    EXPECT_EQ(db(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='28', @IdTabla=%1").arg(code)).rows,
              std::vector<QVariantList>({{1LL, 0.0, 0.0, 0.0},
                                         {2LL, 0.0, 0.0, 0.0},
                                         {3LL, 1.25, 1.875, 9.0},
                                         {4LL, 0.0, 0.0, 0.0},
                                         {5LL, 0.0, 0.0, 0.0},
                                         {6LL, 6.6, 0.5, 12.0}}));
    // Option 09 reads the format's header.
    const cdb::Result one = db(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='09', @IdFormato=%1").arg(code));
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.first(u"Descripcion"), "Cheque largo");
    EXPECT_EQ(one.first(u"Largo"), 11.0);
    EXPECT_EQ(one.first(u"IdUsuarioCrea"), "demo");
    // The item changes by demo came after the header change by mlopez, so the last stamp is
    // demo's.
    EXPECT_EQ(one.first(u"IdUsuarioModifica"), "demo"); // the last item row stamped the change
    EXPECT_EQ(one.first(u"FechaModifica").typeId(), QMetaType::QDateTime);
    // An unknown format gives no row in either read.
    EXPECT_TRUE(db("Exec cdxGetBancosCatalogo @Opcion='09', @IdFormato=99").rows.empty());
    EXPECT_TRUE(db("Exec cdxGetBancosMovimientos @Opcion='28', @IdTabla=99").rows.empty());
}

TEST_P(Checks, WhatTheSampleCheckPrints)
{
    // the fixed layouts: its journal lines with the header repeated, the bank side first
    const cdb::Result fixed = db("Exec cdxGetBancosMovimientos @Opcion='07', @IdTabla=63534");
    // Option 07 on sample check 63534 gives one row per journal line, each with the check's header
    // columns.
    EXPECT_EQ(fixed.columns, QStringList({"Numero", "Fecha", "Valor", "NombreChequeCuenta", "NoNegociable", "Firma", "Observaciones", "Idcuenta", "Cuenta",
                                          "Haber", "ValorDetalle"}));
    ASSERT_EQ(fixed.rows.size(), 3u);
    const QVariantList& first = fixed.rows[0];
    // The sample check is dated two days before cdb::today().
    EXPECT_EQ(first[1], cdb::today().addDays(-2));
    // These amounts are doubles in currency units, not ten-thousandths. NoNegociable is printed as
    // the text "NO NEGOCIABLE".
    EXPECT_EQ(first.mid(2), QVariantList({12345.67, "Servicios Técnicos Maya", "NO NEGOCIABLE", "demo",
                                          "Mantenimiento de equipo de cómputo, factura No. 4521", "1101002",
                                          "Banco Industrial del Norte - Monetaria Q", 12345.67, 12345.67}));
    // The two expense lines on 5101003 are 7000.00 and 5345.67, which add up to the check's
    // 12345.67.
    EXPECT_EQ(fixed.rows[1].mid(7), QVariantList({"5101003", "Servicios Públicos", 0.0, 7000.0}));
    EXPECT_EQ(fixed.rows[2].mid(7), QVariantList({"5101003", "Servicios Públicos", 0.0, 5345.67}));
    // Every line repeats the first seven header columns unchanged.
    for (const auto& row : fixed.rows)
        EXPECT_EQ(row.mid(0, 7), first.mid(0, 7));
    EXPECT_TRUE(db("Exec cdxGetBancosMovimientos @Opcion='07', @IdTabla=99999999").rows.empty());

    // the voucher
    const cdb::Result voucher = db("Exec cdxGetBancosMovimientos @Opcion='25', @IdTabla=63534");
    // The voucher has one row per journal line, with Debe and Haber instead of the check's
    // columns.
    EXPECT_EQ(voucher.columns, QStringList({"Numero", "Total", "NombreChequeCuenta", "Banco", "Observaciones", "IdCuenta", "Cuenta", "Debe", "Haber"}));
    ASSERT_EQ(voucher.rows.size(), 3u);
    EXPECT_EQ(voucher.rows[0].mid(1, 3), QVariantList({12345.67, "Servicios Técnicos Maya", "Banco Industrial del Norte"}));
    // The bank line comes first and credits the full 12345.67.
    EXPECT_EQ(voucher.rows[0].mid(7), QVariantList({0.0, 12345.67}));
    EXPECT_EQ(voucher.rows[2].mid(5), QVariantList({"5101003", "Servicios Públicos", 5345.67, 0.0}));
    // Option 27 gives the header alone, where NoNegociable is the stored 'S' and not the printed
    // text.
    const cdb::Result header = db("Exec cdxGetBancosMovimientos @Opcion='27', @IdTabla=63534");
    EXPECT_EQ(header.columns, QStringList({"Fecha", "Valor", "NoNegociable"}));
    EXPECT_EQ(header.rows, std::vector<QVariantList>({{cdb::today().addDays(-2), 12345.67, "S"}}));
    EXPECT_TRUE(db("Exec cdxGetBancosMovimientos @Opcion='27', @IdTabla=99999999").rows.empty());

    // a movement that is not flagged prints no mark
    const qint64 deposit = value("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE IdTipoTransaccion = 1").toLongLong();
    // The earliest movement of type 1 is not flagged, so option 07 prints an empty NoNegociable.
    EXPECT_EQ(db(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='07', @IdTabla=%1").arg(deposit)).first(u"NoNegociable"), "");
}

BOTH_BACKENDS(Checks);
