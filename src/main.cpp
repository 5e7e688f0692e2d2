// Caldora Bancos: the bank-accounts module of the Caldora suite.
#include "app/screens.h"
#include "app/startup.h"
#include "core/application.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setUpApplication();
    registerScreens();
    // The command line as one text: the words after the program name, joined by single blanks.
    startProgram(QApplication::arguments().mid(1).join(u' '));
    return app.exec();
}
