/*
 * Checks updateXlsxColumnA and updateXlsxColumn, which rewrite the cells of one column in the
 * sheet part of an existing .xlsx, given a map from 1-based row to value. Each test builds a
 * workbook, either with an openpyxl script run through runPython or from minimalWorkbook parts
 * zipped by writeZip. It then updates the file and reads it back with XlsxReader and, where
 * python3-openpyxl is installed, with openpyxl as an outside reader. Together the tests cover what
 * must survive the rewrite (styles, formulas elsewhere, other parts) and what goes away with an
 * overwritten formula. They also cover sheets whose rows or cells are unordered, unnumbered or
 * prefixed, and failures that must leave the file untouched.
 */
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/spreadsheet/xlsxupdate.h"
#include "support/external.h"
#include "support/zipfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A bulk-load file as a user keeps it: styled headers, widths, a formula column, a merged
// title on a second sheet, a defined name, a date column and a row left out.
const char* kMakeScript = R"PY(
import sys, datetime
import openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Movimientos"
ws.append(["Llave", "Tipo", "Cuenta", "Fecha", "Doble"])
for r in range(2, 7):
    ws.append([None, 1, 100 + r, datetime.date(2025, 1, r), "=C%d*2" % r])
ws.append([None, 9, 999, datetime.date(2025, 2, 1), "=C7*2"])   # row 7
ws.cell(row=10, column=2, value=3)                               # rows 8 and 9 are missing
ws["A3"] = "viejo"
ws["A3"].font = Font(italic=True, color="FF0000")
ws["A4"] = "=1+1"
for c in ws[1]:
    c.font = Font(bold=True)
    c.fill = PatternFill("solid", fgColor="FFFF00")
for r in range(2, 9):
    ws.cell(row=r, column=4).number_format = "dd/mm/yyyy"
ws.column_dimensions["B"].width = 30
other = wb.create_sheet("Resumen")
other["A1"] = "Resumen de la carga"
other["A1"].font = Font(size=16, bold=True)
other.merge_cells("A1:D1")
other["B3"] = "=SUM(Movimientos!C2:C6)"
wb.defined_names.append(DefinedName("Cuentas", attr_text="Movimientos!$C$2:$C$6"))
wb.save(sys.argv[1])
)PY";

// Prints what openpyxl reads back, one fact a line.
const char* kCheckScript = R"PY(
import sys, zipfile
import openpyxl
old, new, sheet = sys.argv[1], sys.argv[2], sys.argv[3]
wb = openpyxl.load_workbook(new)
ws = wb["Movimientos"]
for r in range(1, 11):
    print("A%d=%r" % (r, ws.cell(row=r, column=1).value))
print("A1 bold=%s fill=%s" % (ws["A1"].font.b, ws["A1"].fill.fgColor.rgb))
print("A3 italic=%s color=%s" % (ws["A3"].font.i, ws["A3"].font.color.rgb))
print("B width=%s" % ws.column_dimensions["B"].width)
print("E2=%s D2=%s fmt=%s" % (ws["E2"].value, ws["D2"].value, ws["D2"].number_format))
print("B10=%s C7=%s" % (ws["B10"].value, ws["C7"].value))
o = wb["Resumen"]
print("Resumen A1=%s size=%s merged=%s B3=%s" % (o["A1"].value, o["A1"].font.sz, o.merged_cells.ranges, o["B3"].value))
print("names=%s" % [d.name for d in wb.defined_names.definedName])
a, b = zipfile.ZipFile(old), zipfile.ZipFile(new)
print("same parts=%s" % all(a.read(n) == b.read(n) for n in a.namelist() if n != sheet))
print("names equal=%s" % (sorted(a.namelist()) == sorted(b.namelist())))
)PY";

} // namespace

TEST(XlsxUpdate, WritesColumnAAndKeepsEverythingElse)
{
    // Both building and checking the file run openpyxl, so without it the whole test has nothing
    // to compare against.
    REQUIRE_READER(haveOpenpyxl(), "openpyxl (python3-openpyxl)");
    QTemporaryDir dir;
    const QString path = dir.filePath("carga.xlsx");
    const QString original = dir.filePath("original.xlsx");
    QByteArray out, err;
    // The generated file is copied before the update so the check script can compare every other
    // zip part with the untouched one, byte for byte.
    ASSERT_EQ(runPython(kMakeScript, {path}, &out, &err), 0) << err.constData();
    ASSERT_TRUE(QFile::copy(path, original));

    QMap<int, QVariant> keys;
    // Rows 2 to 8 get 5000 plus the row number, so A2 is expected to read 5002 and A8 to read
    // 5008.
    for (int r = 2; r <= 8; ++r)
        keys.insert(r, 5000 + r);
    // QMap::insert replaces the 5003 the loop put at row 3, so A3 is expected to read back as
    // 123456789012, not 5003.
    keys.insert(3, 123456789012LL); // over a styled text: the style stays
    // Row 10 already exists after the gap, so the new row 9 has to go before it; the check also
    // expects A10 to stay empty.
    keys.insert(9, QString("fila nueva")); // a row the sheet does not have
    QString error;
    ASSERT_TRUE(updateXlsxColumnA(path, keys, &error)) << error.toStdString();

    // The third argument names the only part allowed to change: "same parts" compares all other
    // parts of the two zips byte for byte, and "names equal" shows that no part was added or
    // removed.
    ASSERT_EQ(runPython(kCheckScript, {original, path, "xl/worksheets/sheet1.xml"}, &out, &err), 0) << err.constData();
    const QString facts = QString::fromUtf8(out);
    // Each fact is matched together with its newline, so it must be a whole printed line:
    // "A2=5002" would not pass on a line reading "A2=50021".
    for (const char* expected :
         {"A1='Llave'", "A2=5002", "A3=123456789012", "A4=5004", "A8=5008", "A9='fila nueva'", "A10=None",
          "A1 bold=True fill=00FFFF00", "A3 italic=True color=00FF0000", "B width=30.0", "E2==C2*2 D2=2025-01-02 00:00:00 fmt=dd/mm/yyyy",
          "B10=3 C7=999", "Resumen A1=Resumen de la carga size=16.0 merged=[<MergedCellRange A1:D1>] B3==SUM(Movimientos!C2:C6)",
          "names=['Cuentas']", "same parts=True", "names equal=True"})
        EXPECT_TRUE(facts.contains(QString::fromUtf8(expected) + "\n")) << expected << "\n" << facts.toStdString();

    // our reader sees the same
    XlsxReader x;
    // XlsxReader takes a 1-based row and column and gives numbers back as doubles, so A2 reads as
    // 5002.0 and the untouched B10 as 3.0.
    ASSERT_TRUE(x.open(path, &error)) << error.toStdString();
    EXPECT_EQ(x.value(2, 1), 5002.0);
    EXPECT_EQ(x.value(9, 1), QString("fila nueva"));
    EXPECT_EQ(x.value(10, 2), 3.0);
    EXPECT_EQ(x.value(1, 1), QString("Llave"));
}

// The sheet has a shared formula led by A2 and reused by B2, a plain formula in B3, and a
// calcChain part listing A2, B2 and B3; the update overwrites A2 and creates A3 ahead of B3.
TEST(XlsxUpdate, OverwrittenFormulasTakeTheirChainAlong)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("formulas.xlsx");
    ZipParts p = minimalWorkbook(
        // A2 leads a formula shared with B2; A3 is in the calculation chain
        "<row r=\"2\" spans=\"1:3\"><c r=\"A2\"><f t=\"shared\" ref=\"A2:B2\" si=\"0\">C2+1</f><v>2</v></c>"
        "<c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>3</v></c><c r=\"C2\"><v>1</v></c></row>"
        "<row r=\"3\" spans=\"2:3\"><c r=\"B3\"><f>C3*2</f><v>4</v></c><c r=\"C3\"><v>2</v></c></row>");
    // The chain part is reached through the workbook relationships and declared in the content
    // types, so both get an entry before the part itself is added.
    for (auto& e : p) {
        if (e.first == "xl/_rels/workbook.xml.rels")
            e.second.replace("</Relationships>", "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                                 "relationships/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
        if (e.first == "[Content_Types].xml")
            e.second.replace("</Types>", "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
                                         "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
    }
    p.push_back({"xl/calcChain.xml", "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                     "<c r=\"A2\" i=\"1\"/><c r=\"B2\"/><c r=\"B3\"/></calcChain>"});
    ASSERT_TRUE(writeZip(path, p));
    QString error;
    // A2 loses its formula, and A3 becomes a new cell in a row whose cells start at column B.
    ASSERT_TRUE(updateXlsxColumnA(path, {{2, 77}, {3, 88}}, &error)) << error.toStdString();

    XlsxReader x;
    ASSERT_TRUE(x.open(path, &error)) << error.toStdString();
    EXPECT_EQ(x.value(2, 1), 77.0);
    EXPECT_EQ(x.value(2, 2), 3.0); // keeps its value without the formula it shared
    EXPECT_EQ(x.value(3, 1), 88.0);
    EXPECT_EQ(x.value(3, 2), 4.0);
    EXPECT_EQ(x.value(3, 3), 2.0);
    if (haveOpenpyxl()) {
        QByteArray out, err;
        // The first printed line checks that no part name holds "chain" and that neither the
        // content types nor the workbook relationships mention calcChain, so the chain goes away
        // whole rather than being edited.
        ASSERT_EQ(runPython("import sys, zipfile, openpyxl\n"
                            "z = zipfile.ZipFile(sys.argv[1])\n"
                            "print('chain' in ' '.join(z.namelist()), b'calcChain' in z.read('[Content_Types].xml'),"
                            " b'calcChain' in z.read('xl/_rels/workbook.xml.rels'))\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print(ws['A2'].value, ws['B2'].value, ws['B3'].value, ws['A3'].value)\n",
                            {path}, &out, &err),
                  0)
            << err.constData();
        // openpyxl shows B2 as its cached 3 and B3 still as its formula, so only the overwritten
        // cell lost its formula.
        EXPECT_EQ(out, "False False False\n77 3 =C3*2 88\n");
    }
}

// Cells without an r attribute take the column after the previous cell: row 1 holds A1=1 and B1=2,
// row 2 holds B2=3 and then C2=4, and row 3 holds A3=5. The rows carry no r either and simply
// follow one another.
TEST(XlsxUpdate, CellsPlacedByOrderKeepTheirPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orden.xlsx");
    ASSERT_TRUE(writeZip(path, minimalWorkbook("<row><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"B2\"><v>3</v></c><c><v>4</v></c></row>"
                                                "<row><c><v>5</v></c></row>")));
    QString error;
    // Column 2 is B. B1 replaces 2 with 10, B3 is added after A3, and B5 needs a new row 5, while
    // B4 must still read empty, as the last table entry expects.
    ASSERT_TRUE(updateXlsxColumn(path, 2, {{1, 10}, {3, 30}, {5, 50}}, &error)) << error.toStdString();
    XlsxReader x;
    ASSERT_TRUE(x.open(path, &error)) << error.toStdString();
    const struct {
        int row, col;
        QVariant value;
    } cells[] = {{1, 1, 1.0}, {1, 2, 10.0}, {2, 2, 3.0}, {2, 3, 4.0}, {3, 1, 5.0}, {3, 2, 30.0}, {5, 2, 50.0}, {4, 2, QVariant()}};
    for (const auto& c : cells)
        EXPECT_EQ(x.value(c.row, c.col), c.value) << c.row << "," << c.col;

    // an empty sheet takes its first rows; a null value empties a cell
    const QString empty = dir.filePath("vacia.xlsx");
    // The sheet is rewritten to an empty self-closed sheetData after a dimension element, so the
    // update has to open that element to add rows into it.
    ZipParts p = minimalWorkbook("");
    for (auto& e : p)
        if (e.first == "xl/worksheets/sheet1.xml")
            e.second.replace("<sheetData></sheetData>", "<dimension ref=\"A1\"/><sheetData/>");
    ASSERT_TRUE(writeZip(empty, p));
    // The null value is for a row the sheet lacks, and nothing is created for it, which is why
    // lastRow is 2 and not 4.
    ASSERT_TRUE(updateXlsxColumnA(empty, {{2, 7}, {4, QVariant()}}, &error)) << error.toStdString();
    ASSERT_TRUE(x.open(empty, &error)) << error.toStdString();
    EXPECT_EQ(x.value(2, 1), 7.0);
    EXPECT_EQ(x.lastRow(), 2);
    // A null value over A2's 7 leaves that cell read back as Empty.
    ASSERT_TRUE(updateXlsxColumnA(empty, {{2, QVariant()}}, &error)) << error.toStdString();
    ASSERT_TRUE(x.open(empty, &error)) << error.toStdString();
    EXPECT_EQ(x.type(2, 1), XlsxReader::CellType::Empty);
}

// The sheet's c element is never closed, so the XML is malformed, and the update must fail with
// the Spanish invalid-XML message.
TEST(XlsxUpdate, AFailedUpdateLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rota.xlsx");
    ASSERT_TRUE(writeZip(path, minimalWorkbook("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is read beforehand so that, at the end, it can be compared byte for byte
    // after three failing calls.
    const QByteArray before = f.readAll();
    f.close();
    QString error;
    EXPECT_FALSE(updateXlsxColumnA(path, {{1, 5}}, &error));
    EXPECT_TRUE(error.contains("la hoja no es XML válido")) << error.toStdString();
    // Row 0 and column 16385 lie outside the 1-based range, whose last spreadsheet column is
    // 16384. These calls must also return false, and none of the three may touch the file.
    EXPECT_FALSE(updateXlsxColumnA(path, {{0, 5}}, &error));
    EXPECT_FALSE(updateXlsxColumn(path, 16385, {{1, 5}}, &error));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Every case stores A3 and A5 in an awkward layout: rows out of order, row 3 split over two row
// elements, A3 twice in one row, or cells placed only by order followed by an explicit A3. In each
// case the update must set A3 to A5, create row 4, and keep B3=33 and B5=55.
TEST(XlsxUpdate, RowsOutOfOrderOrWrittenTwiceTakeTheirValues)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray sheet;
    } cases[] = {
        {"desorden", "<row r=\"5\"><c r=\"A5\"><v>1</v></c><c r=\"B5\"><v>55</v></c></row><row r=\"3\"><c r=\"A3\"><v>2</v></c><c r=\"B3\"><v>33</v></c></row>"},
        {"repetida", "<row r=\"3\"><c r=\"B3\"><v>33</v></c></row><row r=\"3\"><c r=\"A3\"><v>2</v></c></row><row r=\"5\"><c r=\"B5\"><v>55</v></c></row>"},
        {"doble", "<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\"><v>33</v></c><c r=\"A3\"><v>2</v></c></row><row r=\"5\"><c r=\"B5\"><v>55</v></c></row>"},
        {"por orden", "<row r=\"5\"><c><v>1</v></c><c><v>55</v></c></row><row r=\"3\"><c><v>2</v></c><c><v>33</v></c><c r=\"A3\"><v>9</v></c></row>"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".xlsx");
        ASSERT_TRUE(writeZip(path, minimalWorkbook(c.sheet)));
        QString error;
        ASSERT_TRUE(updateXlsxColumnA(path, {{3, 300}, {4, 400}, {5, 500}}, &error)) << c.name << error.toStdString();
        XlsxReader x;
        ASSERT_TRUE(x.open(path, &error)) << c.name << error.toStdString();
        EXPECT_EQ(x.value(3, 1), 300.0) << c.name;
        EXPECT_EQ(x.value(4, 1), 400.0) << c.name;
        EXPECT_EQ(x.value(5, 1), 500.0) << c.name;
        EXPECT_EQ(x.value(3, 2), 33.0) << c.name;
        EXPECT_EQ(x.value(5, 2), 55.0) << c.name;
    }
}

// The sheet uses an x prefix for the spreadsheetml namespace. The cells and rows the update adds
// must take the same prefix to land in that namespace, which is why openpyxl still sees all four
// values.
TEST(XlsxUpdate, SheetsWrittenWithAPrefixKeepIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prefijo.xlsx");
    ZipParts p = minimalWorkbook("");
    for (auto& e : p)
        if (e.first == "xl/worksheets/sheet1.xml")
            e.second = "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                       "<x:row r=\"1\"><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>b</x:t></x:is></x:c></x:row>"
                       "<x:row r=\"3\"/></x:sheetData></x:worksheet>";
    ASSERT_TRUE(writeZip(path, p));
    QString error;
    // A1 goes before the inline-string B1, row 2 is new between rows 1 and 3, and the empty
    // self-closed row 3 gets its first cell. The text needs its < and & escaped to stay valid XML.
    ASSERT_TRUE(updateXlsxColumnA(path, {{1, 10}, {2, QString("a < b & c")}, {3, 30}}, &error)) << error.toStdString();
    XlsxReader x;
    ASSERT_TRUE(x.open(path, &error)) << error.toStdString();
    EXPECT_EQ(x.value(1, 1), 10.0);
    EXPECT_EQ(x.value(1, 2), QString("b"));
    EXPECT_EQ(x.value(2, 1), QString("a < b & c"));
    EXPECT_EQ(x.value(3, 1), 30.0);
    if (haveOpenpyxl()) {
        QByteArray out, err;
        ASSERT_EQ(runPython("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print(ws['A1'].value, ws['B1'].value, ws['A2'].value, ws['A3'].value)\n",
                            {path}, &out, &err),
                  0)
            << err.constData();
        EXPECT_EQ(out, "10 b a < b & c 30\n");
    }
}
