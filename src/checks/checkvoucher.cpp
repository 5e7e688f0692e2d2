#include "checks/checkvoucher.h"

#include "checks/arChequeVoucher.h"
#include "checks/words.h"
#include "companydb/clock.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/formats.h"
#include "widgets/messages.h"
#include "platform/report/reportpreview.h"
#include "reportparts/reportparts.h"

#include <cmath>

namespace checks {

namespace {

// The report control each item number places.
const char* itemControl(qint64 item)
{
    static const char* const controls[] = {"txtLugarFecha", "fldTotal", "txtConverse", "fldNombreCheque", "txtNoNegociable", "fldNumero"};
    return item >= 1 && item <= 6 ? controls[item - 1] : nullptr;
}

// The check's free texts: the place-and-date line and the date of the summary, the amount in words,
// and whether the non-negotiable mark shows.
void setCheckTexts(rpt::Report& r, const QDate& date, double amount, bool nonNegotiable)
{
    r.control(QStringLiteral("txtLugarFecha"))->text = voucherPlaceDate(date);
    r.control(QStringLiteral("txtFecha"))->text = fmtDate(date);
    r.control(QStringLiteral("txtConverse"))->text = amountInWords(amount);
    r.control(QStringLiteral("txtNoNegociable"))->visible = nonNegotiable;
}

// Moves the check's items to where the format puts them (a code of 0 leaves the layout as it is).
bool placeItems(rpt::Report& r, qint64 formatCode)
{
    if (formatCode == 0)
        return true;
    RecordSet items = DbCommand::run(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='28', @IdTabla=") + QString::number(formatCode));
    if (!items)
        return false;
    for (; !items.eof(); items.moveNext()) {
        const char* name = itemControl(qint64(items.number(u"IdParametro")));
        // an item never placed (a new format starts with X, Y and size at 0) stays where the layout puts it
        if (!name || (items.number(u"X") == 0 && items.number(u"Y") == 0 && items.number(u"F") == 0))
            continue;
        rpt::Control* c = r.control(QString::fromLatin1(name));
        // inches from the paper's edges, less the report's half-inch margins
        c->rect.moveTo(int(std::lround(items.number(u"X") * rpt::twipsPerInch)) - kVoucherMargin,
                       int(std::lround(items.number(u"Y") * rpt::twipsPerInch)) - kVoucherMargin);
        // a size of 0 (a format whose items were never given one) keeps the layout's size
        if (const double size = items.number(u"F"); size > 0)
            c->font.setPointSizeF(size);
    }
    return true;
}

// The sample check's own values, in the columns the voucher's data gives: the check and its
// summary on every row, one row per journal line.
constexpr double kSampleAmount = 12345.67;

std::shared_ptr<cdb::Result> sampleRows()
{
    auto rows = std::make_shared<cdb::Result>();
    rows->columns = QStringList{QStringLiteral("Numero"), QStringLiteral("Total"), QStringLiteral("NombreChequeCuenta"),
                                QStringLiteral("Banco"), QStringLiteral("Observaciones"), QStringLiteral("IdCuenta"),
                                QStringLiteral("Cuenta"), QStringLiteral("Debe"), QStringLiteral("Haber")};
    const QVariantList check{QStringLiteral("000000"), kSampleAmount, QStringLiteral("NOMBRE DEL BENEFICIARIO"),
                             QStringLiteral("BANCO DE MUESTRA"),
                             QStringLiteral("CHEQUE DE MUESTRA PARA ALINEAR EL FORMATO DE IMPRESION, SIN VALOR")};
    const struct {
        const char* account;
        const char* name;
        double debit, credit;
    } lines[] = {{"0000001", "CUENTA DE GASTOS", kSampleAmount, 0}, {"0000002", "CUENTA DE BANCOS", 0, kSampleAmount}};
    for (const auto& l : lines)
        rows->rows.push_back(check + QVariantList{QString::fromLatin1(l.account), QString::fromLatin1(l.name), l.debit, l.credit});
    return rows;
}

} // namespace

bool checkVoucherReport(qint64 movementId, qint64 formatCode, rpt::Report* out)
{
    rpt::Report r = arChequeVoucher();
    const QString id = QString::number(movementId);

    RecordSet header = DbCommand::run(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='27', @IdTabla=") + id);
    if (!header)
        return false;
    if (header.eof()) {
        showError(QStringLiteral("No existe el cheque del movimiento %1; no hay nada que imprimir.").arg(movementId));
        return false;
    }
    setCheckTexts(r, header.value(u"Fecha").toDate(), header.number(u"Valor"), header.text(u"NoNegociable") != u"N");
    header.close();

    if (!placeItems(r, formatCode))
        return false;
    r.data = reports::commandRows(appContext().connectionString, QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='25', @IdTabla=") + id);
    *out = std::move(r);
    return true;
}

QWidget* printCheckVoucher(qint64 movementId, qint64 formatCode)
{
    rpt::Report r;
    if (!checkVoucherReport(movementId, formatCode, &r))
        return nullptr;
    return rpt::ReportPreview::preview(r);
}

bool sampleCheckReport(qint64 formatCode, rpt::Report* out)
{
    rpt::Report r = arChequeVoucher();
    // a sample is never negotiable, whatever the format
    setCheckTexts(r, cdb::today(), kSampleAmount, true);
    if (!placeItems(r, formatCode))
        return false;
    r.data = reports::resultRows(sampleRows());
    *out = std::move(r);
    return true;
}

QWidget* printSampleCheck(qint64 formatCode)
{
    rpt::Report r;
    if (!sampleCheckReport(formatCode, &r))
        return nullptr;
    return rpt::ReportPreview::preview(r);
}

} // namespace checks
