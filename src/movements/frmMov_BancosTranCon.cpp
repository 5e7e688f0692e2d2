/*
 * Lists the current user's bank movements and acts on them from a toolbar whose entries arrive in
 * onTool by key. "N" opens the creation window; when it signals created, the editor it hands over
 * is opened. "M" opens an editor for the row's IdTabla. Each editor opened through openMovement
 * refills the list when it closes. "D" and "A" ask first, then send their command, and refill only
 * when sendSave accepts it. "R" previews a report that does not depend on the list.
 */
#include "movements/frmMov_BancosTranCon.h"
#include "base/appcontext.h"
#include "widgets/editorwindow.h"
#include "base/formats.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "movements/frmMov_BancosTranData.h"
#include "movements/frmMov_BancosTranNew.h"
#include "reports/arMovimientosP.h"

frmMov_BancosTranCon::frmMov_BancosTranCon(QWidget* parent)
    : ListWindow("frmMov_BancosTranCon", QStringLiteral("Movimientos Bancarios"),
                 {{"Nuevo", "N", "Agregar Registro", ToolPicture::New},
                  {"Modificar", "M", "Modificar Registro", ToolPicture::Modify, NeedsRow | Opens},
                  {"Eliminar", "D", "Eliminar Registro", ToolPicture::Delete, NeedsRow},
                  {"Aplicar", "A", "Registrar Movimiento", ToolPicture::Apply, NeedsRow},
                  {"Reporte", "R", "", ToolPicture::Print},
                  {"Salir", "S", "Menu Principal", ToolPicture::Close, Closes}},
                 parent)
{
    // Column 1 (IdInterno) is filled from IdTabla and is the key onTool reads. The column numbers
    // used below follow this header order: 2 type, 3 bank, 4 account, 5 number, 6 date, 8 value.
    vsData->setHeaders({QString(), QStringLiteral("IdInterno"), QStringLiteral("Transaccion"), QStringLiteral("Banco"),
                        QStringLiteral("Cuenta"), QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Moneda"),
                        QStringLiteral("Valor"), QStringLiteral("Usuario"), QStringLiteral("Estado")});
    // a movement whose bank or account the server lost still lists, marked
    const auto orError = [](const QVariant& v) { return v.isNull() ? QStringLiteral("Error") : v.toString(); };
    // Bank and account cells that come back null read "Error" rather than blank.
    vsData->setColumnFormat(3, orError);
    vsData->setColumnFormat(4, orError);
    vsData->setColumnFormat(6, [](const QVariant& v) { return v.isNull() ? QString() : fmtDate(v.toDateTime()); });
    vsData->setColumnAlignment(6, Qt::AlignCenter);
    vsData->setColumnFormat(8, [](const QVariant& v) { return v.isNull() ? QString() : fmtMoney(v.toDouble()); });
    vsData->setColumnAlignment(8, Qt::AlignRight);
    vsData->setColumnAlignment(5, Qt::AlignRight);
    vsData->setSortable(true); // by any column, dates as dates
    resize(900, 520);
    // Built once with the user's id, so every refill through GetMovBan repeats the same query.
    listCommand_ = QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario=") + sqlText(appContext().userId);
    GetMovBan();
}

void frmMov_BancosTranCon::GetMovBan()
{
    fillGrid(vsData, listCommand_,
             {QStringLiteral("IdTabla"), QStringLiteral("Transaccion"), QStringLiteral("Banco"), QStringLiteral("Cuenta"),
              QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Moneda"), QStringLiteral("Valor"),
              QStringLiteral("IdUsuarioCrea"), QStringLiteral("Estado")});
    fitToColumns();
}

void frmMov_BancosTranCon::openMovement(frmMov_BancosTranData* editor)
{
    // closing the editor, saved or not, shows the list as the server has it now
    connect(editor, &Window::closed, this, &frmMov_BancosTranCon::GetMovBan);
    openChild(this, editor);
}

void frmMov_BancosTranCon::onTool(const QString& key)
{
    // The id and the description are read for every key, though only "M", "D" and "A" use them.
    const QString id = vsData->text(vsData->currentRow(), 1);
    // what a confirmation names: type, number, account and amount of the row
    const QString named = vsData->describeRow(vsData->currentRow(), {2, 5, 4, 8});
    if (key == u"N") {
        auto* create = new frmMov_BancosTranNew;
        // The creation window hands its new editor to openMovement, which ties that editor's
        // closing to a refill of this list.
        connect(create, &frmMov_BancosTranNew::created, this, &frmMov_BancosTranCon::openMovement);
        openChild(this, create);
    } else if (key == u"M") {
        openMovement(new frmMov_BancosTranData(id));
    } else if (key == u"D") {
        if (askYesNo(QStringLiteral("Desea eliminar el registro seleccionado?") + u'\n' + named, QStringLiteral("Eliminar?")))
            sendAndRefill(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='08', @IdTabla=") + sqlKey(id));
    } else if (key == u"A") {
        // Applying sends option 05 with the user's id, the same call the bulk load makes as its
        // fifth step.
        if (askYesNo(QStringLiteral("Desea Aplicar el registro seleccionado?") + u'\n' + named, QStringLiteral("Aplicar?")))
            sendAndRefill(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=") + sqlKey(id) + QStringLiteral(",@IdUsuario=")
                          + sqlText(appContext().userId));
    } else if (key == u"R") {
        // The report ignores the list's selection and order.
        reports::previewMovimientosP(); // every pending movement, whatever the list shows
    }
}

void frmMov_BancosTranCon::sendAndRefill(const QString& command)
{
    // the server's refusal is shown as it came and the grid stays as it was
    if (EditorWindow::sendSave(command))
        GetMovBan();
}
