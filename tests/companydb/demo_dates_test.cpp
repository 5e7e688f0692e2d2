// The demo company is built relative to the day it is made, and keeps what it promises on every
// date: last month's open reconciliation with outstanding documents of two kinds beside marked
// ones, the dollar account waiting for its own, pending movements of both currencies in the last 30
// days, voids, reservations held and released, a settled receipt. Made here at awkward dates given
// to it, not at whatever day the suite happens to run.
#include "companydb/database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

qint64 scalar(cdb::Database& db, const QString& statement)
{
    cdb::Result r;
    QString e;
    EXPECT_TRUE(db.sql(statement, &r, &e)) << e.toStdString() << " <- " << statement.toStdString();
    return r.rows.empty() || r.rows[0].isEmpty() ? -1 : r.rows[0][0].toLongLong();
}

} // namespace

TEST(DemoCompany, KeepsItsPromisesOnEveryDate)
{
    const QDate days[] = {{2026, 1, 1},  {2026, 1, 31}, {2026, 2, 6},   {2026, 2, 28}, {2026, 3, 1},  {2026, 3, 31},
                          {2026, 6, 6},  {2026, 10, 4}, {2026, 12, 14}, {2026, 12, 20}, {2026, 12, 31}, {2027, 1, 1},
                          {2027, 3, 1},  {2028, 2, 29}, {2028, 3, 1},  {2029, 8, 15}};
    for (const QDate& today : days) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("demo.cbdb");
        cdb::Database::CreateOptions o;
        o.demo = true;
        o.adminPassword = "admin";
        o.today = today;
        QString e;
        ASSERT_TRUE(cdb::Database::create(path, o, &e)) << e.toStdString();
        auto db = cdb::Database::open(path, &e);
        ASSERT_TRUE(db) << e.toStdString();

        const QDate first(today.year(), today.month(), 1);
        const QString lastMonth = first.addMonths(-1).toString("MM-yyyy");
        const QString monthEnd = first.addDays(-1).toString(Qt::ISODate);
        for (int account = 1; account <= 4; ++account) {
            SCOPED_TRACE(account);
            const qint64 rec = scalar(*db, QStringLiteral("SELECT IdConciliacion FROM BancosConciliaciones WHERE IdBancoCuenta = %1 AND Periodo = '%2' "
                                                          "AND Estado = 'A'")
                                               .arg(account)
                                               .arg(lastMonth));
            ASSERT_GT(rec, 0) << "last month's reconciliation is open";
            // the summary: outstanding documents of two kinds at least
            cdb::Result r;
            ASSERT_TRUE(db->execute(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='05',@IdConciliacion=%1").arg(rec), &r, &e)) << e.toStdString();
            QSet<QString> kinds;
            for (const QVariantList& row : r.rows)
                kinds << row[r.column(u"Documento")].toString();
            EXPECT_GE(kinds.size(), 2);
            // and both colours in the worksheet: marked and unmarked candidates
            ASSERT_TRUE(db->execute(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='03',@IdConciliacion=%1").arg(rec), &r, &e)) << e.toStdString();
            QSet<QString> marks;
            for (const QVariantList& row : r.rows)
                marks << row[r.column(u"Conciliado")].toString();
            EXPECT_EQ(marks, QSet<QString>({"S", "N"}));
            // an unmarked check on the accounts that write checks (the worksheet's load by type)
            if (account <= 3)
                EXPECT_GT(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdBancoCuenta = %1 AND IdTipoTransaccion = 2 "
                                                     "AND Estado = 'R' AND Conciliado = 'N' AND Fecha <= '%2'")
                                          .arg(account)
                                          .arg(monthEnd)),
                          0);
        }
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM BancosConciliaciones WHERE IdBancoCuenta = 5 AND Periodo = '%1'").arg(lastMonth)), 0)
            << "the dollar account of Banco del Pacífico waits for last month's";
        const QString since = today.addDays(-30).toString(Qt::ISODate);
        for (const char* currency : {"GTQ", "USD"})
            EXPECT_GT(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos m JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta "
                                                 "WHERE m.Estado = 'P' AND a.IdMoneda = '%1' AND m.Fecha >= '%2'")
                                      .arg(currency)
                                      .arg(since)),
                      0)
                << currency << " pending in the last 30 days";
        EXPECT_GT(scalar(*db, "SELECT COUNT(*) FROM BancosMovimientos WHERE Estado = 'A'"), 0) << "voids";
        EXPECT_GT(scalar(*db, "SELECT COUNT(*) FROM BancosReservas r JOIN BancosMovimientos m ON m.IdTabla = r.IdMovimiento "
                              "WHERE r.Estado = 'R' AND m.IdMoneda = 'GTQ'"),
                  0);
        EXPECT_GT(scalar(*db, "SELECT COUNT(*) FROM BancosReservas r JOIN BancosMovimientos m ON m.IdTabla = r.IdMovimiento "
                              "WHERE r.Estado = 'R' AND m.IdMoneda = 'USD'"),
                  0);
        EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM BancosReservas WHERE Estado = 'L'"), 1);
        EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM CobrosRecibos WHERE Estado = 'L'"), 1);
        EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM BancosMovimientos WHERE IdTabla = 63534 AND Estado = 'R'"), 1);
        db.reset();
        cdb::Database::closeAll();
    }
}
