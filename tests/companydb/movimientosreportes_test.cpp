// The rows of the movement reports in the company database: the pending movements with their
// journal lines, and the movements of an account between two dates by date or by number.
#include "support/fixtures.h"
#include "companydb/clock.h"

#include "companydb/database.h"

#include <QDate>
#include <QSet>

namespace {

const QStringList kPendingColumns{"IdTabla", "Banco",    "Cuenta",      "IdMoneda", "Descripcion", "Numero", "Fecha",     "Valor",
                                  "TasaConta", "IdCuenta", "CuentaConta", "CCosto",   "Debe",        "Haber",  "REPORTDATE"};

} // namespace

class MovementReports : public CompanyDbTest {
protected:
    QString run(const QString& text) { return statusOf(db(text)); }
    QVariant value(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }
    // The error of a call that must fail outright.
    QString failure(const QString& text)
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::Result r;
        EXPECT_FALSE(d->execute(text, &r, &e)) << text.toStdString();
        return e;
    }
    // A new pending movement made as the new-movement window makes it; its key.
    qint64 create(int account, int type, const QString& currency, qint64 number, const QString& date)
    {
        EXPECT_EQ(run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01', @IdTipoTransaccion=%1,@IdBancoCuenta=%2,@IdMoneda='%3',"
                                     "@Numero=%4,@Fecha='%5',@IdUsuario='demo'")
                          .arg(type)
                          .arg(account)
                          .arg(currency)
                          .arg(number)
                          .arg(date)),
                  "");
        return value(QStringLiteral("SELECT IdTabla FROM BancosMovimientos WHERE IdBancoCuenta = %1 AND IdTipoTransaccion = %2 AND Numero = %3")
                         .arg(account)
                         .arg(type)
                         .arg(number))
            .toLongLong();
    }
    // Rep 01/02 as the movement detail report sends it.
    cdb::Result detail(const char* option, const QString& from, const QString& to, int account, int type)
    {
        return db(QStringLiteral("Exec cdxRepBancosMovimientos @Opcion='%1', @FInicial='%2', @FFinal='%3', @IdBancoCuenta=%4,@IdTipoTransaccion=%5")
                      .arg(QLatin1String(option), from, to)
                      .arg(account)
                      .arg(type));
    }
};

TEST_P(MovementReports, EveryPendingMovementWithItsJournalLines)
{
    // a movement still without lines, and a dollar one with a line beside its bank line
    const qint64 bare = create(1, 1, "GTQ", 990001, isoToday());
    const qint64 usd = create(2, 1, "USD", 990002, isoToday());
    ASSERT_EQ(run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02', @IdTabla=%1,@vEfectivo=150,@vChequePropio=0,@vChequeOtrosLocal=0,"
                                 "@vChequeOtrosExt=0,@Valor=150,@Total=150,@Tasa=1,@TasaConta=7.8,@ValorLocal=1170,@IdUsuario='demo',"
                                 "@Observaciones='',@Tipo='C',@TipoConcilia=1")
                      .arg(usd)),
              "");
    ASSERT_EQ(run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1,@IdCuenta='5101004',@IdSucursal='01',"
                                 "@IdCentroCosto='100',@IdSeccion='A2',@Debe=0,@Haber=100")
                      .arg(usd)),
              "");

    const QDateTime asked = cdb::clockNow();
    const cdb::Result r = db("Exec cdxGetBancosMovimientos @Opcion='18'");
    EXPECT_EQ(r.columns, kPendingColumns);
    const int id = r.column(u"IdTabla");

    // every pending movement and nothing else, in key order, its lines in key order
    QList<qint64> seen;
    for (const QVariantList& row : r.rows)
        if (seen.isEmpty() || seen.back() != row[id].toLongLong())
            seen << row[id].toLongLong();
    QList<qint64> pending;
    for (const QVariantList& row : sql("SELECT IdTabla FROM BancosMovimientos WHERE Estado = 'P' ORDER BY IdTabla").rows)
        pending << row[0].toLongLong();
    EXPECT_EQ(seen, pending);
    EXPECT_GE(pending.size(), 5);
    qint64 withLines = value("SELECT COUNT(*) FROM BancosMovimientosDiario d JOIN BancosMovimientos m ON m.IdTabla = d.IdMovimiento "
                             "WHERE m.Estado = 'P'")
                           .toLongLong();
    EXPECT_EQ(qint64(r.rows.size()), withLines + 1); // the bare movement answers one row

    // the bare movement: its own columns, empty line columns
    QVariantList bareRow;
    std::vector<QVariantList> usdRows;
    for (const QVariantList& row : r.rows) {
        if (row[id].toLongLong() == bare)
            bareRow = row;
        if (row[id].toLongLong() == usd)
            usdRows.push_back(row.mid(0, 14));
    }
    ASSERT_FALSE(bareRow.isEmpty());
    EXPECT_EQ(bareRow.mid(1, 8), QVariantList({"Banco Industrial del Norte", "001-123456-7", "GTQ", "Depósito", 990001LL, cdb::today(),
                                               0.0, 1.0}));
    EXPECT_EQ(bareRow.mid(9, 3), QVariantList({"", "", ""}));
    EXPECT_TRUE(bareRow[12].isNull() && bareRow[13].isNull());

    // the dollar movement: the bank line, then the added one, amounts in quetzales at 7.8
    const QVariantList head{usd, "Banco Industrial del Norte", "001-765432-1", "USD", "Depósito", 990002LL, cdb::today(), 150.0, 7.8};
    ASSERT_EQ(usdRows.size(), 2u);
    EXPECT_EQ(usdRows[0], head + QVariantList({"1101003", "Banco Industrial del Norte - Monetaria US$", "", 1170.0, 0.0}));
    EXPECT_EQ(usdRows[1], head + QVariantList({"5101004", value("SELECT Cuenta FROM ContaCuentas WHERE IdCuenta = '5101004'"),
                                               "Oficinas Centrales / Administración / " + value("SELECT Seccion FROM ContaSecciones "
                                                                                                 "WHERE IdSeccion = 'A2'").toString(),
                                               0.0, 780.0}));

    // one moment on every row, as a date-time
    const int at = r.column(u"REPORTDATE");
    QSet<QDateTime> moments;
    for (const QVariantList& row : r.rows) {
        EXPECT_EQ(row[at].typeId(), QMetaType::QDateTime);
        moments.insert(row[at].toDateTime());
    }
    ASSERT_EQ(moments.size(), 1);
    EXPECT_LE(std::abs(moments.begin()->secsTo(asked)), 5);
}

TEST_P(MovementReports, PendingLinesReadAsTheMovementEditorReadsThem)
{
    // the journal list of the editor (Get 03) and the report agree on every pending line
    const cdb::Result r = db("Exec cdxGetBancosMovimientos @Opcion='18'");
    QSet<qint64> movements;
    for (const QVariantList& row : r.rows)
        movements.insert(row[0].toLongLong());
    double debe = 0, haber = 0;
    for (qint64 m : movements) {
        const cdb::Result j = db(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='03', @IdTabla=%1").arg(m));
        QMultiHash<QString, QVariantList> editor;
        for (const QVariantList& l : j.rows)
            editor.insert(l[j.column(u"IdCuenta")].toString(), {l[j.column(u"Cuenta")], l[j.column(u"CentroDeCosto")], l[j.column(u"Debe")],
                                                                 l[j.column(u"Haber")]});
        int lines = 0;
        for (const QVariantList& row : r.rows) {
            if (row[0].toLongLong() != m)
                continue;
            ++lines;
            EXPECT_TRUE(editor.values(row[9].toString()).contains(QVariantList({row[10], row[11], row[12], row[13]})))
                << "movement " << m << " account " << row[9].toString().toStdString();
            debe += row[12].toDouble();
            haber += row[13].toDouble();
        }
        EXPECT_EQ(lines, std::max<qsizetype>(1, j.rows.size())) << m;
    }
    EXPECT_GT(debe, 0);
    EXPECT_GT(haber, 0);
}

TEST_P(MovementReports, AnAccountsMovementsByDateOrByNumber)
{
    // on account 1 in a year of its own: numbers that sort apart as texts and as numbers, a void
    // one, one of another type, one in dollars, one on another account, one outside the range
    struct Doc {
        int account, type;
        const char* currency;
        qint64 number;
        const char* date;
        qint64 total;   // ten-thousandths, in the account's currency
        const char* state;
        const char* payee; // null: none
    };
    const Doc docs[] = {
        {1, 1, "GTQ", 100, "2031-03-05", 1000000, "R", nullptr},        // 100.00
        {1, 1, "GTQ", 9, "2031-03-05", 2500000, "P", "Caja General"},   // 250.00
        {1, 1, "GTQ", 10, "2031-03-01", 125000, "R", nullptr},          // 12.50
        {1, 1, "USD", 11, "2031-03-31", 7800000, "P", nullptr},         // 780.00 for 100.00 dollars
        {1, 1, "GTQ", 12, "2031-03-10", 9990000, "A", nullptr},         // void
        {1, 4, "GTQ", 13, "2031-03-10", 330000, "R", "Banco"},          // a debit note
        {2, 1, "USD", 14, "2031-03-10", 440000, "R", nullptr},          // another account
        {1, 1, "GTQ", 15, "2031-04-01", 550000, "R", nullptr},          // after the range
    };
    for (const Doc& d : docs) {
        const qint64 id = create(d.account, d.type, d.currency, d.number, d.date);
        sql(QStringLiteral("UPDATE BancosMovimientos SET Total = %1, Valor = %2, Estado = '%3', NombreChequeCuenta = %4, Observaciones = %5 "
                           "WHERE IdTabla = %6")
                .arg(d.total)
                .arg(QString::fromLatin1(d.currency) == u"USD" && d.account == 1 ? d.total / 78 * 10 : d.total)
                .arg(QLatin1String(d.state))
                .arg(d.payee ? "'" + QString::fromUtf8(d.payee) + "'" : QStringLiteral("NULL"))
                .arg(d.payee ? QStringLiteral("'Doc %1'").arg(d.number) : QStringLiteral("NULL"))
                .arg(id));
    }
    auto numbers = [](const cdb::Result& r) {
        QList<qint64> n;
        for (const QVariantList& row : r.rows)
            n << row[r.column(u"Numero")].toLongLong();
        return n;
    };
    const struct {
        const char* option;
        const char* from;
        const char* to;
        int account, type;
        QList<qint64> numbers;
    } cases[] = {
        {"02", "2031-03-01", "2031-03-31", 1, 0, {10, 9, 100, 13, 11}}, // by date, then number; both ends inside
        {"01", "2031-03-01", "2031-03-31", 1, 0, {9, 10, 11, 13, 100}}, // by number, as numbers
        {"01", "2031-03-01", "2031-03-31", 1, 1, {9, 10, 11, 100}},     // deposits only
        {"02", "2031-03-01", "2031-03-31", 1, 4, {13}},                 // debit notes only
        {"02", "2031-03-02", "2031-03-30", 1, 0, {9, 100, 13}},
        {"02", "2031-03-05", "2031-03-05", 1, 0, {9, 100}},             // one day
        {"02", "2031-03-31", "2031-03-01", 1, 0, {}},                   // start after end
        {"02", "2031-03-01", "2031-03-31", 0, 0, {}},                   // no account
        {"02", "2031-03-01", "2031-03-31", 2, 0, {14}},
    };
    for (const auto& c : cases) {
        const cdb::Result r = detail(c.option, c.from, c.to, c.account, c.type);
        EXPECT_EQ(r.columns, QStringList({"Fecha", "Numero", "NombreChequeCuenta", "Valor", "Observaciones", "REPORTDATE"}));
        EXPECT_EQ(numbers(r), c.numbers) << c.option << " " << c.from << " " << c.to << " " << c.account << " " << c.type;
    }

    // values: the account's amount, dates as dates, empty texts for what a document lacks
    const cdb::Result r = detail("02", "2031-03-01", "2031-03-31", 1, 0);
    ASSERT_EQ(r.rows.size(), 5u);
    EXPECT_EQ(r.rows[0].mid(0, 5), QVariantList({QDate(2031, 3, 1), 10LL, "", 12.5, ""}));
    EXPECT_EQ(r.rows[1].mid(0, 5), QVariantList({QDate(2031, 3, 5), 9LL, "Caja General", 250.0, "Doc 9"}));
    EXPECT_EQ(r.rows[4].mid(0, 5), QVariantList({QDate(2031, 3, 31), 11LL, "", 780.0, ""}));
    double total = 0;
    for (const QVariantList& row : r.rows) {
        total += row[3].toDouble();
        EXPECT_EQ(row[5].typeId(), QMetaType::QDateTime);
    }
    EXPECT_DOUBLE_EQ(total, 12.5 + 250 + 100 + 33 + 780);
}

TEST_P(MovementReports, DatesAreTakenOnlyInTheOneUnmistakableForm)
{
    // a workstation's short date could be read as another day: the call refuses it outright
    for (const char* bad : {"01/03/2031", "03/01/2031", "1-3-2031", ""}) {
        const QString e = failure(QStringLiteral("Exec cdxRepBancosMovimientos @Opcion='02', @FInicial='%1', @FFinal='2031-03-31', "
                                                 "@IdBancoCuenta=1,@IdTipoTransaccion=0")
                                      .arg(QLatin1String(bad)));
        EXPECT_TRUE(e.contains("FInicial")) << bad << ": " << e.toStdString();
    }
    EXPECT_FALSE(failure("Exec cdxRepBancosMovimientos @Opcion='01', @FInicial='2031-03-01', @FFinal='2031-03-31', @IdBancoCuenta=1").isEmpty());
}

BOTH_BACKENDS(MovementReports);
