/*
 * Shows the list of bank transaction types. The constructor names the grid's columns and fills it
 * from option '01'. onTool opens the type editor for N (new) or M (the selected row's ID), and the
 * user-access window for U. For U it first writes the queries and commands that window runs into
 * the shared application context, so they must be in place before the window is created.
 */
#include "catalogs/frmCat_Transacciones.h"
#include "lookups/frmPermisosCon.h"
#include "catalogs/frmCat_TransaccionesData.h"
#include "base/appcontext.h"
#include "widgets/grid.h"
#include "base/values.h"

#include <QLabel>

frmCat_Transacciones::frmCat_Transacciones(QWidget* parent)
    : ListWindow("frmCat_Transacciones", QStringLiteral("Transacciones Bancarias"),
                 {{"Nuevo", "N", "Agregar Registro", ToolPicture::New},
                  {"Modificar", "M", "Modificar Registro", ToolPicture::Modify, NeedsRow | Opens},
                  {"Eliminar", "E", "Eliminar Registro", ToolPicture::Delete, NeedsRow},
                  {"Usuarios", "U", "Usuarios con Acceso", ToolPicture::Users, NeedsRow},
                  {"Salir", "S", "Menu Principal", ToolPicture::Close, Closes}},
                 parent)
{
    // Column 0 has no name. The query's ID, code and description land in columns 1, 2 and 3, which
    // onTool reads.
    vsData->setHeaders({QString(), QStringLiteral("ID"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Tipo")});
    makeFixedDialog();
    setFixedSize(size());
    GetTranBancos();
}

void frmCat_Transacciones::GetTranBancos()
{
    fillGrid(vsData, QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='01'"),
             {QStringLiteral("IdTipoTransaccion"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Tipo")});
    fitToColumns();
}

void frmCat_Transacciones::onTool(const QString& key)
{
    const int row = vsData->currentRow();
    if (key == u"N") {
        openEditor(new frmCat_TransaccionesData(EditMode::New));
    } else if (key == u"M") {
        // The ID in column 1 becomes the editor's key, which it keeps as its tag for load and
        // save.
        openEditor(new frmCat_TransaccionesData(EditMode::Modify, vsData->text(row, 1)));
    } else if (key == u"U") {
        // The type's ID is quoted once and reused in all four commands below.
        const QString id = sqlText(vsData->text(row, 1));
        AppContext& c = appContext();
        c.accessListQuery = QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='04', @IdTipoTransaccion=") + id;
        c.accessGrantCommand = QStringLiteral("Exec cdxSetBancosTransacciones @Opcion='03', @IdTipoTransaccion=") + id;
        c.accessRevokeCommand = QStringLiteral("Exec cdxSetBancosTransacciones @Opcion='04', @IdTipoTransaccion=") + id;
        // The current user-list query is kept in userListQuerySaved before this type's list
        // replaces it, so the earlier query is not lost.
        c.userListQuerySaved = c.userListQuery;
        c.userListQuery = QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='05', @IdTipoTransaccion=") + id;
        // Records this list as the window to come back to from the access window.
        c.returnWindow = this;
        auto* access = new frmPermisosCon;
        access->setWindowTitle(QStringLiteral("Usuarios que pueden operar esta transaccion"));
        // The access window's heading shows "Codigo" with the selected row's code (column 2) and
        // description (column 3).
        access->lTitulo->setText(QStringLiteral("Codigo"));
        access->lId->setText(vsData->text(row, 2));
        access->lDesc->setText(vsData->text(row, 3));
        openChild(this, access);
    }
}
