// How every call runs: refusals undo it, reading calls cannot write, record sets are typed by the
// schema, money leaves as amounts.
#include "support/fixtures.h"
#include "support/testprocedures.h"
#include "companydb/clock.h"
#include "support/postgres.h"

#include "companydb/database.h"
#include "companydb/procedure.h"

namespace {

QString status(const cdb::Result& r) { return r.first(u"Error").toString(); }

} // namespace

class Transactions : public CompanyDbTest {
protected:
    void SetUp() override
    {
        registerTestProcedures({.name = "cdxPruebaTransaccion", .refusal = "No se puede: el banco ya tiene movimientos."});
        CompanyDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }
    // Runs a command text: its answer, or the failure's text in *failure.
    cdb::Result call(const QString& text, QString* failure = nullptr)
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::Result r;
        if (!d->execute(text, &r, &e) && failure)
            *failure = e;
        return r;
    }
    int banks(const QString& code) { return sql("SELECT COUNT(*) FROM Bancos WHERE IdBanco = '" + code + "'").rows[0][0].toInt(); }
    qint64 counter() { return sql("SELECT COALESCE(MAX(Ultimo), 0) FROM Correlativos WHERE Tabla = 'Bancos'").rows[0][0].toLongLong(); }
};

TEST_P(Transactions, ARefusalUndoesEverythingTheCallWrote)
{
    const struct {
        const char* option;
        const char* extra;
        const char* error;   // the status row's text ("" : the call succeeds)
        const char* failure; // the failed call's text
        bool kept;
    } cases[] = {
        {"GRABA", "", "", "", true},
        {"RECHAZA", "", "No se puede: el banco ya tiene movimientos.", "", false},
        {"RESPONDE", "", "Rechazado por la fila de estado.", "", false},
        {"FALLA", "", "", "Falla a medio camino.", false},
        {"MONTO", ", @Valor=1e30", "El valor está fuera del rango que se admite (de -9,999,999,999,999.99 a 9,999,999,999,999.99).", "",
         false},
        {"MONTO", ", @Valor='abc'", "", "El parámetro @Valor debe ser numérico.", false},
        {"LEE_Y_GRABA", "", "", "El procedimiento de lectura intentó grabar en la base de datos; no se permite.", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString code = QStringLiteral("T%1").arg(++n);
        const qint64 before = counter();
        QString failure;
        const cdb::Result r = call(QStringLiteral("Exec cdxPruebaTransaccion @Opcion='%1', @IdBanco='%2'%3").arg(c.option, code, c.extra), &failure);
        EXPECT_EQ(failure, QString::fromUtf8(c.failure)) << c.option;
        if (failure.isEmpty())
            EXPECT_EQ(status(r), QString::fromUtf8(c.error)) << c.option;
        EXPECT_EQ(banks(code), c.kept ? 1 : 0) << c.option;
        EXPECT_EQ(counter(), before + (c.kept ? 1 : 0)) << c.option; // keys taken inside go back too
    }
}

TEST_P(Transactions, ARefusalAnswersTheProceduresOwnStatusRow)
{
    const cdb::Result r = call("Exec cdxPruebaTransaccion @Opcion='COLUMNAS', @IdBanco='T9'");
    EXPECT_EQ(r.columns, QStringList({"Error", "Corre", "IdMovBanco"}));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), QString::fromUtf8("Sin números."));
    EXPECT_TRUE(r.rows[0][1].isNull());
    EXPECT_TRUE(r.rows[0][2].isNull());
    EXPECT_EQ(banks("T9"), 0);
}

TEST_P(Transactions, AReadingCallSeesOneStateWhateverItsStatements)
{
    // a reading procedure of two statements runs them in one read transaction
    for (int i = 0; i < 2; ++i) {
        const cdb::Result r = call("Exec cdxPruebaTransaccion @Opcion='LEE_DOS'");
        ASSERT_EQ(r.rows.size(), 5u);
        EXPECT_EQ(r.rows.back()[0].toInt(), 4);
    }
}

TEST_P(Transactions, RecordSetsAreTypedByTheSchemaAndMoneyLeavesAsAmounts)
{
    // one bank account as the editor reads it: amounts, texts, a date-time
    const cdb::Result a = call("Exec cdxGetBancosCatalogo @Opcion='04', @IdTabla=5");
    ASSERT_EQ(a.rows.size(), 1u);
    const QVariant fee = a.first(u"Comision_Transf");
    EXPECT_EQ(fee.typeId(), QMetaType::Double);
    EXPECT_EQ(fee.toDouble(), 3.5);
    EXPECT_EQ(a.first(u"Cuenta").typeId(), QMetaType::QString);
    EXPECT_EQ(a.first(u"FechaCrea").typeId(), QMetaType::QDateTime);
    EXPECT_TRUE(a.first(u"FechaModifica").isNull());
    EXPECT_EQ(a.columns[1], "Nombre_Cuenta"); // names as the statement writes them, on every back-end

    // dates, date-times, rates and keys of the rate list
    const cdb::Result rates = call("Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='USD', @FInicial='2000-01-01', @FFinal='2100-01-01'");
    ASSERT_FALSE(rates.rows.empty());
    EXPECT_EQ(rates.first(u"FechaOperaciones").typeId(), QMetaType::QDate);
    EXPECT_EQ(rates.first(u"Fecha").typeId(), QMetaType::QDateTime);
    EXPECT_EQ(rates.first(u"Tasa").typeId(), QMetaType::Double);
    EXPECT_EQ(rates.first(u"IdTabla").typeId(), QMetaType::LongLong);

    // texts come back as written, never padded
    sql("UPDATE Monedas SET Activa = '' WHERE IdMoneda = 'EUR'");
    EXPECT_EQ(sql("SELECT Activa FROM Monedas WHERE IdMoneda = 'EUR'").rows[0][0], QVariant(QString("")));

    // inside the database amounts are whole ten-thousandths; a computed column says what it holds
    const cdb::Result raw = sql("SELECT Comision_Transf, CobroCHR FROM BancosCuentas WHERE IdTabla = 5");
    EXPECT_EQ(raw.rows[0][0], QVariant(qlonglong(35000)));
    const cdb::Result sums = call("Exec cdxPruebaTransaccion @Opcion='SUMA'");
    const cdb::Result exact = sql("SELECT IdBancoCuenta, SUM(Total) FROM BancosMovimientos GROUP BY IdBancoCuenta ORDER BY IdBancoCuenta");
    ASSERT_EQ(sums.rows.size(), exact.rows.size());
    for (size_t i = 0; i < sums.rows.size(); ++i) {
        EXPECT_EQ(exact.rows[i][1].typeId(), QMetaType::LongLong); // exact on both back-ends
        EXPECT_EQ(sums.rows[i][1].toDouble(), cdb::amountOut(exact.rows[i][1].toLongLong()));
        EXPECT_EQ(sums.rows[i][2].typeId(), QMetaType::QDate);
        EXPECT_EQ(sums.rows[i][3].typeId(), QMetaType::LongLong);
    }
}

TEST_P(Transactions, DatesBindAsDatesOnEveryBackEnd)
{
    const QDate day(2001, 1, 15);
    sql("DELETE FROM BancosTasas WHERE IdMoneda = 'EUR'");
    QString e;
    auto d = cdb::Database::open(dbPath, &e);
    cdb::Result r;
    ASSERT_TRUE(d->execute("Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='EUR', @Fecha='2001-01-15', @IdUsuario='demo', @Tasa=8.123456789", &r, &e))
        << e.toStdString();
    const cdb::Result back = sql("SELECT FechaOperaciones, Tasa, Fecha FROM BancosTasas WHERE IdMoneda = 'EUR'");
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0][0].toDate(), day);
    EXPECT_EQ(back.rows[0][1].toDouble(), 8.12345679); // eight decimals
    EXPECT_EQ(back.rows[0][2].toDateTime().date(), cdb::today());
    ASSERT_TRUE(d->execute("Exec cdxGetBancosTasas @Opcion='04', @IdMoneda='EUR', @Fecha='2001-01-15'", &r, &e));
    EXPECT_EQ(r.first(u"Error").toInt(), 1);
}

// What a statement read goes back into the next one as it was: a NULL stays NULL whatever its
// column, texts keep their quotes and question marks, an empty text is not NULL.
TEST_P(Transactions, WhatAStatementReadsBindsBackAsItWas)
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        cdb::procedures().add("cdxPruebaValores", "01", cdb::Access::Read, [](cdb::Ctx& c) {
            const QVariant none = c.scalar("SELECT MIN(IdTabla) FROM BancosCuentas WHERE IdTabla < 0");
            const QVariant flag = c.scalar("SELECT CASE WHEN COUNT(*) > 0 THEN 1 ELSE 0 END FROM Bancos");
            cdb::Result r = c.query("SELECT CAST(? AS BIGINT) AS Nada, CAST(? AS VARCHAR(20)) AS Texto, '¿?' AS Signo, "
                                    "CAST(? AS VARCHAR(20)) AS Vacio, CAST(? AS INTEGER) AS Uno",
                                    {none, QStringLiteral("a'b?\"c"), QString(""), flag});
            r.setType(u"Nada", cdb::ColumnType::Integer);
            r.setType(u"Uno", cdb::ColumnType::Integer);
            return r;
        });
    }
    QString e;
    const cdb::Result r = call("Exec cdxPruebaValores @Opcion='01'", &e);
    ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_TRUE(r.first(u"Nada").isNull()) << r.first(u"Nada").toString().toStdString();
    EXPECT_EQ(r.first(u"Texto").toString(), "a'b?\"c");
    EXPECT_EQ(r.first(u"Signo").toString(), "¿?");
    EXPECT_FALSE(r.first(u"Vacio").isNull());
    EXPECT_EQ(r.first(u"Vacio").toString(), "");
    EXPECT_EQ(r.first(u"Uno"), QVariant(1LL));
}

BOTH_BACKENDS(Transactions);

// On PostgreSQL a serialization failure or a deadlock runs the call again, a bounded number of
// times; nothing of a failed run stays.
class PostgresRetries : public CompanyTest {
protected:
    cdb::Backend backend() const override { return cdb::Backend::PostgreSQL; }
};

TEST_F(PostgresRetries, ASerializationFailureRunsTheCallAgain)
{
    static int failuresLeft = 0;
    static int runs = 0;
    static bool registered = false;
    if (!registered) {
        registered = true;
        cdb::procedures().add("cdxPruebaReintento", "01", cdb::Access::Write, [](cdb::Ctx& c) {
            ++runs;
            c.exec("INSERT INTO Bancos (IdBanco, Banco) VALUES (?, 'Reintento')", {c.text(u"IdBanco")});
            if (failuresLeft > 0) {
                --failuresLeft;
                c.scalar("SELECT falla_serializacion()");
            }
            return cdb::textStatus(QString());
        });
    }
    sql("CREATE FUNCTION falla_serializacion() RETURNS INTEGER AS $$ BEGIN RAISE EXCEPTION 'conflicto' USING ERRCODE = '40001'; END $$ "
        "LANGUAGE plpgsql");
    QString e;
    auto d = cdb::Database::open(dbPath, &e);
    cdb::Result r;
    failuresLeft = 2;
    runs = 0;
    ASSERT_TRUE(d->execute("Exec cdxPruebaReintento @Opcion='01', @IdBanco='R1'", &r, &e)) << e.toStdString();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Bancos WHERE IdBanco = 'R1'").rows[0][0].toInt(), 1);

    failuresLeft = 100;
    runs = 0;
    EXPECT_FALSE(d->execute("Exec cdxPruebaReintento @Opcion='01', @IdBanco='R2'", &r, &e));
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(e.startsWith("La base de datos de la empresa está muy ocupada: la operación no se pudo completar después de 3 intentos."))
        << e.toStdString();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Bancos WHERE IdBanco = 'R2'").rows[0][0].toInt(), 0);
}

// Another workstation changes a table under this one's prepared statements: the call runs again
// on fresh statements; when the change came from a newer program, the call says so.
TEST_F(PostgresRetries, ATableChangedByAnotherWorkstation)
{
    QString e;
    auto d = cdb::Database::open(dbPath, &e);
    cdb::Result r;
    const QString list = "Exec cdxGetBancosCatalogo @Opcion='01'";
    ASSERT_TRUE(d->execute(list, &r, &e)) << e.toStdString();
    const QString database = postgresDatabase(dbPath);
    ASSERT_TRUE(postgresAdminOn(database, {"ALTER TABLE Bancos ALTER COLUMN Banco TYPE VARCHAR(80)"}));
    ASSERT_TRUE(d->execute(list, &r, &e)) << e.toStdString();
    EXPECT_EQ(r.rows.size(), 4u);
    ASSERT_TRUE(postgresAdminOn(database, {"ALTER TABLE Bancos ALTER COLUMN Banco TYPE VARCHAR(90)", "UPDATE EsquemaVersion SET Version = 99"}));
    postgresAdminClose(database);
    EXPECT_FALSE(d->execute(list, &r, &e));
    EXPECT_EQ(e, QString::fromUtf8("La base de datos de la empresa fue actualizada por una versión más reciente del programa. Cierre el "
                                   "programa y actualícelo en esta estación."));
}
