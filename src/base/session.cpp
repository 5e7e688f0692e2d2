/*
 * Reads the company's SYSDATA row into the shared application context, and reads the server's
 * clock. Each function opens the command layer's connection and closes it again on every path
 * after a successful open.
 */
#include "base/session.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/logos.h"
#include "base/values.h"

#include <QImage>

void loadCompanySettings()
{
    AppContext& ctx = appContext();
    // The built-in logos are generated once, and later calls keep the existing list.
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
        // A null LOGO_INDEX selects logo 1, the first built-in logo.
        ctx.logoIndex = rs.isNull(u"LOGO_INDEX") ? qint16(1) : qint16(rs.number(u"LOGO_INDEX"));
        ctx.accountMask = rs.text(u"ContaFormatoCuentas");
        const QVariant logo = rs.value(u"LOGO");
        if (!logo.isNull()) {
            QImage picture;
            if (picture.loadFromData(logo.toByteArray())) {
                // A stored picture that decodes is placed in slot 27, after the 26 built-in logos,
                // and becomes the logo in use. If the picture fails to decode, the index read from
                // LOGO_INDEX is kept.
                ctx.logoPictures.resize(28);
                ctx.logoPictures[27] = QPixmap::fromImage(picture);
                ctx.logoIndex = 27;
            }
        }
    }
    ctx.userListQuery = QStringLiteral("EXEC cdxGetUsuarios @OPCION='C'");
    rs.close();
    // The user id goes in quoted by sqlText, and the result of this update is not checked.
    DbCommand::execute(QStringLiteral("Update Usuarios Set LastLogin=GetDate() Where IdUsuario=") + sqlText(ctx.userId));
    DbCommand::close();
}

QDateTime serverNow()
{
    if (!DbCommand::open(QString(), 0))
        return {};
    RecordSet rs = DbCommand::execute(QStringLiteral("SELECT GETDATE() AS FECHA"));
    QDateTime now;
    if (rs && !rs.eof())
        now = rs.dateTime(u"FECHA");
    rs.close();
    DbCommand::close();
    return now;
}
