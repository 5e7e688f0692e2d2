#include "companydb/connection.h"
#include "companydb/schema.h"
#include "companydb/upgrade.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QUuid>
#include <cmath>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace cdb {

namespace {

int g_lockWaitMs = 10000;          // how long a writing call waits for another writer
constexpr int kAttempts = 3;       // runs of one call after a serialization failure or a lost connection

template <class T>
T* nativeHandle(const QVariant& v, const char* typeName, const char* otherName = nullptr)
{
    if (!v.isValid() || (qstrcmp(v.typeName(), typeName) != 0 && (!otherName || qstrcmp(v.typeName(), otherName) != 0)))
        return nullptr;
    return *static_cast<T* const*>(v.constData());
}

ColumnType typeFromDeclaration(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return ColumnType::Any;
    if (t == u"AMOUNT")
        return ColumnType::Amount;
    if (t == u"DATE")
        return ColumnType::Date;
    if (t == u"DATETIME" || t.startsWith(u"TIMESTAMP"))
        return ColumnType::DateTime;
    if (t.contains(u"INT"))
        return ColumnType::Integer;
    if (t.contains(u"CHAR") || t.contains(u"TEXT") || t.contains(u"CLOB"))
        return ColumnType::Text;
    if (t.contains(u"BLOB") || t == u"BYTEA")
        return ColumnType::Bytes;
    if (t.contains(u"DOUB") || t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"NUMERIC"))
        return ColumnType::Real;
    return ColumnType::Any;
}

ColumnType typeFromPostgres(const QString& typname)
{
    if (typname == u"amount")
        return ColumnType::Amount;
    if (typname == u"date")
        return ColumnType::Date;
    if (typname == u"timestamp" || typname == u"timestamptz")
        return ColumnType::DateTime;
    if (typname == u"int8" || typname == u"int4" || typname == u"int2")
        return ColumnType::Integer;
    if (typname == u"float8" || typname == u"float4" || typname == u"numeric")
        return ColumnType::Real;
    if (typname == u"bytea")
        return ColumnType::Bytes;
    return ColumnType::Text;
}

// lower() and upper() on the embedded file know every letter, as PostgreSQL's do. Plain ASCII
// texts, nearly all of them, are changed in place without leaving SQLite's own memory.
void sqliteCaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    bool ascii = true, changes = false;
    for (int i = 0; i < n && ascii; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        ascii = c < 0x80;
        changes = changes || (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'));
    }
    if (ascii && !changes) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    if (ascii) {
        char small[128];
        QByteArray big;
        char* out = n <= int(sizeof small) ? small : (big.resize(n), big.data());
        for (int i = 0; i < n; ++i) {
            const char c = text[i];
            out[i] = upper ? (c >= 'a' && c <= 'z' ? char(c - 32) : c) : (c >= 'A' && c <= 'Z' ? char(c + 32) : c);
        }
        sqlite3_result_text(ctx, out, n, SQLITE_TRANSIENT);
        return;
    }
    const QString s = QString::fromUtf8(text, n);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}
void sqliteLower(sqlite3_context* c, int n, sqlite3_value** v) { sqliteCaseFunction(c, n, v, false); }
void sqliteUpper(sqlite3_context* c, int n, sqlite3_value** v) { sqliteCaseFunction(c, n, v, true); }

// Waiting for another writer on the embedded file: try again every fraction of a millisecond at
// first, then every millisecond, until the wait is over. Short, even steps give every waiting
// workstation its turn soon, where growing sleeps would let one busy writer keep the lock.
int sqliteBusy(void*, int count)
{
    thread_local QElapsedTimer waited;
    if (count == 0)
        waited.start();
    if (waited.elapsed() >= g_lockWaitMs)
        return 0;
    QThread::usleep(count < 20 ? 200 : 1000);
    return 1;
}

QString seconds(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

QString busyMessage()
{
    return QStringLiteral("La base de datos de la empresa está ocupada: otro usuario está grabando en ella. "
                          "Se esperó %1 segundos; intente de nuevo en un momento.").arg(seconds(g_lockWaitMs));
}

// A message that quotes a value ("...") quotes at most its first 60 characters: a refusal of a
// 10 MB text is not a 10 MB message.
QString withShortQuotes(const QString& message)
{
    constexpr qsizetype kMax = 60;
    if (message.size() <= 2 * kMax)
        return message;
    QString out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = message.indexOf(u'"', pos);
        const qsizetype close = open < 0 ? -1 : message.indexOf(u'"', open + 1);
        if (close < 0) {
            out += QStringView(message).mid(pos);
            break;
        }
        out += QStringView(message).mid(pos, open + 1 - pos);
        const QStringView inside = QStringView(message).mid(open + 1, close - open - 1);
        out += inside.size() > kMax ? inside.left(kMax).toString() + QStringLiteral("…") : inside.toString();
        out += u'"';
        pos = close + 1;
    }
    return out;
}

// A libpq message in one line.
QString detailOf(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    t.replace(u'\n', u' ');
    return t.simplified();
}

} // namespace

void Connection::setLockWait(int ms) { g_lockWaitMs = ms; }
int Connection::lockWait() { return g_lockWaitMs; }

// ------------------------------------------------------------------ opening

std::unique_ptr<Connection> Connection::open(const QString& address, const Login& login, QString* error)
{
    std::unique_ptr<Connection> c;
    if (isPostgresAddress(address)) {
        PostgresAddress pg;
        if (!parsePostgresAddress(address, &pg, error))
            return nullptr;
        c.reset(new Connection(Backend::PostgreSQL));
        c->pg_ = pg;
        c->login_ = login;
        if (!pg.user.isEmpty())
            c->login_ = {pg.user, pg.password};
        PostgresAddress shown = pg;
        shown.user = c->login_.user;
        c->shown_ = shown.shown();
    } else {
        c.reset(new Connection(Backend::SQLite));
        c->shown_ = address;
    }
    c->address_ = address;
    if (!c->connect(error))
        return nullptr;
    return c;
}

Connection::Statement::~Statement()
{
    if (st)
        sqlite3_finalize(st);
}

Connection::~Connection()
{
    forgetStatements();
    if (db_.isValid())
        db_.close();
    db_ = QSqlDatabase();
    if (!connectionName_.isEmpty())
        QSqlDatabase::removeDatabase(connectionName_);
}

bool Connection::connect(QString* error)
{
    forgetStatements();
    sqliteHandle_ = nullptr;
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    connectionName_ = QStringLiteral("cdb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (dialect_.sqlite()) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db_.setDatabaseName(address_);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_lockWaitMs));
        if (!db_.open()) {
            *error = QStringLiteral("No se pudo abrir la base de datos de la empresa \"%1\": %2").arg(address_, detailOf(db_.lastError()));
            return false;
        }
        QSqlQuery q(db_);
        // durable commits: the write-ahead log is on the disk before a call answers
        for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
            if (!q.exec(QString::fromLatin1(pragma))) {
                *error = QStringLiteral("No se pudo abrir la base de datos de la empresa \"%1\": %2").arg(address_, detailOf(q.lastError()));
                return false;
            }
        }
        q.finish();
        if (sqlite3* h = nativeHandle<sqlite3>(db_.driver()->handle(), "sqlite3*")) {
            sqlite3_create_function_v2(h, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteLower, nullptr, nullptr, nullptr);
            sqlite3_create_function_v2(h, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteUpper, nullptr, nullptr, nullptr);
            sqlite3_busy_handler(h, sqliteBusy, nullptr);
            sqliteHandle_ = h;
        }
        appliedWait_ = g_lockWaitMs;
        loadColumnTypes();
        return true;
    }

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *error = QStringLiteral("Esta estación no tiene el controlador de PostgreSQL (paquete libqt6sql6-psql); "
                                "no se puede abrir %1.").arg(shown_);
        return false;
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    if (!pg_.host.isEmpty())
        db_.setHostName(pg_.host);
    if (pg_.port > 0)
        db_.setPort(pg_.port);
    db_.setDatabaseName(pg_.database);
    db_.setUserName(login_.user);
    db_.setPassword(login_.password);
    // nothing waits without end for a server that does not answer
    QString options = pg_.options.trimmed();
    if (!options.contains(QStringLiteral("connect_timeout")))
        options = QStringLiteral("connect_timeout=10 ") + options;
    db_.setConnectOptions(options.trimmed());
    if (!db_.open()) {
        const QString detail = detailOf(db_.lastError());
        const QString d = detail.toLower();
        if (d.contains(u"password authentication failed") || d.contains(u"no password supplied")
            || (d.contains(u"role") && d.contains(u"does not exist")))
            *error = QStringLiteral("El servidor PostgreSQL rechazó el usuario \"%1\" o su contraseña (%2).").arg(login_.user, shown_);
        else if (d.contains(u"database") && d.contains(u"does not exist"))
            *error = QStringLiteral("La base de datos \"%1\" no existe en el servidor PostgreSQL (%2).").arg(pg_.database, shown_);
        else if (d.contains(u"timeout"))
            *error = QStringLiteral("El servidor PostgreSQL de la empresa no respondió a tiempo (%1).").arg(shown_);
        else
            *error = QStringLiteral("No se pudo conectar con el servidor PostgreSQL de la empresa (%1): el servidor no está disponible. "
                                    "Detalle: %2").arg(shown_, detail);
        return false;
    }
    QSqlQuery q(db_);
    // a statement outside a writing call can never write; a writer waits a bounded time for another
    const QString session[] = {QStringLiteral("SET default_transaction_read_only = on"),
                               QStringLiteral("SET lock_timeout = %1").arg(g_lockWaitMs),
                               QStringLiteral("SET client_min_messages = warning")};
    for (const QString& s : session) {
        if (!q.exec(s)) {
            *error = QStringLiteral("No se pudo preparar la conexión con %1: %2").arg(shown_, detailOf(q.lastError()));
            return false;
        }
    }
    appliedWait_ = g_lockWaitMs;
    q.finish();
    loadColumnTypes();
    return true;
}

bool Connection::reopen(QString* error)
{
    inTransaction_ = false;
    return connect(error);
}

void Connection::loadColumnTypes()
{
    pgColumnTypes_.clear();
    schemaNames_.clear();
    if (dialect_.postgres()) {
        QSqlQuery q(db_);
        if (q.exec(QStringLiteral("SELECT a.attrelid, a.attnum, t.typname, a.attname, c.relname FROM pg_attribute a "
                                  "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "JOIN pg_type t ON t.oid = a.atttypid "
                                  "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v') AND a.attnum > 0 AND NOT a.attisdropped"))) {
            while (q.next()) {
                const quint64 key = (q.value(0).toULongLong() << 16) | quint64(q.value(1).toInt());
                pgColumnTypes_.insert(key, typeFromPostgres(q.value(2).toString()));
            }
        }
    }
    // the names as the schema writes them (PostgreSQL answers them in lower case)
    for (const QString& n : schemaIdentifiers())
        schemaNames_.insert(n.toLower(), n);
}

// ------------------------------------------------------------------ statements

void Connection::forgetStatements()
{
    byLiteral_.clear();
    cache_.clear();
}

Connection::Statement& Connection::statement(const QString& sql)
{
    // A statement written in the program (a literal, never freed) is found again by where its
    // text lies, without hashing it; its text is still compared.
    const bool literal = const_cast<QString&>(sql).data_ptr().d_ptr() == nullptr && !sql.isEmpty();
    if (literal) {
        const auto known = byLiteral_.find(sql.constData());
        if (known != byLiteral_.end() && known->second->sql == sql)
            return *known->second;
    }
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        if (literal)
            byLiteral_[sql.constData()] = it->second.get();
        return *it->second;
    }
    if (dialect_.postgres() && !db_.isOpen())
        throw ConnectionLost{QStringLiteral("la conexión está cerrada")};
    auto s = std::make_unique<Statement>();
    s->sql = sql;
    if (dialect_.sqlite()) {
        if (!sqliteHandle_)
            throw Failure{QStringLiteral("Error interno de la base de datos: la conexión está cerrada")};
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(sqliteHandle_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s->st, &tail);
        if (rc != SQLITE_OK) {
            const QString detail = QString::fromUtf8(sqlite3_errmsg(sqliteHandle_)).simplified();
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                throw Busy{detail};
            throw Failure{QStringLiteral("Error interno de la base de datos: %1").arg(detail)};
        }
        if (!s->st)
            throw Failure{QStringLiteral("Error interno de la base de datos: la instrucción está vacía")};
        if (tail && !QByteArray(tail).trimmed().isEmpty())
            throw Failure{QStringLiteral("Error interno de la base de datos: Unable to execute multiple statements at a time")};
        s->writes = !sqlite3_stmt_readonly(s->st);
        auto& ref = *s;
        cache_.emplace(sql, std::move(s));
        return ref;
    }
    s->q = std::make_unique<QSqlQuery>(db_);
    s->q->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!s->q->prepare(sql)) {
        const QSqlError e = s->q->lastError();
        if (!db_.isOpen())
            throw ConnectionLost{detailOf(e)};
        throw Failure{QStringLiteral("Error interno de la base de datos: %1").arg(detailOf(e))};
    }
    auto& ref = *s;
    cache_.emplace(sql, std::move(s));
    return ref;
}

void Connection::raise(const QSqlError& e, const QString& what, Access access)
{
    const QString code = e.nativeErrorCode();
    const QString detail = detailOf(e);
    if (dialect_.sqlite()) {
        if (code == u"5" || code == u"6")
            throw Busy{detail};
        if (code == u"8")
            throw Failure{QStringLiteral("La base de datos de la empresa es de solo lectura; no se puede grabar en ella.")};
        if (code == u"13")
            throw Failure{QStringLiteral("El disco de la base de datos de la empresa está lleno; no se pudo grabar.")};
        if (code == u"19")
            throw Failure{QStringLiteral("La base de datos rechazó el cambio porque rompe una regla de sus tablas: %1").arg(detail)};
        // SUM() of whole numbers past 64 bits (the procedures sum amounts in parts, see bancos::splitSum)
        if (code == u"1" && detail == u"integer overflow")
            throw Failure{QStringLiteral("Una suma está fuera del rango que la base de datos admite (números enteros de 64 bits); "
                                         "revise los montos de la empresa.")};
    } else {
        if (!db_.isOpen() || code.startsWith(u"08") || code.startsWith(u"57P"))
            throw ConnectionLost{detail};
        if (code.startsWith(u"40"))
            throw RetryCall{detail};
        if (code == u"0A000" && detail.contains(QStringLiteral("cached plan"))) {
            // another workstation changed a table under this one's prepared statements
            staleStatements_ = true;
            throw RetryCall{detail};
        }
        if (code == u"55P03")
            throw Busy{detail};
        if (code == u"25006")
            throw Failure{QStringLiteral("El procedimiento de lectura intentó grabar en la base de datos; no se permite.")};
        if (code.startsWith(u"23"))
            throw Failure{QStringLiteral("La base de datos rechazó el cambio porque rompe una regla de sus tablas: %1").arg(detail)};
        if (code == u"22001")
            throw Failure{QStringLiteral("Un texto es más largo de lo que su campo admite: %1").arg(detail)};
        if (code == u"22003")
            throw Failure{QStringLiteral("Un número está fuera del rango de su campo: %1").arg(detail)};
    }
    Q_UNUSED(access);
    throw Failure{QStringLiteral("%1: %2").arg(what, detail)};
}

// The file keeps its texts in UTF-8: converted here, SQLite need not translate them.
static int bindText(sqlite3_stmt* st, int n, const QString& t)
{
    const QByteArray utf8 = t.toUtf8();
    return sqlite3_bind_text(st, n, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Connection::raiseSqlite(int code, const QString& what, const QString& driverText, Access access)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqliteHandle_));
    raise(QSqlError(driverText, message, QSqlError::StatementError, code ? QString::number(code) : QString()), what, access);
}

// One step of a statement; an error resets it and is raised as the SQL driver would report it.
void Connection::sqliteStep(Statement& s, const QString& what, Access access)
{
    s.stepped = sqlite3_step(s.st);
    if (s.stepped == SQLITE_ROW || s.stepped == SQLITE_DONE)
        return;
    const int code = s.stepped;
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqliteHandle_));
    sqlite3_reset(s.st);
    s.stepped = SQLITE_DONE;
    raise(QSqlError(QStringLiteral("Unable to fetch row"), message, QSqlError::ConnectionError, QString::number(code)), what, access);
}

// A value as the SQL driver reads it: whole numbers as qlonglong, reals as double, text, bytes,
// and null as a null text.
QVariant Connection::sqliteValue(sqlite3_stmt* st, int i) const
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, i)));
    }
    }
}

void Connection::run(Statement& s, const QVariantList& binds, Access access)
{
    ++statementsInCall_;
    if (lazyRead_ && statementsInCall_ > 1)
        throw NeedsTransaction{};
    if (access == Access::Read && s.writes)
        throw Failure{QStringLiteral("El procedimiento de lectura intentó grabar en la base de datos; no se permite.")};
    if (s.st) {
        sqlite3_stmt* st = s.st;
        sqlite3_reset(st);
        s.stepped = SQLITE_DONE;
        if (sqlite3_bind_parameter_count(st) != binds.size())
            raise(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError), QStringLiteral("Error de la base de datos"),
                  access);
        for (int i = 0; i < binds.size(); ++i) {
            const QVariant& v = binds[i];
            const int n = i + 1;
            int rc = SQLITE_OK;
            switch (v.typeId()) {
            case QMetaType::QString: {
                const QString& t = *static_cast<const QString*>(v.constData());
                rc = t.isNull() ? sqlite3_bind_null(st, n) : bindText(st, n, t);
                break;
            }
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, n, v.toLongLong());
                break;
            case QMetaType::Int:
            case QMetaType::Bool:
                rc = sqlite3_bind_int(st, n, v.toInt());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                if (!std::isfinite(v.toDouble()))
                    throw Failure{QStringLiteral("Error interno: un número no finito no se puede grabar.")};
                rc = sqlite3_bind_double(st, n, v.toDouble());
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                if (!d.isValid()) {
                    rc = sqlite3_bind_null(st, n);
                } else {
                    const QString t = d.toString(Qt::ISODate);
                    rc = bindText(st, n, t);
                }
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                if (!dt.isValid()) {
                    rc = sqlite3_bind_null(st, n);
                } else {
                    const QString t = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
                    rc = bindText(st, n, t);
                }
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
                rc = b.isNull() ? sqlite3_bind_null(st, n) : sqlite3_bind_blob(st, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                if (v.isNull()) {
                    rc = sqlite3_bind_null(st, n);
                } else {
                    const QString t = v.toString();
                    rc = bindText(st, n, t);
                }
            }
            if (rc != SQLITE_OK)
                raiseSqlite(rc, QStringLiteral("Error de la base de datos"), QStringLiteral("Unable to bind parameters"), access);
        }
        sqliteStep(s, QStringLiteral("Error de la base de datos"), access);
        if (!s.described && sqlite3_column_count(st) > 0)
            describe(s);
        return;
    }
    QSqlQuery& q = *s.q;
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        switch (v.typeId()) {
        case QMetaType::QDate:
            q.bindValue(i, v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant());
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            q.bindValue(i, dt.isValid() ? QVariant(dt.toString(dialect_.sqlite() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss")
                                                                                : QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                        : QVariant());
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            if (!std::isfinite(v.toDouble()))
                throw Failure{QStringLiteral("Error interno: un número no finito no se puede grabar.")};
            q.bindValue(i, v);
            break;
        default:
            q.bindValue(i, v);
        }
    }
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        raise(e, QStringLiteral("Error de la base de datos"), access);
    }
    if (!s.described && q.isSelect())
        describe(s);
}

QString Connection::restoreCase(const QString& name, const QString& sql) const
{
    // a name as the statement writes it: first an alias after AS, then any word of the statement,
    // then the schema's spelling
    static const QRegularExpression word(QStringLiteral("\\b(AS\\s+)?([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    QString any;
    for (auto it = word.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (m.capturedLength(1) > 0)
            return m.captured(2);
        if (any.isEmpty())
            any = m.captured(2);
    }
    if (!any.isEmpty())
        return any;
    return schemaNames_.value(name.toLower(), name);
}

void Connection::describe(Statement& s)
{
    if (s.st) {
        const int n = sqlite3_column_count(s.st);
        s.columns.clear();
        s.types.assign(n, ColumnType::Any);
        s.exactNumeric.assign(n, false);
        for (int i = 0; i < n; ++i) {
            // the name as the SQL driver gives it: without quotes, after the last dot
            QString name = QString::fromUtf8(sqlite3_column_name(s.st, i)).remove(u'"');
            const qsizetype dot = name.lastIndexOf(u'.');
            s.columns << (dot < 0 ? name : name.mid(dot + 1));
            if (const char* decl = sqlite3_column_decltype(s.st, i))
                s.types[i] = typeFromDeclaration(QString::fromUtf8(decl));
        }
        s.described = true;
        return;
    }
    QSqlQuery& q = *s.q;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    s.columns.clear();
    s.types.assign(n, ColumnType::Any);
    s.exactNumeric.assign(n, false);
    {
        PGresult* res = nativeHandle<PGresult>(q.result()->handle(), "PGresult*", "pg_result*");
        for (int i = 0; i < n; ++i) {
            s.columns << restoreCase(rec.fieldName(i), s.sql);
            if (!res)
                continue;
            const Oid table = PQftable(res, i);
            const int col = PQftablecol(res, i);
            if (table != InvalidOid && col > 0)
                s.types[i] = pgColumnTypes_.value((quint64(table) << 16) | quint64(col), ColumnType::Any);
            if (PQftype(res, i) == 1700)
                s.exactNumeric[i] = true; // NUMERIC: what SUM() of whole numbers gives
        }
    }
    s.described = true;
}

Result Connection::rows(Statement& s)
{
    Result r;
    r.columns = s.columns;
    r.types = s.types;
    const int n = int(s.columns.size());
    if (s.st) {
        while (s.stepped == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                const QVariant v = sqliteValue(s.st, i);
                row.append(s.types[i] == ColumnType::Any ? v : normalizedValue(v, s.types[i]));
            }
            r.rows.push_back(std::move(row));
            sqliteStep(s, QStringLiteral("Error de la base de datos"), Access::Read);
        }
        sqlite3_reset(s.st);
        return r;
    }
    QSqlQuery& q = *s.q;
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (v.typeId() == QMetaType::ULongLong)
                v = QVariant(v.toLongLong());
            if (s.exactNumeric[i] && !v.isNull()) {
                const QString t = v.toString();
                bool ok = false;
                const qlonglong whole = t.contains(u'.') ? 0 : t.toLongLong(&ok);
                v = ok ? QVariant(whole) : QVariant(t.toDouble());
            }
            row.append(s.types[i] == ColumnType::Any ? v : normalizedValue(v, s.types[i]));
        }
        r.rows.push_back(std::move(row));
    }
    q.finish();
    return r;
}

QVariant Connection::firstValue(Statement& s)
{
    QVariant v;
    if (s.st) {
        if (!s.columns.isEmpty() && s.stepped == SQLITE_ROW) {
            v = sqliteValue(s.st, 0);
            if (s.types[0] != ColumnType::Any)
                v = normalizedValue(v, s.types[0]);
        }
        sqlite3_reset(s.st);
        return v;
    }
    QSqlQuery& q = *s.q;
    if (!s.columns.isEmpty() && q.next()) {
        v = q.value(0);
        if (v.typeId() == QMetaType::ULongLong)
            v = QVariant(v.toLongLong());
        if (s.exactNumeric[0] && !v.isNull()) {
            const QString t = v.toString();
            bool ok = false;
            const qlonglong whole = t.contains(u'.') ? 0 : t.toLongLong(&ok);
            v = ok ? QVariant(whole) : QVariant(t.toDouble());
        }
        if (s.types[0] != ColumnType::Any)
            v = normalizedValue(v, s.types[0]);
    }
    q.finish();
    return v;
}

int Connection::affected(Statement& s)
{
    if (s.st) {
        const int n = sqlite3_changes(sqliteHandle_);
        sqlite3_reset(s.st);
        return n;
    }
    const int n = s.q->numRowsAffected();
    s.q->finish();
    return n;
}

void Connection::direct(const QString& sql)
{
    ++statementsInCall_;
    QSqlQuery q(db_);
    if (!q.exec(sql)) {
        const QSqlError e = q.lastError();
        raise(e, QStringLiteral("Error de la base de datos [%1]").arg(sql.simplified().left(120)), Access::Write);
    }
}

QStringList Connection::tables()
{
    QStringList out;
    QSqlQuery q(db_);
    if (dialect_.sqlite())
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    else
        q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = current_schema() AND c.relkind = 'r' ORDER BY c.oid"));
    while (q.next())
        out << schemaNames_.value(q.value(0).toString().toLower(), q.value(0).toString());
    return out;
}

bool Connection::hasTable(const QString& name)
{
    for (const QString& t : tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Connection::isEmpty() { return tables().isEmpty(); }

bool Connection::answers(QString* detail)
{
    if (dialect_.sqlite())
        return true;
    if (!db_.isOpen()) {
        *detail = QStringLiteral("la conexión está cerrada");
        return false;
    }
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("SELECT 1")) && q.next())
        return true;
    *detail = detailOf(q.lastError());
    return false;
}

QString Connection::lostWhileOpening(const QString& detail) const
{
    return QStringLiteral("Se perdió la conexión con el servidor PostgreSQL de la empresa (%1) mientras se abría la empresa: "
                          "el servidor se detuvo o dejó de responder. Intente de nuevo cuando el servidor esté disponible. "
                          "Detalle: %2").arg(shown_, detail);
}

// ------------------------------------------------------------------ transactions

void Connection::begin(Access access)
{
    statementsInCall_ = 0;
    writing_ = access == Access::Write;
    if (dialect_.sqlite()) {
        // the write lock is taken now, so a call that reads and then writes never meets a
        // writer that committed in between; the busy time-out bounds the wait
        Statement& s = statement(access == Access::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        sqlite3_reset(s.st);
        sqliteStep(s, QStringLiteral("No se pudo iniciar la transacción"), access);
        sqlite3_reset(s.st);
        inTransaction_ = true;
        statementsInCall_ = 0;
        return;
    }
    QSqlQuery q(db_);
    if (appliedWait_ != g_lockWaitMs) {
        q.exec(QStringLiteral("SET lock_timeout = %1").arg(g_lockWaitMs));
        appliedWait_ = g_lockWaitMs;
    }
    auto must = [&](const QString& sql) {
        if (!q.exec(sql)) {
            const QSqlError e = q.lastError();
            raise(e, QStringLiteral("No se pudo iniciar la transacción"), access);
        }
    };
    if (access == Access::Write) {
        // one writer at a time per company, as on the embedded file: what a call numbers or checks
        // cannot change under it; readers are never held up
        must(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED READ WRITE"));
        inTransaction_ = true;
        must(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriterLock));
    } else {
        must(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    inTransaction_ = true;
    statementsInCall_ = 0;
}

void Connection::commit()
{
    if (!inTransaction_)
        return;
    if (dialect_.sqlite()) {
        Statement& s = statement(QStringLiteral("COMMIT"));
        sqlite3_reset(s.st);
        const int rc = sqlite3_step(s.st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // as the SQL driver reports it: the message without its code
            const QString message = QString::fromUtf8(sqlite3_errmsg(sqliteHandle_));
            sqlite3_reset(s.st);
            inTransaction_ = false;
            raise(QSqlError(QStringLiteral("Unable to commit transaction"), message, QSqlError::TransactionError),
                  QStringLiteral("No se pudo confirmar la transacción"), Access::Write);
        }
        sqlite3_reset(s.st);
        inTransaction_ = false;
        commits_ += writing_ ? 1 : 0;
        return;
    }
    if (!db_.commit()) {
        const QSqlError e = db_.lastError();
        inTransaction_ = false;
        raise(e, QStringLiteral("No se pudo confirmar la transacción"), Access::Write);
    }
    inTransaction_ = false;
    commits_ += writing_ ? 1 : 0;
}

void Connection::rollback()
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    if (dialect_.sqlite()) {
        for (auto& [sql, s] : cache_)
            sqlite3_reset(s->st);
        try {
            Statement& s = statement(QStringLiteral("ROLLBACK"));
            sqlite3_step(s.st);
            sqlite3_reset(s.st);
        } catch (...) {
            // nothing more to undo on a connection that cannot even prepare
        }
        return;
    }
    for (auto& [sql, s] : cache_)
        s->q->finish();
    db_.rollback();
}

static bool refusedInStatus(const Result& r)
{
    const int c = r.column(u"Error");
    if (c < 0 || r.rows.empty())
        return false;
    const QVariant& v = r.rows.front()[c];
    return v.typeId() == QMetaType::QString && !v.toString().isEmpty();
}

static Result statusFor(const StatusRow& status, const Refusal& refusal)
{
    Result r;
    r.columns = status.columns;
    QVariantList row;
    bool placed = false;
    for (const QString& c : status.columns) {
        if (!placed && c.compare(u"Error", Qt::CaseInsensitive) == 0) {
            row << withShortQuotes(refusal.message);
            placed = true;
        } else {
            row << QVariant();
        }
    }
    if (refusal.stale) {
        // the editor offers to read the record again
        r.columns << QStringLiteral("Modificado");
        row << QStringLiteral("S");
    }
    r.rows.push_back(row);
    return r;
}

// The version a writing call gave its record goes back with its answer (see Ctx::changes).
static void answerVersion(const Ctx& ctx, Result& r)
{
    const QVariant& v = ctx.answeredVersion();
    if (v.isNull() || r.column(u"Version") >= 0)
        return;
    if (r.columns.isEmpty() && r.rows.empty())
        r.rows.push_back({});
    if (!r.types.empty())
        r.types.push_back(ColumnType::Integer);
    r.columns << QStringLiteral("Version");
    for (QVariantList& row : r.rows)
        row << v;
}

bool Connection::call(Access access, const StatusRow& status, bool* severalStatements, const std::function<Result(Ctx&)>& body,
                      const Call& c, Result* result, QString* error)
{
    if (unitDepth_ > 0)
        return callInUnit(access, status, body, c, result, error);
    bool committing = false;
    const auto drawnBefore = drawn_;
    // what the call drew is forgotten with what it wrote
    auto undo = [&] {
        rollback();
        drawn_ = drawnBefore;
    };
    for (int attempt = 1;; ++attempt) {
        committing = false;
        try {
            refreshStaleStatements();
            lazyRead_ = access == Access::Read && !(severalStatements && *severalStatements);
            if (lazyRead_) {
                // one statement is consistent by itself: a reading call starts its transaction only
                // when it needs a second one (then it runs again, inside one)
                statementsInCall_ = 0;
                inTransaction_ = false;
            } else {
                begin(access);
            }
            Ctx ctx(*this, c, access);
            Result r = body(ctx);
            if (access == Access::Write && refusedInStatus(r)) {
                undo(); // a refusal never leaves half of what the call wrote behind
                *result = std::move(r);
                return true;
            }
            answerVersion(ctx, r);
            committing = true;
            commit();
            lazyRead_ = false;
            *result = std::move(r);
            return true;
        } catch (const Refusal& f) {
            undo();
            lazyRead_ = false;
            if (status.columns.isEmpty()) {
                *error = withShortQuotes(f.message);
                return false;
            }
            *result = statusFor(status, f);
            return true;
        } catch (const Failure& f) {
            undo();
            lazyRead_ = false;
            *error = withShortQuotes(f.message);
            return false;
        } catch (const NeedsTransaction&) {
            undo();
            lazyRead_ = false;
            if (severalStatements)
                *severalStatements = true;
            else
                return *error = QStringLiteral("Error interno: la lectura necesita una transacción."), false;
            --attempt;
        } catch (const Busy&) {
            undo();
            lazyRead_ = false;
            *error = busyMessage();
            return false;
        } catch (const RetryCall& r) {
            undo();
            lazyRead_ = false;
            if (attempt >= kAttempts) {
                *error = QStringLiteral("La base de datos de la empresa está muy ocupada: la operación no se pudo completar "
                                        "después de %1 intentos. Intente de nuevo. (%2)").arg(kAttempts).arg(r.detail);
                return false;
            }
            QThread::msleep(10 * attempt + QRandomGenerator::global()->bounded(20));
        } catch (const ConnectionLost& lost) {
            inTransaction_ = false;
            drawn_ = drawnBefore;
            lazyRead_ = false;
            if (committing) {
                *error = QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1) mientras se confirmaba la "
                                        "operación: no se sabe si quedó grabada. Revise antes de repetirla.").arg(shown_);
                QString ignored;
                reopen(&ignored);
                return false;
            }
            QString e;
            if (attempt >= kAttempts || !reopen(&e)) {
                *error = e.isEmpty() ? QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1). Detalle: %2")
                                           .arg(shown_, lost.detail)
                                     : QStringLiteral("Se perdió la conexión con el servidor de la base de datos. %1").arg(e);
                return false;
            }
            // nothing of the call was kept: run it again on the new connection
        }
    }
}

// ------------------------------------------------------------------ units of work

void Connection::control(const QString& sql, const QString& what)
{
    if (dialect_.sqlite()) {
        Statement& s = statement(sql);
        sqlite3_reset(s.st);
        sqliteStep(s, what, Access::Write);
        sqlite3_reset(s.st);
        return;
    }
    if (!db_.isOpen())
        throw ConnectionLost{QStringLiteral("la conexión está cerrada")};
    QSqlQuery q(db_);
    if (!q.exec(sql))
        raise(q.lastError(), what, Access::Write);
}

// The schema changed under the prepared statements (another workstation upgraded the company):
// they are prepared again, unless the company is now newer than this program.
void Connection::refreshStaleStatements()
{
    if (!staleStatements_)
        return;
    rollback();
    forgetStatements();
    loadColumnTypes();
    staleStatements_ = false;
    QString why;
    if (recordedVersion(*this, &why) > currentSchemaVersion())
        throw Failure{QStringLiteral("La base de datos de la empresa fue actualizada por una versión más reciente del programa. "
                                     "Cierre el programa y actualícelo en esta estación.")};
}

bool Connection::beginUnit(QString* error)
{
    if (unitDepth_ > 0) {
        // a unit inside a unit: a savepoint of the outer one
        if (unitBroken_) {
            *error = unitBrokenMessage_;
            return false;
        }
        try {
            control(QStringLiteral("SAVEPOINT cdb_unit"), QStringLiteral("No se pudo iniciar la transacción"));
        } catch (const Failure& f) {
            breakUnit(f.message);
            *error = f.message;
            return false;
        } catch (...) {
            breakUnit(QStringLiteral("Se perdió la transacción de la operación con la base de datos de la empresa; no quedó nada grabado."));
            *error = unitBrokenMessage_;
            return false;
        }
        unitDrawn_.push_back(drawn_);
        ++unitDepth_;
        return true;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            refreshStaleStatements();
            lazyRead_ = false;
            begin(Access::Write);
            unitDrawn_.assign(1, drawn_);
            unitDepth_ = 1;
            unitBroken_ = false;
            unitBrokenMessage_.clear();
            return true;
        } catch (const Busy&) {
            rollback();
            *error = busyMessage();
            return false;
        } catch (const Failure& f) {
            rollback();
            *error = f.message;
            return false;
        } catch (const RetryCall& r) {
            rollback();
            if (attempt >= kAttempts) {
                *error = r.detail;
                return false;
            }
        } catch (const ConnectionLost& lost) {
            inTransaction_ = false;
            QString e;
            if (attempt >= kAttempts || !reopen(&e)) {
                *error = QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1). Detalle: %2")
                             .arg(shown_, e.isEmpty() ? lost.detail : e);
                return false;
            }
        } catch (const NeedsTransaction&) {
            rollback();
            *error = QStringLiteral("Error interno: la transacción no se pudo iniciar.");
            return false;
        }
    }
}

void Connection::breakUnit(const QString& message)
{
    if (!unitBroken_) {
        unitBroken_ = true;
        unitBrokenMessage_ = message;
    }
    rollback();
    if (!unitDrawn_.empty())
        drawn_ = unitDrawn_.front();
}

bool Connection::commitUnit(QString* error)
{
    if (unitDepth_ == 0)
        return true;
    if (unitDepth_ > 1) {
        --unitDepth_;
        unitDrawn_.pop_back();
        if (unitBroken_) {
            *error = unitBrokenMessage_;
            return false;
        }
        try {
            control(QStringLiteral("RELEASE SAVEPOINT cdb_unit"), QStringLiteral("No se pudo confirmar la transacción"));
            return true;
        } catch (const Failure& f) {
            breakUnit(f.message);
        } catch (...) {
            breakUnit(QStringLiteral("Se perdió la transacción de la operación con la base de datos de la empresa; no quedó nada grabado."));
        }
        *error = unitBrokenMessage_;
        return false;
    }
    const auto drawnBefore = unitDrawn_.front();
    unitDepth_ = 0;
    unitDrawn_.clear();
    if (unitBroken_) {
        unitBroken_ = false;
        *error = unitBrokenMessage_;
        drawn_ = drawnBefore;
        return false;
    }
    try {
        commit();
        return true;
    } catch (const ConnectionLost&) {
        inTransaction_ = false;
        *error = QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1) mientras se confirmaba la "
                                "operación: no se sabe si quedó grabada. Revise antes de repetirla.").arg(shown_);
        QString ignored;
        reopen(&ignored);
        return false;
    } catch (const Failure& f) {
        *error = f.message;
    } catch (const Busy&) {
        *error = busyMessage();
    } catch (const RetryCall& r) {
        *error = QStringLiteral("La base de datos de la empresa está muy ocupada: la operación no se pudo completar y no quedó "
                                "grabada. Intente de nuevo. (%1)").arg(r.detail);
    } catch (const NeedsTransaction&) {
        *error = QStringLiteral("Error interno: la transacción no se pudo confirmar.");
    }
    rollback();
    drawn_ = drawnBefore;
    return false;
}

void Connection::rollbackUnit()
{
    if (unitDepth_ == 0)
        return;
    if (unitDepth_ > 1) {
        drawn_ = unitDrawn_.back();
        unitDrawn_.pop_back();
        --unitDepth_;
        if (unitBroken_)
            return;
        try {
            undoTo(QStringLiteral("cdb_unit"));
        } catch (...) {
            breakUnit(QStringLiteral("Se perdió la transacción de la operación con la base de datos de la empresa; no quedó nada grabado."));
        }
        return;
    }
    drawn_ = unitDrawn_.front();
    unitDrawn_.clear();
    unitDepth_ = 0;
    unitBroken_ = false;
    unitBrokenMessage_.clear();
    rollback();
}

// Undoes what was written since the savepoint and lets it go; pending statements are finished first.
void Connection::undoTo(const QString& savepoint)
{
    for (auto& [sql, s] : cache_) {
        if (s->st)
            sqlite3_reset(s->st);
        else if (s->q)
            s->q->finish();
    }
    if (dialect_.sqlite() && sqliteHandle_ && sqlite3_get_autocommit(sqliteHandle_))
        throw Failure{QStringLiteral("La base de datos deshizo la transacción de la operación; no quedó nada grabado.")};
    control(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint, QStringLiteral("No se pudo deshacer la llamada"));
    control(QStringLiteral("RELEASE SAVEPOINT ") + savepoint, QStringLiteral("No se pudo deshacer la llamada"));
}

void Connection::undoCall()
{
    try {
        undoTo(QStringLiteral("cdb_call"));
    } catch (const Failure& f) {
        breakUnit(f.message);
    } catch (...) {
        breakUnit(QStringLiteral("Se perdió la transacción de la operación con la base de datos de la empresa; no quedó nada grabado."));
    }
}

bool Connection::callInUnit(Access access, const StatusRow& status, const std::function<Result(Ctx&)>& body, const Call& c,
                            Result* result, QString* error)
{
    if (unitBroken_) {
        *error = unitBrokenMessage_;
        return false;
    }
    const auto drawnBefore = drawn_;
    auto undo = [&] {
        undoCall();
        drawn_ = unitBroken_ && !unitDrawn_.empty() ? unitDrawn_.front() : drawnBefore;
    };
    lazyRead_ = false;
    statementsInCall_ = 0;
    bool started = false;
    try {
        control(QStringLiteral("SAVEPOINT cdb_call"), QStringLiteral("No se pudo iniciar la llamada"));
        started = true;
        Ctx ctx(*this, c, access);
        Result r = body(ctx);
        if (access == Access::Write && refusedInStatus(r)) {
            undo(); // the refused call leaves nothing; the unit goes on
            *result = std::move(r);
            return true;
        }
        answerVersion(ctx, r);
        control(QStringLiteral("RELEASE SAVEPOINT cdb_call"), QStringLiteral("No se pudo completar la llamada"));
        *result = std::move(r);
        return true;
    } catch (const Refusal& f) {
        undo();
        if (status.columns.isEmpty()) {
            *error = withShortQuotes(f.message);
            return false;
        }
        *result = statusFor(status, f);
        return true;
    } catch (const Failure& f) {
        if (started)
            undo();
        else
            breakUnit(f.message);
        *error = withShortQuotes(f.message);
        return false;
    } catch (const Busy&) {
        if (started)
            undo();
        *error = busyMessage();
        return false;
    } catch (const NeedsTransaction&) {
        undo();
        *error = QStringLiteral("Error interno: la lectura necesita una transacción.");
        return false;
    } catch (const RetryCall& r) {
        // the server gave up the whole transaction: the unit is undone as a whole, never half run again
        breakUnit(QStringLiteral("La base de datos de la empresa está muy ocupada: la operación se deshizo completa y no quedó "
                                 "grabada. Intente de nuevo. (%1)").arg(r.detail));
        *error = unitBrokenMessage_;
        return false;
    } catch (const ConnectionLost& lost) {
        inTransaction_ = false;
        breakUnit(QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1): la operación se deshizo completa "
                                 "y no quedó grabada. Detalle: %2").arg(shown_, lost.detail));
        QString ignored;
        reopen(&ignored);
        *error = unitBrokenMessage_;
        return false;
    }
}

bool Connection::schemaChange(const std::function<void(Ctx&)>& body, QString* error)
{
    const Call none;
    QSqlQuery pragma(db_);
    if (dialect_.sqlite())
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF")); // a table made again keeps its references by name
    bool ok = false;
    lazyRead_ = false;
    try {
        begin(Access::Write);
        Ctx ctx(*this, none, Access::Write);
        body(ctx);
        if (dialect_.sqlite()) {
            QSqlQuery check(db_);
            check.exec(QStringLiteral("PRAGMA foreign_key_check"));
            if (check.next())
                throw Failure{QStringLiteral("la tabla %1 quedaría con referencias rotas").arg(check.value(0).toString())};
        }
        commit();
        ok = true;
    } catch (const Failure& f) {
        *error = f.message;
    } catch (const Refusal& f) {
        *error = f.message;
    } catch (const Busy&) {
        *error = busyMessage();
    } catch (const RetryCall& r) {
        *error = r.detail;
    } catch (const ConnectionLost& l) {
        *error = QStringLiteral("se perdió la conexión con el servidor (%1)").arg(l.detail);
    } catch (const NeedsTransaction&) {
        *error = QStringLiteral("error interno");
    }
    if (!ok)
        rollback();
    if (dialect_.sqlite())
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    forgetStatements();
    loadColumnTypes();
    return ok;
}

} // namespace cdb
