// A new movement: its rules in order, the create command, a refusal, and the hand-over to the editor.
#include "helpers.h"
#include "companydb/clock.h"

#include "movements/frmMov_BancosTranCon.h"
#include "movements/frmMov_BancosTranNew.h"

#include <QDateEdit>

class NewMovement : public MovementTest {
protected:
    // Creates the window and opens it with no parent. It then settles, so the list loads the
    // window sends on opening have already run when a test reads the command log.
    frmMov_BancosTranNew* openNew()
    {
        auto* w = new frmMov_BancosTranNew;
        openChild(nullptr, w);
        settle();
        return w;
    }
};

TEST_F(NewMovement, OpensWithItsListsAndNothingChosen)
{
    auto* w = openNew();
    // The three list loads are expected in exactly this order. takeCommands also empties the log,
    // so later checks see only what happens after opening.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosTransacciones @Opcion='03', @IdUsuario='demo'",
                                           "Exec cdxGetBancosCatalogo @Opcion='11'", "Exec cdxGetMonedas @Opcion = 'A'"}));
    EXPECT_EQ(w->windowTitle(), "Movimientos Bancarios");
    // Each of the three lists has entries, but none is chosen: both its tag and its shown text
    // stay empty.
    for (CodeCombo* c : {w->IdTipoTransaccion, w->IdBancoCuenta, w->IdMoneda}) {
        EXPECT_GT(c->count(), 1);
        EXPECT_EQ(c->tag(), "");
        EXPECT_EQ(c->shownText(), "");
    }
    // Each account entry ends with its currency code, here " GTQ".
    EXPECT_EQ(w->IdBancoCuenta->itemText(0).right(4), " GTQ");
    EXPECT_EQ(w->Fecha->date(), cdb::today());
    EXPECT_EQ(w->Fecha->displayFormat(), "dd-MMM-yyyy");
    EXPECT_EQ(QApplication::focusWidget(), w->IdTipoTransaccion);
    // Eight steps of Tab come back to IdTipoTransaccion, so the order wraps around after
    // "btRegresar".
    EXPECT_EQ(tabWalk(w, 8), QStringList({"IdTipoTransaccion", "IdBancoCuenta", "Numero", "Fecha", "IdMoneda", "btActualizar",
                                          "btRegresar", "IdTipoTransaccion"}));
}

// Numero takes digits only, at most 18, typed or pasted.
TEST_F(NewMovement, NumeroTakesDigitsOnly)
{
    auto* w = openNew();
    // Typing is filtered one key at a time. From "12a-3.4" only the digits stay, giving "1234".
    QTest::keyClicks(w->Numero, "12a-3.4");
    EXPECT_EQ(w->Numero->text(), "1234");
    // A paste with any non-digit in it is refused whole rather than filtered: "5x6" adds nothing,
    // not "56".
    w->Numero->insert("5x6"); // pasted
    EXPECT_EQ(w->Numero->text(), "1234");
    w->Numero->clear();
    // Nineteen digits are typed and the nineteenth is dropped, which leaves the 18-digit limit.
    QTest::keyClicks(w->Numero, "1234567890123456789");
    EXPECT_EQ(w->Numero->text(), "123456789012345678");
    // Masked, because other alignment flags, such as a vertical one, may be set alongside.
    EXPECT_EQ(w->Numero->alignment() & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(NewMovement, GrabarChecksInOrderThenCreates)
{
    // One attempt at "Grabar". An empty field is left untouched, so the first check that fails
    // decides the message.
    struct Row {
        const char* account;
        const char* type;
        const char* number;
        const char* currency;
        const char* message; // "" = sent
    };
    // The order of the checks is account, then transaction, then number, then currency. "000"
    // counts as no number at all, while "007" passes and is sent.
    const std::vector<Row> rows = {
        {"", "", "", "", "Debe seleccionar una cuenta a operar"},
        {"1", "", "7", "GTQ", "Debe seleccionar una transaccion a operar"},
        {"1", "1", "", "GTQ", "El numero es un campo obligatorio"},
        {"1", "1", "000", "GTQ", "El numero es un campo obligatorio"},
        {"1", "1", "7", "", "Debe seleccionar la moneda de la transaccion a operar"},
        {"1", "1", "007", "GTQ", ""},
        {"2", "2", "123456789012345678", "USD", ""},
    };
    // A fresh window is opened for each row, filled, and saved. Only the commands starting with
    // the given prefix are gathered, so only the two rows with an empty message should show up.
    const QStringList saves = runSaveTable(
        rows, [this] { return openNew(); },
        [](QWidget* window, const Row& r) {
            auto* w = static_cast<frmMov_BancosTranNew*>(window);
            // *r.account tests for a non-empty string. An empty one leaves that list unchosen.
            if (*r.account)
                pick(w->IdBancoCuenta, r.account);
            if (*r.type)
                pick(w->IdTipoTransaccion, r.type);
            if (*r.currency)
                pick(w->IdMoneda, r.currency);
            QTest::keyClicks(w->Numero, r.number);
            // A fixed date makes the @Fecha in the expected commands the same on every run.
            w->Fecha->setDate(QDate(2025, 3, 5));
        },
        "Exec cdxSetBancosMovimientos");
    // The number goes out unquoted and exactly as typed, leading zeros included, while the
    // currency is quoted.
    EXPECT_EQ(saves, QStringList({"Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=1,@IdBancoCuenta=1,@IdMoneda='GTQ',"
                                  "@Numero=007,@Fecha='2025-03-05',@IdUsuario='demo'",
                                  "Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=2,@IdBancoCuenta=2,@IdMoneda='USD',"
                                  "@Numero=123456789012345678,@Fecha='2025-03-05',@IdUsuario='demo'"}));
    // "007" is stored as the number 7, so exactly one row matches Numero = 7.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero = 7 AND IdBancoCuenta = 1 AND IdTipoTransaccion = 1").rows[0][0].toInt(), 1);
}

// The list's "Nuevo" → the new movement → the editor on the new movement → back to the list.
TEST_F(NewMovement, CreatedMovementOpensInTheEditorAndTheListIsRefilledAfter)
{
    auto* list = new frmMov_BancosTranCon;
    openChild(nullptr, list);
    settle();
    // "N" on the list brings up the new-movement window.
    press(list, "N");
    auto* w = static_cast<frmMov_BancosTranNew*>(findWindow("frmMov_BancosTranNew"));
    ASSERT_NE(w, nullptr);
    // The list stays disabled while the new window is open.
    EXPECT_FALSE(list->isEnabled());
    pick(w->IdBancoCuenta, "1");
    pick(w->IdTipoTransaccion, "1");
    pick(w->IdMoneda, "USD");
    QTest::keyClicks(w->Numero, "0088");
    // The log is emptied here, so the checks below see only what the save sends.
    takeCommands();
    clickSave(w);
    // After a successful save the new window is gone, and the editor stands in its place.
    EXPECT_EQ(findWindow("frmMov_BancosTranNew"), nullptr);
    auto* editor = static_cast<frmMov_BancosTranData*>(findWindow("frmMov_BancosTranData"));
    ASSERT_NE(editor, nullptr);
    // The id is found by the stored number, 88, which no longer has the typed leading zeros.
    const qint64 id = sql("SELECT IdTabla FROM BancosMovimientos WHERE Numero = 88 AND IdBancoCuenta = 1").rows[0][0].toLongLong();
    // The new movement is first found by account, type and the number as typed (Opcion '02'). It
    // is then loaded into the editor by its IdTabla (Opcion '03').
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxGetBancosMovimientos"),
              QStringList({"Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=1,@IdTipoTransaccion=1,@Numero=0088",
                           QString("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=%1").arg(id)}));
    EXPECT_EQ(editor->tag(), QString::number(id));
    // The editor shows the stored number "88", not the typed "0088".
    EXPECT_EQ(editor->Numero->text(), "88");
    EXPECT_EQ(editor->IdMoneda->tag(), "USD");
    EXPECT_FALSE(list->isEnabled()); // the editor took the new window's place
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();

    // Returning from the editor refills the list once, with Opcion '01', and enables it again.
    editor->btRegresar->click();
    settle();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'"}));
    EXPECT_TRUE(list->isEnabled());
    bool listed = false;
    // The list counts as holding the movement if any data row has the new id in column 1.
    for (int r = 1; r <= list->vsData->dataRows(); ++r)
        listed |= list->vsData->text(r, 1) == QString::number(id);
    EXPECT_TRUE(listed);
}

TEST_F(NewMovement, ARefusalIsShownUnchangedAndNothingIsHandedOver)
{
    // A movement numbered 4250 is created first, so that the new one with the same number is
    // refused.
    create(DEP, GTQ_ACCOUNT, "GTQ", 4250);
    auto* list = new frmMov_BancosTranCon;
    openChild(nullptr, list);
    settle();
    press(list, "N");
    auto* w = static_cast<frmMov_BancosTranNew*>(findWindow("frmMov_BancosTranNew"));
    ASSERT_NE(w, nullptr);
    pick(w->IdBancoCuenta, "1");
    pick(w->IdTipoTransaccion, "1");
    pick(w->IdMoneda, "GTQ");
    QTest::keyClicks(w->Numero, "04250"); // the same number: numbers compare as numbers
    w->Fecha->setDate(QDate(2025, 3, 5));
    clickSave(w);
    // status gives the refusal text for this exact command. The message shown must be that text
    // unchanged.
    const QString refusal = status("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=1,@IdBancoCuenta=1,@IdMoneda='GTQ',"
                                   "@Numero=04250,@Fecha='2025-03-05',@IdUsuario='demo'");
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList({refusal}));
    EXPECT_EQ(messages.shown[0].title, "Error");
    // On a refusal the window stays open, and what was typed and chosen is kept.
    ASSERT_EQ(findWindow("frmMov_BancosTranNew"), w);
    EXPECT_EQ(w->Numero->text(), "04250");
    EXPECT_EQ(w->IdBancoCuenta->tag(), "1");
    EXPECT_FALSE(w->createdMark());
    w->btRegresar->click();
    settle();
    // Going back after a refusal opens no editor and enables the list again.
    EXPECT_EQ(findWindow("frmMov_BancosTranData"), nullptr);
    EXPECT_TRUE(list->isEnabled());
}

// Typed through without the mouse: Enter goes from field to field and presses "Grabar" on the last.
// A list or calendar dropped down takes its Enter itself: it chooses, and nothing is saved.
TEST_F(NewMovement, EnterMovesToTheNextFieldAndSavesOnTheLast)
{
    auto* w = openNew();
    // Presses Return in whatever widget has the focus, then settles.
    const auto enter = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    };
    // Enter in a dropped-down list or calendar: its keys go to the popup, as the user's would
    const auto inPopup = [](const QList<Qt::Key>& keys) {
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_NE(popup, nullptr);
        if (!popup)
            return;
        for (Qt::Key k : keys) {
            // A key is sent only while a popup is still open. If the popup has closed early, the
            // ASSERT stops the loop.
            QWidget* to = QApplication::activePopupWidget() ? QApplication::focusWidget() : nullptr;
            ASSERT_NE(to, nullptr);
            QTest::keyClick(to, k);
            settle();
        }
    };
    ASSERT_EQ(QApplication::focusWidget(), w->IdTipoTransaccion);
    QStringList visited;
    // Four Enters starting from the type list visit the remaining fields in their tab order.
    for (int i = 0; i < 4; ++i) {
        enter();
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, QStringList({"IdBancoCuenta", "Numero", "Fecha", "IdMoneda"}));
    EXPECT_TRUE(messages.shown.empty());
    takeCommands();
    // Enter on the currency presses "Grabar". With nothing chosen, the account check fails first,
    // and the focus stays on IdMoneda.
    enter(); // the last field: "Grabar", with its first check
    EXPECT_EQ(messages.texts(), QStringList({"Debe seleccionar una cuenta a operar"}));
    EXPECT_EQ(QApplication::focusWidget(), w->IdMoneda);
    messages.clear();

    // the account chosen in its dropped-down list with Enter: chosen, not saved, still there
    w->IdBancoCuenta->setFocus();
    settle();
    // F4 drops the account list down.
    QTest::keyClick(w->IdBancoCuenta, Qt::Key_F4);
    settle();
    // Down then Return chooses the second entry, whose key is keyAt(1).
    inPopup({Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w->IdBancoCuenta->tag(), w->IdBancoCuenta->keyAt(1));
    EXPECT_EQ(QApplication::focusWidget(), w->IdBancoCuenta);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // the date's calendar: Enter takes the day chosen there
    w->Fecha->setFocus();
    settle();
    const QDate before = w->Fecha->date();
    // A click 6 pixels from the right edge, at mid-height, lands on the arrow that opens the
    // calendar.
    QTest::mouseClick(w->Fecha, Qt::LeftButton, {}, QPoint(w->Fecha->width() - 6, w->Fecha->height() / 2)); // its arrow
    settle();
    // Right moves the calendar forward one day, and Return takes that day.
    inPopup({Qt::Key_Right, Qt::Key_Return});
    EXPECT_EQ(w->Fecha->date(), before.addDays(1));
    EXPECT_EQ(QApplication::focusWidget(), w->Fecha);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();

    // everything typed through: Enter on the currency creates the movement
    pick(w->IdBancoCuenta, "1");
    pick(w->IdTipoTransaccion, "1");
    pick(w->IdMoneda, "GTQ");
    w->Numero->setFocus();
    settle();
    QTest::keyClicks(w->Numero, "4321");
    // These two Enters go from Numero to Fecha and then to IdMoneda.
    enter();
    enter();
    ASSERT_EQ(QApplication::focusWidget(), w->IdMoneda);
    takeCommands();
    enter();
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // Exactly one create command is sent by the last Enter.
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosMovimientos").size(), 1);
    EXPECT_EQ(findWindow("frmMov_BancosTranNew"), nullptr);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero = 4321 AND IdBancoCuenta = 1").rows[0][0].toLongLong(), 1);
}
