// Caldora Bancos: the bank-accounts module of the Caldora suite.
#include "app/screens.h"
#include "app/startup.h"
#include "companydb/clock.h"
#include "widgets/application.h"
#include "platform/report/reportclock.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setUpApplication();
    // what the reports date (a PDF's creation, a proposed file name) follows the program's one clock
    rpt::setClock(&cdb::clockNow);
    registerScreens();
    // The command line as one text: the words after the program name, joined by single blanks.
    startProgram(QApplication::arguments().mid(1).join(u' '));
    return app.exec();
}
