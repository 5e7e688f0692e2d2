// Bank transaction types and the users who may operate each.
#include "companydb/procedure.h"

namespace cdb {

namespace {

// The kind letter as the screens show it: a word whose first letter is the letter.
const QString kTipoWord = QStringLiteral("CASE Tipo WHEN 'C' THEN 'Crédito' WHEN 'D' THEN 'Débito' ELSE Tipo END AS Tipo");

// Lists every type by key, with Tipo shown as its word through kTipoWord; a letter other than 'C'
// or 'D' is shown unchanged.
Result listTypes(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdTipoTransaccion, Codigo, Descripcion, ") + kTipoWord
                   + QStringLiteral(" FROM BancosTransacciones ORDER BY IdTipoTransaccion"));
}

// Answers one type with its audit columns and Version, or no row for an unknown key.
Result oneType(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdTipoTransaccion, Codigo, Descripcion, ") + kTipoWord
                       + QStringLiteral(", IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica, Version FROM BancosTransacciones "
                                        "WHERE IdTipoTransaccion = ?"),
                   {c.integer(u"IdTipoTransaccion")});
}

// The types a user may operate (every type when no user is named).
Result typesOfUser(Ctx& c)
{
    const QString user = c.text(u"IdUsuario", QString());
    // The branch depends on c.has, not on the text, so an IdUsuario sent as empty text still takes
    // the joined query. Unlike listTypes, both queries answer the raw Tipo letter.
    if (!c.has(u"IdUsuario"))
        return c.query(QStringLiteral("SELECT IdTipoTransaccion, Codigo, Descripcion, Tipo FROM BancosTransacciones ORDER BY Descripcion"));
    // The user match ignores case, and a user who holds no type gets no rows.
    return c.query(QStringLiteral("SELECT t.IdTipoTransaccion, t.Codigo, t.Descripcion, t.Tipo FROM BancosTransacciones t "
                                  "JOIN BancosTransaccionesUsuarios u ON u.IdTipoTransaccion = t.IdTipoTransaccion "
                                  "WHERE LOWER(u.IdUsuario) = LOWER(?) ORDER BY t.Descripcion"),
                   {user});
}

Result holders(Ctx& c)
{
    // The upper-case aliases IDUSUARIO and NOMBRE are the same parameter name that grant and
    // revoke read.
    return c.query(QStringLiteral("SELECT u.IdUsuario AS IDUSUARIO, u.Nombre AS NOMBRE FROM BancosTransaccionesUsuarios t "
                                  "JOIN Usuarios u ON u.IdUsuario = t.IdUsuario WHERE t.IdTipoTransaccion = ? ORDER BY u.Nombre"),
                   {c.integer(u"IdTipoTransaccion")});
}

// Active users of this module who do not hold the type yet.
Result candidates(Ctx& c)
{
    // The NOT IN subquery drops the type's current holders, so a user leaves this list as soon as
    // grant records them.
    return c.query(QStringLiteral("SELECT u.IdUsuario, u.Nombre FROM Usuarios u "
                                  "WHERE u.Activo = 'S' AND u.IdUsuario IN (SELECT IdUsuario FROM UsuariosModulos WHERE IdModulo = 'CB') "
                                  "AND u.IdUsuario NOT IN (SELECT IdUsuario FROM BancosTransaccionesUsuarios WHERE IdTipoTransaccion = ?) "
                                  "ORDER BY u.IdUsuario"),
                   {c.integer(u"IdTipoTransaccion")});
}

// The inputs shared by newType and changeType; readType trims the code and kind and upper-cases
// the kind, but keeps the description as typed.
struct TypeValues {
    QString code, description, kind, user;
};

TypeValues readType(Ctx& c)
{
    return {c.text(u"Codigo").trimmed(), c.text(u"Descripcion"), c.text(u"Tipo").trimmed().toUpper(), c.text(u"IdUsuario")};
}

// Answers the message of the first rule that fails, or empty text. self keeps the type being
// changed out of the duplicate check, and newType passes 0.
QString checkType(Ctx& c, const TypeValues& v, qint64 self)
{
    if (v.code.isEmpty())
        return QStringLiteral("El código de la transacción es obligatorio.");
    if (v.code.size() > 5)
        return QStringLiteral("El código de la transacción no puede tener más de 5 caracteres.");
    // The comparison ignores case, so a code "ab1" clashes with an existing "AB1".
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosTransacciones WHERE UPPER(Codigo) = UPPER(?) AND IdTipoTransaccion <> ?"),
                 {v.code, self}).toInt() > 0)
        return QStringLiteral("Ya existe una transacción con el código \"%1\".").arg(v.code);
    // Only the emptiness check trims. The length check counts the untrimmed text, so trailing
    // spaces count toward the 100.
    if (v.description.trimmed().isEmpty())
        return QStringLiteral("La descripción de la transacción es obligatoria.");
    if (v.description.size() > 100)
        return QStringLiteral("La descripción de la transacción no puede tener más de 100 caracteres.");
    // The kind is already upper-cased, so a typed 'c' passes as 'C'.
    if (v.kind != u"C" && v.kind != u"D")
        return QStringLiteral("El tipo de la transacción debe ser 'C' (crédito) o 'D' (débito).");
    return QString();
}

Result newType(Ctx& c)
{
    const TypeValues v = readType(c);
    // A failed check is answered as status text rather than refused, and nothing is written.
    if (const QString e = checkType(c, v, 0); !e.isEmpty())
        return textStatus(e);
    const qint64 id = c.nextId(QStringLiteral("BancosTransacciones"));
    c.exec(QStringLiteral("INSERT INTO BancosTransacciones (IdTipoTransaccion, Codigo, Descripcion, Tipo, IdUsuarioCrea, FechaCrea) "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
           {id, v.code, v.description, v.kind, v.user, Ctx::now()});
    c.creates(versioned::kType, id);
    return textStatus(QString());
}

Result changeType(Ctx& c)
{
    const qint64 id = c.integer(u"IdTipoTransaccion");
    const TypeValues v = readType(c);
    c.changes(versioned::kType, id);
    // A null answer means there is no such row (or a null Tipo), and either case is reported as an
    // unknown transaction.
    const QVariant oldKind = c.scalar(QStringLiteral("SELECT Tipo FROM BancosTransacciones WHERE IdTipoTransaccion = ?"), {id});
    if (oldKind.isNull())
        return textStatus(QStringLiteral("La transacción %1 no existe.").arg(id));
    if (const QString e = checkType(c, v, id); !e.isEmpty())
        return textStatus(e);
    // Once movements use the type, its credit or debit kind is frozen, while code and description
    // may still change. Movements read the kind from the type itself.
    if (oldKind.toString() != v.kind
        && c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdTipoTransaccion = ?"), {id}).toInt() > 0)
        return textStatus(QStringLiteral("No se puede cambiar el tipo (crédito o débito): la transacción ya tiene movimientos."));
    c.exec(QStringLiteral("UPDATE BancosTransacciones SET Codigo = ?, Descripcion = ?, Tipo = ?, IdUsuarioModifica = ?, FechaModifica = ? "
                          "WHERE IdTipoTransaccion = ?"),
           {v.code, v.description, v.kind, v.user, Ctx::now(), id});
    return textStatus(QString());
}

Result grant(Ctx& c)
{
    const qint64 id = c.integer(u"IdTipoTransaccion");
    // Takes the stored spelling of the user id, found without regard to case, so the inserted
    // IdUsuario matches Usuarios exactly: typing "abc" stores "ABC" if that is how it is stored.
    const QVariant user = c.scalar(QStringLiteral("SELECT IdUsuario FROM Usuarios WHERE LOWER(IdUsuario) = LOWER(?)"), {c.text(u"IDUSUARIO")});
    if (user.isNull())
        return textStatus(QStringLiteral("El usuario \"%1\" no existe.").arg(c.text(u"IDUSUARIO")));
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosTransacciones WHERE IdTipoTransaccion = ?"), {id}).toInt() == 0)
        return textStatus(QStringLiteral("La transacción %1 no existe.").arg(id));
    // Granting twice finds the existing row, inserts nothing and still answers success.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosTransaccionesUsuarios WHERE IdTipoTransaccion = ? AND IdUsuario = ?"), {id, user})
            .toInt() == 0)
        c.exec(QStringLiteral("INSERT INTO BancosTransaccionesUsuarios (IdTipoTransaccion, IdUsuario) VALUES (?, ?)"), {id, user});
    return textStatus(QString());
}

Result revoke(Ctx& c)
{
    // Matching ignores case. Revoking a pair that is not held deletes nothing and still answers
    // success.
    c.exec(QStringLiteral("DELETE FROM BancosTransaccionesUsuarios WHERE IdTipoTransaccion = ? AND LOWER(IdUsuario) = LOWER(?)"),
           {c.integer(u"IdTipoTransaccion"), c.text(u"IDUSUARIO")});
    return textStatus(QString());
}

} // namespace

// Options under the get name only read; those under the set name write and answer a status text.
void registerTransacciones(Registry& r)
{
    const QString get = QStringLiteral("cdxGetBancosTransacciones");
    const QString set = QStringLiteral("cdxSetBancosTransacciones");
    r.add(get, QStringLiteral("01"), Access::Read, listTypes);
    r.add(get, QStringLiteral("02"), Access::Read, oneType);
    r.add(get, QStringLiteral("03"), Access::Read, typesOfUser);
    r.add(get, QStringLiteral("04"), Access::Read, holders);
    r.add(get, QStringLiteral("05"), Access::Read, candidates);
    r.add(set, QStringLiteral("01"), Access::Write, newType);
    r.add(set, QStringLiteral("02"), Access::Write, changeType);
    r.add(set, QStringLiteral("03"), Access::Write, grant);
    r.add(set, QStringLiteral("04"), Access::Write, revoke);
}

} // namespace cdb
