// Voids: the search and its checks, light-red void rows, the question, the void command with the
// account and type of the search that filled the grid, and the server's refusals.
#include "helpers.h"
#include "companydb/clock.h"

#include "base/formats.h"
#include "movements/frmMov_Anulaciones.h"
#include "movements/movements.h"

#include <QDateEdit>
#include <QLineEdit>

// Fixture with four checks of kAccount within the last three days, in states "R", "A" and "P",
// plus 8200004, which the server refuses to void.
class Voids : public ReportsTest {
protected:
    frmMov_Anulaciones* w = nullptr;
    // Today is read once, so the fixture's dates and the expected commands agree.
    const QDate today = cdb::today();

    void SetUp() override
    {
        ReportsTest::SetUp();
        // 100000 is 10.00, the value named in the void question.
        add({9401, CHQ, 8200001, today.addDays(-2), 100000, "R", "Uno"});
        add({9402, CHQ, 8200002, today.addDays(-1), 200000, "A", "Dos"});
        add({9403, CHQ, 8200003, today, 300000, "P", "Tres"});
        // The "S" field goes with the movement whose void comes back as "El documento está
        // conciliado".
        add({9404, CHQ, 8200004, today, 400000, "R", "Conciliado", "", "S"});
        w = static_cast<frmMov_Anulaciones*>(openAnulaciones());
        openChild(nullptr, w);
        settle();
    }
    // Both combos and their tags are cleared first, so 0 leaves that list with nothing chosen.
    // This differs from the statement fixture's choose, which keeps the previous account.
    void choose(int account, int type)
    {
        w->IdBancoCuenta->setCurrentIndex(-1);
        w->IdBancoCuenta->setTag(QString());
        w->IdTipoTransaccion->setCurrentIndex(-1);
        w->IdTipoTransaccion->setTag(QString());
        if (account)
            w->IdBancoCuenta->chooseKey(QString::number(account));
        if (type)
            w->IdTipoTransaccion->chooseKey(QString::number(type));
    }
    // The account's checks of the last three days.
    void searchChecks()
    {
        // Afterwards the commands and messages of the search are dropped, so the tests see only
        // what follows it.
        choose(kAccount, CHQ);
        w->fInicial->setDate(today.addDays(-2));
        w->fFinal->setDate(today);
        w->Numero->clear();
        w->btBuscar->click();
        settle();
        takeCommands();
        messages.clear();
    }
    // Data rows start at 1 and column 4 holds the number. Returns 0 when the number is not in the
    // grid.
    int rowOf(const QString& number)
    {
        for (int r = 1; r <= w->vsData->dataRows(); ++r)
            if (w->vsData->text(r, 4) == number)
                return r;
        return 0;
    }
    // The expected text has to match exactly, including its uneven spacing after the commas.
    QString byDates(int account, int type) const
    {
        return QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='12',@IdBancoCuenta=%1,@IdTipoTransaccion=%2,@fInicial='%3', @fFinal='%4'")
            .arg(account)
            .arg(type)
            .arg(day(today.addDays(-2)), day(today));
    }
};

TEST_F(Voids, OpensWithTodayInBothDates)
{
    EXPECT_EQ(w->windowTitle(), "Anulacion de Transacciones");
    // Opening runs the account catalog query, then the transaction types for user demo.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='11'", "Exec cdxGetBancosTransacciones @Opcion='03', @IdUsuario='demo'"}));
    EXPECT_EQ(w->fInicial->date(), today);
    EXPECT_EQ(w->fFinal->date(), today);
    EXPECT_EQ(w->fFinal->displayFormat(), "dd-MMM-yyyy");
    EXPECT_EQ(w->Numero->maxLength(), 20);
    QStringList headers;
    for (int c = 0; c < w->vsData->columns(); ++c)
        headers << w->vsData->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"", "IdMovBanco", "Estado", "Transaccion", "Numero", "Fecha", "A Nombre de:", "Valor", "Observaciones"}));
    // Column 1 holds the movement id and column 2 the state, which the tests read as "A" for void.
    EXPECT_TRUE(w->vsData->isColumnHidden(1));
    EXPECT_TRUE(w->vsData->isColumnHidden(2));
    EXPECT_EQ(tabWalk(w, 10), QStringList({"IdBancoCuenta", "IdTipoTransaccion", "fInicial", "fFinal", "Numero", "btBuscar", "vsData", "cAnular",
                                           "btRegresar", "IdBancoCuenta"}));
}

// The transaction type is checked before the account, and no command goes out on failure.
TEST_F(Voids, SearchChecksTheTypeThenTheAccount)
{
    const struct {
        int account, type;
        bool byEnter;
        const char* message;
    } cases[] = {
        {0, 0, false, "Debe seleccionar un tipo de transaccion"},
        {kAccount, 0, false, "Debe seleccionar un tipo de transaccion"},
        {0, CHQ, false, "Debe seleccionar una cuenta"},
        {0, 0, true, "Debe seleccionar un tipo de transaccion"},
    };
    takeCommands();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        choose(c.account, c.type);
        messages.clear();
        if (c.byEnter)
            pressKey(w->Numero, Qt::Key_Return, "\r");
        else
            w->btBuscar->click();
        settle();
        EXPECT_EQ(messages.texts(), QStringList({c.message}));
        EXPECT_EQ(messages.shown[0].title, "Error");
        EXPECT_TRUE(takeCommands().isEmpty());
    }
}

TEST_F(Voids, SearchByDatesOrNumberPaintsVoidRowsLightRed)
{
    // searchChecks dropped its command, so the search is run again to see what it sends.
    searchChecks();
    choose(kAccount, CHQ);
    w->btBuscar->click();
    settle();
    EXPECT_EQ(takeCommands(), QStringList({byDates(kAccount, CHQ)}));
    ASSERT_EQ(w->vsData->dataRows(), 4);
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        // Only 8200002 is in state "A".
        const bool isVoid = w->vsData->text(r, 2) == "A";
        EXPECT_EQ(isVoid, w->vsData->text(r, 4) == "8200002");
        // An invalid QColor() means the row has no color of its own.
        EXPECT_EQ(w->vsData->rowColor(r), isVoid ? QColor(255, 128, 128) : QColor());
    }
    EXPECT_EQ(w->vsData->text(rowOf("8200001"), 6), "Uno");
    // 400000 is 40.00.
    EXPECT_EQ(w->vsData->text(rowOf("8200004"), 7), "40.00");
    EXPECT_EQ(w->vsData->text(rowOf("8200001"), 5), fmtDate(today.addDays(-2)));

    // a number typed (digits only; Enter searches)
    w->Numero->clear();
    // The "x" is not accepted, and the leading zeros stay in the field.
    QTest::keyClicks(w->Numero, "0082x00002");
    EXPECT_EQ(w->Numero->text(), "008200002");
    pressKey(w->Numero, Qt::Key_Return, "\r");
    settle();
    // Search by number uses @Opcion='13' without the dates, and sends the number without its
    // leading zeros.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='13', @Numero=8200002, @IdBancoCuenta=6,@IdTipoTransaccion=2"}));
    ASSERT_EQ(w->vsData->dataRows(), 1);
    EXPECT_EQ(w->vsData->rowColor(1), GridColors::voided);

    // a start after the end goes as it is; the database answers nothing
    w->Numero->clear();
    w->fInicial->setDate(today);
    w->fFinal->setDate(today.addDays(-5));
    w->btBuscar->click();
    settle();
    // The dates go out as set, without being swapped.
    EXPECT_TRUE(takeCommands().value(0).endsWith(QStringLiteral("@fInicial='%1', @fFinal='%2'").arg(day(today), day(today.addDays(-5)))));
    EXPECT_EQ(w->vsData->dataRows(), 0);
}

TEST_F(Voids, VoidAsksThenSendsAndShowsTheRowVoid)
{
    // With no row selected the click does nothing.
    w->cAnular->click(); // no row: nothing
    settle();
    searchChecks();
    // an already void row: nothing asked, nothing sent
    w->vsData->setCurrentRow(rowOf("8200002"));
    w->cAnular->click();
    settle();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(takeCommands().isEmpty());
    // No: nothing sent
    w->vsData->setCurrentRow(rowOf("8200001"));
    // Answers are queued before the click that asks the question.
    messages.answers.push_back(MsgAnswer::No);
    w->cAnular->click();
    settle();
    ASSERT_EQ(messages.shown.size(), 1u);
    // the question names the movement: type, number and value
    EXPECT_EQ(messages.shown[0].text, QString::fromUtf8("Desea anular el movimiento seleccionado?\nCheque — 8200001 — 10.00"));
    EXPECT_EQ(messages.shown[0].title, "Anular?");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(takeCommands().isEmpty());
    // Yes: the void, then the search again; the row is now light red
    messages.clear();
    messages.answers.push_back(MsgAnswer::Yes);
    w->cAnular->click();
    settle();
    // The void command is followed by the same search by dates, so the grid shows the new state.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosMovimientos @Opcion='10', @IdBancoCuenta=6, @IdTipoTransaccion=2, @Numero=8200001, "
                                           "@IdUsuario='demo'",
                                           byDates(kAccount, CHQ)}));
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("Desea anular el movimiento seleccionado?\nCheque — 8200001 — 10.00")}));
    EXPECT_EQ(w->vsData->text(rowOf("8200001"), 2), "A");
    EXPECT_EQ(w->vsData->rowColor(rowOf("8200001")), GridColors::voided);
    // The database row itself is now void.
    EXPECT_EQ(sql("SELECT Estado FROM BancosMovimientos WHERE IdTabla = 9401").rows[0][0].toString(), "A");
}

TEST_F(Voids, RefusalIsShownAndTheListReadAgain)
{
    searchChecks();
    w->vsData->setCurrentRow(rowOf("8200004"));
    messages.answers.push_back(MsgAnswer::Yes);
    w->cAnular->click();
    settle();
    // The server's refusal comes second, after the question.
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("Desea anular el movimiento seleccionado?\nCheque — 8200004 — 40.00"), QString::fromUtf8("El documento está conciliado; no se puede anular.")}));
    EXPECT_EQ(messages.shown[1].title, "Error");
    // The list is searched again even after a refusal; command 0 is the void attempt.
    EXPECT_EQ(takeCommands().value(1), byDates(kAccount, CHQ));
    EXPECT_EQ(w->vsData->dataRows(), 4);
    // The refused row keeps no color.
    EXPECT_FALSE(w->vsData->rowColor(rowOf("8200004")).isValid());
}

TEST_F(Voids, VoidNamesTheMovementOfTheSearchNotOfTheListsNow)
{
    // account 1 has a check with the same number as ours
    sql("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Valor, Total, Estado, TipoConcilia) "
        "VALUES (9499, 2, 1, 8200003, '2025-01-01', 'GTQ', 10000, 10000, 'R', 1)");
    searchChecks();
    // The combos now name account 1 and ND, but the void has to use what the grid's search used:
    // account 6, type 2.
    choose(1, ND); // the lists changed after the search
    w->vsData->setCurrentRow(rowOf("8200003"));
    messages.answers.push_back(MsgAnswer::Yes);
    w->cAnular->click();
    settle();
    EXPECT_EQ(takeCommands().value(0), "Exec cdxSetBancosMovimientos @Opcion='10', @IdBancoCuenta=6, @IdTipoTransaccion=2, @Numero=8200003, "
                                       "@IdUsuario='demo'");
    EXPECT_EQ(sql("SELECT Estado FROM BancosMovimientos WHERE IdTabla = 9403").rows[0][0].toString(), "A");
    // The other account's check with the same number is untouched.
    EXPECT_EQ(sql("SELECT Estado FROM BancosMovimientos WHERE IdTabla = 9499").rows[0][0].toString(), "R");
    // the grid still shows the movements of its search, the void one light red
    EXPECT_EQ(w->vsData->dataRows(), 4);
    EXPECT_EQ(w->vsData->rowColor(rowOf("8200003")), GridColors::voided);
}
