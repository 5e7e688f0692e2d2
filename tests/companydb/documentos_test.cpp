// Bank documents in the company database: the statement with its running balance, the document
// search, the printed record of a document, the remarks change, and voids with their search.
#include "support/fixtures.h"
#include "companydb/clock.h"

#include "companydb/database.h"

#include <QDate>
#include <QDateTime>

namespace {

// One column of every row, as text (amounts with two decimals, days as 'yyyy-MM-dd').
QStringList columnOf(const cdb::Result& r, const char* name)
{
    // Gives every value as text so that whole columns compare as string lists. A stored total of
    // 3000000 ten-thousandths comes out of a procedure as the double 300.0, and this turns it into
    // "300.00". Days become 'yyyy-MM-dd'.
    QStringList out;
    const int c = r.column(QString::fromLatin1(name));
    for (const QVariantList& row : r.rows) {
        const QVariant& v = row[c];
        if (v.typeId() == QMetaType::Double)
            out << QString::number(v.toDouble(), 'f', 2);
        else if (v.typeId() == QMetaType::QDate)
            out << v.toDate().toString(Qt::ISODate);
        else
            out << v.toString();
    }
    return out;
}

// These values are written as IdTipoTransaccion. The statement names them "Depósito", "Cheque",
// "Nota de Crédito" and "Nota de Débito".
enum Type { DEP = 1, CHQ = 2, NC = 3, ND = 4 };

} // namespace

class Documents : public CompanyDbTest {
protected:
    // Must stay 6: SetUp inserts the account with IdTabla 6, and the void searches below write 6
    // literally.
    static constexpr int kAccount = 6; // an account of the test's own, in quetzales

    void SetUp() override
    {
        CompanyDbTest::SetUp();
        // When the base fixture skipped or failed there is no database to write to, so nothing is
        // inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A quetzal account of the test's own, tied to ledger 1101004. Demo movements therefore
        // never fall into its statements.
        sql("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Activa) "
            "VALUES (6, 'BCI', '900-000001-0', 'Cuenta de Pruebas', 'GTQ', '1101004', 'S')");
    }

    // A movement written as it is stored: amounts in whole ten-thousandths.
    struct M {
        // The fields are filled by position in the tests, so their order must not change. Reaching
        // remarks means spelling out every field before it.
        qint64 id;
        int type;
        qint64 number;
        const char* day;
        // Ten-thousandths of a unit: 10000000 is 1,000.00 and 100 is 0.01.
        qint64 total;            // in the account's currency
        const char* state = "R";
        const char* payee = "";
        // For a dollar deposit, valor 1000000 (US$100.00) with total 7755000 (Q775.50) means 7.755
        // quetzales a dollar.
        qint64 valor = -1;       // in the transaction currency; -1: the total
        const char* currency = "GTQ";
        int account = kAccount;
        double tasaConta = 1;
        // Written as IdMovimientoRel; 0 is stored as NULL, and two rows that name each other form
        // a transfer.
        qint64 related = 0;
        const char* reconciled = "N";
        const char* remarks = "";
    };
    void add(const M& m)
    {
        // %5 appears twice, so FechaCrea is the movement's day at 09:00. Tasa and TipoConcilia are
        // always 1, and the creator is always demo. An empty payee is stored as NULL rather than
        // as an empty string.
        sql(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, Valor, "
                           "Total, Observaciones, NombreChequeCuenta, Estado, TipoConcilia, IdMovimientoRel, Conciliado, IdUsuarioCrea, FechaCrea) "
                           "VALUES (%1, %2, %3, %4, '%5', '%6', 1, %7, %8, %9, '%10', %11, '%12', 1, %13, '%14', 'demo', '%5T09:00:00')")
                .arg(m.id)
                .arg(m.type)
                .arg(m.account)
                .arg(m.number)
                .arg(QString::fromLatin1(m.day), QString::fromLatin1(m.currency))
                .arg(m.tasaConta)
                .arg(m.valor < 0 ? m.total : m.valor)
                .arg(m.total)
                .arg(QString::fromUtf8(m.remarks),
                     *m.payee ? QStringLiteral("'%1'").arg(QString::fromUtf8(m.payee)) : QStringLiteral("NULL"),
                     QString::fromLatin1(m.state), m.related ? QString::number(m.related) : QStringLiteral("NULL"),
                     QString::fromLatin1(m.reconciled)));
    }
    // Used for the Set calls, whose answer here is a refusal text or an empty string on success.
    QString run(const QString& text) { return statusOf(db(text)); }
    QString statement(const char* option, const char* from, const char* to, int account = kAccount)
    {
        return QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='%1', @Fecha_Inicial='%2', @Fecha_Final='%3', @IdBancoCuenta=%4")
            .arg(QString::fromLatin1(option), QString::fromLatin1(from), QString::fromLatin1(to))
            .arg(account);
    }
    // Option '10' finds the document to void by account, type and number. The number goes in as
    // text, so forms such as leading zeros reach the procedure unchanged.
    QString voidCall(int type, const QString& number, const QString& user = "demo", int account = kAccount)
    {
        return run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='10', @IdBancoCuenta=%1, @IdTipoTransaccion=%2, @Numero=%3, @IdUsuario='%4'")
                       .arg(account)
                       .arg(type)
                       .arg(number, user));
    }
    // Reads Estado straight from the table, so the check does not depend on any procedure. The row
    // must exist.
    QString stateOf(qint64 id) { return sql(QStringLiteral("SELECT Estado FROM BancosMovimientos WHERE IdTabla = %1").arg(id)).rows[0][0].toString(); }

    // The statement's own month: before it, in it (every kind of movement that must or must not
    // count) and after it.
    void statementMovements()
    {
        add({9001, DEP, 501, "2025-01-10", 10000000});                               // 1,000.00 before the range
        add({9002, CHQ, 502, "2025-01-15", 2505000, "R", "Proveedor Uno"});          //   250.50 before the range
        add({9003, DEP, 503, "2025-01-20", 999900, "P"});                            // pending: not yet in the bank
        add({9004, CHQ, 504, "2025-01-25", 5000000, "A"});                           // void: never was
        // Every field before remarks is spelled out so that the remarks can be given.
        add({9005, DEP, 511, "2025-02-01", 3000000, "R", "", -1, "GTQ", kAccount, 1, 0, "N", "Cobros del día"});
        add({9006, NC, 512, "2025-02-01", 100});                                     // 0.01, same day, after by key
        add({9007, CHQ, 513, "2025-02-10", 12002500, "R", "Proveedor Uno", -1, "GTQ", kAccount, 1, 0, "N", "Pago de factura"});
        add({9008, DEP, 514, "2025-02-12", 4000000, "A"});
        add({9009, DEP, 515, "2025-02-15", 7770000, "P"});
        // Counts in the statement by its quetzal total: 775.50.
        add({9010, DEP, 516, "2025-02-20", 7755000, "R", "", 1000000, "USD", kAccount, 7.755}); // US$100.00 in quetzales
        add({9011, ND, 517, "2025-02-28", 10000});                                   // the last day counts
        add({9012, DEP, 518, "2025-03-01", 500000});                                 // after the range
        // Falls inside the range but sits on account 1, so it must not appear in account 6's
        // statement.
        add({9013, DEP, 519, "2025-02-05", 9990000, "R", "", -1, "GTQ", 1});        // another account
    }
};

TEST_P(Documents, StatementRunsTheBalanceFromTheDaysBefore)
{
    // The opening balance of 749.50 leaves out 9003 because it is pending and 9004 because it is
    // void. In February, 9008 (void) and 9009 (pending) are also left out. Row by row: 749.50 +
    // 300.00 = 1049.50, + 0.01 = 1049.51, − 1200.25 = −150.74, + 775.50 = 624.76, − 1.00 = 623.76.
    statementMovements();
    // by hand: 1,000.00 - 250.50 = 749.50 before the first of February, then row by row
    const struct {
        const char* day;
        const char* number;
        const char* type;
        const char* payee;
        const char* credit;
        const char* debit;
        const char* balance;
        const char* remarks;
    } expected[] = {
        {"2025-02-01", "511", "Depósito", "", "300.00", "0.00", "1049.50", "Cobros del día"},
        {"2025-02-01", "512", "Nota de Crédito", "", "0.01", "0.00", "1049.51", ""},
        {"2025-02-10", "513", "Cheque", "Proveedor Uno", "0.00", "1200.25", "-150.74", "Pago de factura"},
        {"2025-02-20", "516", "Depósito", "", "775.50", "0.00", "624.76", ""},
        {"2025-02-28", "517", "Nota de Débito", "", "0.00", "1.00", "623.76", ""},
    };
    // Both options must give the same rows and balances; only '26' adds Observaciones.
    for (const char* option : {"05", "26"}) {
        SCOPED_TRACE(option);
        const cdb::Result r = db(statement(option, "2025-02-01", "2025-02-28"));
        ASSERT_EQ(r.rows.size(), std::size(expected));
        // Turns the expected rows into one list per column, matching how columnOf reads the
        // result.
        QStringList want[8];
        for (const auto& e : expected) {
            const char* values[] = {e.day, e.number, e.type, e.payee, e.credit, e.debit, e.balance, e.remarks};
            for (int i = 0; i < 8; ++i)
                want[i] << QString::fromUtf8(values[i]);
        }
        const char* columns[] = {"Fecha", "Numero", "Transaccion", "NombreChequeCuenta", "Creditos", "Debitos", "Saldo", "Observaciones"};
        // Stops before remarks, because option '05' has no such column. A missing name makes
        // column() negative, as checked just below.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(columnOf(r, columns[i]), want[i]) << columns[i];
        EXPECT_EQ(r.column(u"Observaciones") >= 0, QByteArray(option) == "26");
        if (QByteArray(option) == "26") {
            EXPECT_EQ(columnOf(r, "Observaciones"), want[7]);
        }
        // the server's clock on every row, as a date-time
        for (const QVariantList& row : r.rows) {
            // Each row carries a REPORTDATE, which must be a date-time within two minutes of
            // cdb::clockNow().
            const QVariant at = row[r.column(u"REPORTDATE")];
            ASSERT_EQ(at.typeId(), QMetaType::QDateTime);
            EXPECT_LE(std::abs(at.toDateTime().secsTo(cdb::clockNow())), 120);
        }
    }
}

TEST_P(Documents, StatementRangesAndAccounts)
{
    statementMovements();
    const struct {
        const char* from;
        const char* to;
        int account;
        QStringList balances;
    } cases[] = {
        {"2025-02-10", "2025-02-10", kAccount, {"-150.74"}},     // one day: accepted
        {"2025-02-11", "2025-02-19", kAccount, {}},              // no movement in the range: no rows, no opening row
        {"2025-02-28", "2025-02-01", kAccount, {}},              // start after end
        {"2025-03-01", "2025-03-31", kAccount, {"673.76"}},      // everything before carried in
        {"2025-01-01", "2025-02-28", 0, {}},                      // no account
        {"2025-01-01", "2025-02-28", 99, {}},                     // unknown account
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " account " << c.account);
        EXPECT_EQ(columnOf(db(statement("05", c.from, c.to, c.account)), "Saldo"), c.balances);
    }
    // a day that is not 'yyyy-MM-dd' fails the call
    QString e;
    auto d = cdb::Database::open(dbPath, &e);
    cdb::Result r;
    // A day written as 01/02/2025 makes execute fail, and the error names the parameter that was
    // wrong.
    EXPECT_FALSE(d->execute(statement("05", "01/02/2025", "2025-02-28"), &r, &e));
    EXPECT_TRUE(e.contains("@Fecha_Inicial")) << e.toStdString();
}

TEST_P(Documents, SearchByNumberAndPartOfThePayee)
{
    add({9101, CHQ, 7000001, "2025-04-01", 1000000, "R", "Proveedor Quetzal Uno"});
    add({9102, CHQ, 7000002, "2025-04-02", 2000000, "P", "PROVEEDOR QUETZAL DOS"});
    add({9103, DEP, 7000003, "2025-04-03", 3000000, "A", "proveedor quetzal tres"});
    add({9104, CHQ, 7000004, "2025-04-04", 4000000, "R", "Taller 100% Fino"});
    add({9105, CHQ, 7000005, "2025-04-05", 5000000, "R", "Taller 1000 Fino"});
    add({9106, CHQ, 7000006, "2025-04-06", 6000000, "R", "Casa_Azul"});
    add({9107, CHQ, 7000007, "2025-04-07", 7000000, "R", "CasaXAzul"});
    // The only match outside account 6, so the searches limited to one account can tell the
    // accounts apart.
    add({9108, CHQ, 7000008, "2025-04-08", 8000000, "R", "Proveedor Quetzal Ocho", -1, "GTQ", 1}); // account 1
    const struct {
        const char* option;
        const char* number;
        const char* name;
        int type;
        int account;
        QStringList numbers;
    } cases[] = {
        {"09", "0", "quetzal", 0, 0, {"7000001", "7000002", "7000003", "7000008"}},  // any number, any case, every state
        {"09", "0", "  QUETZAL  ", 0, 0, {"7000001", "7000002", "7000003", "7000008"}}, // trimmed
        {"09", "0", "quetzal", DEP, 0, {"7000003"}},                                    // one type
        {"09", "7000002", "", 0, 0, {"7000002"}},                                       // number only
        {"09", "7000002", "quetzal", 0, 0, {"7000002"}},                                // both hold
        {"09", "7000004", "quetzal", 0, 0, {}},                                         // both must hold
        {"09", "0", "100%", 0, 0, {"7000004"}},                                         // % is a percent sign
        {"09", "0", "casa_azul", 0, 0, {"7000006"}},                                    // _ is an underscore
        {"09", "1.5", "", 0, 0, {}},                                                    // not a whole number: nothing
        {"09", "12345678901234567890", "", 0, 0, {}},                                   // more than 18 digits: nothing
        {"09", "-7000001", "", 0, 0, {}},
        {"09", "007000001", "", 0, 0, {"7000001"}},                                     // compared as numbers
        {"10", "0", "quetzal", 0, kAccount, {"7000001", "7000002", "7000003"}},         // that account only
        {"10", "0", "quetzal", 0, 1, {"7000008"}},
        {"10", "7000001", "", CHQ, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.number << " '" << c.name << "' " << c.type << " " << c.account);
        QString text = QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='%1', @Numero=%2, @Nombre='%3'")
                           .arg(QString::fromLatin1(c.option), QString::fromLatin1(c.number), QString::fromLatin1(c.name));
        // The account is sent only when a case names one. The type is always sent, and 0 means
        // every type.
        if (c.account)
            text += QStringLiteral(", @IdBancoCuenta=%1").arg(c.account);
        text += QStringLiteral(",@IdTipoTransaccion=%1").arg(c.type);
        EXPECT_EQ(columnOf(db(text), "Numero"), c.numbers);
    }
    // what a row answers
    const cdb::Result r = db("Exec cdxGetBancosMovimientos @Opcion='09', @Numero=7000003, @Nombre='', @IdTipoTransaccion=0");
    ASSERT_EQ(r.rows.size(), 1u);
    const QStringList columns{"IdTabla", "Banco", "Cuenta", "Moneda", "Transaccion", "Numero", "Fecha", "NombreChequeCuenta", "Valor", "Estado",
                              "Observaciones"};
    EXPECT_EQ(r.columns, columns);
    QStringList row;
    for (const QString& c : columns)
        row << columnOf(r, c.toLatin1().constData()).value(0);
    // 9103 is void, so Estado comes back as the word "Anulado". Its stored 3000000 shows as
    // 300.00.
    EXPECT_EQ(row, QStringList({"9103", "Banco de Crédito Internacional", "900-000001-0", "Quetzales", "Depósito", "7000003", "2025-04-03",
                                "proveedor quetzal tres", "300.00", "Anulado", ""}));
    // Applied ('R') reads as "Aplicado" and pending ('P') as "Pendiente". The search for the name
    // part also crosses the case difference.
    EXPECT_EQ(columnOf(db("Exec cdxGetBancosMovimientos @Opcion='09', @Numero=0, @Nombre='Quetzal Uno', @IdTipoTransaccion=0"), "Estado"),
              QStringList({"Aplicado"}));
    EXPECT_EQ(columnOf(db("Exec cdxGetBancosMovimientos @Opcion='09', @Numero=0, @Nombre='Quetzal Dos', @IdTipoTransaccion=0"), "Estado"),
              QStringList({"Pendiente"}));
}

TEST_P(Documents, RecordOfADocumentWithItsEntry)
{
    // the demo's sample check: the bank's line first, then the expense lines
    cdb::Result r = db("Exec cdxGetBancosMovimientos @Opcion = '14', @IdTabla=63534");
    // The bank's line credits 1101002 with 12345.67. Two expense lines debit 5101003 with 7000.00
    // + 5345.67, which together equal the check.
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(columnOf(r, "Transaccion"), QStringList({"Cheque", "Cheque", "Cheque"}));
    EXPECT_EQ(columnOf(r, "Firma"), QStringList({"demo", "demo", "demo"}));
    EXPECT_EQ(columnOf(r, "IdCuentaDebe"), QStringList({"", "5101003", "5101003"}));
    EXPECT_EQ(columnOf(r, "IdCuentaHaber"), QStringList({"1101002", "", ""}));
    EXPECT_EQ(columnOf(r, "Debe"), QStringList({"0.00", "7000.00", "5345.67"}));
    EXPECT_EQ(columnOf(r, "Haber"), QStringList({"12345.67", "0.00", "0.00"}));
    EXPECT_EQ(columnOf(r, "Valor").value(0), "12345.67");
    EXPECT_EQ(columnOf(r, "NombreChequeCuenta").value(0), QString::fromUtf8("Servicios Técnicos Maya"));
    EXPECT_EQ(r.rows[0][r.column(u"FechaAplica")].typeId(), QMetaType::QDateTime);
    EXPECT_EQ(r.rows[0][r.column(u"REPORTDATE")].typeId(), QMetaType::QDateTime);

    // a pending dollar deposit: the entry in the accounting currency (stored × TasaConta), no apply stamp
    add({9201, DEP, 8000001, "2025-05-02", 1000000, "P", "", -1, "USD", 2, 7.8});
    // Journal lines are written directly so the record reads exactly these two lines.
    sql("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, Debe, Haber, Automatica) VALUES "
        "(990001, 9201, '1101003', 1000000, 0, 'S'), (990002, 9201, '1102001', 0, 1000000, 'N')");
    r = db("Exec cdxGetBancosMovimientos @Opcion = '14', @IdTabla=9201");
    EXPECT_EQ(columnOf(r, "Debe"), QStringList({"780.00", "0.00"}));
    EXPECT_EQ(columnOf(r, "Haber"), QStringList({"0.00", "780.00"}));
    EXPECT_EQ(columnOf(r, "Valor"), QStringList({"100.00", "100.00"}));
    EXPECT_EQ(columnOf(r, "Moneda").value(0), QString::fromUtf8("Dólares de EE.UU."));
    // The deposit is still pending, so there is no user or date of application.
    EXPECT_TRUE(r.rows[0][r.column(u"IdUsuarioAplica")].isNull());
    EXPECT_TRUE(r.rows[0][r.column(u"FechaAplica")].isNull());

    // a movement without journal lines still prints its header; an unknown one answers nothing
    add({9202, DEP, 8000002, "2025-05-03", 10000, "P"});
    r = db("Exec cdxGetBancosMovimientos @Opcion = '14', @IdTabla=9202");
    // With no journal lines the header still comes back as one row, with an empty CuentaConta and
    // a null Debe.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(columnOf(r, "CuentaConta"), QStringList({""}));
    EXPECT_TRUE(r.rows[0][r.column(u"Debe")].isNull());
    EXPECT_TRUE(db("Exec cdxGetBancosMovimientos @Opcion = '14', @IdTabla=999999").rows.empty());
}

TEST_P(Documents, RemarksChangeOnlyWithTheRightAndNotOnAVoid)
{
    add({9301, CHQ, 8100001, "2025-06-01", 10000, "R", "", -1, "GTQ", kAccount, 1, 0, "N", "Antes"});
    add({9302, CHQ, 8100002, "2025-06-02", 10000, "A"});
    auto change = [&](qint64 id, const QString& text, const QString& user = "demo") {
        // Single quotes in the text are doubled so that a remark containing an apostrophe stays
        // one SQL string.
        return run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='14', @IdTabla=%1, @Observaciones='%2', @IdUsuario='%3'")
                       .arg(id)
                       .arg(QString(text).replace("'", "''"), user));
    };
    const struct {
        qint64 id;
        QString text;
        const char* user;
        const char* refusal;
    } refusals[] = {
        {9301, "Nuevo", "mlopez", "El usuario mlopez no tiene acceso a modificar documentos (AE03)."},
        {9399, "Nuevo", "demo", "El movimiento 9399 no existe."},
        {9302, "Nuevo", "demo", "El documento está anulado; sus observaciones no se pueden modificar."},
        {9301, QString(501, u'x'), "demo", "Las observaciones no pueden tener más de 500 caracteres."},
    };
    // The cases cover a user without the right, an unknown movement, a void document, and text
    // over 500 characters. The stored remark must still read "Antes" after all of them.
    for (const auto& c : refusals)
        EXPECT_EQ(change(c.id, c.text, c.user), QString::fromUtf8(c.refusal)) << c.id << " " << c.user;
    EXPECT_EQ(sql("SELECT Observaciones FROM BancosMovimientos WHERE IdTabla = 9301").rows[0][0].toString(), "Antes");

    // The user given in upper case is accepted and stored exactly as given. The change also stamps
    // FechaModifica.
    EXPECT_EQ(change(9301, "Entregado a O'Brien", "DEMO"), "");
    const cdb::Result r = sql("SELECT Observaciones, IdUsuarioModifica, FechaModifica FROM BancosMovimientos WHERE IdTabla = 9301");
    EXPECT_EQ(r.rows[0][0].toString(), "Entregado a O'Brien");
    EXPECT_EQ(r.rows[0][1].toString(), "DEMO");
    EXPECT_FALSE(r.rows[0][2].isNull());
    // 500 characters pass where 501 were refused.
    EXPECT_EQ(change(9301, QString(500, u'y')), ""); // exactly 500 is allowed
}

TEST_P(Documents, VoidSearchAnswersTheStoredLetter)
{
    add({9401, CHQ, 8200001, "2025-07-01", 10000, "R", "Uno"});
    add({9402, CHQ, 8200002, "2025-07-02", 20000, "A", "Dos"});
    add({9403, CHQ, 8200003, "2025-07-03", 30000, "P", "Tres"});
    add({9404, DEP, 8200004, "2025-07-02", 40000, "R", "Otro tipo"});
    const QString byDates = "Exec cdxGetBancosMovimientos @Opcion='12',@IdBancoCuenta=6,@IdTipoTransaccion=2,@fInicial='%1', @fFinal='%2'";
    // Option '12' lists account 6's checks between the two days, including void and pending ones.
    // It answers the stored letter rather than a word. 9404 falls in the range but is a deposit,
    // so it is left out.
    cdb::Result r = db(byDates.arg("2025-07-01", "2025-07-31"));
    EXPECT_EQ(r.columns, QStringList({"IdTabla", "Estado", "Transaccion", "Numero", "Fecha", "NombreChequeCuenta", "Valor", "Observaciones"}));
    EXPECT_EQ(columnOf(r, "Numero"), QStringList({"8200001", "8200002", "8200003"}));
    EXPECT_EQ(columnOf(r, "Estado"), QStringList({"R", "A", "P"}));
    EXPECT_EQ(columnOf(db(byDates.arg("2025-07-02", "2025-07-02")), "Numero"), QStringList({"8200002"}));
    // A start day after the end day answers nothing.
    EXPECT_TRUE(db(byDates.arg("2025-07-31", "2025-07-01")).rows.empty());

    const QString byNumber = "Exec cdxGetBancosMovimientos @Opcion='13', @Numero=%1, @IdBancoCuenta=6,@IdTipoTransaccion=%2";
    EXPECT_EQ(columnOf(db(byNumber.arg("8200002").arg(CHQ)), "Estado"), QStringList({"A"}));
    // Numbers compare as numbers, so 08200003 finds 8200003.
    EXPECT_EQ(columnOf(db(byNumber.arg("08200003").arg(CHQ)), "Numero"), QStringList({"8200003"}));
    EXPECT_TRUE(db(byNumber.arg("8200004").arg(CHQ)).rows.empty()); // another type
    // Unlike the search with option '09', number 0 matches nothing here.
    EXPECT_TRUE(db(byNumber.arg("0").arg(CHQ)).rows.empty());
}

TEST_P(Documents, VoidRefusals)
{
    add({9501, CHQ, 8300001, "2025-08-01", 10000, "A"});
    // Marked by its own Conciliado flag.
    add({9502, CHQ, 8300002, "2025-08-02", 10000, "R", "", -1, "GTQ", kAccount, 1, 0, "S"});      // marked (flag)
    add({9503, CHQ, 8300003, "2025-08-03", 10000});                                                // marked (mark row)
    sql("INSERT INTO BancosConciliaciones (IdConciliacion, IdBancoCuenta, Periodo, Estado) VALUES (9500, 6, '08-2025', 'A')");
    // Marked only by being listed in an open reconciliation's detail, while its own flag stays
    // 'N'.
    sql("INSERT INTO BancosConciliacionesDet (IdConciliacion, IdMovimiento) VALUES (9500, 9503)");
    add({9504, ND, 8300004, "2025-08-04", 10000, "R", "", -1, "GTQ", kAccount, 1, 9505});           // transfer out ...
    // The two legs name each other through IdMovimientoRel. Only the leg on account 1 is marked,
    // yet voiding the leg on account 6 is still refused.
    add({9505, NC, 8300004, "2025-08-04", 10000, "R", "", -1, "GTQ", 1, 1, 9504, "S"});           // ... its other leg is marked
    add({9506, CHQ, 8300006, "2025-08-06", 10000});
    // The same number twice on one account and type makes the document ambiguous, so neither is
    // voided.
    add({9507, CHQ, 8300006, "2025-08-07", 10000});                                                // the same number twice (an old company)
    add({9508, CHQ, 8300008, "2025-08-08", 10000});
    const struct {
        int type;
        const char* number;
        const char* user;
        const char* refusal;
    } cases[] = {
        {CHQ, "8399999", "demo", "No existe el documento No. 8399999 en la cuenta y transacción indicadas."},
        {DEP, "8300008", "demo", "No existe el documento No. 8300008 en la cuenta y transacción indicadas."},
        {CHQ, "8300006", "demo", "Hay 2 documentos No. 8300006 en la cuenta y transacción indicadas; no se puede saber cuál anular."},
        {CHQ, "8300001", "demo", "El documento ya está anulado."},
        {CHQ, "8300002", "demo", "El documento está conciliado; no se puede anular."},
        {CHQ, "8300003", "demo", "El documento está conciliado; no se puede anular."},
        {ND, "8300004", "demo", "El documento es parte de una transferencia cuya otra parte (Nota de Crédito No. 8300004) está conciliada; "
                                "no se puede anular."},
        {CHQ, "8300008", "mlopez", "El usuario mlopez no tiene asignada la transacción \"Cheque\"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voidCall(c.type, QString::fromLatin1(c.number), QString::fromLatin1(c.user)), QString::fromUtf8(c.refusal)) << c.number;
    // After every refusal, none of the movements involved has become void.
    for (qint64 id : {9502, 9503, 9504, 9505, 9506, 9507, 9508})
        EXPECT_NE(stateOf(id), "A") << id;
}

TEST_P(Documents, VoidStampsReleasesAndTakesTheOtherLeg)
{
    add({9601, DEP, 8400001, "2025-09-01", 10000, "P"}); // pending ones may be voided too
    add({9602, DEP, 8400002, "2025-09-02", 50000});
    // One reservation is held ('R') and one is already released ('L'). Voiding the deposit must
    // release only the held one.
    sql("INSERT INTO BancosReservas (IdReserva, IdMovimiento, Monto, Estado) VALUES (9601, 9602, 20000, 'R'), (9602, 9602, 10000, 'L')");
    add({9603, CHQ, 8400003, "2025-09-03", 70000, "R", "Distribuidora La Ceiba, S.A.", -1, "GTQ", kAccount, 1, 9604});
    // The other leg is a dollar deposit on account 5, linked back to the check.
    add({9604, DEP, 8400003, "2025-09-03", 9000, "R", "", -1, "USD", 5, 7.7, 9603});

    EXPECT_EQ(voidCall(DEP, "8400001"), "");
    // A leading zero still finds the document. The void records the user exactly as given, in
    // upper case.
    EXPECT_EQ(voidCall(DEP, "08400002", "DEMO"), "");
    const cdb::Result v = sql("SELECT Estado, IdUsuarioAnula, FechaAnula FROM BancosMovimientos WHERE IdTabla = 9602");
    EXPECT_EQ(v.rows[0][0].toString(), "A");
    EXPECT_EQ(v.rows[0][1].toString(), "DEMO");
    EXPECT_FALSE(v.rows[0][2].isNull());
    const cdb::Result res = sql("SELECT IdReserva, Estado, IdUsuarioLibera FROM BancosReservas WHERE IdMovimiento = 9602 ORDER BY IdReserva");
    EXPECT_EQ(res.rows[0][1].toString(), "L");
    EXPECT_EQ(res.rows[0][2].toString(), "DEMO");
    // The reservation released earlier keeps its null IdUsuarioLibera.
    EXPECT_TRUE(res.rows[1][2].isNull()); // released before: left as it was

    // a transfer leg takes the other leg with it, from either side
    EXPECT_EQ(voidCall(CHQ, "8400003"), "");
    // Voiding the check on account 6 also voids its leg on account 5.
    EXPECT_EQ(stateOf(9603), "A");
    EXPECT_EQ(stateOf(9604), "A");
    // Voiding the dollar leg afterwards finds it already void.
    EXPECT_EQ(voidCall(DEP, "8400003", "demo", 5), "El documento ya está anulado.");

    // a voided movement leaves the statement; the search shows it as void
    EXPECT_TRUE(db(statement("05", "2025-09-01", "2025-09-30")).rows.empty());
    EXPECT_EQ(columnOf(db("Exec cdxGetBancosMovimientos @Opcion='13', @Numero=8400002, @IdBancoCuenta=6,@IdTipoTransaccion=1"), "Estado"),
              QStringList({"A"}));
}

// Instantiates the Documents TEST_P cases.
BOTH_BACKENDS(Documents);
