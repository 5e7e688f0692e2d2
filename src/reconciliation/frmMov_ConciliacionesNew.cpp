/*
 * Creates a bank reconciliation from an account picked in a list and a period typed in a masked
 * field. The constructor builds both fields and fills the account list from a catalog command.
 * save checks the account, turns the shown period into "MM-YYYY" through normalisedPeriod, and
 * sends the create command, closing the window only when that command succeeds.
 */
#include "reconciliation/frmMov_ConciliacionesNew.h"

#include "base/appcontext.h"
#include "widgets/combo.h"
#include "widgets/fields.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QLineEdit>

frmMov_ConciliacionesNew::frmMov_ConciliacionesNew(QWidget* parent)
    : EditorWindow("frmMov_ConciliacionesNew", QStringLiteral("Conciliacion Bancaria"), EditMode::New, QString(), parent)
{
    IdBancoCuenta = new CodeCombo(this);
    IdBancoCuenta->setObjectName(QStringLiteral("IdBancoCuenta"));
    IdBancoCuenta->setMinimumWidth(380);
    Periodo = new QLineEdit(this);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    // In displayText, any position not typed shows as an underscore, which is why normalisedPeriod
    // strips underscores before reading digits.
    Periodo->setInputMask(QStringLiteral("99-9999;_"));
    Periodo->setText(QString());
    Periodo->setAlignment(Qt::AlignCenter);
    Periodo->setMaximumWidth(110);
    caretToFirstBlankOnClick(Periodo);
    addField(QStringLiteral("Cuenta:"), IdBancoCuenta);
    addField(QStringLiteral("Periodo (MM-AAAA):"), Periodo);
    finish(false);
    useEnterEscNavigation(this);

    fillCombo(IdBancoCuenta, QStringLiteral("BancoCuenta"), QStringLiteral("IdBancoCuenta"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='11'"));
}

QString frmMov_ConciliacionesNew::normalisedPeriod(const QString& shown)
{
    // characters 1-2 are the month and 4-7 the year; positions not typed read as nothing
    auto typed = [&](int from, int count) {
        QString digits = shown.mid(from, count);
        digits.remove(u'_').remove(u' ');
        return digits;
    };
    // Example: a shown "3_-2025" gives "3" for the month and "2025" for the year; the month is
    // padded to two digits, so the result is "03-2025".
    const double month = toNumber(typed(0, 2));
    const double year = toNumber(typed(3, 4));
    // Both bounds are inclusive: "12-2200" passes, while "13-2025" and "01-1999" give an empty
    // period.
    if (month < 1 || month > 12 || year < 2000 || year > 2200 || month != int(month) || year != int(year))
        return QString();
    return QStringLiteral("%1-%2").arg(int(month), 2, 10, QChar(u'0')).arg(int(year));
}

void frmMov_ConciliacionesNew::save()
{
    // The account list keeps the chosen id in its tag, so a tag that reads as 0 means no account
    // was chosen.
    const double account = toNumber(IdBancoCuenta->tag());
    if (account == 0) {
        showError(QStringLiteral("Debe seleccionar una cuenta bancaria"));
        return;
    }
    const QString period = normalisedPeriod(Periodo->displayText());
    if (period.isEmpty()) {
        showError(QStringLiteral("Ingrese un periodo valido"));
        return;
    }
    // the period goes as the month and year that passed the test, never as the half-typed mask
    const QString command = QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion = '01', @IdBancoCuenta=") + sqlNumber(account)
        + QStringLiteral(",@Periodo=") + sqlText(period) + QStringLiteral(", @IdUsuario=") + sqlText(appContext().userId);
    // If sendSave does not report success, the window stays open with what was typed.
    if (sendSave(command))
        savedAndClose();
}
