#include "platform/process/process.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

// Every running copy holds a lock file of its own, named by the program file and
// its process id; a lock whose process has gone is stale and does not count.
static QString lockFolder()
{
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QDir::tempPath();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

static QString programKey()
{
    const QString program = QCoreApplication::applicationFilePath();
    return QStringLiteral("caldora-") +
        QString::fromLatin1(QCryptographicHash::hash(program.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

static std::unique_ptr<QLockFile>& ownLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

QString instanceLockPath(qint64 pid)
{
    return QDir(lockFolder()).filePath(programKey() + QStringLiteral("-%1.lock").arg(pid));
}

void markInstanceRunning()
{
    if (ownLock())
        return;
    ownLock() = std::make_unique<QLockFile>(instanceLockPath(QCoreApplication::applicationPid()));
    ownLock()->tryLock(0);
}

bool anotherInstanceRunning()
{
    const QDir dir(lockFolder());
    const QString own = programKey() + QStringLiteral("-%1.lock").arg(QCoreApplication::applicationPid());
    for (const QString& name : dir.entryList({programKey() + QStringLiteral("-*.lock")}, QDir::Files)) {
        if (name == own)
            continue;
        QLockFile other(dir.filePath(name));
        other.setStaleLockTime(0);
        if (!other.tryLock(0) && other.error() == QLockFile::LockFailedError)
            return true; // held by a live process
        other.unlock();  // a stale lock: its copy has ended
    }
    return false;
}

bool startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}
