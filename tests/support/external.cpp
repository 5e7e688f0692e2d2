#include "support/external.h"

#include <QProcess>
#include <QStandardPaths>

bool haveProgram(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool haveOpenpyxl()
{
    static const int known = [] {
        QByteArray out;
        return haveProgram(QStringLiteral("python3")) && runProgram(QStringLiteral("python3"), {"-c", "import openpyxl"}, &out) == 0 ? 1 : 0;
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
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int runPython(const QString& script, const QStringList& args, QByteArray* out, QByteArray* err)
{
    return runProgram(QStringLiteral("python3"), QStringList{"-c", script} + args, out, err, 120000);
}
