#include "catalogs/frmCat_Transacciones.h"
#include "app/frmPermisosCon.h"
#include "catalogs/frmCat_TransaccionesData.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/grid.h"
#include "core/values.h"

#include <QLabel>

frmCat_Transacciones::frmCat_Transacciones(QWidget* parent)
    : CatalogList("frmCat_Transacciones", QStringLiteral("Transacciones Bancarias"),
                  {{"Nuevo", "N", "Agregar Registro"},
                   {"Modificar", "M", "Modificar Registro"},
                   {"Eliminar", "E", "Eliminar Registro"},
                   {"Usuarios", "U", "Usuarios con Acceso"},
                   {"Salir", "S", "Menu Principal"}},
                  parent)
{
    vsData->setHeaders({QString(), QStringLiteral("ID"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Tipo")});
    makeFixedDialog();
    setFixedSize(size());
    GetTranBancos();
}

void frmCat_Transacciones::GetTranBancos()
{
    vsData->clearData();
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='01'"));
    std::vector<QVariantList> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({rs.text(u"IdTipoTransaccion"), rs.text(u"Codigo"), rs.text(u"Descripcion"), rs.text(u"Tipo")});
    vsData->addRows(std::move(rows));
    vsData->fitColumns();
}

void frmCat_Transacciones::onTool(const QString& key)
{
    if (key == u"N") {
        appContext().isNewRecord = true;
        openChild(this, new frmCat_TransaccionesData(this));
    } else if (key == u"M") {
        if (!vsData->hasSelectedRow())
            return;
        appContext().isNewRecord = false;
        auto* editor = new frmCat_TransaccionesData(this);
        editor->setTag(vsData->text(vsData->currentRow(), 1));
        openChild(this, editor);
    } else if (key == u"U") {
        if (!vsData->hasSelectedRow())
            return;
        const int row = vsData->currentRow();
        const QString id = sqlText(vsData->text(row, 1));
        AppContext& c = appContext();
        c.accessListQuery = QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='04', @IdTipoTransaccion=") + id;
        c.accessGrantCommand = QStringLiteral("Exec cdxSetBancosTransacciones @Opcion='03', @IdTipoTransaccion=") + id;
        c.accessRevokeCommand = QStringLiteral("Exec cdxSetBancosTransacciones @Opcion='04', @IdTipoTransaccion=") + id;
        c.userListQuerySaved = c.userListQuery;
        c.userListQuery = QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='05', @IdTipoTransaccion=") + id;
        c.returnWindow = this;
        auto* access = new frmPermisosCon;
        access->setWindowTitle(QStringLiteral("Usuarios que pueden operar esta transaccion"));
        access->lTitulo->setText(QStringLiteral("Codigo"));
        access->lId->setText(vsData->text(row, 2));
        access->lDesc->setText(vsData->text(row, 3));
        setEnabled(false);
        access->show();
        access->raise();
        access->activateWindow();
    } else if (key == u"S") {
        close();
    }
}
