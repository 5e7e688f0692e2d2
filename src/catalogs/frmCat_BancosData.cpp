/*
 * Edits one bank keyed by its code. load reads the bank by the code in IdBanco, and save sends one
 * insert or update with the code and name, closing on success. The code can be typed only for a
 * new bank.
 */
#include "catalogs/frmCat_BancosData.h"
#include "base/appcontext.h"
#include "widgets/auditblock.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QLineEdit>

frmCat_BancosData::frmCat_BancosData(EditMode mode, const QString& code)
    : EditorWindow("frmCat_BancosData", QStringLiteral("Bancos"), mode, code)
{
    IdBanco = textField("IdBanco", 3, this);
    // The code is placed in the field at once, since load looks the bank up by IdBanco's text
    // rather than by the tag.
    IdBanco->setText(code);
    Banco = textField("Banco", 50, this);
    Banco->setMinimumWidth(320);
    addField(QStringLiteral("Código:"), IdBanco);
    addField(QStringLiteral("Descripción:"), Banco);
    lockField(IdBanco, !isNew());
    finish();
}

void frmCat_BancosData::load()
{
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='02', @IdBanco=") + sqlText(IdBanco->text()));
    if (rs.eof())
        return;
    IdBanco->setText(rs.text(u"Codigo"));
    Banco->setText(rs.text(u"Banco"));
    audit->load(rs);
    readVersion(rs);
}

void frmCat_BancosData::save()
{
    if (IdBanco->text().isEmpty()) {
        showError(QStringLiteral("Codigo Invalido"));
        return;
    }
    // The name must be longer than three characters; the text is not trimmed, so spaces count.
    if (Banco->text().size() <= 3) {
        showError(QStringLiteral("Descripcion Invalida"));
        return;
    }
    // Both options send the same parameters, because the bank's code itself identifies the row to
    // change.
    const QString command = (isNew() ? QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='01'") : QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='02'"))
        + QStringLiteral(",@IdBanco=") + sqlText(IdBanco->text()) + QStringLiteral(",@Banco=") + sqlText(Banco->text())
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId);
    if (saveRecord(command))
        savedAndClose();
}
