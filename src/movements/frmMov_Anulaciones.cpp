/*
 * A window that finds the movements of one bank account and one transaction type and voids the
 * selected one. search checks both lists and builds one of two lookups: by days when Numero is
 * blank, by number otherwise. It also keeps the account and type it used. fill runs the lookup,
 * colours rows whose hidden State is "A", and keeps the command. voidSelected names the movement
 * by the kept account and type plus the row's Number, then runs the kept lookup again, so changing
 * the lists after a search never changes which movement is voided.
 */
#include "movements/frmMov_Anulaciones.h"
#include "companydb/clock.h"

#include "base/appcontext.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "reportparts/queryparts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Grid columns counted from 1, after the grid's unnamed first column. Key and State are hidden;
// State holds "A" for a void movement, which fill colours and voidSelected skips.
enum Col { Key = 1, State, Type, Number, Day, Payee, Amount, Remarks };

} // namespace

frmMov_Anulaciones::frmMov_Anulaciones(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmMov_Anulaciones"));
    setWindowTitle(QStringLiteral("Anulacion de Transacciones"));
    IdBancoCuenta = new CodeCombo(this);
    IdBancoCuenta->setObjectName(QStringLiteral("IdBancoCuenta"));
    IdBancoCuenta->setMinimumWidth(420);
    IdTipoTransaccion = new CodeCombo(this);
    IdTipoTransaccion->setObjectName(QStringLiteral("IdTipoTransaccion"));
    fInicial = datePicker("fInicial", this);
    fFinal = datePicker("fFinal", this);
    Numero = textField("Numero", 20, this);
    btBuscar = pushButton("btBuscar", QStringLiteral("Buscar"), this);
    cAnular = pushButton("cAnular", QStringLiteral("Anular"), this);
    btRegresar = pushButton("btRegresar", QStringLiteral("Salir"), this);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setMinimumSize(820, 360);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Cuenta:"), this), 0, 0);
    g->addWidget(IdBancoCuenta, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Transaccion:"), this), 1, 0);
    g->addWidget(IdTipoTransaccion, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Desde:"), this), 2, 0);
    auto* days = new QHBoxLayout;
    days->addWidget(fInicial);
    days->addSpacing(12);
    days->addWidget(new QLabel(QStringLiteral("Hasta:"), this));
    days->addWidget(fFinal);
    days->addStretch();
    g->addLayout(days, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Numero:"), this), 3, 0);
    auto* number = new QHBoxLayout;
    // The number box is as wide as 22 zeros in the window's font, so it follows the font rather
    // than a fixed pixel count.
    Numero->setFixedWidth(fontMetrics().horizontalAdvance(QString(22, u'0')));
    number->addWidget(Numero);
    number->addSpacing(12);
    number->addWidget(btBuscar);
    number->addStretch();
    g->addLayout(number, 3, 1, 1, 3);
    g->addWidget(vsData, 4, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cAnular);
    buttons->addStretch();
    buttons->addWidget(btRegresar);
    g->addLayout(buttons, 5, 0, 1, 5);
    g->setColumnStretch(4, 1);
    setTabOrder(IdBancoCuenta, IdTipoTransaccion);
    setTabOrder(IdTipoTransaccion, fInicial);
    setTabOrder(fInicial, fFinal);
    setTabOrder(fFinal, Numero);
    setTabOrder(Numero, btBuscar);
    setTabOrder(btBuscar, vsData);
    setTabOrder(vsData, cAnular);
    setTabOrder(cAnular, btRegresar);

    vsData->setHeaders({QString(), QStringLiteral("IdMovBanco"), QStringLiteral("Estado"), QStringLiteral("Transaccion"), QStringLiteral("Numero"),
                        QStringLiteral("Fecha"), QStringLiteral("A Nombre de:"), QStringLiteral("Valor"), QStringLiteral("Observaciones")});
    vsData->setColumnHidden(Key, true);
    vsData->setColumnHidden(State, true);
    // Null dates and amounts show as empty cells instead of going through fmtDate or fmtMoney.
    vsData->setColumnFormat(Day, [](const QVariant& v) { return v.isNull() ? QString() : fmtDate(v.toDateTime()); });
    vsData->setColumnAlignment(Day, Qt::AlignCenter);
    vsData->setColumnFormat(Amount, [](const QVariant& v) { return v.isNull() ? QString() : fmtMoney(v.toDouble()); });
    vsData->setColumnAlignment(Amount, Qt::AlignRight);
    makeFixedDialog();

    fillCombo(IdBancoCuenta, QStringLiteral("BancoCuenta"), QStringLiteral("IdBancoCuenta"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='11'"));
    // The transaction types are asked for with the current user's id, while the accounts are asked
    // for without it.
    fillCombo(IdTipoTransaccion, QStringLiteral("Descripcion"), QStringLiteral("IdTipoTransaccion"),
              QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='03', @IdUsuario=") + sqlText(appContext().userId));
    vsData->clearData();
    vsData->fitColumns();
    // Both days start at the program clock's today, so a first search by days covers only today.
    const QDate today = cdb::today();
    fInicial->setDate(today);
    fFinal->setDate(today);
    IdBancoCuenta->setFocus();

    useDigitKeys(Numero);
    runOnEnter(Numero, [this] { search(); }); // first the search, then the digit filter
    connect(btBuscar, &QPushButton::clicked, this, &frmMov_Anulaciones::search);
    connect(cAnular, &QPushButton::clicked, this, &frmMov_Anulaciones::voidSelected);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

void frmMov_Anulaciones::search()
{
    // The type is checked before the account, so with neither chosen only the type message shows.
    // A tag that toNumber reads as 0 counts as nothing chosen.
    if (toNumber(IdTipoTransaccion->tag()) == 0) {
        showError(QStringLiteral("Debe seleccionar un tipo de transaccion"));
        return;
    }
    if (toNumber(IdBancoCuenta->tag()) == 0) {
        showError(QStringLiteral("Debe seleccionar una cuenta"));
        return;
    }
    const QString account = sqlNumber(toNumber(IdBancoCuenta->tag()));
    const QString type = sqlNumber(toNumber(IdTipoTransaccion->tag()));
    // A Numero that is blank after trimming picks option 12 between fInicial and fFinal. Any other
    // text picks option 13 by number, and the two days are not sent. For example, "  " searches by
    // days and "15" searches by number.
    const QString command =
        Numero->text().trimmed().isEmpty()
            ? QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='12',@IdBancoCuenta=") + account + QStringLiteral(",@IdTipoTransaccion=") + type
                  + QStringLiteral(",@fInicial=") + sqlText(fmtSqlDate(fInicial->date())) + QStringLiteral(", @fFinal=")
                  + sqlText(fmtSqlDate(fFinal->date()))
            : QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='13', @Numero=") + documentNumberText(Numero->text())
                  + QStringLiteral(", @IdBancoCuenta=") + account + QStringLiteral(",@IdTipoTransaccion=") + type;
    // These are set only after both checks pass. A refused search keeps the previous search's
    // values, matching the rows the grid still shows.
    searchedAccount_ = account;
    searchedType_ = type;
    fill(command);
}

void frmMov_Anulaciones::fill(const QString& command)
{
    // Kept so voidSelected can repeat exactly the search that filled the grid.
    lastSearch_ = command;
    fillGrid(vsData, command,
             {QStringLiteral("IdTabla"), QStringLiteral("Estado"), QStringLiteral("Transaccion"), QStringLiteral("Numero"), QStringLiteral("Fecha"),
              QStringLiteral("NombreChequeCuenta"), QStringLiteral("Valor"), QStringLiteral("Observaciones")});
    // Data rows are numbered from 1. Every row whose State is "A" gets the voided colour,
    // including rows voided before this window opened.
    for (int r = 1; r <= vsData->dataRows(); ++r)
        if (vsData->text(r, State) == u"A")
            vsData->setRowColor(r, GridColors::voided);
    widenToColumns(vsData);
}

void frmMov_Anulaciones::voidSelected()
{
    if (!vsData->hasSelectedRow())
        return;
    const int row = vsData->currentRow();
    // A movement that is already void is left alone without a message.
    if (vsData->text(row, State) == u"A")
        return;
    // The question names the row's type, number and amount, so the user sees which movement is
    // about to go.
    if (!askYesNo(QStringLiteral("Desea anular el movimiento seleccionado?") + u'\n' + vsData->describeRow(row, {Type, Number, Amount}),
                  QStringLiteral("Anular?")))
        return;
    // the movement is the grid's: the account and type of the search that found it
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='10', @IdBancoCuenta=") + searchedAccount_
                                  + QStringLiteral(", @IdTipoTransaccion=") + searchedType_ + QStringLiteral(", @Numero=")
                                  + sqlKey(vsData->text(row, Number)) + QStringLiteral(", @IdUsuario=") + sqlText(appContext().userId));
    // The Error field is read only when the command gave a record set. A non-empty Error is shown
    // as the server wrote it.
    if (rs) {
        if (const QString refused = rs.text(u"Error"); !refused.isEmpty())
            showError(refused);
    }
    // Closed before the grid is refilled, since the refill runs another command.
    rs.close();
    // the grid's own search again, so the row shows what became of it
    fill(lastSearch_);
}
