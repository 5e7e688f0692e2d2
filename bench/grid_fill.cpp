// Filling the exchange-rate list with 100,000 rates from the embedded company database,
// from the call of GetTasasBC to the last row shown, beside a bare loop that runs the same
// command and only reads its record set. Then the movement list with 100,000 movements, from
// the call of GetMovBan to the last row shown, beside the same bare read.
#include "catalogs/frmCat_TasaCambio.h"
#include "bench_company.h"
#include "companydb/database.h"
#include "base/appcontext.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/grid.h"
#include "movements/frmMov_BancosTranCon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// Used both for the seeded rates and for the seeded movements.
static constexpr int kRates = 100000;

// Processor time of this process, in milliseconds: what the figures cost when other work shares the machine.
static double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Takes a copy, sorts it and returns the element at index size/2. Callers pass seven timings, so
// this is the fourth smallest.
static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = benchCompany(dir);
    if (path.isEmpty())
        return 1;
    QString e;
    {
        // Replaces every EUR rate with kRates new ones, i from 0 to kRates - 1. Each has IdTabla
        // 100000 + i, the date 1800-01-01 plus i days, and the rate 8.4 + (i % 997) / 100000; i =
        // 1000 gives 8.40003.
        auto db = cdb::Database::open(path, &e);
        cdb::Result r;
        // benchmark data only: one EUR rate a day from 1800 on
        if (!db->sql("DELETE FROM BancosTasas WHERE IdMoneda = 'EUR'", &r, &e)
            || !db->sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Fecha, Estado) "
                                       "SELECT 100000 + i, 'EUR', date('1800-01-01', '+' || i || ' days'), 8.4 + (i % 997) / 100000.0, "
                                       "'admin', '2025-03-05T15:07:09', 'Activa' FROM n")
                            .arg(kRates - 1),
                        &r, &e)) {
            std::fprintf(stderr, "%s\n", qPrintable(e));
            return 1;
        }
    }
    appContext().userId = "admin";

    auto* list = new frmCat_TasaCambio;
    // The window's filter covers the same currency and range as the bare command below; the window
    // takes its dates as dd-mm-yyyy, the command as ISO dates.
    list->IdMoneda->chooseKey("EUR");
    list->fInicial->setText("01-01-1800");
    list->fFinal->setText("31-12-2099");
    list->show();
    // Lets the shown window finish its pending events before anything is timed.
    QApplication::processEvents();
    const QString command = "Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='EUR', @FInicial='1800-01-01', @FFinal='2099-12-31'";

    std::vector<double> read, fill;
    double sink = 0;
    std::size_t rows = 0;
    // Seven rounds. Each round times the bare read and then the window fill, and the medians are
    // reported.
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        RecordSet rs = DbCommand::run(command);
        // Every value read is added into sink and printed as a checksum, so the bare loop reads
        // the fields it names rather than only moving the cursor.
        for (; !rs.eof(); rs.moveNext()) {
            sink += rs.value(u"IdTabla").toDouble() + rs.value(u"Tasa").toDouble();
            sink += rs.value(u"FechaOperaciones").isNull() + rs.value(u"IdUsuario").isNull() + rs.value(u"Fecha").isNull()
                + rs.value(u"Estado").isNull();
        }
        rows = rs.rowCount();
        read.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        list->GetTasasBC();
        // Scrolling to the bottom and repainting at once makes the timing end with the last row
        // painted, not merely loaded.
        list->vsData->scrollToBottom();
        list->vsData->viewport()->repaint();
        fill.push_back(t.nsecsElapsed() / 1e6);
        // Exactly kRates rows are expected, because every earlier EUR rate was deleted before
        // seeding.
        if (list->vsData->dataRows() != kRates) {
            std::fprintf(stderr, "grid holds %d rows\n", list->vsData->dataRows());
            return 1;
        }
    }
    // The overhead is the fill's median over the read's median, minus one: 150 ms against 100 ms
    // prints +50%.
    const double r = median(read), f = median(fill);
    std::printf("exchange-rate list, %zu rows (median of 7)\n", rows);
    std::printf("  command + reading the record set: %8.1f ms\n", r);
    std::printf("  GetTasasBC to last row shown:     %8.1f ms  (+%.0f%% over the read)\n", f, (f / r - 1) * 100);
    std::printf("  (checksum %.1f)\n", sink);
    delete list;

    // ---- the movement list: 100,000 movements the user holds, pending and recently applied
    {
        auto db = cdb::Database::open(path, &e);
        cdb::Result r;
        // Adds kRates movements, i from 1 to kRates, dated within the last 30 days. i % 5 of 1 or
        // 4 gives USD. i % 3 of 0 gives state 'R', which alone has IdUsuarioAplica and
        // FechaAplica; all other rows stay 'P'.
        if (!db->sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, "
                                    "TasaConta, vEfectivo, Valor, Total, Observaciones, Estado, TipoConcilia, IdUsuarioCrea, FechaCrea, "
                                    "IdUsuarioAplica, FechaAplica) "
                                    "SELECT 2000000 + i, 1 + i % 6, 1 + i % 5, 3000000 + i, date('now', '-' || (i % 30) || ' days'), "
                                    "CASE WHEN i % 5 IN (1, 4) THEN 'USD' ELSE 'GTQ' END, 1, 1, 0, (i % 99991) * 100 + 2500, "
                                    "(i % 99991) * 100 + 2500, 'Movimiento de prueba', CASE WHEN i % 3 = 0 THEN 'R' ELSE 'P' END, 1, 'demo', "
                                    "strftime('%Y-%m-%dT%H:%M:%S', 'now'), CASE WHEN i % 3 = 0 THEN 'demo' END, "
                                    "CASE WHEN i % 3 = 0 THEN strftime('%Y-%m-%dT%H:%M:%S', 'now') END FROM n")
                         .arg(kRates),
                     &r, &e)) {
            std::fprintf(stderr, "%s\n", qPrintable(e));
            return 1;
        }
    }
    // The seeded movements carry 'demo' as their creator, and the movement list is read for that
    // user.
    appContext().userId = "demo";
    auto* movements = new frmMov_BancosTranCon;
    movements->show();
    QApplication::processEvents();
    const QString movementList = "Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario='demo'";
    read.clear();
    fill.clear();
    std::vector<double> fillCpu, readCpu;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        // CPU time is taken alongside the wall clock for this list, so a busy machine can be told
        // apart from a slow read.
        const double readStart = cpuMs();
        RecordSet rs = DbCommand::run(movementList);
        for (; !rs.eof(); rs.moveNext()) {
            sink += rs.value(u"IdTabla").toDouble() + rs.value(u"Valor").toDouble() + rs.value(u"Fecha").isNull();
            sink += rs.value(u"Transaccion").isNull() + rs.value(u"Banco").isNull() + rs.value(u"Cuenta").isNull()
                + rs.value(u"Numero").isNull() + rs.value(u"Moneda").isNull() + rs.value(u"IdUsuarioCrea").isNull()
                + rs.value(u"Estado").isNull();
        }
        rows = rs.rowCount();
        read.push_back(t.nsecsElapsed() / 1e6);
        readCpu.push_back(cpuMs() - readStart);

        t.restart();
        const double cpu = cpuMs();
        movements->GetMovBan();
        movements->vsData->scrollToBottom();
        movements->vsData->viewport()->repaint();
        fill.push_back(t.nsecsElapsed() / 1e6);
        fillCpu.push_back(cpuMs() - cpu);
        // At least kRates rather than exactly, unlike the rate check: the grid passes when it
        // holds a row count no smaller than the seeded movements.
        if (movements->vsData->dataRows() < kRates) {
            std::fprintf(stderr, "movement grid holds %d rows\n", movements->vsData->dataRows());
            return 1;
        }
    }
    const double mr = median(read), mf = median(fill);
    std::printf("movement list, %zu rows (median of 7)\n", rows);
    // Each processor time is the median of its own seven figures, taken apart from the wall-clock
    // median.
    std::printf("  command + reading the record set: %8.1f ms; processor time %.1f ms\n", mr, median(readCpu));
    std::printf("  GetMovBan to last row shown:      %8.1f ms  (+%.0f%% over the read); processor time %.1f ms\n", mf,
                (mf / mr - 1) * 100, median(fillCpu));
    std::printf("  (checksum %.1f)\n", sink);
    delete movements;
    return 0;
}
