/*
 * Lists every pending reservation, using option 04 with no filter, and releases the selected one
 * when Enter is pressed. The constructor builds the grid and fills it at once. release asks first,
 * then sends the user's id with the row's hidden IdTabla, and refills the list whatever the
 * answer.
 */
#include "movements/frmMov_BancosLiberaReserva.h"
#include "base/appcontext.h"
#include "widgets/editorwindow.h"
#include "base/formats.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QLabel>
#include <QVBoxLayout>

frmMov_BancosLiberaReserva::frmMov_BancosLiberaReserva(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmMov_BancosLiberaReserva"));
    setWindowTitle(QStringLiteral("Liberacion de Reservas"));
    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Seleccione la reserva a liberar y presione Enter para liberarla."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    v->addWidget(Label1);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setMinimumSize(820, 360);
    v->addWidget(vsData);
    vsData->setHeaders({QString(), QStringLiteral("IdTabla"), QStringLiteral("Banco"), QStringLiteral("Cuenta"), QStringLiteral("Moneda"),
                        QStringLiteral("Transaccion"), QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Valor")});
    // Column 1 holds IdTabla. It is hidden but is the key release sends.
    vsData->setColumnHidden(1, true);
    vsData->setColumnFormat(7, [](const QVariant& d) { return d.isNull() ? QString() : fmtDate(d.toDateTime()); });
    vsData->setColumnAlignment(7, Qt::AlignCenter);
    vsData->setColumnFormat(8, [](const QVariant& m) { return m.isNull() ? QString() : fmtMoney(m.toDouble()); });
    vsData->setColumnAlignment(8, Qt::AlignRight);
    vsData->setColumnAlignment(6, Qt::AlignRight);
    makeFixedDialog();
    // Keys come through the grid's keyPressed signal. Both Return and keypad Enter release the
    // row, and Escape closes the window.
    connect(vsData, &DataGrid::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            release();
        else if (key == Qt::Key_Escape)
            close(); // the list is left as it is left with its close box
    });
    fill();
}

void frmMov_BancosLiberaReserva::fill()
{
    fillGrid(vsData, QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='04'"),
             {QStringLiteral("IdTabla"), QStringLiteral("Banco"), QStringLiteral("Cuenta"), QStringLiteral("Moneda"),
              QStringLiteral("Transaccion"), QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Valor")});
}

void frmMov_BancosLiberaReserva::release()
{
    if (!vsData->hasSelectedRow())
        return;
    // The question names columns 5, 6, 3 and 8 (transaction, number, account and value) in that
    // order.
    if (!askYesNo(QStringLiteral("Desea liberar la reserva seleccionada") + u'\n' + vsData->describeRow(vsData->currentRow(), {5, 6, 3, 8}),
                  QStringLiteral("Liberar?")))
        return;
    // the server's refusal is shown as it came; the list is read again either way
    EditorWindow::sendSave(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='09',@IdUsuario=") + sqlText(appContext().userId)
                           + QStringLiteral(", @IdTabla=") + sqlKey(vsData->text(vsData->currentRow(), 1)));
    fill();
}
