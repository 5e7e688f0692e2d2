/*
 * Lists the check-number ranges of one account, keyed by the account's IdTabla held in the tag.
 * The account number is kept only to show in the editor. Only the new and modify keys act here,
 * and any other key returns without effect.
 */
#include "catalogs/frmCat_BancosCuentasCorrelativosCon.h"
#include "catalogs/frmCat_BancosCuentasCorrelativosData.h"
#include "widgets/grid.h"
#include "base/values.h"

#include <QLineEdit>

frmCat_BancosCuentasCorrelativosCon::frmCat_BancosCuentasCorrelativosCon(const QString& accountKey, const QString& accountNumber,
                                                                         QWidget* parent)
    : ListWindow("frmCat_BancosCuentasCorrelativosCon", QStringLiteral("Correlativos"),
                 {{"Nuevo", "N", "Agregar Registro", ToolPicture::New},
                  {"Modificar", "M", "Modificar Registro", ToolPicture::Modify, NeedsRow | Opens},
                  {"Eliminar", "E", "Eliminar Registro", ToolPicture::Delete, NeedsRow},
                  {"Salir", "S", "Menu Principal", ToolPicture::Close, Closes}},
                 parent),
      accountNumber_(accountNumber)
{
    // The tag holds the account key that GetCCCor puts into its command.
    setTag(accountKey);
    vsData->setHeaders({QString(), QStringLiteral("IdTabla"), QStringLiteral("Descripcion"), QStringLiteral("Inicial"), QStringLiteral("Final"),
                        QStringLiteral("Actual"), QStringLiteral("Formato"), QStringLiteral("Estado")});
    // Column 1 holds IdTabla. It is hidden from view but onTool still reads it as the record key.
    vsData->setColumnHidden(1, true);
}

void frmCat_BancosCuentasCorrelativosCon::GetCCCor()
{
    // The tag goes in unquoted through sqlKey, so "12" stays 12 and a non-numeric tag becomes the
    // number it reads as.
    fillGrid(vsData, QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='05', @IdTabla=") + sqlKey(tag()),
             {QStringLiteral("IdTabla"), QStringLiteral("Descripcion"), QStringLiteral("Inicial"), QStringLiteral("Final"),
              QStringLiteral("Actual"), QStringLiteral("IdFormato"), QStringLiteral("Estado")});
    fitToColumns();
}

void frmCat_BancosCuentasCorrelativosCon::onTool(const QString& key)
{
    // "E" is one of the keys that does nothing here.
    if (key != u"N" && key != u"M")
        return;
    const bool isNew = key == u"N";
    auto* editor = new frmCat_BancosCuentasCorrelativosData(tag(), isNew ? EditMode::New : EditMode::Modify,
                                                            isNew ? QString() : vsData->text(vsData->currentRow(), 1));
    openEditor(editor);
    editor->Cuenta->setText(accountNumber_); // written after the editor is shown
}
