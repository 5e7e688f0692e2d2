#include "companydb/clock.h"
#include "widgets/application.h"
#include "platform/report/reportclock.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
QtMessageHandler platformHandler = nullptr;

// The offscreen platform says at every window what it cannot do (raise, size hints);
// those lines would bury what matters in the test logs.
void filterPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")) || text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    platformHandler(type, context, text);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    platformHandler = qInstallMessageHandler(filterPlatformNoise);
    QApplication app(argc, argv);
    setUpApplication();
    rpt::setClock(&cdb::clockNow);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
