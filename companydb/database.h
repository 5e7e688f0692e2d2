#pragma once
// The company database: answers the command texts of the desktop program with record sets and
// status rows. A company lives in a file of its own (SQLite, "*.cbdb") or in a database on a
// PostgreSQL server shared by several workstations ("postgresql://server:port/database").
#include "companydb/address.h"
#include "companydb/dialect.h"
#include "companydb/result.h"

#include <QString>
#include <functional>
#include <memory>

namespace cdb {

class Connection;
class Ctx;

class Database {
public:
    // Opens a company database: a file path or a postgresql:// address (the login is used when the
    // address names no user). Connections are pooled per address, so opening again is cheap. An
    // older company is upgraded to this program's schema; a newer one is refused. Returns null with
    // a Spanish message in *error when it cannot be opened.
    static std::shared_ptr<Database> open(const QString& address, QString* error, const Login& login = fixedLogin());

    struct CreateOptions {
        bool demo = false;
        QString adminPassword;                       // password of the administrator "admin"
        QString companyName = QStringLiteral("Mi Empresa, S.A.");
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

    // Runs one plain SQL statement as written, in a writing transaction: for tests and maintenance
    // only, never for command texts that carry values. Values come back as procedures see them
    // (amounts in whole ten-thousandths).
    bool sql(const QString& statement, Result* result, QString* error);

    // Runs `body` as one reading call: everything it reads is one consistent state of the company
    // (the ledger check). A Failure it throws ends the call with its message in *error.
    bool read(const std::function<void(Ctx&)>& body, QString* error);

    QString address() const;
    QString path() const { return address(); }
    Backend backend() const;
    int schemaVersion() const;
    ~Database();

private:
    explicit Database(std::unique_ptr<Connection> c);
    std::unique_ptr<Connection> c_;
};

} // namespace cdb
