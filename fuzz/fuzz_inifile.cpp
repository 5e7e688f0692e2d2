// Caldo.ini read and written: any file lists its companies; a value written to one key reads
// back as written (line breaks as blanks, surrounding blanks and matching quotes gone, at most
// 254 characters) and every other key reads as before.
#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const char* const kSections[] = {"GENERAL", "CONEXION1", "CONEXION2", "conexion3", "Otra"};
const char* const kKeys[] = {"CONEXIONES", "NOMBRE", "SERVER", "DATABASE", "WS1", "WEBSERVICE", "x"};

QString expected(const QString& written)
{
    QString v = written;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    v = v.trimmed();
    if (v.size() >= 2 && ((v.front() == u'"' && v.back() == u'"') || (v.front() == u'\'' && v.back() == u'\'')))
        v = v.mid(1, v.size() - 2);
    return v.left(254);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // in memory where the system has it: the writes sync to disk
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/caldora-fuzz-XXXXXX") : QString());
    const QString path = dir.filePath("Caldo.ini");
    if (size < 2)
        return 0;
    // first byte: which key; then the value up to a NUL; the rest is the file
    const int which = data[0];
    const char* begin = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    const char* nul = static_cast<const char*>(std::memchr(begin, 0, size_t(end - begin)));
    const char* valueEnd = nul ? nul : begin + std::min<std::ptrdiff_t>(end - begin, 40);
    QString value;
    for (const char* p = begin; p < valueEnd; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80 || b >= 0xA0) // characters of the file's code page
            value += QChar(b);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(valueEnd + (nul ? 1 : 0), end - valueEnd - (nul ? 1 : 0));
    f.close();

    readCompanyEntries(path);
    const QString section = QString::fromLatin1(kSections[which % 5]);
    const QString key = QString::fromLatin1(kKeys[(which / 5) % 7]);
    const IniFile before = IniFile::load(path);
    writeIni(path, section, key, value);
    if (readIni(path, section, key, QStringLiteral("\x01")) != expected(value))
        __builtin_trap(); // the written value reads back
    const IniFile after = IniFile::load(path);
    for (const char* s : kSections)
        for (const char* k : kKeys) {
            const QString sec = QString::fromLatin1(s), k2 = QString::fromLatin1(k);
            if (sec.compare(section, Qt::CaseInsensitive) == 0 && k2.compare(key, Qt::CaseInsensitive) == 0)
                continue;
            if (after.value(sec, k2, QStringLiteral("\x01")) != before.value(sec, k2, QStringLiteral("\x01")))
                __builtin_trap(); // other keys unchanged
        }
    readCompanyEntries(path);
    return 0;
}
