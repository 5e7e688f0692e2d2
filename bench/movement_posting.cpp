// Posting bank movements through the command layer on a company file with durable commits, beside
// the floor of the same number of bare durable commits on the same disk in the same run; and the
// movement list (cdxGetBancosMovimientos '01') with 100,000 movements, from the call to the last
// row read.
//
// One posting is what the movement screens (and the spreadsheet load) send for a deposit: create it,
// find its key, save its amounts (which writes the bank's journal line), add the other journal line,
// apply it. That is four writing calls, each one durable commit, and one read.
//
//   movement_posting [POSTINGS]      (default 300 postings per round, three rounds)
#include "bench_company.h"
#include "companydb/clock.h"
#include "companydb/database.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/values.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kCommitsPerPosting = 4;

QString status(const QString& text)
{
    DbCommand::open();
    RecordSet rs = DbCommand::execute(text);
    const QString e = rs ? rs.text(u"Error") : QStringLiteral("(falló la llamada)");
    rs.close();
    DbCommand::close();
    return e;
}

// One deposit from creation to applied; false (said on stderr) when a call refuses.
bool post(qint64 number, const QString& today)
{
    const QString user = sqlText(QStringLiteral("demo"));
    QString e = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=1,@IdBancoCuenta=1,@IdMoneda=%1,@Numero=%2,"
                                      "@Fecha=%3,@IdUsuario=%4")
                           .arg(sqlText("GTQ"), sqlNumber(double(number)), sqlText(today), user));
    if (e.isEmpty()) {
        DbCommand::open();
        RecordSet rs = DbCommand::execute(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=1,@IdTipoTransaccion=1,@Numero=%1")
                                              .arg(sqlNumber(double(number))));
        const QString key = rs.text(u"IdTabla");
        rs.close();
        DbCommand::close();
        e = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=100,@vChequePropio=50.25,@vChequeOtrosLocal=0,"
                                  "@vChequeOtrosExt=0,@Valor=150.25,@Total=150.25,@Tasa=1,@TasaConta=1,@ValorLocal=150.25,@IdUsuario=%2,"
                                  "@Observaciones=%3,@Tipo='C',@TipoConcilia=1")
                       .arg(sqlKey(key), user, sqlText(QStringLiteral("Depósito de cobros"))));
        if (e.isEmpty())
            e = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1,@IdCuenta='1102001',@IdSucursal='01',@IdCentroCosto='',"
                                      "@IdSeccion='',@Debe=0,@Haber=150.25")
                           .arg(sqlKey(key)));
        if (e.isEmpty())
            e = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1,@IdUsuario=%2").arg(sqlKey(key), user));
    }
    if (!e.isEmpty())
        std::fprintf(stderr, "movimiento %lld: %s\n", number, qPrintable(e));
    return e.isEmpty();
}

// Processor time of this process in milliseconds: on a busy machine the wall time also counts the
// others' work.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    const int postings = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    // on the disk of the working folder, so commits really reach the disk
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("movement_posting-XXXXXX")));
    const QString path = benchCompany(dir);
    if (path.isEmpty())
        return 1;
    const QString today = cdb::today().toString(Qt::ISODate);
    CommitFloor floor(dir.filePath(QStringLiteral("floor.db")));

    qint64 number = 900000;
    for (int i = 0; i < 20; ++i) // warm up: statements prepared, pages cached
        if (!post(number++, today))
            return 1;
    std::vector<double> postingMs, floorMs;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < postings * kCommitsPerPosting; ++i)
            floor.commit(i);
        floorMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        for (int i = 0; i < postings; ++i)
            if (!post(number++, today))
                return 1;
        postingMs.push_back(t.nsecsElapsed() / 1e6);
    }
    const double p = median(postingMs), f = median(floorMs);

    std::printf("movement_posting: %d deposits per round (create, find, save amounts, add a line, apply), median of 3 rounds\n", postings);
    std::printf("  through the command layer          %8.1f postings/s  (%.2f ms each, %d durable commits)\n", postings / (p / 1000), p / postings,
                kCommitsPerPosting);
    std::printf("  floor: %d bare durable commits   %8.1f postings/s  (%.2f ms each)\n", kCommitsPerPosting, postings / (f / 1000), f / postings);
    std::printf("  ratio to the floor                 %8.2f x  (goal: at most 1.5 x): %s\n", p / f, p / f <= 1.5 ? "met" : "NOT met");

    // ---- the movement list with 100,000 movements
    {
        QString e;
        auto db = cdb::Database::open(path, &e);
        cdb::Result r;
        // pending ones and ones applied today, on every account and type, the last 30 days
        const bool ok = db && db->sql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, vEfectivo, Valor, Total, "
            "Observaciones, Estado, TipoConcilia, IdUsuarioCrea, FechaCrea, IdUsuarioAplica, FechaAplica) "
            "SELECT 2000000 + i, 1 + i % 6, 1 + i % 5, 3000000 + i, date('now', '-' || (i % 30) || ' days'), "
            "CASE WHEN i % 5 IN (1, 4) THEN 'USD' ELSE 'GTQ' END, 1, 1, 0, (i % 99991) * 100 + 2500, (i % 99991) * 100 + 2500, "
            "'Movimiento de prueba', CASE WHEN i % 3 = 0 THEN 'R' ELSE 'P' END, 1, 'demo', strftime('%Y-%m-%dT%H:%M:%S', 'now'), "
            "CASE WHEN i % 3 = 0 THEN 'demo' END, CASE WHEN i % 3 = 0 THEN strftime('%Y-%m-%dT%H:%M:%S', 'now') END FROM n"), &r, &e);
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(e));
            return 1;
        }
    }
    const QString list = QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='01', @IdUsuario=%1").arg(sqlText(QStringLiteral("demo")));
    std::vector<double> listMs, listCpu, answerMs;
    std::size_t rows = 0;
    double sum = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        DbCommand::open();
        RecordSet rs = DbCommand::execute(list);
        answerMs.push_back(t.nsecsElapsed() / 1e6);
        rows = 0;
        while (!rs.eof()) {
            // every column, read as the list reads it
            sum += rs.number(u"IdTabla") + rs.number(u"Numero") + rs.number(u"Valor");
            sum += rs.text(u"Transaccion").size() + rs.text(u"Banco").size() + rs.text(u"Cuenta").size() + rs.text(u"Moneda").size()
                 + rs.text(u"IdUsuarioCrea").size() + rs.text(u"Estado").size();
            sum += rs.dateTime(u"Fecha").date().day();
            ++rows;
            rs.moveNext();
        }
        rs.close();
        DbCommand::close();
        listMs.push_back(t.nsecsElapsed() / 1e6);
        listCpu.push_back(cpuMs() - cpu);
    }
    std::printf("movement list (Get 01, user demo): %zu rows, from the call to the last row read\n", rows);
    std::printf("  the answer (execute returns)  %8.1f ms (median)\n", median(answerMs));
    std::printf("  median of 5 %8.1f ms   best %8.1f ms   (%.0f rows/s); processor time %.1f ms (median)\n", median(listMs),
                *std::min_element(listMs.begin(), listMs.end()), rows / (median(listMs) / 1000), median(listCpu));
    return rows >= 100000 && sum > 0 ? 0 : 1;
}
