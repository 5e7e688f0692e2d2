// Reserve release: the pending reservations, Enter asks and releases, the list read again.
#include "movements/helpers.h"

#include "movements/frmMov_BancosLiberaReserva.h"

#include <QLabel>
#include <QPointer>

// The window is opened on demand so a test can change the reservations before the list is first
// read.
class ReserveRelease : public MovementTest {
protected:
    frmMov_BancosLiberaReserva* w = nullptr;
    void openWindow()
    {
        w = new frmMov_BancosLiberaReserva;
        openChild(nullptr, w);
        settle();
    }
    // Selects the row, clears earlier calls and messages, then sends one key to the grid, so
    // afterwards the test sees only what that key caused.
    void enterOn(int row, int key = Qt::Key_Return)
    {
        w->vsData->setFocus();
        w->vsData->setCurrentRow(row);
        takeCommands();
        messages.clear();
        QTest::keyClick(w->vsData, Qt::Key(key));
        settle();
    }
    QString named(int row) const;
    // Column 1 holds the hidden IdTabla; data rows are counted from 1.
    QStringList keys()
    {
        QStringList l;
        for (int r = 1; r <= w->vsData->dataRows(); ++r)
            l << w->vsData->text(r, 1);
        return l;
    }
};

TEST_F(ReserveRelease, ListsThePendingReservations)
{
    openWindow();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion='04'"}));
    EXPECT_EQ(w->windowTitle(), "Liberacion de Reservas");
    EXPECT_EQ(w->Label1->text(), "Seleccione la reserva a liberar y presione Enter para liberarla.");
    EXPECT_EQ(w->Label1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QStringList headers;
    for (int c = 0; c < w->vsData->columns(); ++c)
        headers << w->vsData->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"", "IdTabla", "Banco", "Cuenta", "Moneda", "Transaccion", "Numero", "Fecha", "Valor"}));
    EXPECT_TRUE(w->vsData->isColumnHidden(1));
    // Reservations are counted by distinct movement because the grid shows one line per movement,
    // with its Monto summed as checked below.
    const auto pending = sql("SELECT COUNT(DISTINCT IdMovimiento) FROM BancosReservas WHERE Estado = 'R'").rows[0][0].toInt();
    ASSERT_GE(pending, 2);
    EXPECT_EQ(w->vsData->dataRows(), pending);
    const QString id = w->vsData->text(1, 1);
    const auto m = sql("SELECT Fecha FROM BancosMovimientos WHERE IdTabla = " + id);
    EXPECT_EQ(w->vsData->text(1, 7), fmtDate(m.rows[0][0].toDate()));
    // Monto is stored in ten-thousandths.
    const double sum = sql("SELECT SUM(Monto) FROM BancosReservas WHERE Estado = 'R' AND IdMovimiento = " + id).rows[0][0].toDouble() / 10000;
    EXPECT_EQ(w->vsData->text(1, 8), fmtMoney(sum));
}

// The line the question adds: the row's type, number, account and value as the grid shows them.
QString ReserveRelease::named(int row) const
{
    const DataGrid* g = w->vsData;
    return QString::fromUtf8("\n%1 — %2 — %3 — %4").arg(g->text(row, 5), g->text(row, 6), g->text(row, 3), g->text(row, 8));
}

TEST_F(ReserveRelease, EnterAsksReleasesAndReadsTheListAgain)
{
    openWindow();
    const QStringList before = keys();
    ASSERT_GE(before.size(), 2);
    // other keys do nothing; No sends nothing
    enterOn(1, Qt::Key_Space);
    EXPECT_TRUE(takeCommands().isEmpty());
    messages.answers = {MsgAnswer::No};
    enterOn(1);
    EXPECT_TRUE(takeCommands().isEmpty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Desea liberar la reserva seleccionada" + named(1));
    EXPECT_EQ(messages.shown[0].title, "Liberar?");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(keys(), before);

    messages.answers = {MsgAnswer::Yes};
    // Grid rows are 1-based and keys() is 0-based, so row 2 releases before[1].
    enterOn(2);
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosMovimientos @Opcion='09',@IdUsuario='demo', @IdTabla=" + before[1],
                                           "Exec cdxGetBancosMovimientos @Opcion='04'"}));
    EXPECT_EQ(messages.shown.size(), 1u);
    QStringList after = before;
    after.removeAt(1);
    EXPECT_EQ(keys(), after);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosReservas WHERE Estado = 'R' AND IdMovimiento = " + before[1]).rows[0][0].toInt(), 0);
}

// Released elsewhere while listed here: the server's refusal, unchanged, and the list read again.
TEST_F(ReserveRelease, AReservationReleasedElsewhereIsRefusedAndLeavesTheList)
{
    openWindow();
    const QString id = w->vsData->text(1, 1);
    const QString asked = named(1);
    const QString release = "Exec cdxSetBancosMovimientos @Opcion='09',@IdUsuario='demo', @IdTabla=" + id;
    // The release is sent directly first and succeeds with an empty status; the second attempt,
    // through Enter, gets the refusal, which must reach the user unchanged after the question.
    EXPECT_EQ(status(release), "");
    messages.answers = {MsgAnswer::Yes};
    enterOn(1);
    const QString refusal = status(release);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList({"Desea liberar la reserva seleccionada" + asked, refusal}));
    EXPECT_FALSE(keys().contains(id));
}

TEST_F(ReserveRelease, AnEmptyListDoesNothing)
{
    // Marking every reservation 'L' leaves nothing pending, so the list opens empty.
    sql("UPDATE BancosReservas SET Estado = 'L'");
    openWindow();
    EXPECT_EQ(w->vsData->dataRows(), 0);
    enterOn(0);
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

// Esc leaves the list without releasing anything.
TEST_F(ReserveRelease, EscLeavesTheList)
{
    openWindow();
    ASSERT_GE(w->vsData->dataRows(), 1);
    QPointer<frmMov_BancosLiberaReserva> open = w;
    enterOn(1, Qt::Key_Escape);
    // Escape may close or only hide the window; either passes.
    EXPECT_TRUE(open.isNull() || !open->isVisible());
    EXPECT_EQ(findWindow("frmMov_BancosLiberaReserva"), nullptr);
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
    // A deleted window leaves w dangling, so it is cleared.
    if (open.isNull())
        w = nullptr;
}
