/*
 * Builds the layout of the check and its voucher as a Report value, with no data attached. The
 * page header holds the check and a framed summary of the movement. A single group wraps the
 * journal lines, with column titles before them and totals plus the receiver's box after them. The
 * detail's format handler hides zero amounts. Free texts such as txtLugarFecha, txtConverse and
 * txtFecha keep placeholder text until a caller sets them. Callers find controls by name, and six
 * of them are moved by check formats, so those names must not change.
 */
#include "checks/arChequeVoucher.h"

#include "base/values.h"

namespace checks {

using namespace rpt;

Report arChequeVoucher()
{
    const QString family = QStringLiteral("Arial Narrow");
    const QFont text = font(family, 9);
    const QFont bold = font(family, 9, true);
    const QFont check = font(family, 10, true);
    const QFont frame = font(family, 10, true);
    // Two decimals with thousands grouping, e.g. 12345.67 prints as 12,345.67.
    const QString money = QStringLiteral("#,##0.00");
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    Report r;
    r.name = QStringLiteral("arChequeVoucher");
    r.caption = QStringLiteral("Cheque y Voucher");
    r.page.size = QPageSize::Letter;
    r.page.left = r.page.right = r.page.top = r.page.bottom = kVoucherMargin;
    // The margins are set again when the report starts, so they are 720 twips when it runs,
    // whatever was done to the page in between.
    r.onReportStart = [](Report& rep) {
        rep.page.left = rep.page.right = rep.page.top = rep.page.bottom = kVoucherMargin;
    };
    // The report header and footer, like the page footer below, have zero height and print
    // nothing.
    r.reportHeader.height = 0;
    r.reportFooter.height = 0;

    Section& ph = r.pageHeader;
    // 5670 twips is where the summary frame ends: Shape2 starts at 3690 and is 1980 high.
    ph.height = 5670;
    ph.add(label(QStringLiteral("txtNoNegociable"), QStringLiteral("** NO NEGOCIABLE **"), {2880, 360, 2520, 270}, check));
    // Number and total appear twice: here on the check in the bold 10-point font, and again in the
    // summary as Field15 and Field14. Only the check's copies are the ones a format moves.
    ph.add(field(QStringLiteral("fldNumero"), QStringLiteral("Numero"), {7560, 450, 1350, 270}, check));
    ph.add(label(QStringLiteral("txtLugarFecha"), QStringLiteral("Guatemala, XXX"), {1440, 1170, 5760, 270}, check));
    ph.add(field(QStringLiteral("fldTotal"), QStringLiteral("Total"), {7560, 1170, 1350, 270}, check, money));
    ph.add(field(QStringLiteral("fldNombreCheque"), QStringLiteral("NombreChequeCuenta"), {1440, 1710, 7470, 270}, check));
    ph.add(label(QStringLiteral("txtConverse"), QStringLiteral("XXXXXX"), {1440, 2250, 5760, 270}, check));
    ph.add(box(QStringLiteral("Shape2"), {90, 3690, 9180, 1980}));
    ph.add(label(QStringLiteral("Label2"), QStringLiteral("Banco:"), {90, 3780, 1350, 270}, frame));
    ph.add(field(QStringLiteral("Field8"), QStringLiteral("Banco"), {1440, 3780, 5760, 270}, text));
    ph.add(label(QStringLiteral("Label19"), QStringLiteral("Número:"), {90, 4140, 1350, 270}, frame));
    ph.add(field(QStringLiteral("Field15"), QStringLiteral("Numero"), {1440, 4140, 1350, 270}, text));
    ph.add(label(QStringLiteral("Label21"), QStringLiteral("Monto:"), {3330, 4140, 1350, 270}, frame));
    ph.add(field(QStringLiteral("Field14"), QStringLiteral("Total"), {4680, 4140, 1350, 270}, text, money));
    ph.add(label(QStringLiteral("Label22"), QStringLiteral("Fecha:"), {6480, 4140, 1350, 270}, frame));
    ph.add(label(QStringLiteral("txtFecha"), QStringLiteral("Guatemala, XXX"), {7830, 4140, 1350, 270}, text));
    ph.add(label(QStringLiteral("Label20"), QStringLiteral("a Nombre de:"), {90, 4500, 1350, 270}, frame));
    ph.add(field(QStringLiteral("Field16"), QStringLiteral("NombreChequeCuenta"), {1440, 4500, 7740, 270}, text));
    ph.add(label(QStringLiteral("Label7"), QStringLiteral("Concepto:"), {90, 4860, 1350, 270}, frame));
    // The remarks box is 720 twips high, against 270 for a single line, and word wrap lets a long
    // text continue into it. It ends at 5580, inside the frame's 5670.
    Control& remarks = ph.add(field(QStringLiteral("Field13"), QStringLiteral("Observaciones"), {1440, 4860, 7740, 720}, text,
                                    QString(), Qt::AlignLeft | Qt::AlignTop));
    remarks.wordWrap = true;

    // no grouping column: one group of every line, its header before the first and its footer after the last
    Group& g = r.addGroup(QString(), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
    g.header.height = 285;
    g.header.add(label(QStringLiteral("Label8"), QStringLiteral("Cuenta"), {90, 0, 1350, 270}, bold));
    g.header.add(label(QStringLiteral("Label9"), QStringLiteral("Descripcion"), {1440, 0, 5130, 270}, bold));
    g.header.add(label(QStringLiteral("Label11"), QStringLiteral("Debe"), {6570, 0, 1350, 270}, bold, right));
    g.header.add(label(QStringLiteral("Label10"), QStringLiteral("Haber"), {7920, 0, 1350, 270}, bold, right));

    r.detail.height = 210;
    r.detail.add(field(QStringLiteral("fCuenta"), QStringLiteral("IdCuenta"), {90, 0, 1350, 270}, text));
    r.detail.add(field(QStringLiteral("Field4"), QStringLiteral("Cuenta"), {1440, 0, 5130, 270}, text));
    r.detail.add(field(QStringLiteral("fDebe"), QStringLiteral("Debe"), {6570, 0, 1350, 270}, text, money, right));
    r.detail.add(field(QStringLiteral("fHaber"), QStringLiteral("Haber"), {7920, 0, 1350, 270}, text, money, right));
    r.detail.onFormat = [](SectionEvent& e) {
        // a line shows only its debit or only its credit: a zero is drawn in white
        for (const char* name : {"fDebe", "fHaber"}) {
            ControlInstance* c = e.control(QString::fromLatin1(name));
            // A line with Debe 0 and Haber 500 shows only 500 under Haber. The zero is still
            // drawn, just in white.
            c->foreColor = toNumber(c->text) == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(Qt::black);
        }
    };

    // Totals sit at the top of the footer. The receiver's box below runs from 900 to 2430 twips,
    // within the footer's 2745.
    g.footer.height = 2745;
    // Empty labels keep the account and description columns blank beside the totals.
    g.footer.add(label(QStringLiteral("Label17"), QString(), {90, 0, 1350, 270}, bold));
    g.footer.add(label(QStringLiteral("Label18"), QString(), {1440, 0, 5130, 270}, bold));
    // These sums run over the whole group, which is every journal line, so they are the voucher's
    // totals of debit and credit.
    g.footer.add(sum(QStringLiteral("Field5"), QStringLiteral("Debe"), {6570, 0, 1350, 270}, bold, money));
    g.footer.add(sum(QStringLiteral("Field6"), QStringLiteral("Haber"), {7920, 0, 1350, 270}, bold, money));
    g.footer.add(label(QStringLiteral("Label12"), QStringLiteral("Información del Receptor"), {90, 630, 9180, 270}, frame));
    g.footer.add(box(QStringLiteral("Shape1"), {90, 900, 9180, 1530}));
    g.footer.add(label(QStringLiteral("Label13"), QStringLiteral("Fecha:"), {360, 1170, 630, 270}, text));
    g.footer.add(label(QStringLiteral("Label15"), QStringLiteral("Nombre:"), {4950, 1170, 810, 270}, text));
    g.footer.add(label(QStringLiteral("Label14"), QStringLiteral("No. De Identificación:"), {360, 1800, 1710, 270}, text));
    g.footer.add(label(QStringLiteral("Label16"), QStringLiteral("Firma:"), {4950, 1800, 810, 270}, text));
    // Each writing line lies just under its row of labels: 1440 is 1170 plus the 270-twip label
    // height, and 2070 is 1800 plus 270.
    g.footer.add(line(QStringLiteral("Line1"), QLine(990, 1440, 4680, 1440)));
    g.footer.add(line(QStringLiteral("Line2"), QLine(2070, 2070, 4770, 2070)));
    g.footer.add(line(QStringLiteral("Line3"), QLine(5850, 1440, 9090, 1440)));
    g.footer.add(line(QStringLiteral("Line4"), QLine(5850, 2070, 9180, 2070)));

    r.pageFooter.height = 0;
    return r;
}

} // namespace checks
