// Reconciliations in the company database: the list's banks and accounts, creating a period,
// marking and unmarking, the match by number and amount, the summary from the statement's balance
// to the books', close, reopen and delete; and the receipts a deposit settles.
#include "support/fixtures.h"
#include "companydb/clock.h"

#include <QDate>

namespace {

// Collects the named column of every row as text, in the order the rows came back, so a whole
// result column can be compared with one QStringList.
QStringList column(const cdb::Result& r, const char* name)
{
    QStringList l;
    const int c = r.column(QString::fromLatin1(name));
    for (const QVariantList& row : r.rows)
        l << row[c].toString();
    return l;
}

// The period of a date as the reconciliations write it.
QString periodOf(const QDate& d) { return d.toString(QStringLiteral("MM-yyyy")); }

} // namespace

// Each helper wraps one stored procedure call or query. Procedures report through a status text
// that the tests compare with an empty string for success and with the exact or partial message
// for a refusal.
class Reconciliations : public CompanyDbTest {
protected:
    // Runs the statement through db() and keeps only its status message, so a call that succeeds
    // yields "".
    QString run(const QString& text) { return statusOf(db(text)); }
    QVariant value(const QString& statement)
    {
        // Goes through sql() rather than db(), so this reads the tables directly instead of
        // calling a procedure.
        const cdb::Result r = sql(statement);
        // With no rows this gives a null QVariant, whose toLongLong() is 0. A lookup of a missing
        // reconciliation therefore yields id 0 rather than failing.
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }
    // Option '01' creates a reconciliation. The account goes in as text so the tests can pass ids
    // like "99" or "0", and the period is quoted as given, so an empty or malformed period reaches
    // the procedure unchanged.
    QString create(const QString& account, const QString& period, const QString& user = "demo")
    {
        return run(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion = '01', @IdBancoCuenta=%1,@Periodo='%2', @IdUsuario='%3'")
                       .arg(account, period, user));
    }
    qint64 idOf(int account, const QString& period)
    {
        // The pair of account and period identifies one reconciliation, which the creation test
        // relies on when it refuses a second one for a taken period.
        return value(QStringLiteral("SELECT IdConciliacion FROM BancosConciliaciones WHERE IdBancoCuenta = %1 AND Periodo = '%2'").arg(account).arg(period))
            .toLongLong();
    }
    QString markCall(const char* option, qint64 movement, qint64 reconciliation)
    {
        // The option is formatted first and the numbers by separate arg() calls, because the
        // multi-argument arg() takes only strings.
        return run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='%1',@IdTabla=%2,@IdConciliacion=%3,@IdUsuario='demo'")
                       .arg(QString::fromLatin1(option))
                       .arg(movement)
                       .arg(reconciliation));
    }
    // Option '12' marks a movement as reconciled in the given reconciliation, and option '13'
    // below removes that mark.
    QString mark(qint64 movement, qint64 reconciliation) { return markCall("12", movement, reconciliation); }
    QString unmark(qint64 movement, qint64 reconciliation) { return markCall("13", movement, reconciliation); }
    QString lifecycle(const char* option, qint64 reconciliation, const QString& user = "demo")
    {
        // Option '03' closes, '04' reopens and '06' deletes, as the lifecycle test shows. The user
        // is passed through because the right to close and reopen is checked per user.
        return run(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='%1', @IdUsuario='%2', @IdConciliacion=%3")
                       .arg(QString::fromLatin1(option), user)
                       .arg(reconciliation));
    }
    // Where a movement is marked: "" when nowhere, else "<reconciliation>/<Conciliado>/<rows of the detail>".
    QString markOf(qint64 movement)
    {
        // The movement must exist, since its first row is read below without a check.
        const cdb::Result r = sql(QStringLiteral("SELECT IdConciliacion, Conciliado FROM BancosMovimientos WHERE IdTabla = %1").arg(movement));
        const qint64 rows = value(QStringLiteral("SELECT COUNT(*) FROM BancosConciliacionesDet WHERE IdMovimiento = %1").arg(movement)).toLongLong();
        // Empty only when all three sources agree the movement is unmarked. Any disagreement, such
        // as Conciliado 'S' with no detail row, still prints, for example as "/S/0", so it cannot
        // pass as unmarked.
        if (r.rows[0][0].isNull() && rows == 0 && r.rows[0][1].toString() == u"N")
            return QString();
        // A movement marked once in reconciliation 17 prints as "17/S/1". A second detail row
        // would show as "17/S/2".
        return QStringLiteral("%1/%2/%3").arg(r.rows[0][0].toString(), r.rows[0][1].toString()).arg(rows);
    }
    // A movement written straight into the company: kind from its type (1 deposit, 2 check, 4 debit note).
    qint64 movement(int account, int type, qint64 number, const QDate& date, const QString& total, const QString& state = "R")
    {
        // Ids count up from 900001 in each test, because gtest builds a fresh fixture, and so a
        // fresh made_, for every test.
        const qint64 id = 900000 + (++made_);
        // Valor and Total both take %6, since arg() fills every occurrence of the lowest
        // placeholder left. The amount is stored scaled by 10000 and rounded, so "300.25" becomes
        // 3002500. Estado defaults to 'R', while 'P' and 'A' are refused later as not applied and
        // as void.
        sql(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Valor, Total, Estado, "
                           "NombreChequeCuenta) VALUES (%1, %2, %3, %4, '%5', 'GTQ', %6, %6, '%7', %8)")
                .arg(id)
                .arg(type)
                .arg(account)
                .arg(number)
                .arg(date.toString(Qt::ISODate))
                .arg(qint64(std::llround(total.toDouble() * 10000)))
                .arg(state)
                .arg(type == 2 ? QStringLiteral("'Proveedor %1'").arg(number) : QStringLiteral("NULL")));
        return id;
    }
    // A new quetzal account of its own (6), at the bank BCI that has none.
    void ownAccount()
    {
        // BCI has no accounts in the demo data, as the first test checks, so account 6 starts with
        // no movements or reconciliations. The expected lists then hold only what each test
        // inserts.
        sql("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Activa) "
            "VALUES (6, 'BCI', '77-000001-3', 'Cuenta de Pruebas', 'GTQ', '1101002', 'S')");
    }
    int made_ = 0;
    // Built from cdb::today(), so every period in these tests follows the clock: lastMonth is the
    // first day of the previous month, and periodOf gives it as "MM-yyyy".
    const QDate firstOfMonth{cdb::today().year(), cdb::today().month(), 1};
    const QDate lastMonth = firstOfMonth.addMonths(-1);
};

TEST_P(Reconciliations, BanksAndTheirAccountsForTheList)
{
    // Option '17' lists the banks for a selection list. The codes come out in the order of the
    // bank names, not of the codes.
    const cdb::Result banks = db("Exec cdxGetBancosCatalogo @Opcion='17'");
    EXPECT_EQ(banks.columns, QStringList({"Banco", "Codigo"}));
    EXPECT_EQ(column(banks, "Codigo"), QStringList({"BIN", "BCI", "BDR", "BPA"})); // by name
    // Option '18' lists one bank's accounts as "number - name" with their IdTabla. BCI, which has
    // none, yields no rows at all.
    const cdb::Result accounts = db("Exec cdxGetBancosCatalogo @Opcion='18', @IdBanco='BPA'");
    EXPECT_EQ(accounts.columns, QStringList({"Cuenta", "IdTabla"}));
    EXPECT_EQ(column(accounts, "Cuenta"), QStringList({"300-004455-2 - Cuenta Monetaria Operaciones", "300-008811-9 - Cuenta Monetaria Dólares"}));
    EXPECT_EQ(column(accounts, "IdTabla"), QStringList({"3", "5"}));
    EXPECT_TRUE(db("Exec cdxGetBancosCatalogo @Opcion='18', @IdBanco='BCI'").empty());
}

TEST_P(Reconciliations, ListSelectsByBankAndAccountNewestPeriodFirst)
{
    // two periods whose texts sort the other way round, long before the demo's
    ASSERT_EQ(create("4", "12-2001"), "");
    ASSERT_EQ(create("4", "01-2002"), "");
    const struct {
        const char* bank;
        int account;
        int rows;
    } cases[] = {{"", 0, 16}, {"BIN", 0, 6}, {"BIN", 2, 3}, {"BPA", 3, 3}, {"BDR", 0, 5}, {"XYZ", 0, 0}, {"", 5, 2}};
    for (const auto& c : cases) {
        const cdb::Result r = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='01', @IdBanco='%1', @IdCuenta=%2").arg(c.bank).arg(c.account));
        EXPECT_EQ(int(r.rows.size()), c.rows) << c.bank << " " << c.account;
        EXPECT_EQ(r.columns, QStringList({"IdConciliacion", "Banco", "Cuenta", "Moneda", "Periodo", "Estado"}));
    }
    const cdb::Result bdr = db("Exec cdxGetBancosConciliaciones @Opcion='01', @IdBanco='BDR', @IdCuenta=0");
    const QDate m1 = lastMonth, m2 = lastMonth.addMonths(-1), m3 = lastMonth.addMonths(-2);
    // Ordered by year and month, not by text. As text "12-2001" sorts above "01-2002" in
    // descending order, yet 01-2002 comes first.
    EXPECT_EQ(column(bdr, "Periodo"), QStringList({periodOf(m1), periodOf(m2), periodOf(m3), "01-2002", "12-2001"}));
    // 'A' is an open reconciliation and 'C' a closed one. Of the demo's three BDR months only last
    // month's is still open.
    EXPECT_EQ(column(bdr, "Estado"), QStringList({"A", "C", "C", "A", "A"}));
    EXPECT_EQ(bdr.first(u"Cuenta").toString(), "3-445-00987-0");
    EXPECT_EQ(bdr.first(u"Moneda").toString(), "Quetzales");
    EXPECT_EQ(bdr.first(u"Banco").toString(), "Banco de Desarrollo Rural");
}

TEST_P(Reconciliations, CreatingRefusesWhatIsNotOneOpenPeriodOfAnActiveAccount)
{
    // Deactivating account 5 makes it fail the same way as accounts 99 and 0, which do not exist.
    sql("UPDATE BancosCuentas SET Activa = 'N' WHERE IdTabla = 5");
    const char* const badPeriod = "El periodo debe tener la forma MM-AAAA.";
    const char* const badAccount = "La cuenta bancaria no existe o no está activa.";
    // The demo already holds last month's reconciliation for account 4, so this period is taken.
    const QString taken = periodOf(lastMonth);
    const struct {
        const char* account;
        QString period;
        QString error;
    } cases[] = {
        {"99", "03-2025", QString::fromUtf8(badAccount)},
        {"5", "03-2025", QString::fromUtf8(badAccount)},
        {"0", "03-2025", QString::fromUtf8(badAccount)},
        {"4", "3-2025", QString::fromUtf8(badPeriod)},
        {"4", "00-2025", QString::fromUtf8(badPeriod)},
        {"4", "13-2025", QString::fromUtf8(badPeriod)},
        {"4", "01-1999", QString::fromUtf8(badPeriod)},
        {"4", "01-2201", QString::fromUtf8(badPeriod)},
        {"4", "01/2025", QString::fromUtf8(badPeriod)},
        {"4", "__-____", QString::fromUtf8(badPeriod)},
        {"4", "", QString::fromUtf8(badPeriod)},
        {"4", taken, QString::fromUtf8("Ya existe una conciliación de esta cuenta para el periodo %1.").arg(taken)},
        {"4", "01-2000", ""},
        {"4", "12-2200", ""},
    };
    // The accepted bounds show the rule: two-digit months 01 to 12 and years 2000 to 2200. So
    // 01-1999 and 01-2201 are refused, while 01-2000 and 12-2200 are created.
    for (const auto& c : cases)
        EXPECT_EQ(create(c.account, c.period), c.error) << c.account << " " << c.period.toStdString();
    // A new reconciliation starts open with a statement balance of 0 and records the creating
    // user.
    const cdb::Result made = sql("SELECT Estado, SaldoInicial, IdUsuarioCrea FROM BancosConciliaciones WHERE IdBancoCuenta = 4 AND Periodo = '12-2200'");
    ASSERT_EQ(made.rows.size(), 1u);
    EXPECT_EQ(made.rows[0][0].toString(), "A");
    EXPECT_EQ(made.rows[0][1].toLongLong(), 0);
    EXPECT_EQ(made.rows[0][2].toString(), "demo");
    // Five means the three demo reconciliations of account 4 plus the two accepted here. No
    // refused case left a row behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosConciliaciones WHERE IdBancoCuenta = 4").toInt(), 5);
}

TEST_P(Reconciliations, MarksFollowTheRulesOfTheCandidates)
{
    ownAccount();
    ASSERT_EQ(create("6", periodOf(lastMonth)), "");
    ASSERT_EQ(create("6", periodOf(lastMonth.addMonths(-1))), "");
    const qint64 rec = idOf(6, periodOf(lastMonth)), older = idOf(6, periodOf(lastMonth.addMonths(-1)));
    // The tenth day of last month lies inside the period. firstOfMonth is just after it, and
    // lastMonth minus 20 days falls in the month before, where elsewhere gets marked.
    const QDate day = lastMonth.addDays(9);
    const qint64 deposit = movement(6, 1, 501, day, "500");
    const qint64 pending = movement(6, 1, 502, day, "80", "P");
    const qint64 voided = movement(6, 1, 503, day, "90", "A");
    const qint64 later = movement(6, 2, 504, firstOfMonth, "70");
    const qint64 elsewhere = movement(6, 2, 505, lastMonth.addDays(-20), "60");
    const qint64 otherAccount = movement(4, 1, 506, day, "50");
    // Marked in the older reconciliation first, so marking it in rec must be refused as already
    // reconciled elsewhere.
    ASSERT_EQ(mark(elsewhere, older), "");
    const QString closedCase = QString::fromUtf8("La conciliación está cerrada.");
    const struct {
        qint64 movement;
        qint64 reconciliation;
        const char* error;
    } refused[] = {
        {deposit, 99999, "La conciliación 99999 no existe."},
        {otherAccount, rec, "no es de la cuenta de esta conciliación"},
        {pending, rec, "no está aplicado"},
        {voided, rec, "está anulado"},
        {later, rec, "es posterior al periodo"},
        {elsewhere, rec, "ya está conciliado en el periodo"},
        {424242, rec, "no existe"},
    };
    for (const auto& c : refused) {
        const QString e = mark(c.movement, c.reconciliation);
        EXPECT_TRUE(e.contains(QString::fromUtf8(c.error))) << e.toStdString();
        // 424242 has no row for markOf to read, and elsewhere is expected to stay marked, so both
        // are checked apart.
        if (c.movement != 424242 && c.movement != elsewhere) {
            EXPECT_EQ(markOf(c.movement), "");
        }
    }
    EXPECT_EQ(markOf(elsewhere), QStringLiteral("%1/S/1").arg(older));

    // marking twice changes nothing; unmarking what is not marked here changes nothing
    EXPECT_EQ(mark(deposit, rec), "");
    EXPECT_EQ(mark(deposit, rec), "");
    EXPECT_EQ(markOf(deposit), QStringLiteral("%1/S/1").arg(rec));
    // Unmarking from rec a movement marked in another reconciliation reports success yet keeps its
    // mark in older.
    EXPECT_EQ(unmark(elsewhere, rec), "");
    EXPECT_EQ(markOf(elsewhere), QStringLiteral("%1/S/1").arg(older));

    // a closed reconciliation changes nothing, neither marks nor balance
    ASSERT_EQ(lifecycle("03", rec), "");
    EXPECT_EQ(unmark(deposit, rec), closedCase);
    EXPECT_EQ(mark(elsewhere, rec), closedCase);
    EXPECT_EQ(run(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='02', @IdUsuario='demo', @IdConciliacion=%1, @SaldoInicial=10").arg(rec)),
              closedCase);
    EXPECT_EQ(markOf(deposit), QStringLiteral("%1/S/1").arg(rec));
    ASSERT_EQ(lifecycle("04", rec), "");
    // After reopening, the unmark clears all three traces at once: the reconciliation id,
    // Conciliado and the detail row.
    EXPECT_EQ(unmark(deposit, rec), "");
    EXPECT_EQ(markOf(deposit), "");
}

TEST_P(Reconciliations, WorksheetListsTheCandidatesMarkedOrNot)
{
    ownAccount();
    ASSERT_EQ(create("6", periodOf(lastMonth)), "");
    const qint64 rec = idOf(6, periodOf(lastMonth));
    const qint64 check = movement(6, 2, 1201, lastMonth.addDays(4), "300.25");
    const qint64 deposit = movement(6, 1, 77, lastMonth.addDays(4), "500");
    const qint64 carried = movement(6, 4, 5, lastMonth.addDays(-3), "20");
    movement(6, 1, 78, firstOfMonth, "1");         // after the period
    movement(6, 1, 79, lastMonth.addDays(2), "2", "P"); // pending
    ASSERT_EQ(mark(deposit, rec), "");
    const cdb::Result all = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='03',@IdConciliacion=%1").arg(rec));
    EXPECT_EQ(all.columns, QStringList({"IdTabla", "Conciliado", "Transaccion", "Numero", "Fecha", "NombreChequeCuenta", "Valor", "Observaciones"}));
    // Sorted by date, then number: carried, three days before the period, comes first. The
    // deposit, number 77, precedes the check, number 1201, on the same day.
    EXPECT_EQ(column(all, "IdTabla"), QStringList({QString::number(carried), QString::number(deposit), QString::number(check)})); // date, number
    EXPECT_EQ(column(all, "Conciliado"), QStringList({"N", "S", "N"}));
    EXPECT_EQ(column(all, "Transaccion"), QStringList({QString::fromUtf8("Nota de Débito"), QString::fromUtf8("Depósito"), "Cheque"}));
    EXPECT_EQ(column(all, "NombreChequeCuenta"), QStringList({"", "", "Proveedor 1201"}));
    // Valor comes back in currency units, 300.25, not as the stored 3002500.
    EXPECT_DOUBLE_EQ(all.rows[2][all.column(u"Valor")].toDouble(), 300.25);
    EXPECT_EQ(all.rows[0][all.column(u"Fecha")].toDate(), lastMonth.addDays(-3));
    // Option '04' is the worksheet restricted to one transaction type. Type 2 leaves only the
    // check.
    const cdb::Result checks = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='04',@IdTipoTransaccion=2,@IdConciliacion=%1").arg(rec));
    EXPECT_EQ(column(checks, "IdTabla"), QStringList({QString::number(check)}));
    // Option '02' gives the header: bank name, account number and currency in one text, plus the
    // statement balance still at 0.
    const cdb::Result head = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion = '02', @IdConciliacion=%1").arg(rec));
    EXPECT_EQ(head.first(u"BancoCuenta").toString(), "Banco de Crédito Internacional - 77-000001-3 GTQ");
    EXPECT_DOUBLE_EQ(head.first(u"SaldoInicial").toDouble(), 0);
}

TEST_P(Reconciliations, SummaryGoesFromTheStatementToTheBooks)
{
    ownAccount();
    ASSERT_EQ(create("6", periodOf(lastMonth)), "");
    const qint64 rec = idOf(6, periodOf(lastMonth));
    const QDate d = lastMonth.addDays(2);
    // Only this deposit gets marked. The after-period check and the void deposit are never
    // candidates, so they must not reach the summary.
    const qint64 onStatement = movement(6, 1, 10, d, "500");
    movement(6, 1, 11, d.addDays(3), "250.50");  // deposit in transit
    movement(6, 2, 12, d.addDays(1), "300.25");  // outstanding check
    movement(6, 2, 13, d.addDays(2), "99.75");   // outstanding check
    movement(6, 4, 14, d, "20");                 // bank charge not yet booked by the bank
    movement(6, 2, 15, firstOfMonth, "100");     // after the period
    movement(6, 1, 16, d, "40", "A");            // void
    ASSERT_EQ(mark(onStatement, rec), "");
    // Option '02' of the set procedure stores the statement balance the summary starts from.
    ASSERT_EQ(run(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='02', @IdUsuario='demo', @IdConciliacion=%1, @SaldoInicial=1000").arg(rec)),
              "");

    // by hand: 1,000.00 - 300.25 - 99.75 + 250.50 - 20.00 = 830.50
    const cdb::Result s = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=%1").arg(rec));
    EXPECT_EQ(s.columns, QStringList({"SaldoInicial", "Documento", "Total", "SaldoFinal"}));
    EXPECT_EQ(column(s, "Documento"), QStringList({"Cheque", QString::fromUtf8("Depósito"), QString::fromUtf8("Nota de Débito")}));
    // Totals read as text, so whole and trailing-zero amounts print without decimals, as "-400"
    // and "250.5".
    EXPECT_EQ(column(s, "Total"), QStringList({"-400", "250.5", "-20"}));
    EXPECT_EQ(column(s, "SaldoInicial"), QStringList({"1000", "1000", "1000"}));
    EXPECT_EQ(column(s, "SaldoFinal"), QStringList({"830.5", "830.5", "830.5"}));

    // the documents add up to the summary, kind by kind, signed
    const cdb::Result docs = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='07', @IdConciliacion=%1").arg(rec));
    EXPECT_EQ(docs.columns, QStringList({"Documento", "Fecha", "Numero", "Total", "NombreChequeCuenta", "Observaciones", "REPORTDATE"}));
    EXPECT_EQ(column(docs, "Numero"), QStringList({"12", "13", "11", "14"}));
    EXPECT_EQ(column(docs, "Total"), QStringList({"-300.25", "-99.75", "250.5", "-20"}));
    EXPECT_EQ(docs.rows[0][docs.column(u"REPORTDATE")].typeId(), QMetaType::QDateTime);
    // Option '06' gives the account's currency sign, "Q" for GTQ.
    EXPECT_EQ(db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='06', @IdConciliacion=%1").arg(rec)).first(u"Signo").toString(), "Q");

    // with nothing outstanding, one row still carries both balances
    sql(QStringLiteral("UPDATE BancosMovimientos SET Conciliado = 'S', IdConciliacion = %1 WHERE IdBancoCuenta = 6").arg(rec));
    const cdb::Result none = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=%1").arg(rec));
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.first(u"Documento").toString(), "Sin documentos pendientes");
    EXPECT_DOUBLE_EQ(none.first(u"Total").toDouble(), 0);
    EXPECT_DOUBLE_EQ(none.first(u"SaldoInicial").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(none.first(u"SaldoFinal").toDouble(), 1000);
    // With nothing outstanding the document list is empty, while the summary above still returns
    // one row.
    EXPECT_TRUE(db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='07', @IdConciliacion=%1").arg(rec)).empty());

    // a negative statement balance (an overdraft) is kept
    ASSERT_EQ(run(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='02', @IdUsuario='demo', @IdConciliacion=%1, @SaldoInicial=-12.5").arg(rec)),
              "");
    EXPECT_DOUBLE_EQ(db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=%1").arg(rec)).first(u"SaldoFinal").toDouble(),
                     -12.5);
}

TEST_P(Reconciliations, DemoSummaryEqualsTheBooks)
{
    // the open reconciliation of last month, on every demo account that has one: the book balance
    // is the sum of the applied movements up to the period's end
    for (int account = 1; account <= 4; ++account) {
        // Accounts 1 to 4 each have an open reconciliation for last month. Account 5 has none, as
        // a later test shows.
        const qint64 rec = idOf(account, periodOf(lastMonth));
        const cdb::Result s = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=%1").arg(rec));
        // Credits, Tipo 'C', add and other kinds subtract. The sum is divided by 10000 because
        // amounts are stored scaled. The cutoff is the last day of last month: if today is 15
        // March, that is the last day of February.
        const double books =
            value(QStringLiteral("SELECT SUM(CASE WHEN t.Tipo = 'C' THEN m.Total ELSE -m.Total END) FROM BancosMovimientos m "
                                 "JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                 "WHERE m.IdBancoCuenta = %1 AND m.Estado = 'R' AND m.Fecha <= '%2'")
                      .arg(account)
                      .arg(firstOfMonth.addDays(-1).toString(Qt::ISODate)))
                .toDouble()
            / 10000.0;
        // The tolerance only absorbs floating-point error from the scaling division.
        EXPECT_NEAR(s.first(u"SaldoFinal").toDouble(), books, 0.00001) << account;
        EXPECT_GE(s.rows.size(), 1u);
    }
}

TEST_P(Reconciliations, MatchByNumberAndAmountMarksOneUnmarkedCandidate)
{
    ownAccount();
    ASSERT_EQ(create("6", periodOf(lastMonth)), "");
    const qint64 rec = idOf(6, periodOf(lastMonth));
    const qint64 check = movement(6, 2, 1201, lastMonth.addDays(4), "300.25");
    movement(6, 1, 1201, lastMonth.addDays(4), "300.25"); // same number and amount, another type
    // Option '05' of the set procedure looks for an unmarked candidate of the given type with that
    // number and amount. It returns Concilia 1 when it marks one and 0 otherwise. Any message is
    // appended after the bar.
    const auto match = [&](const QString& type, const QString& number, const QString& amount, qint64 id) {
        const cdb::Result r = db(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='05',@IdTipoTransaccion=%1,@Numero=%2,@Valor=%3,"
                                                "@IdUsuario='demo',@IdConciliacion=%4")
                                     .arg(type, number, amount)
                                     .arg(id));
        return QStringLiteral("%1|%2").arg(r.first(u"Concilia").toString(), statusOf(r));
    };
    // A cent off, another number or another type each find nothing. The type-1 movement with the
    // same number and amount never answers for type 2.
    EXPECT_EQ(match("2", "1201", "300.24", rec), "0|");
    EXPECT_EQ(match("2", "1202", "300.25", rec), "0|");
    EXPECT_EQ(match("4", "1201", "300.25", rec), "0|");
    // Number and amount go in unquoted, so "01201" and "300.250" compare as the numbers 1201 and
    // 300.25 and match the check.
    EXPECT_EQ(match("2", "01201", "300.250", rec), "1|");
    EXPECT_EQ(markOf(check), QStringLiteral("%1/S/1").arg(rec));
    EXPECT_EQ(match("2", "1201", "300.25", rec), "0|"); // already marked
    EXPECT_EQ(match("2", "1201", "300.25", 99999), QString::fromUtf8("0|La conciliación 99999 no existe."));
    ASSERT_EQ(lifecycle("03", rec), "");
    // Even the type-1 movement, still unmarked, cannot be matched once the reconciliation is
    // closed.
    EXPECT_EQ(match("1", "1201", "300.25", rec), QString::fromUtf8("0|La conciliación está cerrada."));
}

TEST_P(Reconciliations, CloseReopenAndDelete)
{
    // Account 1's reconciliation of last month is open and the one before it is closed, as the
    // delete steps below rely on.
    const qint64 open = idOf(1, periodOf(lastMonth)), closed = idOf(1, periodOf(lastMonth.addMonths(-1)));
    const struct {
        const char* option;
        qint64 id;
        const char* user;
        const char* error;
        const char* state; // afterwards
    } cases[] = {
        {"04", open, "demo", "Solo se puede abrir una conciliación cerrada.", "A"},
        {"03", open, "mlopez", "El usuario mlopez no tiene el derecho de cerrar y abrir conciliaciones (BX00).", "A"},
        {"03", open, "demo", "", "C"},
        {"03", open, "demo", "Solo se puede cerrar una conciliación abierta.", "C"},
        {"06", open, "demo", "No se puede eliminar una conciliación cerrada.", "C"},
        {"04", open, "mlopez", "El usuario mlopez no tiene el derecho de cerrar y abrir conciliaciones (BX00).", "C"},
        {"04", open, "DEMO", "", "A"},
        {"04", 99999, "demo", "La conciliación 99999 no existe.", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lifecycle(c.option, c.id, c.user), QString::fromUtf8(c.error)) << c.option << " " << c.user;
        // The missing reconciliation has no state to read, so its state is nullptr and the check
        // is skipped.
        if (c.state) {
            EXPECT_EQ(value(QStringLiteral("SELECT Estado FROM BancosConciliaciones WHERE IdConciliacion = %1").arg(c.id)).toString(), c.state);
        }
    }
    EXPECT_EQ(value(QStringLiteral("SELECT IdUsuarioModifica FROM BancosConciliaciones WHERE IdConciliacion = %1").arg(open)).toString(), "DEMO");

    // deleting an open one unmarks its movements; a closed one stays with its marks
    const qint64 marked = value(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdConciliacion = %1").arg(open)).toLongLong();
    ASSERT_GT(marked, 0);
    EXPECT_EQ(lifecycle("06", closed), QString::fromUtf8("No se puede eliminar una conciliación cerrada."));
    EXPECT_EQ(lifecycle("06", open), "");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM BancosConciliaciones WHERE IdConciliacion = %1").arg(open)).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM BancosConciliacionesDet WHERE IdConciliacion = %1").arg(open)).toInt(), 0);
    // Covers both ways a mark could survive: a movement still pointing at the deleted
    // reconciliation, or one left as 'S' with no reconciliation on account 1.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdConciliacion = %1 OR (IdBancoCuenta = 1 AND Conciliado = 'S' "
                                   "AND IdConciliacion IS NULL)")
                        .arg(open))
                  .toInt(),
              0);
    // The refused delete left the closed reconciliation's detail rows in place.
    EXPECT_GT(value(QStringLiteral("SELECT COUNT(*) FROM BancosConciliacionesDet WHERE IdConciliacion = %1").arg(closed)).toInt(), 0);
}

TEST_P(Reconciliations, DemoHasAnOpenReconciliationHalfMarkedAndClosedOnesWithMarks)
{
    const qint64 open = idOf(1, periodOf(lastMonth));
    const cdb::Result items = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='03',@IdConciliacion=%1").arg(open));
    const QStringList marks = column(items, "Conciliado");
    EXPECT_TRUE(marks.contains("S"));
    EXPECT_TRUE(marks.contains("N"));
    // At least two rows means documents are outstanding, since with none the summary has exactly
    // one row.
    EXPECT_GE(db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=%1").arg(open)).rows.size(), 2u);
    // the movements' marks and the detail rows agree
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosMovimientos m WHERE (m.Conciliado = 'S') <> (m.IdConciliacion IS NOT NULL) "
                    "OR (m.IdConciliacion IS NOT NULL AND NOT EXISTS (SELECT 1 FROM BancosConciliacionesDet d "
                    "WHERE d.IdMovimiento = m.IdTabla AND d.IdConciliacion = m.IdConciliacion))")
                  .toInt(),
              0);
    EXPECT_GT(value("SELECT COUNT(*) FROM BancosConciliacionesDet d JOIN BancosConciliaciones r ON r.IdConciliacion = d.IdConciliacion "
                    "WHERE r.Estado = 'C'")
                  .toInt(),
              0);
    // one account waits for last month's to be created, after its closed ones
    EXPECT_EQ(column(db("Exec cdxGetBancosConciliaciones @Opcion='01', @IdBanco='', @IdCuenta=5"), "Estado"), QStringList({"C", "C"}));
    EXPECT_EQ(create("5", periodOf(lastMonth)), "");
}

TEST_P(Reconciliations, ReceiptIsSettledOnceByAnAppliedCredit)
{
    // The smallest ids give one applied deposit, one applied check and one pending deposit from
    // the demo data. A missing kind would come back as id 0.
    const qint64 deposit = value("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE IdTipoTransaccion = 1 AND Estado = 'R'").toLongLong();
    const qint64 check = value("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE IdTipoTransaccion = 2 AND Estado = 'R'").toLongLong();
    const qint64 pending = value("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE IdTipoTransaccion = 1 AND Estado = 'P'").toLongLong();
    const auto settle = [&](const char* transaction, const char* customer, const char* number, qint64 movement) {
        // Option '08' settles a receipt with a bank movement. Customer and transaction are quoted,
        // while the number and the movement id go in unquoted.
        return run(QStringLiteral("Exec cdxSetCobrosRecibos @Opcion='08',@CxC_Transaccion='%1',@IdCliente='%2',@Numero=%3,@IdUsuario='demo',"
                                  "@IdMovBanco=%4")
                       .arg(QString::fromLatin1(transaction), QString::fromLatin1(customer), QString::fromLatin1(number))
                       .arg(movement));
    };
    const QString credit = QString::fromUtf8("se liquida con un movimiento de crédito aplicado");
    const struct {
        const char* transaction;
        const char* customer;
        const char* number;
        qint64 movement;
        QString error; // contained
    } cases[] = {
        {"RC", "C0003", "5999", deposit, QString::fromUtf8("No existe el recibo RC 5999.")},
        {"XX", "C0003", "5003", deposit, QString::fromUtf8("No existe el recibo XX 5003.")},
        {"RC", "C0004", "5003", deposit, QString::fromUtf8("El recibo RC 5003 es del cliente C0003, no del cliente C0004.")},
        {"RC", "C0001", "5001", deposit, QString::fromUtf8("El recibo RC 5001 ya está liquidado.")},
        {"RC", "C0003", "5003", check, credit},
        {"RC", "C0003", "5003", pending, credit},
        {"RC", "C0003", "5003", 424242, credit},
        {"RC", "c0003", "05003", deposit, ""},
        {"RC", "C0003", "5003", deposit, QString::fromUtf8("El recibo RC 5003 ya está liquidado.")},
    };
    for (const auto& c : cases) {
        const QString e = settle(c.transaction, c.customer, c.number, c.movement);
        if (c.error.isEmpty()) {
            EXPECT_EQ(e, "");
        } else {
            EXPECT_TRUE(e.contains(c.error)) << e.toStdString();
        }
    }
    // A settled receipt is 'L' and keeps the movement, the user and the time it was settled.
    const cdb::Result r = sql("SELECT Estado, IdMovimiento, IdUsuarioLiquida, FechaLiquida FROM CobrosRecibos WHERE Numero = 5003");
    EXPECT_EQ(r.rows[0][0].toString(), "L");
    EXPECT_EQ(r.rows[0][1].toLongLong(), deposit);
    EXPECT_EQ(r.rows[0][2].toString(), "demo");
    EXPECT_FALSE(r.rows[0][3].isNull());
    // Two settled receipts: 5001, already settled in the demo, and 5003 from this test.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CobrosRecibos WHERE Estado = 'L'").toInt(), 2);
    // found by an index, as the bulk load settles one receipt a row
    EXPECT_EQ(value(onPostgres() ? "SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'cobrosrecibosdocumento'"
                                 : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'CobrosRecibosDocumento'")
                  .toInt(),
              1);
}

// TEST_P tests run only once instantiated, and this line does it for the fixture. The onPostgres()
// branch above shows they meet both PostgreSQL and SQLite.
BOTH_BACKENDS(Reconciliations);
