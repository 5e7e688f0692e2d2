/*
 * Gives read access to the parts of an .xlsx zip package and finds the workbook's first worksheet
 * through its relationship parts. Package::open must succeed before any other call, because the
 * libzip handle it stores in zip_ is what has, read and relationships look parts up in. Lookups
 * ignore case, which is sound because open refuses a package that holds two names differing only
 * in case. firstSheet chains the others: it reads the package relationships, then the workbook
 * XML, then the workbook's relationships, and resolves each target with resolvePart. Every failure
 * is worded through damaged, so each message names the file.
 */
#include "platform/spreadsheet/xlsxpackage.h"

#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <QUrl>
#include <pugixml.hpp>
#include <algorithm>
#include <cstring>
#include <zip.h>

namespace xlsx {

// Only the file name goes into the message, not the folder, so the same path yields the same short
// prefix wherever the file lives.
QString damaged(const QString& path, const QString& what)
{
    return QStringLiteral("El archivo \"%1\" no se puede leer como libro de Excel (.xlsx): %2.").arg(QFileInfo(path).fileName(), what);
}

// The last colon is used, so "x:row" gives "row" and a name without a prefix comes back unchanged;
// the result points into the same buffer.
const char* localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// From "xl/worksheets/sheet1.xml", the target "../media/a.png" starts as ["xl","worksheets"], ".."
// drops "worksheets", and the result is "xl/media/a.png"; "/xl/styles.xml" starts from the root
// and gives "xl/styles.xml".
QString resolvePart(const QString& fromPart, const QString& target)
{
    // a target is a URI: "%20" stands for a blank
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    // Backslashes are accepted as folder separators so that they split the same way as slashes
    // below.
    t.replace(u'\\', u'/');
    QStringList parts;
    // A relative target starts in the folder of the referring part; a target with a leading slash
    // starts at the package root with no folders.
    if (!t.startsWith(u'/')) {
        const qsizetype slash = fromPart.lastIndexOf(u'/');
        if (slash >= 0)
            parts = fromPart.left(slash).split(u'/', Qt::SkipEmptyParts);
    }
    for (const QString& p : t.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u".")
            continue;
        // A ".." at the root is dropped, so the result can never climb above the package root.
        if (p == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << p;
    }
    return parts.join(u'/');
}

// zip_discard closes the archive without writing anything back, which suits a package opened
// read-only.
Package::~Package()
{
    if (zip_)
        zip_discard(zip_);
}

bool Package::open(const QString& path, QString* error)
{
    // path_ is set before any check so that messages from later calls on this object name the
    // file.
    path_ = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("No se encontró el archivo \"%1\".").arg(path);
        return false;
    }
    if (!info.isFile()) {
        *error = damaged(path, QStringLiteral("no es un archivo"));
        return false;
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("No se pudo abrir el archivo \"%1\": %2.").arg(path, probe.errorString());
        return false;
    }
    // Only the first eight bytes are read; the four-byte test below rejects, with its own message,
    // the files it names instead of letting libzip fail with a vaguer one.
    const QByteArray head = probe.read(8);
    probe.close();
    if (head.startsWith("\xD0\xCF\x11\xE0")) {
        *error = damaged(path, QStringLiteral("es un libro protegido con contraseña o del formato antiguo .xls; guárdelo como .xlsx sin contraseña"));
        return false;
    }
    int code = 0;
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip_) {
        *error = damaged(path, QStringLiteral("no es un libro .xlsx o está dañado"));
        return false;
    }
    // Part names are unique without regard to case: a package holding one twice could be read
    // from one copy and written into the other.
    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    QSet<QString> names;
    // The reserve is capped so that a huge entry count in the zip directory cannot force a huge
    // allocation before any name is read.
    names.reserve(qsizetype(std::min<zip_int64_t>(count, 100000)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip_, zip_uint64_t(i), 0);
        if (!name)
            continue;
        // Names are compared case-folded, so "xl/Workbook.xml" next to "xl/workbook.xml" is
        // refused; this keeps the ZIP_FL_NOCASE lookups in has and read from matching two entries.
        const QString folded = QString::fromUtf8(name).toCaseFolded();
        if (names.contains(folded)) {
            *error = damaged(path, QStringLiteral("la parte %1 está repetida").arg(QString::fromUtf8(name)));
            return false;
        }
        names.insert(folded);
    }
    return true;
}

bool Package::has(const QString& part) const
{
    // A Package that was never opened reports every part as absent.
    return zip_ && zip_name_locate(zip_, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

bool Package::read(const QString& part, QByteArray* data, QString* error) const
{
    data->clear();
    // An unopened package yields -1 here, so it reports the part as missing rather than touching a
    // null handle.
    const zip_int64_t index = zip_ ? zip_name_locate(zip_, part.toUtf8().constData(), ZIP_FL_NOCASE) : -1;
    if (index < 0) {
        *error = damaged(path_, QStringLiteral("falta la parte %1").arg(part));
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // When the header states a size, an oversized part is refused before any byte is inflated; a
    // header without a size falls through to the checked loop below.
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kMaxPartBytes)) {
        *error = damaged(path_, QStringLiteral("la parte %1 descomprimida pasa de %2 MB").arg(part).arg(kMaxPartBytes >> 20));
        return false;
    }
    zip_file_t* f = zip_fopen_index(zip_, zip_uint64_t(index), 0);
    if (!f) {
        // Password errors get their own message, so an encrypted entry is not reported as damaged.
        const int ze = zip_error_code_zip(zip_get_error(zip_));
        *error = damaged(path_, ze == ZIP_ER_NOPASSWD || ze == ZIP_ER_WRONGPASSWD ? QStringLiteral("la parte %1 está cifrada").arg(part)
                                                                                   : QStringLiteral("no se puede abrir la parte %1").arg(part));
        return false;
    }
    // The declared size is not trusted: reading stops at the limit whatever the header says.
    const qint64 expected = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
    // The reserve is capped at the limit, so a forged header size cannot make the buffer allocate
    // more than a legal part could fill.
    data->reserve(qMin<qint64>(expected, kMaxPartBytes) + 1);
    char buf[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            *error = damaged(path_, QStringLiteral("la parte %1 está dañada").arg(part));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The running total is checked before each append, so the buffer never grows past
        // kMaxPartBytes even if the stream inflates far beyond its header.
        if (qint64(data->size()) + n > kMaxPartBytes) {
            *error = damaged(path_, QStringLiteral("la parte %1 descomprimida pasa de %2 MB").arg(part).arg(kMaxPartBytes >> 20));
            ok = false;
            break;
        }
        data->append(buf, qsizetype(n));
    }
    zip_fclose(f);
    // On any failure the partial data is dropped, so callers never parse half a part.
    if (!ok)
        data->clear();
    return ok;
}

// The relationships of "xl/workbook.xml" live in "xl/_rels/workbook.xml.rels"; an empty part name
// means the package's own "_rels/.rels".
bool Package::relationships(const QString& part, QVector<Relationship>* rels, QString* error) const
{
    rels->clear();
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString relsPart = part.isEmpty() ? QStringLiteral("_rels/.rels")
                                            : part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    // A part with no relationships part is not an error: the list stays empty and the call
    // succeeds.
    if (!has(relsPart))
        return true;
    QByteArray xml;
    if (!read(relsPart, &xml, error))
        return false;
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(xml.data(), size_t(xml.size()), pugi::parse_default)) {
        *error = damaged(path_, QStringLiteral("la parte %1 no es XML válido").arg(relsPart));
        return false;
    }
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || std::strcmp(localName(r.name()), "Relationship") != 0)
            continue;
        Relationship rel;
        rel.id = QString::fromUtf8(r.attribute("Id").value());
        QString type = QString::fromUtf8(r.attribute("Type").value());
        // Only the last segment of the type URI is kept, so ".../relationships/worksheet" becomes
        // "worksheet" whatever the namespace version.
        rel.type = type.mid(type.lastIndexOf(u'/') + 1);
        // External targets are left with an empty target, so they are never taken for part names
        // inside the package.
        if (QString::fromUtf8(r.attribute("TargetMode").value()).compare(u"External", Qt::CaseInsensitive) != 0)
            rel.target = resolvePart(part, QString::fromUtf8(r.attribute("Target").value()));
        rels->append(rel);
    }
    return true;
}

// Resets *out, then finds the workbook part from the package relationships, reads its date system
// and sheet list, collects the first styles, shared strings and calc chain targets from the
// workbook's relationships, and picks the first listed sheet whose relationship is a worksheet.
bool Package::firstSheet(FirstSheet* out, QString* error) const
{
    *out = FirstSheet();
    QVector<Relationship> rels;
    if (!relationships(QString(), &rels, error))
        return false;
    for (const Relationship& r : rels)
        if (r.type == u"officeDocument" && !r.target.isEmpty()) {
            out->workbook = r.target;
            break;
        }
    // A package without its own relationships, or without an officeDocument entry, falls back to
    // the usual workbook location.
    if (out->workbook.isEmpty())
        out->workbook = QStringLiteral("xl/workbook.xml"); // a package without its own relations
    QByteArray xml;
    if (!read(out->workbook, &xml, error))
        return false;
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(xml.data(), size_t(xml.size()), pugi::parse_default)) {
        *error = damaged(path_, QStringLiteral("la parte %1 no es XML válido").arg(out->workbook));
        return false;
    }
    // the sheets in the workbook's order: name and relationship id
    QVector<QPair<QString, QString>> sheets;
    for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
        const char* name = localName(n.name());
        if (std::strcmp(name, "workbookPr") == 0) {
            // Only "1" or "true" in any case turns the 1904 date system on; a missing or other
            // value keeps the 1900 system.
            const QString v = QString::fromUtf8(n.attribute("date1904").value());
            out->date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (std::strcmp(name, "sheets") == 0) {
            for (pugi::xml_node s = n.first_child(); s; s = s.next_sibling()) {
                if (s.type() != pugi::node_element || std::strcmp(localName(s.name()), "sheet") != 0)
                    continue;
                QString id;
                // The sheet's id is any prefixed attribute whose local name is "id", so "r:id"
                // matches whatever prefix the package binds to it.
                for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute())
                    if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0)
                        id = QString::fromUtf8(a.value());
                sheets.append({QString::fromUtf8(s.attribute("name").value()), id});
            }
        }
    }
    if (sheets.isEmpty()) {
        *error = damaged(path_, QStringLiteral("el libro no tiene hojas"));
        return false;
    }
    // The same list is refilled with the workbook's own relationships; for each of the three types
    // the first entry found is kept.
    if (!relationships(out->workbook, &rels, error))
        return false;
    for (const Relationship& r : rels) {
        if (r.type == u"styles" && out->styles.isEmpty())
            out->styles = r.target;
        else if (r.type == u"sharedStrings" && out->sharedStrings.isEmpty())
            out->sharedStrings = r.target;
        else if (r.type == u"calcChain" && out->calcChain.isEmpty())
            out->calcChain = r.target;
    }
    // worksheet 1: the first sheet in tab order that is a worksheet (chart sheets do not count)
    for (const auto& s : sheets) {
        // Sheets are tried in workbook order, and the first one whose id leads to a worksheet
        // relationship wins, so a chart sheet listed first is passed over.
        for (const Relationship& r : rels)
            if (r.id == s.second && r.type == u"worksheet" && !r.target.isEmpty()) {
                out->sheet = r.target;
                out->sheetName = s.first;
                break;
            }
        if (!out->sheet.isEmpty())
            break;
    }
    if (out->sheet.isEmpty()) {
        *error = damaged(path_, QStringLiteral("no se encuentra la primera hoja del libro"));
        return false;
    }
    // The chosen part is checked now, so a relationship pointing to an absent part is reported
    // here under the sheet's name.
    if (!has(out->sheet)) {
        *error = damaged(path_, QStringLiteral("falta la parte %1").arg(out->sheet));
        return false;
    }
    return true;
}

} // namespace xlsx
