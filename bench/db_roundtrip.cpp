// Round trips per second through the whole command layer (open, execute a one-row
// read, read it, close), beside two ceilings for the same read: a reused prepared
// statement through the SQLite C API and through Qt SQL.
#include "bench_company.h"
#include "companydb/database.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

static const char* kRead = "SELECT COUNT(*) FROM MenuPermisos p JOIN Usuarios u ON u.IdUsuario = p.IdUsuario "
                           "WHERE LOWER(p.IdUsuario) = LOWER(?) AND p.IdMenu = ? AND u.Activo = 'S'";

template <class F>
static double perSecond(F&& once, double seconds = 1.5)
{
    for (int i = 0; i < 2000; ++i)
        once(); // warm up
    QElapsedTimer t;
    t.start();
    long n = 0;
    while (t.nsecsElapsed() < qint64(seconds * 1e9)) {
        for (int i = 0; i < 1000; ++i)
            once();
        n += 1000;
    }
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

    long granted = 0;
    const double layer = perSecond([&] {
        DbCommand::open();
        RecordSet rs = DbCommand::execute("Exec cdxPermisos @USUARIO='demo', @IDMENU='BC00', @Especial=''");
        granted += long(rs.number(u"ERROR"));
        rs.close();
        DbCommand::close();
    });

    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kRead, -1, &st, nullptr);
    const double capi = perSecond([&] {
        sqlite3_bind_text(st, 1, "demo", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "BC00", -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            granted += sqlite3_column_int(st, 0);
        sqlite3_reset(st);
    });
    sqlite3_finalize(st);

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
        QSqlDatabase q = QSqlDatabase::addDatabase("QSQLITE", "bench");
        q.setDatabaseName(path);
        q.open();
        QSqlQuery query(q);
        query.setForwardOnly(true);
        query.prepare(kRead);
        qtsql = perSecond([&] {
            query.bindValue(0, QStringLiteral("demo"));
            query.bindValue(1, QStringLiteral("BC00"));
            query.exec();
            if (query.next())
                granted += query.value(0).toInt();
            query.finish();
        });
    }
    QSqlDatabase::removeDatabase("bench");

    std::printf("db_roundtrip: one-row access check (cdxPermisos), round trips per second\n");
    std::printf("  command layer (open, execute, read, close)   %10.0f /s  (%.2f us each)\n", layer, 1e6 / layer);
    std::printf("  ceiling: SQLite C API, reused statement      %10.0f /s\n", capi);
    std::printf("  ceiling: Qt SQL, reused statement            %10.0f /s\n", qtsql);
    std::printf("  for contrast: reopening SQLite per call      %10.0f /s\n", reopen);
    std::printf("  goal: at least 50000 /s through the command layer: %s\n", layer >= 50000 ? "met" : "NOT met");
    return granted > 0 ? 0 : 1;
}
