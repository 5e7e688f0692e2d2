/*
 * Asks cdxPermisos whether a user may open an option, opening and closing the connection around
 * that single call. A nonzero ERROR column grants access. A null or zero value refuses, and the
 * refusal message is shown unless silent.
 */
#include "widgets/access.h"

#include "base/dbcommand.h"
#include "widgets/messages.h"
#include "base/values.h"

bool checkAccess(const QString& optionCode, const QString& userId, bool silent, const QString& special)
{
    // A failed open refuses without the message, even when silent is false.
    if (!DbCommand::open())
        return false;
    RecordSet rs = DbCommand::execute(QStringLiteral("Exec cdxPermisos @USUARIO=") + sqlText(userId) + QStringLiteral(", @IDMENU=")
                                      + sqlText(optionCode) + QStringLiteral(", @Especial=") + sqlText(special));
    // The value is read before the record set and the connection are closed.
    const QVariant answer = rs.value(u"ERROR");
    rs.close();
    DbCommand::close();
    if (!answer.isNull() && qint16(toNumber(answer)) != 0)
        return true;
    if (!silent)
        messageBox(QStringLiteral("NO POSEE ACCESO A ESTA OPCION [") + optionCode + QStringLiteral("], CONSULTE CON EL ADMINISTRADOR DEL SISTEMA"),
                   QStringLiteral("ERROR"), MsgIcon::Information, MsgButtons::Ok);
    return false;
}
