// A workstation that runs the bulk load of one file on a company and nothing else, for the tests
// that end it in the middle of a load: bulkload_process ADDRESS FILE. It prints "fila N" after each
// row and every message it is shown, one per line, as they happen.
#include "base/appcontext.h"
#include "widgets/messages.h"
#include "movements/bulkload.h"

#include <QApplication>
#include <cstdio>

namespace {

class PrintingSeam final : public MessageSeam {
public:
    MsgAnswer message(const MessageShown& m) override
    {
        std::printf("mensaje\t%s\n", m.text.simplified().toUtf8().constData());
        std::fflush(stdout);
        return MsgAnswer::Ok;
    }
    QString fileName(const FileDialogRequest&) override { return QString(); }
    bool progress(const ProgressReport& p) override
    {
        std::printf("fila\t%d\n", p.done);
        std::fflush(stdout);
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: bulkload_process DIRECCION ARCHIVO\n");
        return 2;
    }
    AppContext& c = appContext();
    c.connectionString = connectionStringFor(QString::fromLocal8Bit(argv[1]));
    c.userId = QStringLiteral("demo");
    PrintingSeam seam;
    setMessageSeam(&seam);
    loadMovementsFile(QString::fromLocal8Bit(argv[2]));
    setMessageSeam(nullptr);
    return 0;
}
