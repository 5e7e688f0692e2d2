/*
 * Edits one bank transaction type. The constructor builds a code field, a description field and a
 * Crédito/Débito combo. load reads an existing type through option '02', using the key held in the
 * window's tag. save requires all three values, then sends option '01' for a new type or option
 * '02' with the key to change one. The combo's tag, C or D, is what gets written, not its shown
 * text.
 */
#include "catalogs/frmCat_TransaccionesData.h"
#include "base/appcontext.h"
#include "widgets/auditblock.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QLineEdit>

frmCat_TransaccionesData::frmCat_TransaccionesData(EditMode mode, const QString& typeKey)
    : EditorWindow("frmCat_TransaccionesData", QStringLiteral("Transacciones Bancarias"), mode, typeKey)
{
    Codigo = textField("Codigo", 5, this);
    Descripcion = textField("Descripcion", 100, this);
    Descripcion->setMinimumWidth(340);
    Tipo = new CodeCombo(this);
    Tipo->setObjectName(QStringLiteral("Tipo"));
    Tipo->reset();
    Tipo->addEntry(QStringLiteral("Crédito"), QStringLiteral("C"));
    Tipo->addEntry(QStringLiteral("Débito"), QStringLiteral("D"));
    addField(QStringLiteral("Codigo:"), Codigo);
    addField(QStringLiteral("Descripción:"), Descripcion);
    addField(QStringLiteral("Tipo:"), Tipo);
    finish();
}

void frmCat_TransaccionesData::onActivation() { Codigo->setFocus(); }

void frmCat_TransaccionesData::load()
{
    // An unknown key gives no row, and the fields stay as the constructor left them.
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='02', @IdTipoTransaccion=") + sqlKey(tag()));
    if (rs.eof())
        return;
    Codigo->setText(rs.text(u"Codigo"));
    Descripcion->setText(rs.text(u"Descripcion"));
    const QString kind = rs.text(u"Tipo");
    // The server's text is shown as it is. Its first letter becomes the tag, so "Crédito" gives C
    // and "Débito" gives D, the same codes the two entries carry.
    Tipo->setShownText(kind);
    Tipo->setTag(kind.left(1));
    audit->load(rs);
    readVersion(rs);
}

void frmCat_TransaccionesData::save()
{
    if (Codigo->text().trimmed().isEmpty()) {
        showError(QStringLiteral("El codigo es un campo obligatorio"));
        return;
    }
    if (Descripcion->text().trimmed().isEmpty()) {
        showError(QStringLiteral("La descripcion es obligatoria"));
        return;
    }
    // The tag is checked rather than the shown text, since the tag is what gets sent.
    if (Tipo->tag().trimmed().isEmpty()) {
        showError(QStringLiteral("El tipo es obligatorio"));
        return;
    }
    // Both forms end the same way, e.g.
    // "…@Opcion='02',@IdTipoTransaccion=<key>,@Codigo=…,@Descripcion=…,@Tipo=…,@IdUsuario=…". The
    // new form just has no key.
    const QString command = (isNew() ? QStringLiteral("Exec cdxSetBancosTransacciones @Opcion='01'")
                                     : QStringLiteral("Exec cdxSetBancosTransacciones @Opcion='02',@IdTipoTransaccion=") + sqlKey(tag()))
        + QStringLiteral(",@Codigo=") + sqlText(Codigo->text())
        + QStringLiteral(",@Descripcion=") + sqlText(Descripcion->text())
        + QStringLiteral(",@Tipo=") + sqlText(Tipo->tag())
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId);
    // When saveRecord fails the window stays open with what was typed.
    if (saveRecord(command))
        savedAndClose();
}
