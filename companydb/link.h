#pragma once
// Inside the company database: what one back-end does for a connection. A Link opens the company
// (a file through SQLite's own API, a database through libpq), prepares and runs statements,
// reads their values and says what went wrong in the terms a call understands (Busy, RetryCall,
// ConnectionLost, Failure). What a call is (transactions, units of work, retries) is the same for
// both and lives once, in Connection.
#include "companydb/address.h"
#include "companydb/procedure.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace cdb {

// Internal signals between a statement and the call that runs it.
struct Busy {            // another writer held the database longer than the wait
    QString detail;
};
struct RetryCall {       // the back-end asks to run the call again (serialization failure, deadlock)
    QString detail;
};
struct ConnectionLost {  // the server went away
    QString detail;
};
struct NeedsTransaction {}; // a reading call ran a second statement outside a transaction

// The company's write lock on PostgreSQL (a transaction-level advisory lock), held by every writing call.
constexpr qint64 kWriterLock = 0x43616C646F7261; // "Caldora"

// A prepared statement of one back-end. Errors are thrown as the signals above or Failure.
class LinkStatement {
public:
    virtual ~LinkStatement() = default;
    // Runs it with the values bound in order (dates as 'yyyy-MM-dd', amounts as qint64).
    virtual void run(const QVariantList& binds) = 0;
    // After a run: how many columns it answers (0 for a statement without rows), and each one's
    // name as the back-end gives it and its type as the schema declares it (Any when it has none).
    virtual int columnCount() = 0;
    virtual QString columnName(int i) = 0;
    virtual ColumnType columnType(int i) = 0;
    // The next row of the last run (false after the last), and its values.
    virtual bool next() = 0;
    virtual QVariant value(int i) = 0;
    // Rows the last run changed; lets it go.
    virtual int affected() = 0;
    // Lets the last run go (its rows are not read further).
    virtual void finish() = 0;

    bool writes = false; // known before it runs on the embedded file
};

class Link {
public:
    virtual ~Link() = default;

    // Opens the company, closing what was open. On failure returns false with a Spanish message.
    virtual bool open(QString* error) = 0;
    // Whether the server still answers; when it does not, *detail says why.
    virtual bool answers(QString* detail) = 0;

    virtual std::unique_ptr<LinkStatement> prepare(const QString& sql) = 0;
    // A statement run as written (table definitions, session settings, maintenance); `what` begins
    // the message of a failure.
    virtual void exec(const QString& sql, const QString& what) = 0;
    // A transaction-control statement (savepoints), run often: the link may keep it prepared.
    virtual void control(const QString& sql, const QString& what) = 0;
    // The rows of a statement run as written.
    virtual std::vector<QVariantList> select(const QString& sql) = 0;

    // A call's transaction. A writing one holds the company's write lock from its start.
    virtual void begin(Access access) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0; // never throws; statements were finished before
    // Whether the back-end gave up the open transaction by itself (the embedded file does on
    // some errors).
    virtual bool transactionGone() = 0;

    // The server answers names in lower case: the connection gives them back as written.
    virtual bool foldsNames() const = 0;
    // Reads what the link needs to know of the schema (column types), after it changes.
    virtual void loadColumnTypes() {}
    // Lets every prepared statement go (their objects are already gone).
    virtual void forgetStatements() {}
    // Table names, in creation order, as the back-end gives them.
    virtual QStringList tableNames() = 0;

    // Another workstation changed a table under the prepared statements: they must be prepared again.
    bool staleStatements = false;
};

std::unique_ptr<Link> sqliteLink(const QString& path);
std::unique_ptr<Link> postgresLink(const PostgresAddress& address, const Login& login, const QString& shown);

// The message of a call that waited longer than the lock wait for another writer.
QString busyMessage();

} // namespace cdb
