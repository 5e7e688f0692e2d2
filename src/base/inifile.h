#pragma once
// The workstation configuration file Caldo.ini, read and written one key at a
// time with the rules of the Windows private-profile files: section and key names
// without regard to case, the first section or key of a name wins, other lines kept,
// text in the Windows-1252 code page.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The whole file read once, for reading many keys: the same answers as readIni.
class IniFile {
public:
    static IniFile load(const QString& path); // a missing file has no sections
    QString value(const QString& section, const QString& key, const QString& def) const;
    bool hasSection(const QString& section) const;
    QStringList sectionNames() const { return sections_.keys(); } // case-folded

private:
    QHash<QString, QHash<QString, QString>> sections_; // case-folded names -> first value of each key
};

QString readIni(const QString& path, const QString& section, const QString& key, const QString& def);
// Writes one key, creating the file and the section when missing; line breaks in the
// value are written as blanks. Reports nothing: a file that cannot be written stays as it was.
void writeIni(const QString& path, const QString& section, const QString& key, const QString& value);

// A company entry of the configuration file.
struct CompanyEntry {
    QString name;       // NOMBRE
    QString server;     // SERVER
    QString database;   // DATABASE
    QString ws1;        // WS1
    QString ws2;        // WS2
    QString webService; // WEBSERVICE
};

// Entries CONEXION1 .. CONEXION<CONEXIONES>, the file read once; a count that is not a number reads
// as 0, and a count beyond the last CONEXION<n> section in the file stops at that section.
QVector<CompanyEntry> readCompanyEntries(const QString& path);
// Writes the entries in order (DATABASE always "CaldoraOne") and then the count.
void writeCompanyEntries(const QString& path, const QVector<CompanyEntry>& entries);
