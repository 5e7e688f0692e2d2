#pragma once
// The parts of an .xlsx workbook (a zip package of XML parts) as the reader and the
// updater need them: each part read whole but never beyond a size limit, relationships
// resolved to part names, and the first worksheet found through the workbook's relations.
#include <QByteArray>
#include <QString>
#include <QVector>

struct zip;

namespace xlsx {

// No part read from a workbook may unpack to more than this: a zip bomb gives a clear error.
constexpr qint64 kMaxPartBytes = 256LL * 1024 * 1024;

// "El archivo "x" ... : what": the messages every failure of a workbook shows.
QString damaged(const QString& path, const QString& what);

struct Relationship {
    QString id;
    QString type;   // the relationship type's last segment ("worksheet", "styles", "sharedStrings", ...)
    QString target; // the part's name inside the package, without a leading "/"; empty for an external target
};

class Package {
public:
    Package() = default;
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Opens the workbook read-only. False with a Spanish message in *error.
    bool open(const QString& path, QString* error);
    bool has(const QString& part) const;
    // Reads a part whole; false with a Spanish message when it is missing, damaged or too large.
    bool read(const QString& part, QByteArray* data, QString* error) const;
    // The relationships of a part ("" for the package's own); a missing relationships part has none.
    bool relationships(const QString& part, QVector<Relationship>* rels, QString* error) const;

    // The workbook part, its first worksheet (in the workbook's order) and the sheet's name.
    struct FirstSheet {
        QString workbook;
        QString sheet;
        QString sheetName;
        QString styles;        // empty when the workbook has none
        QString sharedStrings; // empty when the workbook has none
        QString calcChain;     // empty when the workbook has none
        bool date1904 = false;
    };
    bool firstSheet(FirstSheet* out, QString* error) const;

    QString path() const { return path_; }

private:
    zip* zip_ = nullptr;
    QString path_;
};

// A part name resolved against the folder of the part that refers to it ("../x", "/x", "x").
QString resolvePart(const QString& fromPart, const QString& target);
// The local name of an XML element name ("x:row" -> "row").
const char* localName(const char* name);

} // namespace xlsx
