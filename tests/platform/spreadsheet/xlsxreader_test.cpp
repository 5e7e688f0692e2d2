/*
 * Checks XlsxReader, which opens a .xlsx file and reads its first worksheet into cells addressed
 * by 1-based row and column, each with a type, a value, a shown text and a number format. One test
 * reads a workbook written by openpyxl and then reshaped by a Python script. The others build the
 * zip parts by hand with minimalWorkbook and writeZip to cover odd layouts, damaged or hostile
 * files, a huge stated dimension, and dates written in many ways. open must succeed before any
 * cell is read; on failure it fills the error text instead.
 */
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/spreadsheet/xlsxsheetxml.h"
#include "support/external.h"
#include "support/zipfiles.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A workbook as openpyxl writes it, then reshaped the way other programs write theirs: a chart
// sheet before the first worksheet, the worksheet's part under a name of its own, an inline text.
const char* kWorkbookScript = R"PY(
import sys, datetime, zipfile
import openpyxl
from openpyxl.styles import Font

path = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Carga"
wb.create_chartsheet("Grafica", 0)
other = wb.create_sheet("Otra")
other["A1"] = "no es esta hoja"
ws.append(["Numero", "Valor", "Entero", "Fecha", "Hora", "Si", "Error", "EnLinea", "Pct", "Texto", "Formula", "Negativo",
           "Grande", "Corta", "Blancos", "Lineas", "Milesima"])
ws.append([None, 1234.5, 42, datetime.datetime(2025, 1, 15), datetime.datetime(2025, 1, 15, 13, 45), True, "#N/A", 777777,
           0.125, "0012", "=B2*2", -1234.5, 123456789012, datetime.datetime(2025, 3, 5), "  x  ", "a\nb", 0.001])
ws["B2"].number_format = "#,##0.00"
ws["D2"].number_format = "dd/mm/yyyy"
ws["E2"].number_format = "yyyy-mm-dd h:mm"
ws["I2"].number_format = "0.00%"
ws["J2"].number_format = "@"
ws["L2"].number_format = "#,##0.00;(#,##0.00)"
ws["N2"].number_format = "mm-dd-yy"
ws["A1"].font = Font(bold=True)
ws["Z5"] = "lejos"
wb.save(path)

# the worksheet's part moves to a name of its own, and one cell becomes an inline text
src = zipfile.ZipFile(path)
items = [(i, src.read(i.filename)) for i in src.infolist()]
src.close()
out = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
for info, data in items:
    name = info.filename
    if name == "xl/worksheets/sheet1.xml":
        name = "xl/hojas/datos de carga.xml"
        data = data.replace(b'<c r="H2" t="n"><v>777777</v></c>', '<c r="H2" t="inlineStr"><is><t>en línea</t></is></c>'.encode())
    data = data.replace(b"/xl/worksheets/sheet1.xml", b"/xl/hojas/datos%20de%20carga.xml")
    out.writestr(name, data)
out.close()
)PY";

} // namespace

TEST(XlsxReader, ReadsTheFirstWorksheetAsOpenpyxlWroteIt)
{
    // Skipped where python3 with openpyxl is missing.
    REQUIRE_READER(haveOpenpyxl(), "openpyxl (python3-openpyxl)");
    QTemporaryDir dir;
    const QString path = dir.filePath("carga.xlsx");
    QByteArray out, err;
    // runPython returns the script's exit code; stderr is shown if the script fails.
    ASSERT_EQ(runPython(kWorkbookScript, {path}, &out, &err), 0) << err.constData();

    XlsxReader x;
    QString error;
    ASSERT_TRUE(x.open(path, &error)) << error.toStdString();
    // The chart sheet comes first in the workbook, yet "Carga" is read: the first worksheet is
    // taken, and "Otra" is never reached.
    EXPECT_EQ(x.sheetName(), "Carga");
    // The lone far cell Z5 sets lastRow to 5 and lastColumn to 26.
    EXPECT_EQ(x.lastRow(), 5);
    EXPECT_EQ(x.lastColumn(), 26);

    using T = XlsxReader::CellType;
    // Traced cells: a date at midnight reads as a QDate, and one with a time reads as a UTC
    // QDateTime. true shows as "VERDADERO". The text "#N/A" written by openpyxl becomes an error
    // cell. The inline text swapped in by the script reads as text. Text-formatted "0012" keeps
    // its zeros. 123456789012 under General shows in exponent form. A cell that was never written,
    // such as Z4, is Empty.
    const struct {
        const char* cell;
        T type;
        QVariant value;
        const char* text;
    } cases[] = {
        {"A1", T::Text, QString("Numero"), "Numero"},
        {"A2", T::Empty, QVariant(), ""},
        {"B2", T::Number, 1234.5, "1,234.50"},
        {"C2", T::Number, 42.0, "42"},
        {"D2", T::Date, QDate(2025, 1, 15), "15/01/2025"},
        {"E2", T::Date, QDateTime(QDate(2025, 1, 15), QTime(13, 45), Qt::UTC), "2025-01-15 13:45"},
        {"F2", T::Boolean, true, "VERDADERO"},
        {"G2", T::Error, QString("#N/A"), "#N/A"},
        {"H2", T::Text, QString::fromUtf8("en línea"), "en l\xC3\xADnea"},
        {"I2", T::Number, 0.125, "12.50%"},
        {"J2", T::Text, QString("0012"), "0012"},
        {"K2", T::Empty, QVariant(), ""}, // a formula never calculated has no value yet
        {"L2", T::Number, -1234.5, "(1,234.50)"},
        {"M2", T::Number, 123456789012.0, "1.23457E+11"},
        {"N2", T::Date, QDate(2025, 3, 5), "05/03/2025"},
        {"O2", T::Text, QString("  x  "), "  x  "},
        {"P2", T::Text, QString("a\nb"), "a\nb"},
        {"Q2", T::Number, 0.001, "0.001"},
        {"Z5", T::Text, QString("lejos"), "lejos"},
        {"Z4", T::Empty, QVariant(), ""},
    };
    for (const auto& c : cases) {
        // Splits a reference such as "B2" into its letters and its digits; columnNumber turns the
        // letters into a 1-based column.
        const int col = XlsxReader::columnNumber(QString::fromLatin1(c.cell).remove(QRegularExpression("[0-9]")));
        const int row = QString::fromLatin1(c.cell).remove(QRegularExpression("[A-Z]")).toInt();
        EXPECT_EQ(x.type(row, col), c.type) << c.cell;
        EXPECT_EQ(x.value(row, col), c.value) << c.cell << " " << x.value(row, col).toString().toStdString();
        EXPECT_EQ(x.text(row, col).toStdString(), c.text) << c.cell;
    }
    EXPECT_EQ(x.numberFormat(2, 2), "#,##0.00");
    // Row 0 and column 0 lie outside the sheet and give a null value rather than an error.
    EXPECT_EQ(x.value(0, 1), QVariant());
    EXPECT_EQ(x.value(1, 0), QVariant());
}

TEST(XlsxReader, OddButValidSheetsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("raro.xlsx");
    // Style 1 uses custom format 200, whose code escapes its dashes, and style 2 uses built-in 14.
    const QByteArray styles = "<numFmts><numFmt numFmtId=\"200\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"200\"/><xf numFmtId=\"14\"/></cellXfs>";
    // Shared strings: a plain one, one in rich-text runs whose phonetic run is left out, one with
    // an _x000D_ escape for a carriage return, and one holding a single preserved space.
    const QByteArray shared = "<si><t>uno</t></si><si><r><t>dos </t></r><r><rPr><b/></rPr><t>partes</t></r><rPh><t>x</t></rPh></si>"
                              "<si><t>con_x000D_retorno</t></si><si><t xml:space=\"preserve\"> </t></si>";
    // Further cases: C4 holds ISO text with t="d", A3 is written twice, E4 names a style that does
    // not exist, F4 is a formula with a cached text result, and the last row holds the very last
    // possible cell.
    const QByteArray sheet =
        // rows and cells without references follow each other; a row written late is put in its place
        "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c r=\"E1\" t=\"s\"><v>2</v></c><c><v>7</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" s=\"1\"><v>45672</v></c><c r=\"B4\" s=\"2\"><v>45672</v></c><c r=\"C4\" t=\"d\"><v>2025-01-15T10:30:00</v></c>"
        "<c r=\"D4\" t=\"s\"><v>3</v></c><c r=\"E4\" s=\"99\"><v>1.5</v></c><c r=\"F4\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v> 12 </v></c><c r=\"A3\"><v>13</v></c></row>"
        "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"b\"><v>0</v></c></row>";
    ASSERT_TRUE(writeZip(path, minimalWorkbook(sheet, shared, styles)));
    XlsxReader x;
    QString error;
    ASSERT_TRUE(x.open(path, &error)) << error.toStdString();
    EXPECT_EQ(x.value(1, 1), QString("uno"));
    EXPECT_EQ(x.value(1, 2), QString("dos partes"));
    EXPECT_EQ(x.value(1, 5), QString("con\rretorno"));
    // The unreferenced cell after E1 goes to the next column, F, which is column 6.
    EXPECT_EQ(x.value(1, 6), 7.0);
    EXPECT_EQ(x.value(3, 1), 13.0); // a cell written twice keeps its last value
    EXPECT_EQ(x.text(4, 1), "2025-01-15");
    EXPECT_EQ(x.text(4, 2), "15/01/2025");
    // A t="d" cell's ISO text reads as a UTC QDateTime.
    EXPECT_EQ(x.value(4, 3), QDateTime(QDate(2025, 1, 15), QTime(10, 30), Qt::UTC));
    EXPECT_EQ(x.value(4, 4), QString(" "));
    EXPECT_EQ(x.text(4, 5), "1.5"); // a style that does not exist shows as General
    EXPECT_EQ(x.value(4, 6), QString("ab"));
    // XFD1048576 is accepted and sets lastRow and lastColumn to the sheet's maxima.
    EXPECT_EQ(x.value(1048576, 16384), false);
    EXPECT_EQ(x.lastRow(), 1048576);
    EXPECT_EQ(x.lastColumn(), 16384);
    EXPECT_EQ(XlsxReader::columnNumber("A"), 1);
    EXPECT_EQ(XlsxReader::columnNumber("xfd"), 16384);
    // XFE is one column past the last and gives 0, as do digits alone.
    EXPECT_EQ(XlsxReader::columnNumber("XFE"), 0);
    EXPECT_EQ(XlsxReader::columnNumber("1"), 0);
}

TEST(XlsxReader, DamagedAndHostileFilesGiveAClearError)
{
    QTemporaryDir dir;
    const QByteArray ok = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // without drops one part from the minimal workbook; replaced swaps one part's bytes.
    auto without = [&](const char* part) {
        ZipParts p = minimalWorkbook(ok);
        std::erase_if(p, [&](const auto& e) { return e.first == QLatin1String(part); });
        return p;
    };
    auto replaced = [&](const char* part, const QByteArray& data) {
        ZipParts p = minimalWorkbook(ok);
        for (auto& e : p)
            if (e.first == QLatin1String(part))
                e.second = data;
        return p;
    };
    // a sheet that unpacks far beyond the limit from a small file
    QByteArray bomb = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    // 300 MB of spaces compress to very little, and the reader must stop with its message that the
    // unpacked sheet exceeds 256 MB.
    bomb += QByteArray(300 * 1024 * 1024, ' ');
    bomb += "</worksheet>";
    // 200000 nested unknown elements must end in the invalid-XML error within the time bound
    // checked below.
    QByteArray deep = "<row r=\"1\">";
    for (int i = 0; i < 200000; ++i)
        deep += "<x>";
    // Cases without parts are written as raw bytes, which lets non-zip input be tried. The
    // "cifrado" bytes must be reported as password protected. Without the relationships part the
    // first sheet cannot be found. A cell with no reference after XFD overflows the columns. A
    // missing </c> and an unclosed sheet each give their own message.
    const struct {
        const char* name;
        ZipParts parts;
        QByteArray raw; // written as the file itself when there are no parts
        const char* says;
    } cases[] = {
        {"vacio", {}, QByteArray(""), "no es un libro .xlsx o está dañado"},
        {"texto", {}, QByteArray("Numero,Valor\n1,2\n"), "no es un libro .xlsx o está dañado"},
        {"cifrado", {}, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + QByteArray(600, '\0')), "protegido con contraseña"},
        {"zip cortado", {}, QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + QByteArray(100, 'x'), "no es un libro .xlsx o está dañado"},
        {"sin libro", without("xl/workbook.xml"), {}, "falta la parte xl/workbook.xml"},
        {"sin hoja", without("xl/worksheets/sheet1.xml"), {}, "falta la parte xl/worksheets/sheet1.xml"},
        {"sin relaciones", without("xl/_rels/workbook.xml.rels"), {}, "no se encuentra la primera hoja"},
        {"sin hojas", replaced("xl/workbook.xml", "<workbook><sheets/></workbook>"), {}, "el libro no tiene hojas"},
        {"libro roto", replaced("xl/workbook.xml", "<workbook><sheets><sheet"), {}, "xl/workbook.xml no es XML válido"},
        {"hoja rota", minimalWorkbook("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), {}, "la hoja no es XML válido"},
        {"hoja sin datos", replaced("xl/worksheets/sheet1.xml", "<worksheet><dimension ref=\"A1\"/></worksheet>"), {}, "sheetData"},
        {"hoja incompleta", replaced("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\">"), {}, "incompleta"},
        {"celda fuera", minimalWorkbook("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), {}, "la celda \"XFE1\" está fuera"},
        {"fila fuera", minimalWorkbook("<row r=\"1048577\"><c><v>1</v></c></row>"), {}, "la fila \"1048577\" está fuera"},
        {"columna de más", minimalWorkbook("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"), {}, "más columnas"},
        {"texto que no existe", minimalWorkbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>"), {},
         "la celda A1 se refiere a un texto que no existe"},
        {"numero falso", minimalWorkbook("<row r=\"1\"><c r=\"B1\"><v>1e999</v></c></row>"), {}, "la celda B1 no tiene un número válido"},
        {"numero texto", minimalWorkbook("<row r=\"1\"><c r=\"B1\"><v>inf</v></c></row>"), {}, "la celda B1 no tiene un número válido"},
        {"tipo raro", minimalWorkbook("<row r=\"1\"><c r=\"C1\" t=\"zz\"><v>1</v></c></row>"), {}, "tipo desconocido"},
        {"bomba", replaced("xl/worksheets/sheet1.xml", bomb), {}, "descomprimida pasa de 256 MB"},
        {"anidada", minimalWorkbook(deep), {}, "la hoja no es XML válido"},
        {"parte repetida", [&] {
             // Adds a second sheet part whose name differs only in letter case; the reader counts
             // it as the same part and rejects the repeat.
             ZipParts p = minimalWorkbook(ok);
             p.push_back({"XL/Worksheets/Sheet1.xml", "<worksheet><sheetData/></worksheet>"});
             return p;
         }(), {}, "la parte XL/Worksheets/Sheet1.xml está repetida"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".xlsx");
        // No parts means the raw bytes are the file, so "vacio" is a zero-byte file.
        if (c.parts.empty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.raw);
        } else {
            ASSERT_TRUE(writeZip(path, c.parts)) << c.name;
        }
        XlsxReader x;
        QString error;
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(x.open(path, &error)) << c.name;
        // Each of these errors begins with the file's quoted name.
        EXPECT_TRUE(error.startsWith(QString("El archivo \"%1.xlsx\"").arg(QString::fromUtf8(c.name)))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.name << ": " << error.toStdString();
        // Every case must fail within ten seconds, which bounds the bomb and the deep nesting.
        EXPECT_LT(t.elapsed(), 10000) << c.name;
    }
    XlsxReader x;
    QString error;
    // A missing path and a directory each get their own message instead of the damaged-file one.
    EXPECT_FALSE(x.open(dir.filePath("no existe.xlsx"), &error));
    EXPECT_TRUE(error.startsWith("No se encontró el archivo")) << error.toStdString();
    EXPECT_FALSE(x.open(dir.path(), &error));
    EXPECT_TRUE(error.contains("no es un archivo")) << error.toStdString();
}

TEST(XlsxReader, HugeStatedDimensionsCostNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dimension.xlsx");
    ZipParts p = minimalWorkbook("<row r=\"2\"><c r=\"B2\"><v>5</v></c></row>");
    for (auto& e : p)
        if (e.first == "xl/worksheets/sheet1.xml")
            e.second.replace("<sheetData>", "<dimension ref=\"A1:XFD1048576\"/><sheetData>");
    ASSERT_TRUE(writeZip(path, p));
    XlsxReader x;
    QString error;
    ASSERT_TRUE(x.open(path, &error)) << error.toStdString();
    // lastRow and lastColumn follow the one real cell, B2, not the claimed range.
    EXPECT_EQ(x.lastRow(), 2);
    EXPECT_EQ(x.lastColumn(), 2);
    EXPECT_EQ(x.value(2, 2), 5.0);
}

TEST(XlsxReader, DatesTypedAnyWayReadAsDates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fechas.xlsx");
    const char* texts[] = {"15/01/2025", "15-01-25", "5.3.2025", "2025-01-15", "2025-01-15T10:30:00", "15-ene-2025", "15 ENE 2025", "31/02/2025",
                           "01/15/2025", "mañana", "15-sept-2025", "15/01/1999"};
    // Row 1 holds a date-styled serial, an unstyled serial with a fraction, and a boolean, and
    // nothing at D1. Each text of row 2 goes into the shared strings and into the next column's
    // cell.
    QByteArray shared, sheet = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45672</v></c><c r=\"B1\"><v>45672.9</v></c><c r=\"C1\" t=\"b\"><v>1</v></c></row><row r=\"2\">";
    int i = 0;
    for (const char* t : texts) {
        shared += QByteArray("<si><t>") + t + "</t></si>";
        // columnName turns a 1-based index into letters, so index 1 gives A.
        sheet += "<c r=\"" + xlsx::columnName(i + 1).toLatin1() + "2\" t=\"s\"><v>" + QByteArray::number(i) + "</v></c>";
        ++i;
    }
    sheet += "</row>";
    ASSERT_TRUE(writeZip(path, minimalWorkbook(sheet, shared, "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>")));
    XlsxReader x;
    QString error;
    ASSERT_TRUE(x.open(path, &error)) << error.toStdString();
    EXPECT_EQ(x.dateValue(1, 1), QDate(2025, 1, 15)); // date-styled
    EXPECT_EQ(x.dateValue(1, 2), QDate(2025, 1, 15)); // a plain serial
    EXPECT_EQ(x.dateValue(1, 3), QDate());             // a boolean is no date
    EXPECT_EQ(x.dateValue(1, 4), QDate());             // empty
    // Accepted: day-first dates with slashes, dashes or dots, two-digit years, ISO with or without
    // a time, and month abbreviations in either case, "sept" included. Rejected: a 31st of
    // February, month-first order, and a plain word.
    const QDate expected[] = {QDate(2025, 1, 15), QDate(2025, 1, 15), QDate(2025, 3, 5), QDate(2025, 1, 15), QDate(2025, 1, 15), QDate(2025, 1, 15),
                              QDate(),            QDate(),            QDate(),           QDate(),            QDate(2025, 9, 15), QDate(1999, 1, 15)};
    for (int k = 0; k < i; ++k)
        EXPECT_EQ(x.dateValue(2, k + 1), expected[k]) << texts[k];
}
