// The bulk load of movements from a spreadsheet (menu option BM09) into a fresh demo company on a
// company file with durable commits, beside the floor of the same number of bare durable commits
// in the same run; and writing 100,000 keys back into column A of a 100,000-row workbook.
//
// A row is six calls: create, find, amounts, accounting line, apply, settle the receipt, all in one
// unit of work: one durable commit a row, counted on the company's connection and printed. The floor
// is the same number of bare durable commits. The load runs through the same routine as the menu
// option, its messages answered and counted.
//
//   bulk_load [FILE.xlsx]    10,000 generated rows, each settling a receipt of its own, written to FILE
//                            (kept, with its keys) when it does not exist yet; an existing FILE is
//                            loaded in place (its column A receives the keys)
#include "bench_company.h"
#include "companydb/clock.h"
#include "companydb/database.h"
#include "base/appcontext.h"
#include "widgets/messages.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/spreadsheet/xlsxupdate.h"
#include "platform/spreadsheet/xlsxwriter.h"
#include "movements/bulkload.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

namespace {

// BULK_LOAD_ROWS changes the number of generated rows (to look at a shorter run under a profiler).
const int kGeneratedRows = qEnvironmentVariableIntValue("BULK_LOAD_ROWS") > 0 ? qEnvironmentVariableIntValue("BULK_LOAD_ROWS") : 10000;
// durable commits a row takes: one, the row's unit of work (the load itself is counted and printed)
constexpr int kCommitsPerRow = 1;
constexpr int kKeys = 100000;

// Answers what the load asks: the file dialog with the file, every message with OK; counts them.
class Answers final : public MessageSeam {
public:
    explicit Answers(QString file) : file_(std::move(file)) {}
    MsgAnswer message(const MessageShown& m) override
    {
        ++messages;
        if (m.title == u"Error")
            ++errors;
        if (errors <= 3 && m.title == u"Error")
            std::fprintf(stderr, "  mensaje: %s\n", qPrintable(m.text));
        last = m.text;
        return MsgAnswer::Ok;
    }
    QString fileName(const FileDialogRequest&) override { return file_; }
    int messages = 0, errors = 0;
    QString last;

private:
    QString file_;
};

// A bulk-load file of deposits on the quetzal account 1, each settling receipt RC 100000 + n.
bool generateLoad(const QString& path, int rows)
{
    xlsx::Writer w;
    if (!w.open(path, QStringLiteral("Movimientos")))
        return false;
    const char* heads[] = {"Llave", "Tipo", "Cuenta", "Moneda", "Numero", "Fecha", "Efectivo", "Propios", "Locales", "Exterior", "Tasa", "TasaConta",
                           "Observaciones", "Sucursal", "CentroCosto", "Seccion", "CuentaContable", "CxC", "Recibo", "Cliente"};
    for (int c = 0; c < 20; ++c)
        w.writeText(0, c, QString::fromLatin1(heads[c]));
    const int date = w.format(xlsx::formattedCells(QStringLiteral("dd/mm/yyyy")));
    const QDate day = cdb::today().addDays(-1);
    for (int r = 1; r <= rows; ++r) {
        const double cash = 100 + (r % 97) * 10.25, checks = (r % 5) * 50.5;
        w.writeNumber(r, 1, 1);
        w.writeNumber(r, 2, 1);
        w.writeText(r, 3, QStringLiteral("GTQ"));
        w.writeNumber(r, 4, 800000 + r);
        w.writeDate(r, 5, day.startOfDay(), date);
        w.writeNumber(r, 6, cash);
        w.writeNumber(r, 7, checks);
        w.writeNumber(r, 8, 0);
        w.writeNumber(r, 9, 0);
        w.writeNumber(r, 10, 1);
        w.writeNumber(r, 11, 1);
        w.writeText(r, 12, QStringLiteral("Depósito de cobros %1").arg(r));
        w.writeText(r, 13, QStringLiteral("01"));
        w.writeText(r, 16, QStringLiteral("1102001"));
        w.writeText(r, 17, QStringLiteral("RC"));
        w.writeNumber(r, 18, 100000 + r);
        w.writeText(r, 19, QStringLiteral("C0001"));
    }
    return w.close();
}

// Pending receipts RC 100001 ... for the generated rows to settle.
bool addReceipts(const QString& company, int rows)
{
    QString e;
    auto db = cdb::Database::open(company, &e);
    cdb::Result r;
    if (!db || !db->sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO CobrosRecibos (IdRecibo, Numero, Cliente, Fecha, IdMoneda, Monto, Estado, CxC_Transaccion, IdCliente) "
                                       "SELECT 1000 + i, 100000 + i, 'Cliente de prueba', date('now'), 'GTQ', 1000000, 'P', 'RC', 'C0001' FROM n")
                                .arg(rows),
                        &r, &e)) {
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return false;
    }
    return true;
}

// Processor time of this process in milliseconds: on a busy machine the wall time also counts the
// others' work.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    // on the disk of the working folder, so commits really reach the disk
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bulk_load-XXXXXX")));
    const QString company = benchCompany(dir);
    if (company.isEmpty())
        return 1;
    appContext().userId = QStringLiteral("demo");

    // A file given that does not exist yet is generated there and kept, with its keys.
    const QString file = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath() : dir.filePath(QStringLiteral("carga.xlsx"));
    const bool generated = !QFileInfo::exists(file);
    // the receipts the generated rows settle, also when such a file is loaded again into this fresh company
    if ((generated && !generateLoad(file, kGeneratedRows)) || !addReceipts(company, kGeneratedRows)) {
        std::fprintf(stderr, "no se pudo preparar la carga\n");
        return 1;
    }
    qint64 expected = 0;
    {
        XlsxReader sheet;
        QString ignored;
        if (sheet.open(file, &ignored))
            expected = std::max(sheet.lastRow() - 1, 0);
    }

    // The floor runs half before the load and half after it, so that what the others do on the
    // disk meanwhile weighs on both alike.
    CommitFloor floor(dir.filePath(QStringLiteral("floor.db")));
    QElapsedTimer t;
    t.start();
    for (qint64 i = 0; i < expected * kCommitsPerRow / 2; ++i)
        floor.commit(int(i));
    double floorMs = t.nsecsElapsed() / 1e6;

    Answers answers(file);
    setMessageSeam(&answers);
    QString e;
    const qint64 commitsBefore = cdb::Database::open(company, &e)->commits();
    t.restart();
    const double cpu = cpuMs();
    runBulkLoad();
    const double loadMs = t.nsecsElapsed() / 1e6, loadCpu = cpuMs() - cpu;
    setMessageSeam(nullptr);
    auto db = cdb::Database::open(company, &e);
    const qint64 commits = db->commits() - commitsBefore;
    cdb::Result created;
    db->sql(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE TipoConcilia = 2"), &created, &e);
    const qint64 rows = created.rows.empty() ? 0 : created.rows[0][0].toLongLong();

    t.restart();
    for (qint64 i = expected * kCommitsPerRow / 2; i < rows * kCommitsPerRow; ++i)
        floor.commit(int(i));
    floorMs += t.nsecsElapsed() / 1e6;

    std::printf("bulk_load: %s (%s, %lld rows)\n", qPrintable(file), generated ? "generated" : "loaded in place", expected);
    std::printf("  movements created            %8lld  (messages answered: %d, of them errors: %d; last: \"%s\")\n", rows, answers.messages,
                answers.errors, qPrintable(answers.last));
    std::printf("  durable commits              %8lld  (%.2f a row)\n", commits, double(commits) / std::max<qint64>(rows, 1));
    std::printf("  load, six calls per row      %8.1f ms  (%.3f ms a row, %.1f rows/s; processor time %.1f ms)\n", loadMs,
                loadMs / std::max<qint64>(rows, 1), rows / (loadMs / 1000), loadCpu);
    std::printf("  floor: %lld bare durable commits %8.1f ms  (%.3f ms a row)\n", rows * kCommitsPerRow, floorMs, floorMs / std::max<qint64>(rows, 1));
    std::printf("  ratio to the floor           %8.2f x  (goal: at most 1.5 x): %s\n", loadMs / floorMs, loadMs / floorMs <= 1.5 ? "met" : "NOT met");

    // ---- 100,000 keys into column A of a 100,000-row workbook
    const QString big = dir.filePath(QStringLiteral("grande.xlsx"));
    if (!generateLoad(big, kKeys)) {
        std::fprintf(stderr, "no se pudo escribir el libro de %d filas\n", kKeys);
        return 1;
    }
    QMap<int, QVariant> keys;
    for (int r = 2; r <= kKeys + 1; ++r)
        keys.insert(r, double(70000 + r));
    t.restart();
    const double keysCpu0 = cpuMs();
    if (!updateXlsxColumnA(big, keys, &e)) {
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return 1;
    }
    const double keysMs = t.nsecsElapsed() / 1e6, keysCpu = cpuMs() - keysCpu0;
    std::printf("keys written back: %d keys into a %d-row workbook (%.1f MB)  %8.1f ms, processor time %.1f ms  (goal: under 1,500 ms): %s\n",
                kKeys, kKeys, QFileInfo(big).size() / 1048576.0, keysMs, keysCpu, keysMs < 1500 ? "met" : "NOT met");
    return 0;
}
