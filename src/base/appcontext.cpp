/*
 * Keeps the single AppContext as a function-local static created on first use, and derives paths,
 * the connection string, logos and account display from it. resetAppContext assigns a fresh record
 * over the same object, so references from appContext() stay valid. programFolder prefers an
 * override set by setProgramFolder over the application directory.
 */
#include "base/appcontext.h"
#include "base/logos.h"
#include "base/values.h"

#include <QCoreApplication>
#include <QImage>

static AppContext& instance()
{
    static AppContext ctx;
    return ctx;
}

AppContext& appContext() { return instance(); }

void resetAppContext() { instance() = AppContext{}; }

static QString& folderOverride()
{
    static QString f;
    return f;
}

QString programFolder()
{
    // An empty override means none, so setProgramFolder with an empty text restores the
    // application directory.
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) { folderOverride() = folder; }

static QString databasePassword()
{
    const QByteArray v = qgetenv("CALDORA_DB_PASSWORD");
    // An unset or empty environment variable falls back to the built-in value.
    return v.isEmpty() ? QStringLiteral("+-572814") : QString::fromLocal8Bit(v);
}

QString connectionStringFor(const QString& server)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + databasePassword()
        + QStringLiteral(";Persist Security Info=True;User ID=cdx;Initial Catalog=CaldoraOne;Data Source=") + server
        + QStringLiteral(";Network Library=dbmssocn");
}

QPixmap AppContext::logo(int index) const
{
    // Index 0 and out-of-range indexes give a null pixmap; with 28 entries, only 1 to 27 return a
    // picture.
    if (index >= 1 && index < logoPictures.size())
        return logoPictures[index];
    return {};
}

QString formatAccount(const QString& code) { return formatAccount(code, appContext().accountMask); }

QString shownAccount(const QString& code)
{
    const QString& mask = appContext().accountMask;
    return mask.isEmpty() ? code : formatAccount(code, mask);
}
