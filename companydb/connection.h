#pragma once
// Inside the company database: one open connection to a company (a SQLite file or a PostgreSQL
// database), its prepared statements, and the transaction rules every call follows. What differs
// between the two back-ends lies below, in a Link (link.h).
#include "companydb/address.h"
#include "companydb/dialect.h"
#include "companydb/link.h"
#include "companydb/procedure.h"

#include <QHash>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cdb {

class Connection {
public:
    // Opens a connection. Returns null with a Spanish message in *error.
    static std::unique_ptr<Connection> open(const QString& address, const Login& login, QString* error);
    ~Connection();

    const Dialect& dialect() const { return dialect_; }
    Backend backend() const { return dialect_.backend(); }
    const QString& address() const { return address_; }
    QString shownAddress() const { return shown_; }
    // Whether the server still answers (a file always does); when it does not, *detail says why.
    // A listing of tables that comes back empty from a server that went away is no proof of an
    // empty database.
    bool answers(QString* detail);
    // The message for a server that stopped answering while the company was being opened.
    QString lostWhileOpening(const QString& detail) const;

    // Runs `body` as one call: a writing call holds the write lock from its start, waits a bounded
    // time for another writer and is run again a bounded number of times after a serialization
    // failure or a lost connection (nothing of it was kept); a reading call sees one consistent state.
    // A Refusal undoes the call and becomes the status row (or a failure when `status` has no columns).
    // On failure returns false with the message in *error.
    bool call(Access access, const StatusRow& status, bool* severalStatements, const std::function<Result(Ctx&)>& body,
              const Call& call, Result* result, QString* error);

    // A unit of work: the calls run between beginUnit and commitUnit share one writing transaction
    // (the write lock is taken at its start and held to its end) and one durable commit. Each call
    // inside it runs behind a savepoint of its own: a refused or failed call undoes only what it
    // wrote, and the caller decides whether the unit is kept. A unit begun inside another is a
    // savepoint of the outer one. A serialization failure or a lost connection inside a unit is not
    // run again call by call: the whole unit is undone at once, and its later calls and its commit
    // fail with that message (the caller may run the whole unit again).
    bool beginUnit(QString* error);
    bool commitUnit(QString* error);
    void rollbackUnit();
    int unitDepth() const { return unitDepth_; }
    // Writing transactions this connection committed: its durable commits (the benchmarks count them).
    qint64 commits() const { return commits_; }

    // The check number this connection last drew from each range and did not hand back (range ->
    // that number); a hand-back only ever returns it. Undone with the call or the unit that drew it.
    QList<qint64>& drawnNumbers(qint64 range) { return drawn_[range]; }

    // Runs a change of the schema in one writing transaction (references checked at its end),
    // then forgets prepared statements and reloads the column types.
    bool schemaChange(const std::function<void(Ctx&)>& body, QString* error);

    // --- used by Ctx ---------------------------------------------------------------------------
    struct Statement;
    Statement& statement(const QString& sql);
    // Runs a prepared statement with its values; throws Failure (or an internal signal) on error.
    void run(Statement& s, const QVariantList& binds, Access access);
    Result rows(Statement& s);
    QVariant firstValue(Statement& s); // the first column of the first row, or null
    int affected(Statement& s);         // rows changed by a statement just run
    // A statement that cannot be prepared (table definitions), run as written inside the call.
    void direct(const QString& sql);

    // The declared type of every column of the schema, reloaded after an upgrade.
    void loadColumnTypes();
    // Table names of the schema as they are written, in creation order.
    QStringList tables();
    bool hasTable(const QString& name);
    bool isEmpty();

    // Lock wait and retries (tests shorten the wait).
    static void setLockWait(int milliseconds);
    static int lockWait();

    // Closes and opens the connection again (after the server went away).
    bool reopen(QString* error);

    // A statement run as written, outside the prepared ones (maintenance, schema changes): its rows.
    // Throws Failure (or an internal signal) as a statement of a call does.
    std::vector<QVariantList> select(const QString& sql);
    // The same for a statement without rows; on failure returns false with the server's words in *detail.
    bool runAsWritten(const QString& sql, QString* detail);

private:
    Connection(Backend b) : dialect_(b) {}
    bool connect(QString* error);
    void begin(Access access);
    void commit();
    void rollback();
    void finishStatements();
    // Unit of work helpers: a transaction-control statement run as written, the call inside a unit,
    // undoing one call to its savepoint, and undoing the whole unit after it can no longer go on.
    void control(const QString& sql, const QString& what);
    bool callInUnit(Access access, const StatusRow& status, const std::function<Result(Ctx&)>& body, const Call& call,
                    Result* result, QString* error);
    void undoCall();
    void undoTo(const QString& savepoint);
    void breakUnit(const QString& message);
    void describe(Statement& s);
    QString restoreCase(const QString& name, const QString& sql) const;

    Dialect dialect_;
    QString address_, shown_;
    std::unique_ptr<Link> link_;
    std::unordered_map<QString, std::unique_ptr<Statement>> cache_;
    std::unordered_map<const QChar*, Statement*> byLiteral_;   // statements of literal texts, by where the text lies
    void forgetStatements();
    QHash<QString, QString> schemaNames_;        // lower case -> as written in the schema
    bool inTransaction_ = false;
    int statementsInCall_ = 0;
    bool lazyRead_ = false;
    void refreshStaleStatements();
    qint64 commits_ = 0;                         // writing transactions committed
    bool writing_ = false;                       // the open transaction writes
    int unitDepth_ = 0;                          // units of work open (0: every call is its own transaction)
    bool unitBroken_ = false;                    // the unit was undone as a whole; it only fails now
    QString unitBrokenMessage_;
    QHash<qint64, QList<qint64>> drawn_;         // see drawnNumbers()
    std::vector<QHash<qint64, QList<qint64>>> unitDrawn_; // drawn_ when each open unit began
};

struct Connection::Statement {
    QString sql;
    std::unique_ptr<LinkStatement> st;
    bool described = false;
    QStringList columns;
    std::vector<ColumnType> types;
};

} // namespace cdb
