// The report engine on 10,000 generated movements with two journal lines each (20,000
// rows): laying out, painting the first page as the preview does, writing the PDF and
// exporting the pages to .xlsx. The PDF is kept at the path given as the first argument.
#include "bench_company.h"
#include "companydb/clock.h"
#include "base/appcontext.h"
#include "base/logos.h"
#include "platform/report/report.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportclock.h"
#include "platform/report/reportxlsx.h"
#include "reportparts/reportparts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace rpt;

static constexpr int kMovements = 10000;

// Peak resident memory of this process. On Linux ru_maxrss is in kilobytes, so dividing by 1024
// gives MiB.
static double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

static std::shared_ptr<cdb::Result> generatedRows()
{
    auto r = std::make_shared<cdb::Result>();
    r->columns = QStringList{"IdTabla", "Banco", "Cuenta", "IdMoneda", "Descripcion", "Numero", "Fecha", "Valor", "TasaConta",
                             "IdCuenta", "CuentaConta", "CCosto", "Debe", "Haber", "REPORTDATE"};
    const QDateTime now = cdb::clockNow();
    // Reserving the 20,000 rows up front keeps the timed generation free of reallocations.
    r->rows.reserve(2 * kMovements);
    for (int m = 1; m <= kMovements; ++m) {
        const double value = 100 + (m * 37 % 100000) / 100.0;
        const QDateTime day = QDate(2025, 1, 1).addDays(m % 365).startOfDay();
        for (int l = 0; l < 2; ++l)
            r->rows.push_back({m, "Banco Industrial del Norte", "001-123456-7", "GTQ", "CHEQUE", QString::number(100000 + m), day,
                               value, 1.0, l == 0 ? "1101010001" : "2101010002", l == 0 ? "Bancos Nacionales" : "Proveedores Locales",
                               "Administración", l == 0 ? value : 0.0, l == 0 ? 0.0 : value, now});
    }
    return r;
}

// The pending-movements report's shape: a block per movement, its lines, a pair of sums.
static Report movementsReport(std::shared_ptr<cdb::Result> rows)
{
    const QFont f = font("Arial", 7);
    const QFont b = font("Arial", 7, true);
    Report r;
    r.name = "arMovimientosP";
    // Quarter-inch margins, given the 1440-unit column pitch used below.
    r.page.left = r.page.right = r.page.top = r.page.bottom = 360;
    r.data = reports::resultRows(std::move(rows));
    r.pageHeader.height = 1300;
    r.pageHeader.add(image("LogCorp", {0, 0, 1400, 900}, builtInLogos()[3]));
    r.pageHeader.add(label("NomCorp", "Distribuidora La Ceiba, S.A.", {1500, 0, 8000, 300}, font("Arial", 12, true)));
    r.pageHeader.add(label("lReporte", "DETALLE DE MOVIMIENTOS BANCARIOS PENDIENTES DE APLICAR", {1500, 350, 8000, 300}, b));
    const char* captions[] = {"Banco", "Cuenta", "Moneda", "Transaccion", "Numero", "Fecha", "Monto", "Tasa Conta"};
    // Caption i starts at i * 1440 and is 1400 wide, leaving a 40-unit gap. The eighth ends at
    // 11480, inside the 11520-long rule below it.
    for (int i = 0; i < 8; ++i)
        r.pageHeader.add(label(QString("Label%1").arg(i + 1), captions[i], {i * 1440, 1000, 1400, 250}, b));
    r.pageHeader.add(line("Line1", QLine(0, 1270, 11520, 1270)));
    // Grouping on IdTabla gives one header per movement above its two lines and one footer after
    // them.
    Group& g = r.addGroup("IdTabla", "ghMov", "gfMov");
    g.header.height = 560;
    const char* cols[] = {"Banco", "Cuenta", "IdMoneda", "Descripcion", "Numero", "Fecha", "Valor", "TasaConta"};
    const char* fmts[] = {"", "", "", "", "", "dd-mmm-yy", "#,##0.00", "#,##0.0000"};
    // Fields 6 and 7, Valor and TasaConta, are right-aligned. The others are left-aligned.
    for (int i = 0; i < 8; ++i)
        g.header.add(field(QString("Field%1").arg(i + 1), cols[i], {i * 1440, 0, 1400, 250}, f, fmts[i],
                           i >= 6 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter));
    const char* lineCaptions[] = {"Cuenta", "Centro Costo", "Debe", "Haber"};
    for (int i = 0; i < 4; ++i)
        g.header.add(label(QString("Label%1").arg(9 + i), lineCaptions[i], {5760 + i * 1440, 280, 1400, 250}, b));
    g.header.add(line("Line2", QLine(5760, 550, 11520, 550)));
    r.detail.height = 250;
    r.detail.add(field("fCuenta", "IdCuenta", {1440, 0, 1400, 250}, f));
    r.detail.add(field("Field9", "CuentaConta", {2880, 0, 2800, 250}, f));
    r.detail.add(field("Field10", "CCosto", {7200, 0, 1400, 250}, f));
    r.detail.add(field("Field11", "Debe", {8640, 0, 1400, 250}, f, "#,##0.00", Qt::AlignRight | Qt::AlignVCenter));
    r.detail.add(field("Field12", "Haber", {10080, 0, 1400, 250}, f, "#,##0.00", Qt::AlignRight | Qt::AlignVCenter));
    // Reshapes the account code before it is placed: "1101010001" becomes "1" + "-" + "1" + "-" +
    // "01" + "-" + "010001", which is "1-1-01-010001".
    r.detail.onFormat = [](SectionEvent& e) {
        ControlInstance* c = e.control("fCuenta");
        c->text = c->text.left(1) + '-' + c->text.mid(1, 1) + '-' + c->text.mid(2, 2) + '-' + c->text.mid(4);
    };
    g.footer.height = 300;
    g.footer.add(line("Line9", QLine(8640, 0, 11520, 0)));
    // The footer sums cover one group, so each movement shows its own debit and credit totals.
    // With the generated rows, these two totals are equal.
    g.footer.add(sum("Field14", "Debe", {8640, 20, 1400, 250}, b, "#,##0.00"));
    g.footer.add(sum("Field15", "Haber", {10080, 20, 1400, 250}, b, "#,##0.00"));
    r.pageFooter.height = 400;
    r.pageFooter.add(line("Line8", QLine(0, 0, 11520, 0)));
    r.pageFooter.add(label("Label21", "PAGINA:", {0, 60, 800, 250}, f));
    r.pageFooter.add(pageNumber("Field20", {800, 60, 500, 250}, f));
    r.pageFooter.add(label("Label22", "DE:", {1300, 60, 400, 250}, f));
    r.pageFooter.add(pageCount("Field21", {1700, 60, 500, 250}, f));
    r.pageFooter.add(field("Field22", "REPORTDATE", {6000, 60, 3000, 250}, f, "dd-MMM-yyyy   HH:MM:SS"));
    r.pageFooter.add(label("lUsuario", "demo", {9500, 60, 2000, 250}, f, Qt::AlignRight | Qt::AlignVCenter));
    return r;
}

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    // The engine gets the same clock function that stamped REPORTDATE in generatedRows.
    rpt::setClock(&cdb::clockNow);
    QTemporaryDir dir;
    const QString pdf = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("movimientos.pdf");
    const QString xlsx = dir.filePath("movimientos.xlsx");

    QElapsedTimer t;
    t.start();
    const std::shared_ptr<cdb::Result> rows = generatedRows();
    const Report report = movementsReport(rows);
    // This time covers building both the rows and the report definition.
    const double generate = t.nsecsElapsed() / 1e6;

    t.restart();
    Document doc;
    if (!run(report, &doc))
        return 1;
    const double layout = t.nsecsElapsed() / 1e6;

    t.restart();
    // A letter page at 96 dpi and 135% zoom: 8.5 x 129.6 = 1101 by 11 x 129.6 = 1425 pixels after
    // truncation.
    QImage screen(int(8.5 * 96 * 1.35), int(11 * 96 * 1.35), QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    {
        QPainter p(&screen);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale maps twipsPerInch report units to 129.6 pixels, matching the image size above.
        p.scale(96 * 1.35 / twipsPerInch, 96 * 1.35 / twipsPerInch);
        paintPage(p, doc, 0);
    }
    const double firstPage = t.nsecsElapsed() / 1e6;

    t.restart();
    QString error;
    if (!writePdf(doc, pdf, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double pdfMs = t.nsecsElapsed() / 1e6;

    t.restart();
    if (!exportSpreadsheet(doc, xlsx, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double xlsxMs = t.nsecsElapsed() / 1e6;

    // Counts the laid-out items over all pages for the summary line.
    qint64 items = 0;
    for (const Page& p : doc.pages)
        items += qint64(p.items.size());
    std::printf("report engine: %d movements x 2 lines = %zu rows, %d pages, %lld items\n", kMovements,
                rows->rows.size(), doc.pageCount(), items);
    std::printf("  generating the rows        %8.1f ms\n", generate);
    std::printf("  laying out                 %8.1f ms\n", layout);
    std::printf("  first page painted (135%%)  %8.1f ms\n", firstPage);
    std::printf("  PDF written                %8.1f ms  (%.1f MiB, %s)\n", pdfMs, QFileInfo(pdf).size() / 1048576.0, qPrintable(pdf));
    std::printf("  .xlsx export of the pages  %8.1f ms  (%.1f MiB)\n", xlsxMs, QFileInfo(xlsx).size() / 1048576.0);
    std::printf("  layout + PDF               %8.1f ms\n", layout + pdfMs);
    std::printf("  peak memory                %8.1f MiB\n", peakMiB());
    return 0;
}
