/*
 * Manages the tests' PostgreSQL databases through libpq, as the cluster's administrator. A static
 * table keeps one connection per database. Each connection is reused until postgresAdminClose, or
 * until it is found broken. freshPostgresCompany first makes a demo template under an advisory
 * lock, once per template name. It then copies that template into a database named by process and
 * serial. dropPostgresCompany closes and drops such a copy.
 */
#include "support/postgres.h"
#include "companydb/clock.h"

#include "companydb/database.h"
#include "companydb/upgrade.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <libpq-fe.h>

QString testPostgres() { return qEnvironmentVariable("CALDORA_TEST_PG"); }

QString postgresAddress(const QString& database)
{
    QString a = testPostgres();
    static const QRegularExpression db(QStringLiteral("^(postgres(?:ql)?://[^/]*/)([^?]*)"));
    a.replace(db, QStringLiteral("\\1") + database);
    return a;
}

bool postgresAdmin(const QStringList& statements, QString* error) { return postgresAdminOn(QStringLiteral("postgres"), statements, error); }

// The administrator's connections, by database; they stay open until postgresAdminClose.
static QHash<QString, PGconn*>& adminConnections()
{
    static QHash<QString, PGconn*> open;
    return open;
}

void postgresAdminClose(const QString& database)
{
    if (PGconn* c = adminConnections().take(database))
        PQfinish(c);
}

QString postgresDatabase(const QString& address)
{
    static const QRegularExpression db(QStringLiteral("^postgres(?:ql)?://[^/]*/([^?]*)"));
    const auto m = db.match(address);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The administrator's open connection to one database of the cluster, or null with the message.
static PGconn* adminConnection(const QString& database, QString* error)
{
    // This is a reference into the table, so assigning c stores the connection under the name.
    PGconn*& c = adminConnections()[database];
    // A broken connection is dropped and opened anew.
    if (c && PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        c = nullptr;
    }
    if (c)
        return c;
    const QUrl url(testPostgres());
    const QUrlQuery query(url);
    // Host and port from the query string come first. Otherwise the URL's host and port are used,
    // with 5432 as the default port.
    const QByteArray host = (query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded) : url.host()).toUtf8();
    const QByteArray port = QByteArray::number(query.hasQueryItem(QStringLiteral("port")) ? query.queryItemValue(QStringLiteral("port")).toInt() : url.port(5432));
    const QByteArray name = database.toUtf8(), user = url.userName().toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "client_encoding", nullptr};
    const char* values[] = {host.constData(), port.constData(), name.constData(), user.constData(), "UTF8", nullptr};
    c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        // The failed entry is removed, so the table holds only connections that opened.
        adminConnections().remove(database);
        return nullptr;
    }
    // Notices below warning are not printed, such as those of DROP ... IF EXISTS.
    PQclear(PQexec(c, "SET client_min_messages = warning"));
    return c;
}

bool postgresAdminOn(const QString& database, const QStringList& statements, QString* error)
{
    PGconn* c = adminConnection(database, error);
    if (!c)
        return false;
    for (const QString& s : statements) {
        PGresult* r = PQexec(c, s.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(r);
        // Both status codes count as success, so a SELECT passes as well as a command.
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok && error)
            *error = s + QStringLiteral(": ") + QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!ok)
            return false;
    }
    return true;
}

static QString processTag() { return QStringLiteral("cdbt_%1").arg(QCoreApplication::applicationPid()); }

// The first value the statement answers on the maintenance database, or a null QVariant.
static QVariant postgresAdminValue(const QString& statement)
{
    PGconn* c = adminConnection(QStringLiteral("postgres"), nullptr);
    if (!c)
        return QVariant();
    PGresult* r = PQexec(c, statement.toUtf8().constData());
    QVariant v;
    // A missing row, an error or a SQL NULL all give a null QVariant, which toInt reads as 0.
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return v;
}

QString demoTemplateTag()
{
    // The tool's modification time stands for the build, so a rebuild changes the tag.
    const qint64 build = QFileInfo(QStringLiteral(CALDORA_TOOL)).lastModified().toSecsSinceEpoch();
    return QStringLiteral("%1_v%2_%3").arg(cdb::today().toString(QStringLiteral("yyyyMMdd"))).arg(cdb::currentSchemaVersion()).arg(build);
}

static QString templateName() { return QStringLiteral("cdbt_plantilla_") + demoTemplateTag(); }

// Makes the demo template on the cluster unless another test process made it already: it is made once
// per run (per day, schema version and build), and every test's company is a copy. The processes take turns
// on an advisory lock; the demo is built under another name and renamed when it is whole, so that a
// process that dies halfway leaves nothing another would copy.
static bool makePostgresTemplate(const QString& name, QString* error)
{
    static const QString lockKey = QStringLiteral("4210020");
    // The lock covers both the check and the build, so the other processes wait and then find the
    // template made.
    if (!postgresAdmin({QStringLiteral("SELECT pg_advisory_lock(%1)").arg(lockKey)}, error))
        return false;
    bool ok = true;
    if (postgresAdminValue(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1'").arg(name)).toInt() == 0) {
        const QString building = processTag() + QStringLiteral("_haciendo");
        postgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building)});
        cdb::Database::CreateOptions o;
        o.demo = true;
        o.adminPassword = QStringLiteral("admin");
        o.companyName = QStringLiteral("Distribuidora La Ceiba, S.A.");
        ok = cdb::Database::create(postgresAddress(building), o, error);
        // The creating connection is closed before the rename, because PostgreSQL does not rename
        // a database that has open connections.
        cdb::Database::close(postgresAddress(building));
        ok = ok && postgresAdmin({QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name)}, error);
        if (!ok)
            postgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building)});
    }
    postgresAdmin({QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(lockKey)});
    return ok;
}

QString freshPostgresCompany(QString* error)
{
    // `made` keeps the last template name this process made or found, so the lock is taken again
    // only when the tag changes.
    static QString made;
    static int serial = 0;
    const QString source = templateName();
    if (made != source) {
        if (!makePostgresTemplate(source, error))
            return QString();
        made = source;
    }
    // The names are the process tag with 1, 2, and so on.
    const QString name = QStringLiteral("%1_%2").arg(processTag()).arg(++serial);
    if (!postgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
                        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, source)},
                       error))
        return QString();
    return postgresAddress(name);
}

void dropPostgresCompany(const QString& address)
{
    cdb::Database::close(address);
    const QString name = postgresDatabase(address);
    if (!name.isEmpty()) {
        // The admin connection to that database is closed before the drop.
        postgresAdminClose(name);
        postgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)});
    }
}

std::string backendName(const ::testing::TestParamInfo<cdb::Backend>& info)
{
    return info.param == cdb::Backend::SQLite ? "SQLite" : "PostgreSQL";
}
