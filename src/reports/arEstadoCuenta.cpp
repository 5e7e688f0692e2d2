/*
 * Builds the account statement report and its preview. arEstadoCuenta lays out a page header that
 * repeats the company heading and column captions, seven detail columns drawn from one table, and
 * a page footer. It then hands the report its data command through fillFromContext.
 * previewEstadoCuenta adds an Excel tool that lays out a copy without the page footer and with the
 * header on the first page only, then saves and opens the workbook. A hidden Exported label in the
 * page header carries that mode to onPageStart.
 */
#include "reports/arEstadoCuenta.h"
#include "companydb/clock.h"

#include "base/appcontext.h"
#include "widgets/messages.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/xlsxwriter.h"
#include "reportparts/reportparts.h"

#include <QPointer>

using namespace rpt;

namespace {

// The columns of the detail line, in twips from the left margin; the line is 10 inches wide.
struct Column {
    const char* caption;
    const char* label;
    const char* field;
    const char* source;
    int x, width;
    const char* format;
    Qt::Alignment align;
};
// Each entry drives both a caption in the page header and a field in the detail line, so adding a
// column takes one entry here. The last column ends at kWidth: 12800 + 1600 = 14400.
const Column kColumns[] = {
    {"Fecha", "Label1", "Field23", "Fecha", 0, 1300, "dd-mmm-yyyy", Qt::AlignLeft},
    {"Numero", "Label2", "Field24", "Numero", 1350, 1400, "", Qt::AlignLeft},
    {"Transacción", "Label3", "Field25", "Transaccion", 2800, 2200, "", Qt::AlignLeft},
    {"A Nombre de:", "Label4", "Field26", "NombreChequeCuenta", 5050, 4500, "", Qt::AlignLeft},
    {"Creditos", "Label5", "Field27", "Creditos", 9600, 1550, "#,##0.00", Qt::AlignRight},
    {"Debitos", "Label6", "Field28", "Debitos", 11200, 1550, "#,##0.00", Qt::AlignRight},
    {"Saldo", "Label7", "Field29", "Saldo", 12800, 1600, "#,##0.00", Qt::AlignRight},
};
constexpr int kWidth = 14400;

bool exported(const Report& r)
{
    const Control* flag = r.control(QStringLiteral("Exported"));
    // Only the exact text "1" counts as exported.
    return flag && flag->text == u"1";
}

} // namespace

Report arEstadoCuenta(const QString& command, const QString& rangeText, const QString& accountText)
{
    const AppContext& ctx = appContext();
    Report r;
    r.name = QStringLiteral("arEstadoCuenta");
    r.caption = QStringLiteral("Estado de Cuenta");
    // The page size is not set, so it stays at the Report default.
    r.page.landscape = true;
    r.page.left = r.page.right = r.page.top = r.page.bottom = 720;

    const QFont title = font(QStringLiteral("Arial"), 14, true);
    const QFont heading = font(QStringLiteral("Arial"), 11, true);
    const QFont normal = font(QStringLiteral("Arial"), 9);
    const QFont bold = font(QStringLiteral("Arial"), 9, true);
    const QFont small = font(QStringLiteral("Arial"), 8);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;

    Section& h = r.pageHeader;
    h.height = 1760;
    h.add(reports::companyLogo(QStringLiteral("LogCorp"), QRect(0, 0, 1500, 1100)));
    // The name and user are set here from the context. fillFromContext later writes the same
    // values into NomCorp and lUsuario and sets LogCorp's picture.
    h.add(label(QStringLiteral("NomCorp"), ctx.corporateName, QRect(1600, 0, kWidth - 3200, 380), title, centre));
    h.add(label(QStringLiteral("lReporte"), QStringLiteral("ESTADO DE CUENTA"), QRect(1600, 400, kWidth - 3200, 300), heading, centre));
    h.add(label(QStringLiteral("lRangos"), rangeText, QRect(1600, 720, kWidth - 3200, 260), normal, centre));
    h.add(label(QStringLiteral("lTipo"), accountText, QRect(1600, 990, kWidth - 3200, 260), bold, centre));
    // Each caption takes its column's alignment, so it sits over the values below.
    for (const Column& c : kColumns)
        h.add(label(QString::fromLatin1(c.label), QString::fromUtf8(c.caption), QRect(c.x, 1400, c.width, 260), bold, c.align | Qt::AlignVCenter));
    h.add(line(QStringLiteral("Line1"), QLine(0, 1690, kWidth, 1690), 20));
    // Because the flag sits in the page header, it is part of every page's layout; the Excel copy
    // sets it to "1".
    Control flag = label(QStringLiteral("Exported"), QStringLiteral("0"), QRect(kWidth - 400, 0, 400, 200), small);
    flag.visible = false;
    h.add(flag);

    Section& d = r.detail;
    d.height = 250;
    for (const Column& c : kColumns)
        d.add(field(QString::fromLatin1(c.field), QString::fromLatin1(c.source), QRect(c.x, 0, c.width, 250), small, QString::fromLatin1(c.format),
                    c.align | Qt::AlignVCenter));
    // white and silver by turns, from white
    d.onFormat = [](SectionEvent& e) { e.backColor = e.detailNumber % 2 == 0 ? QColor(Qt::white) : QColor(192, 192, 192); };

    Section& f = r.pageFooter;
    f.height = 620;
    f.add(line(QStringLiteral("Line8"), QLine(0, 40, kWidth, 40), 15));
    f.add(image(QStringLiteral("Image1"), QRect(0, 100, 480, 480), reports::footerPicture()));
    f.add(label(QStringLiteral("Label20"), reports::footerText(), QRect(560, 100, 5000, 240), small));
    f.add(field(QStringLiteral("Field22"), QStringLiteral("REPORTDATE"), QRect(560, 350, 4000, 240), small, QStringLiteral("dd-MMM-yyyy   HH:MM:SS")));
    f.add(label(QStringLiteral("lUsuario"), ctx.userId, QRect(4700, 350, 2500, 240), small));
    f.add(label(QStringLiteral("Label21"), QStringLiteral("PAGINA:"), QRect(kWidth - 3000, 100, 900, 240), small, Qt::AlignRight | Qt::AlignVCenter));
    f.add(pageNumber(QStringLiteral("Field20"), QRect(kWidth - 2050, 100, 600, 240), small, centre));
    f.add(label(QStringLiteral("Label22"), QStringLiteral("DE:"), QRect(kWidth - 1400, 100, 500, 240), small, Qt::AlignRight | Qt::AlignVCenter));
    f.add(pageCount(QStringLiteral("Field21"), QRect(kWidth - 850, 100, 600, 240), small, centre));
    // a statement without movements has no row to take the server's clock from
    f.onFormat = [](SectionEvent& e) {
        // A date the data left empty is filled from cdb::clockNow, in the field's own format.
        if (ControlInstance* at = e.control(QStringLiteral("Field22")); at && at->text.isEmpty())
            at->text = formatValue(cdb::clockNow(), at->def->format);
    };

    // once laid out for a spreadsheet, the captions head the first page only
    r.onPageStart = [](PageEvent& e) { e.report.pageHeader.visible = !(exported(e.report) && e.pageNumber > 1); };
    // This call comes last, so the data, name, logo and user land on controls that already exist;
    // fillFromContext skips any control it cannot find.
    reports::fillFromContext(r, command);
    return r;
}

ReportPreview* previewEstadoCuenta(const Report& report)
{
    ReportPreview* preview = ReportPreview::preview(report, 135);
    if (!preview)
        return nullptr;
    // The tool checks this guarded pointer on entry and again after the save dialog, so a preview
    // that is already gone is never touched.
    QPointer<ReportPreview> p = preview;
    preview->addTool(QStringLiteral("Excel"), [p, report] {
        if (!p)
            return;
        // The export works on a copy, so the report captured by the tool stays as previewed and
        // each press starts from it.
        Report sheet = report;
        // Only the page footer is dropped. The page header, with the heading and captions, stays,
        // and onPageStart hides it from page 2 on.
        sheet.pageFooter.visible = false;
        sheet.control(QStringLiteral("Exported"))->text = QStringLiteral("1");
        if (p->generate(sheet)) {
            const QString chosen = saveFileName(QStringLiteral("Exportar a Excel"), QStringLiteral("Archivo de Excel (*.xlsx)"),
                                                QStringLiteral("Estado de Cuenta"));
            if (!chosen.isEmpty() && p) {
                const QString path = xlsx::withXlsxExtension(chosen);
                if (p->exportSpreadsheetTo(path))
                    openWithDesktop(path);
            }
        }
        // The preview closes whether the export succeeded, failed or was cancelled.
        if (p)
            p->close();
    });
    return preview;
}
