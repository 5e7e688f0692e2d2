/*
 * Builds the window that records one date's exchange rate for a currency and writes it to the
 * server. The constructor lays out a bold heading with the currency's name, a date field and a
 * rate field. save checks both fields, asks the server whether that date already has a rate, and
 * gets the user's consent before replacing it. It then writes the rate and closes. The currency
 * code passes from the constructor to save through the window's tag.
 */
#include "catalogs/frmCat_TasaCambioAdd.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QLabel>
#include <QLineEdit>

frmCat_TasaCambioAdd::frmCat_TasaCambioAdd(const QString& currencyCode, const QString& currencyName)
    : EditorWindow("frmCat_TasaCambioAdd", QStringLiteral("Nueva tasa de Cambio"), EditMode::New)
{
    // save reads the currency code back from the tag, while the label only shows the name.
    setTag(currencyCode);
    IdMoneda = new QLabel(QStringLiteral("MONEDA"), this);
    IdMoneda->setObjectName(QStringLiteral("IdMoneda"));
    IdMoneda->setText(currencyName);
    Fecha = dateField("Fecha", this);
    // The date starts blank, so a date that is never typed fails the check in save.
    Fecha->setText(QString());
    Tasa = textField("Tasa", 15, this);
    Tasa->setAlignment(Qt::AlignCenter);
    QFont heading = IdMoneda->font();
    heading.setBold(true);
    IdMoneda->setFont(heading);
    IdMoneda->setAlignment(Qt::AlignCenter);
    addAcross(IdMoneda);
    addField(QStringLiteral("Para operación de movimientos de fecha"), Fecha);
    addField(QStringLiteral("Tasa"), Tasa);
    finish(false);

    useEnterEscNavigation(this);
    selectAllOnEntry(Fecha);
    useDecimalKeys(Tasa);
    limitDigits(Tasa, kRateDigits);
}

void frmCat_TasaCambioAdd::save()
{
    // A text that does not parse as day-month-year stops the save before any server call and puts
    // the cursor back in the date field.
    const QDate day = parseDayMonthYear(Fecha->text());
    if (!day.isValid()) {
        showError(QStringLiteral("Ingrese una fecha Válida (DD-MM-YYYY)"));
        Fecha->setFocus();
        return;
    }
    const double rate = toNumber(Tasa->text());
    if (rate == 0) {
        showError(QStringLiteral("Ingrese una tasa mayor a Cero"));
        return;
    }
    const QString currency = sqlText(tag());
    const QString date = sqlText(fmtSqlDate(day));
    // Option '04' reports whether the currency already has a rate on that day: an Error column of
    // 1 means it does.
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosTasas @Opcion='04', @IdMoneda=") + currency + QStringLiteral(", @Fecha=") + date);
    // A failed query ends the save with the window still open.
    if (!rs)
        return;
    if (rs.number(u"Error") == 1
        && !askYesNo(QStringLiteral("Ya existe una tasa para operaciones en esa fecha, desea cambiarla?"), QStringLiteral("Cambiar?")))
        return;
    // the rate travels as the number read from the field, never as raw typed text
    if (!DbCommand::run(QStringLiteral("Exec cdxGetBancosTasas @Opcion='05', @IdMoneda=") + currency + QStringLiteral(", @Fecha=") + date
                        + QStringLiteral(", @IdUsuario=") + sqlText(appContext().userId) + QStringLiteral(", @Tasa=") + sqlNumber(rate)))
        return;
    // Reached only when option '05' succeeds.
    savedAndClose();
}
