#include "catalogs/frmCat_BancosCon.h"
#include "catalogs/frmCat_BancosCuentasCon.h"
#include "catalogs/frmCat_BancosData.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/grid.h"

#include <QLineEdit>

frmCat_BancosCon::frmCat_BancosCon(QWidget* parent)
    : CatalogList("frmCat_BancosCon", QStringLiteral("Catalogo de Bancos"),
                  {{"Nuevo", "N", "Agregar Registro"},
                   {"Modificar", "M", "Modificar Registro"},
                   {"Eliminar", "E", "Eliminar Registro"},
                   {"Cuentas", "C", "Cuentas Bancarias"},
                   {"Salir", "S", "Menu Principal"}},
                  parent)
{
    vsData->setHeaders({QString(), QStringLiteral("Codigo"), QStringLiteral("Banco")});
    GetBancosCat();
}

void frmCat_BancosCon::GetBancosCat()
{
    vsData->clearData();
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='01'"));
    std::vector<QVariantList> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({rs.text(u"Codigo"), rs.text(u"Banco")});
    vsData->addRows(std::move(rows));
    vsData->fitColumns();
}

void frmCat_BancosCon::onTool(const QString& key)
{
    if (key == u"N") {
        appContext().isNewRecord = true;
        openChild(this, new frmCat_BancosData(this));
    } else if (key == u"M") {
        if (!vsData->hasSelectedRow())
            return;
        appContext().isNewRecord = false;
        auto* editor = new frmCat_BancosData(this);
        editor->IdBanco->setText(vsData->text(vsData->currentRow(), 1));
        openChild(this, editor);
    } else if (key == u"C") {
        if (!vsData->hasSelectedRow())
            return;
        const int row = vsData->currentRow();
        auto* accounts = new frmCat_BancosCuentasCon;
        accounts->setTag(vsData->text(row, 1));
        accounts->setWindowTitle(QStringLiteral("Cuentas - ") + vsData->text(row, 2));
        openChild(this, accounts);
    } else if (key == u"S") {
        close();
    }
    // "E": banks are not deleted here
}
