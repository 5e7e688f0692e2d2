#pragma once
// Where a company database lives: a file of its own (SQLite), or a database on a PostgreSQL server
// given as an address:
//   postgresql://[user[:password]@]host[:port]/database
//   postgresql:///database?host=/run/postgresql&port=5432       (a local socket folder)
// The fixed database login is used when the address names no user.
#include <QString>

namespace cdb {

struct Login {
    QString user;
    QString password;
    // The person working in the program (`Usuarios.IdUsuario`), given by the program when it opens
    // the company for that person. The database then acts for that user alone: a writing call that
    // names another user is refused, one that names none is stamped with this one, and each writing
    // procedure needs the menu option of the window that sends it (companydb/rights.cpp). Empty: the
    // connection is not restricted (the tool, maintenance, whoever holds the database login).
    QString sessionUser;
};

// The fixed database login of the suite: user "cdx"; its password is the setting CALDORA_DB_PASSWORD
// (the suite's default when unset).
Login fixedLogin();

bool isPostgresAddress(const QString& address);

struct PostgresAddress {
    QString host;      // a name, an IP address, or a socket folder (starts with '/')
    int port = -1;
    QString database;
    QString user;      // empty: the login given to open
    QString password;
    QString options;   // further libpq options ("connect_timeout=5")

    // The address without its password, for messages.
    QString shown() const;
};

// An address as it may be shown (messages, output, logs): a PostgreSQL address without its
// password, whatever its form; a file path as it is.
QString shownAddress(const QString& address);

// Reads a postgresql:// address. On failure returns false with a Spanish message in *error.
bool parsePostgresAddress(const QString& address, PostgresAddress* out, QString* error);

} // namespace cdb
