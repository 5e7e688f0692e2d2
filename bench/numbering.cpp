// Check numbers drawn from one range by several workstations at once: N processes of the company
// database's tool each draw D numbers (cdxGetBancosCatalogo '14'), on the company file and on
// PostgreSQL (when CALDORA_TEST_PG names a cluster: source scripts/test_postgres.sh).
// Prints numbers per second and how many numbers were handed out twice (must be 0).
//   numbering [DRAWS_PER_PROCESS]
#include "bench_company.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Totals for one round. numbers counts every drawn number across all workers, repeats counts those
// already seen, and failures adds the stderr "Error:" lines to the refused output lines.
struct Outcome {
    double perSecond = 0;
    int numbers = 0;
    int repeats = 0;
    int failures = 0;
};

// Starts all the worker processes before waiting on any of them, so their draws overlap on the
// same range. Output is read only after each worker ends.
Outcome draw(const QString& address, qint64 range, int processes, int draws)
{
    const QString text = QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=%1").arg(range);
    std::vector<std::unique_ptr<QProcess>> workers;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(CALDORA_TOOL), {"exec", "--repeat", QString::number(draws), address, text});
        workers.push_back(std::move(p));
    }
    Outcome o;
    QSet<qint64> seen;
    for (auto& p : workers) {
        // Waits with no time limit, in start order. The timer started before the first launch, so
        // the rate includes the slowest worker and the parsing.
        p->waitForFinished(-1);
        o.failures += QString::fromUtf8(p->readAllStandardError()).count(QStringLiteral("Error:"));
        QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The first output line is skipped. Each later line is read as tab-separated fields.
        if (!lines.isEmpty())
            lines.removeFirst();
        for (const QString& line : lines) {
            // A non-empty first field marks a refusal. Only lines whose first field is empty carry
            // a number, in the second field.
            if (!line.section(u'\t', 0, 0).isEmpty()) { // a refusal
                ++o.failures;
                continue;
            }
            const qint64 n = line.section(u'\t', 1, 1).toLongLong();
            // seen spans every worker, so a number handed to two processes counts once as a
            // repeat. Numbers 5, 6, 5 give numbers 3 and repeats 1.
            if (seen.contains(n))
                ++o.repeats;
            seen.insert(n);
            ++o.numbers;
        }
    }
    // Numbers per second of wall time. It is 0 when no number was drawn.
    o.perSecond = o.numbers / (t.nsecsElapsed() / 1e9);
    return o;
}

// Creates a new check range on bank account 1 through the catalogue call and returns its key from
// BancosCorrelativos, or 0 when no row matches the name. The third call uses serial 3, so it gets
// name "Carga 3" and numbers from 30,000,000 to 30,000,000 + size.
qint64 newRange(const QString& address, int size)
{
    QString e;
    auto db = cdb::Database::open(address, &e);
    cdb::Result r;
    static int serial = 0;
    const QString name = QStringLiteral("Carga %1").arg(++serial);
    const qint64 first = serial * 10000000LL; // ranges of one account never overlap
    db->execute(QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='05', @IdBancoCuenta=1, @Descripcion='%1', @Inicial=%2, "
                               "@Final=%3, @Actual=%2, @IdFormato=1, @Estado='A', @IdUsuario='demo'")
                    .arg(name)
                    .arg(first)
                    .arg(first + size),
                &r, &e);
    // A refused creation is only reported. The key lookup still runs and yields 0 if nothing was
    // created.
    if (!r.first(u"Error").toString().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(r.first(u"Error").toString()));
    db->sql(QStringLiteral("SELECT IdTabla FROM BancosCorrelativos WHERE Descripcion = '%1'").arg(name), &r, &e);
    // This process closes its connections before the workers start. r already holds the fetched
    // rows used for the return value.
    cdb::Database::closeAll();
    return r.rows.empty() ? 0 : r.rows[0][0].toLongLong();
}

void run(const char* backend, const QString& address, int draws)
{
    for (int processes : {1, 2, 4}) {
        // The range is sized to hold every draw with ten to spare, so 4 processes x 500 draws
        // gives 2010. Each process count gets its own range, so rounds never share numbers.
        const qint64 range = newRange(address, processes * draws + 10);
        const Outcome o = draw(address, range, processes, draws);
        std::printf("  %-10s %d process%s x %d draws   %8.0f numbers/s   repeats %d   failed or refused %d\n", backend, processes,
                    processes == 1 ? "  " : "es", draws, o.perSecond, o.repeats, o.failures);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchHeadless();
    QCoreApplication app(argc, argv);
    // Draws per process default to 500, with a floor of 1.
    const int draws = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    std::printf("numbering: check numbers drawn from one range by separate processes at once\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("numeracion.cbdb"));
    cdb::Database::CreateOptions o;
    o.demo = true;
    o.adminPassword = "admin";
    QString e;
    if (!cdb::Database::create(file, o, &e)) {
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return 1;
    }
    cdb::Database::closeAll();
    run("file", file, draws);
    // The process id in the database name keeps simultaneous runs on one cluster apart.
    const QString name = QStringLiteral("bench_num_%1").arg(QCoreApplication::applicationPid());
    const QString pg = benchPostgresCompany(name);
    // An empty address means no cluster was named, so only the file is measured.
    if (pg.isEmpty()) {
        std::printf("  PostgreSQL: not measured (no cluster: source scripts/test_postgres.sh first)\n");
    } else {
        cdb::Database::closeAll();
        run("PostgreSQL", pg, draws);
        benchDropPostgres(pg, name);
    }
    return 0;
}
