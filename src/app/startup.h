#pragma once
// The entry routine: who the program is, what its command line says, and the
// version check that may hand over to the updater.
#include <QString>
#include <QStringList>

class fLogin;

struct CommandLineValues {
    QString user, password, company;
};

// Splits at every single blank; -u /u -p /p -c /c in any case take the next word as
// written; a switch given twice keeps its last value; a switch at the end has no value.
CommandLineValues parseCommandLine(const QString& commandLine);

// Fills the fixed fields of the context from the command line.
void setStartupValues(const QString& commandLine);

// The login window's caption: module name, 95 blanks, version and build date.
QString loginCaption();

// Creates and shows the login window (the first window of every run).
fLogin* startProgram(const QString& commandLine);

// True when `database` names a newer version than `program` (ordinal text comparison).
bool isNewerVersion(const QString& database, const QString& program);

// The updater's command line as one text, and as program + arguments.
QString updaterCommandText(const QString& server, const QString& user, const QString& password, int companyPosition);
QString updaterProgram();
QStringList updaterArguments(const QString& server, const QString& user, const QString& password, int companyPosition);

// Reads the module's version recorded in the company database. Returns true when the
// program goes on; when a newer version exists it ends the program (after a message,
// or after starting the updater) and returns false.
bool versionCheck(const QString& loginUser, const QString& loginPassword, int companyPosition);
