/*
 * Starts each run and decides whether it may continue. setStartupValues parses -u, -p and -c from
 * the command line into the shared context and sets autoLogin only when all three are given.
 * startProgram then shows the login window. After login, versionCheck compares the version
 * recorded in SYSDATA with the program's own. When the database's is newer, it tries to start the
 * updater with the same server, user, password and company position, and ends the program.
 */
#include "app/startup.h"
#include "app/fLogin.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "widgets/messages.h"
#include "widgets/window.h"
#include "platform/process/process.h"

#include <QDir>
#include <QFileInfo>

CommandLineValues parseCommandLine(const QString& commandLine)
{
    CommandLineValues v;
    // Splitting at each single blank keeps empty words. With "-u  ana" (two blanks) the word after
    // -u is empty, so user becomes empty and "ana" is then skipped as a non-switch.
    const QStringList words = commandLine.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Only the switch is lowered for matching; the value is read from words[i + 1] untouched.
        const QString w = words[i].toLower();
        QString* target = nullptr;
        if (w == u"-u" || w == u"/u")
            target = &v.user;
        else if (w == u"-p" || w == u"/p")
            target = &v.password;
        else if (w == u"-c" || w == u"/c")
            target = &v.company;
        if (!target)
            continue;
        if (i + 1 < words.size()) {
            *target = words[i + 1];
            ++i; // the value is skipped
        } else {
            target->clear(); // a switch at the very end has no value
        }
    }
    return v;
}

void setStartupValues(const QString& commandLine)
{
    AppContext& c = appContext();
    c.moduleCode = QStringLiteral("CB");
    const CommandLineValues v = parseCommandLine(commandLine);
    c.argUser = v.user;
    c.argPassword = v.password;
    c.argCompany = v.company;
    // For example, "-u ana -p x" leaves company empty, so autoLogin stays false and the login
    // window asks for it.
    c.autoLogin = !v.user.isEmpty() && !v.password.isEmpty() && !v.company.isEmpty();
    c.programVersion = QStringLiteral(CALDORA_VERSION); // the build's version (CMakeLists.txt)
    c.buildDate = QStringLiteral("20-MAR-2025");
}

QString loginCaption()
{
    const AppContext& c = appContext();
    return QStringLiteral("Caldora Bancos ®") + QString(95, u' ') + QStringLiteral("Version: ") + c.programVersion + QStringLiteral(" del ")
        + c.buildDate;
}

fLogin* startProgram(const QString& commandLine)
{
    setStartupValues(commandLine);
    markInstanceRunning();
    auto* login = new fLogin;
    login->setWindowTitle(loginCaption());
    login->show();
    login->raise();
    login->activateWindow();
    return login;
}

bool isNewerVersion(const QString& database, const QString& program)
{
    // The comparison is character by character: "2.1" against "2.0" is newer because '1' > '0'. An
    // empty database version never counts as newer than a non-empty program version.
    return QString::compare(database, program, Qt::CaseSensitive) > 0;
}

QString updaterProgram() { return QDir(programFolder()).filePath(QStringLiteral("CaldoUpd")); }

QStringList updaterArguments(const QString& server, const QString& user, const QString& password, int companyPosition)
{
    // Word for word the same command as updaterCommandText, but split into separate arguments for
    // startDetached. The server is trimmed; user and password are passed as given.
    return {QStringLiteral("/s"), server.trimmed(), QStringLiteral("/m"), QStringLiteral("11"), QStringLiteral("/u"), user,
            QStringLiteral("/p"), password, QStringLiteral("/c"), QString::number(companyPosition)};
}

QString updaterCommandText(const QString& server, const QString& user, const QString& password, int companyPosition)
{
    return updaterProgram() + QStringLiteral(" /s ") + server.trimmed() + QStringLiteral(" /m 11") + QStringLiteral(" /u ") + user
        + QStringLiteral(" /p ") + password + QStringLiteral(" /c ") + QString::number(companyPosition);
}

bool versionCheck(const QString& loginUser, const QString& loginPassword, int companyPosition)
{
    if (!DbCommand::open())
        return true; // the layer has shown why; nothing says a newer version exists
    RecordSet rs = DbCommand::execute(QStringLiteral("SELECT CBVER FROM SYSDATA"));
    // A failed query leaves the recorded version empty, which isNewerVersion never treats as
    // newer, so the program goes on.
    const QString recorded = rs ? rs.text(u"CBVER") : QString();
    rs.close();
    DbCommand::close();
    const AppContext& c = appContext();
    if (!isNewerVersion(recorded, c.programVersion))
        return true;
    // While another instance runs, the updater is not started at all; the program only shows the
    // message and ends.
    if (anotherInstanceRunning()) {
        messageBox(QStringLiteral("Hay una nueva version disponible, Debe cerrar todas las ventanas de Caldora Ventas antes de hacer el update"),
                   QStringLiteral("Error al Actualizar"), MsgIcon::Information, MsgButtons::OkCancel);
        endProgram();
        return false;
    }
    const QString program = updaterProgram();
    // The executable check comes first, so a missing updater gets the same explanatory message as
    // a failed start. Either way the program ends below.
    if (!QFileInfo(program).isExecutable()
        || !startDetached(program, updaterArguments(c.server, loginUser, loginPassword, companyPosition))) {
        messageBox(QStringLiteral("Hay una nueva version disponible (%1), pero no se pudo iniciar el programa de actualización \"%2\". "
                                  "Consulte con el administrador del sistema.")
                       .arg(recorded, program),
                   QStringLiteral("Error al Actualizar"), MsgIcon::Information, MsgButtons::Ok);
    }
    endProgram();
    return false;
}
