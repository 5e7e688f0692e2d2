/*
 * Lists the check print formats and opens the format editor either for a new format or for the
 * selected row. The grid is filled in the constructor and again through refill.
 */
#include "catalogs/frmCat_BancosFormatosChCon.h"
#include "catalogs/frmCat_BancosFormatosChData.h"
#include "widgets/grid.h"

frmCat_BancosFormatosChCon::frmCat_BancosFormatosChCon(QWidget* parent)
    : ListWindow("frmCat_BancosFormatosChCon", QStringLiteral("Formatos de Impresion para Cheques"),
                 {{"Nuevo", "N", "Agregar Registro", ToolPicture::New},
                  {"Modificar", "M", "Modificar Registro", ToolPicture::Modify, NeedsRow | Opens},
                  {"Eliminar", "E", "Eliminar Registro", ToolPicture::Delete},
                  {"Salir", "S", "Menu Principal", ToolPicture::Close, Closes}},
                 parent)
{
    // Column 1 holds the format's code and column 2 its description.
    vsData->setHeaders({QString(), QStringLiteral("Codigo"), QStringLiteral("Formato")});
    GetFormatosBancos();
}

void frmCat_BancosFormatosChCon::GetFormatosBancos()
{
    // The column list puts IdFormato in column 1, which onTool reads as the selected format's key.
    fillGrid(vsData, QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='10'"), {QStringLiteral("IdFormato"), QStringLiteral("Descripcion")});
    fitToColumns();
}

void frmCat_BancosFormatosChCon::onTool(const QString& key)
{
    // "N" opens an empty editor; "M" passes the code in column 1 of the current row, and that tool
    // is declared with NeedsRow.
    if (key == u"N")
        openEditor(new frmCat_BancosFormatosChData(EditMode::New));
    else if (key == u"M")
        openEditor(new frmCat_BancosFormatosChData(EditMode::Modify, vsData->text(vsData->currentRow(), 1)));
    // "Eliminar": formats are not deleted
}
