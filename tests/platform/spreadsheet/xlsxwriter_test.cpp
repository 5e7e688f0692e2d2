// The .xlsx writer, read back with openpyxl.
#include "platform/spreadsheet/xlsxwriter.h"
#include "platform/readers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace xlsx;

// gtest uses this overload to print QString values, quoted, in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Each test gets its own temporary directory. filesLeft lists every file in it, hidden ones
// included, so a leftover temporary file of the writer would show up.
class XlsxWriter : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList filesLeft() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(XlsxWriter, StatementShapedWorkbookReadsBack)
{
    REQUIRE_OPENPYXL();
    const QString path = dir.filePath("Estado de Cuenta.xlsx");
    Writer w;
    ASSERT_TRUE(w.open(path));
    const int title = w.format(boldCells());
    const int bold = w.format(boldCells());
    const int date = w.format(formattedCells("[$-409]d/mmm/yy;@"));
    const int money = w.format(formattedCells("#,##0.00_);(#,##0.00)"));
    EXPECT_EQ(title, bold); // one handle per distinct format
    // Rows and columns are 0-based: merge(0, 0, 7, ...) spans columns A to H of the first row,
    // read back as A1:H1, and headers written at row 3 land in row 4.
    ASSERT_TRUE(w.merge(0, 0, 7, QString("Estado de Cuenta de la cuenta: Banco Industrial del Norte - 001-123456-7"), title));
    ASSERT_TRUE(w.merge(1, 0, 7, QString("Fecha Inicial: 01/03/2025 Fecha Final: 31/03/2025"), title));
    const QStringList headers{"Fecha", "Numero", "Transaccion", "A nombre de", "Credito", "Debito", "Saldo", "Observaciones"};
    for (int c = 0; c < headers.size(); ++c)
        ASSERT_TRUE(w.write(3, c, headers[c], bold));
    ASSERT_TRUE(w.write(4, 0, QDate(2025, 3, 5), date));
    // A format of -1 writes the cell without any format handle.
    ASSERT_TRUE(w.write(4, 1, QString("000123"), -1));
    ASSERT_TRUE(w.write(4, 3, QString("Distribuidora de Alimentos del Altiplano, S.A."), -1));
    ASSERT_TRUE(w.write(4, 4, 1500000.0, money));
    ASSERT_TRUE(w.write(4, 6, -2.5, money));
    ASSERT_TRUE(w.write(4, 7, QVariant(), -1));
    ASSERT_TRUE(w.write(5, 0, QDateTime(QDate(2025, 3, 6), QTime(13, 30)), -1)); // no format given: still a date
    ASSERT_TRUE(w.write(5, 5, 7, -1));
    ASSERT_TRUE(w.close()) << w.error().toStdString();
    // Only the target file remains after close, so anything written on the way there is gone.
    EXPECT_EQ(filesLeft(), QStringList({"Estado de Cuenta.xlsx"}));

    const QJsonObject book = readWorkbook(path);
    const QJsonObject cells = book["cells"].toObject();
    auto cell = [&](const char* at) { return cells[at].toObject(); };
    QStringList merged;
    for (const auto& m : book["merged"].toArray())
        merged << m.toString();
    EXPECT_EQ(merged, QStringList({"A1:H1", "A2:H2"}));
    EXPECT_TRUE(cell("A1")["bold"].toBool());
    EXPECT_EQ(cell("A1")["value"].toString(), "Estado de Cuenta de la cuenta: Banco Industrial del Norte - 001-123456-7");
    EXPECT_EQ(cell("A2")["value"].toString(), "Fecha Inicial: 01/03/2025 Fecha Final: 31/03/2025");
    for (const char* h : {"A4", "B4", "C4", "D4", "E4", "F4", "G4", "H4"})
        EXPECT_TRUE(cell(h)["bold"].toBool()) << h;
    EXPECT_EQ(cell("H4")["value"].toString(), "Observaciones");
    EXPECT_EQ(cell("A5")["type"].toString(), "datetime");
    EXPECT_EQ(cell("A5")["value"].toString(), "2025-03-05T00:00:00");
    EXPECT_EQ(cell("A5")["format"].toString(), "[$-409]d/mmm/yy;@");
    EXPECT_FALSE(cell("A5")["bold"].toBool());
    EXPECT_EQ(cell("B5")["type"].toString(), "str");
    EXPECT_EQ(cell("B5")["value"].toString(), "000123");
    EXPECT_EQ(cell("E5")["value"].toDouble(), 1500000.0);
    EXPECT_EQ(cell("E5")["format"].toString(), "#,##0.00_);(#,##0.00)");
    EXPECT_EQ(cell("G5")["value"].toDouble(), -2.5);
    EXPECT_EQ(cell("A6")["type"].toString(), "datetime");
    EXPECT_EQ(cell("A6")["value"].toString(), "2025-03-06T13:30:00");
    EXPECT_EQ(cell("F6")["value"].toInt(), 7);
    // widths fitted from the data: the payee's column is the widest, the merged titles widen nothing
    const QJsonObject widths = book["widths"].toObject();
    // Widths come from the written cells. D holds the longest text, and A must fit the 19
    // characters of a date with time, while the long merged titles in A1 and A2 keep it below 25.
    EXPECT_GT(widths["D"].toDouble(), 45.0);
    EXPECT_GE(widths["A"].toDouble(), 19.0); // "dd/mm/yyyy hh:mm:ss" fits
    EXPECT_LT(widths["A"].toDouble(), 25.0);
    EXPECT_GT(widths["E"].toDouble(), widths["B"].toDouble());
}

// Keys and document numbers beyond the 15 digits a spreadsheet number keeps are written as their
// exact text; every shorter whole number stays a number.
TEST_F(XlsxWriter, WholeNumbersBeyondFifteenDigitsAreWrittenAsText)
{
    REQUIRE_OPENPYXL();
    const QString path = dir.filePath("numeros.xlsx");
    Writer w;
    ASSERT_TRUE(w.open(path));
    // These values sit on either side of 15 digits: 18 digits become text, 999999999999999 with 15
    // digits stays an int, and 1000000000000000 with 16 becomes text, as does the largest quint64.
    const QVariant values[] = {QVariant(qint64(123456789012345678)), QVariant(qint64(-123456789012345678)), QVariant(qint64(999999999999999)),
                               QVariant(qint64(1000000000000000)), QVariant(quint64(18446744073709551615ULL)), QVariant(int(7)),
                               QVariant(qint64(-999999999999999))};
    for (int r = 0; r < int(std::size(values)); ++r)
        ASSERT_TRUE(w.write(r, 0, values[r]));
    ASSERT_TRUE(w.close()) << w.error().toStdString();
    const QJsonObject cells = readWorkbook(path)["cells"].toObject();
    const struct {
        const char* at;
        const char* type;
        const char* text;
    } expected[] = {{"A1", "str", "123456789012345678"}, {"A2", "str", "-123456789012345678"}, {"A3", "int", "999999999999999"},
                    {"A4", "str", "1000000000000000"},   {"A5", "str", "18446744073709551615"}, {"A6", "int", "7"},
                    {"A7", "int", "-999999999999999"}};
    for (const auto& e : expected) {
        const QJsonObject c = cells[e.at].toObject();
        EXPECT_EQ(c["type"].toString(), e.type) << e.at;
        // openpyxl's numbers arrive as JSON doubles. Converting them back through qint64 is exact
        // here because 15 digits stay below 2^53.
        const QString text = c["type"].toString() == "str" ? c["value"].toString() : QString::number(qint64(c["value"].toDouble()));
        EXPECT_EQ(text, e.text) << e.at;
    }
    // shownWholeNeedsText judges displayed text: 16 digits need text with or without a minus sign,
    // while 15 digits, text with separators, a decimal value and the empty string do not.
    EXPECT_TRUE(shownWholeNeedsText("1234567890123456"));
    EXPECT_TRUE(shownWholeNeedsText("-1234567890123456"));
    EXPECT_FALSE(shownWholeNeedsText("123456789012345"));
    EXPECT_FALSE(shownWholeNeedsText("1,234,567,890,123,456"));
    EXPECT_FALSE(shownWholeNeedsText("12345678901234.56"));
    EXPECT_FALSE(shownWholeNeedsText(""));
}

// The old file's bytes must survive a refused write followed by discard, and no second file may be
// left beside it.
TEST_F(XlsxWriter, AFailureLeavesNoFileAndKeepsTheOldOne)
{
    const QString path = dir.filePath("libro.xlsx");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("anterior");
    }
    Writer w;
    ASSERT_TRUE(w.open(path));
    ASSERT_TRUE(w.write(0, 0, QString("Fecha")));
    // maxRows - 1 is the last 0-based row allowed; maxRows is one past it and is refused with the
    // message below.
    ASSERT_TRUE(w.write(maxRows - 1, 0, 1.0));
    EXPECT_FALSE(w.write(maxRows, 0, 2.0));
    EXPECT_EQ(w.error(), "Una hoja de cálculo admite a lo sumo 1,048,576 filas; los datos no caben en una hoja.");
    w.discard();
    EXPECT_EQ(filesLeft(), QStringList({"libro.xlsx"}));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "anterior");
}

// A Writer destroyed without close or discard must leave no file at all, neither the target nor
// anything temporary.
TEST_F(XlsxWriter, AnUnfinishedWorkbookIsDropped)
{
    {
        Writer w;
        ASSERT_TRUE(w.open(dir.filePath("a medias.xlsx")));
        ASSERT_TRUE(w.write(0, 0, 1.0));
    } // never closed
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(", ").toStdString();
}

TEST_F(XlsxWriter, TheWorkbookHasTheModeOfAnyNewFile)
{
    // umask can only be read by setting it, so it is set to 0 and put straight back. The workbook
    // must then have 0666 less the mask, as a newly created file would, for example 0644 under a
    // mask of 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    xlsx::Writer w;
    ASSERT_TRUE(w.open(dir.filePath("modo.xlsx")));
    w.write(0, 0, QStringLiteral("Fecha"));
    ASSERT_TRUE(w.close());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("modo.xlsx")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(XlsxWriter, RefusesWhatASheetCannotHold)
{
    Writer w;
    // Opening inside a folder that does not exist fails at once, with an error that starts with
    // the missing-folder text.
    EXPECT_FALSE(w.open(dir.filePath("no existe/libro.xlsx")));
    EXPECT_TRUE(w.error().startsWith("No existe la carpeta")) << w.error().toStdString();
    ASSERT_TRUE(w.open(dir.filePath("libro.xlsx")));
    ASSERT_TRUE(w.write(5, 0, 1.0));
    EXPECT_FALSE(w.write(4, 0, 1.0)); // rows are written in order
    // Columns are 0-based, so maxColumns is one past the last and -1 is below the first. After
    // these refusals, a write to row 6 and the close still succeed.
    EXPECT_FALSE(w.write(6, maxColumns, 1.0));
    EXPECT_FALSE(w.write(6, -1, 1.0));
    EXPECT_TRUE(w.write(6, 0, 1.0));
    EXPECT_TRUE(w.close());
}

// The extension check ignores case and keeps a trailing space. A .xls ending, or .xlsx that is not
// at the end, does not count, so those names get .xlsx appended.
TEST(XlsxNames, ExtensionAppendedOnlyWhenMissing)
{
    const std::vector<std::pair<QString, QString>> table = {
        {"Estado de Cuenta ", "Estado de Cuenta .xlsx"},
        {"/tmp/Estado.xlsx", "/tmp/Estado.xlsx"},
        {"/tmp/Estado.XLSX", "/tmp/Estado.XLSX"},
        {"/tmp/Estado.xls", "/tmp/Estado.xls.xlsx"},
        {"reporte.xlsx.bak", "reporte.xlsx.bak.xlsx"},
    };
    for (const auto& [in, out] : table)
        EXPECT_EQ(withXlsxExtension(in), out);
}

// Serials count days, with the time as a fraction of a day: 18:00 adds 18/24 = 0.75 to the day's
// 45721.
TEST(XlsxDates, SerialNumbers)
{
    EXPECT_EQ(excelSerial(QDate(1900, 3, 1)), 61.0);
    EXPECT_EQ(excelSerial(QDate(2025, 3, 5)), 45721.0);
    EXPECT_DOUBLE_EQ(excelSerial(QDateTime(QDate(2025, 3, 5), QTime(18, 0))), 45721.75);
}
