// The account statement of 100,000 movements written to .xlsx by the statement window's
// "Exportar" (the same code: the statement call, the workbook writer, the progress on the window),
// beside libxlsxwriter writing the same 100,000 rows bare in the same run.
//
//   statement_export [FILE.xlsx]     the window's workbook is kept at FILE
//
// The window's export runs in a process of its own, so its peak memory is its own: the program
// with its window, the statement's rows as the company database answers them, and the writer.
// Then, in this process, the statement call alone, our writer alone and the bare writer on the
// same rows, median of three rounds each.
#include "bench_company.h"
#include "companydb/clock.h"
#include "base/dbcommand.h"
#include "widgets/combo.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "reports/frmRep_EstadoCuenta.h"
#include "reports/statementbook.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Number of movements seeded into the account; main exits with 1 unless the statement call returns
// exactly this many rows.
constexpr int kMovements = 100000;

// Takes the vector by value so sorting leaves the caller's timings in order; with three values it
// returns the middle one, with an even count the upper of the two middle ones. It needs at least
// one value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Divides ru_maxrss by 1024, reading it as kibibytes, to give MiB. With RUSAGE_CHILDREN the figure
// is the largest peak among waited-for children, not their sum.
double peakMiB(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_maxrss / 1024.0;
}

// The seam of the window's run: the file dialog answers the path, messages are kept.
class BenchSeam final : public MessageSeam {
public:
    // Path returned to every file dialog, so the export writes where main asked without anyone
    // choosing a file.
    QString path;
    // Every message text, in the order shown; windowExport counts the run as finished only when
    // this holds exactly "Archivo Generado" and nothing else.
    QStringList shown;
    // Always answers Ok, so no message stops the run waiting for a person.
    MsgAnswer message(const MessageShown& m) override
    {
        shown << m.text;
        return MsgAnswer::Ok;
    }
    QString fileName(const FileDialogRequest&) override { return path; }
};

// An account of its own with 100,000 applied movements over the last 500 days, one in three a check.
bool addMovements(const QString& path)
{
    QString e;
    // The account row gets IdTabla 6, the same key that windowExport chooses on the window and
    // statementCall passes as @IdBancoCuenta; main calls cdb::Database::closeAll once this
    // returns.
    auto db = cdb::Database::open(path, &e);
    cdb::Result r;
    // The recursive CTE yields i from 1 to kMovements in one statement. Each movement is dated i %
    // 500 days back, so all fall inside the 600-day range used later; every third (i % 3 = 0) is
    // type 2 with a payee name, the rest have a NULL NombreChequeCuenta. Valor is (i % 99991) *
    // 100 + 2500, so i = 3 gives 2800.
    if (!db || !db->sql(QStringLiteral("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Activa) "
                                       "VALUES (6, 'BCI', '900-000001-0', 'Cuenta de Pagos', 'GTQ', '1101004', 'S')"),
                        &r, &e)
        || !db->sql(QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, "
                            "Valor, Total, Observaciones, NombreChequeCuenta, Estado, TipoConcilia, IdUsuarioCrea, FechaCrea, IdUsuarioAplica, FechaAplica) "
                            "SELECT 2000000 + i, CASE WHEN i % 3 = 0 THEN 2 ELSE 1 END, 6, 3000000 + i, date('now', '-' || (i % 500) || ' days'), "
                            "'GTQ', 1, 1, (i % 99991) * 100 + 2500, (i % 99991) * 100 + 2500, 'Pago de factura ' || i, "
                            "CASE WHEN i % 3 = 0 THEN 'Proveedor número ' || (i % 977) || ', S.A.' END, 'R', 1, 'demo', "
                            "strftime('%Y-%m-%dT%H:%M:%S', 'now'), 'demo', strftime('%Y-%m-%dT%H:%M:%S', 'now') FROM n")
                            .arg(kMovements),
                        &r, &e)) {
        // One error text covers all three steps: the open or either insert, whichever failed
        // first.
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return false;
    }
    return true;
}

QString statementCall(const QDate& from, const QDate& to)
{
    // Each date goes through sqlText in ISO form (yyyy-MM-dd); main passes the same 600-day window
    // the child sets on the window, so both see every movement.
    return QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='26', @Fecha_Inicial=") + sqlText(from.toString(Qt::ISODate))
         + QStringLiteral(", @Fecha_Final=") + sqlText(to.toString(Qt::ISODate)) + QStringLiteral(", @IdBancoCuenta=6");
}

// The child: "Exportar" pressed on the statement window; prints the milliseconds and the rows.
int windowExport(const QString& company, const QString& file)
{
    // The child starts with no context of its own, so it sets the connection for the company path
    // from its command line and a user before building the window.
    appContext().connectionString = connectionStringFor(company);
    appContext().userId = QStringLiteral("demo");
    BenchSeam seam;
    seam.path = file;
    // Installed before the window exists, so every dialog and message during the export goes
    // through the seam, which lives until this function returns.
    setMessageSeam(&seam);
    frmRep_EstadoCuenta w;
    w.IdBancoCuenta->chooseKey(QStringLiteral("6"));
    // 600 days back covers all movements, which are dated at most 499 days ago.
    w.FechaInicial->setDate(cdb::today().addDays(-600));
    w.FechaFinal->setDate(cdb::today());
    QElapsedTimer t;
    t.start();
    // Times the whole click, with the statement call and workbook writing its handler does; the
    // message check below tells whether it ended with the file written.
    w.cExcel->click();
    const double ms = t.nsecsElapsed() / 1e6;
    // No message, another message or an extra one all count as failure, and the nonzero exit makes
    // main stop with 1.
    if (seam.shown != QStringList{QStringLiteral("Archivo Generado")}) {
        std::fprintf(stderr, "la exportación no terminó: %s\n", qPrintable(seam.shown.join(u'|')));
        return 1;
    }
    // One line, "milliseconds progress-text"; main splits it on spaces, takes the first word as
    // the time and joins the rest back as the progress label.
    std::printf("%.1f %s\n", ms, qPrintable(w.lblExport->text()));
    return 0;
}

// libxlsxwriter alone: the same cells and formats, rows taken from the record set.
void bareWrite(const QByteArray& path, const cdb::Result& rows, const QString& account, const QString& range)
{
    // In constant-memory mode libxlsxwriter writes each row out as it goes, so cells must come row
    // by row in increasing order, which the title, header and data rows below keep.
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Hoja1");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "[$-409]d/mmm/yy;@");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00_);(#,##0.00)");
    // The two title lines are merged across columns A to H in rows 1 and 2; row 3 stays blank and
    // the headers go in row 4 (index 3).
    worksheet_merge_range(ws, 0, 0, 0, 7, account.toUtf8().constData(), bold);
    worksheet_merge_range(ws, 1, 0, 1, 7, range.toUtf8().constData(), bold);
    const char* headers[] = {"Fecha", "Numero", "Transaccion", "A nombre de", "Credito", "Debito", "Saldo", "Observaciones"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(ws, 3, c, headers[c], bold);
    // Each record-set column is looked up by name once, in sheet-column order, so at[c] is the
    // source index for sheet column c inside the loop.
    const int at[] = {rows.column(u"Fecha"),    rows.column(u"Numero"),  rows.column(u"Transaccion"), rows.column(u"NombreChequeCuenta"),
                      rows.column(u"Creditos"), rows.column(u"Debitos"), rows.column(u"Saldo"),       rows.column(u"Observaciones")};
    // Excel date serials count days from 1899-12-30, so a date's serial is its Julian day minus
    // that one's; 1900-01-01 gives 2.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    lxw_row_t row = 4;
    for (const QVariantList& r : rows.rows) {
        worksheet_write_number(ws, row, 0, double(r[at[0]].toDate().toJulianDay() - epoch), date);
        worksheet_write_number(ws, row, 1, r[at[1]].toDouble(), nullptr);
        worksheet_write_string(ws, row, 2, r[at[2]].toString().toUtf8().constData(), nullptr);
        const QString payee = r[at[3]].toString();
        // Payee is NULL for two movements in three; those cells are left unwritten rather than
        // given an empty string.
        if (!payee.isEmpty())
            worksheet_write_string(ws, row, 3, payee.toUtf8().constData(), nullptr);
        // Columns 4 to 6 (credit, debit, balance) all take the money format.
        for (int c = 4; c < 7; ++c)
            worksheet_write_number(ws, row, c, r[at[c]].toDouble(), money);
        worksheet_write_string(ws, row, 7, r[at[7]].toString().toUtf8().constData(), nullptr);
        ++row;
    }
    worksheet_set_column(ws, 0, 7, 14, nullptr);
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    // The same program started as "--window COMPANY FILE" does only the window's export and exits
    // with its result; main uses this to run the export in a child.
    if (argc == 4 && QByteArray(argv[1]) == "--window")
        return windowExport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QTemporaryDir dir;
    // Without an argument the window's workbook goes into the temporary folder, which is removed
    // with everything in it when dir goes out of scope.
    const QString kept = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath() : dir.filePath("estado.xlsx");
    const QString company = benchCompany(dir);
    // An empty path from benchCompany or a failed seeding ends the run with 1 before any timing.
    if (company.isEmpty() || !addMovements(company))
        return 1;
    cdb::Database::closeAll();

    // "Exportar" on the window, in a process of its own
    QProcess child;
    // Runs this same executable in --window mode; waitForFinished(-1) waits with no time limit.
    child.start(QCoreApplication::applicationFilePath(), {"--window", company, kept});
    child.waitForFinished(-1);
    // Expects "milliseconds progress-text"; fewer than two words, or a nonzero exit, means the
    // child's export did not report, and its stderr is passed on.
    const QStringList answer = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(u' ');
    if (child.exitCode() != 0 || answer.size() < 2) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return 1;
    }
    const double windowMs = answer[0].toDouble();
    // Read only after the child has been waited on, so RUSAGE_CHILDREN includes it; it is the only
    // child, so this is its own peak.
    const double windowPeak = peakMiB(RUSAGE_CHILDREN);

    // the parts, in this process, on the same rows
    const QString call = statementCall(cdb::today().addDays(-600), cdb::today());
    // Fixed heading texts for both writers; they are not derived from the dates queried.
    const QString account = QStringLiteral("Banco de Crédito Internacional - 900-000001-0 GTQ");
    const QString range = QStringLiteral("Fecha Inicial: 1/1/25 Fecha Final: 31/12/26");
    std::vector<double> queryMs, oursMs, bareMs;
    std::size_t rows = 0;
    // Three rounds of the statement call, our writer and the bare writer, each timed on its own;
    // both writers take that round's record set and overwrite the same files every round.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        RecordSet rs = DbCommand::run(call);
        queryMs.push_back(t.nsecsElapsed() / 1e6);
        // The call's time is recorded before the result is checked; a failed call ends the run
        // with 1.
        if (!rs)
            return 1;
        rows = rs.rowCount();
        t.restart();
        QString error;
        if (!writeStatementBook(dir.filePath("ours.xlsx"), {account, "1/1/25", "31/12/26"}, rs, {}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        oursMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // The bare writer reads the cdb::Result under the record set, with the full first title
        // line built here.
        bareWrite(QFile::encodeName(dir.filePath("bare.xlsx")), *rs.result(), QStringLiteral("Estado de Cuenta de la cuenta: ") + account, range);
        bareMs.push_back(t.nsecsElapsed() / 1e6);
    }
    // With three rounds each median is the middle time of the three.
    const double q = median(queryMs), o = median(oursMs), b = median(bareMs);

    std::printf("statement_export: account statement of %zu movements to .xlsx\n", rows);
    std::printf("  \"Exportar\" on the window (call, rows, progress)  %8.1f ms  -> %s (%.1f MiB), progress \"%s\"\n", windowMs, qPrintable(kept),
                QFileInfo(kept).size() / 1048576.0, qPrintable(answer.mid(1).join(u' ')));
    // Goals are only printed as met or NOT met; none of them changes the exit code.
    std::printf("    peak memory of that process                  %8.1f MiB  (goal: under 100 MiB): %s\n", windowPeak,
                windowPeak < 100 ? "met" : "NOT met");
    std::printf("  the statement call alone (Get 26)              %8.1f ms  (median of 3)\n", q);
    std::printf("  our workbook writer alone                      %8.1f ms  (median of 3)\n", o);
    std::printf("  bare libxlsxwriter, same rows                  %8.1f ms  (median of 3)\n", b);
    // Ratio of the two medians, e.g. 300 ms over 200 ms prints 1.50 x and met.
    std::printf("  our writer / bare                              %8.2f x   (goal: at most 2 x): %s\n", o / b, o / b <= 2 ? "met" : "NOT met");
    // Whole window run against the bare writer alone, with the 3-second goal judged on the window
    // time itself.
    std::printf("  \"Exportar\" whole / bare                        %8.2f x   (under 3 s: %s)\n", windowMs / b, windowMs < 3000 ? "met" : "NOT met");
    std::printf("  peak memory of this process                    %8.1f MiB\n", peakMiB(RUSAGE_SELF));
    // The exit status depends only on the statement call returning every seeded movement.
    return rows == std::size_t(kMovements) ? 0 : 1;
}
