#pragma once
// The embedded company database: one file per company, answering the command
// texts of the desktop program with record sets and status rows.
#include "companydb/result.h"

#include <QString>
#include <memory>

namespace cdb {

class DatabaseImpl;

class Database {
public:
    // Opens a company database file. Handles are pooled per file, so opening
    // again is cheap. Returns null with a Spanish message in *error when the file
    // is missing, is not a company database, or cannot be written.
    static std::shared_ptr<Database> open(const QString& path, QString* error);

    struct CreateOptions {
        bool demo = false;
        QString adminPassword;                       // password of the administrator "admin"
        QString companyName = QStringLiteral("Mi Empresa, S.A.");
    };
    // Creates a new company database (the file must not exist).
    static bool create(const QString& path, const CreateOptions& options, QString* error);

    // Drops pooled handles (tests that delete files use it).
    static void closeAll();

    // Runs one command text. On failure returns false with the message in *error;
    // nothing the failed call wrote is kept.
    bool execute(const QString& text, Result* result, QString* error);

    // Runs one plain SQL query as written, outside any procedure: for tests and maintenance
    // only, never for command texts that carry values.
    bool sql(const QString& statement, Result* result, QString* error);

    QString path() const;
    ~Database();

private:
    explicit Database(std::unique_ptr<DatabaseImpl> impl);
    std::unique_ptr<DatabaseImpl> d;
};

} // namespace cdb
