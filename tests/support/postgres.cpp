#include "support/postgres.h"
#include "companydb/clock.h"

#include "companydb/database.h"

#include <QCoreApplication>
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

QString freshPostgresCompany(QString* error)
{
    static QString templateName;
    static QDate madeOn;
    static int serial = 0;
    // the demo follows the day it is made: a run that goes past midnight makes it again
    if (templateName.isEmpty() || madeOn != cdb::today()) {
        madeOn = cdb::today();
        const QString name = processTag() + QStringLiteral("_plantilla");
        postgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)});
        cdb::Database::CreateOptions o;
        o.demo = true;
        o.adminPassword = QStringLiteral("admin");
        o.companyName = QStringLiteral("Distribuidora La Ceiba, S.A.");
        if (!cdb::Database::create(postgresAddress(name), o, error))
            return QString();
        cdb::Database::close(postgresAddress(name));
        // the template goes when the test program ends
        if (templateName.isEmpty())
            qAddPostRoutine([] { postgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(templateName)}); });
        templateName = name;
    }
    const QString name = QStringLiteral("%1_%2").arg(processTag()).arg(++serial);
    if (!postgresAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
                        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, templateName)},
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
