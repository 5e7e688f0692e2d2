#include "checks/fixedcheck.h"
#include "companydb/clock.h"

#include "checks/words.h"
#include "base/appcontext.h"
#include "base/session.h"
#include "base/dbcommand.h"
#include "base/formats.h"
#include "base/values.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions in centimetres, before the origin is added.
const FixedLayout kLayouts[6] = {
    // origin, paper, mark last, mark, number, place and date, amount, payee, words, internal number, remarks,
    // first journal line, debit x, credit x, user, day, month, year
    {{0.2, -0.5}, true, true, {0.5, 4.7}, {16, 1.7}, {3, 2.5}, {16, 2.5}, {3, 3.3}, {2, 3.9}, {0.5, 6}, {0.5, 8},
     10.5, 13, 16, {3.8, 17.2}, {12, 17.2}, {13, 17.2}, {13.8, 17.2}},
    {{0.2, -0.5}, true, false, {3.2, 1.1}, {16, 1.7}, {3, 2.5}, {16, 2.5}, {3, 3.3}, {2, 3.9}, {0.5, 6}, {0.5, 8},
     10.5, 13, 16, {3.8, 17.2}, {12, 17.2}, {13, 17.2}, {13.8, 17.2}},
    {{0.2, -0.5}, false, false, {5.5, 1.5}, {12, 1.5}, {2.5, 2.5}, {12.7, 2.5}, {2.3, 3.2}, {2.3, 3.8}, {12.5, 6}, {0.5, 9.5},
     11.8, 14, 17, {5, 18.5}, {13.2, 18.5}, {14.5, 18.5}, {15, 18.5}},
    {{0.2, -0.5}, false, false, {5.5, 1.8}, {12, 1.8}, {2.5, 2.5}, {13.7, 2.5}, {2.3, 3.2}, {2.6, 3.8}, {12.5, 5.7}, {0.5, 9.5},
     11.8, 14, 17, {5, 18.5}, {13.2, 18.5}, {14.5, 18.5}, {15, 18.5}},
    {{0.2, -0.5}, false, false, {5.5, 2}, {14, 1.5}, {2.8, 2.65}, {13.5, 2.65}, {2.3, 3.2}, {2.3, 3.8}, {12.5, 5.8}, {0.5, 9.5},
     11.8, 14, 16.7, {5, 18.5}, {13.2, 18.5}, {14.5, 18.5}, {15, 18.5}},
    {{0.4, -0.5}, false, false, {5.5, 2.1}, {14, 1.6}, {4.3, 2.6}, {13.5, 2.6}, {3.8, 3.2}, {3.8, 3.8}, {12.5, 5.7}, {0.5, 9.5},
     11.8, 14, 16.7, {5, 18.5}, {13.2, 18.5}, {14.5, 18.5}, {15, 18.5}},
};

constexpr double kTextHeightCm = 0.5; // one printed line of the draft font at 10 points, with room to spare

// The account code as the company writes it; the plain code when the company has no format or
// the code does not fit it (a check never prints "Error" in place of an account).
QString accountCode(const QString& code)
{
    const QString laid = formatAccount(code);
    return laid.isEmpty() || laid == u"Error" ? code : laid;
}

} // namespace

const FixedLayout* fixedLayout(int layout)
{
    return layout >= 1 && layout <= 6 ? &kLayouts[layout - 1] : nullptr;
}

int journalLinesPerPage(const FixedLayout& l)
{
    // a line may take the place just above the footer, never the footer's
    const double room = l.user.y() - l.firstLine;
    return std::max(1, int(std::floor(room / kLineStepCm + 1e-9)));
}

double neededPaperInches(const FixedLayout& l)
{
    return (l.origin.y() + l.user.y() + kTextHeightCm) / 2.54;
}

bool printFixedCheck(int layoutNumber, qint64 movementId, double checkLengthInches, const PrintTarget& target, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const FixedLayout* layout = fixedLayout(layoutNumber);
    if (!layout)
        return fail(QStringLiteral("El formato de impresión %1 no es uno de los seis formatos fijos de cheque.").arg(layoutNumber));

    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='07', @IdTabla=") + QString::number(movementId));
    if (!rs)
        return fail(QStringLiteral("No se pudieron leer los datos del cheque."));
    if (rs.eof())
        return fail(QStringLiteral("No se encontraron los datos del cheque (movimiento %1); no se imprimió nada.").arg(movementId));
    // the footer carries the day of printing, by the server's clock
    QDateTime now = serverNow();
    if (!now.isValid())
        now = cdb::clockNow();

    const FixedLayout& l = *layout;
    PositionedPrint p(target);
    const double needed = neededPaperInches(l);
    if (l.setsPaper)
        p.setCheckPaper(std::max(checkLengthInches, needed));
    else if (p.paperSizeCm().height() < needed * 2.54 - 1e-6)
        p.setCheckPaper(needed);
    p.setOrigin(l.origin.x(), l.origin.y());
    p.setFont(DraftFont::Cpi17, 10, true);

    const double amount = rs.number(u"Valor");
    auto mark = [&] {
        p.setFont(DraftFont::Cpi6, 10, true);
        p.printAt(l.mark.x(), l.mark.y(), rs.text(u"NoNegociable"));
        p.setFont(DraftFont::Cpi17, 10, true);
    };
    if (!l.markAfterWords)
        mark();
    p.printAt(l.number.x(), l.number.y(), rs.text(u"Numero"));
    p.printAt(l.placeDate.x(), l.placeDate.y(), checkPlaceDate(rs.value(u"Fecha").toDate()));
    p.printAt(l.amount.x(), l.amount.y(), fmtMoney(amount));
    p.printAt(l.payee.x(), l.payee.y(), rs.text(u"NombreChequeCuenta"));
    p.printAt(l.words.x(), l.words.y(), QStringLiteral("***") + amountInWords(amount) + QStringLiteral("***"));
    if (l.markAfterWords)
        mark();
    p.printAt(l.internalNumber.x(), l.internalNumber.y(), QString::number(movementId) + u'(' + rs.text(u"Firma") + u')');
    const QString remarks = rs.text(u"Observaciones").left(4 * kRemarksLineLength);
    for (int i = 0; i < 4; ++i)
        p.printAt(l.remarks.x(), l.remarks.y() + i * kLineStepCm, remarks.mid(i * kRemarksLineLength, kRemarksLineLength));

    const QString footerUser = appContext().userId;
    auto footer = [&] {
        p.printAt(l.user.x(), l.user.y(), footerUser);
        p.printAt(l.day.x(), l.day.y(), formatNumber(now.date().day(), QStringLiteral("##")));
        p.printAt(l.month.x(), l.month.y(), formatNumber(now.date().month(), QStringLiteral("##")));
        p.printAt(l.year.x(), l.year.y(), formatNumber(now.date().year(), QStringLiteral("####")));
    };
    // the account's name stops short of the debit column
    const int nameLength = std::max(1, int((l.debitColumn - kAccountNameX) / characterWidthCm(DraftFont::Cpi17)) - 1);
    const int perPage = journalLinesPerPage(l);
    int onPage = 0;
    for (; !rs.eof(); rs.moveNext()) {
        if (onPage == perPage) {
            footer();
            p.newPage();
            onPage = 0;
        }
        const double y = l.firstLine + onPage * kLineStepCm;
        p.printAt(kAccountCodeX, y, accountCode(rs.text(u"Idcuenta")));
        p.printAt(kAccountNameX, y, rs.text(u"Cuenta").left(nameLength));
        const double x = rs.number(u"Haber") == 0 ? l.debitColumn : l.creditColumn;
        p.printAt(x, y, padText(fmtMoney(rs.number(u"ValorDetalle")), kAmountWidth, QStringLiteral("I")));
        ++onPage;
    }
    footer();
    rs.close();

    QString printError;
    if (!p.finish(&printError))
        return fail(printError);
    return true;
}
