// The movement detail report: its selector (lists, dates, order, the check, the call it sends),
// the report laid out against a fresh demo company, its "Excel" export read back by openpyxl, and
// its PDF read back by poppler.
#include "platform/readers.h"
#include "companydb/clock.h"
#include "support/fixtures.h"

#include "app/frmMenu.h"
#include "app/screens.h"
#include "base/appcontext.h"
#include "widgets/combo.h"
#include "base/formats.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportpreview.h"
#include "reports/arDetalleMovimientos.h"
#include "reports/frmRep_DetMov.h"
#include "reportparts/queryparts.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <cmath>

using namespace rpt;

namespace {

// Dates go into the expected SQL and into the workbook checks in ISO form, yyyy-MM-dd, which is
// how the date bounds are written into the expected SQL and how the workbook's date cells are
// compared, as in "2026-03-01T00:00:00".
QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// Looks the tool up by object name among the actions of the window's "Toolbar1" tool bar and
// triggers the first match; when no action matches, the test is marked failed but goes on, so
// later checks report what the missing tool left undone.
void trigger(QWidget* w, const QString& key)
{
    for (QAction* a : child<QToolBar>(w, "Toolbar1")->actions())
        if (a->objectName() == key) {
            a->trigger();
            settle();
            return;
        }
    ADD_FAILURE() << "no tool " << key.toStdString();
}

} // namespace

// Every test starts from CompanyTest's demo company, sets the corporate name and logo the report
// heading draws, registers the screens and opens the selector through the menu's "BR01" factory,
// as the menu would.
class MovementDetail : public CompanyTest {
protected:
    frmRep_DetMov* w = nullptr;
    void SetUp() override
    {
        CompanyTest::SetUp();
        appContext().corporateName = "Distribuidora La Ceiba, S.A.";
        appContext().logoIndex = 4;
        registerScreens();
        // The factory's widget is cast without a check, so the "BR01" entry must build a
        // frmRep_DetMov.
        w = static_cast<frmRep_DetMov*>(frmMenu::screens().value("BR01")());
        openChild(nullptr, w);
        settle();
    }
    // Found by window name; the tests expect null when no report window is open, both after a
    // refused print and after an export that closes the preview.
    ReportPreview* preview() { return static_cast<ReportPreview*>(findWindow("arDetalleMovimientos")); }
    // Chooses the account and the dates, presses "Imprimir"; the preview shown.
    ReportPreview* print(const QString& account, const QDate& from, const QDate& to, const QString& type = QString(), bool byNumber = false)
    {
        w->IdBancoCuenta->chooseKey(account);
        // An empty type leaves the list as it was, so a type chosen by an earlier print stays
        // chosen unless the caller clears it first.
        if (!type.isEmpty())
            w->IdTipoTransaccion->chooseKey(type);
        w->FechaInicial->setDate(from);
        w->FechaFinal->setDate(to);
        // Index 0 is "F - Por Fecha" and 1 is "N - Por Numero", as the opening test checks.
        w->Orden->setCurrentIndex(byNumber ? 1 : 0);
        // Drops the calls sent so far, so that after the click takeCommands() holds only the
        // report's own call.
        takeCommands();
        w->cImprimir->click();
        settle();
        return preview();
    }
    // The rows the report must show, as the database holds them: pending and applied movements of
    // the account in the range, by date then number.
    cdb::Result expected(int account, const QDate& from, const QDate& to)
    {
        // Both bounds are inclusive and compared as ISO text; IdTabla is the last sort key so
        // movements sharing a date and number keep one fixed order for the line-by-line
        // comparison. Total comes back in ten-thousandths, which the callers divide by 10000.
        return sql(QStringLiteral("SELECT Fecha, Numero, Total FROM BancosMovimientos WHERE IdBancoCuenta = %1 AND Fecha >= '%2' AND Fecha <= '%3' "
                                  "AND Estado IN ('P', 'R') ORDER BY Fecha, Numero, IdTabla")
                       .arg(account)
                       .arg(iso(from), iso(to)));
    }
};

// Reads only the report definition, with no preview and no database query.
TEST_F(MovementDetail, EveryControlOfTheReportInItsSection)
{
    const Report r = reports::arDetalleMovimientos();
    EXPECT_EQ(r.page.size, QPageSize::Letter);
    EXPECT_TRUE(r.page.landscape);
    // Margins are in twips, 1440 to the inch: Letter landscape is 11 inches, 15840 twips, and two
    // 720 margins leave 14400, the ten inches checked next.
    EXPECT_EQ(QList<int>({r.page.left, r.page.top, r.page.right, r.page.bottom}), QList<int>({720, 720, 720, 720}));
    EXPECT_EQ(r.page.printWidth(), 10 * 1440); // the detail line is ten inches wide
    const struct {
        const char* section;
        QStringList controls;
    } layout[] = {
        {"ReportHeader", {"LogCorp", "NomCorp", "lLinea1", "lLinea2", "lLinea3", "lLinea4", "Exported"}},
        {"PageHeader", {"Label1", "Label2", "Label3", "Label4", "Label5", "Line1"}},
        {"Detail", {"Field14", "Field15", "Field16", "Field17", "Field18"}},
        {"PageFooter", {"Line5", "Image1", "Label11", "Label15", "Field11", "Label16", "Field12", "Field13", "lUsuario"}},
        {"ReportFooter", {"Line6", "Label17", "Field19", "Line7"}},
    };
    Report copy = r;
    for (const auto& l : layout) {
        QStringList names;
        for (const Control& c : copy.section(QString::fromLatin1(l.section))->controls)
            names << c.name;
        QStringList expected = l.controls;
        // Sorting both lists compares the set of controls in each section regardless of their
        // order; a name listed twice would still fail.
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected) << l.section;
    }
    // Each row is control name, bound column and format string, compared verbatim; an empty format
    // means none is set.
    const char* columns[][3] = {{"Field14", "Fecha", "dd-mmm-yyyy"}, {"Field15", "Numero", ""}, {"Field16", "NombreChequeCuenta", ""},
                                {"Field17", "Valor", "#,##0.00"},   {"Field18", "Observaciones", ""}, {"Field19", "Valor", "#,##0.00"},
                                {"Field13", "REPORTDATE", "dd-MMM-yyyy   HH:MM:SS"}};
    for (const auto& c : columns) {
        EXPECT_EQ(r.control(QString::fromLatin1(c[0]))->column, c[1]) << c[0];
        EXPECT_EQ(r.control(QString::fromLatin1(c[0]))->format, c[2]) << c[0];
    }
    // Field19 sums the same Valor column each Field17 line shows, giving the report-footer total.
    EXPECT_EQ(r.control("Field19")->kind, ControlKind::Sum);
    EXPECT_FALSE(r.control("Exported")->visible);
    EXPECT_EQ(r.control("Exported")->text, "0");
    QStringList captions;
    for (int i = 1; i <= 5; ++i)
        captions << r.control(QStringLiteral("Label%1").arg(i))->text;
    EXPECT_EQ(captions, QStringList({"Fecha", "Numero", "A Nombre de:", "Valor", "Observaciones"}));
    EXPECT_EQ(QStringList({r.control("Label15")->text, r.control("Label16")->text, r.control("Label17")->text}), QStringList({"PAGINA:", "DE:", "TOTAL:"}));
}

TEST_F(MovementDetail, OpensWithTheMonthSoFarOrderedByDate)
{
    // The form's default dates follow cdb::today(), so the expected values are taken from the same
    // clock.
    const QDate today = cdb::today();
    EXPECT_EQ(w->objectName(), "frmRep_DetMov");
    EXPECT_EQ(w->windowTitle(), "Detalle de Movimientos");
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Opening sends exactly these two catalogue calls, one per list, and nothing else before the
    // first takeCommands().
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='11'", "Exec cdxGetBancosTransacciones @Opcion='03'"}));
    EXPECT_EQ(w->IdBancoCuenta->count(), 5);
    EXPECT_EQ(w->IdBancoCuenta->itemText(0), "Banco de Desarrollo Rural - 3-445-00987-0 GTQ"); // no blank line before the accounts
    EXPECT_EQ(w->IdTipoTransaccion->count(), 6);
    // Nothing is chosen at open, so pressing Imprimir at once reaches the account check tested
    // next.
    EXPECT_TRUE(w->IdBancoCuenta->tag().isEmpty() && w->IdTipoTransaccion->tag().isEmpty());
    // The range opens from the first of the current month through today.
    EXPECT_EQ(w->FechaInicial->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(w->FechaFinal->date(), today);
    EXPECT_EQ(w->FechaInicial->displayFormat(), "dd-MMM-yyyy");
    EXPECT_EQ(w->FechaFinal->text(), fmtDate(today)); // the month by its name, as the program writes dates
    EXPECT_EQ(w->Orden->count(), 2);
    EXPECT_EQ(w->Orden->itemText(0), "F - Por Fecha");
    EXPECT_EQ(w->Orden->itemText(1), "N - Por Numero");
    EXPECT_EQ(w->Orden->currentText(), "F - Por Fecha");
    EXPECT_EQ(w->cImprimir->text(), "Imprimir");
    EXPECT_EQ(w->cSalida->text(), "Salida");
    w->activateWindow();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), w->IdBancoCuenta);
    // Eight tab steps from the account list visit the seven controls and come back to it, so the
    // tab order closes on itself.
    EXPECT_EQ(tabWalk(w, 8), QStringList({"IdBancoCuenta", "IdTipoTransaccion", "FechaInicial", "FechaFinal", "Orden", "cImprimir", "cSalida",
                                          "IdBancoCuenta"}));
}

TEST_F(MovementDetail, AnAccountMustBeChosen)
{
    // Clears the opening calls so an empty command list below proves the check ran before anything
    // was sent.
    takeCommands();
    w->cImprimir->click();
    settle();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Debe seleccionar una cuenta bancaria");
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_EQ(preview(), nullptr);
    EXPECT_TRUE(w->isVisible());
}

// Each case traces a choice to the exact text sent: by date gives @Opcion='02' and by number '01',
// and no type sends @IdTipoTransaccion=0; account "5", type "2", by date from 2025-12-09 to
// 2026-01-02 sends '02', those two ISO dates, @IdBancoCuenta=5 and @IdTipoTransaccion=2.
TEST_F(MovementDetail, TheCallSentForEachChoice)
{
    const struct {
        const char* account;
        const char* type;     // "" for none
        bool byNumber;
        QDate from, to;
        const char* sent;
    } cases[] = {
        {"1", "", false, {2026, 3, 1}, {2026, 3, 31},
         "Exec cdxRepBancosMovimientos @Opcion='02', @FInicial='2026-03-01', @FFinal='2026-03-31', @IdBancoCuenta=1,@IdTipoTransaccion=0"},
        {"1", "", true, {2026, 3, 1}, {2026, 3, 31},
         "Exec cdxRepBancosMovimientos @Opcion='01', @FInicial='2026-03-01', @FFinal='2026-03-31', @IdBancoCuenta=1,@IdTipoTransaccion=0"},
        {"5", "2", false, {2025, 12, 9}, {2026, 1, 2},
         "Exec cdxRepBancosMovimientos @Opcion='02', @FInicial='2025-12-09', @FFinal='2026-01-02', @IdBancoCuenta=5,@IdTipoTransaccion=2"},
        // a start after the end goes as it is
        {"3", "4", true, {2026, 5, 20}, {2026, 5, 1},
         "Exec cdxRepBancosMovimientos @Opcion='01', @FInicial='2026-05-20', @FFinal='2026-05-01', @IdBancoCuenta=3,@IdTipoTransaccion=4"},
    };
    for (const auto& c : cases) {
        // Key, shown text and tag are cleared before each case because print() leaves the type
        // alone when given "", so a type from an earlier case would otherwise be sent again.
        w->IdTipoTransaccion->chooseKey(QString());
        w->IdTipoTransaccion->setShownText(QString());
        w->IdTipoTransaccion->setTag(QString());
        ReportPreview* p = print(c.account, c.from, c.to, c.type, c.byNumber);
        ASSERT_NE(p, nullptr) << c.sent;
        EXPECT_EQ(takeCommands(), QStringList({QString::fromLatin1(c.sent)}));
        EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        EXPECT_TRUE(w->isVisible()); // the selector stays open for the next report
        // Closing the preview keeps one report window open at a time, so the next case's preview()
        // finds its own.
        p->close();
        settle();
    }
}

TEST_F(MovementDetail, DeleteInTheTransactionListGoesBackToEveryType)
{
    // The focus sits on the type list so the key clicks reach it.
    w->IdTipoTransaccion->setFocus();
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        w->IdTipoTransaccion->chooseKey("2");
        ASSERT_EQ(w->IdTipoTransaccion->shownText(), "Cheque");
        QTest::keyClick(w->IdTipoTransaccion, Qt::Key(key));
        EXPECT_TRUE(w->IdTipoTransaccion->tag().isEmpty());
        EXPECT_TRUE(w->IdTipoTransaccion->shownText().isEmpty());
        // reportCommand() builds the call from the current choices without printing; a cleared
        // type goes out as 0.
        EXPECT_TRUE(w->reportCommand().endsWith("@IdTipoTransaccion=0"));
    }
    // the account stays as chosen
    w->IdBancoCuenta->chooseKey("2");
    // The same key on the account list keeps its tag, so an account once chosen cannot be blanked
    // this way.
    QTest::keyClick(w->IdBancoCuenta, Qt::Key_Delete);
    EXPECT_EQ(w->IdBancoCuenta->tag(), "2");
}

TEST_F(MovementDetail, TheReportOfTheLastThreeMonths)
{
    // Three months back from today; the demo company's data must fill this range for the
    // preconditions below.
    const QDate to = cdb::today(), from = to.addMonths(-3);
    ReportPreview* p = print("1", from, to);
    ASSERT_NE(p, nullptr);
    // 135 %, or the page's width when 135 % is wider than the window can be: every column shows
    EXPECT_LE(p->zoom(), 135);
    EXPECT_EQ(p->findChild<QScrollArea*>("scrPagina")->horizontalScrollBar()->maximum(), 0);
    const Document& d = p->document();
    const cdb::Result rows = expected(1, from, to);
    // At least 40 movements and two pages are needed for the per-page checks to mean anything; if
    // the data is thinner the test stops here.
    ASSERT_GE(rows.rows.size(), 40u);
    ASSERT_GE(d.pageCount(), 2);

    // headings
    EXPECT_EQ(d.texts("NomCorp"), QStringList({"Distribuidora La Ceiba, S.A."}));
    EXPECT_EQ(d.texts("lLinea1"), QStringList({"Detalle de Movimientos"}));
    EXPECT_EQ(d.texts("lLinea2"), QStringList({"Fecha Inicial: " + shortDate(from) + "  Fecha Final: " + shortDate(to)}));
    EXPECT_EQ(d.texts("lLinea3"), QStringList({"Banco Industrial del Norte - 001-123456-7 GTQ"}));
    // With no type chosen the fourth heading line is printed empty; the next test shows it naming
    // the type.
    EXPECT_EQ(d.texts("lLinea4"), QStringList({""}));
    EXPECT_TRUE(d.find("Exported").empty());
    EXPECT_EQ(d.texts("Label3", 1), QStringList({"A Nombre de:"}));
    // One Label1 per page proves the page header repeats on each page.
    EXPECT_EQ(d.texts("Label1").size(), d.pageCount()); // the captions head every page

    // one line per movement, as the database holds them, white and silver from white
    const QStringList dates = d.texts("Field14"), numbers = d.texts("Field15"), values = d.texts("Field17");
    ASSERT_EQ(dates.size(), qsizetype(rows.rows.size()));
    double total = 0;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        // The report writes the month abbreviation in lower case, so fmtDate's text is lowered
        // before comparing.
        EXPECT_EQ(dates[i], fmtDate(rows.rows[i][0].toDate()).toLower()) << i;
        EXPECT_EQ(numbers[i], rows.rows[i][1].toString()) << i;
        // Total is stored in ten-thousandths: 12345678 becomes 1234.5678 before fmtMoney formats
        // it. The running sum stays an integer and is divided once at the end.
        EXPECT_EQ(values[i], fmtMoney(rows.rows[i][2].toLongLong() / 10000.0)) << i;
        total += rows.rows[i][2].toLongLong();
    }
    // Background bands are the Detail items with no control, one per line; they are counted across
    // all pages, so the white and grey alternation must carry on across page breaks rather than
    // restart.
    std::vector<QColor> backs;
    for (const Page& pg : d.pages)
        for (const Item& i : pg.items)
            if (!i.control && i.sectionName() == u"Detail")
                backs.push_back(i.backColor);
    ASSERT_EQ(backs.size(), rows.rows.size());
    for (std::size_t i = 0; i < backs.size(); ++i)
        EXPECT_EQ(backs[i], i % 2 == 0 ? QColor(Qt::white) : QColor(192, 192, 192)) << i;

    // the total at the end, page n of m, date and user at the foot
    EXPECT_EQ(d.texts("Label17"), QStringList({"TOTAL:"}));
    EXPECT_EQ(d.texts("Field19"), QStringList({fmtMoney(total / 10000.0)}));
    // Beyond its text, the footer's raw value must equal the exact quotient of the integer sum.
    EXPECT_EQ(d.find("Field19").front()->value.toDouble(), total / 10000.0);
    EXPECT_EQ(d.texts("Field11").size(), d.pageCount());
    // Field11 numbers each page, so its last value equals the page count, while Field12 shows that
    // count on every page.
    EXPECT_EQ(d.texts("Field11").back(), QString::number(d.pageCount()));
    EXPECT_EQ(d.texts("Field12"), QStringList(d.pageCount(), QString::number(d.pageCount())));
    // "demo" is the user the demo company signs in with.
    EXPECT_EQ(d.texts("lUsuario", 1), QStringList({"demo"}));
    EXPECT_FALSE(d.texts("Field13", 1).value(0).isEmpty());
}

TEST_F(MovementDetail, OneTypeByNumberNamesTheTypeInTheHeading)
{
    ReportPreview* p = print("1", cdb::today().addMonths(-4), cdb::today(), "2", true);
    ASSERT_NE(p, nullptr);
    const Document& d = p->document();
    EXPECT_EQ(d.texts("lLinea4"), QStringList({"Cheque"}));
    QList<qint64> numbers;
    for (const QString& n : d.texts("Field15"))
        numbers << n.toLongLong();
    ASSERT_GE(numbers.size(), 3);
    // Numbers are compared as integers so that 9 sorts before 10, which text order would reverse.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    for (const QString& payee : d.texts("Field16"))
        EXPECT_FALSE(payee.isEmpty()); // checks carry their payee
}

TEST_F(MovementDetail, NoRowsPrintsTheHeadingsAndATotalOfZero)
{
    // A month with no movements in the demo data, so only the fixed sections print.
    ReportPreview* p = print("1", QDate(2031, 1, 1), QDate(2031, 1, 31));
    ASSERT_NE(p, nullptr);
    const Document& d = p->document();
    ASSERT_EQ(d.pageCount(), 1);
    EXPECT_TRUE(d.find("Field14").empty());
    EXPECT_EQ(d.texts("Label1"), QStringList({"Fecha"}));
    EXPECT_EQ(d.texts("NomCorp").size(), 1);
    // An empty detail still prints the footer sum, as 0.00.
    EXPECT_EQ(d.texts("Field19"), QStringList({"0.00"}));
    EXPECT_EQ(d.texts("Field11"), QStringList({"1"}));
}

TEST_F(MovementDetail, ExcelWritesTheLinesUnderTheCaptionsToAWorkbook)
{
    REQUIRE_OPENPYXL();
    const QDate to = cdb::today(), from = to.addMonths(-3);
    ReportPreview* p = print("1", from, to);
    ASSERT_NE(p, nullptr);
    const cdb::Result rows = expected(1, from, to);
    const QString path = dir.filePath("detalle");
    // The queued answer has no extension; the export must add ".xlsx" itself.
    messages.files.push_back(path); // the name without its extension
    trigger(p, "Excel");
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_TRUE(messages.fileRequests[0].save);
    EXPECT_EQ(messages.fileRequests[0].filter, "Archivo de Excel (*.xlsx)");
    EXPECT_EQ(messages.fileRequests[0].suggested, "Detalle de Movimientos");
    // The export both writes the file and opens it, and the preview is closed afterwards.
    EXPECT_EQ(messages.opened, QStringList({path + ".xlsx"})); // opened in the spreadsheet program
    EXPECT_EQ(preview(), nullptr);                               // the report window closed
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();

    // readWorkbook() returns the cells keyed by address, each with value, type and format, plus
    // the row count.
    const QJsonObject book = readWorkbook(path + ".xlsx");
    const QJsonObject cells = book["cells"].toObject();
    // the captions once, at the top; no headings, no page feet, no total
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "Fecha");
    EXPECT_EQ(cells["B1"].toObject()["value"].toString(), "Numero");
    EXPECT_EQ(cells["C1"].toObject()["value"].toString(), "A Nombre de:");
    EXPECT_EQ(cells["D1"].toObject()["value"].toString(), "Valor");
    EXPECT_EQ(cells["E1"].toObject()["value"].toString(), "Observaciones");
    // One caption row plus one row per movement, with nothing after them.
    EXPECT_EQ(book["rows"].toInt(), int(rows.rows.size()) + 1);
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QString v = it.value().toObject()["value"].toString();
        EXPECT_FALSE(v == "Fecha" && it.key() != "A1") << "captions again in " << it.key().toStdString();
        EXPECT_FALSE(v.contains("PAGINA") || v.contains("TOTAL:") || v.contains("Detalle de Movimientos")) << it.key().toStdString();
    }
    // dates as dates, numbers as numbers
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        // Workbook rows are 1-based and row 1 holds the captions, so movement 0 lands on row 2.
        const QString r = QString::number(i + 2);
        const QJsonObject date = cells["A" + r].toObject(), number = cells["B" + r].toObject(), value = cells["D" + r].toObject();
        EXPECT_EQ(date["type"].toString(), "datetime") << r.toStdString();
        // Dates are written as real date cells at midnight, not as the report's text.
        EXPECT_EQ(date["value"].toString(), iso(rows.rows[i][0].toDate()) + "T00:00:00") << r.toStdString();
        EXPECT_TRUE(date["format"].toString().contains("mmm")) << date["format"].toString().toStdString();
        EXPECT_EQ(number["type"].toString(), "int") << r.toStdString();
        EXPECT_EQ(number["value"].toDouble(), rows.rows[i][1].toDouble()) << r.toStdString();
        // A whole amount may come back from openpyxl as int, so either type passes as long as the
        // value matches.
        EXPECT_TRUE(value["type"].toString() == "float" || value["type"].toString() == "int") << r.toStdString();
        EXPECT_DOUBLE_EQ(value["value"].toDouble(), rows.rows[i][2].toLongLong() / 10000.0) << r.toStdString();
        EXPECT_EQ(value["format"].toString(), "#,##0.00");
    }
}

TEST_F(MovementDetail, TheWorkbookNameTakesTheExtensionOnlyWhenItLacksIt)
{
    const struct {
        const char* typed;
        const char* written;
    } names[] = {{"uno", "uno.xlsx"}, {"dos.xlsx", "dos.xlsx"}, {"tres.XLSX", "tres.XLSX"}, {"cuatro.xls", "cuatro.xls.xlsx"}};
    for (const auto& n : names) {
        // Each pass prints again because the export closes the preview.
        ReportPreview* p = print("2", cdb::today().addDays(-20), cdb::today());
        ASSERT_NE(p, nullptr);
        messages.files.push_back(dir.filePath(QString::fromLatin1(n.typed)));
        // Cleared so each pass sees only the file it opened.
        messages.opened.clear();
        trigger(p, "Excel");
        EXPECT_EQ(messages.opened, QStringList({dir.filePath(QString::fromLatin1(n.written))})) << n.typed;
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(n.written)))) << n.typed;
    }
    // "uno" was given one extension, not two.
    EXPECT_FALSE(QFile::exists(dir.filePath("uno.xlsx.xlsx")));
}

TEST_F(MovementDetail, ACancelledWorkbookNameClosesTheReportWithoutAFile)
{
    ReportPreview* p = print("1", cdb::today().addMonths(-1), cdb::today());
    ASSERT_NE(p, nullptr);
    // With no queued name the save request is answered as cancelled; the preview still closes.
    trigger(p, "Excel"); // no name queued: the dialog is cancelled
    EXPECT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_TRUE(messages.opened.isEmpty());
    EXPECT_EQ(preview(), nullptr);
    // No workbook of any name was written to the test folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.xlsx"}).isEmpty());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MovementDetail, ThePdfReadsBack)
{
    REQUIRE_PDFTOTEXT();
    ReportPreview* p = print("1", cdb::today().addMonths(-3), cdb::today());
    ASSERT_NE(p, nullptr);
    const QString path = dir.filePath("detalle.pdf");
    messages.files.push_back(path);
    // The PDF tool is named "tbPdf", unlike the "Excel" tool.
    trigger(p, "tbPdf");
    const QString text = pdfText(path);
    const Document& d = p->document();
    for (const QString& s : {QString("Distribuidora La Ceiba, S.A."), QString("Detalle de Movimientos"), "Fecha Inicial: " + shortDate(cdb::today().addMonths(-3)), "Fecha Final: " + shortDate(cdb::today()),
                             QString("Banco Industrial del Norte - 001-123456-7 GTQ"), QString("A Nombre de:"), QString("Observaciones"),
                             d.texts("Field17").front(), QString("TOTAL:"), d.texts("Field19").front(), QString("PAGINA:"), QString("DE:")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString();
    // pdftotext ends each page with a form feed, so their count must equal the report's pages.
    EXPECT_EQ(text.count(u'\f'), d.pageCount());
}
