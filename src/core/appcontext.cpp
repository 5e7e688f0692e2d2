/*
 * Keeps the program's one shared context, built on first use and reset in place to defaults, and
 * fills it from the company's settings. loadCompanySettings installs the built-in logos first,
 * then opens its own connection and reads the current SYSDATA row; a stored LOGO picture that
 * loads takes slot 27 and becomes the chosen logo. It then stamps the user's last login and closes
 * the connection it opened. programFolder answers the override once one is set, otherwise the
 * executable's folder.
 */
#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/logos.h"
#include "core/values.h"

#include <QCoreApplication>
#include <QImage>

static AppContext& instance()
{
    static AppContext ctx;
    return ctx;
}

AppContext& appContext() { return instance(); }

// A default-built context is assigned over the single instance, so references already returned by
// appContext stay valid and see the reset values.
void resetAppContext() { instance() = AppContext{}; }

static QString& folderOverride()
{
    static QString f;
    return f;
}

QString programFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) { folderOverride() = folder; }

static QString databasePassword()
{
    const QByteArray v = qgetenv("CALDORA_DB_PASSWORD");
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
    // Index 0 is never answered, and an index past the list gives an empty pixmap.
    if (index >= 1 && index < logoPictures.size())
        return logoPictures[index];
    return {};
}

void loadCompanySettings()
{
    AppContext& ctx = appContext();
    if (ctx.logoPictures.isEmpty())
        ctx.logoPictures = builtInLogos();
    if (!DbCommand::open(QString(), 0))
        return;
    RecordSet rs = DbCommand::execute(QStringLiteral("SELECT * FROM SYSDATA"));
    if (!rs) {
        DbCommand::close();
        return;
    }
    if (!rs.eof()) {
        ctx.corporateName = rs.text(u"NOMCORP");
        ctx.salesCurrency = rs.text(u"MONEDA_VENTA");
        ctx.logoIndex = rs.isNull(u"LOGO_INDEX") ? qint16(1) : qint16(rs.number(u"LOGO_INDEX"));
        ctx.accountMask = rs.text(u"ContaFormatoCuentas");
        const QVariant logo = rs.value(u"LOGO");
        if (!logo.isNull()) {
            QImage picture;
            if (picture.loadFromData(logo.toByteArray())) {
                ctx.logoPictures.resize(28);
                ctx.logoPictures[27] = QPixmap::fromImage(picture);
                ctx.logoIndex = 27;
            }
        }
    }
    ctx.userListQuery = QStringLiteral("EXEC cdxGetUsuarios @OPCION='C'");
    rs.close();
    DbCommand::execute(QStringLiteral("Update Usuarios Set LastLogin=GetDate() Where IdUsuario=") + sqlText(ctx.userId));
    DbCommand::close();
}
