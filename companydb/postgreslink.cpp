// A company on a PostgreSQL server, through libpq: statements prepared once per connection
// (PQprepare, PQexecPrepared), values sent and answered as text, errors told apart by their SQLSTATE.
#include "companydb/connection.h"
#include "companydb/link.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>

namespace cdb {

namespace {

// Type oids of the server's own types (pg_type.dat); they never change.
enum : Oid {
    // Only these oids get their own conversion in kindOf and valueOf; any other type is read as
    // UTF-8 text.
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kRegproc = 24, kOid = 26, kXid = 28, kCid = 29,
    kFloat4 = 700, kFloat8 = 701, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kTimeTz = 1266,
    kNumeric = 1700,
};

// Maps a pg_type name to the schema's column type for loadColumnTypes; the type named amount is
// checked first, and every name not listed here, such as varchar or text, is Text.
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

QString oneLine(const QString& t)
{
    // Leading and trailing blanks are dropped and every run of whitespace, newlines included,
    // becomes one space, so a multi-line server message fits in one line.
    QString s = t.trimmed();
    s.replace(u'\n', u' ');
    return s.simplified();
}

// The kind of value a column of type `oid` gives (its null is a null of that kind).
QMetaType kindOf(Oid type)
{
    // A NULL keeps its kind: a null int8 answers a qlonglong QVariant with no value rather than an
    // invalid one.
    switch (type) {
    case kBool:
        return QMetaType::fromType<bool>();
    case kInt8:
        return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4:
    case kOid:
    case kRegproc:
    case kXid:
    case kCid:
        return QMetaType::fromType<int>();
    case kNumeric:
    case kFloat4:
    case kFloat8:
        return QMetaType::fromType<double>();
    case kDate:
        return QMetaType::fromType<QDate>();
    case kTime:
    case kTimeTz:
        return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestampTz:
        return QMetaType::fromType<QDateTime>();
    case kBytea:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// A date and time as the server writes it ('2026-12-13 10:42:00', with an offset when it has a
// zone), taken as UTC.
QDateTime timestampOf(const char* text)
{
    const QString s = QString::fromLatin1(text);
    // Anything shorter than a date is an invalid QDateTime; a date alone becomes midnight UTC.
    if (s.size() < 10)
        return QDateTime();
    const QDate day = QDate::fromString(s.left(10), Qt::ISODate);
    if (s.size() == 10)
        return QDateTime(day, QTime(0, 0), Qt::UTC);
    QString rest = s.mid(11);
    int offset = 0;
    // indexOf gives -1 for the sign that is absent, so max picks the one present; rest begins with
    // the hour, so a real offset sign is never at 0.
    const qsizetype sign = std::max(rest.indexOf(u'+'), rest.indexOf(u'-'));
    if (sign > 0) {
        const QStringList parts = rest.mid(sign + 1).split(u':');
        // For rest "10:42:00+02" the sign is at 8 and the offset 7200 s; the time read is 10:42
        // and subtracting the offset gives 08:42 UTC.
        offset = (parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60 + parts.value(2).toInt()) * (rest[sign] == u'-' ? -1 : 1);
        rest.truncate(sign);
    }
    const QTime time = QTime::fromString(rest, Qt::ISODateWithMs);
    QDateTime dt(day, time, Qt::UTC);
    return offset ? dt.addSecs(-offset) : dt;
}

// A value as the server answers it in text: whole numbers as qlonglong (int8) or int, reals as
// double, NUMERIC (what SUM() of whole numbers gives) exactly as a whole number when it is one,
// dates, times, bytes, and text.
QVariant valueOf(const PGresult* res, int row, int column, Oid type)
{
    // Checked first because PQgetvalue answers an empty string for a null.
    if (PQgetisnull(res, row, column))
        return QVariant(kindOf(type));
    const char* v = PQgetvalue(res, row, column);
    switch (type) {
    case kBool:
        return QVariant(v[0] == 't');
    case kInt8:
        return QVariant(qlonglong(std::strtoll(v, nullptr, 10)));
    case kInt2:
    case kInt4:
    case kOid:
    case kRegproc:
    case kXid:
    case kCid:
        return QVariant(std::atoi(v));
    case kNumeric: {
        const QByteArray t = QByteArray::fromRawData(v, qstrlen(v));
        bool ok = false;
        // Text without a dot that fits qlonglong stays exact, so a sum of "123456789012" is a
        // qlonglong; "12.50", or a value too large for qlonglong, becomes a double.
        const qlonglong whole = t.contains('.') ? 0 : t.toLongLong(&ok);
        return ok ? QVariant(whole) : QVariant(QString::fromLatin1(t).toDouble());
    }
    case kFloat4:
    case kFloat8: {
        // The server writes the special float values as words, which are mapped by hand before
        // ordinary parsing.
        if (qstricmp(v, "NaN") == 0)
            return QVariant(qQNaN());
        if (qstricmp(v, "Infinity") == 0)
            return QVariant(qInf());
        if (qstricmp(v, "-Infinity") == 0)
            return QVariant(-qInf());
        bool ok = false;
        const double d = QByteArray::fromRawData(v, qstrlen(v)).toDouble(&ok);
        // Text that does not parse gives a null double.
        return ok ? QVariant(d) : QVariant(kindOf(type));
    }
    case kDate:
        return QVariant(QDate::fromString(QString::fromLatin1(v), Qt::ISODate));
    case kTime:
    case kTimeTz:
        // Only HH:mm:ss is kept; fractional seconds and a zone are dropped.
        return QVariant(QTime::fromString(QString::fromLatin1(v).left(8), Qt::ISODate));
    case kTimestamp:
    case kTimestampTz:
        return QVariant(timestampOf(v));
    case kBytea: {
        size_t n = 0;
        // PQunescapeBytea decodes the server's text form into a new buffer, which is copied and
        // then freed with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        // The length the server reports is used when decoding the UTF-8 text.
        return QVariant(QString::fromUtf8(v, PQgetlength(res, row, column)));
    }
}

// A bound value as the text the server reads; false for null.
bool textOf(const QVariant& v, QByteArray* out)
{
    // Returning false makes run pass a null pointer for this value, which libpq sends as SQL NULL.
    if (v.isNull()) // a null of any kind (a NULL the server answered, bound again)
        return false;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        // An empty but non-null text is sent as empty text, not as NULL.
        if (t.isNull())
            return false;
        *out = t.toUtf8();
        return true;
    }
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
        *out = QByteArray::number(v.toLongLong());
        return true;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        *out = QByteArray::number(v.toULongLong());
        return true;
    case QMetaType::Bool:
        *out = v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // A non-finite double stops the run with a Failure before anything is sent.
        if (!std::isfinite(d))
            throw Failure{QStringLiteral("Error interno: un número no finito no se puede grabar.")};
        *out = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return false;
        *out = d.toString(Qt::ISODate).toLatin1();
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return false;
        *out = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        if (b.isNull())
            return false;
        *out = QByteArrayLiteral("\\x") + b.toHex();
        return true;
    }
    default:
        *out = v.toString().toUtf8();
        return true;
    }
}

// `?` placeholders (outside quotes) as the server's $1, $2, ...; *count says how many.
QByteArray numbered(const QString& sql, int* count)
{
    // For "SELECT ? FROM t WHERE a = '?' AND b = ?" the result is "... $1 ... '?' ... $2" and
    // *count is 2.
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        // Inside quotes nothing is numbered until the same quote character comes again; a doubled
        // quote closes and reopens at once, so 'it''s ?' stays quoted.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    *count = n;
    return out.toUtf8();
}

class PostgresLink;

// Holds the name of a statement prepared on the server and the PGresult of its last run, read row
// by row through row_, which starts at -1.
class PostgresStatement final : public LinkStatement {
public:
    PostgresStatement(PostgresLink& link, QByteArray name, int parameters) : link_(link), name_(std::move(name)), parameters_(parameters) {}
    // Only the result is freed; the prepared statement stays on the server until forgetStatements
    // or the connection closes.
    ~PostgresStatement() override { finish(); }

    void run(const QVariantList& binds) override;
    // A run that answered no rows (PGRES_COMMAND_OK) reports zero columns.
    int columnCount() override { return res_ && PQresultStatus(res_) == PGRES_TUPLES_OK ? PQnfields(res_) : 0; }
    QString columnName(int i) override { return QString::fromUtf8(PQfname(res_, i)); }
    ColumnType columnType(int i) override;
    // The pre-increment moves row_ from -1 to 0 on the first call.
    bool next() override { return res_ && ++row_ < PQntuples(res_); }
    QVariant value(int i) override { return valueOf(res_, row_, i, PQftype(res_, i)); }
    int affected() override
    {
        // PQcmdTuples answers an empty text for commands without a count, which atoi reads as 0.
        const int n = res_ ? std::atoi(PQcmdTuples(res_)) : 0;
        finish();
        return n;
    }
    void finish() override
    {
        if (res_)
            PQclear(res_);
        res_ = nullptr;
        row_ = -1;
    }

private:
    PostgresLink& link_;
    QByteArray name_;
    int parameters_;
    PGresult* res_ = nullptr;
    int row_ = -1;
};

class PostgresLink final : public Link {
public:
    PostgresLink(const PostgresAddress& a, const Login& login, const QString& shown) : pg_(a), login_(login), shown_(shown) {}
    ~PostgresLink() override { close(); }

    bool open(QString* error) override
    {
        // Closing first also resets named_, since statement names belong to one server connection.
        close();
        // nothing waits without end for a server that does not answer
        QString options = pg_.options.trimmed();
        // A connect_timeout given in the address's options is kept; otherwise 10 seconds is put in
        // front.
        if (!options.contains(QStringLiteral("connect_timeout")))
            options = QStringLiteral("connect_timeout=10 ") + options;
        QString info;
        auto add = [&](const char* key, const QString& value) {
            QString v = value;
            // Each value goes in single quotes with backslash and quote escaped by a backslash, so
            // a password O'k is written as 'O\'k'.
            v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            info += QString::fromLatin1(key) + QStringLiteral("='") + v + QStringLiteral("' ");
        };
        if (!pg_.host.isEmpty())
            add("host", pg_.host);
        if (pg_.port > 0)
            add("port", QString::number(pg_.port));
        add("dbname", pg_.database);
        if (!login_.user.isEmpty())
            add("user", login_.user);
        if (!login_.password.isEmpty())
            add("password", login_.password);
        add("client_encoding", QStringLiteral("UTF8"));
        info += options;
        conn_ = PQconnectdb(info.trimmed().toUtf8().constData());
        // Messages are told apart by English phrases in libpq's text; any other wording ends in
        // the generic unavailable message with the detail.
        if (PQstatus(conn_) != CONNECTION_OK) {
            const QString detail = oneLine(QString::fromUtf8(PQerrorMessage(conn_)));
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
            // PQconnectdb returns a connection object even on failure, and close frees it.
            close();
            return false;
        }
        // the server's notices (a warning of a ROLLBACK with nothing to undo) are not the user's
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        // dates as ISO; a statement outside a writing call can never write; a writer waits a
        // bounded time for another
        const QString session[] = {QStringLiteral("SET DATESTYLE TO 'ISO'"),
                                   QStringLiteral("SET default_transaction_read_only = on"),
                                   QStringLiteral("SET lock_timeout = %1").arg(Connection::lockWait()),
                                   QStringLiteral("SET client_min_messages = warning")};
        // A failing setting closes the connection and open returns false, so a half-set session is
        // never used.
        for (const QString& s : session) {
            PGresult* res = PQexec(conn_, s.toUtf8().constData());
            if (PQresultStatus(res) != PGRES_COMMAND_OK) {
                *error = QStringLiteral("No se pudo preparar la conexión con %1: %2").arg(shown_, detailOf(res));
                PQclear(res);
                close();
                return false;
            }
            PQclear(res);
        }
        // Remembered so that begin sets the wait again when Connection::lockWait changes.
        appliedWait_ = Connection::lockWait();
        return true;
    }

    bool answers(QString* detail) override
    {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            *detail = QStringLiteral("la conexión está cerrada");
            return false;
        }
        // One round trip answering one row shows the server is still there.
        PGresult* res = PQexec(conn_, "SELECT 1");
        const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
        if (!ok)
            *detail = detailOf(res);
        PQclear(res);
        return ok;
    }

    std::unique_ptr<LinkStatement> prepare(const QString& sql) override
    {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
            throw ConnectionLost{QStringLiteral("la conexión está cerrada")};
        int parameters = 0;
        const QByteArray text = numbered(sql, &parameters);
        // Names cdb_1, cdb_2 and so on stay unique on a connection because named_ only grows until
        // close resets it.
        QByteArray name = "cdb_" + QByteArray::number(++named_);
        PGresult* res = PQprepare(conn_, name.constData(), text.constData(), 0, nullptr);
        if (PQresultStatus(res) != PGRES_COMMAND_OK) {
            const QString detail = detailOf(res);
            PQclear(res);
            // A prepare that failed because the connection dropped is ConnectionLost; any other
            // failure is a Failure.
            if (PQstatus(conn_) != CONNECTION_OK)
                throw ConnectionLost{detail};
            throw Failure{QStringLiteral("Error interno de la base de datos: %1").arg(detail)};
        }
        PQclear(res);
        return std::make_unique<PostgresStatement>(*this, std::move(name), parameters);
    }

    void exec(const QString& sql, const QString& what) override
    {
        PGresult* res = run(sql);
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            raise(res, what);
        PQclear(res);
    }
    // Transaction-control statements are sent as text each time, not kept prepared.
    void control(const QString& sql, const QString& what) override { exec(sql, what); }

    std::vector<QVariantList> select(const QString& sql) override
    {
        PGresult* res = run(sql);
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            raise(res, QStringLiteral("Error de la base de datos"));
        std::vector<QVariantList> rows;
        // Every row is read into memory before the result is freed.
        const int n = PQnfields(res);
        for (int r = 0; r < PQntuples(res); ++r) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(valueOf(res, r, i, PQftype(res, i)));
            rows.push_back(std::move(row));
        }
        PQclear(res);
        return rows;
    }

    void begin(Access access) override
    {
        if (appliedWait_ != Connection::lockWait()) {
            // The result of the new setting is freed without being checked.
            PQclear(run(QStringLiteral("SET lock_timeout = %1").arg(Connection::lockWait())));
            appliedWait_ = Connection::lockWait();
        }
        const QString what = QStringLiteral("No se pudo iniciar la transacción");
        if (access == Access::Write) {
            // one writer at a time per company, as on the embedded file: what a call numbers or
            // checks cannot change under it; readers are never held up
            exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED READ WRITE"), what);
            // The advisory lock lasts until the transaction ends; its wait is bounded by
            // lock_timeout, and running past it gives 55P03, which raise turns into Busy.
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriterLock), what);
        } else {
            // Readers run in REPEATABLE READ, so all statements of a reading call see one
            // snapshot.
            exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), what);
        }
    }
    void commit() override
    {
        PGresult* res = run(QStringLiteral("COMMIT"));
        // a transaction that failed answers its COMMIT with ROLLBACK
        if (PQresultStatus(res) != PGRES_COMMAND_OK || qstrcmp(PQcmdStatus(res), "ROLLBACK") == 0)
            raise(res, QStringLiteral("No se pudo confirmar la transacción"));
        PQclear(res);
    }
    void rollback() override
    {
        // Sent only on a live connection, and its result is ignored, so it never throws.
        if (conn_ && PQstatus(conn_) == CONNECTION_OK)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }
    // The server keeps a failed transaction open until ROLLBACK, so it never gives one up by
    // itself.
    bool transactionGone() override { return false; }

    bool foldsNames() const override { return true; }
    void loadColumnTypes() override
    {
        // Cleared first, so if the query fails every column answers Any.
        columnTypes_.clear();
        try {
            for (const QVariantList& row : select(QStringLiteral(
                     "SELECT a.attrelid, a.attnum, t.typname, a.attname, c.relname FROM pg_attribute a "
                     "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                     "JOIN pg_type t ON t.oid = a.atttypid "
                     "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v') AND a.attnum > 0 AND NOT a.attisdropped"))) {
                // The table oid goes above the low 16 bits, the column number in them: table 16384
                // column 3 gives 16384 << 16 | 3 = 1073741827.
                const quint64 key = (row[0].toULongLong() << 16) | quint64(row[1].toInt());
                columnTypes_.insert(key, typeFromPostgres(row[2].toString()));
            }
        } catch (...) {
            // a server that went away is told by the next statement
        }
    }
    ColumnType columnType(Oid table, int column) const
    {
        // Columns without a table, such as expressions or sums, answer Any.
        if (table == InvalidOid || column <= 0)
            return ColumnType::Any;
        return columnTypes_.value((quint64(table) << 16) | quint64(column), ColumnType::Any);
    }
    void forgetStatements() override
    {
        // Run only when no transaction is open, so it cannot affect a call's transaction, and only
        // after something was prepared; its result is ignored.
        if (conn_ && PQstatus(conn_) == CONNECTION_OK && named_ > 0 && PQtransactionStatus(conn_) == PQTRANS_IDLE)
            PQclear(PQexec(conn_, "DEALLOCATE ALL"));
    }
    QStringList tableNames() override
    {
        QStringList out;
        try {
            for (const QVariantList& row : select(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                                 "WHERE n.nspname = current_schema() AND c.relkind = 'r' ORDER BY c.oid")))
                out << row.value(0).toString();
        } catch (...) {
        }
        return out;
    }

    PGconn* conn() const { return conn_; }

    // The server's message in one line with its SQLSTATE, as in "ERROR: ... (23505)".
    QString detailOf(const PGresult* res) const
    {
        // When the result carries no message, or there is no result, the connection's message is
        // used.
        QString m = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn_));
        if (m.trimmed().isEmpty())
            m = QString::fromUtf8(PQerrorMessage(conn_));
        if (res)
            m += QStringLiteral("(%1)").arg(QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)));
        return oneLine(m);
    }

    // An error of the server in the terms of a call; frees `res`.
    [[noreturn]] void raise(PGresult* res, const QString& what)
    {
        // Order matters: a lost connection is checked before anything else, so it is never
        // reported as a retry or a failure.
        const QString code = QString::fromLatin1(res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr);
        const QString detail = detailOf(res);
        PQclear(res);
        // SQLSTATE class 08 is a connection exception and 57P an operator intervention such as a
        // shutdown.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK || code.startsWith(u"08") || code.startsWith(u"57P"))
            throw ConnectionLost{detail};
        // Class 40 covers serialization failures and deadlocks; the call runs again.
        if (code.startsWith(u"40"))
            throw RetryCall{detail};
        if (code == u"0A000" && detail.contains(QStringLiteral("cached plan"))) {
            // another workstation changed a table under this one's prepared statements
            staleStatements = true;
            throw RetryCall{detail};
        }
        // 55P03 is lock_not_available, raised when lock_timeout runs out.
        if (code == u"55P03")
            throw Busy{detail};
        // 25006 is a write in a read-only transaction, which default_transaction_read_only makes
        // of any write outside a writing call.
        if (code == u"25006")
            throw Failure{QStringLiteral("El procedimiento de lectura intentó grabar en la base de datos; no se permite.")};
        if (code.startsWith(u"23"))
            throw Failure{QStringLiteral("La base de datos rechazó el cambio porque rompe una regla de sus tablas: %1").arg(detail)};
        if (code == u"22001")
            throw Failure{QStringLiteral("Un texto es más largo de lo que su campo admite: %1").arg(detail)};
        if (code == u"22003")
            throw Failure{QStringLiteral("Un número está fuera del rango de su campo: %1").arg(detail)};
        // Anything else is a Failure whose message starts with `what` when one is given.
        throw Failure{what.isEmpty() ? detail : QStringLiteral("%1: %2").arg(what, detail)};
    }

private:
    PGresult* run(const QString& sql)
    {
        // Every text statement first checks the connection, so a closed one throws ConnectionLost
        // rather than reaching libpq.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
            throw ConnectionLost{QStringLiteral("la conexión está cerrada")};
        return PQexec(conn_, sql.toUtf8().constData());
    }
    void close()
    {
        if (conn_)
            PQfinish(conn_);
        conn_ = nullptr;
        named_ = 0;
    }

    PostgresAddress pg_;
    Login login_;
    QString shown_;
    PGconn* conn_ = nullptr;
    quint64 named_ = 0;                          // prepared statements named on this connection
    int appliedWait_ = -1;                       // the lock wait this connection was told
    QHash<quint64, ColumnType> columnTypes_;     // (table oid << 16 | column number) -> type
};

void PostgresStatement::run(const QVariantList& binds)
{
    // The previous result is freed first, so its rows cannot be read after another run.
    finish();
    // The binds must match the number of ? placeholders numbered found when the statement was
    // prepared.
    if (binds.size() != parameters_)
        throw Failure{QStringLiteral("Error de la base de datos: la instrucción espera %1 valores y recibió %2").arg(parameters_).arg(binds.size())};
    PGconn* conn = link_.conn();
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        throw ConnectionLost{QStringLiteral("la conexión está cerrada")};
    // Up to 16 values use the fixed arrays, more use the vectors; the texts must live until
    // PQexecPrepared returns, since values points into them.
    QByteArray texts[16];
    std::vector<QByteArray> more;
    const char* small[16];
    std::vector<const char*> many;
    const int n = int(binds.size());
    if (n > 16) {
        more.resize(n);
        many.resize(n);
    }
    const char** values = n > 16 ? many.data() : small;
    for (int i = 0; i < n; ++i) {
        QByteArray& t = n > 16 ? more[i] : texts[i];
        values[i] = textOf(binds[i], &t) ? t.constData() : nullptr;
    }
    // Null lengths and formats send every value as text, and the last 0 asks for results as text,
    // which valueOf reads.
    PGresult* res = PQexecPrepared(conn, name_.constData(), n, n ? values : nullptr, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        link_.raise(res, QStringLiteral("Error de la base de datos"));
    res_ = res;
    row_ = -1;
}

// The result's source table oid and column number select the type read by loadColumnTypes.
ColumnType PostgresStatement::columnType(int i) { return link_.columnType(PQftable(res_, i), PQftablecol(res_, i)); }

} // namespace

std::unique_ptr<Link> postgresLink(const PostgresAddress& address, const Login& login, const QString& shown)
{
    return std::make_unique<PostgresLink>(address, login, shown);
}

} // namespace cdb
