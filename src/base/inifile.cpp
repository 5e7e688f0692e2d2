/*
 * Reads and writes the workstation's key files as Windows-1252 text split into lines.
 * IniFile::load parses the whole file once into case-folded maps in which the first section and
 * first key of a name win, and value and readIni answer from those maps. writeIni instead works on
 * the raw lines, replacing or inserting one entry so other lines keep their text, and saves the
 * whole file through QSaveFile. readCompanyEntries builds on one load, writeCompanyEntries on one
 * writeIni per key with the count written last.
 */
#include "base/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

namespace {

// Windows-1252: Latin-1 except for 0x80..0x9F.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                  0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One byte gives one character: bytes 0x80 to 0x9F take theirs from kCp1252High, every other byte
// becomes the character with the same code.
QString decode(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        s += (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return s;
}

QByteArray encode(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        // ASCII and 0xA0..0xFF pass as their own byte; any other character is looked up in the
        // table, and one the table does not hold is written as '?' and reads back as '?'.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == u) {
                mapped = char(0x80 + i);
                break;
            }
        out += mapped;
    }
    return out;
}

QStringList readLines(const QString& path, bool* exists)
{
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists)
        return {};
    QString text = decode(f.readAll());
    // Carriage returns are dropped and lines split on line feeds, so CRLF and LF files read alike;
    // the empty piece after a final line break is dropped, so an empty file gives no lines.
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// "[name]" -> name; empty when the line is no section header.
bool sectionName(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    // Only the text between '[' and the first ']' counts, trimmed, so "[ Conexion1 ] x" names
    // Conexion1; with no ']' the rest of the line is the name.
    const qsizetype close = t.indexOf(u']');
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool keyLine(const QString& line, QString* key, QString* value)
{
    // The first '=' splits the line and both sides are trimmed; a line without '=', such as a
    // blank one, is no key.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

// Line span [begin, end) of the first section with that name; begin = header line.
bool findSection(const QStringList& lines, const QString& section, qsizetype* begin, qsizetype* end)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (sectionName(lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) {
            *begin = i;
            // The section runs to the next header line or the end of the file; only the first
            // section of that name is found.
            qsizetype j = i + 1;
            QString other;
            while (j < lines.size() && !sectionName(lines[j], &other))
                ++j;
            *end = j;
            return true;
        }
    }
    return false;
}

// A value as the profile reader gives it: without matching quotes around it, at most 254 characters.
QString profileValue(QString v)
{
    // A value wrapped in two double quotes or two single quotes loses them; one opening with one
    // kind and closing with the other stays as written.
    if (v.size() >= 2 && ((v.front() == u'"' && v.back() == u'"') || (v.front() == u'\'' && v.back() == u'\'')))
        v = v.mid(1, v.size() - 2);
    // the reader fills at most 255 characters including its terminator
    return v.left(254);
}

} // namespace

IniFile IniFile::load(const QString& path)
{
    IniFile ini;
    bool exists = false;
    const QStringList lines = readLines(path, &exists);
    // current is null before the first header and inside a repeated section, so keys there are
    // dropped.
    QHash<QString, QString>* current = nullptr;
    for (const QString& line : lines) {
        QString name;
        if (sectionName(line, &name)) {
            const QString folded = name.toCaseFolded();
            // the first section of a name wins; keys of a repeated one are not seen
            current = ini.sections_.contains(folded) ? nullptr : &ini.sections_[folded];
            continue;
        }
        QString k, v;
        if (current && keyLine(line, &k, &v)) {
            const QString folded = k.toCaseFolded();
            // A repeated key keeps its first value.
            if (!current->contains(folded))
                current->insert(folded, profileValue(v));
        }
    }
    return ini;
}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const
{
    const auto s = sections_.constFind(section.toCaseFolded());
    if (s != sections_.cend()) {
        const auto k = s->constFind(key.toCaseFolded());
        if (k != s->cend())
            return *k;
    }
    // The default is cut like a stored value, so either answer holds at most 254 characters.
    return def.left(254);
}

bool IniFile::hasSection(const QString& section) const
{
    return sections_.contains(section.toCaseFolded());
}

QString readIni(const QString& path, const QString& section, const QString& key, const QString& def)
{
    // Loads the whole file for each key; IniFile answers many keys from one load.
    return IniFile::load(path).value(section, key, def);
}

void writeIni(const QString& path, const QString& section, const QString& key, const QString& value)
{
    QString v = value;
    // A line break would split the entry over two lines, so each becomes a blank.
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    bool exists = false;
    QStringList lines = readLines(path, &exists);
    const QString entry = key + u'=' + v;
    qsizetype begin = 0, end = 0;
    if (findSection(lines, section, &begin, &end)) {
        bool done = false;
        for (qsizetype i = begin + 1; i < end; ++i) {
            QString k, old;
            // Only the first matching key of the first section of that name is replaced; the new
            // line uses the caller's spelling of the key and no spacing around '='.
            if (keyLine(lines[i], &k, &old) && k.compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                done = true;
                break;
            }
        }
        if (!done) {
            // after the section's last non-blank line
            qsizetype at = end;
            // Blank lines closing the section stay after the new key: with lines "[A]", "a=1", "",
            // "[B]" the span is 0 to 3, at steps back over the blank to 2, and the key lands right
            // after "a=1".
            while (at > begin + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    } else {
        // A missing section is added at the end of the file with its key.
        lines << u'[' + section + u']' << entry;
    }
    if (exists && !QFileInfo(path).isWritable())
        return; // a read-only file stays as it is
    // QSaveFile writes a temporary file and replaces the old one only on commit, so a failed write
    // leaves the file as it was; lines are joined with CRLF and end with one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    f.commit();
}

QVector<CompanyEntry> readCompanyEntries(const QString& path)
{
    QVector<CompanyEntry> list;
    const IniFile ini = IniFile::load(path);
    bool ok = false;
    // A missing CONEXIONES key reads "0", which lists nothing.
    const int n = ini.value(QStringLiteral("GENERAL"), QStringLiteral("CONEXIONES"), QStringLiteral("0")).trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return list;
    // A count beyond the entries written lists no empty companies past the last one in the file.
    int last = 0;
    for (const QString& name : ini.sectionNames()) {
        // Section names come case-folded, hence "conexion"; the bare name and numbers with a
        // leading zero, such as conexion01, are not counted.
        if (!name.startsWith(QLatin1String("conexion")) || name.size() == 8 || name.at(8) == u'0')
            continue;
        bool digits = false;
        const int i = QStringView(name).mid(8).toInt(&digits);
        // last is the highest numbered section not above the count: with CONEXIONES=5 and sections
        // CONEXION1 and CONEXION3 it is 3, giving three entries, the second with every field
        // empty.
        if (digits && i <= n && i > last)
            last = i;
    }
    last = std::min(last, 10000);
    list.reserve(last);
    for (int i = 1; i <= last; ++i) {
        const QString s = QStringLiteral("CONEXION") + QString::number(i);
        // A missing section or key reads as an empty string.
        list.append(CompanyEntry{ini.value(s, QStringLiteral("NOMBRE"), QString()), ini.value(s, QStringLiteral("SERVER"), QString()),
                                 ini.value(s, QStringLiteral("DATABASE"), QString()), ini.value(s, QStringLiteral("WS1"), QString()),
                                 ini.value(s, QStringLiteral("WS2"), QString()), ini.value(s, QStringLiteral("WEBSERVICE"), QString())});
    }
    return list;
}

void writeCompanyEntries(const QString& path, const QVector<CompanyEntry>& entries)
{
    // Each writeIni reads and rewrites the whole file, six times per entry.
    for (int b = 1; b <= entries.size(); ++b) {
        const CompanyEntry& e = entries[b - 1];
        const QString s = QStringLiteral("CONEXION") + QString::number(b);
        writeIni(path, s, QStringLiteral("NOMBRE"), e.name);
        writeIni(path, s, QStringLiteral("SERVER"), e.server);
        writeIni(path, s, QStringLiteral("DATABASE"), QStringLiteral("CaldoraOne"));
        writeIni(path, s, QStringLiteral("WS1"), e.ws1);
        writeIni(path, s, QStringLiteral("WS2"), e.ws2);
        // Any WEBSERVICE other than "1" is written as "0".
        writeIni(path, s, QStringLiteral("WEBSERVICE"), e.webService == u"1" ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The count goes last; CONEXION sections numbered past a smaller new count stay in the file,
    // but readCompanyEntries never reads beyond the count.
    writeIni(path, QStringLiteral("GENERAL"), QStringLiteral("CONEXIONES"), QString::number(entries.size()));
}
