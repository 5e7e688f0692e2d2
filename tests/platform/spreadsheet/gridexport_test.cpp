// A list screen's grid copied into a new workbook, read back with openpyxl.
#include "platform/spreadsheet/gridexport.h"
#include "platform/readers.h"
#include "support/fixtures.h"

#include "base/formats.h"
#include "widgets/grid.h"

#include <QDir>
#include <QFile>

// Eight columns: column 0 has an empty header and column 1, the key, is hidden, so the export
// starts at "Banco" in A1. The date and money formatters on columns 4 and 6 come out as the cell
// formats dd-mmm-yyyy and #,##0.00.
class GridExport : public CompanyTest {
protected:
    DataGrid grid;
    void SetUp() override
    {
        CompanyTest::SetUp();
        grid.setHeaders({"", "IdTabla", "Banco", "Numero", "Fecha", "A Nombre de:", "Valor", "Estado"});
        grid.setColumnHidden(1, true);
        grid.setColumnFormat(4, [](const QVariant& v) { return fmtDate(v.toDateTime()); });
        grid.setColumnFormat(6, [](const QVariant& v) { return fmtMoney(v.toDouble()); });
    }
    void fill()
    {
        // The seven values of each row line up with columns 1 to 7. The Numero "000123" is text
        // and keeps its leading zeros in the workbook.
        grid.addRow({15, "Banco Industrial del Norte", "000123", QDate(2025, 3, 5).startOfDay(), "Ferretería O'Brien", 1500000.0, "Aplicado"});
        grid.addRow({16, "Banco del Pacífico", "7", QDate(2025, 3, 6).startOfDay(), "", -25.5, "Anulado"});
    }
};

TEST_F(GridExport, HeadersInBoldNumbersAndDatesAsSuch)
{
    REQUIRE_OPENPYXL();
    fill();
    const QString path = dir.filePath("consulta.xlsx");
    ASSERT_TRUE(writeGrid(grid, path, 2));
    const QJsonObject book = readWorkbook(path);
    const QJsonObject cells = book["cells"].toObject();
    auto cell = [&](const char* at) { return cells[at].toObject(); };
    const QStringList headers{"Banco", "Numero", "Fecha", "A Nombre de:", "Valor", "Estado"};
    const char* columns[] = {"A1", "B1", "C1", "D1", "E1", "F1"};
    for (int i = 0; i < headers.size(); ++i) {
        EXPECT_EQ(cell(columns[i])["value"].toString(), headers[i]);
        EXPECT_TRUE(cell(columns[i])["bold"].toBool());
    }
    // Six visible headers fill A to F, so an empty G1 shows that no seventh column was written for
    // the hidden key.
    EXPECT_TRUE(cell("G1").isEmpty()); // the hidden key column is not copied
    EXPECT_EQ(cell("A2")["value"].toString(), "Banco Industrial del Norte");
    EXPECT_FALSE(cell("A2")["bold"].toBool());
    EXPECT_EQ(cell("B2")["value"].toString(), "000123");
    EXPECT_EQ(cell("C2")["type"].toString(), "datetime");
    EXPECT_EQ(cell("C2")["value"].toString(), "2025-03-05T00:00:00");
    EXPECT_EQ(cell("C2")["format"].toString(), "dd-mmm-yyyy");
    EXPECT_EQ(cell("D2")["value"].toString(), "Ferretería O'Brien");
    EXPECT_EQ(cell("E2")["value"].toDouble(), 1500000.0);
    EXPECT_EQ(cell("E2")["format"].toString(), "#,##0.00");
    EXPECT_EQ(cell("E3")["value"].toDouble(), -25.5);
    // An empty string writes no cell at all, rather than an empty text cell.
    EXPECT_TRUE(cell("D3").isEmpty());
    EXPECT_EQ(cell("F3")["value"].toString(), "Anulado");
    // "rows" counts the header row plus the two data rows.
    EXPECT_EQ(book["rows"].toInt(), 3);
}

// The export asks where to save, proposing the list's title and the moment as the name, and opens
// the workbook; cancelling writes nothing. A desktop without a spreadsheet program is told as
// information: the file was written.
TEST_F(GridExport, AskedWhereToSaveThenOpenedOnTheDesktop)
{
    REQUIRE_OPENPYXL();
    messages.files = {dir.filePath("consulta")};
    // exportGrid returns the saved path, with ".xlsx" added to an answer that lacks it, or an
    // empty string when the dialog is cancelled.
    const QString path = exportGrid(grid, "Consulta de Documentos", 2); // no rows: the header row only
    EXPECT_EQ(path, dir.filePath("consulta.xlsx"));
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_TRUE(messages.fileRequests[0].save);
    EXPECT_EQ(messages.fileRequests[0].title, "Exportar a Excel");
    EXPECT_EQ(messages.fileRequests[0].filter, "Libro de Excel (*.xlsx)");
    // The proposed name is the title followed by the current moment; only the start of the moment
    // is checked, because its value changes.
    EXPECT_TRUE(messages.fileRequests[0].suggested.startsWith("Consulta de Documentos 20"));
    EXPECT_TRUE(messages.fileRequests[0].suggested.endsWith(".xlsx"));
    EXPECT_EQ(messages.opened, QStringList({path}));
    const QJsonObject book = readWorkbook(path);
    EXPECT_EQ(book["rows"].toInt(), 1);
    EXPECT_EQ(book["cells"].toObject()["A1"].toObject()["value"].toString(), "Banco");
    EXPECT_TRUE(messages.shown.empty());

    // cancelled: nothing written, nothing opened
    EXPECT_EQ(exportGrid(grid, "Consulta de Documentos", 2), "");
    EXPECT_EQ(messages.opened.size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{"*.xlsx"}), QStringList({"consulta.xlsx"}));

    // An answer that already ends in ".xlsx" is used as given, without a second extension.
    messages.files = {dir.filePath("otra.xlsx")};
    // When opening fails, the export still returns the path and shows one information message that
    // names the file.
    messages.openSucceeds = false;
    EXPECT_EQ(exportGrid(grid, "Consulta de Documentos", 2), dir.filePath("otra.xlsx"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QString::fromUtf8("El archivo \"%1\" quedó guardado, pero no hay un programa para abrirlo en este equipo.")
                                          .arg(dir.filePath("otra.xlsx")));
    EXPECT_EQ(messages.shown[0].title, "Info");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
}

// A key or a document number the grid holds as a whole number of more than 15 digits is written
// as its exact text, never as 1.23456789012346E+17; other numbers stay numbers.
TEST_F(GridExport, LongWholeNumbersAreWrittenAsTheirExactText)
{
    REQUIRE_OPENPYXL();
    // 123456789012345678 has 18 digits, more than a double holds exactly, so it must become text.
    // 123456789012345 has 15 digits and stays an int cell.
    grid.addRow({15, "Banco Industrial del Norte", qint64(123456789012345678), QDate(2025, 3, 5).startOfDay(), "", 10.5, "Aplicado"});
    grid.addRow({16, "Banco del Pacífico", qint64(123456789012345), QDate(2025, 3, 6).startOfDay(), "", 20.0, "Aplicado"});
    const QString path = dir.filePath("numeros.xlsx");
    ASSERT_TRUE(writeGrid(grid, path, 2));
    const QJsonObject cells = readWorkbook(path)["cells"].toObject();
    EXPECT_EQ(cells["B2"].toObject()["type"].toString(), "str");
    EXPECT_EQ(cells["B2"].toObject()["value"].toString(), "123456789012345678");
    EXPECT_EQ(cells["B3"].toObject()["type"].toString(), "int");
    // The reader's JSON carries the number as a double; 15 digits survive that trip exactly, so
    // the cast back compares equal.
    EXPECT_EQ(qint64(cells["B3"].toObject()["value"].toDouble()), 123456789012345);
    EXPECT_EQ(cells["E2"].toObject()["value"].toDouble(), 10.5);
}
