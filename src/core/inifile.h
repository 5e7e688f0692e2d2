#pragma once
// The workstation configuration file Caldo.ini, read and written one key at a
// time with the rules of the Windows private-profile files: section and key names
// without regard to case, the first section or key of a name wins, other lines kept,
// text in the Windows-1252 code page.
#include <QString>
#include <QVector>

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

// Entries CONEXION1 .. CONEXION<CONEXIONES>; a count that is not a number reads as 0.
QVector<CompanyEntry> readCompanyEntries(const QString& path);
// Writes the entries in order (DATABASE always "CaldoraOne") and then the count.
void writeCompanyEntries(const QString& path, const QVector<CompanyEntry>& entries);
