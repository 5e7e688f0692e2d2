// The reconciliation list (menu option BM05) with its lifecycle, the new-reconciliation window
// and the reconciliation report with its summary.
#include "support/screens.h"
#include "companydb/clock.h"
#include "platform/readers.h"

#include "base/appcontext.h"
#include "widgets/combo.h"
#include "base/formats.h"
#include "platform/report/reportpreview.h"
#include "reconciliation/arConciliacion.h"
#include "reconciliation/frmMov_ConciliacionesCon.h"
#include "reconciliation/frmMov_ConciliacionesData.h"
#include "reconciliation/frmMov_ConciliacionesNew.h"
#include "reconciliation/reconciliation.h"

#include <QDate>
#include <QPushButton>
#include <cmath>

namespace {


// Periods are written as a two-digit month, a dash and a four-digit year, the same text that the
// grid's Periodo column shows and that idOf looks up.
QString periodOf(const QDate& d) { return d.toString(QStringLiteral("MM-yyyy")); }
// This is the first day of the month before cdb::today(). addMonths crosses the year, so in
// January it is December of the year before. The tests treat it as account one's open period.
const QDate kLastMonth = QDate(cdb::today().year(), cdb::today().month(), 1).addMonths(-1);

// The line a confirmation adds under its question: the period and the account of the row.
QString named(const QDate& month, const char* account) { return QStringLiteral("\n") + periodOf(month) + QString::fromUtf8(" — ") + account; }
// These are the account numbers as the confirmations show them after the period.
const char* const kAccountOne = "001-123456-7";
const char* const kAccountTwo = "001-765432-1";

// This message is shown when cdxPermisos refuses option BX00, which close and reopen check first.
const QString kAccessRefused = QStringLiteral("NO POSEE ACCESO A ESTA OPCION [BX00], CONSULTE CON EL ADMINISTRADOR DEL SISTEMA");

} // namespace

// Each test starts from a freshly opened reconciliation list shown as a child window.
class ReconciliationList : public CompanyTest {
protected:
    frmMov_ConciliacionesCon* list = nullptr;
    void SetUp() override
    {
        CompanyTest::SetUp();
        list = static_cast<frmMov_ConciliacionesCon*>(openConciliaciones());
        openChild(nullptr, list);
        settle();
    }
    // Bank BIN and its quetzal account 1: three periods, the last one open.
    void chooseAccountOne()
    {
        pick(list->IdBanco, "BIN");
        pick(list->IdCuenta, "1");
        // Drops the commands and messages the picks caused, so a test counts only what follows.
        takeCommands();
        messages.clear();
    }
    // Selects the row of a reconciliation; its row number.
    int select(qint64 id)
    {
        // Grid rows are 1-based, and the hidden column 1 holds the reconciliation id. A missing id
        // records a failure and returns 0 so the caller goes on.
        for (int r = 1; r <= list->vsData->dataRows(); ++r)
            if (list->vsData->text(r, 1) == QString::number(id)) {
                list->vsData->setCurrentRow(r);
                return r;
            }
        ADD_FAILURE() << "no row for reconciliation " << id;
        return 0;
    }
    // Column 6 is Estado; in these tests A means open and C means closed.
    QString stateInGrid(qint64 id) { return list->vsData->text(select(id), 6); }
    QString stored(qint64 id)
    {
        const cdb::Result r = sql(QStringLiteral("SELECT Estado FROM BancosConciliaciones WHERE IdConciliacion = %1").arg(id));
        // A deleted reconciliation reads as "(borrada)", so a deletion can be compared like any
        // other state.
        return r.rows.empty() ? QStringLiteral("(borrada)") : r.rows[0][0].toString();
    }
    qint64 idOf(int account, const QDate& month)
    {
        // Finds the reconciliation by account id and period text, for example account 1 and
        // periodOf(kLastMonth).
        return sql(QStringLiteral("SELECT IdConciliacion FROM BancosConciliaciones WHERE IdBancoCuenta = %1 AND Periodo = '%2'").arg(account).arg(periodOf(month)))
            .rows[0][0]
            .toLongLong();
    }
    // Returns null while no new-reconciliation window is open, which the tests use to see that it
    // closed.
    frmMov_ConciliacionesNew* newWindow() { return static_cast<frmMov_ConciliacionesNew*>(findWindow("frmMov_ConciliacionesNew")); }
};

// A walk of four stops comes back to IdBanco, so the tab order cycles through three widgets. On
// opening, only the bank catalog is read: no reconciliation is listed and no bank is chosen,
// though four are offered.
TEST_F(ReconciliationList, OpensWithTheBanksAndNoRows)
{
    EXPECT_EQ(tabWalk(list, 4), QStringList({"IdBanco", "IdCuenta", "vsData", "IdBanco"}));
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8("Conciliación Bancaria"));
    EXPECT_EQ(toolbarOf(list), QStringList({"Nuevo|N|Agregar Registro", "Conciliar|M|Iniciar punteo", "Eliminar|D|Eliminar Registro",
                                            "Cerrar|C|Registrar Movimiento", "Abrir|A|Menu Principal", "Imprimir|I|Imprimir", "Filtros|F|Filtros", "Salir|S|Salir"})); // no tooltip of their own
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='17'"}));
    EXPECT_EQ(list->vsData->dataRows(), 0);
    EXPECT_EQ(list->IdBanco->count(), 4);
    EXPECT_TRUE(list->IdBanco->tag().isEmpty());
    EXPECT_EQ(list->IdCuenta->count(), 0);
    QStringList headers;
    for (int c = 0; c < list->vsData->columns(); ++c)
        headers << list->vsData->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"", "IdTabla", "Banco", "Cuenta", "Moneda", "Periodo", "Estado"}));
    EXPECT_TRUE(list->vsData->isColumnHidden(1));
}

// IdCuenta=0 lists every account of the bank, six rows, and account 2 narrows that to three.
// Switching bank clears the account before the list is read, so the query for the new bank goes
// out with IdCuenta=0.
TEST_F(ReconciliationList, ChoosingABankListsItsReconciliationsAndAnAccountNarrowsThem)
{
    takeCommands();
    pick(list->IdBanco, "BIN");
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='18', @IdBanco='BIN'",
                                           "Exec cdxGetBancosConciliaciones @Opcion='01', @IdBanco='BIN', @IdCuenta=0"}));
    ASSERT_EQ(list->vsData->dataRows(), 6);
    EXPECT_EQ(list->IdCuenta->count(), 2);
    EXPECT_EQ(list->IdCuenta->itemText(0), "001-123456-7 - Cuenta Monetaria Quetzales");
    const QStringList first = {list->vsData->text(1, 2), list->vsData->text(1, 3), list->vsData->text(1, 4), list->vsData->text(1, 5),
                               list->vsData->text(1, 6)};
    EXPECT_EQ(first, QStringList({"Banco Industrial del Norte", "001-123456-7", "Quetzales", periodOf(kLastMonth), "A"}));

    pick(list->IdCuenta, "2");
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosConciliaciones @Opcion='01', @IdBanco='BIN', @IdCuenta=2"}));
    EXPECT_EQ(list->vsData->dataRows(), 3);

    // another bank forgets the account before the list is read again
    pick(list->IdBanco, "BDR");
    EXPECT_TRUE(list->IdCuenta->tag().isEmpty());
    EXPECT_EQ(list->IdCuenta->shownText(), "");
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='18', @IdBanco='BDR'",
                                           "Exec cdxGetBancosConciliaciones @Opcion='01', @IdBanco='BDR', @IdCuenta=0"}));
    EXPECT_EQ(list->vsData->dataRows(), 3);
}

// The month before kLastMonth is closed, so working on it shows an Error box and opens no sheet.
// The open one opens frmMov_ConciliacionesData both from the M tool and from Return on the grid.
TEST_F(ReconciliationList, WorkOnRefusesAClosedOneAndOpensAnOpenOne)
{
    chooseAccountOne();
    select(idOf(1, kLastMonth.addMonths(-1)));
    press(list, "M");
    EXPECT_EQ(messages.texts(), QStringList({"No se puede operar una conciliacion cerrada"}));
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(findWindow("frmMov_ConciliacionesData"), nullptr);

    const qint64 open = idOf(1, kLastMonth);
    select(open);
    messages.clear();
    press(list, "M");
    auto* sheet = static_cast<frmMov_ConciliacionesData*>(findWindow("frmMov_ConciliacionesData"));
    ASSERT_NE(sheet, nullptr);
    sheet->btRegresar->click();
    settle();
    // Enter on the row works on it too
    list->vsData->setFocus();
    select(open);
    QTest::keyClick(list->vsData, Qt::Key_Return);
    settle();
    sheet = static_cast<frmMov_ConciliacionesData*>(findWindow("frmMov_ConciliacionesData"));
    ASSERT_NE(sheet, nullptr);
    // The sheet's tag carries the reconciliation id. The list stays disabled until the sheet
    // returns, and returning does not query the list again.
    EXPECT_EQ(sheet->tag(), QString::number(open));
    EXPECT_FALSE(list->isEnabled());
    takeCommands();
    sheet->btRegresar->click();
    settle();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxGetBancosConciliaciones @Opcion='01'").isEmpty()); // the list is as it was
}

// The cases run in order on one reconciliation, so each state is the result of the steps so far.
// The user without the right is refused both tools. A on an open one and C on a closed one ask
// nothing. No keeps it open, and Yes sends option 03 to close or 04 to reopen.
TEST_F(ReconciliationList, CloseAndReopenNeedTheRightTheStateAndAYes)
{
    chooseAccountOne();
    const qint64 id = idOf(1, kLastMonth);
    const QString close = QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='03', @IdUsuario='%1', @IdConciliacion=%2");
    const QString reopen = QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='04', @IdUsuario='%1', @IdConciliacion=%2");
    const struct {
        const char* user;
        const char* tool;
        std::optional<MsgAnswer> answer;
        QString question; // empty: none asked
        QString sent;     // empty: nothing sent
        const char* state;
    } cases[] = {
        {"mlopez", "C", std::nullopt, "", "", "A"},
        {"demo", "A", std::nullopt, "", "", "A"},
        {"demo", "C", MsgAnswer::No, "Desea cerrar la conciliacion seleccionada?", "", "A"},
        {"demo", "C", MsgAnswer::Yes, "Desea cerrar la conciliacion seleccionada?", close.arg("demo").arg(id), "C"},
        {"demo", "C", std::nullopt, "", "", "C"},
        {"mlopez", "A", std::nullopt, "", "", "C"},
        {"demo", "A", MsgAnswer::Yes, "Desea abrir la conciliacion seleccionada?", reopen.arg("demo").arg(id), "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " " << c.tool);
        // The permission query names this user, so it must be set before pressing.
        appContext().userId = QString::fromLatin1(c.user);
        select(id);
        messages.clear();
        takeCommands();
        // Queues the answer the next question box gets; cases without an answer expect no
        // question.
        if (c.answer)
            messages.answers = {*c.answer};
        press(list, c.tool);
        const QStringList sent = takeCommands();
        // Every press, even one that ends up asking nothing, first checks the BX00 permission.
        EXPECT_EQ(sent.value(0), QStringLiteral("Exec cdxPermisos @USUARIO='%1', @IDMENU='BX00', @Especial=''").arg(c.user));
        EXPECT_EQ(sentTo(sent, "Exec cdxSetBancosConciliaciones"), c.sent.isEmpty() ? QStringList() : QStringList({c.sent}));
        // This user is refused by cdxPermisos, so only the access message appears.
        if (QString::fromLatin1(c.user) == u"mlopez") {
            EXPECT_EQ(messages.texts(), QStringList({kAccessRefused}));
        } else if (c.question.isEmpty()) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, c.question + named(kLastMonth, kAccountOne));
            EXPECT_EQ(messages.shown[0].title, "Cerrar?"); // the same title for both
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
            EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
        }
        // Both the table and the grid must show the new state, so a close or reopen also refreshes
        // the list.
        EXPECT_EQ(stored(id), c.state);
        EXPECT_EQ(stateInGrid(id), c.state);
    }
}

// The bank's list shows account one's periods first. A close on account two's open period keeps
// that row picked after the list is read again, so a second "Cerrar" finds it closed and asks
// nothing, even when the focus comes back to the grid; a row deleted meanwhile leaves none.
TEST_F(ReconciliationList, ASecondCloseActsOnThePickedRowOrOnNone)
{
    pick(list->IdBanco, "BIN");
    const qint64 one = idOf(1, kLastMonth), two = idOf(2, kLastMonth);
    // Row 1 is account one's open period, so a selection that fell back to the first row would
    // point at an open reconciliation.
    ASSERT_EQ(list->vsData->text(1, 1), QString::number(one)); // open, another account's
    // Sends the focus-in the grid gets when the question box closes; it must not move the
    // selection.
    const auto focusComesBack = [this] {
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason); // the question box closed
        QApplication::sendEvent(list->vsData, &in);
    };
    const int row = select(two);
    // Account two's row must not be row 1, so keeping it picked looks different from a reset to
    // the top.
    ASSERT_GT(row, 1);
    takeCommands();
    messages.clear();
    messages.answers = {MsgAnswer::Yes};
    press(list, "C");
    focusComesBack();
    EXPECT_EQ(messages.texts(), QStringList({"Desea cerrar la conciliacion seleccionada?" + named(kLastMonth, kAccountTwo)}));
    EXPECT_EQ(list->vsData->currentRow(), row);
    EXPECT_EQ(list->vsData->text(list->vsData->currentRow(), 1), QString::number(two));
    EXPECT_EQ(list->vsData->text(row, 6), "C");
    messages.clear();
    takeCommands();
    press(list, "C"); // the same row, closed now: nothing asked, nothing sent
    focusComesBack();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones").isEmpty());
    // Account one's period stayed open, so neither close touched row 1.
    EXPECT_EQ(stored(one), "A");

    // deleted from another workstation while picked here: after the refill no row is picked
    select(one);
    // Deletes straight through the database, as another workstation would; GetConBan then refills
    // the grid.
    db(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='06', @IdUsuario='demo', @IdConciliacion=%1").arg(one));
    list->GetConBan();
    focusComesBack();
    EXPECT_EQ(list->vsData->currentRow(), 0);
    takeCommands();
    // With no row picked, close, delete, work-on and print neither ask nor send anything.
    for (const char* tool : {"C", "D", "M", "I"})
        press(list, tool);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones").isEmpty());
}

// The grid still shows A after the table is set to C, so the question is asked. The stored
// procedure's refusal is then shown as an Error, and the list is read again to show C.
TEST_F(ReconciliationList, RefusalsOfCloseAndDeleteAreShownAndTheListReadAgain)
{
    chooseAccountOne();
    const qint64 id = idOf(1, kLastMonth);
    // closed from another workstation while this list still shows it open
    sql(QStringLiteral("UPDATE BancosConciliaciones SET Estado = 'C' WHERE IdConciliacion = %1").arg(id));
    select(id);
    messages.answers = {MsgAnswer::Yes};
    press(list, "C");
    EXPECT_EQ(messages.texts(), QStringList({"Desea cerrar la conciliacion seleccionada?" + named(kLastMonth, kAccountOne),
                                             QString::fromUtf8("Solo se puede cerrar una conciliación abierta.")}));
    EXPECT_EQ(messages.shown[1].title, "Error");
    EXPECT_EQ(stateInGrid(id), "C");

    messages.clear();
    messages.answers = {MsgAnswer::Yes};
    // Delete on the now closed row is asked and then refused; the row stays stored, and the
    // account keeps its three rows.
    press(list, "D");
    EXPECT_EQ(messages.texts(), QStringList({"Desea Eliminar la conciliacion seleccionada?" + named(kLastMonth, kAccountOne),
                                             QString::fromUtf8("No se puede eliminar una conciliación cerrada.")}));
    EXPECT_EQ(stored(id), "C");
    EXPECT_EQ(list->vsData->dataRows(), 3);
}

TEST_F(ReconciliationList, DeleteAsksThenRemovesTheReconciliationAndItsMarks)
{
    chooseAccountOne();
    const qint64 id = idOf(1, kLastMonth);
    const struct {
        MsgAnswer answer;
        int rows;
        const char* state;
    } cases[] = {{MsgAnswer::No, 3, "A"}, {MsgAnswer::Yes, 2, "(borrada)"}};
    // No keeps three rows and state A; Yes sends option 06, leaving two rows and no stored row.
    for (const auto& c : cases) {
        select(id);
        messages.clear();
        takeCommands();
        messages.answers = {c.answer};
        press(list, "D");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Desea Eliminar la conciliacion seleccionada?" + named(kLastMonth, kAccountOne));
        EXPECT_EQ(messages.shown[0].title, "Eliminar?");
        EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosConciliaciones"),
                  c.answer == MsgAnswer::Yes ? QStringList({QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='06', @IdUsuario='demo', @IdConciliacion=%1").arg(id)})
                                             : QStringList());
        EXPECT_EQ(list->vsData->dataRows(), c.rows);
        EXPECT_EQ(stored(id), c.state);
    }
    // After the delete, no movement is tied to the reconciliation any more.
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdConciliacion = %1").arg(id)).rows[0][0].toInt(), 0);
}

TEST_F(ReconciliationList, WithoutARowTheRowToolsAndTheFiltersDoNothing)
{
    // These presses happen before a bank is chosen, so they find no row. chooseAccountOne drops
    // commands and messages again, so the empty checks below cover only F after the account. The
    // earlier presses are checked only by no other window being visible.
    takeCommands();
    for (const char* tool : {"M", "C", "A", "D", "I", "F"})
        press(list, tool);
    chooseAccountOne();
    press(list, "F");
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w != list) << w->objectName().toStdString();
}

TEST_F(ReconciliationList, NewReconciliationChecksAccountAndPeriod)
{
    pick(list->IdBanco, "BDR");
    struct Row {
        const char* account;
        const char* typed;
        const char* message;
    };
    // An unchosen account is reported before the period, even when the period is good. Months 00
    // and 13, years 1999 and 2201, five digits and a leading minus are refused. Years 2000 and
    // 2200 pass, and "3-2030" is saved as 03-2030.
    const char* period = "Ingrese un periodo valido";
    const char* account = "Debe seleccionar una cuenta bancaria";
    const std::vector<Row> rows = {
        {"", "", account},        {"", "032025", account},  {"4", "", period},        {"4", "002025", period},
        {"4", "132025", period},  {"4", "011999", period},  {"4", "122201", period},   {"4", "03202", period},
        {"4", "-2025", period},   {"4", "122200", ""},      {"4", "012000", ""},       {"4", "3-2030", ""},
    };
    // The expected saves below are the three rows with no message, in table order.
    const QStringList saves = runSaveTable(
        rows,
        [this]() -> QWidget* {
            press(list, "N");
            return newWindow();
        },
        [](QWidget* w, const Row& row) {
            auto* n = static_cast<frmMov_ConciliacionesNew*>(w);
            // An empty account leaves the combo unchosen.
            if (*row.account)
                n->IdBancoCuenta->chooseKey(QString::fromLatin1(row.account));
            // The period field is emptied and its cursor put at the start, so typing fills the
            // mask from the first place.
            n->Periodo->setText(QString());
            n->Periodo->setCursorPosition(0);
            QTest::keyClicks(n->Periodo, QString::fromLatin1(row.typed));
        },
        "Exec cdxSetBancosConciliaciones");
    EXPECT_EQ(saves, QStringList({"Exec cdxSetBancosConciliaciones @Opcion = '01', @IdBancoCuenta=4,@Periodo='12-2200', @IdUsuario='demo'",
                                  "Exec cdxSetBancosConciliaciones @Opcion = '01', @IdBancoCuenta=4,@Periodo='01-2000', @IdUsuario='demo'",
                                  "Exec cdxSetBancosConciliaciones @Opcion = '01', @IdBancoCuenta=4,@Periodo='03-2030', @IdUsuario='demo'"}));
    // the list already shows what was created
    QStringList periods;
    // The created periods appear in the list without reopening it, and the list is enabled again.
    for (int r = 1; r <= list->vsData->dataRows(); ++r)
        periods << list->vsData->text(r, 5);
    EXPECT_TRUE(periods.contains("12-2200") && periods.contains("01-2000") && periods.contains("03-2030")) << periods.join(' ').toStdString();
    EXPECT_TRUE(list->isEnabled());
}

// The account already has a reconciliation for kLastMonth, so saving is refused. The window stays
// with the typed period, and only Regresar closes it and re-enables the list.
TEST_F(ReconciliationList, NewReconciliationShowsTheRefusalAndStays)
{
    press(list, "N");
    auto* n = newWindow();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->windowTitle(), "Conciliacion Bancaria");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(n->Periodo->displayText(), "__-____");
    // Account items end in the currency code.
    EXPECT_EQ(n->IdBancoCuenta->itemText(0).right(4), " GTQ");
    EXPECT_EQ(tabWalk(n, 4), QStringList({"IdBancoCuenta", "Periodo", "btActualizar", "btRegresar"}));
    n->IdBancoCuenta->chooseKey("1");
    n->Periodo->setText(QString());
    n->Periodo->setCursorPosition(0);
    QTest::keyClicks(n->Periodo, kLastMonth.toString("MMyyyy"));
    messages.clear();
    clickSave(n);
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("Ya existe una conciliación de esta cuenta para el periodo %1.").arg(periodOf(kLastMonth))}));
    EXPECT_EQ(newWindow(), n);
    EXPECT_EQ(n->Periodo->displayText(), periodOf(kLastMonth));
    n->btRegresar->click();
    settle();
    EXPECT_EQ(newWindow(), nullptr);
    EXPECT_TRUE(list->isEnabled());
}

class ReconciliationReport : public ReconciliationList {
protected:
    // Report previews are top-level windows outside the list, so they are closed here before the
    // base teardown.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"arConciliacion")
                w->close();
        ReconciliationList::TearDown();
    }
    // Picks account one and the row, then presses I. Returns null when no preview with that object
    // name opened.
    rpt::ReportPreview* print(qint64 id)
    {
        chooseAccountOne();
        select(id);
        press(list, "I");
        return qobject_cast<rpt::ReportPreview*>(findWindow("arConciliacion"));
    }
    // The texts of a control's items in the sub-report or in the main report.
    static QStringList texts(const rpt::Document& d, const QString& name, bool inSubReport)
    {
        // An item counts as in a sub-report when its section is one of any sub-report's sections.
        // inSubReport chooses which side is kept, in the order find returns the items.
        QStringList l;
        for (const rpt::Item* i : d.find(name)) {
            bool sub = false;
            for (const auto& s : d.subReports)
                for (const rpt::Section* sec : s->sections())
                    sub = sub || i->section == sec;
            if (sub == inSubReport)
                l << i->text;
        }
        return l;
    }
};

// The report reads options 06, 07 and 05 in that order, and the list stays enabled while the
// preview is shown.
TEST_F(ReconciliationReport, SummaryAndOutstandingDocumentsAsTheDatabaseAnswers)
{
    const qint64 id = idOf(1, kLastMonth);
    rpt::ReportPreview* preview = print(id);
    ASSERT_NE(preview, nullptr);
    const QString key = QString::number(id);
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosConciliaciones @Opcion='06', @IdConciliacion=" + key,
                                           "Exec cdxGetBancosConciliaciones @Opcion='07', @IdConciliacion=" + key,
                                           "Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=" + key}));
    EXPECT_TRUE(list->isEnabled());
    const rpt::Document& d = preview->document();
    EXPECT_EQ(d.texts("lLinea1"), QStringList({"Conciliacion Bancaria"}));
    EXPECT_EQ(d.texts("lLinea2"), QStringList({"Banco: Banco Industrial del Norte  Cuenta: 001-123456-7  Moneda: Quetzales"}));
    EXPECT_EQ(d.texts("lLinea3"), QStringList({"Periodo: " + periodOf(kLastMonth) + "  Estado: A"}));
    // Label17 appears once per page.
    EXPECT_EQ(d.texts("Label17").size(), d.pageCount());
    EXPECT_TRUE(d.texts("rSql").isEmpty()); // hidden

    // the summary: statement balance, one line per kind, the books' balance, each with the sign
    const cdb::Result s = db("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=" + key);
    const auto money = [](const QVariant& v) { return QStringLiteral("Q ") + fmtMoney(v.toDouble()); };
    EXPECT_EQ(texts(d, "Label1", true), QStringList({"Saldo final segun estado de cuenta:"}));
    EXPECT_EQ(texts(d, "fSaldoInicial", true), QStringList({money(s.first(u"SaldoInicial"))}));
    QStringList kinds, totals;
    for (const QVariantList& r : s.rows) {
        kinds << r[s.column(u"Documento")].toString();
        totals << money(r[s.column(u"Total")]);
    }
    EXPECT_EQ(texts(d, "Field3", true), kinds);
    EXPECT_EQ(texts(d, "fTotal", true), totals);
    EXPECT_EQ(texts(d, "Label2", true), QStringList({"Saldo Igual a Contabilidad:"}));
    EXPECT_EQ(texts(d, "fSaldoFinal", true), QStringList({money(s.first(u"SaldoFinal"))}));

    // the documents: one group per kind, each with its total, equal to the summary's
    ASSERT_GE(kinds.size(), 2);
    // The document groups repeat the summary's kinds and totals, with one Label23 per group. At
    // least two kinds are needed for the alternation across groups to mean anything.
    EXPECT_EQ(texts(d, "Field18", false), kinds);
    EXPECT_EQ(texts(d, "ftTotal", false), totals);
    EXPECT_EQ(texts(d, "Label23", false).size(), kinds.size());
    // rows alternate grey and white across the groups, grey first
    QStringList backs;
    // Only non-control items of the main report's detail section count, and a colour other than
    // grey 224 or white shows as "?". The index runs over all groups, so the pattern must not
    // restart per group.
    for (const rpt::Page& p : d.pages)
        for (const rpt::Item& i : p.items)
            if (!i.control && i.sectionName() == "Detail" && i.section == &d.report->detail)
                backs << (i.backColor == QColor(224, 224, 224) ? "g" : i.backColor == QColor(Qt::white) ? "w" : "?");
    ASSERT_GE(backs.size(), 3);
    for (int i = 0; i < backs.size(); ++i)
        EXPECT_EQ(backs[i], i % 2 == 0 ? "g" : "w") << i;
    EXPECT_EQ(d.texts("lUsuario").value(0), "demo");

    // and as poppler reads the PDF
    REQUIRE_PDFTOTEXT();
    // The PDF check needs pdftotext.
    const QString pdf = dir.filePath("conciliacion.pdf");
    ASSERT_TRUE(preview->writePdfTo(pdf));
    const QString text = pdfText(pdf);
    for (const QString& t : {QStringLiteral("Detalle de Documentos No Conciliados"), QStringLiteral("Saldo final segun estado de cuenta:"),
                             QStringLiteral("Saldo Igual a Contabilidad:"), QStringLiteral("Total:"), money(s.first(u"SaldoFinal")),
                             "Periodo: " + periodOf(kLastMonth)})
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
}

TEST_F(ReconciliationReport, NothingOutstandingStillShowsBothBalances)
{
    // Every item still marked N is reconciled with option 12, so nothing is outstanding. Here r[0]
    // is the item's IdTabla and r[1] its mark.
    const qint64 id = idOf(1, kLastMonth);
    const cdb::Result items = db(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='03',@IdConciliacion=%1").arg(id));
    for (const QVariantList& r : items.rows)
        if (r[1].toString() == u"N")
            db(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='12',@IdTabla=%1,@IdConciliacion=%2,@IdUsuario='demo'").arg(r[0].toLongLong()).arg(id));
    rpt::ReportPreview* preview = print(id);
    ASSERT_NE(preview, nullptr);
    const rpt::Document& d = preview->document();
    // With no documents, the report is one page with no groups, the summary shows a single line,
    // and the final balance equals the statement balance.
    EXPECT_EQ(d.texts("Label17").size(), 1);
    EXPECT_TRUE(texts(d, "Field18", false).isEmpty());
    EXPECT_EQ(texts(d, "Field3", true), QStringList({"Sin documentos pendientes"}));
    EXPECT_EQ(texts(d, "fSaldoInicial", true), texts(d, "fSaldoFinal", true));
    EXPECT_FALSE(texts(d, "fSaldoFinal", true).value(0).isEmpty());
}
