/*
 * Edits one check-number range of a bank account. The constructor builds the fields and fills the
 * format combo, load reads the stored range by the window's tag, and save checks the numbers and
 * sends one insert-or-update command. The window closes only when the server accepts. The account
 * key given to the constructor is kept in account_ and sent with every save. Inicial, Final and
 * Actual are read as numbers both for the checks and for the command.
 */
#include "catalogs/frmCat_BancosCuentasCorrelativosData.h"
#include "base/appcontext.h"
#include "widgets/auditblock.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

frmCat_BancosCuentasCorrelativosData::frmCat_BancosCuentasCorrelativosData(const QString& accountKey, EditMode mode, const QString& rangeKey)
    : EditorWindow("frmCat_BancosCuentasCorrelativosData", QStringLiteral("Correlativos"), mode, rangeKey), account_(accountKey)
{
    // Cuenta is only shown, never typed, and save never sends it; the account goes to the server
    // through account_.
    Cuenta = textField("Cuenta", 20, this);
    lockField(Cuenta);
    Descripcion = textField("Descripcion", 50, this);
    Descripcion->setMinimumWidth(300);
    Inicial = textField("Inicial", 20, this);
    Final = textField("Final", 20, this);
    Actual = textField("Actual", 20, this);
    IdFormato = new CodeCombo(this);
    IdFormato->setObjectName(QStringLiteral("IdFormato"));
    // The two state options sit in one plain container so they share a row; as children of the
    // same parent they are auto-exclusive.
    auto* state = new QWidget(this);
    auto* h = new QHBoxLayout(state);
    h->setContentsMargins(0, 0, 0, 0);
    oActivo = new QRadioButton(QStringLiteral("Activo"), state);
    oActivo->setObjectName(QStringLiteral("oActivo"));
    oInactivo = new QRadioButton(QStringLiteral("Inactivo"), state);
    oInactivo->setObjectName(QStringLiteral("oInactivo"));
    h->addWidget(oActivo);
    h->addWidget(oInactivo);
    h->addStretch();

    addField(QStringLiteral("No. de Cuenta:"), Cuenta);
    addField(QStringLiteral("Descripción:"), Descripcion);
    addField(QStringLiteral("Inicial:"), Inicial);
    addField(QStringLiteral("Final:"), Final);
    addField(QStringLiteral("Actual:"), Actual);
    addField(QStringLiteral("Formato:"), IdFormato);
    addField(QStringLiteral("Estado:"), state);
    finish();

    useEnterEscNavigation(this);
    selectAllOnEntry(Descripcion);
    // The three range fields take digit keys only and are limited by kWholeDigits, so save reads
    // them as whole numbers.
    for (QLineEdit* n : {Inicial, Final, Actual}) {
        n->setAlignment(Qt::AlignRight);
        useDigitKeys(n);
        limitDigits(n, kWholeDigits); // compared and sent as numbers
        selectAllOnEntry(n);
    }
    // The combo shows each format's Descripcion and keeps IdFormato as its key, which save sends
    // as a number.
    fillCombo(IdFormato, QStringLiteral("Descripcion"), QStringLiteral("IdFormato"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='12'"));
}

void frmCat_BancosCuentasCorrelativosData::load()
{
    // tag() holds the range's key given to the constructor, sent as a number; when no row comes
    // back, the fields stay as built.
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='06', @IdTabla=") + sqlNumber(toNumber(tag())));
    if (rs.eof())
        return;
    Descripcion->setText(rs.text(u"Descripcion"));
    Inicial->setText(rs.text(u"Inicial"));
    Final->setText(rs.text(u"Final"));
    Actual->setText(rs.text(u"Actual"));
    // A stored format missing from the combo's entries is still shown by name with its key in the
    // tag, so save sends the same IdFormato back.
    if (!IdFormato->chooseKey(rs.text(u"IdFormato"))) {
        IdFormato->setShownText(rs.text(u"Formato"));
        IdFormato->setTag(rs.text(u"IdFormato"));
    }
    const QString state = rs.text(u"Estado");
    // neither option for a state that is neither
    oActivo->setAutoExclusive(false);
    oInactivo->setAutoExclusive(false);
    // For a state such as "X", both options end up unchecked, and a later save then sends "I"
    // because oActivo is not checked.
    oActivo->setChecked(state == u"A");
    oInactivo->setChecked(state == u"I");
    // Exclusivity is needed off only while setting both states, since a checked auto-exclusive
    // button cannot be unchecked; it is turned back on so clicks switch between the two.
    oActivo->setAutoExclusive(true);
    oInactivo->setAutoExclusive(true);
    audit->load(rs);
    readVersion(rs);
}

void frmCat_BancosCuentasCorrelativosData::save()
{
    // The checks run in order and stop at the first failure. With Inicial 100 and Final 200, an
    // Actual of 250 passes the zero and order checks but fails the range check, while 100 or 200
    // passes because both bounds are inclusive.
    const double first = toNumber(Inicial->text());
    const double last = toNumber(Final->text());
    const double current = toNumber(Actual->text());
    if (first == 0 || last == 0 || current == 0) {
        showError(QStringLiteral("Los campos de correlativos no pueden contener valor cero"));
        return;
    }
    // Final must be strictly greater, so a one-number range with Inicial equal to Final is
    // refused.
    if (!(last > first)) {
        showError(QStringLiteral("El correlativo Final debe ser mayor al inicial"));
        return;
    }
    if (current > last || first > current) {
        showError(QStringLiteral("El correlativo actual debe estar dentro del rango del inicial y el final"));
        return;
    }
    if (Descripcion->text().trimmed().isEmpty()) {
        showError(QStringLiteral("La descripcion es un campo obligatorio"));
        return;
    }
    // A new range uses option 05 with no key; a change uses 06 with the range's key from tag().
    // Both send the constructor's account key, the three numbers already checked, the format key
    // as a number, "A" or "I" from oActivo, and the user id.
    const QString command = (isNew() ? QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='05'")
                                     : QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='06',@IdTabla=") + sqlNumber(toNumber(tag())))
        + QStringLiteral(",@IdBancoCuenta=") + sqlKey(account_)
        + QStringLiteral(",@Descripcion=") + sqlText(Descripcion->text())
        + QStringLiteral(",@Inicial=") + sqlNumber(first)
        + QStringLiteral(",@Final=") + sqlNumber(last)
        + QStringLiteral(",@Actual=") + sqlNumber(current)
        + QStringLiteral(",@IdFormato=") + sqlNumber(toNumber(IdFormato->tag()))
        + QStringLiteral(",@Estado=") + sqlText(oActivo->isChecked() ? QStringLiteral("A") : QStringLiteral("I"))
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId);
    // On a failed save the window stays open with what was typed.
    if (saveRecord(command))
        savedAndClose();
}
