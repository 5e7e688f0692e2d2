// Users: login, user list, password change, access rights.
#include "companydb/password.h"
#include "companydb/procedure.h"

namespace cdb {

// Answers one row with three columns. On success, Error is empty and the row carries the user's
// Nombre and the ResetPassword flag. On any refusal, it carries the message, a null user and flag
// 0.
static Result login(Ctx& c)
{
    const QString user = c.text(u"IdUsuario");
    const QString password = c.text(u"Contrasena");
    const QString module = c.text(u"Modulo");
    Result r;
    r.columns << QStringLiteral("Error") << QStringLiteral("Usuario") << QStringLiteral("ResetPassword");
    auto refuse = [&](const QString& why) {
        r.rows.push_back({why, QVariant(), 0});
        return r;
    };
    // The name is matched without regard to case. From here on the stored spelling in row[0] is
    // used, so the module check below matches the key exactly.
    const Result u = c.query(QStringLiteral("SELECT IdUsuario, Nombre, Clave, Activo, ResetPassword FROM Usuarios WHERE LOWER(IdUsuario) = LOWER(?)"), {user});
    // An unknown user and a wrong password get the same answer, after the same work: the login
    // tells nobody which user names exist. Only the holder of the right password learns more.
    if (u.empty()) {
        spendPasswordWork(password);
        return refuse(QStringLiteral("El usuario o la contraseña no son correctos."));
    }
    if (!verifyPassword(password, u.rows.front()[2].toString()))
        return refuse(QStringLiteral("El usuario o la contraseña no son correctos."));
    const QVariantList& row = u.rows.front();
    if (row[3].toString() != u"S")
        return refuse(QStringLiteral("El usuario \"%1\" está inactivo. Consulte con el administrador del sistema.").arg(user));
    // The user must hold the requested module in UsuariosModulos; a new company's admin holds only
    // CB (see seedCompany).
    const QVariant granted = c.scalar(QStringLiteral("SELECT COUNT(*) FROM UsuariosModulos WHERE IdUsuario = ? AND IdModulo = ?"), {row[0], module});
    if (granted.toInt() == 0)
        return refuse(QStringLiteral("El usuario \"%1\" no tiene acceso al módulo %2.").arg(user, module));
    r.rows.push_back({QString(), row[1], row[4].toInt()});
    return r;
}

static Result listUsers(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdUsuario, Nombre FROM Usuarios WHERE Activo = 'S' ORDER BY IdUsuario"));
}

// Answers ERROR 1 once the new password is hashed and stored. It answers 0 for an unknown or
// inactive user or a wrong current password, with no hint which.
static Result changePassword(Ctx& c)
{
    const QString user = c.text(u"IDUSUARIO");
    const QString current = c.text(u"CLAVE");
    const QString next = c.text(u"NUEVA");
    const Result u = c.query(QStringLiteral("SELECT IdUsuario, Clave FROM Usuarios WHERE LOWER(IdUsuario) = LOWER(?) AND Activo = 'S'"), {user});
    if (u.empty()) {
        spendPasswordWork(current);
        return numericStatus(0);
    }
    if (!verifyPassword(current, u.rows.front()[1].toString()))
        return numericStatus(0);
    // An empty password would let anyone in who knows the user name.
    if (next.isEmpty())
        c.refuse(QStringLiteral("La nueva contraseña no puede estar vacía."));
    // Writing clears ResetPassword, so login returns the flag off from then on. The update uses
    // the stored spelling of the name.
    c.exec(QStringLiteral("UPDATE Usuarios SET Clave = ?, ResetPassword = 0 WHERE IdUsuario = ?"), {hashPassword(next), u.rows.front()[0]});
    return numericStatus(1);
}

// ERROR 1 when the user holds the right to the option, 0 otherwise.
static Result permisos(Ctx& c)
{
    const QString user = c.text(u"USUARIO");
    const QString option = c.text(u"IDMENU");
    c.text(u"Especial", QString());
    // Only an active user's rights count, so a disabled user answers 0 even with rows in
    // MenuPermisos.
    const QVariant n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM MenuPermisos p JOIN Usuarios u ON u.IdUsuario = p.IdUsuario "
                                               "WHERE LOWER(p.IdUsuario) = LOWER(?) AND p.IdMenu = ? AND u.Activo = 'S'"),
                               {user, option});
    return numericStatus(n.toInt() > 0 ? 1 : 0);
}

// Each registration pairs a procedure name with an option code. The two cdxGetUsuarios entries
// differ only in the option: 03 for login and C for the user list.
void registerUsuarios(Registry& r)
{
    r.add(QStringLiteral("cdxGetUsuarios"), QStringLiteral("03"), Access::Read, login);
    r.add(QStringLiteral("cdxGetUsuarios"), QStringLiteral("C"), Access::Read, listUsers);
    // The rights table lists this pair with no menu option, so any session user may send it,
    // provided the @IdUsuario it names is that same user.
    r.add(QStringLiteral("cdxSetUsuarios"), QStringLiteral("02"), Access::Write, changePassword, StatusRow::none()); // numeric answer
    r.add(QStringLiteral("cdxPermisos"), QString(), Access::Read, permisos);
}

} // namespace cdb
