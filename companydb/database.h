#pragma once
// The company database: answers the command texts of the desktop program with record sets and
// status rows. A company lives in a file of its own (SQLite, "*.cbdb") or in a database on a
// PostgreSQL server shared by several workstations ("postgresql://server:port/database").
#include "companydb/address.h"
#include "companydb/dialect.h"
#include "companydb/result.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace cdb {

class Connection;
class Ctx;

class Database {
public:
    // Opens a company database: a file path or a postgresql:// address (the login is used when the
    // address names no user). Connections are pooled per address, so opening again is cheap; a
    // login with a session user gives a Database that acts for that user on the pooled connection. An
    // older company is upgraded to this program's schema; a newer one is refused. Returns null with
    // a Spanish message in *error when it cannot be opened.
    static std::shared_ptr<Database> open(const QString& address, QString* error, const Login& login = fixedLogin());

    struct CreateOptions {
        bool demo = false;
        QString adminPassword;                       // password of the administrator "admin"
        QString companyName = QStringLiteral("Mi Empresa, S.A.");
        QDate today;                                 // the demo's "today"; the clock's when not given
    };
    // Creates a new company: a file that must not exist, or an empty PostgreSQL database (made when
    // it is missing and the login may create databases).
    static bool create(const QString& address, const CreateOptions& options, QString* error, const Login& login = fixedLogin());

    // Moves a company to another place (a file to PostgreSQL or back) with every row, key counter and
    // password hash. The target must be new or empty. On success *summary says what was copied.
    static bool copy(const QString& from, const QString& to, QString* error, QString* summary = nullptr,
                     const Login& login = fixedLogin());

    // Drops pooled connections (tests that delete files or databases use it).
    static void closeAll();
    static void close(const QString& address);

    // How long a writing call waits for another writer before it gives up (milliseconds).
    static void setLockWait(int milliseconds);

    // Runs one command text. On failure returns false with the message in *error; nothing the
    // failed call wrote is kept. Amounts leave as decimal amounts.
    bool execute(const QString& text, Result* result, QString* error);

    // A unit of work: every call run from beginUnit to commitUnit shares one writing transaction and
    // one durable commit; the company's write lock is held from beginUnit to its end. A call refused
    // inside it (a status row with an Error, a refusal) undoes only what it wrote, and the caller
    // decides: commitUnit keeps the rest, rollbackUnit undoes it all. A unit begun inside another is
    // undone or kept as a part of it. When the back-end gives up the transaction (a serialization
    // failure, a lost connection) the whole unit is undone at once: its later calls and its commit
    // fail with that message, and nothing of it is kept. Keep units short: no other workstation can
    // write while one is open.
    bool beginUnit(QString* error);
    bool commitUnit(QString* error);
    void rollbackUnit();
    bool inUnit() const;
    // Writing transactions this connection committed: its durable commits (the benchmarks count them).
    qint64 commits() const;

    // A connection of its own to a company, outside the pool: a second workstation in one process
    // (tests). Otherwise as open().
    static std::shared_ptr<Database> openSeparate(const QString& address, QString* error, const Login& login = fixedLogin());

    // Runs one plain SQL statement as written, in a writing transaction: for tests and maintenance
    // only, never for command texts that carry values. Values come back as procedures see them
    // (amounts in whole ten-thousandths).
    bool sql(const QString& statement, Result* result, QString* error);

    // The settings an administrator changes with the tool (no window writes them): the ledger
    // accounts of transfers, CUENTA_TRANSITO (transit) and CUENTA_DIFERENCIAL (exchange difference).
    static QStringList settingNames();
    // Writes one of them; its value must be an active detail account of the chart. On a refusal
    // returns false with the reason, in Spanish, in *error.
    bool setSetting(const QString& name, const QString& value, QString* error);
    // Runs `body` as one reading call: everything it reads is one consistent state of the company
    // (the ledger check). A Failure it throws ends the call with its message in *error.
    bool read(const std::function<void(Ctx&)>& body, QString* error);

    QString address() const;
    QString path() const { return address(); }
    // The user this Database acts for (empty: not restricted).
    QString sessionUser() const { return sessionUser_; }
    Backend backend() const;
    int schemaVersion() const;
    ~Database();

private:
    explicit Database(std::shared_ptr<Connection> c, QString sessionUser = QString());
    static std::shared_ptr<Database> open(const QString& address, QString* error, const Login& login, bool pooled);
    std::shared_ptr<Connection> c_;
    QString sessionUser_;
};

} // namespace cdb
