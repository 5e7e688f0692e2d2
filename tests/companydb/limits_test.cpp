// Numbers at the edges, through every amount and rate parameter the catalogues take: each is
// refused naming its field, or stored exactly.
#include "support/fixtures.h"

#include "companydb/database.h"

namespace {
// The tail of an amount refusal; the field's name is put before it.
const QString kMoneyRange = "está fuera del rango que se admite (de -9,999,999,999,999.99 a 9,999,999,999,999.99).";
// The tail of a rate refusal; the field's name is put before it.
const QString kRateRange = "está fuera del rango que se admite (hasta 9,999,999.99999999).";
} // namespace

class Limits : public CompanyDbTest {
protected:
    // Runs a call: the status row's Error, or "falla: " + the failed call's text.
    QString outcome(const QString& text)
    {
        // Opens the database anew for each call.
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::Result r;
        // A call that fails answers "falla: " with the error, while a refusal with an Error column
        // answers that text. An empty string means the value was saved.
        if (!d->execute(text, &r, &e))
            return "falla: " + e;
        return r.first(u"Error").toString();
    }
};

TEST_P(Limits, AmountsOfABankAccount)
{
    // In refusal, "range" and "negative" are tags for the field's own message. Any other non-empty
    // text is put after the field name.
    const struct {
        const char* value;
        const char* refusal;   // "" when stored
        // Values round to ten-thousandths. For example, 1.00005 is 10000.5 ten-thousandths, which
        // rounds away from zero to 10001, while 0.00004 rounds to 0.
        qint64 stored;         // ten-thousandths
    } values[] = {
        {"1e30", "range", 0},
        {"-1e30", "range", 0},
        {"'inf'", "no es un número válido.", 0},
        {"'-Infinity'", "no es un número válido.", 0},
        {"'nan'", "no es un número válido.", 0},
        {"1e400", "range", 0},
        {"922337203685478", "range", 0},
        {"922337203685477.5808", "range", 0},
        {"922337203685477.5807", "range", 0}, // the money type holds it, an amount field does not
        {"922337203685477", "range", 0},
        {"10000000000000", "range", 0},
        {"9999999999999.9901", "range", 0},
        {"9999999999999.99", "", 99999999999999900LL}, // the largest amount: 13 whole digits and 2 decimals
        {"9999999999999.99004", "", 99999999999999900LL},
        {"0", "", 0},
        {"-5", "negative", 0},
        {"-9999999999999.99", "negative", 0},
        {"-922337203685477.5808", "range", 0},
        {"'12.3456'", "", 123456},
        {"1.00005", "", 10001},  // half a ten-thousandth rounds away from zero
        {"0.00004", "", 0},
        {"2.5e2", "", 2500000},
    };
    // For each amount parameter: its column in BancosCuentas, the field name used in refusals, and
    // its own message for a negative value.
    const struct {
        const char* parameter;
        const char* column;
        const char* field;
        const char* negative;
    } parameters[] = {
        {"Comision", "Comision_Transf", "La comisión por transferencia", "La comisión por transferencia no puede ser negativa."},
        {"CobroCHR", "CobroCHR", "El cobro por cheque rechazado", "El cobro por cheque rechazado no puede ser negativo."},
    };
    // The counter gives each created account a distinct number L1, L2, and so on, so its row can
    // be found again.
    int n = 0;
    for (const auto& p : parameters) {
        // false creates a new account with option '03'; true changes account 1 with option '04',
        // keeping its number '001-123456-7'.
        for (const bool change : {false, true}) {
            for (const auto& v : values) {
                const QString number = QStringLiteral("L%1").arg(++n);
                const QString others = QStringLiteral("@IdBanco='BIN', @Cuenta='%1', @IdMoneda='GTQ', @Transferencias='Ana', @IdCuenta='1101002', "
                                                      "@NombreCuenta='Límites', @IdUsuario='demo', @IdCuentaCHR='', @CuentaSAP='', @Comision=0, @CobroCHR=0")
                                           .arg(change ? "001-123456-7" : number);
                QString call = change ? "Exec cdxSetBancosCatalogo @Opcion='04', @IdTabla=1, " + others
                                      : "Exec cdxSetBancosCatalogo @Opcion='03', " + others;
                // Replaces only this parameter's "=0" with the value under test; the other amount
                // stays 0.
                call.replace(QString("@%1=0").arg(p.parameter), QString("@%1=%2").arg(p.parameter, v.value));
                const QString refusal = QString::fromUtf8(v.refusal);
                // For example, "range" on Comision gives "La comisión por transferencia está fuera
                // del rango…", and "no es un número válido." is appended to the field name.
                const QString expected = refusal == "range"      ? QString::fromUtf8(p.field) + " " + kMoneyRange
                                       : refusal == "negative"   ? QString::fromUtf8(p.negative)
                                       : refusal.isEmpty()       ? QString()
                                                                 : QString::fromUtf8(p.field) + " " + refusal;
                EXPECT_EQ(outcome(call), expected) << p.parameter << " = " << v.value << (change ? " (cambio)" : "");
                // Created accounts are found by their number, and the changed one by id 1.
                const QString where = change ? "IdTabla = 1" : "Cuenta = '" + number + "'";
                const cdb::Result stored = sql(QString("SELECT %1 FROM BancosCuentas WHERE %2").arg(p.column, where));
                if (expected.isEmpty()) {
                    ASSERT_EQ(stored.rows.size(), 1u) << v.value;
                    EXPECT_EQ(stored.rows[0][0].toLongLong(), v.stored) << p.parameter << " = " << v.value;
                } else if (!change) {
                    EXPECT_TRUE(stored.rows.empty()) << v.value;
                }
            }
        }
    }
    // the largest amount reads back as the amount nearest to it
    db("Exec cdxSetBancosCatalogo @Opcion='04', @IdTabla=1, @IdBanco='BIN', @Cuenta='001-123456-7', @IdMoneda='GTQ', @Transferencias='Ana', "
       "@IdCuenta='1101002', @NombreCuenta='Límites', @IdUsuario='demo', @IdCuentaCHR='', @CuentaSAP='', @Comision=9999999999999.99, @CobroCHR=0");
    // Read back as a double and printed with 2 decimals, the largest amount must print exactly.
    EXPECT_EQ(QString::number(db("Exec cdxGetBancosCatalogo @Opcion='04', @IdTabla=1").first(u"Comision_Transf").toDouble(), 'f', 2), "9999999999999.99");
}

// The exchange-rate save answers nothing: its refusals fail the call, with the field's name.
TEST_P(Limits, ExchangeRates)
{
    // " range" in failure is replaced by kRateRange before comparing.
    const struct {
        const char* value;
        const char* failure; // "" when stored
        double stored;
    } values[] = {
        {"1e30", "La tasa de cambio range", 0},
        {"-1e30", "La tasa de cambio range", 0},
        {"1e308", "La tasa de cambio range", 0},
        {"'inf'", "La tasa de cambio no es un número válido.", 0},
        {"'nan'", "La tasa de cambio no es un número válido.", 0},
        {"922337203685478", "La tasa de cambio range", 0},
        {"10000000", "La tasa de cambio range", 0},
        {"9999999.99999999", "", 9999999.99999999}, // the largest rate
        {"7.123456789", "", 7.12345679},            // eight decimals
        {"'7.5'", "", 7.5},
        {"0", "La tasa de cambio debe ser mayor que cero.", 0},
        {"-7.5", "La tasa de cambio debe ser mayor que cero.", 0},
        {"'siete'", "El parámetro @Tasa debe ser numérico.", 0},
    };
    for (const auto& v : values) {
        // Clears the rate for that day first, so each save starts without one and a refusal can be
        // seen as no row.
        sql("DELETE FROM BancosTasas WHERE IdMoneda = 'USD' AND FechaOperaciones = '2001-01-15'");
        const QString got = outcome(QString("Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='USD', @Fecha='2001-01-15', @IdUsuario='demo', @Tasa=%1")
                                        .arg(v.value));
        QString expected = QString::fromUtf8(v.failure);
        expected.replace(" range", " " + kRateRange);
        // The rate save refuses by failing, so every refusal is expected with the "falla: "
        // prefix.
        EXPECT_EQ(got, expected.isEmpty() ? QString() : "falla: " + expected) << v.value;
        const cdb::Result stored = sql("SELECT Tasa FROM BancosTasas WHERE IdMoneda = 'USD' AND FechaOperaciones = '2001-01-15'");
        if (expected.isEmpty()) {
            ASSERT_EQ(stored.rows.size(), 1u) << v.value;
            // Compared exactly as doubles; 7.123456789 is rounded to eight decimals, giving
            // 7.12345679.
            EXPECT_EQ(stored.rows[0][0].toDouble(), v.stored) << v.value;
        } else {
            EXPECT_TRUE(stored.rows.empty()) << v.value;
        }
    }
    // the rate list shows no infinity
    for (const auto& row : db("Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='USD', @FInicial='2000-01-01', @FFinal='2100-01-01'").rows)
        EXPECT_TRUE(std::isfinite(row[2].toDouble()));
}

// Whole numbers: keys and check numbers within 64 bits; a reading call refuses by failing.
TEST_P(Limits, WholeNumbers)
{
    // %1 fills both Inicial and Actual, so the current number starts at the first one.
    const QString range = "Exec cdxSetBancosCatalogo @Opcion='05', @IdBancoCuenta=1, @Descripcion='Límites', @Inicial=%1, @Final=%2, "
                          "@Actual=%1, @IdFormato=1, @Estado='A', @IdUsuario='demo'";
    EXPECT_EQ(outcome(range.arg("1e30", "2e30")), "El número inicial está fuera del rango que se admite (un número entero de hasta 19 dígitos).");
    EXPECT_EQ(outcome(range.arg("'nan'", "5")), "El número inicial no es un número válido.");
    // 9,223,372,036,854,775,807 is the 64-bit maximum, and must be accepted and stored exactly.
    EXPECT_EQ(outcome(range.arg("9000000000000000000", "9223372036854775807")), "");
    EXPECT_EQ(sql("SELECT Final FROM BancosCorrelativos WHERE Descripcion = 'Límites'").rows[0][0].toLongLong(), 9223372036854775807LL);
    // A reading call refuses an out-of-range key by failing, naming the parameter.
    EXPECT_EQ(outcome("Exec cdxGetBancosCatalogo @Opcion='05', @IdTabla=1e30"),
              "falla: El valor del parámetro @IdTabla está fuera del rango que se admite (un número entero de hasta 19 dígitos).");
    EXPECT_EQ(outcome("Exec cdxGetBancosCatalogo @Opcion='06', @IdTabla='inf'"), "falla: El valor del parámetro @IdTabla no es un número válido.");
}

BOTH_BACKENDS(Limits);
