/*
 * Builds the pending-movements layout, grouped on IdTabla. Each group opens with a header that
 * shows the movement and the captions of its journal lines, followed by the lines as detail rows
 * and a footer that sums debit and credit. Every position comes from the Column tables through
 * at(), so captions, values and sums share one set of rectangles. previewMovimientosP builds this
 * layout, fills it from the fixed data call and opens the preview.
 */
#include "reports/arMovimientosP.h"

#include "base/appcontext.h"
#include "base/values.h"
#include "platform/report/reportpreview.h"
#include "reportparts/reportparts.h"

namespace reports {

using namespace rpt;

namespace {

// Letter paper is 12,240 twips wide; 360-twip margins on both sides leave 11,520, and the last
// movement column ends exactly there (10,250 + 1,270).
constexpr int kWidth = 11520; // 8 inches between the margins

// The movement's columns, left to right: left edge and width.
struct Column {
    int left, width;
};
// Eight columns, indexed in the same order as the captions, data names and formats below; each
// column starts 50 twips after the previous one ends, for example 0 + 2,350 is followed by 2,400.
constexpr Column kMovement[] = {{0, 2350}, {2400, 1500}, {3950, 700}, {4700, 1850}, {6600, 1100}, {7800, 1000}, {8850, 1350}, {10250, 1270}};
// The journal lines' columns: account code, account name, cost centre, debit, credit.
constexpr Column kCode{1440, 1250}, kName{2750, 2650}, kCentre{5450, 3350}, kDebe{8880, 1300}, kHaber{10220, 1300};

// Turns a column into a rectangle at the given top and height, so each column's left edge and
// width are written only once.
QRect at(const Column& c, int top, int height) { return QRect(c.left, top, c.width, height); }

} // namespace

Report arMovimientosP()
{
    const QFont caption = font(QStringLiteral("Arial"), 8, true);
    const QFont text = font(QStringLiteral("Arial"), 8);
    const QFont small = font(QStringLiteral("Arial"), 7.5);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;

    Report r;
    r.name = QStringLiteral("arMovimientosP");
    r.caption = QStringLiteral("Movimientos Bancarios Pendientes de Aplicar");
    r.page.size = QPageSize::Letter;
    r.page.landscape = false;
    r.page.left = r.page.right = r.page.top = r.page.bottom = 360;

    // the report header and footer are empty
    r.reportHeader.height = 0;
    r.reportFooter.height = 0;

    Section& ph = r.pageHeader;
    ph.height = 1420;
    ph.add(image(QStringLiteral("LogCorp"), {0, 0, 1300, 950}));
    ph.add(label(QStringLiteral("NomCorp"), QString(), {1440, 60, 8640, 360}, font(QStringLiteral("Arial"), 13, true), centre));
    ph.add(label(QStringLiteral("lReporte"), QStringLiteral("DETALLE DE MOVIMIENTOS BANCARIOS PENDIENTES DE APLICAR"), {1440, 470, 8640, 280},
                 font(QStringLiteral("Arial"), 9, true), centre));
    // Both range labels occupy the same rectangle and are added hidden, so the band under the
    // title stays empty unless one of them is made visible.
    Control& rango = ph.add(label(QStringLiteral("lRango"), QStringLiteral("AL:"), {1440, 760, 8640, 240}, text, centre));
    rango.visible = false;
    Control& rango2 = ph.add(label(QStringLiteral("lRango2"), QStringLiteral("DATOS EXPRESADOS EN MONEDA LOCAL"), {1440, 760, 8640, 240}, text, centre));
    rango2.visible = false;
    const char* captions[] = {"Banco", "Cuenta", "Moneda", "Transaccion", "Numero", "Fecha", "Monto", "Tasa Conta"};
    // Index 4 (Numero) and indexes 6 and 7 (the amounts) are right-aligned, the same test the
    // group header's fields use, so each caption sits over its value.
    for (int i = 0; i < 8; ++i)
        ph.add(label(QStringLiteral("Label%1").arg(i + 1), QString::fromLatin1(captions[i]), at(kMovement[i], 1080, 260), caption,
                     i == 4 || i >= 6 ? right : Qt::AlignLeft | Qt::AlignVCenter));
    ph.add(line(QStringLiteral("Line1"), QLine(0, 1370, kWidth, 1370), 20));

    // a block per movement
    Group& g = r.addGroup(QStringLiteral("IdTabla"), QStringLiteral("ghMov"), QStringLiteral("gfMov"));
    g.header.height = 620;
    const char* columns[] = {"Banco", "Cuenta", "IdMoneda", "Descripcion", "Numero", "Fecha", "Valor", "TasaConta"};
    // An empty format prints the value as it was read; the date gets its pattern, the amount two
    // decimals and the rate four.
    const char* formats[] = {"", "", "", "", "", "dd-mmm-yy", "#,##0.00", "#,##0.0000"};
    for (int i = 0; i < 8; ++i)
        g.header.add(field(QStringLiteral("Field%1").arg(i + 1), QString::fromLatin1(columns[i]), at(kMovement[i], 60, 250), text,
                           QString::fromLatin1(formats[i]), i == 4 || i >= 6 ? right : Qt::AlignLeft | Qt::AlignVCenter));
    g.header.add(label(QStringLiteral("Label9"), QStringLiteral("Cuenta"), at(kCode, 330, 240), caption));
    g.header.add(label(QStringLiteral("Label10"), QStringLiteral("Centro Costo"), at(kCentre, 330, 240), caption));
    g.header.add(label(QStringLiteral("Label11"), QStringLiteral("Debe"), at(kDebe, 330, 240), caption, right));
    g.header.add(label(QStringLiteral("Label12"), QStringLiteral("Haber"), at(kHaber, 330, 240), caption, right));
    g.header.add(line(QStringLiteral("Line2"), QLine(kCode.left, 590, kWidth, 590)));

    // its journal lines; the rows come from the data control (dcRepo: the report's data)
    r.detail.height = 230;
    r.detail.add(field(QStringLiteral("fCuenta"), QStringLiteral("IdCuenta"), at(kCode, 0, 230), small));
    r.detail.add(field(QStringLiteral("Field9"), QStringLiteral("CuentaConta"), at(kName, 0, 230), small));
    r.detail.add(field(QStringLiteral("Field10"), QStringLiteral("CCosto"), at(kCentre, 0, 230), small));
    r.detail.add(field(QStringLiteral("Field11"), QStringLiteral("Debe"), at(kDebe, 0, 230), small, QStringLiteral("#,##0.00"), right));
    r.detail.add(field(QStringLiteral("Field12"), QStringLiteral("Haber"), at(kHaber, 0, 230), small, QStringLiteral("#,##0.00"), right));
    r.detail.onFormat = [](SectionEvent& e) {
        // the account code in the company's format; a movement without lines shows none
        ControlInstance* code = e.control(QStringLiteral("fCuenta"));
        if (!code->text.isEmpty())
            code->text = formatAccount(code->text);
    };

    // the sums of the block
    g.footer.height = 400;
    // The rule covers only the debit and credit columns, from kDebe's left edge to the right
    // margin.
    g.footer.add(line(QStringLiteral("Line9"), QLine(kDebe.left, 30, kWidth, 30)));
    g.footer.add(sum(QStringLiteral("Field14"), QStringLiteral("Debe"), at(kDebe, 60, 240), caption, QStringLiteral("#,##0.00")));
    g.footer.add(sum(QStringLiteral("Field15"), QStringLiteral("Haber"), at(kHaber, 60, 240), caption, QStringLiteral("#,##0.00")));

    Section& pf = r.pageFooter;
    pf.height = 560;
    pf.add(line(QStringLiteral("Line8"), QLine(0, 40, kWidth, 40)));
    pf.add(image(QStringLiteral("Image1"), {0, 110, 500, 400}, footerPicture()));
    pf.add(label(QStringLiteral("Label20"), footerText(), {560, 200, 3300, 240}, small));
    pf.add(label(QStringLiteral("Label21"), QStringLiteral("PAGINA:"), {3950, 200, 750, 240}, small, right));
    pf.add(pageNumber(QStringLiteral("Field20"), {4760, 200, 550, 240}, small));
    pf.add(label(QStringLiteral("Label22"), QStringLiteral("DE:"), {5310, 200, 400, 240}, small, right));
    pf.add(pageCount(QStringLiteral("Field21"), {5770, 200, 550, 240}, small));
    pf.add(field(QStringLiteral("Field22"), QStringLiteral("REPORTDATE"), {6500, 200, 2900, 240}, small, QStringLiteral("dd-MMM-yyyy   HH:MM:SS")));
    pf.add(label(QStringLiteral("lUsuario"), QString(), {9500, 200, 2020, 240}, small, right));
    return r;
}

QWidget* previewMovimientosP()
{
    Report r = arMovimientosP();
    // The data call fills the report before the preview opens; the preview's widget is what the
    // caller gets back.
    fillFromContext(r, kPendingMovementsCall);
    return ReportPreview::preview(r);
}

} // namespace reports
