// The .xlsx reader on any file: it reads or says why not. When it reads, every cell shows a
// value and a text, and writing a column back in place keeps the other cells and reads back.
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/spreadsheet/xlsxupdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // in memory where the system has it: the writes sync to disk
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/caldora-fuzz-XXXXXX") : QString());
    const QString path = dir.filePath("libro.xlsx");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    XlsxReader x;
    QString error;
    if (!x.open(path, &error)) {
        if (error.isEmpty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    const int rows = std::min(x.lastRow(), 200), cols = std::min(x.lastColumn(), 30);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const QVariant v = x.value(r, c);
            const QString t = x.text(r, c);
            if ((x.type(r, c) == XlsxReader::CellType::Empty) != v.isNull())
                __builtin_trap();
            (void)t;
        }
    // keys written into column A of the first rows read back; column B stays as it was
    QMap<int, QVariant> keys;
    const int last = std::max(1, std::min(rows + 1, 50));
    for (int r = 1; r <= last; ++r)
        keys.insert(r, 1000 + r);
    QVariant columnB[51];
    for (int r = 1; r <= last; ++r)
        columnB[r] = x.value(r, 2);
    if (!updateXlsxColumnA(path, keys, &error)) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    XlsxReader again;
    if (!again.open(path, &error))
        __builtin_trap(); // what was read and updated must read again
    for (int r = 1; r <= last; ++r) {
        // a key written into a date-styled cell keeps the cell's style, and so reads as a date
        if (again.type(r, 1) != XlsxReader::CellType::Date && again.value(r, 1) != QVariant(double(1000 + r)))
            __builtin_trap();
        if (again.value(r, 2) != columnB[r])
            __builtin_trap();
    }
    return 0;
}
