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
        return sqlNumber(v.toDouble());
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

// "Data Source=..." of a connection string, kept as written (blanks included).
QString dataSource(const QString& connectionString)
{
    for (const QString& part : connectionString.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0 && part.left(eq).trimmed().compare(u"Data Source", Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return QString();
}

// The open connections, innermost last. An operation's connection lives from its open to its
// own close, so a helper that opens and closes inside it (serverNow, a window created meanwhile)
// never takes the caller's connection away.
std::vector<std::unique_ptr<DbConnection>> connections;
DbCommand::Observer observer;

} // namespace

std::unique_ptr<DbConnection> connectDatabase(const QString& connectionString, int, QString* error)
{
    // The resolved file of the last connection string is kept: opening is then a pool lookup.
    static QString lastString, lastPath;
    QString path;
    if (connectionString == lastString && !lastPath.isEmpty()) {
        path = lastPath;
    } else {
        const QString source = dataSource(connectionString).trimmed();
        if (!source.endsWith(QStringLiteral(".cbdb"), Qt::CaseInsensitive)) {
            *error = source.isEmpty()
                ? QStringLiteral("No se indicó el servidor de la empresa.")
                : QStringLiteral("No se puede conectar con el servidor \"%1\": esta estación trabaja con bases de datos de empresa "
                                 "en archivos (.cbdb).").arg(source);
            return nullptr;
        }
        path = QFileInfo(source).isAbsolute() ? source : QDir(programFolder()).filePath(source);
        lastString = connectionString;
        lastPath = path;
    }
    auto db = cdb::Database::open(path, error);
    if (!db) {
        lastString.clear();
        return nullptr;
    }
    return std::make_unique<EmbeddedConnection>(std::move(db));
}

bool DbCommand::open(const QString&, int timeoutSeconds)
{
    // Cursor mode and time-outs have no meaning for the embedded database: every
    // result is read whole when the command runs, and nothing waits on a network.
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
