// A company whose server is a SQL Server that runs the company's own stored procedures: each
// command text goes to it unchanged, through ODBC (FreeTDS).
#include "base/dbcommand.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>

namespace {

// How long a connection may take when the caller sets no limit: nothing waits without end.
constexpr int kDefaultConnectSeconds = 10;
int g_secondMs = 1000; // the length of one of those seconds (setSqlServerSecond)

// The driver's wait for `seconds`, in its whole seconds.
int driverSeconds(int seconds)
{
    return std::max(1, int((qint64(seconds) * g_secondMs + 999) / 1000));
}


// A value in an ODBC connection string: braced, so ';' and '=' stay inside it.
QString braced(const QString& v)
{
    QString s = v;
    s.replace(u'}', QStringLiteral("}}"));
    return u'{' + s + u'}';
}

class SqlServerConnection final : public DbConnection {
public:
    SqlServerConnection(QString name, QString server) : name_(std::move(name)), server_(std::move(server)) {}
    ~SqlServerConnection() override
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

    bool execute(const QString& text, std::shared_ptr<cdb::Result>* rows, QString* error) override
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(text)) {
            *error = QStringLiteral("El servidor \"%1\" rechazó el comando: %2").arg(server_, q.lastError().text().simplified());
            return false;
        }
        // a procedure may answer row counts before its record set
        while (!q.isSelect() && q.nextResult()) {
        }
        auto r = std::make_shared<cdb::Result>();
        if (q.isSelect()) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                r->columns << rec.fieldName(i);
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < rec.count(); ++i)
                    row << q.value(i);
                r->rows.push_back(std::move(row));
            }
        }
        *rows = std::move(r);
        return true;
    }

private:
    QString name_, server_;
};

} // namespace

std::unique_ptr<DbConnection> connectSqlServer(const QString& connectionString, int timeoutSeconds, QString* error)
{
    const QString server = connectionPart(connectionString, u"Data Source").trimmed();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        *error = QStringLiteral("No se puede conectar con el servidor SQL Server \"%1\": esta estación no tiene el controlador ODBC "
                                "(paquetes libqt6sql6-odbc y tdsodbc).").arg(server);
        return nullptr;
    }
    // "host", "host,port" or "host\instance", as SQL Server writes a data source
    QString host = server;
    QString port;
    if (const qsizetype comma = host.lastIndexOf(u','); comma > 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QString odbc = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;").arg(braced(host));
    if (!port.isEmpty())
        odbc += QStringLiteral("PORT=%1;").arg(braced(port));
    else if (!host.contains(u'\\'))
        odbc += QStringLiteral("PORT=1433;");
    odbc += QStringLiteral("DATABASE=%1;UID=%2;PWD=%3;TDS_Version=7.4;ClientCharset=UTF-8;")
                .arg(braced(connectionPart(connectionString, u"Initial Catalog")), braced(connectionPart(connectionString, u"User ID")),
                     braced(connectionPart(connectionString, u"Password")));
    const int seconds = timeoutSeconds > 0 ? timeoutSeconds : kDefaultConnectSeconds;
    const QString name = QStringLiteral("mssql-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(odbc);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                                 .arg(driverSeconds(seconds))
                                 .arg(timeoutSeconds > 0 ? driverSeconds(timeoutSeconds) : 0));
        ok = db.open();
        if (!ok)
            why = db.lastError().text().simplified();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        *error = QStringLiteral("No se pudo conectar con el servidor SQL Server \"%1\" de la empresa (se esperó hasta %2 segundos). "
                                "Detalle: %3").arg(server).arg(seconds).arg(why);
        return nullptr;
    }
    return std::make_unique<SqlServerConnection>(name, server);
}

void setSqlServerSecond(int milliseconds) { g_secondMs = std::max(1, milliseconds); }
