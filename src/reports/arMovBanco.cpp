/*
 * Lays out the printed bank document as a portrait report measured in twips. The page header holds
 * the document's identity, payee, amount and remarks, followed by the column headings of its
 * accounting entry. Below it come one detail row per entry line, a report footer with the debit
 * and credit totals and four signature blanks, and a page footer with the page count and print
 * time. The debit and credit columns are placed from the right margin, so their headings, rows and
 * totals stay aligned at any print width. The rows arrive through fillFromContext, which runs only
 * after every section is built.
 */
#include "reports/arMovBanco.h"
#include "companydb/clock.h"

#include "base/appcontext.h"
#include "platform/report/reportformat.h"
#include "reportparts/reportparts.h"

#include <QDateTime>

using namespace rpt;

Report arMovBanco(const QString& command)
{
    const AppContext& ctx = appContext();
    Report r;
    r.name = QStringLiteral("arMovBanco");
    r.caption = QStringLiteral("Documento Bancario");
    r.page.landscape = false;
    // At 1,440 twips to the inch, these are half-inch top and bottom margins and quarter-inch side
    // margins, and the side margins fix the print width that every horizontal position below is
    // measured against.
    r.page.top = r.page.bottom = 720;
    r.page.left = r.page.right = 360;
    const int width = r.page.printWidth(); // 11,520 twips on letter

    const QFont title = font(QStringLiteral("Arial"), 13, true);
    const QFont normal = font(QStringLiteral("Arial"), 9);
    const QFont bold = font(QStringLiteral("Arial"), 9, true);
    const QFont big = font(QStringLiteral("Arial"), 14, true);
    const QFont small = font(QStringLiteral("Arial"), 8);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const int value = 1750; // where the header's values start
    // the entry's columns
    const int debe = width - 3900, haber = width - 1950, amount = 1900;

    Section& h = r.pageHeader;
    h.height = 3920;
    h.add(reports::companyLogo(QStringLiteral("LogCorp"), QRect(0, 0, 1500, 1100)));
    h.add(label(QStringLiteral("NomCorp"), ctx.corporateName, QRect(1600, 0, 6600, 360), title));
    h.add(field(QStringLiteral("Field40"), QStringLiteral("Transaccion"), QRect(1600, 400, 6600, 260), bold));
    h.add(field(QStringLiteral("Field41"), QStringLiteral("Banco"), QRect(1600, 660, 6600, 260), normal));
    h.add(field(QStringLiteral("Field42"), QStringLiteral("Cuenta"), QRect(1600, 920, 6600, 260), normal));
    // The framed block at the top right holds the heading, the large document number and the
    // signer; all three share the frame's 3,000-twip width and are centred in it.
    h.add(box(QStringLiteral("Shape5"), QRect(width - 3000, 0, 3000, 820), 20));
    // The control is built with an empty data name and then given fixed text, so it prints the
    // same heading on every page.
    Control heading = field(QStringLiteral("Field23"), QString(), QRect(width - 3000, 30, 3000, 280), bold, QString(), centre);
    heading.text = QStringLiteral("NUMERO");
    h.add(heading);
    h.add(field(QStringLiteral("Field24"), QStringLiteral("Numero"), QRect(width - 3000, 330, 3000, 440), big, QString(), centre));
    h.add(field(QStringLiteral("Field33"), QStringLiteral("Firma"), QRect(width - 3000, 860, 3000, 260), normal, QString(), centre));
    h.add(line(QStringLiteral("Line1"), QLine(0, 1230, width, 1230), 20));
    h.add(label(QStringLiteral("Label1"), QStringLiteral("Fecha:"), QRect(0, 1300, value - 100, 260), bold));
    h.add(field(QStringLiteral("Field25"), QStringLiteral("Fecha"), QRect(value, 1300, 2600, 260), normal, QStringLiteral("dd-mmm-yy")));
    h.add(label(QStringLiteral("lblNombreChequeCuenta"), QStringLiteral("A Nombre de:"), QRect(0, 1590, value - 100, 260), bold));
    h.add(field(QStringLiteral("fNombreChequeCuenta"), QStringLiteral("NombreChequeCuenta"), QRect(value, 1590, width - value, 260), normal));
    h.add(label(QStringLiteral("Label5"), QStringLiteral("Moneda:"), QRect(0, 1880, value - 100, 260), bold));
    h.add(field(QStringLiteral("Field29"), QStringLiteral("Moneda"), QRect(value, 1880, 3200, 260), normal));
    h.add(label(QStringLiteral("Label6"), QStringLiteral("Valor:"), QRect(5200, 1880, 900, 260), bold));
    h.add(field(QStringLiteral("Field30"), QStringLiteral("Valor"), QRect(6100, 1880, 2400, 260), bold, QStringLiteral("#,##0.00"), right));
    h.add(label(QStringLiteral("Label7"), QStringLiteral("Observaciones:"), QRect(0, 2170, value - 100, 260), bold));
    // The remarks get 780 twips, room for three 260-twip lines, and wrap from the top; the box
    // ends at 2,950, just above the thin rule at 2,970.
    Control remarks = field(QStringLiteral("Field31"), QStringLiteral("Observaciones"), QRect(value, 2170, width - value, 780), normal, QString(),
                            Qt::AlignLeft | Qt::AlignTop);
    remarks.wordWrap = true;
    h.add(remarks);
    h.add(label(QStringLiteral("Label21"), QStringLiteral("Usuario y Fecha:"), QRect(0, 3000, value - 100, 260), bold));
    h.add(field(QStringLiteral("Field43"), QStringLiteral("IdUsuarioAplica"), QRect(value, 3000, 1600, 260), normal));
    h.add(field(QStringLiteral("Field44"), QStringLiteral("FechaAplica"), QRect(value + 1700, 3000, 3600, 260), normal,
                QStringLiteral("DD-MMM-YYYY HH:MM:SSampm")));
    h.add(line(QStringLiteral("Line2"), QLine(0, 3320, width, 3320), 20));
    h.add(line(QStringLiteral("Line3"), QLine(0, 2970, width, 2970), 10));
    h.add(label(QStringLiteral("Label17"), QStringLiteral("Cuenta"), QRect(0, 3440, 1900, 260), bold));
    h.add(label(QStringLiteral("Label18"), QStringLiteral("Descripcion"), QRect(2000, 3440, debe - 2100, 260), bold));
    // On an 11,520-twip width, debe is 7,620 and haber is 9,570, giving two 1,900-wide amount
    // columns 50 twips apart that end 50 twips short of the right margin.
    h.add(label(QStringLiteral("Label19"), QStringLiteral("Debe"), QRect(debe, 3440, amount, 260), bold, right));
    h.add(label(QStringLiteral("Label20"), QStringLiteral("Haber"), QRect(haber, 3440, amount, 260), bold, right));
    h.add(line(QStringLiteral("Line10"), QLine(0, 3760, width, 3760), 15));

    Section& d = r.detail;
    d.height = 260;
    d.add(field(QStringLiteral("Field34"), QStringLiteral("IdCuentaDebe"), QRect(0, 0, 1900, 260), normal, QString(), left));
    d.add(field(QStringLiteral("Field45"), QStringLiteral("IdCuentaHaber"), QRect(360, 0, 1900, 260), normal, QString(), left));
    d.add(field(QStringLiteral("Field35"), QStringLiteral("CuentaConta"), QRect(2000, 0, debe - 2100, 260), normal));
    // Debe and Haber reuse the rectangles of their headings and totals, so all three bands line
    // up.
    d.add(field(QStringLiteral("Field36"), QStringLiteral("Debe"), QRect(debe, 0, amount, 260), normal, QStringLiteral("#,##0.00"), right));
    d.add(field(QStringLiteral("Field37"), QStringLiteral("Haber"), QRect(haber, 0, amount, 260), normal, QStringLiteral("#,##0.00"), right));

    Section& rf = r.reportFooter;
    rf.height = 2100;
    // This rule spans only the two amount columns, from debe to the right margin, over the totals.
    rf.add(line(QStringLiteral("Line11"), QLine(debe, 40, width, 40), 15));
    rf.add(sum(QStringLiteral("Field38"), QStringLiteral("Debe"), QRect(debe, 80, amount, 260), bold, QStringLiteral("#,##0.00")));
    rf.add(sum(QStringLiteral("Field39"), QStringLiteral("Haber"), QRect(haber, 80, amount, 260), bold, QStringLiteral("#,##0.00")));
    struct Signature {
        const char* name;
        const char* caption;
        int x, y;
    };
    // The four blanks form two columns of two: the captions sit at x 0 and at width / 2 + 200
    // (5,960 on letter), with rows at 900 and 1,600.
    const Signature signatures[] = {{"Label9", "Solicitado por:", 0, 900},
                                    {"Label8", "Revisado por:", 0, 1600},
                                    {"Label11", "Emitido por:", width / 2 + 200, 900},
                                    {"Label10", "Vo Bo Dirección:", width / 2 + 200, 1600}};
    for (const Signature& s : signatures) {
        rf.add(label(QString::fromLatin1(s.name), QString::fromUtf8(s.caption), QRect(s.x, s.y, 1700, 260), bold));
        // Each line starts 50 twips after its 1,700-wide caption, 240 twips down, and stops 400
        // twips short of half the width. For example, the left column runs from 1,750 to 5,360 and
        // the right column from 7,710 to 11,320. Each line's name is its caption's name plus
        // "Firma", which keeps the control names distinct.
        rf.add(line(QString::fromLatin1(s.name) + QStringLiteral("Firma"), QLine(s.x + 1750, s.y + 240, s.x + width / 2 - 400, s.y + 240), 15));
    }

    Section& f = r.pageFooter;
    f.height = 620;
    f.add(line(QStringLiteral("Line8"), QLine(0, 40, width, 40), 15));
    f.add(image(QStringLiteral("Image1"), QRect(0, 100, 480, 480), reports::footerPicture()));
    f.add(label(QStringLiteral("Label13"), reports::footerText(), QRect(560, 100, 5000, 240), small));
    f.add(field(QStringLiteral("Field13"), QStringLiteral("REPORTDATE"), QRect(560, 350, 4000, 240), small, QStringLiteral("dd-MMM-yyyy   HH:MM:SS")));
    f.add(label(QStringLiteral("lUsuario"), ctx.userId, QRect(4700, 350, 2500, 240), small));
    f.add(label(QStringLiteral("Label15"), QStringLiteral("PAGINA:"), QRect(width - 3000, 100, 900, 240), small, right));
    f.add(pageNumber(QStringLiteral("Field11"), QRect(width - 2050, 100, 600, 240), small, centre));
    f.add(label(QStringLiteral("Label16"), QStringLiteral("DE:"), QRect(width - 1400, 100, 500, 240), small, right));
    f.add(pageCount(QStringLiteral("Field12"), QRect(width - 850, 100, 600, 240), small, centre));
    // At format time the print-time field takes the company clock's current time, in the field's
    // own format, but only when the data left the field empty.
    f.onFormat = [](SectionEvent& e) {
        if (ControlInstance* at = e.control(QStringLiteral("Field13")); at && at->text.isEmpty())
            at->text = formatValue(cdb::clockNow(), at->def->format);
    };
    // The rows are attached last, to the finished layout, so the caller gets a report ready to
    // preview.
    reports::fillFromContext(r, command);
    return r;
}
