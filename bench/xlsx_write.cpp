// 100,000 statement-shaped rows (date, number, transaction, payee, credit, debit, balance,
// remarks) written to .xlsx through our writer, beside libxlsxwriter writing the same rows
// bare in the same run. The workbook of our writer is kept at the path given as the first argument.
#include "bench_company.h"
#include "platform/spreadsheet/xlsxwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <vector>
#include <xlsxwriter.h>

static constexpr int kRows = 100000;

// ru_maxrss is a peak since the process started, so the readings after the data, the bare writer
// and our writer only grow and each includes the ones before.
static double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ours = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("ours.xlsx");
    const QByteArray bare = QFile::encodeName(dir.filePath("bare.xlsx"));

    // Every row is built once in memory, so both writers get the same values and the memory of the
    // data alone is read as afterData.
    std::vector<QVariantList> rows;
    rows.reserve(kRows);
    double balance = 0;
    for (int i = 0; i < kRows; ++i) {
        // One row in three is a credit. amount is 100 + (i * 37 % 100000) / 100, so i = 1 gives
        // 100.37; the balance adds credits and subtracts debits in row order.
        const bool credit = i % 3 == 0;
        const double amount = 100 + (i * 37 % 100000) / 100.0;
        balance += credit ? amount : -amount;
        // The date moves one day every 60 rows from 2020-01-01 and is kept as a QDateTime at the
        // start of that day; remarks are empty on every fifth row (i % 5 == 0).
        rows.push_back({QDate(2020, 1, 1).addDays(i / 60).startOfDay(), QString::number(100000 + i), credit ? "DEPOSITO" : "CHEQUE",
                        QStringLiteral("Proveedor número %1, S.A.").arg(i % 977), credit ? amount : 0.0, credit ? 0.0 : amount, balance,
                        i % 5 ? QStringLiteral("Pago de factura %1").arg(i) : QString()});
    }
    const double afterData = peakMiB();
    const QStringList headers{"Fecha", "Numero", "Transaccion", "A nombre de", "Credito", "Debito", "Saldo", "Observaciones"};

    // bare libxlsxwriter: the same cells, formats made once
    QElapsedTimer t;
    t.start();
    {
        lxw_workbook_options o{};
        // Constant-memory mode writes rows out as they come, so cells go in increasing row order,
        // titles and headers first.
        o.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(bare.constData(), &o);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Hoja1");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "[$-409]d/mmm/yy;@");
        lxw_format* money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00_);(#,##0.00)");
        worksheet_merge_range(ws, 0, 0, 0, 7, "Estado de Cuenta de la cuenta: Banco Industrial del Norte - 001-123456-7", bold);
        worksheet_merge_range(ws, 1, 0, 1, 7, "Fecha Inicial: 01/01/2020 Fecha Final: 31/12/2024", bold);
        for (int c = 0; c < 8; ++c)
            worksheet_write_string(ws, 3, c, headers[c].toUtf8().constData(), bold);
        // Excel date serials count days from 1899-12-30, so 1900-01-01 gives 2; only the date part
        // of the QDateTime is used.
        static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
        for (int i = 0; i < kRows; ++i) {
            const QVariantList& r = rows[i];
            // Data starts at row index 4, after two merged title rows, a blank row and the header
            // row.
            const int row = 4 + i;
            worksheet_write_number(ws, row, 0, double(r[0].toDateTime().date().toJulianDay() - epoch), date);
            worksheet_write_string(ws, row, 1, r[1].toString().toUtf8().constData(), nullptr);
            worksheet_write_string(ws, row, 2, r[2].toString().toUtf8().constData(), nullptr);
            worksheet_write_string(ws, row, 3, r[3].toString().toUtf8().constData(), nullptr);
            for (int c = 4; c < 7; ++c)
                worksheet_write_number(ws, row, c, r[c].toDouble(), money);
            worksheet_write_string(ws, row, 7, r[7].toString().toUtf8().constData(), nullptr);
        }
        worksheet_set_column(ws, 0, 7, 14, nullptr);
        workbook_close(wb);
    }
    const double bareMs = t.nsecsElapsed() / 1e6;
    const double afterBare = peakMiB();

    t.restart();
    {
        // The writer lives in this block, so closing and destroying it fall inside the timing.
        xlsx::Writer w;
        if (!w.open(ours))
            return 1;
        const int bold = w.format(xlsx::boldCells());
        const int date = w.format(xlsx::formattedCells("[$-409]d/mmm/yy;@"));
        const int money = w.format(xlsx::formattedCells("#,##0.00_);(#,##0.00)"));
        w.merge(0, 0, 7, QStringLiteral("Estado de Cuenta de la cuenta: Banco Industrial del Norte - 001-123456-7"), bold);
        w.merge(1, 0, 7, QStringLiteral("Fecha Inicial: 01/01/2020 Fecha Final: 31/12/2024"), bold);
        for (int c = 0; c < 8; ++c)
            w.write(3, c, headers[c], bold);
        // Index c gives the format for column c; -1 writes the cell with no format.
        const int formats[] = {date, -1, -1, -1, money, money, money, -1};
        for (int i = 0; i < kRows; ++i)
            for (int c = 0; c < 8; ++c)
                w.write(4 + i, c, rows[i][c], formats[c]);
        if (!w.close()) {
            std::fprintf(stderr, "%s\n", qPrintable(w.error()));
            return 1;
        }
    }
    const double oursMs = t.nsecsElapsed() / 1e6;

    std::printf("xlsx writer: %d statement rows x 8 columns\n", kRows);
    std::printf("  bare libxlsxwriter       %8.1f ms  (%.1f MiB)\n", bareMs, QFileInfo(QFile::decodeName(bare)).size() / 1048576.0);
    std::printf("  our writer               %8.1f ms  (%.1f MiB, %s)  %.2fx the bare writer\n", oursMs,
                QFileInfo(ours).size() / 1048576.0, qPrintable(ours), oursMs / bareMs);
    std::printf("  peak memory: rows in memory %.1f MiB, after bare %.1f MiB, after ours %.1f MiB\n", afterData, afterBare, peakMiB());
    return 0;
}
