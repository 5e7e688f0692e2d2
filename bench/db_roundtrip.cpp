// Round trips per second through the whole command layer (open, execute a one-row
// read, read it, close), beside two ceilings for the same read: a reused prepared
// statement through the SQLite C API and through Qt SQL. Then what durable commits cost
// (a writing call on the file, and a bare write with synchronous FULL and NORMAL), and the
// same read on PostgreSQL over its local socket beside a bare prepared statement through
// Qt's PostgreSQL driver and through libpq, which the company database uses (when CALDORA_TEST_PG
// names a cluster: source scripts/test_postgres.sh).
#include "bench_company.h"
#include "companydb/database.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <libpq-fe.h>
#include <sqlite3.h>

// The read every ceiling runs. Its two positional placeholders take the user and the menu. libpq
// wants numbered placeholders, so the PostgreSQL measurement rewrites this text before it prepares
// it.
static const char* kRead = "SELECT COUNT(*) FROM MenuPermisos p JOIN Usuarios u ON u.IdUsuario = p.IdUsuario "
                           "WHERE LOWER(p.IdUsuario) = LOWER(?) AND p.IdMenu = ? AND u.Activo = 'S'";

// This process's CPU time in seconds: on a busy machine it says what a round trip costs better than
// the clock on the wall does.
static double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Whole seconds plus scaled nanoseconds: 2 s and 500,000,000 ns give 2.5.
    return ts.tv_sec + ts.tv_nsec / 1e9;
}
static double lastCpuRate = 0; // round trips per CPU second of the last measurement

// Runs `once` 2,000 times without timing it. Then it runs batches of 1,000 until the wall clock
// passes `seconds`. It returns calls per wall second and leaves calls per CPU second in
// lastCpuRate.
template <class F>
static double perSecond(F&& once, double seconds = 1.5)
{
    for (int i = 0; i < 2000; ++i)
        once(); // warm up
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    long n = 0;
    // The clock is read only between batches, so its own cost stays out of each call. The count is
    // always a multiple of 1,000, and a run may go past `seconds`. The final division uses the
    // true elapsed time, so 6,000 calls in 1.6 s give 3,750 /s.
    while (t.nsecsElapsed() < qint64(seconds * 1e9)) {
        for (int i = 0; i < 1000; ++i)
            once();
        n += 1000;
    }
    // The max keeps a zero CPU difference from dividing by zero.
    lastCpuRate = n / std::max(1e-9, cpuSeconds() - cpu0);
    return n / (t.nsecsElapsed() / 1e9);
}

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = benchCompany(dir);
    if (path.isEmpty())
        return 1;

    // Adds up what every measured call returns. main exits with 1 when this stays zero, so a run
    // whose reads find nothing fails.
    long granted = 0;
    // The whole command-layer round trip is inside each call (open, execute cdxPermisos, read its
    // ERROR field, close) and is measured for the default 1.5 s.
    const double layer = perSecond([&] {
        DbCommand::open();
        RecordSet rs = DbCommand::execute("Exec cdxPermisos @USUARIO='demo', @IDMENU='BC00', @Especial=''");
        granted += long(rs.number(u"ERROR"));
        rs.close();
        DbCommand::close();
    });
    // Copied at once: the next perSecond call overwrites lastCpuRate.
    const double layerCpu = lastCpuRate;

    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing company file fails instead of becoming an
    // empty new one.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    // Prepared once and reused by every call. The bound strings are literals, so SQLITE_STATIC
    // needs no copy.
    sqlite3_prepare_v2(db, kRead, -1, &st, nullptr);
    const double capi = perSecond([&] {
        sqlite3_bind_text(st, 1, "demo", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "BC00", -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            granted += sqlite3_column_int(st, 0);
        // The reset is needed before the statement can be stepped again; without it the next step
        // would not start a new run of the read.
        sqlite3_reset(st);
    });
    sqlite3_finalize(st);
    const double capiCpu = lastCpuRate;

    // For contrast, each call opens the file, prepares, reads, finalizes and closes, over a
    // shorter half-second window.
    const double reopen = perSecond(
        [&] {
            sqlite3* d = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &d, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(d, kRead, -1, &s, nullptr);
            sqlite3_bind_text(s, 1, "demo", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, "BC00", -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW)
                granted += sqlite3_column_int(s, 0);
            sqlite3_finalize(s);
            sqlite3_close(d);
        },
        0.5);
    sqlite3_close(db);

    double qtsql = 0;
    {
        // A named connection, kept apart from Qt's default one. The braces end the QSqlDatabase
        // and the query before removeDatabase, which Qt expects once nothing uses the connection.
        QSqlDatabase q = QSqlDatabase::addDatabase("QSQLITE", "bench");
        q.setDatabaseName(path);
        q.open();
        QSqlQuery query(q);
        // Forward-only keeps Qt from holding the rows it has already passed.
        query.setForwardOnly(true);
        query.prepare(kRead);
        qtsql = perSecond([&] {
            query.bindValue(0, QStringLiteral("demo"));
            query.bindValue(1, QStringLiteral("BC00"));
            query.exec();
            if (query.next())
                granted += query.value(0).toInt();
            // finish releases the result so the next exec starts clean on the same prepared
            // statement.
            query.finish();
        });
    }
    const double qtsqlCpu = lastCpuRate;
    QSqlDatabase::removeDatabase("bench");

    // durable commits: a writing call through the command layer, and a bare write
    int flip = 0;
    // flip swaps the name between "Banco 1" and "Banco 0", so two calls in a row never write the
    // same value. A call counts toward granted only when its Error field is empty.
    const double layerWrite = perSecond(
        [&] {
            DbCommand::open();
            RecordSet rs = DbCommand::execute(QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='02', @IdBanco='BIN', @Banco='Banco %1', @IdUsuario='demo'")
                                                  .arg(++flip % 2));
            granted += rs.text(u"Error").isEmpty() ? 1 : 0;
            rs.close();
            DbCommand::close();
        },
        1.5);
    // Opens its own handle in WAL mode with the given synchronous level. Each timed call is one
    // single-row UPDATE inside its own BEGIN IMMEDIATE and COMMIT, so it is one durable commit.
    auto bareWrite = [&](const char* synchronous) {
        sqlite3* d = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &d, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(d, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(d, (QByteArray("PRAGMA synchronous = ") + synchronous).constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(d, "UPDATE Bancos SET Banco = ? WHERE IdBanco = 'BPA'", -1, &s, nullptr);
        const double r = perSecond(
            [&] {
                sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                sqlite3_bind_text(s, 1, ++flip % 2 ? "A" : "B", -1, SQLITE_STATIC);
                sqlite3_step(s);
                sqlite3_reset(s);
                sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
            },
            1.0);
        sqlite3_finalize(s);
        sqlite3_close(d);
        return r;
    };
    // The company's connections are closed before the bare writes open the file with their own
    // handles.
    cdb::Database::closeAll();
    const double bareFull = bareWrite("FULL");
    const double bareNormal = bareWrite("NORMAL");

    // the same read on PostgreSQL
    double pgLayer = 0, pgBare = 0, pgLibpq = 0;
    // The process id in the name keeps runs that happen at the same time out of each other's
    // databases.
    const QString pgName = QStringLiteral("bench_rt_%1").arg(QCoreApplication::applicationPid());
    const QString pg = benchPostgresCompany(pgName);
    // Empty when CALDORA_TEST_PG is unset or the company could not be made. The three PostgreSQL
    // figures then stay 0, and the report says the cluster was not measured.
    if (!pg.isEmpty()) {
        // Points the command layer at the PostgreSQL company, so the same cdxPermisos call now
        // runs there.
        appContext().connectionString = connectionStringFor(pg);
        pgLayer = perSecond([&] {
            DbCommand::open();
            RecordSet rs = DbCommand::execute("Exec cdxPermisos @USUARIO='demo', @IDMENU='BC00', @Especial=''");
            granted += long(rs.number(u"ERROR"));
            rs.close();
            DbCommand::close();
        });
        {
            QSqlDatabase q = QSqlDatabase::addDatabase("QPSQL", "bench-pg");
            benchPostgresConnection(q, pg);
            q.open();
            QSqlQuery query(q);
            query.prepare(kRead);
            pgBare = perSecond([&] {
                query.bindValue(0, QStringLiteral("demo"));
                query.bindValue(1, QStringLiteral("BC00"));
                query.exec();
                if (query.next())
                    granted += query.value(0).toInt();
                query.finish();
            });
        }
        QSqlDatabase::removeDatabase("bench-pg");
        {
            const QUrl url(pg);
            const QUrlQuery query(url);
            // A "host" query item, such as a socket folder, wins over the URL's host. The port
            // falls back to 5432 when neither the query nor the URL gives one.
            const QByteArray host = (query.hasQueryItem("host") ? query.queryItemValue("host", QUrl::FullyDecoded) : url.host()).toUtf8();
            const QByteArray port = QByteArray::number(query.hasQueryItem("port") ? query.queryItemValue("port").toInt() : url.port(5432));
            const QByteArray name = url.path().mid(1).toUtf8(), user = url.userName().toUtf8();
            const char* keys[] = {"host", "port", "dbname", "user", nullptr};
            const char* values[] = {host.constData(), port.constData(), name.constData(), user.constData(), nullptr};
            PGconn* c = PQconnectdbParams(keys, values, 0);
            if (PQstatus(c) == CONNECTION_OK) {
                QByteArray numbered = kRead;
                // The two positional placeholders become $1 and $2. replace returns the same
                // array, so the two calls chain.
                numbered.replace("LOWER(?)", "LOWER($1)").replace("IdMenu = ?", "IdMenu = $2");
                // Prepared once under the name "leer". PQclear frees the result the prepare
                // returns.
                PQclear(PQprepare(c, "leer", numbered.constData(), 0, nullptr));
                const char* params[] = {"demo", "BC00"};
                pgLibpq = perSecond([&] {
                    PGresult* r = PQexecPrepared(c, "leer", 2, params, nullptr, nullptr, 0);
                    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
                        granted += std::atol(PQgetvalue(r, 0, 0));
                    PQclear(r);
                });
            }
            // Called whatever the status, because PQconnectdbParams returns a connection object
            // even when it fails.
            PQfinish(c);
        }
        // Drops the benchmark's own database once every PostgreSQL measurement is done.
        benchDropPostgres(pg, pgName);
    }

    std::printf("db_roundtrip: one-row access check (cdxPermisos), round trips per second\n");
    std::printf("                                                 wall clock    per CPU second\n");
    // 1e6 divided by the rate gives microseconds per call: 50,000 /s is 20 us.
    std::printf("  command layer (open, execute, read, close)   %10.0f /s  %10.0f /s  (%.2f us of CPU each)\n", layer, layerCpu, 1e6 / layerCpu);
    std::printf("  ceiling: SQLite C API, reused statement      %10.0f /s  %10.0f /s\n", capi, capiCpu);
    std::printf("  ceiling: Qt SQL, reused statement            %10.0f /s  %10.0f /s\n", qtsql, qtsqlCpu);
    std::printf("  for contrast: reopening SQLite per call      %10.0f /s\n", reopen);
    std::printf("  goal: at least 50000 /s through the command layer: %s on the wall clock, %s per CPU second\n",
                layer >= 50000 ? "met" : "NOT met", layerCpu >= 50000 ? "met" : "NOT met");
    std::printf("durable commits on the file (WAL): writes per second\n");
    std::printf("  command layer, writing call (cdxSetBancosCatalogo 02)  %10.0f /s  (%.2f us each)\n", layerWrite, 1e6 / layerWrite);
    std::printf("  bare write, synchronous = FULL                         %10.0f /s\n", bareFull);
    // The share of speed that FULL gives up: 800 /s under FULL against 1,000 /s under NORMAL
    // prints 20%.
    std::printf("  bare write, synchronous = NORMAL                       %10.0f /s  (FULL costs %.0f%%)\n", bareNormal,
                bareNormal > 0 ? 100.0 * (1.0 - bareFull / bareNormal) : 0.0);
    if (pg.isEmpty()) {
        std::printf("PostgreSQL: not measured (no cluster: source scripts/test_postgres.sh first)\n");
    } else {
        std::printf("PostgreSQL over its local socket: the same read, round trips per second\n");
        std::printf("  command layer (open, execute, read, close)   %10.0f /s  (%.2f us each)\n", pgLayer, 1e6 / pgLayer);
        std::printf("  ceiling: Qt PostgreSQL driver, prepared      %10.0f /s\n", pgBare);
        std::printf("  ceiling: libpq, prepared statement           %10.0f /s  (the command layer is %.0f%% of it)\n", pgLibpq,
                    pgLibpq > 0 ? 100.0 * pgLayer / pgLibpq : 0.0);
        // The goal is measured against the Qt driver's figure, not libpq's: 6,000 /s against
        // 10,000 /s is met at 60%.
        std::printf("  goal: at least half the ceiling: %s (%.0f%%)\n", pgLayer * 2 >= pgBare ? "met" : "NOT met", 100.0 * pgLayer / pgBare);
    }
    // Nonzero when no read or write counted anything, so a run that measured nothing fails.
    return granted > 0 ? 0 : 1;
}
