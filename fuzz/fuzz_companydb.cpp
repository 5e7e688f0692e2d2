// The company database's execute on a demo company: any command text answers or fails with a
// message; nothing crashes. The company is put back as it was every few thousand inputs, so the
// writes of one input do not pile up without end.
#include "companydb/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRestoreEvery = 2000;

struct Company {
    QTemporaryDir dir;
    QString pristine, path;
    int runs = 0;

    Company()
    {
        pristine = dir.filePath("pristine.cbdb");
        path = dir.filePath("demo.cbdb");
        cdb::Database::CreateOptions o;
        o.demo = true;
        o.adminPassword = QStringLiteral("admin");
        QString e;
        if (!cdb::Database::create(pristine, o, &e)) {
            std::fprintf(stderr, "no demo company: %s\n", qPrintable(e));
            std::abort();
        }
        cdb::Database::closeAll();
        restore();
    }

    void restore()
    {
        cdb::Database::closeAll();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        if (!QFile::copy(pristine, path))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Company company;
    if (++company.runs % kRestoreEvery == 0)
        company.restore();
    QString error;
    auto db = cdb::Database::open(company.path, &error);
    if (!db)
        std::abort(); // the company must always open
    cdb::Result result;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!db->execute(text, &result, &error) && error.isEmpty())
        __builtin_trap(); // a failure always says why
    for (const auto& row : result.rows)
        if (row.size() != result.columns.size())
            __builtin_trap(); // every row has every column
    return 0;
}
