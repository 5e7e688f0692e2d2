/*
 * Designs and runs the movement detail report. arDetalleMovimientos lays out the heading, the
 * column captions, alternating detail lines, a page footer and a total. previewDetalleMovimientos
 * fills the report from the context and the selector's headings, then opens a preview with an
 * Excel tool. exportDetalleMovimientos lays the report out again for a workbook. A hidden Exported
 * label in the report header carries the mode, and onPageStart reads it on each page.
 */
#include "reports/arDetalleMovimientos.h"

#include "widgets/messages.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/xlsxwriter.h"
#include "reportparts/reportparts.h"

#include <QPointer>

namespace reports {

using namespace rpt;

namespace {

constexpr int kWidth = 14400; // the detail line: 10 inches

struct Column {
    int left, width;
};
// date, number, payee, value, remarks
constexpr Column kColumns[] = {{0, 1500}, {1600, 1300}, {3100, 4300}, {7500, 1750}, {9450, 4950}};

// Places a cell in column 0 to 4 of kColumns. The last column ends exactly at kWidth: 9450 + 4950
// = 14400.
QRect at(int column, int top, int height) { return QRect(kColumns[column].left, top, kColumns[column].width, height); }

bool exported(const Report& r)
{
    const Control* flag = r.control(QStringLiteral("Exported"));
    // Any text other than "0" counts as exported, an empty text included. A report without this
    // control is not exported.
    return flag && flag->text != u"0";
}

} // namespace

Report arDetalleMovimientos()
{
    const QFont caption = font(QStringLiteral("Arial"), 9, true);
    const QFont text = font(QStringLiteral("Arial"), 9);
    const QFont small = font(QStringLiteral("Arial"), 7.5);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;

    Report r;
    r.name = QStringLiteral("arDetalleMovimientos");
    r.caption = QStringLiteral("Detalle de Movimientos");
    r.page.size = QPageSize::Letter;
    r.page.landscape = true;
    r.page.left = r.page.right = r.page.top = r.page.bottom = 720;

    Section& rh = r.reportHeader;
    rh.height = 1700;
    rh.add(image(QStringLiteral("LogCorp"), {0, 0, 1400, 1000}));
    rh.add(label(QStringLiteral("NomCorp"), QString(), {1500, 0, 11400, 380}, font(QStringLiteral("Arial"), 14, true), centre));
    rh.add(label(QStringLiteral("lLinea1"), QString(), {1500, 440, 11400, 300}, font(QStringLiteral("Arial"), 11, true), centre));
    rh.add(label(QStringLiteral("lLinea2"), QString(), {1500, 760, 11400, 280}, text, centre));
    rh.add(label(QStringLiteral("lLinea3"), QString(), {1500, 1040, 11400, 280}, text, centre));
    rh.add(label(QStringLiteral("lLinea4"), QString(), {1500, 1320, 11400, 280}, text, centre));
    // Hidden flag that reads "0" while previewing; the export copy sets it to "1".
    Control& flag = rh.add(label(QStringLiteral("Exported"), QStringLiteral("0"), {13400, 0, 1000, 280}, text));
    flag.visible = false;

    Section& ph = r.pageHeader;
    ph.height = 420;
    const char* captions[] = {"Fecha", "Numero", "A Nombre de:", "Valor", "Observaciones"};
    for (int i = 0; i < 5; ++i)
        ph.add(label(QStringLiteral("Label%1").arg(i + 1), QString::fromUtf8(captions[i]), at(i, 60, 280), caption,
                     i == 1 || i == 3 ? right : Qt::AlignLeft | Qt::AlignVCenter));
    ph.add(line(QStringLiteral("Line1"), QLine(0, 390, kWidth, 390), 20));

    // the rows come from the data control (dcRepo: the report's data)
    r.detail.height = 270;
    r.detail.add(field(QStringLiteral("Field14"), QStringLiteral("Fecha"), at(0, 0, 270), text, QStringLiteral("dd-mmm-yyyy")));
    r.detail.add(field(QStringLiteral("Field15"), QStringLiteral("Numero"), at(1, 0, 270), text, QString(), right));
    r.detail.add(field(QStringLiteral("Field16"), QStringLiteral("NombreChequeCuenta"), at(2, 0, 270), text));
    r.detail.add(field(QStringLiteral("Field17"), QStringLiteral("Valor"), at(3, 0, 270), text, QStringLiteral("#,##0.00"), right));
    r.detail.add(field(QStringLiteral("Field18"), QStringLiteral("Observaciones"), at(4, 0, 270), text));
    r.detail.onFormat = [](SectionEvent& e) {
        // white and silver lines, starting with white
        e.backColor = e.detailNumber % 2 == 0 ? QColor(Qt::white) : QColor(192, 192, 192);
    };

    Section& pf = r.pageFooter;
    pf.height = 560;
    pf.add(line(QStringLiteral("Line5"), QLine(0, 40, kWidth, 40)));
    pf.add(image(QStringLiteral("Image1"), {0, 110, 500, 400}, footerPicture()));
    pf.add(label(QStringLiteral("Label11"), footerText(), {560, 200, 3600, 240}, small));
    pf.add(label(QStringLiteral("Label15"), QStringLiteral("PAGINA:"), {5400, 200, 800, 240}, small, right));
    pf.add(pageNumber(QStringLiteral("Field11"), {6260, 200, 600, 240}, small));
    pf.add(label(QStringLiteral("Label16"), QStringLiteral("DE:"), {6860, 200, 400, 240}, small, right));
    pf.add(pageCount(QStringLiteral("Field12"), {7320, 200, 600, 240}, small));
    pf.add(field(QStringLiteral("Field13"), QStringLiteral("REPORTDATE"), {8600, 200, 3000, 240}, small, QStringLiteral("dd-MMM-yyyy   HH:MM:SS")));
    pf.add(label(QStringLiteral("lUsuario"), QString(), {11800, 200, 2600, 240}, small, right));

    Section& rf = r.reportFooter;
    rf.height = 560;
    rf.add(line(QStringLiteral("Line6"), QLine(0, 40, kWidth, 40)));
    // TOTAL fills the payee column, right-aligned, so it reads next to the sum in the value
    // column.
    rf.add(label(QStringLiteral("Label17"), QStringLiteral("TOTAL:"), {kColumns[2].left, 110, kColumns[2].width, 280}, caption, right));
    // Adds up the Valor field of every detail line.
    rf.add(sum(QStringLiteral("Field19"), QStringLiteral("Valor"), at(3, 110, 280), caption, QStringLiteral("#,##0.00")));
    // A rule under the total that spans only the value column, from 7500 to 9250.
    rf.add(line(QStringLiteral("Line7"), QLine(kColumns[3].left, 430, kColumns[3].left + kColumns[3].width, 430)));

    // an exported report keeps the column captions on its first page only
    r.onPageStart = [](PageEvent& e) { e.report.pageHeader.visible = !(exported(e.report) && e.pageNumber > 1); };
    return r;
}

QWidget* previewDetalleMovimientos(const QString& command, const DetalleHeadings& headings)
{
    Report r = arDetalleMovimientos();
    // fillFromContext sets the data, company name, logo and user first. The four heading lines are
    // then written straight into controls that arDetalleMovimientos creates.
    fillFromContext(r, command);
    r.control(QStringLiteral("lLinea1"))->text = headings.line1;
    r.control(QStringLiteral("lLinea2"))->text = headings.line2;
    r.control(QStringLiteral("lLinea3"))->text = headings.line3;
    r.control(QStringLiteral("lLinea4"))->text = headings.line4;
    // A null preview means the data could not be read; the caller then gets null, and no tool is
    // added.
    ReportPreview* w = ReportPreview::preview(r, 135);
    if (!w)
        return nullptr;
    // The tool captures the filled report by value, headings included, and lays out a fresh copy
    // each time it is pressed.
    w->addTool(QStringLiteral("Excel"), [w, r] { exportDetalleMovimientos(w, r); });
    return w;
}

void exportDetalleMovimientos(QWidget* preview, const Report& report)
{
    // Guarded pointer, checked again after the save dialog, because the preview may be destroyed
    // while that dialog runs.
    QPointer<ReportPreview> w = qobject_cast<ReportPreview*>(preview);
    if (!w)
        return;
    Report r = report;
    // Only the page header stays. With Exported at "1" it shows on the first page only, so the
    // workbook gets one caption row above the movement lines.
    r.reportHeader.visible = false;
    r.reportFooter.visible = false;
    r.pageFooter.visible = false;
    r.control(QStringLiteral("Exported"))->text = QStringLiteral("1");
    // If generate fails, no name is asked for and nothing is written, but the preview still closes
    // below.
    if (w->generate(r)) {
        const QString name = saveFileName(QStringLiteral("Exportar a Excel"), QStringLiteral("Archivo de Excel (*.xlsx)"),
                                          QStringLiteral("Detalle de Movimientos"));
        if (!name.isEmpty() && w) {
            const QString path = xlsx::withXlsxExtension(name);
            if (w->exportSpreadsheetTo(path))
                openWithDesktop(path);
        }
    }
    // The preview closes in every outcome, since after generate it holds the export layout.
    if (w)
        w->close();
}

} // namespace reports
