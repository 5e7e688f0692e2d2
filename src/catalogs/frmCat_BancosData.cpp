#include "catalogs/frmCat_BancosData.h"
#include "catalogs/frmCat_BancosCon.h"
#include "core/appcontext.h"
#include "core/auditblock.h"
#include "core/dbcommand.h"
#include "core/messages.h"
#include "core/values.h"

#include <QLineEdit>

frmCat_BancosData::frmCat_BancosData(frmCat_BancosCon* list)
    : CatalogEditor("frmCat_BancosData", QStringLiteral("Bancos")), list_(list)
{
    IdBanco = textField("IdBanco", 3, this);
    Banco = textField("Banco", 50, this);
    Banco->setMinimumWidth(320);
    addField(QStringLiteral("Código:"), IdBanco);
    addField(QStringLiteral("Descripción:"), Banco);
    IdBanco->setReadOnly(!isNew());
    finish();
}

void frmCat_BancosData::load()
{
    IdBanco->setReadOnly(true);
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='02', @IdBanco=") + sqlText(IdBanco->text()));
    if (rs.eof())
        return;
    IdBanco->setText(rs.text(u"Codigo"));
    Banco->setText(rs.text(u"Banco"));
    audit->load(rs);
}

void frmCat_BancosData::save()
{
    if (IdBanco->text().isEmpty()) {
        showError(QStringLiteral("Codigo Invalido"));
        return;
    }
    if (Banco->text().size() <= 3) {
        showError(QStringLiteral("Descripcion Invalida"));
        return;
    }
    const QString command = (isNew() ? QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='01'") : QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='02'"))
        + QStringLiteral(",@IdBanco=") + sqlText(IdBanco->text()) + QStringLiteral(",@Banco=") + sqlText(Banco->text())
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId);
    if (!saved(command))
        return;
    if (list_)
        list_->GetBancosCat();
    close();
}
