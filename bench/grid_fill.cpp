// Filling the exchange-rate list with 100,000 rates from the embedded company database,
// from the call of GetTasasBC to the last row shown, beside a bare loop that runs the same
// command and only reads its record set.
#include "catalogs/frmCat_TasaCambio.h"
#include "bench_company.h"
#include "companydb/database.h"
#include "core/appcontext.h"
#include "core/combo.h"
#include "core/dbcommand.h"
#include "core/grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

static constexpr int kRates = 100000;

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
    list->IdMoneda->chooseKey("EUR");
    list->fInicial->setText("01-01-1800");
    list->fFinal->setText("31-12-2099");
    list->show();
    QApplication::processEvents();
    const QString command = "Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='EUR', @FInicial='1800-01-01', @FFinal='2099-12-31'";

    std::vector<double> read, fill;
    double sink = 0;
    std::size_t rows = 0;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        RecordSet rs = DbCommand::run(command);
        for (; !rs.eof(); rs.moveNext()) {
            sink += rs.value(u"IdTabla").toDouble() + rs.value(u"Tasa").toDouble();
            sink += rs.value(u"FechaOperaciones").isNull() + rs.value(u"IdUsuario").isNull() + rs.value(u"Fecha").isNull()
                + rs.value(u"Estado").isNull();
        }
        rows = rs.rowCount();
        read.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        list->GetTasasBC();
        list->vsData->scrollToBottom();
        list->vsData->viewport()->repaint();
        fill.push_back(t.nsecsElapsed() / 1e6);
        if (list->vsData->dataRows() != kRates) {
            std::fprintf(stderr, "grid holds %d rows\n", list->vsData->dataRows());
            return 1;
        }
    }
    const double r = median(read), f = median(fill);
    std::printf("exchange-rate list, %zu rows (median of 7)\n", rows);
    std::printf("  command + reading the record set: %8.1f ms\n", r);
    std::printf("  GetTasasBC to last row shown:     %8.1f ms  (+%.0f%% over the read)\n", f, (f / r - 1) * 100);
    std::printf("  (checksum %.1f)\n", sink);
    delete list;
    return 0;
}
