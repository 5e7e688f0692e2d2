/*
 * Writes zip packages from (name, data) pairs with libzip and builds the parts of a one-sheet
 * spreadsheet package to feed into them. minimalWorkbook returns content types, package and
 * workbook relationships, a workbook with the single sheet "Hoja1", and that sheet around the
 * given sheet data. It adds shared strings and styles, each with a relationship, only when they
 * are passed.
 */
#include "support/zipfiles.h"

#include <QFile>
#include <zip.h>

bool writeZip(const QString& path, const ZipParts& parts)
{
    // Removes any earlier file, so a failed write leaves no older package behind that could be
    // read as the new one.
    QFile::remove(path);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const auto& [name, data] : parts) {
        // With 0 as the last argument libzip does not own the bytes and reads them only at
        // zip_close, so parts must stay alive until then.
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        // On any failure the whole archive is discarded, so nothing partial is written.
        if (!src || zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

ZipParts minimalWorkbook(const QByteArray& sheetData, const QByteArray& sharedStrings, const QByteArray& styles)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // The trailing slash lets each relationship type be appended. workbook.xml uses rel.left(size
    // - 1) to drop it for the r namespace.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QByteArray wbRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The test is isNull, not isEmpty: the default QByteArray() leaves the part out, while
    // QByteArray("") adds it with empty content.
    if (!sharedStrings.isNull())
        wbRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.isNull())
        wbRels += "<Relationship Id=\"rId3\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>";
    wbRels += "</Relationships>";
    ZipParts parts{
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "</Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel.left(rel.size() - 1) + "\"><sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", wbRels},
        {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    // Optional parts follow the five fixed ones, shared strings before styles.
    if (!sharedStrings.isNull())
        parts.push_back({"xl/sharedStrings.xml", "<sst " + ns + ">" + sharedStrings + "</sst>"});
    if (!styles.isNull())
        parts.push_back({"xl/styles.xml", "<styleSheet " + ns + ">" + styles + "</styleSheet>"});
    return parts;
}
