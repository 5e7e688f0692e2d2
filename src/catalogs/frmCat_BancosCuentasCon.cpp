/*
 * Lists the accounts of the bank whose code is held in the window's tag. Unlike the bank list, the
 * grid is filled on first activation and on refill rather than in the constructor. The tool keys
 * open the account editor with the bank code, or the check-number ranges of the current account
 * using its IdTabla from column 1.
 */
#include "catalogs/frmCat_BancosCuentasCon.h"
#include "catalogs/frmCat_BancosCuentasCorrelativosCon.h"
#include "catalogs/frmCat_BancosCuentasData.h"
#include "widgets/grid.h"
#include "base/values.h"

#include <QLineEdit>

frmCat_BancosCuentasCon::frmCat_BancosCuentasCon(const QString& bankCode, QWidget* parent)
    : ListWindow("frmCat_BancosCuentasCon", QStringLiteral("Cuentas"),
                 {{"Nuevo", "N", "Agregar Registro", ToolPicture::New},
                  {"Modificar", "M", "Modificar Registro", ToolPicture::Modify, NeedsRow | Opens},
                  {"Eliminar", "E", "Eliminar Registro", ToolPicture::Delete, NeedsRow},
                  {"Correlativos", "C", "Correlativos de Cheques", ToolPicture::Open, NeedsRow},
                  {"Salir", "S", "Menu Principal", ToolPicture::Close, Closes}},
                 parent)
{
    // The tag holds the bank code, which LoadDataCuentas and onTool read back.
    setTag(bankCode);
    vsData->setHeaders({QString(), QStringLiteral("ID"), QStringLiteral("No. de Cuenta"), QStringLiteral("Nombre de la Cuenta"),
                        QStringLiteral("Moneda")});
    // The window size is fixed at its size at construction.
    setFixedSize(size());
}

void frmCat_BancosCuentasCon::LoadDataCuentas()
{
    // The bank code goes in quoted by sqlText, so any text stays one value.
    fillGrid(vsData, QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='03', @IdBanco=") + sqlText(tag()),
             {QStringLiteral("IdTabla"), QStringLiteral("Cuenta"), QStringLiteral("Nombre"), QStringLiteral("Moneda")});
    fitToColumns();
}

void frmCat_BancosCuentasCon::onTool(const QString& key)
{
    const int row = vsData->currentRow();
    if (key == u"N") {
        openEditor(new frmCat_BancosCuentasData(tag(), EditMode::New));
    } else if (key == u"M") {
        // The hidden record key IdTabla in column 1 identifies the account to modify.
        auto* editor = new frmCat_BancosCuentasData(tag(), EditMode::Modify, vsData->text(row, 1));
        editor->setWindowTitle(windowTitle());
        // The account number from column 2 is copied into the editor's Cuenta field before the
        // editor is opened.
        editor->Cuenta->setText(vsData->text(row, 2));
        openEditor(editor);
    } else if (key == u"C") {
        // The account's IdTabla becomes the ranges window's tag, and the account number is passed
        // separately for display.
        auto* ranges = new frmCat_BancosCuentasCorrelativosCon(vsData->text(row, 1), vsData->text(row, 2));
        ranges->setWindowTitle(vsData->text(row, 2) + QStringLiteral(" - ") + windowTitle());
        openChild(this, ranges);
    }
}
