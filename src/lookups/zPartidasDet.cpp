/*
 * Edits one journal line: an account in the company's code format, a branch, cost centre and
 * section, and a debit or a credit. Branches are loaded at construction. Cost centres and sections
 * follow the choice above them, and the first activation fills them for values the caller already
 * set. checkAccount asks the server for the account's name and for flags that say which dimensions
 * the account requires. save runs checkAccount again, checks those requirements and the amounts,
 * appends the values to the prefix held in fSql, and runs the command. On success it asks
 * appContext().returnWindow2 to reload its lines through GetDiarioDet, then closes.
 */
#include "lookups/zPartidasDet.h"
#include "base/appcontext.h"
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

namespace {

CodeCombo* list(const char* name, QWidget* parent)
{
    auto* c = new CodeCombo(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(300);
    return c;
}

QLineEdit* amount(const char* name, QWidget* parent)
{
    QLineEdit* e = textField(name, 25, parent);
    e->setAlignment(Qt::AlignRight);
    useDecimalKeys(e);
    limitDigits(e, kAmountDigits);
    selectAllOnEntry(e);
    return e;
}

// A list refilled while keeping what the caller wrote into it (a line opened for a change).
void refillKeeping(CodeCombo* list, const QString& shown, const QString& key, const QString& command)
{
    // The key and the shown text are captured before the refill, which would otherwise replace
    // them.
    const QString tag = list->tag(), text = list->shownText();
    fillCombo(list, shown, key, command);
    // If the saved key is missing from the new list, or shows a different text, the caller's text
    // and key are written back; for example, key 4 shown as "Ventas" stays "Ventas" even if the
    // list names 4 "Ventas Norte".
    if (!list->chooseKey(tag) || list->shownText() != text) {
        list->setShownText(text);
        list->setTag(tag);
    }
}

} // namespace

zPartidasDet::zPartidasDet(QWidget* parent)
    : EditorWindow("zPartidasDet", QStringLiteral("Ingreso de Lineas en Partida Contable"), EditMode::New, QString(), parent)
{
    IdCuenta = new AccountCodeField("IdCuenta", this);
    Cuenta = new QLabel(this);
    Cuenta->setObjectName(QStringLiteral("Cuenta"));
    IdSucursal = list("IdSucursal", this);
    IdCentroCosto = list("IdCentroCosto", this);
    IdSeccion = list("IdSeccion", this);
    lSucursal = new TagLabel("lSucursal", QStringLiteral("Sucursal:"), this);
    lCentroCosto = new TagLabel("lCentroCosto", QStringLiteral("Centro Costo:"), this);
    lSeccion = new TagLabel("lSeccion", QStringLiteral("Seccion:"), this);
    Debe = amount("Debe", this);
    Haber = amount("Haber", this);
    fSql = new QLabel(this);
    fSql->setObjectName(QStringLiteral("fSql"));
    fSql->hide();

    addField(QStringLiteral("Cuenta:"), IdCuenta);
    addWide(Cuenta);
    addField(lSucursal, IdSucursal);
    addField(lCentroCosto, IdCentroCosto);
    addField(lSeccion, IdSeccion);
    addWide(new QLabel(QStringLiteral("Montos:"), this));
    addField(QStringLiteral("Debe:"), Debe);
    addField(QStringLiteral("Haber:"), Haber);
    finish(false);

    useEnterEscNavigation(this);
    IdCuenta->setAccountMask(appContext().accountMask);
    // Kind 2 lists accounts with option '05', and the editor is disabled while the lookup is open.
    connect(IdCuenta, &AccountCodeField::lookupRequested, this, [this] { openAccountLookup(IdCuenta, this, 2, true); });
    // the name shows as soon as an account is picked in the lookup
    connect(IdCuenta, &AccountCodeField::picked, this, [this] { checkAccount(); });
    checkWhenLeft(IdCuenta, [this] {
        if (checkAccount())
            return true;
        showError(QStringLiteral("Cuenta Invalida"));
        return false;
    }, btRegresar);
    whenLeft(Debe, [this] { amountLeft(Debe, Haber); }, btRegresar);
    whenLeft(Haber, [this] { amountLeft(Haber, Debe); }, btRegresar);
    connect(IdSucursal, &CodeCombo::picked, this, [this] { fillCostCentres(); });
    connect(IdCentroCosto, &CodeCombo::picked, this, [this] { fillSections(); });

    // Only branches are loaded here; cost centres and sections depend on the choice above them.
    fillCombo(IdSucursal, QStringLiteral("Sucursal"), QStringLiteral("IdSucursal"), QStringLiteral("Exec cdxGetContaSucursales @Opcion='03'"));
}

// The first activation completes the lists the caller's values belong to.
void zPartidasDet::onFirstActivation()
{
    // The caller sets the branch and cost centre tags after construction, so the dependent lists
    // can only be filled at the first activation.
    if (!IdSucursal->tag().isEmpty())
        refillKeeping(IdCentroCosto, QStringLiteral("CentroCosto"), QStringLiteral("IdCentroCosto"),
                      QStringLiteral("Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal=") + sqlText(IdSucursal->tag()));
    if (!IdCentroCosto->tag().isEmpty())
        refillKeeping(IdSeccion, QStringLiteral("Seccion"), QStringLiteral("IdSeccion"),
                      QStringLiteral("Exec cdxGetContaSecciones @Opcion = '03', @IdSucursal=") + sqlText(IdSucursal->tag())
                          + QStringLiteral(", @IdCentroCosto=") + sqlText(IdCentroCosto->tag()));
    EditorWindow::onFirstActivation();
}

// A branch chosen: its cost centres (the section is kept as it was).
void zPartidasDet::fillCostCentres()
{
    // Only the cost-centre list is refilled here, so a section chosen earlier stays until a cost
    // centre is picked.
    fillCombo(IdCentroCosto, QStringLiteral("CentroCosto"), QStringLiteral("IdCentroCosto"),
              QStringLiteral("Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal=") + sqlText(IdSucursal->tag()));
}

// A cost centre chosen: the sections of the branch and cost centre.
void zPartidasDet::fillSections()
{
    fillCombo(IdSeccion, QStringLiteral("Seccion"), QStringLiteral("IdSeccion"),
              QStringLiteral("Exec cdxGetContaSecciones @Opcion = '03', @IdSucursal=") + sqlText(IdSucursal->tag())
                  + QStringLiteral(", @IdCentroCosto=") + sqlText(IdCentroCosto->tag()));
}

bool zPartidasDet::checkAccount()
{
    // code() sends the account without the format's separators; for example, "1-23" on screen is
    // sent as '123'.
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta=") + sqlText(IdCuenta->code()));
    if (!rs || rs.eof())
        return false; // name and flags keep what they had
    Cuenta->setText(rs.text(u"Cuenta"));
    // The flags come back as text, and "S" marks a dimension the account requires; save() compares
    // against that value.
    lSucursal->setTag(rs.text(u"Sucursal"));
    lCentroCosto->setTag(rs.text(u"CentroCosto"));
    lSeccion->setTag(rs.text(u"Seccion"));
    return true;
}

// Leaving an amount greater than 0 formats it and clears the other side. A line opened for a
// change may carry the ten-thousandths it was kept with: they stay.
void zPartidasDet::amountLeft(QLineEdit* left, QLineEdit* other)
{
    const double v = toNumber(left->text());
    // An empty or non-numeric text reads as 0 and is left as typed; for example, "1,234.5" reads
    // as 1234.5 and is reformatted.
    if (v <= 0)
        return;
    left->setText(formatNumber(v, QStringLiteral("##,##0.00##")));
    // The other side is set to "0.00", so a line left this way carries only a debit or only a
    // credit.
    other->setText(QStringLiteral("0.00"));
}

void zPartidasDet::save()
{
    // the line is saved only to an account the server knows, with its flags
    if (!checkAccount()) {
        showError(QStringLiteral("Cuenta Invalida"));
        IdCuenta->setFocus();
        return;
    }
    if (IdSucursal->tag().isEmpty() && lSucursal->tag() == u"S") {
        showError(QStringLiteral("La sucursal es obligatoria en esta cuenta"));
        return;
    }
    if (IdCentroCosto->tag().isEmpty() && lCentroCosto->tag() == u"S") {
        showError(QStringLiteral("El centdo de costo es obligatorio en esta cuenta"));
        return;
    }
    if (IdSeccion->tag().isEmpty() && lSeccion->tag() == u"S") {
        showError(QStringLiteral("La seccion es obligatoria en esta cuenta"));
        return;
    }
    // Both amounts read as 0 is refused; this includes two empty fields.
    if (toNumber(Debe->text()) == 0 && toNumber(Haber->text()) == 0) {
        showError(QStringLiteral("Debe Ingresar un valor en el debe o el haber"));
        return;
    }
    // Amounts are written in sqlNumber form, so "1,234.50" is sent as 1234.5, and keys and codes
    // are sent quoted through sqlText.
    const QString command = fSql->text()
        + QStringLiteral(",@IdCuenta=") + sqlText(IdCuenta->code())
        + QStringLiteral(",@IdSucursal=") + sqlText(IdSucursal->tag())
        + QStringLiteral(",@IdCentroCosto=") + sqlText(IdCentroCosto->tag())
        + QStringLiteral(",@IdSeccion=") + sqlText(IdSeccion->tag())
        + QStringLiteral(",@Debe=") + sqlNumber(toNumber(Debe->text()))
        + QStringLiteral(",@Haber=") + sqlNumber(toNumber(Haber->text()));
    if (!saveRecord(command))
        return; // refused: the line stays here to be corrected
    // The reload is requested by method name, so a window without an invokable GetDiarioDet is not
    // reloaded, although the line is still saved.
    if (QObject* caller = appContext().returnWindow2)
        QMetaObject::invokeMethod(caller, "GetDiarioDet");
    close();
}
