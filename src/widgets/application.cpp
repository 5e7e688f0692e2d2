#include "widgets/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool loadSpanishTranslation()
{
    static QTranslator* qtbase = nullptr;
    if (qtbase)
        return true;
    auto* t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qtbase = t;
    return true;
}

void setUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Caldora Bancos"));
    // No application display name: the window system would add it to every caption.
    // The program ends only when it says so (endProgram): its first window, the login, is a
    // tool window, and the window that closes last is not what ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    loadSpanishTranslation();
}
