#include "catalogs/frmCat_BancosCuentasCorrelativosCon.h"
#include "catalogs/frmCat_BancosCuentasCorrelativosData.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/grid.h"
#include "core/values.h"

#include <QLineEdit>

frmCat_BancosCuentasCorrelativosCon::frmCat_BancosCuentasCorrelativosCon(QWidget* parent)
    : CatalogList("frmCat_BancosCuentasCorrelativosCon", QStringLiteral("Correlativos"),
                  {{"Nuevo", "N", "Agregar Registro"},
                   {"Modificar", "M", "Modificar Registro"},
                   {"Eliminar", "E", "Eliminar Registro"},
                   {"Salir", "S", "Menu Principal"}},
                  parent)
{
    vsData->setHeaders({QString(), QStringLiteral("IdTabla"), QStringLiteral("Descripcion"), QStringLiteral("Inicial"), QStringLiteral("Final"),
                        QStringLiteral("Actual"), QStringLiteral("Formato"), QStringLiteral("Estado")});
    vsData->setColumnHidden(1, true);
}

void frmCat_BancosCuentasCorrelativosCon::GetCCCor()
{
    vsData->clearData();
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='05', @IdTabla=") + sqlKey(tag()));
    std::vector<QVariantList> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({rs.text(u"IdTabla"), rs.text(u"Descripcion"), rs.text(u"Inicial"), rs.text(u"Final"), rs.text(u"Actual"),
                        rs.text(u"IdFormato"), rs.text(u"Estado")});
    vsData->addRows(std::move(rows));
    vsData->fitColumns();
}

void frmCat_BancosCuentasCorrelativosCon::onTool(const QString& key)
{
    if (key == u"N" || key == u"M") {
        const bool isNew = key == u"N";
        if (!isNew && !vsData->hasSelectedRow())
            return;
        appContext().isNewRecord = isNew;
        auto* editor = new frmCat_BancosCuentasCorrelativosData(this);
        if (!isNew)
            editor->setTag(vsData->text(vsData->currentRow(), 1));
        openChild(this, editor);
        editor->Cuenta->setText(accountNumber);
    } else if (key == u"S") {
        close();
    }
}
