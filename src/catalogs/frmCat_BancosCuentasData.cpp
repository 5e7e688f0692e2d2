/*
 * Edits one account of a bank. The constructor builds the fields, fills the currency combo, and
 * wires each of the two ledger-account fields to a lookup and to a server check that fills the
 * name label under it. load reads an account by the window's tag, and save validates and sends one
 * insert or update, closing on success. The bank code passed in is kept in bank_ and sent with
 * each save. checkLedgerAccount is shared by picking in the lookup, leaving the field and saving.
 */
#include "catalogs/frmCat_BancosCuentasData.h"
#include "base/appcontext.h"
#include "widgets/auditblock.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "lookups/accountcodefield.h"
#include "lookups/zCuentasConta.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// This text is both what a name label shows for an unknown account and what save compares
// CuentaConta against to tell that the account was refused.
static const QString kInvalid = QStringLiteral("Cuenta Invalida");

frmCat_BancosCuentasData::frmCat_BancosCuentasData(const QString& bankCode, EditMode mode, const QString& accountKey)
    : EditorWindow("frmCat_BancosCuentasData", QStringLiteral("Cuentas Bancarias"), mode, accountKey), bank_(bankCode)
{
    Cuenta = textField("Cuenta", 20, this);
    Descripcion = textField("Descripcion", 100, this);
    Descripcion->setMinimumWidth(340);
    IdMoneda = new CodeCombo(this);
    IdMoneda->setObjectName(QStringLiteral("IdMoneda"));
    IdCuenta = new AccountCodeField("IdCuenta", this);
    CuentaConta = new QLabel(this);
    CuentaConta->setObjectName(QStringLiteral("CuentaConta"));
    Transferencias = textField("Transferencias", 50, this);
    Transferencias->setToolTip(QStringLiteral("Esta es la persona a la que el sistema dirigira la carta de transferencias."));
    Comision = textField("Comision", 20, this);
    Comision->setAlignment(Qt::AlignRight);
    Comision->setToolTip(QStringLiteral("Este es el monto de comision que el sistema aplicara a las trasnferencias, debe ser en la moneda de la cuenta."));
    IdCuentaCHR = new AccountCodeField("IdCuentaCHR", this);
    CuentaCHR = new QLabel(this);
    CuentaCHR->setObjectName(QStringLiteral("CuentaCHR"));
    CobroCHR = textField("CobroCHR", 20, this);
    CobroCHR->setAlignment(Qt::AlignRight);
    CobroCHR->setToolTip(QStringLiteral("Este es el monto de que cobra el banco por cada cheque rechazado depositado."));
    CuentaSAP = textField("CuentaSAP", 15, this);

    addField(QStringLiteral("No. de Cuenta:"), Cuenta);
    addField(QStringLiteral("Descripción:"), Descripcion);
    addField(QStringLiteral("Moneda:"), IdMoneda);
    addField(QStringLiteral("Cuenta Contable:"), IdCuenta);
    addWide(CuentaConta);
    addField(QStringLiteral("Encargado de Transf.:"), Transferencias);
    addField(QStringLiteral("Comision por Transf.:"), Comision);
    addField(QStringLiteral("Cuenta Contable CH. Rechazado:"), IdCuentaCHR);
    addWide(CuentaCHR);
    addField(QStringLiteral("Cobro CH. Rechazado:"), CobroCHR);
    addField(QStringLiteral("Cuenta SAP:"), CuentaSAP);
    // The account number can be typed only for a new account; on a change it is locked.
    lockField(Cuenta, !isNew());
    finish();

    useEnterEscNavigation(this);
    useDecimalKeys(Comision);
    useDecimalKeys(CobroCHR);
    // Both amounts take decimal keys and are limited by kAmountDigits.
    limitDigits(Comision, kAmountDigits);
    limitDigits(CobroCHR, kAmountDigits);
    useDigitKeys(CuentaSAP);
    // CuentaSAP takes at most 15 digits, the same as its field length.
    limitToDigits(CuentaSAP, 15);
    // On leaving an amount field, its text is read as a number and written back through fmtMoney,
    // the same form load uses for the stored amounts.
    for (QLineEdit* amount : {Comision, CobroCHR})
        whenLeft(amount, [amount] { amount->setText(fmtMoney(toNumber(amount->text()))); });
    // The same wiring for both ledger fields: the account mask from the app context, the lookup
    // request, the pick, and the check on leaving.
    const auto ledger = [this](AccountCodeField* field, QLabel* name) {
        field->setAccountMask(appContext().accountMask);
        connect(field, &AccountCodeField::lookupRequested, this, [this, field] { openAccountLookup(field, this, 1, false); });
        // the name shows as soon as an account is picked in the lookup
        connect(field, &AccountCodeField::picked, this, [this, field, name] { checkLedgerAccount(field, name); });
        // The check returns its validity here so checkWhenLeft can act on an invalid account; on a
        // pick its result is dropped and only the label changes.
        checkWhenLeft(field, [this, field, name] { return checkLedgerAccount(field, name); }, btRegresar);
    };
    ledger(IdCuenta, CuentaConta);
    ledger(IdCuentaCHR, CuentaCHR);

    fillCombo(IdMoneda, QStringLiteral("Descripcion"), QStringLiteral("IdMoneda"), QStringLiteral("Exec cdxGetMonedas @Opcion='A'"));
}

bool frmCat_BancosCuentasData::checkLedgerAccount(AccountCodeField* field, QLabel* name)
{
    // The code goes to the server as text.
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetContaCuentas @Opcion='07', @IdCuenta=") + sqlText(field->code()));
    // A failed call and an empty result both count as invalid, so the label shows kInvalid in
    // either case.
    const bool valid = rs && !rs.eof();
    name->setText(valid ? rs.text(u"Cuenta") : kInvalid);
    return valid;
}

void frmCat_BancosCuentasData::load()
{
    // The key is sent through sqlKey.
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='04', @IdTabla=") + sqlKey(tag()));
    if (rs.eof())
        return;
    Cuenta->setText(rs.text(u"Cuenta"));
    Descripcion->setText(rs.text(u"Nombre_Cuenta"));
    // A stored currency missing from the combo is still shown by its Descripcion, with its key
    // kept in the tag for save.
    if (!IdMoneda->chooseKey(rs.text(u"IdMoneda"))) {
        IdMoneda->setShownText(rs.text(u"Descripcion"));
        IdMoneda->setTag(rs.text(u"IdMoneda"));
    }
    IdCuenta->setCode(rs.text(u"IdCuenta"));
    // The account names come from the stored row instead of a new server check, so loading makes
    // no further lookup.
    CuentaConta->setText(rs.text(u"CuentaConta"));
    Transferencias->setText(rs.text(u"Enc_Transferencias"));
    Comision->setText(fmtMoney(rs.number(u"Comision_Transf")));
    IdCuentaCHR->setCode(rs.text(u"IdCuentaCHR"));
    CuentaCHR->setText(rs.text(u"CuentaCHR"));
    CobroCHR->setText(fmtMoney(rs.number(u"CobroCHR")));
    audit->load(rs);
    readVersion(rs);
    CuentaSAP->setText(rs.text(u"CuentaSAP"));
}

void frmCat_BancosCuentasData::save()
{
    // The combo's tag holds the chosen currency's key; without one nothing is saved.
    if (IdMoneda->tag().trimmed().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar una moneda"));
        return;
    }
    // When the SAP parameter reads "S", the ledger-account and number checks are skipped.
    // Otherwise checkLedgerAccount refreshes CuentaConta and the label's text decides. A trimmed
    // number of three characters or fewer is refused: "123" fails and "1234" passes.
    if (readParameter(QStringLiteral("SAP")) != u"S") {
        checkLedgerAccount(IdCuenta, CuentaConta);
        if (CuentaConta->text() == kInvalid) {
            showError(QStringLiteral("Seleccione una cuenta contable"));
            return;
        }
        if (Cuenta->text().trimmed().size() <= 3) {
            showError(QStringLiteral("El numero de cuenta no puede quedar en blanco"));
            return;
        }
    }
    // A new account uses option 03; a change uses 04 with the key from tag(). The description goes
    // as @NombreCuenta, matching the Nombre_Cuenta column load reads. The amounts are read back
    // from their money-formatted text through toNumber.
    const QString command = (isNew() ? QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='03'")
                                     : QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='04',@IdTabla=") + sqlKey(tag()))
        + QStringLiteral(",@IdBanco=") + sqlText(bank_)
        + QStringLiteral(",@Cuenta=") + sqlText(Cuenta->text())
        + QStringLiteral(",@IdMoneda=") + sqlText(IdMoneda->tag())
        + QStringLiteral(",@Transferencias=") + sqlText(Transferencias->text())
        + QStringLiteral(",@Comision=") + sqlNumber(toNumber(Comision->text()))
        + QStringLiteral(",@IdCuenta=") + sqlText(IdCuenta->code())
        + QStringLiteral(",@NombreCuenta=") + sqlText(Descripcion->text())
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId)
        + QStringLiteral(",@CobroCHR=") + sqlNumber(toNumber(CobroCHR->text()))
        + QStringLiteral(",@IdCuentaCHR=") + sqlText(IdCuentaCHR->code())
        + QStringLiteral(",@CuentaSAP=") + sqlText(CuentaSAP->text());
    // The window closes only when saveRecord reports success.
    if (saveRecord(command))
        savedAndClose();
}
