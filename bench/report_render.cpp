// The pending-movements report of 10,000 movements with two journal lines each (20,000 rows) on a
// company file: from the call to the PDF on disk, and from the call to the first page painted in
// the preview window, beside the bare call and read of the same rows in the same run. The PDF is
// kept at the path given as the first argument.
//
//   report_render [FILE.pdf]
#include "bench_company.h"
#include "companydb/clock.h"
#include "companydb/database.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "platform/report/report.h"
#include "platform/report/reportclock.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportpreview.h"
#include "reports/arMovimientosP.h"
#include "reportparts/reportparts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kMovements = 10000;
constexpr int kRounds = 3;

// Takes its argument by value, so the caller's vector stays in recording order. With kRounds = 3
// it returns element 1 of the sorted copy.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor time of this process in milliseconds, so a busy machine does not inflate the figure
// the way it does the wall time.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Leaves exactly kMovements pending movements, each with its bank line and one other line.
bool generate(const QString& path)
{
    QString e;
    auto db = cdb::Database::open(path, &e);
    cdb::Result r;
    const char* statements[] = {
        "UPDATE BancosMovimientos SET Estado = 'R' WHERE Estado = 'P'",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, vEfectivo, Valor, "
        "Total, Observaciones, Estado, TipoConcilia, IdUsuarioCrea, FechaCrea) "
        "SELECT 3000000 + i, 1, 1 + i % 5, 4000000 + i, date('now', '-' || (i % 30) || ' days'), "
        "CASE WHEN i % 5 IN (1, 4) THEN 'USD' ELSE 'GTQ' END, 1, CASE WHEN i % 5 IN (1, 4) THEN 7.75 ELSE 1 END, "
        "(i % 99991) * 100 + 2500, (i % 99991) * 100 + 2500, (i % 99991) * 100 + 2500, "
        "'Depósito de prueba', 'P', 1, 'demo', strftime('%Y-%m-%dT%H:%M:%S', 'now') FROM n",
        "INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, Debe, Haber, Automatica) "
        "SELECT IdTabla * 2, IdTabla, '1101002', Valor, 0, 'S' FROM BancosMovimientos WHERE IdTabla > 3000000",
        "INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, IdSucursal, IdCentroCosto, IdSeccion, Debe, Haber, Automatica) "
        "SELECT IdTabla * 2 + 1, IdTabla, '5101004', '01', '100', 'A2', 0, Valor, 'N' FROM BancosMovimientos WHERE IdTabla > 3000000",
    };
    // The statements run in order and stop at the first failure. The later inserts depend on the
    // movements inserted before them.
    for (const char* s : statements)
        if (!db || !db->sql(QString::fromUtf8(s), &r, &e)) {
            std::fprintf(stderr, "%s\n", qPrintable(e));
            return false;
        }
    return true;
}

// The call and a read of every column of every row, as a screen would read them.
double bareRead(std::size_t* rows)
{
    double sum = 0;
    DbCommand::open();
    RecordSet rs = DbCommand::execute(reports::kPendingMovementsCall);
    *rows = 0;
    for (; !rs.eof(); rs.moveNext()) {
        sum += rs.number(u"IdTabla") + rs.number(u"Numero") + rs.number(u"Valor") + rs.number(u"TasaConta") + rs.number(u"Debe")
             + rs.number(u"Haber");
        sum += rs.text(u"Banco").size() + rs.text(u"Cuenta").size() + rs.text(u"IdMoneda").size() + rs.text(u"Descripcion").size()
             + rs.text(u"IdCuenta").size() + rs.text(u"CuentaConta").size() + rs.text(u"CCosto").size();
        sum += rs.dateTime(u"Fecha").date().day() + rs.dateTime(u"REPORTDATE").time().second();
        ++*rows;
    }
    rs.close();
    DbCommand::close();
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    rpt::setClock(&cdb::clockNow);
    QTemporaryDir dir;
    const QString company = benchCompany(dir);
    if (company.isEmpty() || !generate(company))
        return 1;
    // The company context is set before the report is built and filled from it.
    AppContext& c = appContext();
    c.corporateName = QStringLiteral("Distribuidora La Ceiba, S.A.");
    c.logoIndex = 4;
    c.userId = QStringLiteral("demo");
    c.accountMask = QStringLiteral("#-#-##-###");
    const QString pdf = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("pendientes.pdf"));

    rpt::Report report = reports::arMovimientosP();
    reports::fillFromContext(report, reports::kPendingMovementsCall);

    std::vector<double> bare, bareCpu, runMs, pdfMs, totalMs, totalCpu, firstMs, firstCpu;
    std::size_t rows = 0;
    int pages = 0;
    double check = 0;
    // Each round times three paths in the same order: the bare read, then run plus PDF, then the
    // preview.
    for (int round = 0; round < kRounds; ++round) {
        // the bare call and read
        QElapsedTimer t;
        // Processor time is sampled just before each timer start, so both figures cover the same
        // span.
        double cpu = cpuMs();
        t.start();
        check += bareRead(&rows);
        bare.push_back(t.nsecsElapsed() / 1e6);
        bareCpu.push_back(cpuMs() - cpu);

        // the call, the layout, the PDF on disk
        cpu = cpuMs();
        // The timer is restarted, not replaced, so totalMs spans run and writePdf together. pdfMs
        // uses its own timer w.
        t.restart();
        rpt::Document doc;
        if (!rpt::run(report, &doc))
            return 1;
        runMs.push_back(t.nsecsElapsed() / 1e6);
        QElapsedTimer w;
        w.start();
        QString error;
        if (!rpt::writePdf(doc, pdf, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        pdfMs.push_back(w.nsecsElapsed() / 1e6);
        totalMs.push_back(t.nsecsElapsed() / 1e6);
        totalCpu.push_back(cpuMs() - cpu);
        // pages keeps the count from the last round.
        pages = doc.pageCount();

        // the call to the first page painted in the preview window
        cpu = cpuMs();
        t.restart();
        QWidget* preview = reports::previewMovimientosP();
        if (!preview)
            return 1;
        // The page view is found by object name and grabbed, which paints it into a pixmap. Its
        // width feeds check.
        QWidget* view = preview->findChild<QWidget*>(QStringLiteral("PageView"));
        const QPixmap shown = view->grab();
        firstMs.push_back(t.nsecsElapsed() / 1e6);
        firstCpu.push_back(cpuMs() - cpu);
        check += shown.width();
        preview->close();
        // Delivers any deferred deletions posted by closing the preview, so each round starts
        // without the previous window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const double b = median(bare), total = median(totalMs);
    std::printf("report_render: pending-movements report, %d movements x 2 journal lines = %zu rows, %d pages, median of %d rounds\n",
                kMovements, rows, pages, kRounds);
    std::printf("  bare call + read of the rows        %8.1f ms  (processor %.1f ms)\n", b, median(bareCpu));
    std::printf("  call + layout                       %8.1f ms\n", median(runMs));
    std::printf("  PDF written                         %8.1f ms  (%.1f MiB, %s)\n", median(pdfMs), QFileInfo(pdf).size() / 1048576.0,
                qPrintable(pdf));
    std::printf("  call to PDF on disk                 %8.1f ms  (processor %.1f ms)  goal < 2000 ms: %s\n", total, median(totalCpu),
                total < 2000 ? "met" : "NOT met");
    // For example, 1200 ms to the PDF against a 400 ms bare read gives 3.00, which meets the 4 x
    // goal.
    std::printf("  ratio to the bare read              %8.2f x   goal <= 4 x: %s\n", total / b, total / b <= 4 ? "met" : "NOT met");
    std::printf("  call to first page in the preview   %8.1f ms  (processor %.1f ms)  goal < 500 ms: %s\n", median(firstMs), median(firstCpu),
                median(firstMs) < 500 ? "met" : "NOT met");
    std::printf("  (wall-clock goals assume an idle machine; processor times show the work when other programs share it)\n");
    // The exit status is 0 only when all 20,000 rows were read and the checks saw real data.
    return rows == 2 * kMovements && check > 0 ? 0 : 1;
}
