#include "core/dbcommand.h"
#include "core/appcontext.h"
#include "core/messages.h"
#include "core/values.h"

#include "companydb/database.h"

#include <QDir>
#include <QFileInfo>

QVariant RecordSet::value(QStringView column) const
{
    if (eof())
        return {};
    const int c = rows_->column(column);
    return c < 0 ? QVariant() : rows_->rows[row_][c];
}

QString RecordSet::text(QStringView column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return plainNumber(v.toDouble());
    return v.toString();
}

double RecordSet::number(QStringView column) const { return toNumber(value(column)); }

QDateTime RecordSet::dateTime(QStringView column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

// ------------------------------------------------------------------ drivers

namespace {

class EmbeddedConnection final : public DbConnection {
public:
    explicit EmbeddedConnection(std::shared_ptr<cdb::Database> db) : db_(std::move(db)) {}
    bool execute(const QString& text, std::shared_ptr<cdb::Result>* rows, QString* error) override
    {
        auto r = std::make_shared<cdb::Result>();
        if (!db_->execute(text, r.get(), error))
            return false;
        *rows = std::move(r);
        return true;
    }

private:
    std::shared_ptr<cdb::Database> db_;
};

// One part of a connection string ("Data Source", "User ID", ...), kept as written (blanks included).
QString connectionPart(const QString& connectionString, QStringView name)
{
    for (const QString& part : connectionString.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0 && part.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return QString();
}

QString dataSource(const QString& connectionString) { return connectionPart(connectionString, u"Data Source"); }

// The open connections, innermost last. An operation's connection lives from its open to its
// own close, so a helper that opens and closes inside it (serverNow, a window created meanwhile)
// never takes the caller's connection away.
std::vector<std::unique_ptr<DbConnection>> connections;
DbCommand::Observer observer;

} // namespace

std::unique_ptr<DbConnection> connectDatabase(const QString& connectionString, int timeoutSeconds, QString* error)
{
    // The company of the last connection string is kept while the pool keeps it: opening again is
    // then a pointer's check.
    static QString lastString, lastAddress;
    static cdb::Login lastLogin;
    static std::weak_ptr<cdb::Database> lastDatabase;
    if (connectionString == lastString) {
        if (auto db = lastDatabase.lock())
            return std::make_unique<EmbeddedConnection>(std::move(db));
    }
    if (connectionString != lastString || lastAddress.isEmpty()) {
        const QString source = dataSource(connectionString).trimmed();
        if (source.isEmpty()) {
            *error = QStringLiteral("No se indicó el servidor de la empresa.");
            return nullptr;
        }
        // the fixed database login of the connection string, unless the address names its own
        const cdb::Login login{connectionPart(connectionString, u"User ID"), connectionPart(connectionString, u"Password")};
        if (cdb::isPostgresAddress(source)) {
            lastAddress = source;
        } else if (source.endsWith(QStringLiteral(".cbdb"), Qt::CaseInsensitive)) {
            lastAddress = QFileInfo(source).isAbsolute() ? source : QDir(programFolder()).filePath(source);
        } else {
            // neither a company file nor a PostgreSQL address: a SQL Server with the company's own procedures
            return connectSqlServer(connectionString, timeoutSeconds, error);
        }
        lastString = connectionString;
        lastLogin = login;
    }
    auto db = cdb::Database::open(lastAddress, error, lastLogin);
    if (!db) {
        lastString.clear();
        lastAddress.clear();
        return nullptr;
    }
    lastDatabase = db;
    return std::make_unique<EmbeddedConnection>(std::move(db));
}

bool DbCommand::open(const QString&, int timeoutSeconds)
{
    // Every result is read whole when the command runs, whatever the cursor mode. The time-out
    // bounds connecting to a server; the company database bounds its own waits.
    QString error;
    std::unique_ptr<DbConnection> connection = connectDatabase(appContext().connectionString, timeoutSeconds, &error);
    if (!connection) {
        showError(error);
        return false;
    }
    connections.push_back(std::move(connection));
    return true;
}

RecordSet DbCommand::execute(const QString& text)
{
    // a number that could not be written stops the command before it is sent
    if (const QString why = refusedNumberIn(text); !why.isEmpty()) {
        showError(why);
        return {};
    }
    if (observer)
        observer(text);
    if (connections.empty()) {
        showError(QStringLiteral("No hay una conexión abierta con la base de datos de la empresa."));
        return {};
    }
    std::shared_ptr<cdb::Result> rows;
    QString error;
    if (!connections.back()->execute(text, &rows, &error)) {
        showError(error);
        return {};
    }
    return RecordSet(std::move(rows));
}

void DbCommand::close()
{
    if (!connections.empty())
        connections.pop_back();
}

int DbCommand::openConnections() { return int(connections.size()); }

RecordSet DbCommand::run(const QString& text)
{
    if (!open())
        return {};
    RecordSet rs = execute(text);
    close();
    return rs;
}

RecordSet DbCommand::runOn(const QString& connectionString, const QString& text)
{
    if (const QString why = refusedNumberIn(text); !why.isEmpty()) {
        showError(why);
        return {};
    }
    QString error;
    std::unique_ptr<DbConnection> connection = connectDatabase(connectionString, 0, &error);
    if (!connection) {
        showError(error);
        return {};
    }
    if (observer)
        observer(text);
    std::shared_ptr<cdb::Result> rows;
    if (!connection->execute(text, &rows, &error)) {
        showError(error);
        return {};
    }
    return RecordSet(std::move(rows));
}

DbCommand::Observer DbCommand::setObserver(Observer o)
{
    Observer previous = std::move(observer);
    observer = std::move(o);
    return previous;
}

bool runStatusCommand(const QString& command)
{
    RecordSet rs = DbCommand::run(command);
    if (!rs)
        return false;
    if (rs.eof()) {
        showError(QStringLiteral("La base de datos no devolvió el resultado de la operación."));
        return false;
    }
    const QString error = rs.text(u"Error");
    if (!error.isEmpty()) {
        showError(error);
        return false;
    }
    return true;
}
