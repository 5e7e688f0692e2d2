/*
 * Collects a new bank movement's transaction type, account, number, date and currency, checks that
 * each is given, and asks the server to create it. On success it builds a movement editor with no
 * id, holding only the account, type and number, so the editor's load looks the movement up by
 * those three. The window then hands its return target over, closes, and emits created so the
 * opener can show the editor. If nothing showed it, the window opens the editor itself.
 */
#include "movements/frmMov_BancosTranNew.h"
#include "base/appcontext.h"
#include "widgets/combo.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "movements/frmMov_BancosTranData.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>

frmMov_BancosTranNew::frmMov_BancosTranNew(QWidget* parent)
    : EditorWindow("frmMov_BancosTranNew", QStringLiteral("Movimientos Bancarios"), EditMode::New, QString(), parent)
{
    const auto list = [this](const char* name) {
        auto* c = new CodeCombo(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(360);
        return c;
    };
    IdTipoTransaccion = list("IdTipoTransaccion");
    IdBancoCuenta = list("IdBancoCuenta");
    // a document number is 1 to 18 digits; what is pasted is held to that as well
    Numero = textField("Numero", kDocumentNumberDigits, this);
    Numero->setAlignment(Qt::AlignRight);
    useDigitKeys(Numero);
    limitToDigits(Numero, kDocumentNumberDigits);
    Fecha = datePicker("Fecha", this);
    IdMoneda = list("IdMoneda");

    addField(QStringLiteral("Transaccion:"), IdTipoTransaccion);
    addField(QStringLiteral("Banco y Cuenta:"), IdBancoCuenta);
    addField(QStringLiteral("Numero:"), Numero);
    addField(QStringLiteral("Fecha:"), Fecha);
    addField(QStringLiteral("Moneda Trans.:"), IdMoneda);
    finish(false);
    // typed through: Enter goes from field to field and saves on the last
    setEnterAdvances();

    // The transaction types are filtered by the current user's id; the accounts and currencies
    // come unfiltered.
    fillCombo(IdTipoTransaccion, QStringLiteral("Descripcion"), QStringLiteral("IdTipoTransaccion"),
              QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='03', @IdUsuario=") + sqlText(appContext().userId));
    fillCombo(IdBancoCuenta, QStringLiteral("BancoCuenta"), QStringLiteral("IdBancoCuenta"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='11'"));
    fillCombo(IdMoneda, QStringLiteral("Descripcion"), QStringLiteral("IdMoneda"), QStringLiteral("Exec cdxGetMonedas @Opcion = 'A'"));
}

void frmMov_BancosTranNew::save()
{
    // The checks run in order and stop at the first missing entry. A number that reads as zero
    // counts as missing, the same as an empty one.
    if (IdBancoCuenta->tag().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar una cuenta a operar"));
        return;
    }
    if (IdTipoTransaccion->tag().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar una transaccion a operar"));
        return;
    }
    if (toNumber(Numero->text()) == 0) {
        showError(QStringLiteral("El numero es un campo obligatorio"));
        return;
    }
    if (IdMoneda->tag().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar la moneda de la transaccion a operar"));
        return;
    }
    const QString command = QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01'")
        + QStringLiteral(",@IdTipoTransaccion=") + sqlKey(IdTipoTransaccion->tag())
        + QStringLiteral(",@IdBancoCuenta=") + sqlKey(IdBancoCuenta->tag())
        + QStringLiteral(",@IdMoneda=") + sqlText(IdMoneda->tag())
        + QStringLiteral(",@Numero=") + sqlKey(Numero->text())
        + QStringLiteral(",@Fecha=") + sqlText(fmtSqlDate(Fecha->date()))
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId);
    if (!sendSave(command))
        return; // the refusal is shown; every entry stays as typed

    // the editor finds the new movement by account, type and number
    auto* editor = new frmMov_BancosTranData(QString());
    // With an empty id, the editor's load takes the other branch and asks by account, type and
    // number, so these three must match what was just sent.
    editor->IdBancoCuenta->setTag(IdBancoCuenta->tag());
    editor->IdTipoTransaccion->setTag(IdTipoTransaccion->tag());
    editor->Numero->setText(Numero->text());
    // This is set before the close, so anything that checks createdMark while the window closes or
    // handles created sees it true.
    created_ = true;
    // the editor takes this window's place in front of the window that opened it
    QPointer<QWidget> back = returnTo();
    setReturnTo(nullptr);
    close();
    emit created(editor);
    // A slot on created may already have shown the editor. Otherwise the editor opens before the
    // saved return target, which QPointer leaves null if that window was destroyed meanwhile.
    if (!editor->isVisible())
        openChild(back, editor);
}
