#include "checks/checkvoucher.h"

#include "checks/arChequeVoucher.h"
#include "checks/words.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/formats.h"
#include "core/messages.h"
#include "platform/report/reportpreview.h"

#include <cmath>

namespace checks {

namespace {

// The report control each item number places.
const char* itemControl(qint64 item)
{
    static const char* const controls[] = {"txtLugarFecha", "fldTotal", "txtConverse", "fldNombreCheque", "txtNoNegociable", "fldNumero"};
    return item >= 1 && item <= 6 ? controls[item - 1] : nullptr;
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
    const QDate date = header.value(u"Fecha").toDate();
    r.control(QStringLiteral("txtLugarFecha"))->text = voucherPlaceDate(date);
    r.control(QStringLiteral("txtFecha"))->text = fmtDate(date);
    r.control(QStringLiteral("txtConverse"))->text = amountInWords(header.number(u"Valor"));
    r.control(QStringLiteral("txtNoNegociable"))->visible = header.text(u"NoNegociable") != u"N";
    header.close();

    if (formatCode != 0) {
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
    }

    r.data.connectionString = appContext().connectionString;
    r.data.command = QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='25', @IdTabla=") + id;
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

} // namespace checks
