/*
 * A search window for bank documents. The user picks an optional account and transaction type and
 * types a name or a number, and the matching movements fill the grid. From the selected row the
 * user can change its remarks, print the document through arMovBanco or export the grid. The Col
 * enum addresses the grid; its values follow the order of the headers and of the fields handed to
 * fillGrid, with column 0 unnamed and the key column hidden.
 */
#include "reports/frmCon_BancosCheques.h"

#include "widgets/access.h"
#include "base/appcontext.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/gridexport.h"
#include "reports/arMovBanco.h"
#include "reportparts/queryparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Key is 1 because column 0 is the grid's unnamed leading column; the other values follow
// fillGrid's field list in order.
enum Col { Key = 1, Bank, Account, Currency, Type, Number, Day, Payee, Amount, State, Remarks };

} // namespace

frmCon_BancosCheques::frmCon_BancosCheques(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmCon_BancosCheques"));
    setWindowTitle(QStringLiteral("Consulta de Documentos"));
    IdBancoCuenta = new CodeCombo(this);
    IdBancoCuenta->setObjectName(QStringLiteral("IdBancoCuenta"));
    IdBancoCuenta->setMinimumWidth(420);
    IdTipoTransaccion = new CodeCombo(this);
    IdTipoTransaccion->setObjectName(QStringLiteral("IdTipoTransaccion"));
    Nombre = textField("Nombre", 150, this);
    Numero = textField("Numero", 20, this);
    btBuscar = pushButton("btBuscar", QStringLiteral("Buscar"), this);
    cImprimir = pushButton("cImprimir", QStringLiteral("Imprimir"), this);
    cGenerar = pushButton("cGenerar", QStringLiteral("Generar"), this);
    cModificar = pushButton("cModificar", QStringLiteral("Modificar"), this);
    cModificar->setToolTip(QStringLiteral("Modificar Observaciones"));
    btRegresar = pushButton("btRegresar", QStringLiteral("Salir"), this);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setMinimumSize(900, 380);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Cuenta:"), this), 0, 0);
    g->addWidget(IdBancoCuenta, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Documento:"), this), 1, 0);
    g->addWidget(IdTipoTransaccion, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("A Nombre de:"), this), 2, 0);
    g->addWidget(Nombre, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Numero:"), this), 3, 0);
    auto* number = new QHBoxLayout;
    // The width is fixed at 22 zero digits in the current font, so the field fits a full number
    // without stretching with the layout.
    Numero->setFixedWidth(fontMetrics().horizontalAdvance(QString(22, u'0')));
    number->addWidget(Numero);
    number->addSpacing(12);
    number->addWidget(btBuscar);
    number->addStretch();
    g->addLayout(number, 3, 1, 1, 3);
    g->addWidget(vsData, 4, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cImprimir);
    buttons->addWidget(cGenerar);
    buttons->addWidget(cModificar);
    buttons->addStretch();
    buttons->addWidget(btRegresar);
    g->addLayout(buttons, 5, 0, 1, 5);
    g->setColumnStretch(4, 1);
    setTabOrder(IdBancoCuenta, IdTipoTransaccion);
    setTabOrder(IdTipoTransaccion, Nombre);
    setTabOrder(Nombre, Numero);
    setTabOrder(Numero, btBuscar);
    setTabOrder(btBuscar, vsData);
    setTabOrder(vsData, cImprimir);
    setTabOrder(cImprimir, cGenerar);
    setTabOrder(cGenerar, cModificar);
    setTabOrder(cModificar, btRegresar);

    // There are twelve headers: an empty one for column 0, then one for each Col value.
    vsData->setHeaders({QString(), QStringLiteral("IdTabla"), QStringLiteral("Banco"), QStringLiteral("Cuenta"), QStringLiteral("Moneda"),
                        QStringLiteral("Transaccion"), QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("A Nombre de:"),
                        QStringLiteral("Valor"), QStringLiteral("Estado"), QStringLiteral("Observaciones")});
    vsData->setColumnHidden(Key, true);
    // A null value shows as empty text instead of a formatted date or amount.
    vsData->setColumnFormat(Day, [](const QVariant& v) { return v.isNull() ? QString() : fmtDate(v.toDateTime()); });
    vsData->setColumnAlignment(Day, Qt::AlignCenter);
    vsData->setColumnFormat(Amount, [](const QVariant& v) { return v.isNull() ? QString() : fmtMoney(v.toDouble()); });
    vsData->setColumnAlignment(Amount, Qt::AlignRight);
    makeFixedDialog();

    // The account list comes from the catalogue call; the transaction types are requested with the
    // current user's id.
    fillCombo(IdBancoCuenta, QStringLiteral("BancoCuenta"), QStringLiteral("IdBancoCuenta"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='11'"));
    fillCombo(IdTipoTransaccion, QStringLiteral("Descripcion"), QStringLiteral("IdTipoTransaccion"),
              QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='03', @IdUsuario=") + sqlText(appContext().userId));
    // Either combo may be left without a choice; search() reads both tags as numbers either way.
    allowNoChoice(IdBancoCuenta);
    allowNoChoice(IdTipoTransaccion);
    vsData->clearData();
    vsData->fitColumns();
    IdBancoCuenta->setFocus();

    useDigitKeys(Numero);
    runOnEnter(Numero, [this] { search(); }); // seen before the digit filter drops Enter
    runOnEnter(Nombre, [this] { search(); });
    connect(btBuscar, &QPushButton::clicked, this, &frmCon_BancosCheques::search);
    connect(cModificar, &QPushButton::clicked, this, &frmCon_BancosCheques::changeRemarks);
    // a double click or Enter on a row changes its remarks, as "Modificar" does
    connect(vsData, &DataGrid::rowActivated, this, [this](int row) {
        // Only rows numbered 1 or more open the remarks dialog.
        if (row >= 1)
            changeRemarks();
    });
    connect(cImprimir, &QPushButton::clicked, this, &frmCon_BancosCheques::printDocument);
    connect(cGenerar, &QPushButton::clicked, this, &frmCon_BancosCheques::exportResult);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

void frmCon_BancosCheques::search()
{
    // At least a number or a name is needed; text made only of spaces counts as empty.
    if (Numero->text().trimmed().isEmpty() && Nombre->text().trimmed().isEmpty()) {
        showError(QStringLiteral("Debe escribir un termino de busqueda"));
        return;
    }
    vsData->clearData();
    const QString number = documentNumberText(Numero->text());
    const QString name = sqlText(Nombre->text());
    const QString type = sqlNumber(toNumber(IdTipoTransaccion->tag()));
    const double account = toNumber(IdBancoCuenta->tag());
    // An account tag that reads as nonzero picks option '10', which sends @IdBancoCuenta; a tag of
    // 0 picks option '09', which is sent without it. The type is sent in both cases.
    const QString command = account != 0
                                ? QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='10', @Numero=") + number + QStringLiteral(", @Nombre=") + name
                                      + QStringLiteral(", @IdBancoCuenta=") + sqlNumber(account) + QStringLiteral(",@IdTipoTransaccion=") + type
                                : QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='09', @Numero=") + number + QStringLiteral(", @Nombre=") + name
                                      + QStringLiteral(", @IdTipoTransaccion=") + type;
    fillGrid(vsData, command,
             {QStringLiteral("IdTabla"), QStringLiteral("Banco"), QStringLiteral("Cuenta"), QStringLiteral("Moneda"), QStringLiteral("Transaccion"),
              QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("NombreChequeCuenta"), QStringLiteral("Valor"),
              QStringLiteral("Estado"), QStringLiteral("Observaciones")});
    widenToColumns(vsData);
}

void frmCon_BancosCheques::changeRemarks()
{
    if (!vsData->hasSelectedRow())
        return;
    const int row = vsData->currentRow();
    // Changing remarks needs the AE03 access for the current user; if the check does not pass,
    // nothing changes.
    if (!checkAccess(QStringLiteral("AE03"), appContext().userId, false, QString()))
        return;
    const std::optional<QString> text = inputBox(QStringLiteral("Observaciones"), QStringLiteral("Observaciones"), vsData->text(row, Remarks));
    // Cancelling or clearing the text leaves the remarks as they were, so they cannot be emptied
    // from here.
    if (!text || text->isEmpty())
        return;
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='14', @IdTabla=") + sqlKey(vsData->text(row, Key))
                                  + QStringLiteral(", @Observaciones=") + sqlText(*text) + QStringLiteral(", @IdUsuario=")
                                  + sqlText(appContext().userId));
    if (!rs)
        return;
    // the grid shows the new remarks only once the company database has kept them
    if (const QString refused = rs.text(u"Error"); !refused.isEmpty()) {
        showError(refused);
        return;
    }
    // The grid is updated only after the call answered without an Error text.
    vsData->setValue(row, Remarks, *text);
}

void frmCon_BancosCheques::printDocument()
{
    if (!vsData->hasSelectedRow())
        return;
    // The document report is built from the selected row's hidden key and opened in a preview.
    rpt::ReportPreview::preview(
        arMovBanco(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion = '14', @IdTabla=") + sqlKey(vsData->text(vsData->currentRow(), Key))));
}

// The grid is exported under the window title, with Bank passed as the column argument.
void frmCon_BancosCheques::exportResult() { exportGrid(*vsData, windowTitle(), Bank); }
