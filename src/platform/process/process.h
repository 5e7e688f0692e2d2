#pragma once
// Process services: is another copy of the program running, start the updater.
#include <QString>
#include <QStringList>

// Marks this copy of the program as running (the entry routine calls it once).
void markInstanceRunning();
// The lock file a copy with this process id holds.
QString instanceLockPath(qint64 pid);
// True when another copy of the same program file is running on this workstation.
bool anotherInstanceRunning();

// Starts a program detached (it is not waited for); false when it cannot be started.
bool startDetached(const QString& program, const QStringList& arguments);
