// Menu groups and options of a module, favourites, search.
#include "companydb/procedure.h"

namespace cdb {

static Result groups(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdMenu, Nombre FROM Menu WHERE IdModulo = ? AND Tipo = 'G' ORDER BY Orden"), {c.text(u"IdModulo")});
}

// Options of a group that the user holds; for group FV the user's favourites.
static Result options(Ctx& c)
{
    const QString group = c.text(u"IdPadre");
    const QString user = c.text(u"IdUsuario");
    const QString module = c.text(u"IdModulo");
    if (group == u"FV")
        return c.query(QStringLiteral("SELECT f.IdFavorito AS IdTabla, m.IdMenu, m.Nombre FROM MenuFavoritos f JOIN Menu m ON m.IdTabla = f.IdTabla "
                                      "WHERE LOWER(f.IdUsuario) = LOWER(?) AND m.IdModulo = ? ORDER BY m.Orden"),
                       {user, module});
    return c.query(QStringLiteral("SELECT m.IdTabla, m.IdMenu, m.Nombre FROM Menu m JOIN MenuPermisos p ON p.IdMenu = m.IdMenu "
                                  "WHERE m.IdModulo = ? AND m.IdPadre = ? AND m.Tipo = 'O' AND LOWER(p.IdUsuario) = LOWER(?) ORDER BY m.Orden"),
                   {module, group, user});
}

// Options of the module whose name holds the text (any case); rights are checked when one is opened.
static Result search(Ctx& c)
{
    const QString pattern = Dialect::containsPattern(c.text(u"Consulta").trimmed());
    return c.query(QStringLiteral("SELECT IdTabla, IdMenu, Nombre FROM Menu WHERE IdModulo = ? AND Tipo = 'O' "
                                  "AND LOWER(Nombre) LIKE ? ESCAPE '\\' ORDER BY Orden"),
                   {c.text(u"IdModulo"), pattern});
}

static Result addFavourite(Ctx& c)
{
    const QString user = c.text(u"IdUsuario");
    const qint64 id = c.integer(u"IdTabla");
    const QVariant owner = c.scalar(QStringLiteral("SELECT IdUsuario FROM Usuarios WHERE LOWER(IdUsuario) = LOWER(?)"), {user});
    if (owner.isNull() || c.scalar(QStringLiteral("SELECT COUNT(*) FROM Menu WHERE IdTabla = ? AND Tipo = 'O'"), {id}).toInt() == 0)
        return Result{};
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM MenuFavoritos WHERE IdUsuario = ? AND IdTabla = ?"), {owner, id}).toInt() == 0)
        c.exec(QStringLiteral("INSERT INTO MenuFavoritos (IdFavorito, IdUsuario, IdTabla) VALUES (?, ?, ?)"),
               {c.nextId(QStringLiteral("MenuFavoritos")), owner, id});
    return Result{};
}

// IdTabla is the favourite's own key, as the favourites list gave it; only the user's own
// favourite with that key goes.
static Result removeFavourite(Ctx& c)
{
    c.exec(QStringLiteral("DELETE FROM MenuFavoritos WHERE IdFavorito = ? AND LOWER(IdUsuario) = LOWER(?)"),
           {c.integer(u"IdTabla"), c.text(u"IdUsuario")});
    return Result{};
}

void registerMenu(Registry& r)
{
    r.add(QStringLiteral("cdxGetMenu"), QStringLiteral("A"), Access::Read, groups);
    r.add(QStringLiteral("cdxGetMenu"), QStringLiteral("B"), Access::Read, options);
    r.add(QStringLiteral("cdxGetMenu"), QStringLiteral("C"), Access::Read, search);
    // the favourites answer nothing: a refusal fails the call
    r.add(QStringLiteral("cdxSetMenu"), QStringLiteral("A"), Access::Write, addFavourite, StatusRow::none());
    r.add(QStringLiteral("cdxSetMenu"), QStringLiteral("B"), Access::Write, removeFavourite, StatusRow::none());
}

} // namespace cdb
