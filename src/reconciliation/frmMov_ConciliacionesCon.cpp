/*
 * Lists the reconciliations of a chosen bank and account in a grid and runs their lifecycle
 * actions from the toolbar. Picking a bank refills the account combo from the catalog and then the
 * grid; picking an account refills only the grid. onTool acts on the grid's current row: column 1
 * holds the hidden reconciliation key, column 6 the state "A" or "C", and columns 5 and 3 the
 * period and account named in confirmations. Each action that changes the database reads the list
 * again afterwards.
 */
#include "reconciliation/frmMov_ConciliacionesCon.h"
#include "reconciliation/arConciliacion.h"
#include "reconciliation/frmMov_ConciliacionesData.h"
#include "reconciliation/frmMov_ConciliacionesNew.h"

#include "widgets/access.h"
#include "base/appcontext.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QGridLayout>
#include <QLabel>

// The second field of each tool is the key that onTool receives.
frmMov_ConciliacionesCon::frmMov_ConciliacionesCon(QWidget* parent)
    : ListWindow("frmMov_ConciliacionesCon", QString::fromUtf8("Conciliación Bancaria"),
                 {{"Nuevo", "N", "Agregar Registro", ToolPicture::New},
                  {"Conciliar", "M", "Iniciar punteo", ToolPicture::Modify, NeedsRow | Opens},
                  {"Eliminar", "D", "Eliminar Registro", ToolPicture::Delete, NeedsRow},
                  {"Cerrar", "C", "Registrar Movimiento", ToolPicture::Apply, NeedsRow},
                  {"Abrir", "A", "Menu Principal", ToolPicture::Open, NeedsRow},
                  {"Imprimir", "I", "", ToolPicture::Print, NeedsRow},
                  {"Filtros", "F", "", ToolPicture::Users},
                  {"Salir", "S", "", ToolPicture::Close, Closes}},
                 parent)
{
    IdBanco = new CodeCombo(this);
    IdBanco->setObjectName(QStringLiteral("IdBanco"));
    IdCuenta = new CodeCombo(this);
    IdCuenta->setObjectName(QStringLiteral("IdCuenta"));
    auto* choice = new QGridLayout;
    auto* bankLabel = new QLabel(QStringLiteral("Banco:"), this);
    auto* accountLabel = new QLabel(QStringLiteral("Cuenta:"), this);
    bankLabel->setBuddy(IdBanco);
    accountLabel->setBuddy(IdCuenta);
    choice->addWidget(bankLabel, 0, 0);
    choice->addWidget(IdBanco, 0, 1);
    choice->addWidget(accountLabel, 1, 0);
    choice->addWidget(IdCuenta, 1, 1);
    choice->setColumnStretch(1, 1);
    body->insertLayout(1, choice);
    setTabOrder(IdBanco, IdCuenta);
    setTabOrder(IdCuenta, vsData);

    // Column 0 has no name and column 1 holds the hidden key, so the visible data starts at column
    // 2.
    vsData->setHeaders({QString(), QStringLiteral("IdTabla"), QStringLiteral("Banco"), QStringLiteral("Cuenta"), QStringLiteral("Moneda"),
                        QStringLiteral("Periodo"), QStringLiteral("Estado")});
    vsData->setColumnHidden(1, true);
    vsData->setColumnAlignment(5, Qt::AlignCenter);
    vsData->setColumnAlignment(6, Qt::AlignCenter);
    resize(720, 460);

    // Only the bank combo is filled at construction; the account combo stays empty until a bank is
    // picked.
    fillCombo(IdBanco, QStringLiteral("Banco"), QStringLiteral("Codigo"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='17'"));
    vsData->clearData();
    vsData->fitColumns();

    // The accounts depend on the bank, so they are reloaded before the grid is read; the grid then
    // uses whatever account tag the combo holds at that point.
    connect(IdBanco, &CodeCombo::picked, this, [this](const QString& bank) {
        fillCombo(IdCuenta, QStringLiteral("Cuenta"), QStringLiteral("IdTabla"),
                  QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='18', @IdBanco=") + sqlText(bank));
        GetConBan();
    });
    connect(IdCuenta, &CodeCombo::picked, this, [this] { GetConBan(); });
}

void frmMov_ConciliacionesCon::onFirstActivation() { IdBanco->setFocus(Qt::OtherFocusReason); }

void frmMov_ConciliacionesCon::GetConBan()
{
    // The bank tag is quoted as text and the account tag is converted to a number. The six fields
    // returned fill grid columns 1 to 6, with IdConciliacion going into the hidden key column.
    fillGrid(vsData,
             QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='01', @IdBanco=") + sqlText(IdBanco->tag()) + QStringLiteral(", @IdCuenta=")
                 + sqlNumber(toNumber(IdCuenta->tag())),
             {QStringLiteral("IdConciliacion"), QStringLiteral("Banco"), QStringLiteral("Cuenta"), QStringLiteral("Moneda"), QStringLiteral("Periodo"),
              QStringLiteral("Estado")});
}

QString frmMov_ConciliacionesCon::rowKey() const { return vsData->text(vsData->currentRow(), 1); }
// What a confirmation names: the period and the account ("11-2026 — 300-008811-9").
QString frmMov_ConciliacionesCon::rowName() const { return vsData->describeRow(vsData->currentRow(), {5, 3}); }
QString frmMov_ConciliacionesCon::rowState() const { return vsData->text(vsData->currentRow(), 6); }

void frmMov_ConciliacionesCon::onTool(const QString& key)
{
    const AppContext& ctx = appContext();
    const int row = vsData->currentRow();
    if (key == u"N") {
        auto* created = new frmMov_ConciliacionesNew;
        // The list is read again each time the new reconciliation is saved.
        connect(created, &EditorWindow::saved, this, &frmMov_ConciliacionesCon::GetConBan);
        openChild(this, created);
    } else if (key == u"M") {
        // A closed reconciliation ("C") cannot be worked on; any other state opens the worksheet
        // for the row's key.
        if (rowState() == u"C") {
            showError(QStringLiteral("No se puede operar una conciliacion cerrada"));
            return;
        }
        auto* sheet = new frmMov_ConciliacionesData;
        sheet->setTag(rowKey());
        openChild(this, sheet);
    } else if (key == u"C") {
        // Closing acts only on an open row ("A"), and reopening (below) only on a closed one
        // ("C").
        changeState(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='03'"), QStringLiteral("A"), QStringLiteral("Desea cerrar la conciliacion seleccionada?"));
    } else if (key == u"A") {
        changeState(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='04'"), QStringLiteral("C"), QStringLiteral("Desea abrir la conciliacion seleccionada?"));
    } else if (key == u"D") {
        if (!askYesNo(QStringLiteral("Desea Eliminar la conciliacion seleccionada?") + u'\n' + rowName(), QStringLiteral("Eliminar?")))
            return;
        // Deletes with the user and the row's key, then reads the list again whatever the command
        // returned.
        runStatusCommand(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='06', @IdUsuario=") + sqlText(ctx.userId)
                         + QStringLiteral(", @IdConciliacion=") + sqlKey(rowKey()));
        GetConBan();
    } else if (key == u"I") {
        // The bank, account, currency, period and state are passed exactly as the grid shows them
        // and end up in the report's caption lines.
        printReconciliation(rowKey(), vsData->text(row, 2), vsData->text(row, 3), vsData->text(row, 4), vsData->text(row, 5), rowState());
    }
    // "F": the filters do nothing
}

// Close ("C" from "A") and reopen ("A" from "C"): the right "BX00", then the row's state, then
// the question; the list is read again whatever the database answered.
void frmMov_ConciliacionesCon::changeState(const QString& head, const QString& from, const QString& question)
{
    const AppContext& ctx = appContext();
    // The right is checked before the row and its state. A missing selection or a row in the other
    // state returns without any message.
    if (!checkAccess(QStringLiteral("BX00"), ctx.userId, false, QString()))
        return;
    if (!vsData->hasSelectedRow() || rowState() != from)
        return;
    if (!askYesNo(question + u'\n' + rowName(), QStringLiteral("Cerrar?")))
        return;
    runStatusCommand(head + QStringLiteral(", @IdUsuario=") + sqlText(ctx.userId)
                     + QStringLiteral(", @IdConciliacion=") + sqlKey(rowKey()));
    GetConBan();
}
