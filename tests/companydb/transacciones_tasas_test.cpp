// Transaction types with their users, and exchange rates.
#include "support/fixtures.h"

#include "companydb/database.h"

// Parameterised test whose back-end comes from the BOTH_BACKENDS instantiation at the end of the
// file; db() and statusOf() come from the shared fixtures.
class Types : public CompanyDbTest {};

TEST_P(Types, TypeRules)
{
    const struct {
        const char* call;
        // An empty text means the call is accepted.
        const char* error;
    } cases[] = {
        {"Exec cdxSetBancosTransacciones @Opcion='01',@Codigo='dep',@Descripcion='Otro',@Tipo='C',@IdUsuario='demo'", "Ya existe una transacción con el código \"dep\"."},
        {"Exec cdxSetBancosTransacciones @Opcion='01',@Codigo=' ',@Descripcion='Otro',@Tipo='C',@IdUsuario='demo'", "El código de la transacción es obligatorio."},
        {"Exec cdxSetBancosTransacciones @Opcion='01',@Codigo='TRF',@Descripcion='  ',@Tipo='C',@IdUsuario='demo'", "La descripción de la transacción es obligatoria."},
        {"Exec cdxSetBancosTransacciones @Opcion='01',@Codigo='TRF',@Descripcion='Transferencia',@Tipo='X',@IdUsuario='demo'", "El tipo de la transacción debe ser 'C' (crédito) o 'D' (débito)."},
        {"Exec cdxSetBancosTransacciones @Opcion='02',@IdTipoTransaccion=1,@Codigo='CHQ',@Descripcion='Depósito',@Tipo='C',@IdUsuario='demo'", "Ya existe una transacción con el código \"CHQ\"."},
        {"Exec cdxSetBancosTransacciones @Opcion='02',@IdTipoTransaccion=1,@Codigo='DEP',@Descripcion='Depósito',@Tipo='D',@IdUsuario='demo'", "No se puede cambiar el tipo (crédito o débito): la transacción ya tiene movimientos."},
        {"Exec cdxSetBancosTransacciones @Opcion='02',@IdTipoTransaccion=1,@Codigo='DEP',@Descripcion='Depósito en ''firme''',@Tipo='C',@IdUsuario='mlopez'", ""},
        {"Exec cdxSetBancosTransacciones @Opcion='01',@Codigo='TRF',@Descripcion='Transferencia',@Tipo='D',@IdUsuario='demo'", ""},
    };
    // The codes are compared regardless of case: 'dep' is refused as a duplicate of the type whose
    // code is DEP.
    for (const auto& c : cases)
        EXPECT_EQ(statusOf(db(QString::fromUtf8(c.call))), QString::fromUtf8(c.error)) << c.call;

    // The doubled quote in the SQL literal is stored as one quote. The one-letter 'C' is read back
    // as "Crédito". The modifying user is the one who made the edit.
    const cdb::Result one = db("Exec cdxGetBancosTransacciones @Opcion='02', @IdTipoTransaccion=1");
    EXPECT_EQ(one.rows[0][one.column(u"Descripcion")].toString(), QString::fromUtf8("Depósito en 'firme'"));
    EXPECT_EQ(one.rows[0][one.column(u"Tipo")].toString(), QString::fromUtf8("Crédito"));
    EXPECT_EQ(one.rows[0][one.column(u"IdUsuarioModifica")].toString(), "mlopez");
    // TRF, created last, ends the list, and its 'D' is read back as "Débito".
    const cdb::Result list = db("Exec cdxGetBancosTransacciones @Opcion='01'");
    EXPECT_EQ(list.rows.back()[list.column(u"Codigo")].toString(), "TRF");
    EXPECT_EQ(list.rows.back()[list.column(u"Tipo")].toString(), QString::fromUtf8("Débito"));
}

TEST_P(Types, GrantingAndWithdrawingUsers)
{
    // Gathers one column's values in row order, so each expected list is checked in that order.
    auto ids = [&](const QString& call, const char* column) {
        QStringList l;
        const cdb::Result r = db(call);
        for (const auto& row : r.rows)
            l << row[r.column(QString::fromLatin1(column))].toString();
        return l;
    };
    // Option 04 lists the users who hold type 2. Option 05 lists the candidates.
    EXPECT_EQ(ids("Exec cdxGetBancosTransacciones @Opcion='04', @IdTipoTransaccion='2'", "IDUSUARIO"), QStringList({"admin", "demo"}));
    // candidates: active users of this module who do not hold it
    EXPECT_EQ(ids("Exec cdxGetBancosTransacciones @Opcion='05', @IdTipoTransaccion='2'", "IdUsuario"), QStringList({"mlopez"}));
    // Option 03 grants type 2 to mlopez and option 04 withdraws it from admin. The holder and
    // candidate lists then trade those two names.
    db("Exec cdxSetBancosTransacciones @Opcion='03', @IdTipoTransaccion='2' , @IDUSUARIO='mlopez'");
    db("Exec cdxSetBancosTransacciones @Opcion='04', @IdTipoTransaccion='2',@IDUSUARIO='admin'");
    EXPECT_EQ(ids("Exec cdxGetBancosTransacciones @Opcion='04', @IdTipoTransaccion='2'", "IDUSUARIO"), QStringList({"mlopez", "demo"}));
    EXPECT_EQ(ids("Exec cdxGetBancosTransacciones @Opcion='05', @IdTipoTransaccion='2'", "IdUsuario"), QStringList({"admin"}));
}

class Rates : public CompanyDbTest {
protected:
    // Unlike db(), it expects execute itself to fail and returns the failure's text, not a status
    // row.
    QString failure(const QString& call)
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::Result r;
        EXPECT_FALSE(d->execute(call, &r, &e)) << call.toStdString();
        return e;
    }
};

TEST_P(Rates, OneRatePerCurrencyAndDate)
{
    // Option 04 reports 1 in its Error column when USD already has a rate on that day, and 0
    // otherwise.
    auto exists = [&](const char* day) {
        const cdb::Result r = db(QStringLiteral("Exec cdxGetBancosTasas @Opcion='04', @IdMoneda='USD', @Fecha='%1'").arg(day));
        return r.rows[0][r.column(u"Error")].toInt();
    };
    EXPECT_EQ(exists("2001-01-01"), 0);
    db("Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='USD', @Fecha='2001-01-01', @IdUsuario='demo', @Tasa=7.5");
    EXPECT_EQ(exists("2001-01-01"), 1);
    // A second rate for the same currency and day replaces the first instead of adding a row. The
    // rate is rounded to eight decimals: 7.123456789 is stored as 7.12345679.
    db("Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='USD', @Fecha='2001-01-01', @IdUsuario='mlopez', @Tasa=7.123456789");
    // The range 2000-12-31 to 2001-01-02 holds only 2001-01-01, so one row is expected.
    const cdb::Result r = db("Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='USD', @FInicial='2000-12-31', @FFinal='2001-01-02'");
    EXPECT_EQ(r.columns, QStringList({"IdTabla", "FechaOperaciones", "Tasa", "IdUsuario", "Fecha", "Estado"}));
    ASSERT_EQ(r.rows.size(), 1u);
    // Columns are read by position, following the order asserted just above.
    EXPECT_DOUBLE_EQ(r.rows[0][2].toDouble(), 7.12345679);
    EXPECT_EQ(r.rows[0][3].toString(), "mlopez");
    EXPECT_EQ(r.rows[0][1].toDateTime().date(), QDate(2001, 1, 1));
    EXPECT_TRUE(r.rows[0][4].toDateTime().isValid());

    // These make the call itself fail, so they go through failure() rather than statusOf(). Each
    // one covers a different rule: an unknown currency, the company's own currency, a rate of
    // zero, and a date written day first.
    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='XXX', @Fecha='2001-01-01', @IdUsuario='demo', @Tasa=7", "La moneda \"XXX\" no existe."},
        {"Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='GTQ', @Fecha='2001-01-01', @IdUsuario='demo', @Tasa=1", "La moneda \"GTQ\" es la moneda de la empresa; no lleva tasa de cambio."},
        {"Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='USD', @Fecha='2001-01-01', @IdUsuario='demo', @Tasa=0", "La tasa de cambio debe ser mayor que cero."},
        {"Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='USD', @FInicial='31-12-2000', @FFinal='2001-01-02'", "La fecha del parámetro @FInicial no es válida: '31-12-2000'."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(failure(QString::fromUtf8(c.call)), QString::fromUtf8(c.error));
}

// Each fixture runs once per back-end.
BOTH_BACKENDS(Types);

BOTH_BACKENDS(Rates);
