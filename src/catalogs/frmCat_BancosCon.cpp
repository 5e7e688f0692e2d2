/*
 * Shows the bank catalogue. The constructor fills the grid at once, and refill fills it again. The
 * tool keys open the bank editor, or the accounts list of the current row, using the bank code
 * from grid column 1.
 */
#include "catalogs/frmCat_BancosCon.h"
#include "catalogs/frmCat_BancosCuentasCon.h"
#include "catalogs/frmCat_BancosData.h"
#include "widgets/grid.h"

frmCat_BancosCon::frmCat_BancosCon(QWidget* parent)
    : ListWindow("frmCat_BancosCon", QStringLiteral("Catalogo de Bancos"),
                 {{"Nuevo", "N", "Agregar Registro", ToolPicture::New},
                  {"Modificar", "M", "Modificar Registro", ToolPicture::Modify, NeedsRow | Opens},
                  {"Eliminar", "E", "Eliminar Registro", ToolPicture::Delete, NeedsRow},
                  {"Cuentas", "C", "Cuentas Bancarias", ToolPicture::Open, NeedsRow},
                  {"Salir", "S", "Menu Principal", ToolPicture::Close, Closes}},
                 parent)
{
    // Column 0 has no header. Code and name land in columns 1 and 2, which onTool reads.
    vsData->setHeaders({QString(), QStringLiteral("Codigo"), QStringLiteral("Banco")});
    GetBancosCat();
}

void frmCat_BancosCon::GetBancosCat()
{
    fillGrid(vsData, QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='01'"), {QStringLiteral("Codigo"), QStringLiteral("Banco")});
    fitToColumns();
}

void frmCat_BancosCon::onTool(const QString& key)
{
    const int row = vsData->currentRow();
    if (key == u"N") {
        openEditor(new frmCat_BancosData(EditMode::New));
    } else if (key == u"M") {
        // Modify passes the code from column 1 of the current row.
        openEditor(new frmCat_BancosData(EditMode::Modify, vsData->text(row, 1)));
    } else if (key == u"C") {
        auto* accounts = new frmCat_BancosCuentasCon(vsData->text(row, 1));
        // The title carries the bank name from column 2.
        accounts->setWindowTitle(QStringLiteral("Cuentas - ") + vsData->text(row, 2));
        // The accounts list is opened as a child of this list.
        openChild(this, accounts);
    }
    // "E": banks are not deleted here
}
