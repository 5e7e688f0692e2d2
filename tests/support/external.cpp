/*
 * Helps tests reach outside readers. It looks programs up on the PATH and runs one to its end
 * through runProgram, which every other function here calls. It also turns qpdf's verdict into a
 * test failure. runPython and haveOpenpyxl pick their interpreter through python(), which makes
 * that choice once per process.
 */
#include "support/external.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

bool haveProgram(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Debian's Python, where python3-openpyxl installs; a python3 found earlier on the PATH
// (a version manager's) may not see it.
static QString python()
{
    static const QString p = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    return p;
}

bool haveOpenpyxl()
{
    // The import is tried once per process, and later calls reuse the stored 1 or 0.
    static const int known = [] {
        QByteArray out;
        return runProgram(python(), {"-c", "import openpyxl"}, &out) == 0 ? 1 : 0;
    }();
    return known == 1;
}

int runProgram(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err, int timeoutMs, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!input.isEmpty())
        p.write(input);
    // Standard input is closed even when there is no input, so a program that reads it sees end of
    // file instead of waiting out the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // After a kill, the process is reaped before returning.
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    // A crash also gives -1, the same as a failed start or a timeout.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int runPython(const QString& script, const QStringList& args, QByteArray* out, QByteArray* err)
{
    return runProgram(python(), QStringList{"-c", script} + args, out, err, 120000);
}

void checkPdfStructure(const QString& path)
{
    QByteArray out, err;
    // 0: sound; 2: errors; 3: warnings (a cross-reference it had to rebuild, a wrong /Size...)
    const int code = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &out, &err);
    if (code != 0)
        ADD_FAILURE() << "qpdf --check " << path.toStdString() << " answered " << code << ":\n" << out.toStdString() << err.toStdString();
}
