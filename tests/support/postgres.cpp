#include "support/postgres.h"
#include "companydb/clock.h"

#include "companydb/database.h"
#include "companydb/upgrade.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

QString testPostgres() { return qEnvironmentVariable("CALDORA_TEST_PG"); }

QString postgresAddress(const QString& database)
{
    QString a = testPostgres();
    static const QRegularExpression db(QStringLiteral("^(postgres(?:ql)?://[^/]*/)([^?]*)"));
    a.replace(db, QStringLiteral("\\1") + database);
    return a;
}

bool postgresAdmin(const QStringList& statements, QString* error) { return postgresAdminOn(QStringLiteral("postgres"), statements, error); }

void postgresAdminClose(const QString& database)
{
    const QString name = QStringLiteral("pgadmin-") + database;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString postgresDatabase(const QString& address)
{
    static const QRegularExpression db(QStringLiteral("^postgres(?:ql)?://[^/]*/([^?]*)"));
    const auto m = db.match(address);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool postgresAdminOn(const QString& database, const QStringList& statements, QString* error)
{
    const QUrl url(testPostgres());
    const QUrlQuery query(url);
    const QString name = QStringLiteral("pgadmin-") + database;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name) : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isOpen()) {
            db.setHostName(query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded) : url.host());
            db.setPort(query.hasQueryItem(QStringLiteral("port")) ? query.queryItemValue(QStringLiteral("port")).toInt() : url.port(5432));
            db.setDatabaseName(database);
            db.setUserName(url.userName());
            if (!db.open()) {
                if (error)
                    *error = db.lastError().text();
                return false;
            }
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
        }
        QSqlQuery q(db);
        for (const QString& s : statements) {
            if (!q.exec(s)) {
                if (error)
                    *error = s + QStringLiteral(": ") + q.lastError().text();
                ok = false;
                break;
            }
        }
    }
    return ok;
}

static QString processTag() { return QStringLiteral("cdbt_%1").arg(QCoreApplication::applicationPid()); }

// The first value the statement answers on the maintenance database, or a null QVariant.
static QVariant postgresAdminValue(const QString& statement)
{
    if (!postgresAdmin({}))
        return QVariant();
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("pgadmin-postgres"), false));
    return q.exec(statement) && q.next() ? q.value(0) : QVariant();
}

QString demoTemplateTag()
{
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
    static QString made;
    static int serial = 0;
    const QString source = templateName();
    if (made != source) {
        if (!makePostgresTemplate(source, error))
            return QString();
        made = source;
    }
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
        postgresAdminClose(name);
        postgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)});
    }
}

std::string backendName(const ::testing::TestParamInfo<cdb::Backend>& info)
{
    return info.param == cdb::Backend::SQLite ? "SQLite" : "PostgreSQL";
}
