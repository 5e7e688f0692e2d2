/*
 * Builds the bank reconciliation report in code with the rpt layout helpers, with all positions
 * and sizes in twips. arConciliacionDetalle lays out the summary sub-report, and arConciliacion
 * lays out the main report. At start, the main report's event builds a fresh sub-report, feeds it
 * the rows of the command stored in the hidden rSql label, and swaps its amount formats for ones
 * carrying the sign stored in Signo. reconciliationReport must therefore set rSql and Signo before
 * the report starts; it also fills the caption labels and reads the document rows.
 * printReconciliation first reads the currency sign from the database, then hands the filled
 * report to the preview window.
 */
#include "reconciliation/arConciliacion.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/values.h"
#include "platform/report/reportpreview.h"
#include "reportparts/reportparts.h"

using namespace rpt;

namespace {

// Portrait letter: 12,240 twips wide, a quarter inch on each side.
constexpr int kWidth = 12240 - 2 * 360;
// The sub-report: a label column of 60 % and the amount column beside it.
constexpr int kSubWidth = 9360, kLabelColumn = 5760, kAmountColumn = 1890;
// The design-time amount format shows negatives in parentheses; at report start the sub-report's
// three amount fields get the signed format instead.
const QString kDesignAmount = QStringLiteral("#,##0.00;(#,##0.00)");

// The columns of the document list: caption label, field, column, left and width, format.
struct Column {
    const char* label;
    const char* caption;
    const char* field;
    const char* source;
    int x, width;
    const char* format;
    Qt::Alignment align;
};
// Each entry makes a bold caption in the group header and a field in the detail at the same x and
// width, so captions line up over their data. The last column runs from 8300 to the printable
// edge: kWidth is 12240 - 720 = 11520, so its width is 11520 - 8300 = 3220 twips.
const Column kColumns[] = {
    {"Label18", "Fecha", "Field19", "Fecha", 0, 1300, "dd-mmm-yyyy", Qt::AlignLeft},
    {"Label19", "Numero", "Field20", "Numero", 1400, 1300, "", Qt::AlignLeft},
    {"Label20", "Valor", "fTotal", "Total", 2800, 1900, "#,##0.00", Qt::AlignRight},
    {"Label21", "a Nombre de:", "Field22", "NombreChequeCuenta", 4900, 3300, "", Qt::AlignLeft},
    {"Label22", "Observaciones", "Field23", "Observaciones", 8300, kWidth - 8300, "", Qt::AlignLeft},
};

} // namespace

// Quotes the sign so the format prints it as literal text: for "$" it yields "\"$\" ##,##0.00",
// which shows 1234.5 as $ 1,234.50.
QString signedAmountFormat(const QString& sign) { return QStringLiteral("\"") + sign + QStringLiteral("\" ##,##0.00"); }

// Returns a new report on each call. arConciliacion uses one as the design placeholder, and its
// start event makes another to fill, so the placeholder never receives data or signed formats.
std::shared_ptr<Report> arConciliacionDetalle()
{
    auto r = std::make_shared<Report>();
    r->name = QStringLiteral("arConciliacionDetalle");
    r->page.top = r->page.bottom = 720;
    r->page.left = r->page.right = 360;
    const QFont normal = font(QStringLiteral("Arial"), 10);
    const QFont bold = font(QStringLiteral("Arial"), 10, true);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    r->reportHeader.height = 420;
    r->reportHeader.add(label(QStringLiteral("Label1"), QStringLiteral("Saldo final segun estado de cuenta:"), QRect(0, 40, kLabelColumn, 300), bold));
    r->reportHeader.add(field(QStringLiteral("fSaldoInicial"), QStringLiteral("SaldoInicial"), QRect(kLabelColumn, 40, kAmountColumn, 300), bold,
                              kDesignAmount, right));
    // The rule under the header spans the label and amount columns, 5760 + 1890 = 7650 twips, the
    // same as the rule in the footer.
    r->reportHeader.add(line(QStringLiteral("Line1"), QLine(0, 380, kLabelColumn + kAmountColumn, 380)));
    // The sub-report prints no page header or footer of its own.
    r->pageHeader.height = 0;
    r->pageFooter.height = 0;

    r->detail.height = 280;
    // Each document line is indented 240 twips inside the label column, and the width is reduced
    // by the same amount so it still ends where the amount column starts.
    r->detail.add(field(QStringLiteral("Field3"), QStringLiteral("Documento"), QRect(240, 0, kLabelColumn - 240, 280), normal));
    r->detail.add(field(QStringLiteral("fTotal"), QStringLiteral("Total"), QRect(kLabelColumn, 0, kAmountColumn, 280), normal, kDesignAmount, right));

    r->reportFooter.height = 420;
    r->reportFooter.add(line(QStringLiteral("Line2"), QLine(0, 40, kLabelColumn + kAmountColumn, 40)));
    r->reportFooter.add(label(QStringLiteral("Label2"), QStringLiteral("Saldo Igual a Contabilidad:"), QRect(0, 80, kLabelColumn, 300), bold));
    r->reportFooter.add(field(QStringLiteral("fSaldoFinal"), QStringLiteral("SaldoFinal"), QRect(kLabelColumn, 80, kAmountColumn, 300), bold,
                              kDesignAmount, right));
    return r;
}

Report arConciliacion()
{
    Report r;
    r.name = QStringLiteral("arConciliacion");
    r.caption = QStringLiteral("Conciliacion Bancaria");
    const QFont title = font(QStringLiteral("Arial"), 14, true);
    const QFont heading = font(QStringLiteral("Arial"), 11, true);
    const QFont normal = font(QStringLiteral("Arial"), 9);
    const QFont bold = font(QStringLiteral("Arial"), 9, true);
    const QFont small = font(QStringLiteral("Arial"), 8);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    // report header: logo, company, the three caption lines, the summary
    Section& rh = r.reportHeader;
    rh.height = 1900;
    rh.add(reports::companyLogo(QStringLiteral("LogCorp"), QRect(0, 0, 1300, 1000)));
    rh.add(label(QStringLiteral("NomCorp"), QString(), QRect(1450, 0, kWidth - 1450, 420), title));
    rh.add(label(QStringLiteral("lLinea1"), QString(), QRect(1450, 440, kWidth - 1450, 320), heading));
    rh.add(label(QStringLiteral("lLinea2"), QString(), QRect(1450, 760, kWidth - 1450, 280), normal));
    rh.add(label(QStringLiteral("lLinea3"), QString(), QRect(1450, 1040, kWidth - 1450, 280), normal));
    // rSql and Signo are hidden carriers: reconciliationReport writes the sub-report's command and
    // the currency sign into their text, and the start event reads them back.
    Control& command = rh.add(label(QStringLiteral("rSql"), QString(), QRect(0, 1100, 1300, 200), small));
    command.visible = false;
    Control& sign = rh.add(label(QStringLiteral("Signo"), QString(), QRect(0, 1300, 1300, 200), small));
    sign.visible = false;
    // Centred in the printable width: (11520 - 9360) / 2 = 1080 twips from the left. The report it
    // holds here is replaced at report start.
    rh.add(subReport(QStringLiteral("srConcilia"), QRect((kWidth - kSubWidth) / 2, 1420, kSubWidth, 400), arConciliacionDetalle()));

    Section& ph = r.pageHeader;
    ph.height = 460;
    Control& head = ph.add(label(QStringLiteral("Label17"), QStringLiteral("Detalle de Documentos No Conciliados"), QRect(0, 60, kWidth, 340), heading,
                                 Qt::AlignCenter));
    head.backColor = QColor(224, 224, 224);

    // Detail rows are grouped by the Documento field; the group header repeats the document kind
    // and the column captions, and the footer sums Total for that kind.
    Group& g = r.addGroup(QStringLiteral("Documento"), QStringLiteral("ghDocumentos"), QStringLiteral("gfDocumentos"));
    g.header.height = 620;
    g.header.add(field(QStringLiteral("Field18"), QStringLiteral("Documento"), QRect(0, 40, kWidth, 280), bold));
    for (const Column& c : kColumns)
        g.header.add(label(QString::fromLatin1(c.label), QString::fromUtf8(c.caption), QRect(c.x, 330, c.width, 240), bold,
                           c.align | Qt::AlignVCenter));
    g.header.add(line(QStringLiteral("Line5"), QLine(0, 590, kWidth, 590)));

    r.detail.height = 260;
    for (const Column& c : kColumns)
        r.detail.add(field(QString::fromLatin1(c.field), QString::fromLatin1(c.source), QRect(c.x, 0, c.width, 260), normal,
                           QString::fromLatin1(c.format), c.align | Qt::AlignVCenter));
    // rows alternate grey and white across the whole report, grey first
    r.detail.onFormat = [](SectionEvent& e) { e.backColor = e.detailNumber % 2 == 0 ? QColor(224, 224, 224) : QColor(Qt::white); };

    g.footer.height = 420;
    g.footer.add(label(QStringLiteral("Label23"), QStringLiteral("Total:"), QRect(1400, 60, 1300, 260), bold, right));
    // Sums the Total field over the group's rows; reconciliationReport replaces this format with
    // the signed one.
    g.footer.add(sum(QStringLiteral("ftTotal"), QStringLiteral("Total"), QRect(2800, 60, 1900, 260), bold, QStringLiteral("#,##0.00"), right));
    g.footer.add(line(QStringLiteral("Line6"), QLine(2800, 40, 4700, 40)));

    Section& pf = r.pageFooter;
    pf.height = 620;
    pf.add(line(QStringLiteral("Line4"), QLine(0, 40, kWidth, 40)));
    pf.add(image(QStringLiteral("Image2"), QRect(0, 100, 440, 440), reports::footerPicture()));
    pf.add(label(QStringLiteral("Label12"), reports::footerText(), QRect(520, 100, 4200, 240), small));
    pf.add(label(QStringLiteral("Label15"), QStringLiteral("PAGINA:"), QRect(8200, 100, 900, 240), small, right));
    pf.add(pageNumber(QStringLiteral("Field14"), QRect(9150, 100, 600, 240), small));
    pf.add(label(QStringLiteral("Label16"), QStringLiteral("DE:"), QRect(9750, 100, 500, 240), small, right));
    pf.add(pageCount(QStringLiteral("Field12"), QRect(10300, 100, 600, 240), small));
    pf.add(field(QStringLiteral("Field17"), QStringLiteral("REPORTDATE"), QRect(520, 340, 4200, 240), small, QStringLiteral("dd-MMM-yyyy   HH:MM:SS")));
    pf.add(label(QStringLiteral("lUsuario"), QString(), QRect(8200, 340, kWidth - 8200, 240), small, right));

    r.page.size = QPageSize::Letter;
    r.page.landscape = false;
    // The sub-report's data is read here, when the report starts, from the command text left in
    // rSql, using the connection string in the application context at that moment.
    r.onReportStart = [](Report& rep) {
        rep.page.top = rep.page.bottom = 720;
        rep.page.left = rep.page.right = 360;
        const AppContext& ctx = appContext();
        auto detail = arConciliacionDetalle();
        detail->data = reports::commandRows(ctx.connectionString, rep.control(QStringLiteral("rSql"))->text);
        const QString format = signedAmountFormat(rep.control(QStringLiteral("Signo"))->text);
        // Only these three amount fields of the sub-report receive the sign; each lookup expects
        // the name to exist in the detail design.
        for (const char* name : {"fSaldoInicial", "fTotal", "fSaldoFinal"})
            detail->control(QString::fromLatin1(name))->format = format;
        // Replacing the report held by the sub-report control means the placeholder built in
        // arConciliacion is never the one printed.
        rep.control(QStringLiteral("srConcilia"))->subReport = detail;
    };
    return r;
}

// Both commands use sqlKey(key): option '05' for the summary, stored as text and run at report
// start, and option '07' for the document rows, run here.
Report reconciliationReport(const QString& key, const QString& bank, const QString& account, const QString& currency, const QString& period,
                            const QString& state, const QString& sign)
{
    const AppContext& ctx = appContext();
    Report r = arConciliacion();
    r.control(QStringLiteral("rSql"))->text = QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='05', @IdConciliacion=") + sqlKey(key);
    r.control(QStringLiteral("Signo"))->text = sign;
    r.control(QStringLiteral("NomCorp"))->text = ctx.corporateName;
    r.control(QStringLiteral("lUsuario"))->text = ctx.userId;
    const QString format = signedAmountFormat(sign);
    // The document list's Total field and the group sum carry the sign as well; the sub-report's
    // fields get it at report start.
    r.control(QStringLiteral("fTotal"))->format = format;
    r.control(QStringLiteral("ftTotal"))->format = format;
    r.control(QStringLiteral("lLinea1"))->text = QStringLiteral("Conciliacion Bancaria");
    r.control(QStringLiteral("lLinea2"))->text =
        QStringLiteral("Banco: ") + bank + QStringLiteral("  Cuenta: ") + account + QStringLiteral("  Moneda: ") + currency;
    r.control(QStringLiteral("lLinea3"))->text = QStringLiteral("Periodo: ") + period + QStringLiteral("  Estado: ") + state;
    r.data = reports::commandRows(ctx.connectionString, QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='07', @IdConciliacion=") + sqlKey(key));
    return r;
}

ReportPreview* printReconciliation(const QString& key, const QString& bank, const QString& account, const QString& currency, const QString& period,
                                   const QString& state)
{
    // Option '06' yields the reconciliation's currency sign. If the command fails, null is
    // returned and no report is built; if it returns no row, the sign is left empty.
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='06', @IdConciliacion=") + sqlKey(key));
    if (!rs)
        return nullptr;
    const QString sign = rs.eof() ? QString() : rs.text(u"Signo");
    // The record set is closed before the report is built and runs its own commands.
    rs.close();
    return ReportPreview::preview(reconciliationReport(key, bank, account, currency, period, state, sign));
}
