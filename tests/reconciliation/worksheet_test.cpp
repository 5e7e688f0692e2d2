// The reconciliation worksheet: the statement's balance, the candidates with their ticks, marking
// by hand, the bulk mark from a spreadsheet written by openpyxl, and the grid exported.
#include "support/screens.h"
#include "companydb/clock.h"
#include "platform/readers.h"
#include "support/workbooks.h"

#include "widgets/combo.h"
#include "base/formats.h"
#include "base/values.h"
#include "lookups/zText.h"
#include "reconciliation/frmMov_ConciliacionesData.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Text expected in the first Info box of every spreadsheet load, shown before the file dialog; the
// loading tests compare it exactly, including the carriage returns between its lines.
const QString kInstructions = QStringLiteral("El archivo de Excel debe contener la informacion en la hoja 1\r"
                                             "La columna A tomara el numero de transaccion y la B el valor\r"
                                             "en cuanto el sistema encuentre una celda en blanco se detendra");


} // namespace

// Opens the worksheet on one existing reconciliation. The helpers read the same tables and
// procedures the screen uses, so each expectation is computed from the demo data rather than fixed
// in advance.
class Worksheet : public CompanyTest {
protected:
    frmMov_ConciliacionesData* sheet = nullptr;
    // Key of the reconciliation under test, read once in SetUp; key holds the same value as text
    // for building commands and SQL.
    qint64 rec = 0;
    QString key;
    void SetUp() override
    {
        CompanyTest::SetUp();
        // Finds bank account 1's reconciliation for the month before today's, as MM-yyyy; in
        // January, addMonths(-1) rolls back to December of the previous year. rows[0][0] assumes
        // the demo data holds that row.
        const QDate first(cdb::today().year(), cdb::today().month(), 1);
        rec = sql(QStringLiteral("SELECT IdConciliacion FROM BancosConciliaciones WHERE IdBancoCuenta = 1 AND Periodo = '%1'")
                      .arg(first.addMonths(-1).toString("MM-yyyy")))
                  .rows[0][0]
                  .toLongLong();
        key = QString::number(rec);
        sheet = new frmMov_ConciliacionesData;
        // The tag must carry the key before the form is opened, because the header read on opening
        // uses it.
        sheet->setTag(key);
        openChild(nullptr, sheet);
        settle();
    }
    void TearDown() override
    {
        // The row limit is a static setting of the form, so it is reset here to stop one test's
        // limit from carrying into the tests after it.
        frmMov_ConciliacionesData::setRowLimitForTesting(0);
        CompanyTest::TearDown();
    }
    // The candidates as the database answers them: key, marked, type, number, amount.
    struct Candidate {
        qint64 id;
        bool marked;
        qint64 type, number;
        double amount;
    };
    // Runs the same procedure the search button runs and returns its rows, optionally filtered by
    // type. The type is not among the columns used here, so each row costs one more query against
    // BancosMovimientos. Columns used: 0 key, 1 'S' when marked, 3 number, 6 amount. A type of 0
    // keeps every row.
    std::vector<Candidate> candidates(qint64 type = 0)
    {
        std::vector<Candidate> l;
        const cdb::Result r = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='03',@IdConciliacion=%1").arg(rec));
        for (const QVariantList& row : r.rows) {
            const qint64 t = sql(QStringLiteral("SELECT IdTipoTransaccion FROM BancosMovimientos WHERE IdTabla = %1").arg(row[0].toLongLong()))
                                 .rows[0][0]
                                 .toLongLong();
            if (type == 0 || t == type)
                l.push_back({row[0].toLongLong(), row[1].toString() == u"S", t, row[3].toLongLong(), row[6].toDouble()});
        }
        return l;
    }
    // Grid rows are 1-based and column 1 holds the movement key as text; 0 means absent, which
    // callers assert against.
    int rowOf(qint64 movement)
    {
        for (int r = 1; r <= sheet->vsData->dataRows(); ++r)
            if (sheet->vsData->text(r, 1) == QString::number(movement))
                return r;
        return 0;
    }
    // A movement counts as reconciled only when exactly one detail row links it; none reads false.
    bool markedInDb(qint64 movement)
    {
        return sql(QStringLiteral("SELECT COUNT(*) FROM BancosConciliacionesDet WHERE IdConciliacion = %1 AND IdMovimiento = %2").arg(rec).arg(movement))
                   .rows[0][0]
                   .toInt()
            == 1;
    }
    // Ticks or clears a row's box as the user's click does.
    void tick(int row, bool on)
    {
        // The model is 0-based, so grid row r is model row r-1; column 8 is the Conciliado box.
        // Setting CheckStateRole goes through the same path as a click, and settle lets the
        // handler's queued work finish.
        auto* m = sheet->vsData->model();
        m->setData(m->index(row - 1, 8), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        settle();
    }
    QString path() const { return dir.filePath("conciliar.xlsx"); }
    void loadBook(const QJsonArray& rows)
    {
        // Writes the rows as a workbook at path(), then clears earlier messages and queues that
        // path as the answer to the next file dialog.
        ASSERT_TRUE(writeBook(path(), rows, false));
        messages.clear();
        messages.files = {path()};
        // Drains earlier commands, so the caller's next takeCommands holds only what the load
        // sent.
        takeCommands();
        sheet->cGenerar->click();
        settle();
    }
    // Builds the exact call expected for each spreadsheet row. Number and amount fill %2 and %3 in
    // one arg call, and the key goes into %4 last.
    QString matchCall(qint64 type, const QString& number, const QString& amount)
    {
        return QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='05',@IdTipoTransaccion=%1,@Numero=%2,@Valor=%3,@IdUsuario='demo',"
                              "@IdConciliacion=%4")
            .arg(type)
            .arg(number, amount)
            .arg(rec);
    }
};

TEST_F(Worksheet, OpensEmptyAndReadsItsHeaderEachTimeItIsActivated)
{
    EXPECT_EQ(sheet->windowTitle(), "Conciliacion Bancaria");
    // Opening sends exactly two reads, the transaction types and then the header, and loads no
    // candidates until a search.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosTransacciones @Opcion='03'",
                                           "Exec cdxGetBancosConciliaciones @Opcion = '02', @IdConciliacion=" + key}));
    EXPECT_EQ(sheet->IdBancoCuenta->text(), "Banco Industrial del Norte - 001-123456-7 GTQ");
    const double balance = sql("SELECT SaldoInicial FROM BancosConciliaciones WHERE IdConciliacion = " + key).rows[0][0].toDouble() / 10000.0;
    EXPECT_EQ(sheet->SaldoInicial->text(), fmtMoney(balance));
    EXPECT_EQ(sheet->vsData->dataRows(), 0);
    EXPECT_EQ(sheet->cGenerar->text(), "Cargar Excel");
    EXPECT_EQ(sheet->cGenerar->toolTip(), "Conciliar cargando un archivo de Excel");
    EXPECT_EQ(sheet->cExportar->text(), "Exportar Excel");
    QStringList headers;
    for (int c = 0; c < sheet->vsData->columns(); ++c)
        headers << sheet->vsData->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"", "IdMovBanco", "Estado", "Transaccion", "Numero", "Fecha", "A Nombre de:", "Valor", "Conciliado", "Observaciones"}));
    sheet->activate();
    // Activating again re-reads only the header, not the types.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosConciliaciones @Opcion = '02', @IdConciliacion=" + key}));
    // Eight Tab presses pass the seven stops and wrap back to the first, so the order is also
    // checked to be a closed cycle.
    EXPECT_EQ(tabWalk(sheet, 8), QStringList({"IdTipoTransaccion", "btBuscar", "SaldoInicial", "vsData", "cGenerar", "cExportar", "btRegresar",
                                              "IdTipoTransaccion"}));
}

TEST_F(Worksheet, EnterPressesTheFocusedButtonAndEscGoesBack)
{
    sheet->btBuscar->setFocus();
    settle();
    takeCommands();
    pressKey(sheet->btBuscar, Qt::Key_Return);
    // Enter on the focused search button acts as a click and fills the grid.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosConciliaciones @Opcion='03',@IdConciliacion=" + key}));
    EXPECT_GT(sheet->vsData->dataRows(), 0);
    pressKey(sheet->btBuscar, Qt::Key_Escape);
    // Escape moves focus back to the type box; the window stays open.
    EXPECT_TRUE(sheet->IdTipoTransaccion->hasFocus());
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(Worksheet, SearchListsEveryTypeAndATypeNarrowsTheList)
{
    takeCommands();
    sheet->btBuscar->click();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosConciliaciones @Opcion='03',@IdConciliacion=" + key}));
    const auto all = candidates();
    ASSERT_EQ(sheet->vsData->dataRows(), int(all.size()));
    int green = 0;
    // For each candidate, the grid must agree with the database on the tick, the light green
    // colour and the formatted amount.
    for (const Candidate& c : all) {
        const int r = rowOf(c.id);
        ASSERT_GT(r, 0);
        EXPECT_EQ(sheet->vsData->isChecked(r, 8), c.marked);
        EXPECT_EQ(sheet->vsData->rowColor(r), c.marked ? QColor(192, 255, 192) : QColor());
        EXPECT_EQ(sheet->vsData->text(r, 7), fmtMoney(c.amount));
        green += c.marked;
    }
    // The demo data must hold both marked and open candidates, or the colour checks above prove
    // nothing.
    EXPECT_GT(green, 0);
    EXPECT_LT(green, int(all.size()));
    EXPECT_TRUE(sheet->vsData->isColumnHidden(1) && sheet->vsData->isColumnHidden(2));

    pick(sheet->IdTipoTransaccion, "2");
    // Picking a type searches at once with a different option and the type filter; each row it
    // returns shows Cheque in column 3.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosConciliaciones @Opcion='04',@IdTipoTransaccion=2,@IdConciliacion=" + key}));
    EXPECT_EQ(sheet->vsData->dataRows(), int(candidates(2).size()));
    for (int r = 1; r <= sheet->vsData->dataRows(); ++r)
        EXPECT_EQ(sheet->vsData->text(r, 3), "Cheque");
}

TEST_F(Worksheet, BalanceIsShownWithCommasAndSentAsAPlainNumberOnLeaving)
{
    // Each case gives the keystrokes, the text shown after leaving, the number sent and the stored
    // value, which is the sent value times 10000. For example 1234.5 is stored as 12345000. The
    // second case shows that the letter and the second point are dropped.
    const struct {
        const char* typed;
        const char* shown;
        const char* sent;
        qint64 stored;
    } cases[] = {
        {"1234.5", "1,234.50", "1234.5", 12345000},
        {"12a.3.4", "12.34", "12.34", 123400},
        {"", "", "0", 0},
        {"123456789012.5", "12,345,678,901.50", "12345678901.5", 123456789015000}, // a twelfth whole digit is not taken
        {"98765432.109", "98,765,432.11", "98765432.109", 987654321090},
    };
    for (const auto& c : cases) {
        sheet->SaldoInicial->setFocus();
        settle();
        sheet->SaldoInicial->clear();
        QTest::keyClicks(sheet->SaldoInicial, QString::fromLatin1(c.typed));
        // Drains the typing's commands, so only what leaving the field sends is compared.
        takeCommands();
        QTest::keyClick(sheet->SaldoInicial, Qt::Key_Tab);
        settle();
        EXPECT_EQ(sheet->SaldoInicial->text(), c.shown) << c.typed;
        EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones"),
                  QStringList({"Exec cdxSetBancosConciliaciones @Opcion='02', @IdUsuario='demo', @IdConciliacion=" + key + ", @SaldoInicial="
                               + QString::fromLatin1(c.sent)}));
        // The stored value keeps more than the two shown decimals: 98765432.109 shows as .11 but
        // is stored as 987654321090.
        EXPECT_EQ(sql("SELECT SaldoInicial FROM BancosConciliaciones WHERE IdConciliacion = " + key).rows[0][0].toLongLong(), c.stored);
    }
    // Enter leaves the field, and so saves it; coming back selects the whole text
    sheet->SaldoInicial->setFocus();
    settle();
    // The last case's text is still there and focusing selects all of it, so typing 10 replaces it
    // rather than appending.
    EXPECT_EQ(sheet->SaldoInicial->selectedText(), "98,765,432.11");
    QTest::keyClicks(sheet->SaldoInicial, "10");
    takeCommands();
    QTest::keyClick(sheet->SaldoInicial, Qt::Key_Return);
    settle();
    EXPECT_FALSE(sheet->SaldoInicial->hasFocus());
    // right(16) is the length of "@SaldoInicial=10", so only the last parameter is compared.
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones").value(0).right(16), "@SaldoInicial=10");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Worksheet, TickingAndClearingSendOneCallEachAndTheColourFollows)
{
    sheet->btBuscar->click();
    const auto all = candidates();
    // Needs one open candidate, so that the first tick turns it on.
    const auto open = std::find_if(all.begin(), all.end(), [](const Candidate& c) { return !c.marked; });
    ASSERT_NE(open, all.end());
    const int r = rowOf(open->id);
    const QString call = QStringLiteral(",@IdTabla=%1,@IdConciliacion=%2,@IdUsuario='demo'").arg(open->id).arg(rec);
    // Toggling on, off and on again sends exactly one call each time: option 12 to mark and 13 to
    // clear. The colour and the detail row follow every step.
    for (bool on : {true, false, true}) {
        takeCommands();
        tick(r, on);
        EXPECT_EQ(takeCommands(), QStringList({(on ? "Exec cdxSetBancosMovimientos @Opcion='12'" : "Exec cdxSetBancosMovimientos @Opcion='13'") + call}));
        EXPECT_EQ(sheet->vsData->rowColor(r), on ? QColor(192, 255, 192) : QColor());
        EXPECT_EQ(markedInDb(open->id), on);
    }
    // Space on the row clears the box too
    sheet->vsData->setFocus();
    sheet->vsData->setCurrentRow(r);
    takeCommands();
    // The row was left ticked by the loop, so Space on the current row sends the clearing call.
    QTest::keyClick(sheet->vsData, Qt::Key_Space);
    settle();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosMovimientos @Opcion='13'" + call}));
    EXPECT_FALSE(sheet->vsData->isChecked(r, 8));
    EXPECT_FALSE(markedInDb(open->id));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Worksheet, ARefusedMarkPutsTheTickAndTheColourBack)
{
    sheet->btBuscar->click();
    const auto all = candidates();
    const auto open = std::find_if(all.begin(), all.end(), [](const Candidate& c) { return !c.marked; });
    const auto marked = std::find_if(all.begin(), all.end(), [](const Candidate& c) { return c.marked; });
    ASSERT_NE(open, all.end());
    ASSERT_NE(marked, all.end());
    // closed from another workstation meanwhile
    sql("UPDATE BancosConciliaciones SET Estado = 'C' WHERE IdConciliacion = " + key);
    const struct {
        qint64 id;
        bool on;
    } cases[] = {{open->id, true}, {marked->id, false}};
    // Covers a refused mark and a refused clear. In each case the message is shown, and the tick,
    // the colour and the database all return to their state before the click.
    for (const auto& c : cases) {
        messages.clear();
        const int r = rowOf(c.id);
        tick(r, c.on);
        EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("La conciliación está cerrada.")}));
        EXPECT_EQ(sheet->vsData->isChecked(r, 8), !c.on);
        EXPECT_EQ(sheet->vsData->rowColor(r), c.on ? QColor() : QColor(192, 255, 192));
        EXPECT_EQ(markedInDb(c.id), !c.on);
    }
}

TEST_F(Worksheet, SpreadsheetLoadNeedsATypeAndACancelledDialogStopsQuietly)
{
    takeCommands();
    // With no type picked, the click stops before any file dialog or command.
    sheet->cGenerar->click();
    EXPECT_EQ(messages.texts(), QStringList({"Debe seleccionar una transaccion para poder conciliar por excel"}));
    EXPECT_TRUE(messages.fileRequests.empty());
    EXPECT_TRUE(takeCommands().isEmpty());

    pick(sheet->IdTipoTransaccion, "2");
    messages.clear();
    takeCommands();
    // messages.clear() left no file queued, so the dialog comes back empty.
    sheet->cGenerar->click();
    settle();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kInstructions);
    EXPECT_EQ(messages.shown[0].title, "Info");
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_EQ(messages.fileRequests[0].filter, "Excel Workbook (*.xlsx)");
    // Even when cancelled, the load re-reads the type's candidates; the busy state is never turned
    // on and the form stays enabled.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosConciliaciones @Opcion='04',@IdTipoTransaccion=2,@IdConciliacion=" + key}));
    EXPECT_TRUE(messages.busyChanges.empty());
    EXPECT_TRUE(sheet->isEnabled());
}

TEST_F(Worksheet, SpreadsheetMarksTheNumbersFoundAndListsTheOthersInOrder)
{
    REQUIRE_OPENPYXL_WRITER();
    // two checks still open and one marked, whatever the demo's dates gave
    std::vector<Candidate> open, marked;
    for (const Candidate& c : candidates(2))
        (c.marked ? marked : open).push_back(c);
    // Clears marked checks through the same procedure a tick uses until two are open, always
    // keeping at least one marked.
    while (open.size() < 2 && marked.size() > 1) {
        db(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='13',@IdTabla=%1,@IdConciliacion=%2,@IdUsuario='demo'").arg(marked.back().id).arg(rec));
        marked.back().marked = false;
        open.push_back(marked.back());
        marked.pop_back();
    }
    pick(sheet->IdTipoTransaccion, "2");
    ASSERT_GE(open.size(), 2u);
    ASSERT_GE(marked.size(), 1u);
    const Candidate& found = open[0];
    const Candidate& wrongAmount = open[1];
    // Rows in order: a match; an unknown number; an already reconciled check; a number given as
    // text with the amount off by 0.01; a number of 0; and the correct amount for the second
    // check. The expected calls stop at the fourth row, so the 0 ends the reading and the sixth
    // row is never sent. That is why wrongAmount stays open.
    loadBook(QJsonArray{QJsonArray{found.number, found.amount},
                        QJsonArray{999999, 10},
                        QJsonArray{marked[0].number, marked[0].amount},
                        QJsonArray{QString::number(wrongAmount.number), wrongAmount.amount + 0.01},
                        QJsonArray{0, 5},
                        QJsonArray{wrongAmount.number, wrongAmount.amount}});
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, kInstructions);
    EXPECT_EQ(messages.shown[1].text, "Conciliacion finalizada");
    EXPECT_EQ(messages.shown[1].title, "Info");
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Information);
    const QStringList sent = takeCommands();
    // Each row read is sent whether or not it matches; the procedure decides, and the numeric text
    // is sent like a number.
    EXPECT_EQ(sentTo(sent, "Exec cdxSetBancosConciliaciones"),
              QStringList({matchCall(2, QString::number(found.number), sqlNumber(found.amount)), matchCall(2, "999999", "10"),
                           matchCall(2, QString::number(marked[0].number), sqlNumber(marked[0].amount)),
                           matchCall(2, QString::number(wrongAmount.number), sqlNumber(wrongAmount.amount + 0.01))}));
    EXPECT_EQ(sent.last(), "Exec cdxGetBancosConciliaciones @Opcion='04',@IdTipoTransaccion=2,@IdConciliacion=" + key); // read again
    EXPECT_TRUE(markedInDb(found.id));
    EXPECT_FALSE(markedInDb(wrongAmount.id));
    EXPECT_EQ(sheet->vsData->rowColor(rowOf(found.id)), QColor(192, 255, 192));
    // Every row not matched is listed in file order with CRLF endings: the unknown number, the
    // already marked one and the wrong amount.
    const QString notFound = QStringLiteral("999999\r\n%1\r\n%2\r\n").arg(marked[0].number).arg(wrongAmount.number);
    EXPECT_EQ(sheet->notFound(), notFound);
    zText* window = sheet->notFoundWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Transacciones no Encontradas");
    // The window shows the same list with plain newlines and takes the focus.
    EXPECT_EQ(window->Text1->toPlainText(), QString(notFound).replace("\r\n", "\n"));
    EXPECT_TRUE(window->Text1->hasFocus());
    EXPECT_TRUE(sheet->isEnabled());
    // The busy state is turned on once and off once around the load.
    EXPECT_EQ(messages.busyChanges, std::vector<bool>({true, false}));

    // the next load clears the list
    loadBook(QJsonArray{QJsonArray{QJsonValue(), 1}});
    EXPECT_EQ(sheet->notFound(), "");
    EXPECT_EQ(window->Text1->toPlainText(), "");
    EXPECT_EQ(messages.texts(), QStringList({kInstructions, "Conciliacion finalizada"}));
}

TEST_F(Worksheet, AFailureGivesTheWindowBackAndShowsTheNumbersNotFoundSoFar)
{
    REQUIRE_OPENPYXL_WRITER();
    pick(sheet->IdTipoTransaccion, "2");
    const auto checks = candidates(2);
    const auto open = std::find_if(checks.begin(), checks.end(), [](const Candidate& c) { return !c.marked; });
    ASSERT_NE(open, checks.end());
    // The third row's number is text that is not a number. The rows before it are sent and the
    // rows after it are never read, so 999998 does not reach the not-found list.
    loadBook(QJsonArray{QJsonArray{open->number, open->amount}, QJsonArray{999999, 10}, QJsonArray{"abc", 5}, QJsonArray{999998, 10}});
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QString::fromUtf8("La celda A3 debe tener un número y tiene \"abc\"."));
    EXPECT_EQ(messages.shown[1].title, "Error");
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Critical);
    EXPECT_TRUE(sheet->isEnabled());
    EXPECT_EQ(messages.busyChanges, std::vector<bool>({true, false}));
    // The grid is read again after the failure too.
    EXPECT_EQ(takeCommands().last(), "Exec cdxGetBancosConciliaciones @Opcion='04',@IdTipoTransaccion=2,@IdConciliacion=" + key);
    EXPECT_TRUE(markedInDb(open->id)); // the rows before the failure stay reconciled
    ASSERT_NE(sheet->notFoundWindow(), nullptr);
    EXPECT_EQ(sheet->notFoundWindow()->Text1->toPlainText(), "999999\n");

    // a file that is no workbook
    QFile bad(dir.filePath("roto.xlsx"));
    bad.open(QIODevice::WriteOnly);
    bad.write("esto no es un libro");
    bad.close();
    messages.clear();
    messages.busyChanges.clear();
    messages.files = {bad.fileName()};
    sheet->cGenerar->click();
    settle();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].title, "Error");
    EXPECT_TRUE(sheet->isEnabled());
    EXPECT_TRUE(messages.busyChanges.empty());
}

// Amounts at the edges of a double: a subnormal one is 0 to the ten-thousandth and ends the load
// like a blank cell; one beyond what an amount takes stops the load at its cell. The program goes on.
TEST_F(Worksheet, AmountsFromTheFileAreTakenOrRefusedNeverTheEndOfTheProgram)
{
    REQUIRE_OPENPYXL_WRITER();
    pick(sheet->IdTipoTransaccion, "2");
    const auto checks = candidates(2);
    const auto open = std::find_if(checks.begin(), checks.end(), [](const Candidate& c) { return !c.marked; });
    ASSERT_NE(open, checks.end());
    // The subnormal amount ends the reading, so only the first row's call is sent and 999996 is
    // never read.
    loadBook(QJsonArray{QJsonArray{open->number, open->amount}, QJsonArray{999997, 1e-320}, QJsonArray{999996, 10}});
    EXPECT_EQ(messages.texts(), QStringList({kInstructions, "Conciliacion finalizada"}));
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones").size(), 1);
    EXPECT_TRUE(markedInDb(open->id));
    EXPECT_TRUE(sheet->isEnabled());

    // The first two amounts fail the count of whole digits, before any formatting. The last two
    // pass that count but exceed the maximum amount, and the message formats them with commas.
    const struct {
        double amount;
        const char* message;
    } refused[] = {
        {1e300, "La celda B2: El número 1e+300 tiene más de 15 dígitos enteros; no se puede enviar a la base de datos."},
        {1e64, "La celda B2: El número 1e+64 tiene más de 15 dígitos enteros; no se puede enviar a la base de datos."},
        {1e14, "La celda B2: El monto 100,000,000,000,000.00 excede el máximo permitido de 9,999,999,999,999.99."},
        {10000000000000.0, "La celda B2: El monto 10,000,000,000,000.00 excede el máximo permitido de 9,999,999,999,999.99."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.amount);
        // Each file puts the refused amount in B2, between two valid rows.
        loadBook(QJsonArray{QJsonArray{999995, 5}, QJsonArray{999994, r.amount}, QJsonArray{999993, 5}});
        EXPECT_EQ(messages.texts(), QStringList({kInstructions, QString::fromUtf8(r.message)}));
        EXPECT_EQ(messages.shown.back().title, "Error");
        // the row before was sent, the refused one and those after it never
        const QStringList sent = sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones");
        EXPECT_EQ(sent, QStringList({matchCall(2, "999995", "5")}));
        EXPECT_TRUE(sheet->isEnabled());
    }
}

// A balance is sent when the user changes it, as typed; passing through the field, or coming
// back to the window, sends nothing, so a balance kept to the ten-thousandth stays so.
TEST_F(Worksheet, AnUnchangedBalanceIsNeverSentAgain)
{
    const QString balanceSql = "SELECT SaldoInicial FROM BancosConciliaciones WHERE IdConciliacion = " + key;
    sheet->SaldoInicial->setFocus();
    settle();
    sheet->SaldoInicial->clear();
    // Four decimals are sent as typed and stored as 12345678, though the field shows only two.
    QTest::keyClicks(sheet->SaldoInicial, "1234.5678");
    takeCommands();
    QTest::keyClick(sheet->SaldoInicial, Qt::Key_Tab);
    settle();
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones"),
              QStringList({"Exec cdxSetBancosConciliaciones @Opcion='02', @IdUsuario='demo', @IdConciliacion=" + key + ", @SaldoInicial=1234.5678"}));
    EXPECT_EQ(sheet->SaldoInicial->text(), "1,234.57");
    EXPECT_EQ(sql(balanceSql).rows[0][0].toLongLong(), 12345678);
    // Three passes of tabbing through the field, the second also re-reading on activation. None
    // sends anything, so the rounded text never replaces the stored ten-thousandths.
    for (int pass = 0; pass < 3; ++pass) {
        // tabbing through it, and the window read again on its activation
        sheet->SaldoInicial->setFocus();
        settle();
        QTest::keyClick(sheet->SaldoInicial, Qt::Key_Tab);
        settle();
        if (pass == 1)
            sheet->activate();
        EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones").isEmpty()) << pass;
        EXPECT_EQ(sheet->SaldoInicial->text(), "1,234.57") << pass;
        EXPECT_EQ(sql(balanceSql).rows[0][0].toLongLong(), 12345678) << pass;
    }
    // a balance typed to the cent over the one shown is a change: sent as typed
    sheet->SaldoInicial->setFocus();
    settle();
    sheet->SaldoInicial->clear();
    // 1234.57 equals the shown text but differs from the stored 1234.5678, so it counts as a
    // change and is stored as 12345700.
    QTest::keyClicks(sheet->SaldoInicial, "1234.57");
    QTest::keyClick(sheet->SaldoInicial, Qt::Key_Tab);
    settle();
    // section(", ", -1) takes the last parameter of the call.
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones").value(0).section(", ", -1), "@SaldoInicial=1234.57");
    EXPECT_EQ(sql(balanceSql).rows[0][0].toLongLong(), 12345700);
    // closing the window sends nothing more
    sheet->close();
    settle();
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones").isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Worksheet, ReachingTheRowBoundStillShowsTheNumbersNotFound)
{
    REQUIRE_OPENPYXL_WRITER();
    // With the limit at 2, only the first two of three rows are read and sent. Neither matches a
    // type 1 movement, so both are listed.
    frmMov_ConciliacionesData::setRowLimitForTesting(2);
    pick(sheet->IdTipoTransaccion, "1");
    loadBook(QJsonArray{QJsonArray{999991, 1}, QJsonArray{999992, 2}, QJsonArray{999993, 3}});
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Conciliacion finalizada");
    // Unlike the message after a full load, this one carries an empty title.
    EXPECT_EQ(messages.shown[1].title, ""); // the program's own title
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones").size(), 2);
    ASSERT_NE(sheet->notFoundWindow(), nullptr);
    EXPECT_EQ(sheet->notFoundWindow()->Text1->toPlainText(), "999991\n999992\n");
}

TEST_F(Worksheet, ExportWritesTheGridIntoANewWorkbook)
{
    REQUIRE_OPENPYXL();
    sheet->btBuscar->click();
    // The answer has no extension; the expected opened file shows that .xlsx is appended.
    messages.files = {dir.filePath("conciliacion")};
    sheet->cExportar->click();
    settle();
    // asked where to save, never written into a folder of its own choosing
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_TRUE(messages.fileRequests[0].save);
    EXPECT_TRUE(messages.fileRequests[0].suggested.startsWith("Conciliacion "));
    ASSERT_EQ(messages.opened, QStringList({dir.filePath("conciliacion.xlsx")}));
    const QString file = messages.opened[0];
    const QJsonObject book = readWorkbook(file);
    // The file is removed right after it is read, so a failing check below leaves nothing behind.
    QFile::remove(file);
    const QJsonObject cells = book["cells"].toObject();
    QStringList heads;
    for (const char* c : {"A1", "B1", "C1", "D1", "E1", "F1", "G1"})
        heads << cells[c].toObject()["value"].toString();
    // Seven headers: the grid's columns without the first three (the blank one, IdMovBanco and
    // Estado).
    EXPECT_EQ(heads, QStringList({"Transaccion", "Numero", "Fecha", "A Nombre de:", "Valor", "Conciliado", "Observaciones"}));
    EXPECT_TRUE(cells["A1"].toObject()["bold"].toBool());
    // One header row plus one row per grid row.
    EXPECT_EQ(book["rows"].toInt(), sheet->vsData->dataRows() + 1);
    for (int r = 1; r <= sheet->vsData->dataRows(); ++r) {
        const QString row = QString::number(r + 1);
        // Each row's Conciliado becomes S or N from the tick, Valor keeps the grid's numeric
        // value, and Fecha is written as a real date cell.
        EXPECT_EQ(cells["F" + row].toObject()["value"].toString(), sheet->vsData->isChecked(r, 8) ? "S" : "N");
        EXPECT_DOUBLE_EQ(cells["E" + row].toObject()["value"].toDouble(), sheet->vsData->value(r, 7).toDouble());
        EXPECT_EQ(cells["C" + row].toObject()["type"].toString(), "datetime");
    }
}
