// Reading a 100,000-row bulk-load workbook (20 columns, shared texts, dates) and writing
// 100,000 keys back into its column A in place, then reading it again. The generated file
// is kept at the path given (else a temporary file).
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/spreadsheet/xlsxupdate.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <zip.h>

// Data rows under one header row, so the sheet spans rows 1 to kRows + 1.
static constexpr int kRows = 100000;

// Builds the workbook as raw XML parts zipped with libzip, so the reader faces shared strings,
// styles and a dimension exactly as written here.
static bool writeWorkbook(const QString& path)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Nine fixed texts take shared indexes 0 to 8, then 1000 codes C100000 to C100999 take 9 to
    // 1008; headers use index 8, column D uses r % 2 and column T uses 9 + r % 1000.
    QByteArray shared = "<sst " + ns + ">";
    const char* texts[] = {"GTQ", "USD", "Deposito de cobros del dia", "01", "001", "0001", "1101010001", "RC", "Sucursal central"};
    for (const char* t : texts)
        shared += QByteArray("<si><t>") + t + "</t></si>";
    for (int i = 0; i < 1000; ++i)
        shared += "<si><t>C" + QByteArray::number(100000 + i) + "</t></si>";
    shared += "</sst>";
    // The dimension A1:T100001 declares the whole 20-column range before any row.
    QByteArray sheet = "<worksheet " + ns + "><dimension ref=\"A1:T" + QByteArray::number(kRows + 1) + "\"/><sheetData>";
    sheet += "<row r=\"1\">";
    for (char c = 'A'; c <= 'T'; ++c)
        sheet += QByteArray("<c r=\"") + c + "1\" t=\"s\" s=\"2\"><v>8</v></c>";
    sheet += "</row>";
    // About 520 bytes per row, roughly 52 MB for 100,000 rows, so the appends below do not keep
    // reallocating.
    sheet.reserve(kRows * 520);
    // Column A is left out of every data row; it is the column updateXlsxColumnA fills. Column F
    // has style 1 (built-in number format 14) with serials 45600 to 45899, column G values from
    // 100.5 to 1096.5, and M to R fixed shared texts 2 to 7.
    for (int r = 2; r <= kRows + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"B" + n + "\"><v>1</v></c><c r=\"C" + n + "\"><v>" + QByteArray::number(1 + r % 4) + "</v></c>"
                 "<c r=\"D" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 2) + "</v></c><c r=\"E" + n + "\"><v>" + QByteArray::number(500000 + r) +
                 "</v></c><c r=\"F" + n + "\" s=\"1\"><v>" + QByteArray::number(45600 + r % 300) + "</v></c><c r=\"G" + n + "\"><v>" +
                 QByteArray::number(100 + r % 997) + ".5</v></c><c r=\"H" + n + "\"><v>0</v></c><c r=\"I" + n + "\"><v>0</v></c><c r=\"J" + n +
                 "\"><v>0</v></c><c r=\"K" + n + "\"><v>1</v></c><c r=\"L" + n + "\"><v>7.8</v></c><c r=\"M" + n + "\" t=\"s\"><v>2</v></c>"
                 "<c r=\"N" + n + "\" t=\"s\"><v>3</v></c><c r=\"O" + n + "\" t=\"s\"><v>4</v></c><c r=\"P" + n + "\" t=\"s\"><v>5</v></c>"
                 "<c r=\"Q" + n + "\" t=\"s\"><v>6</v></c><c r=\"R" + n + "\" t=\"s\"><v>7</v></c><c r=\"S" + n + "\"><v>" +
                 QByteArray::number(700000 + r) + "</v></c><c r=\"T" + n + "\" t=\"s\"><v>" + QByteArray::number(9 + r % 1000) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    // Each pair is a zip entry name and its content. The styles part has three xfs: 0 plain, 1
    // with format 14, 2 bold; rel.chopped(1) drops the trailing slash to give the r namespace URI
    // of the workbook.
    const QByteArray parts[][2] = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                            "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel.chopped(1) +
                                "\"><sheets><sheet name=\"Carga\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                                           rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
                                           "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
                                           "styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/styles.xml", "<styleSheet " + ns + "><fonts count=\"2\"><font/><font><b/></font></fonts><fills count=\"1\"><fill/></fills><borders count=\"1\"><border/></borders>"
                                                "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/><xf numFmtId=\"0\" fontId=\"1\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", shared},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    // Removes any earlier file before libzip opens the path with ZIP_CREATE | ZIP_TRUNCATE.
    QFile::remove(path);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const auto& p : parts) {
        // With freep 0 libzip neither copies nor frees the buffer, so the QByteArrays in parts
        // must stay alive until zip_close, which runs in this same scope.
        zip_source_t* src = zip_source_buffer(za, p[1].constData(), zip_uint64_t(p[1].size()), 0);
        const zip_int64_t idx = zip_file_add(za, p[0].constData(), src, 0);
        if (idx < 0)
            return false;
        // Every part is stored with deflate at level 6.
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 6);
    }
    // zip_close is where libzip reads the buffers, compresses them and writes the file; only 0
    // counts as success.
    return zip_close(za) == 0;
}

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    // Without an argument the workbook goes into the temporary folder and is removed when dir goes
    // out of scope.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("carga.xlsx");
    if (!writeWorkbook(path)) {
        std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(path));
        return 1;
    }
    std::printf("workbook: %d rows x 20 columns, %.1f MB on disk\n", kRows, QFileInfo(path).size() / 1048576.0);
    QString error;
    QElapsedTimer t;
    std::clock_t cpu = std::clock();
    // Captures cpu by reference, so assigning a new std::clock() to cpu restarts what cpuMs
    // measures.
    auto cpuMs = [&] { return double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC; };
    t.start();
    XlsxReader reader;
    if (!reader.open(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The time covers open alone, and lastRow should be kRows + 1 counting the header row.
    std::printf("read the sheet: %.0f ms (%.0f ms of processor) for %d rows\n", t.nsecsElapsed() / 1e6, cpuMs(), reader.lastRow());
    QMap<int, QVariant> keys;
    // Keys for rows 2 to 100001 are 900002 to 1000001, one per data row.
    for (int r = 2; r <= kRows + 1; ++r)
        keys.insert(r, 900000 + r);
    t.start();
    cpu = std::clock();
    // Rewrites the workbook at path in place; the size printed after is that of the rewritten
    // file.
    if (!updateXlsxColumnA(path, keys, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("write back %d keys into column A (deflate level %d): %.0f ms (%.0f ms of processor), %.1f MB on disk\n", kRows,
                kXlsxUpdateDeflateLevel, t.nsecsElapsed() / 1e6, cpuMs(), QFileInfo(path).size() / 1048576.0);
    t.start();
    cpu = std::clock();
    XlsxReader again;
    // Reads back only the last key: row 100001, column 1, must hold 900000 + 100001 = 1000001.
    if (!again.open(path, &error) || again.value(kRows + 1, 1).toDouble() != 900000 + kRows + 1) {
        std::fprintf(stderr, "the keys did not read back: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("read again with the keys: %.0f ms (%.0f ms of processor)\n", t.nsecsElapsed() / 1e6, cpuMs());
    return 0;
}
