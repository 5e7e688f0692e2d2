// A transfer paid by check on the demo company, from "Grabar" to the check's PDF on disk: the range's
// next number, the transfer call, the range's format, the check's rows, the server's date and the
// fixed layout written to PDF, as the transfer window does them. Beside it, the bare transfer call
// through the command layer, and the check printed alone. The last check is kept at the path given
// (else in a temporary folder).
//
//   check_print [FILE.pdf]
#include "bench_company.h"
#include "companydb/clock.h"
#include "checks/fixedcheck.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "movements/frmMov_BancosTransferencias.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Answers the window's file dialog with the PDF's path and counts what else it was asked.
class BenchSeam final : public MessageSeam {
public:
    QString file;
    QStringList shown;
    MsgAnswer message(const MessageShown& m) override
    {
        shown << m.text;
        return MsgAnswer::Ok;
    }
    QString fileName(const FileDialogRequest&) override { return file; }
};

void pick(CodeCombo* list, const QString& key)
{
    const int i = list->findData(key);
    list->setCurrentIndex(i);
    emit list->activated(i);
}

struct Figures {
    double first = 0, median = 0, worst = 0;
};

Figures figures(std::vector<double> ms)
{
    Figures f;
    f.first = ms.front();
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.worst = ms.back();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (benchCompany(dir).isEmpty())
        return 1;
    appContext().userId = QStringLiteral("demo");
    appContext().accountMask = QStringLiteral("#-#-##-###");
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("cheque.pdf");
    BenchSeam seam;
    seam.file = path;
    setMessageSeam(&seam);

    constexpr int kRounds = 21;
    std::vector<double> window, bare, printOnly;
    for (int round = 0; round < kRounds; ++round) {
        // the window as the user leaves it before "Grabar": quetzales to dollars at factor 7.8, by check
        QPointer<frmMov_BancosTransferencias> w = new frmMov_BancosTransferencias;
        pick(w->IdBancoCuentaO, "1");
        pick(w->IdBancoCuentaD, "5");
        w->Valor->setText("1,000.00");
        w->Factor->setText("7.80000000");
        w->Tasa->setText("0.12820513");
        w->Total->setText("128.21");
        w->chkCheque->setChecked(true);
        w->NombreChequeCuenta->setText("Distribuidora La Ceiba, S.A.");
        w->Descripcion->setText("Traslado de fondos a la cuenta en dolares");
        pick(w->Correlativo, "1");
        w->prnCheques->setCurrentText(frmMov_BancosTransferencias::pdfPrinterEntry());
        QFile::remove(path);
        QElapsedTimer t;
        t.start();
        w->btActualizar->click(); // saves, prints and closes
        const double ms = t.nsecsElapsed() / 1e6;
        if (!seam.shown.isEmpty() || !QFile::exists(path)) {
            std::fprintf(stderr, "no se imprimió el cheque: %s\n", qPrintable(seam.shown.join(u'\n')));
            return 1;
        }
        window.push_back(ms);
        delete w.data();
    }

    // the bare transfer call, with a typed number outside the ranges
    qint64 check = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString command = QStringLiteral("Exec cdxSetBancosTransferencias @Opcion='02',@NumeroC=0,@NumeroD=%1,@Fecha=%2,@IdBancoCuentaO=1,"
                                               "@IdBancoCuentaD=5,@Valor=1000,@Tasa=0.12820513,@Factor=7.8,@Total=128.21,@IdUsuario='demo',"
                                               "@NombreChequeCuenta='Distribuidora La Ceiba, S.A.',@Observaciones='Traslado',@Deposito='A'")
                                    .arg(700000 + round)
                                    .arg(sqlText(cdb::today().toString(Qt::ISODate)));
        QElapsedTimer t;
        t.start();
        RecordSet rs = DbCommand::run(command);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!rs || !rs.text(u"Error").isEmpty()) {
            std::fprintf(stderr, "la transferencia fue rechazada: %s\n", qPrintable(rs.text(u"Error")));
            return 1;
        }
        bare.push_back(ms);
        check = rs.value(u"IdMovBanco").toLongLong();
    }

    // the check alone: its rows, the server's date and the PDF
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!printFixedCheck(1, check, 7, PrintTarget::pdf(dir.filePath("solo.pdf")), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        printOnly.push_back(t.nsecsElapsed() / 1e6);
    }
    setMessageSeam(nullptr);

    const Figures w = figures(window), b = figures(bare), p = figures(printOnly);
    std::printf("transfer by check, \"Grabar\" to the PDF on disk: first %.1f ms, median %.1f ms, worst %.1f ms (%d runs; goal < 300 ms)\n",
                w.first, w.median, w.worst, kRounds);
    std::printf("  bare transfer call (cdxSetBancosTransferencias '02'): first %.1f ms, median %.1f ms, worst %.1f ms\n", b.first, b.median, b.worst);
    std::printf("  the check alone (rows, server date, layout 1 to PDF): first %.1f ms, median %.1f ms, worst %.1f ms\n", p.first, p.median, p.worst);
    std::printf("the last check is kept at %s\n", qPrintable(path));
    return 0;
}
