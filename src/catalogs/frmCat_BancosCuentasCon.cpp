#include "catalogs/frmCat_BancosCuentasCon.h"
#include "catalogs/frmCat_BancosCuentasCorrelativosCon.h"
#include "catalogs/frmCat_BancosCuentasData.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/grid.h"
#include "core/values.h"

#include <QLineEdit>

frmCat_BancosCuentasCon::frmCat_BancosCuentasCon(QWidget* parent)
    : CatalogList("frmCat_BancosCuentasCon", QStringLiteral("Cuentas"),
                  {{"Nuevo", "N", "Agregar Registro"},
                   {"Modificar", "M", "Modificar Registro"},
                   {"Eliminar", "E", "Eliminar Registro"},
                   {"Correlativos", "C", "Correlativos de Cheques"},
                   {"Salir", "S", "Menu Principal"}},
                  parent)
{
    vsData->setHeaders({QString(), QStringLiteral("ID"), QStringLiteral("No. de Cuenta"), QStringLiteral("Nombre de la Cuenta"),
                        QStringLiteral("Moneda")});
    setFixedSize(size());
}

void frmCat_BancosCuentasCon::LoadDataCuentas()
{
    vsData->clearData();
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='03', @IdBanco=") + sqlText(tag()));
    std::vector<QVariantList> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({rs.text(u"IdTabla"), rs.text(u"Cuenta"), rs.text(u"Nombre"), rs.text(u"Moneda")});
    vsData->addRows(std::move(rows));
    vsData->fitColumns();
}

void frmCat_BancosCuentasCon::onTool(const QString& key)
{
    if (key == u"N") {
        appContext().isNewRecord = true;
        openChild(this, new frmCat_BancosCuentasData(this));
    } else if (key == u"M") {
        if (!vsData->hasSelectedRow())
            return;
        const int row = vsData->currentRow();
        appContext().isNewRecord = false;
        auto* editor = new frmCat_BancosCuentasData(this);
        editor->setWindowTitle(windowTitle());
        editor->Cuenta->setText(vsData->text(row, 2));
        editor->setTag(vsData->text(row, 1));
        openChild(this, editor);
    } else if (key == u"C") {
        if (!vsData->hasSelectedRow())
            return;
        const int row = vsData->currentRow();
        auto* ranges = new frmCat_BancosCuentasCorrelativosCon;
        ranges->setWindowTitle(vsData->text(row, 2) + QStringLiteral(" - ") + windowTitle());
        ranges->setTag(vsData->text(row, 1));
        ranges->accountNumber = vsData->text(row, 2);
        openChild(this, ranges);
    } else if (key == u"S") {
        close();
    }
}
