#include "base/dbcommand.h"
#include "base/appcontext.h"
#include "base/values.h"

#include "companydb/database.h"

#include <QDir>
#include <QFileInfo>

namespace {
FailureReporter failureReporter = nullptr;
}

void setFailureReporter(FailureReporter report) { failureReporter = report; }

static void reportFailure(const QString& text)
{
    if (failureReporter)
        failureReporter(text);
    else
        qWarning("%s", qPrintable(text));
}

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
    bool beginUnit(QString* error) override { return db_->beginUnit(error); }
    bool commitUnit(QString* error) override { return db_->commitUnit(error); }
    void rollbackUnit() override { db_->rollbackUnit(); }
    void abandonUnits() override
    {
        while (db_->inUnit())
            db_->rollbackUnit();
    }

private:
    std::shared_ptr<cdb::Database> db_;
};

QString dataSource(const QString& connectionString) { return connectionPart(connectionString, u"Data Source"); }

// The open connections, innermost last. An operation's connection lives from its open to its
// own close, so a helper that opens and closes inside it (serverNow, a window created meanwhile)
// never takes the caller's connection away.
std::vector<std::shared_ptr<DbConnection>> connections;
DbCommand::Observer observer;

// The open unit of work, shared by the UnitOfWork objects open now (the outermost one owns it).
struct OpenUnit {
    std::shared_ptr<DbConnection> connection;
    QString connectionString;
    int depth = 0;              // UnitOfWork objects open
    bool transactional = false; // one transaction around the calls
    bool undone = false;        // undone before its owner ended it: nothing more is sent in it
    QStringList kept;           // errors of the command layer, shown once the unit has ended
};
OpenUnit unit;
int undoneForMessagesCount = 0;

// An error of the command layer: shown now, or once the open unit has ended.
void report(const QString& text)
{
    if (unit.depth > 0)
        unit.kept << text;
    else
        reportFailure(text);
}

} // namespace

QString connectionPart(const QString& connectionString, QStringView name)
{
    for (const QString& part : connectionString.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0 && part.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return QString();
}


std::unique_ptr<DbConnection> connectDatabase(const QString& connectionString, int timeoutSeconds, QString* error)
{
    // The company of the last connection string is kept while the pool keeps it: opening again is
    // then a pointer's check.
    static QString lastString, lastAddress, lastUser;
    static cdb::Login lastLogin;
    static std::weak_ptr<cdb::Database> lastDatabase;
    // the company acts for the user who logged in: what that user may write is checked by the database
    const QString user = appContext().userId.trimmed();
    if (connectionString == lastString && user == lastUser) {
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
    cdb::Login login = lastLogin;
    login.sessionUser = user;
    auto db = cdb::Database::open(lastAddress, error, login);
    if (!db) {
        lastString.clear();
        lastAddress.clear();
        return nullptr;
    }
    lastDatabase = db;
    lastUser = user;
    return std::make_unique<EmbeddedConnection>(std::move(db));
}

bool DbCommand::open(const QString&, int timeoutSeconds)
{
    // Every result is read whole when the command runs, whatever the cursor mode. The time-out
    // bounds connecting to a server; the company database bounds its own waits.
    if (unit.depth > 0 && unit.connectionString == appContext().connectionString) {
        connections.push_back(unit.connection); // the open unit's connection and transaction
        return true;
    }
    QString error;
    std::unique_ptr<DbConnection> connection = connectDatabase(appContext().connectionString, timeoutSeconds, &error);
    if (!connection) {
        report(error);
        return false;
    }
    connections.push_back(std::move(connection));
    return true;
}

RecordSet DbCommand::execute(const QString& text)
{
    // a number that could not be written stops the command before it is sent
    if (const QString why = refusedNumberIn(text); !why.isEmpty()) {
        reportFailure(why);
        return {};
    }
    if (observer)
        observer(text);
    if (connections.empty()) {
        report(QStringLiteral("No hay una conexión abierta con la base de datos de la empresa."));
        return {};
    }
    if (unit.depth > 0 && unit.undone && connections.back() == unit.connection) {
        // the rest of an undone unit would be kept call by call: it is not sent
        report(QStringLiteral("La operación se deshizo antes de terminar y no quedó grabada; no se envió nada más."));
        return {};
    }
    std::shared_ptr<cdb::Result> rows;
    QString error;
    if (!connections.back()->execute(text, &rows, &error)) {
        report(error);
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
        reportFailure(why);
        return {};
    }
    QString error;
    std::unique_ptr<DbConnection> connection = connectDatabase(connectionString, 0, &error);
    if (!connection) {
        report(error);
        return {};
    }
    if (observer)
        observer(text);
    std::shared_ptr<cdb::Result> rows;
    if (!connection->execute(text, &rows, &error)) {
        report(error);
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

// ------------------------------------------------------------------ units of work

UnitOfWork::UnitOfWork()
{
    if (unit.depth > 0) {
        // inside another unit: a part of it
        ++unit.depth;
        transactional_ = unit.transactional;
        ok_ = !unit.undone;
        if (unit.transactional && !unit.undone) {
            QString error;
            savepoint_ = unit.connection->beginUnit(&error);
            if (!savepoint_) {
                unit.kept << error;
                unit.undone = true;
                ok_ = false;
            }
        }
        return;
    }
    QString error;
    std::unique_ptr<DbConnection> connection = connectDatabase(appContext().connectionString, 0, &error);
    if (!connection) {
        ended_ = true;
        reportFailure(error);
        return;
    }
    std::shared_ptr<DbConnection> shared(std::move(connection));
    const bool began = shared->beginUnit(&error);
    if (!began && !error.isEmpty()) {
        ended_ = true;
        reportFailure(error);
        return;
    }
    unit = OpenUnit{};
    unit.connection = std::move(shared);
    unit.connectionString = appContext().connectionString;
    unit.depth = 1;
    unit.transactional = began;
    outermost_ = true;
    transactional_ = began;
    ok_ = true;
}

UnitOfWork::~UnitOfWork() { end(false); }

bool UnitOfWork::transactional() const { return transactional_; }

bool UnitOfWork::commit() { return end(true); }

void UnitOfWork::rollback() { end(false); }

bool UnitOfWork::active() { return unit.depth > 0; }

int UnitOfWork::undoneForMessages() { return undoneForMessagesCount; }

bool UnitOfWork::end(bool keep)
{
    if (ended_)
        return false;
    ended_ = true;
    if (!outermost_) {
        bool kept = keep && !unit.undone;
        if (savepoint_ && !unit.undone) {
            if (keep) {
                QString error;
                if (!unit.connection->commitUnit(&error)) {
                    unit.kept << error;
                    unit.undone = true;
                    kept = false;
                }
            } else {
                unit.connection->rollbackUnit();
            }
        }
        --unit.depth;
        return kept;
    }
    bool kept = keep && !unit.undone;
    if (unit.transactional && !unit.undone) {
        if (keep) {
            QString error;
            if (!unit.connection->commitUnit(&error)) {
                unit.kept << error;
                kept = false;
            }
        } else {
            unit.connection->rollbackUnit();
        }
    }
    // the unit has ended: what it kept to say is shown now
    const QStringList messages = unit.kept;
    unit = OpenUnit{};
    for (const QString& m : messages)
        reportFailure(m);
    return kept;
}

void UnitOfWork::endBeforeMessage()
{
    if (unit.depth == 0 || !unit.transactional || unit.undone)
        return;
    // A box must never wait for a click while this workstation holds the company's write lock.
    qWarning("caldora: a message was asked for while a unit of work was open; the unit was undone first");
    ++undoneForMessagesCount;
    unit.connection->abandonUnits();
    unit.undone = true;
    const QStringList messages = unit.kept;
    unit.kept.clear();
    for (const QString& m : messages)
        reportFailure(m);
}

RecordSet runStatus(const QString& command)
{
    RecordSet rs = DbCommand::run(command);
    if (rs && rs.eof()) {
        reportFailure(QStringLiteral("La base de datos no devolvió el resultado de la operación."));
        return RecordSet();
    }
    return rs;
}

bool runStatusCommand(const QString& command)
{
    const RecordSet rs = runStatus(command);
    if (!rs)
        return false;
    const QString error = rs.text(u"Error");
    if (!error.isEmpty()) {
        reportFailure(error);
        return false;
    }
    return true;
}
