// The company file, on SQLite's own API: opened with sqlite3_open_v2, statements prepared once and
// kept, values bound and read without copies through another layer.
#include "companydb/connection.h"
#include "companydb/link.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <cmath>
#include <sqlite3.h>

namespace cdb {

namespace {

// Maps a declared column type to a ColumnType, testing in a fixed order: exact AMOUNT and DATE
// first, then DATETIME or any TIMESTAMP form, then substrings. Because INT is tested before CHAR,
// a type that contains both is Integer.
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
    // "BIGINT", "INTEGER" and "SMALLINT" all land here.
    if (t.contains(u"INT"))
        return ColumnType::Integer;
    if (t.contains(u"CHAR") || t.contains(u"TEXT") || t.contains(u"CLOB"))
        return ColumnType::Text;
    // BYTEA is PostgreSQL's name for bytes, so it is matched whole.
    if (t.contains(u"BLOB") || t == u"BYTEA")
        return ColumnType::Bytes;
    // "DOUBLE PRECISION" and "NUMERIC(12,2)" become Real; a type that matches no test, such as
    // "DECIMAL(12,2)", falls through to Any.
    if (t.contains(u"DOUB") || t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"NUMERIC"))
        return ColumnType::Real;
    return ColumnType::Any;
}

// lower() and upper() on the embedded file know every letter, as PostgreSQL's do. Plain ASCII
// texts, nearly all of them, are changed in place without leaving SQLite's own memory.
void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper)
{
    // A null argument gives a null result, as the built-in functions do.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    bool ascii = true, changes = false;
    // The scan stops at the first byte at or above 0x80; changes records whether any letter would
    // move, e.g. upper of "ABC 12" changes nothing.
    for (int i = 0; i < n && ascii; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        ascii = c < 0x80;
        changes = changes || (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'));
    }
    if (ascii && !changes) {
        // Nothing to change: the argument value itself is the result, with no copy made here.
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    if (ascii) {
        char small[128];
        QByteArray big;
        // Short texts use the 128-byte stack buffer, longer ones a heap array; SQLITE_TRANSIENT
        // then makes SQLite copy the bytes before either buffer goes away.
        char* out = n <= int(sizeof small) ? small : (big.resize(n), big.data());
        for (int i = 0; i < n; ++i) {
            const char c = text[i];
            // ASCII letters differ from their other case by 32, so upper of "Caja" gives "CAJA"
            // byte for byte.
            out[i] = upper ? (c >= 'a' && c <= 'z' ? char(c - 32) : c) : (c >= 'A' && c <= 'Z' ? char(c + 32) : c);
        }
        sqlite3_result_text(ctx, out, n, SQLITE_TRANSIENT);
        return;
    }
    // Any non-ASCII byte sends the whole text through QString's case mapping, so "ñandú" becomes
    // "ÑANDÚ"; the UTF-8 length of the result can differ from n, so out.size() is passed.
    const QString s = QString::fromUtf8(text, n);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}
// Adapters with the signature sqlite3_create_function_v2 expects, fixing the direction.
void lowerFunction(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, false); }
void upperFunction(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, true); }

// Waiting for another writer: try again every fraction of a millisecond at first, then every
// millisecond, until the wait is over. Short, even steps give every waiting workstation its turn
// soon, where growing sleeps would let one busy writer keep the lock.
int busyHandler(void*, int count)
{
    // One timer per thread; count is 0 on the first call of each new wait, so the timer restarts
    // there.
    thread_local QElapsedTimer waited;
    if (count == 0)
        waited.start();
    // Returning 0 makes SQLite give up, and the waiting statement fails with SQLITE_BUSY, which
    // raise turns into Busy.
    if (waited.elapsed() >= Connection::lockWait())
        return 0;
    // The first 20 retries sleep 200 microseconds each, about 4 ms in all, and every later retry
    // sleeps 1 ms.
    QThread::usleep(count < 20 ? 200 : 1000);
    return 1;
}

QString oneLine(const QString& t)
{
    QString s = t.trimmed();
    s.replace(u'\n', u' ');
    // simplified also turns tabs and runs of spaces into single spaces, so a multi-line SQLite
    // message becomes one line.
    return s.simplified();
}

// An error of the file in the terms of a call. The codes are SQLite's extended result codes.
[[noreturn]] void raise(int code, const QString& what, const QString& message)
{
    // Busy and locked become Busy carrying the detail; read-only, full disk and constraint
    // failures get fixed messages in the company's terms.
    const QString detail = oneLine(message);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw Busy{detail};
    if (code == SQLITE_READONLY)
        throw Failure{QStringLiteral("La base de datos de la empresa es de solo lectura; no se puede grabar en ella.")};
    if (code == SQLITE_FULL)
        throw Failure{QStringLiteral("El disco de la base de datos de la empresa está lleno; no se pudo grabar.")};
    if (code == SQLITE_CONSTRAINT)
        throw Failure{QStringLiteral("La base de datos rechazó el cambio porque rompe una regla de sus tablas: %1").arg(detail)};
    // SUM() of whole numbers past 64 bits (the procedures sum amounts in parts, see bancos::splitSum)
    if (code == SQLITE_ERROR && detail == u"integer overflow")
        throw Failure{QStringLiteral("Una suma está fuera del rango que la base de datos admite (números enteros de 64 bits); "
                                     "revise los montos de la empresa.")};
    // Otherwise the prefix and the detail, e.g. "Error de la base de datos: no such table: X", or
    // the detail alone when what is empty.
    throw Failure{what.isEmpty() ? detail : QStringLiteral("%1: %2").arg(what, detail)};
}

// The file keeps its texts in UTF-8: converted here, SQLite need not translate them.
int bindText(sqlite3_stmt* st, int n, const QString& t)
{
    const QByteArray utf8 = t.toUtf8();
    // A null QString gives a null byte array; binding "" keeps it an empty text, because SQLite
    // binds NULL when handed a null pointer. utf8 dies on return, hence SQLITE_TRANSIENT.
    return sqlite3_bind_text(st, n, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A value as the file holds it: whole numbers as qlonglong, reals as double, text, bytes, and null
// as a null text.
QVariant valueOf(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        // A null QVariant typed as QString: isNull() is true and callers see a text column's null.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, i)));
    }
    }
}

// Owns one prepared statement and finalizes it when destroyed. run resets, binds and steps once;
// next hands over that first row and then steps on; affected reads the change count and resets;
// finish only resets.
class SqliteStatement final : public LinkStatement {
public:
    // writes is true for anything SQLite does not report as read-only.
    SqliteStatement(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) { writes = !sqlite3_stmt_readonly(st); }
    ~SqliteStatement() override { sqlite3_finalize(st_); }

    void run(const QVariantList& binds) override
    {
        // Resetting first lets a statement kept from an earlier run run again; no old binding
        // survives because the count check below makes every parameter be bound anew.
        sqlite3_reset(st_);
        stepped_ = SQLITE_DONE;
        fresh_ = false;
        // E.g. two "?" and three values are refused before anything is bound.
        if (sqlite3_bind_parameter_count(st_) != binds.size())
            throw Failure{QStringLiteral("Error de la base de datos: Parameter count mismatch")};
        for (int i = 0; i < binds.size(); ++i) {
            // SQLite numbers parameters from 1, the list from 0.
            const int rc = bind(i + 1, binds[i]);
            if (rc != SQLITE_OK)
                raise(rc, QStringLiteral("Error de la base de datos"), QString::fromUtf8(sqlite3_errmsg(db_)));
        }
        // The first step happens here, so an INSERT or UPDATE is done even if next is never
        // called; fresh_ then marks that step's row as not yet handed out.
        step();
        fresh_ = true;
    }
    int columnCount() override { return sqlite3_column_count(st_); }
    QString columnName(int i) override
    {
        // without quotes, after the last dot
        QString name = QString::fromUtf8(sqlite3_column_name(st_, i)).remove(u'"');
        const qsizetype dot = name.lastIndexOf(u'.');
        return dot < 0 ? name : name.mid(dot + 1);
    }
    ColumnType columnType(int i) override
    {
        // SQLite has no declared type for expressions and computed columns, so those are Any.
        const char* decl = sqlite3_column_decltype(st_, i);
        return decl ? typeFromDeclaration(QString::fromUtf8(decl)) : ColumnType::Any;
    }
    // Once a step answers done, next keeps answering false without stepping again, since a step
    // after done would start the statement over.
    bool next() override
    {
        if (fresh_)
            fresh_ = false;
        else if (stepped_ == SQLITE_ROW)
            step();
        return stepped_ == SQLITE_ROW;
    }
    QVariant value(int i) override { return valueOf(st_, i); }
    int affected() override
    {
        // Read before the reset: sqlite3_changes counts the rows of the connection's last
        // completed INSERT, UPDATE or DELETE.
        const int n = sqlite3_changes(db_);
        finish();
        return n;
    }
    void finish() override
    {
        sqlite3_reset(st_);
        stepped_ = SQLITE_DONE;
        fresh_ = false;
    }

private:
    int bind(int n, const QVariant& v)
    {
        // Binds by the variant's type: a null QString or QByteArray becomes SQL NULL while an
        // empty one stays an empty text or blob.
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString& t = *static_cast<const QString*>(v.constData());
            return t.isNull() ? sqlite3_bind_null(st_, n) : bindText(st_, n, t);
        }
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            return sqlite3_bind_int64(st_, n, v.toLongLong());
        case QMetaType::Int:
        case QMetaType::Bool:
            // bool is stored as 0 or 1.
            return sqlite3_bind_int(st_, n, v.toInt());
        case QMetaType::Double:
        case QMetaType::Float:
            // NaN and infinities are refused with a Failure instead of being bound.
            if (!std::isfinite(v.toDouble()))
                throw Failure{QStringLiteral("Error interno: un número no finito no se puede grabar.")};
            return sqlite3_bind_double(st_, n, v.toDouble());
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            // Dates are stored as yyyy-MM-dd text; an invalid date is bound as NULL.
            return d.isValid() ? bindText(st_, n, d.toString(Qt::ISODate)) : sqlite3_bind_null(st_, n);
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            // Seconds precision and no time zone: yyyy-MM-ddTHH:mm:ss.
            return dt.isValid() ? bindText(st_, n, dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) : sqlite3_bind_null(st_, n);
        }
        case QMetaType::QByteArray: {
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            return b.isNull() ? sqlite3_bind_null(st_, n) : sqlite3_bind_blob(st_, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        default:
            // Any other type is bound as its text form, or NULL when the variant is null.
            return v.isNull() ? sqlite3_bind_null(st_, n) : bindText(st_, n, v.toString());
        }
    }
    // One step; an error resets the statement and is raised.
    void step()
    {
        stepped_ = sqlite3_step(st_);
        if (stepped_ == SQLITE_ROW || stepped_ == SQLITE_DONE)
            return;
        const int code = stepped_;
        // The message is read before the reset, because sqlite3_errmsg describes the connection's
        // most recent call; stepped_ is set to done so a later next answers false.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(st_);
        stepped_ = SQLITE_DONE;
        raise(code, QStringLiteral("Error de la base de datos"), message);
    }

    sqlite3* db_;
    sqlite3_stmt* st_;
    int stepped_ = SQLITE_DONE; // what the last step answered (a row, done)
    bool fresh_ = false;        // the row of the run's first step is not read yet
};

// One connection to the company file plus a cache of transaction-control statements; statements
// from prepare are separate objects that the caller owns.
class SqliteLink final : public Link {
public:
    explicit SqliteLink(const QString& path) : path_(path) {}
    ~SqliteLink() override { close(); }

    bool open(QString* error) override
    {
        // Reopening first releases any handle and cached statements from an earlier open.
        close();
        // CREATE makes the file when it is missing; NOMUTEX leaves SQLite's connection lock off,
        // so the connection must not be used by two threads at once.
        const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            *error = QStringLiteral("No se pudo abrir la base de datos de la empresa \"%1\": %2")
                         .arg(path_, oneLine(db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc))));
            close();
            return false;
        }
        // Extended codes are switched on before anything runs on the connection.
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, busyHandler, nullptr);
        // durable commits: the write-ahead log is on the disk before a call answers
        for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
            QString detail;
            try {
                runAsWritten(QString::fromLatin1(pragma), QString(), nullptr);
                continue;
            } catch (const Failure& f) {
                detail = f.message;
            } catch (const Busy& b) {
                detail = b.detail;
            }
            *error = QStringLiteral("No se pudo abrir la base de datos de la empresa \"%1\": %2").arg(path_, detail);
            close();
            return false;
        }
        // These replace SQLite's built-in lower and upper, which fold only ASCII; deterministic
        // lets SQLite use them wherever it requires a deterministic function, index expressions
        // among them.
        sqlite3_create_function_v2(db_, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, lowerFunction, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db_, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upperFunction, nullptr, nullptr, nullptr);
        return true;
    }
    // A local file has no server to lose, so it always answers.
    bool answers(QString*) override { return true; }

    std::unique_ptr<LinkStatement> prepare(const QString& sql) override
    {
        if (!db_)
            throw Failure{QStringLiteral("Error interno de la base de datos: la conexión está cerrada")};
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        // The PERSISTENT flag tells SQLite that the statement will be kept and run many times.
        const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
        if (rc != SQLITE_OK) {
            const QString detail = lastMessage();
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                throw Busy{detail};
            throw Failure{QStringLiteral("Error interno de la base de datos: %1").arg(detail)};
        }
        // Text with only blanks or comments prepares to no statement.
        if (!st)
            throw Failure{QStringLiteral("Error interno de la base de datos: la instrucción está vacía")};
        // Wrapped before the tail check, so the statement is finalized when the throw below
        // leaves.
        auto s = std::make_unique<SqliteStatement>(db_, st);
        // "SELECT 1; SELECT 2" is refused; a statement followed only by blanks after its semicolon
        // is accepted.
        if (tail && !QByteArray(tail).trimmed().isEmpty())
            throw Failure{QStringLiteral("Error interno de la base de datos: Unable to execute multiple statements at a time")};
        return s;
    }

    void exec(const QString& sql, const QString& what) override { runAsWritten(sql, what, nullptr); }

    void control(const QString& sql, const QString& what) override
    {
        // operator[] inserts an empty slot on first use, so the prepare below writes straight into
        // the cache.
        sqlite3_stmt*& st = controls_[sql];
        if (!st) {
            const QByteArray utf8 = sql.toUtf8();
            const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
            if (rc != SQLITE_OK) {
                const QString detail = lastMessage();
                sqlite3_finalize(st);
                st = nullptr;
                // A failed prepare leaves no slot behind, so the next call tries to prepare again.
                controls_.remove(sql);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    throw Busy{detail};
                throw Failure{QStringLiteral("Error interno de la base de datos: %1").arg(detail)};
            }
        }
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            // Reset after success so the cached statement can run again and holds no lock or open
            // step.
            sqlite3_reset(st);
            return;
        }
        const QString message = lastMessage();
        sqlite3_reset(st);
        raise(rc, what, message);
    }

    std::vector<QVariantList> select(const QString& sql) override
    {
        std::vector<QVariantList> rows;
        runAsWritten(sql, QStringLiteral("Error de la base de datos"), &rows);
        return rows;
    }

    void begin(Access access) override
    {
        // the write lock is taken now, so a call that reads and then writes never meets a writer
        // that committed in between; the busy handler bounds the wait
        control(access == Access::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
                QStringLiteral("No se pudo iniciar la transacción"));
    }
    void commit() override
    {
        // COMMIT is prepared lazily through the same cache; if that prepare fails, st stays null
        // and the connection's message is reported.
        sqlite3_stmt*& st = controls_[QStringLiteral("COMMIT")];
        if (!st)
            sqlite3_prepare_v3(db_, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        const int rc = st ? sqlite3_step(st) : SQLITE_ERROR;
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // the message alone: a commit that fails is never waited for again
            const QString message = lastMessage();
            if (st)
                sqlite3_reset(st);
            throw Failure{QStringLiteral("No se pudo confirmar la transacción: %1").arg(message)};
        }
        sqlite3_reset(st);
    }
    void rollback() override
    {
        try {
            // Errors of the rollback are swallowed.
            control(QStringLiteral("ROLLBACK"), QString());
        } catch (...) {
            // nothing more to undo on a connection that cannot even prepare
        }
    }
    // Autocommit on means no transaction is open, which happens when SQLite has ended one by
    // itself; a closed link answers false.
    bool transactionGone() override { return db_ && sqlite3_get_autocommit(db_); }

    bool foldsNames() const override { return false; }
    QStringList tableNames() override
    {
        QStringList out;
        try {
            // Any failure gives an empty list; rowid order of sqlite_master follows the order the
            // tables were made.
            for (const QVariantList& row :
                 select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")))
                out << row.value(0).toString();
        } catch (...) {
        }
        return out;
    }

private:
    // Empty when no connection is open.
    QString lastMessage() const { return db_ ? oneLine(QString::fromUtf8(sqlite3_errmsg(db_))) : QString(); }

    // Runs each statement of `sql` as written (one only); its rows go to *rows when asked for.
    void runAsWritten(const QString& sql, const QString& what, std::vector<QVariantList>* rows)
    {
        if (!db_)
            throw Failure{QStringLiteral("Error interno de la base de datos: la conexión está cerrada")};
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        // One-off statements are prepared without the persistent hint and finalized before
        // returning; nothing is cached.
        int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &st, &tail);
        if (rc != SQLITE_OK) {
            const QString message = lastMessage();
            sqlite3_finalize(st);
            raise(rc, what, message);
        }
        // Nothing to run and no rows.
        if (!st)
            return; // nothing but blanks or comments
        if (tail && !QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(st);
            throw Failure{QStringLiteral("%1: Unable to execute multiple statements at a time").arg(what)};
        }
        const int n = sqlite3_column_count(st);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!rows)
                continue;
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(valueOf(st, i));
            rows->push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            const QString message = lastMessage();
            sqlite3_finalize(st);
            raise(rc, what, message);
        }
        sqlite3_finalize(st);
    }

    void close()
    {
        // Cached statements are finalized first; sqlite3_close_v2 delays the real close while
        // statements handed out by prepare still live.
        for (sqlite3_stmt* st : std::as_const(controls_))
            sqlite3_finalize(st);
        controls_.clear();
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    QString path_;
    sqlite3* db_ = nullptr;
    QHash<QString, sqlite3_stmt*> controls_; // transaction-control statements, prepared once
};

} // namespace

// Only builds the link; nothing is opened until open is called.
std::unique_ptr<Link> sqliteLink(const QString& path) { return std::make_unique<SqliteLink>(path); }

} // namespace cdb
