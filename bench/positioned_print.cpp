// Printing a check-sized page of positioned texts into a PDF: the number, place and date,
// amounts, payee, words, the non-negotiable mark, four lines of remarks, twenty journal lines
// and the footer, in both draft fonts. The page is kept at the path given (else a temporary file).
#include "bench_company.h"
#include "checks/words.h"
#include "platform/printing/printing.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

static bool printPage(const QString& path, QString* error)
{
    PositionedPrint p(PrintTarget::pdf(path));
    p.setCheckPaper(11);
    p.setOrigin(0.2, -0.5);
    p.setFont(DraftFont::Cpi6);
    p.printAt(0.5, 4.7, "** NO NEGOCIABLE **");
    p.setFont(DraftFont::Cpi17);
    p.printAt(16, 1.7, "000123");
    p.printAt(3, 2.5, checkPlaceDate(QDate(2025, 3, 5)));
    p.printAt(16, 2.5, "1,234,567.89");
    p.printAt(3, 3.3, QString::fromUtf8("Distribuidora La Ceiba, S.A."));
    p.printAt(2, 3.9, "***" + amountInWords(1234567.89) + "***");
    p.printAt(0.5, 6, "8123(CAJA1)");
    const QString remarks = QString("Pago de facturas de proveedores del mes de marzo, con retencion de impuestos aplicada segun contrato. ").repeated(5);
    for (int i = 0; i < 4; ++i)
        p.printAt(0.5, 8 + 0.4 * i, remarks.mid(i * 125, 125));
    for (int i = 0; i < 20; ++i) {
        const double y = 10.5 + 0.4 * i;
        p.printAt(0.5, y, QString("1-01-%1-001").arg(i % 10, 2, 10, QLatin1Char('0')));
        p.printAt(5, y, "Bancos - cuenta de cheques en quetzales");
        p.printAt(i % 2 ? 16 : 13, y, QString("1,234.50").rightJustified(18));
    }
    p.printAt(3.8, 17.2, "demo");
    p.printAt(12, 17.2, " 5");
    p.printAt(13, 17.2, " 3");
    p.printAt(13.8, 17.2, "2025");
    return p.finish(error);
}

int main(int argc, char** argv)
{
    benchHeadless();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("cheque.pdf");
    std::vector<double> ms;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!printPage(path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::printf("check page of 71 positioned texts to PDF: first %.1f ms, median %.1f ms (21 runs); kept at %s\n", first, ms[ms.size() / 2],
                qPrintable(path));
    return 0;
}
