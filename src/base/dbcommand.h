#pragma once
// The only way the program talks to the company database: open a connection,
// execute command texts, read their record sets by column name, close.
#include "companydb/result.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// The rows of one executed command, read forward. It owns its rows, so it stays
// readable after the connection is closed. Converts to false when the command failed.
class RecordSet {
public:
    RecordSet() = default;
    explicit RecordSet(std::shared_ptr<const cdb::Result> rows) : rows_(std::move(rows)) {}

    explicit operator bool() const { return rows_ != nullptr; }
    bool eof() const { return !rows_ || row_ >= rows_->rows.size(); }
    void moveNext() { ++row_; }
    void close() { rows_.reset(); row_ = 0; }

    // Columns are found without regard to case; a missing column reads null.
    QVariant value(QStringView column) const;
    bool isNull(QStringView column) const { return value(column).isNull(); }
    QString text(QStringView column) const;        // null reads ""
    double number(QStringView column) const;       // null reads 0
    QDateTime dateTime(QStringView column) const;  // null reads an invalid date-time

    std::size_t rowCount() const { return rows_ ? rows_->rows.size() : 0; }
    const cdb::Result* result() const { return rows_.get(); }

private:
    std::shared_ptr<const cdb::Result> rows_;
    std::size_t row_ = 0;
};

// A connection to one company database, as a driver gives it.
class DbConnection {
public:
    virtual ~DbConnection() = default;
    virtual bool execute(const QString& text, std::shared_ptr<cdb::Result>* rows, QString* error) = 0;
    // A unit of work on this connection (see UnitOfWork). A driver without one answers false with
    // no error: its calls then stay one by one.
    virtual bool beginUnit(QString* error) { return false; }
    virtual bool commitUnit(QString* error) { return true; }
    virtual void rollbackUnit() {}
    // Undoes every unit open on this connection, inner ones included.
    virtual void abandonUnits() {}
};

class DbCommand {
public:
    // Opens a connection with AppContext.connectionString for the calling operation. A failure
    // shows the error's text in the "Error" box and returns false: the caller stops there and
    // does not close. Operations nest: a routine that opens and closes while its caller's
    // connection is open leaves the caller's connection as it found it.
    static bool open(const QString& cursorMode = QString(), int timeoutSeconds = 0);
    // Runs a command text on the innermost open connection. A failure shows the error's text
    // in the "Error" box and returns a record set that converts to false.
    static RecordSet execute(const QString& text);
    // Closes the innermost open connection; harmless when none is open.
    static void close();
    // Connections opened and not yet closed (0 between operations).
    static int openConnections();

    // open + execute + close, for the common single-command operation.
    static RecordSet run(const QString& text);
    // The same on a given connection string (report data controls carry their own).
    static RecordSet runOn(const QString& connectionString, const QString& text);

    // Every executed text passes this hook first (tests read the texts sent). Returns the previous one.
    using Observer = std::function<void(const QString&)>;
    static Observer setObserver(Observer observer);
};

// One unit of work: the calls of one record (a bulk-load row, a transfer with the check number it
// draws) in one transaction of the company database, with one durable commit at its end.
//   UnitOfWork unit;             // opens the connection and begins the unit
//   if (!unit) return;           // it could not: the reason is shown when `unit` ends
//   ... DbCommand::run / open / execute as anywhere: they join the unit's connection ...
//   unit.commit();               // or unit.rollback(); a unit that ends without commit is undone
// - A call refused inside it (a status row with a non-empty Error, a refusal) undoes only what that
//   call wrote; the caller decides whether the rest is kept.
// - A DbCommand::open while it is open joins its connection and transaction; so does a unit begun
//   inside it, which is kept or undone as a part of the outer one.
// - A unit always ends before any message is shown, so no workstation ever holds the company's write
//   lock while a box waits for a click: the errors the command layer would show while it is open (a
//   failed call, a failed commit) are kept and shown once it has ended; any other message, question or
//   file dialog asked for while it is open ends it first by undoing it (its commit then fails, and
//   nothing more is sent in it). Code inside a unit keeps its messages until the unit has ended.
// - On a SQL Server company its own procedures commit inside themselves: the unit is not transactional
//   (transactional() is false) and the calls stay one by one.
class UnitOfWork {
public:
    UnitOfWork();
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // The connection opened and, where the company has them, the unit began.
    explicit operator bool() const { return ok_; }
    // One transaction around the calls (false on a SQL Server company, or once the unit has ended).
    bool transactional() const;
    // Makes everything durable in one commit and ends the unit; false when nothing could be kept
    // (the reason is shown once the unit has ended). Inside another unit it keeps this part for the
    // outer unit's commit.
    bool commit();
    // Undoes everything sent in the unit and ends it.
    void rollback();

    // A unit is open now.
    static bool active();
    // Ends an open unit before a message waits for the user: it is undone. The message seam calls it.
    static void endBeforeMessage();
    // Units undone because a message was shown while they were open (a fault of the caller; tests read it).
    static int undoneForMessages();

private:
    bool end(bool keep);
    bool ok_ = false;
    bool ended_ = false;
    bool outermost_ = false;
    bool transactional_ = false;
    bool savepoint_ = false; // a unit inside another: a part of it on the connection
};

// How the command layer tells the user of a failure ("Error" box): the message seam puts itself here
// (messages.cpp); without it the text goes to standard error.
using FailureReporter = void (*)(const QString& text);
void setFailureReporter(FailureReporter report);

// Runs a writing command whose status row carries `Error`: true when it is empty; otherwise the
// refusal is shown as it came (a failed call has shown its error) and false is returned.
bool runStatusCommand(const QString& command);
// The same without showing the refusal: the status row, or a record set that converts to false when
// the call failed or answered no row (said). The caller reads `Error`.
RecordSet runStatus(const QString& command);

// One part of a connection string ("Data Source", "User ID", ...), kept as written (blanks included);
// empty when the string has none.
QString connectionPart(const QString& connectionString, QStringView name);

// Chooses the driver from the data source of a connection string; exposed for the benchmarks:
// a company file (*.cbdb), a PostgreSQL address (postgresql://...), or else a SQL Server.
std::unique_ptr<DbConnection> connectDatabase(const QString& connectionString, int timeoutSeconds, QString* error);
// A SQL Server that runs the company's own procedures, through ODBC (FreeTDS): each command text
// goes to it unchanged. A time-out of 0 still bounds the connection (10 seconds).
std::unique_ptr<DbConnection> connectSqlServer(const QString& connectionString, int timeoutSeconds, QString* error);
// How long one second of a SQL Server's connection time-out lasts, in milliseconds: 1000, the real
// bound. The tests shorten it; the ODBC driver counts whole seconds, so no wait is under one.
void setSqlServerSecond(int milliseconds);
