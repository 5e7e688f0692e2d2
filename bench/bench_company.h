#pragma once
// What the benchmarks share: a headless application and a fresh demo company.
#include "companydb/database.h"
#include "base/appcontext.h"

#include <QByteArray>
#include <QString>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <sqlite3.h>

// Call before the application object is made: the benchmarks need no display.
inline void benchHeadless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Creates the demo company in `dir` and points the connection at it; empty on failure (said on stderr).
inline QString benchCompany(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("bench.cbdb");
    QString e;
    cdb::Database::CreateOptions o;
    o.demo = true;
    o.adminPassword = "admin";
    if (!cdb::Database::create(path, o, &e)) {
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return QString();
    }
    appContext().connectionString = connectionStringFor(path);
    return path;
}

// A demo company on the PostgreSQL cluster of CALDORA_TEST_PG (./test.sh's, or one started with
// `source scripts/test_postgres.sh`), in a database of its own; empty when there is none.
// benchDropPostgres removes it.
inline QString benchPostgresCompany(const QString& name)
{
    QString base = qEnvironmentVariable("CALDORA_TEST_PG");
    if (base.isEmpty())
        return QString();
    QString address = base;
    address.replace(QRegularExpression(QStringLiteral("^(postgres(?:ql)?://[^/]*/)([^?]*)")), QStringLiteral("\\1") + name);
    cdb::Database::CreateOptions o;
    o.demo = true;
    o.adminPassword = "admin";
    QString e;
    if (!cdb::Database::create(address, o, &e)) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(e));
        return QString();
    }
    return address;
}

inline void benchDropPostgres(const QString& address, const QString& name)
{
    cdb::Database::close(address);
    const QUrl url(qEnvironmentVariable("CALDORA_TEST_PG"));
    const QUrlQuery query(url);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench-admin");
        db.setHostName(query.hasQueryItem("host") ? query.queryItemValue("host", QUrl::FullyDecoded) : url.host());
        db.setPort(query.hasQueryItem("port") ? query.queryItemValue("port").toInt() : url.port(5432));
        db.setDatabaseName("postgres");
        db.setUserName(url.userName());
        if (db.open())
            QSqlQuery(db).exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-admin");
}

// The address's host and port for a bare Qt connection.
inline void benchPostgresConnection(QSqlDatabase& db, const QString& address)
{
    const QUrl url(address);
    const QUrlQuery query(url);
    db.setHostName(query.hasQueryItem("host") ? query.queryItemValue("host", QUrl::FullyDecoded) : url.host());
    db.setPort(query.hasQueryItem("port") ? query.queryItemValue("port").toInt() : url.port(5432));
    db.setDatabaseName(url.path().mid(1));
    db.setUserName(url.userName());
}

// The floor: bare durable commits (WAL, synchronous FULL) of one small row each, on a file beside
// the company's, through the SQLite C API.
struct CommitFloor {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    explicit CommitFloor(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v INTEGER)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO t (v) VALUES (?)", -1, &insert, nullptr);
    }
    ~CommitFloor()
    {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    void commit(int v)
    {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(insert, 1, v);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};
