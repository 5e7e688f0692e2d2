#pragma once
// What the benchmarks share: a headless application and a fresh demo company.
#include "companydb/database.h"
#include "core/appcontext.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

// Call before the application object is made: the benchmarks need no display.
inline void benchHeadless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Creates the demo company in `dir` and points the connection at it; empty on failure (said on stderr).
inline QString benchCompany(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("bench.cbdb");
    QString e;
    cdb::Database::CreateOptions o;
    o.demo = true;
    o.adminPassword = "admin";
    if (!cdb::Database::create(path, o, &e)) {
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return QString();
    }
    appContext().connectionString = connectionStringFor(path);
    return path;
}
