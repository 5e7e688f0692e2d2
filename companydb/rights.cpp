#include "companydb/rights.h"
#include "companydb/procedure.h"

#include <QHash>

namespace cdb {

namespace {

struct Right {
    const char* procedure;
    const char* options;   // the @Opcion codes, separated by spaces ("" for none)
    const char* menus;     // the menu options that allow it, separated by spaces ("" for any user)
    bool namesActor;       // @IdUsuario is the user who acts (not the user the call acts on)
};

// Each writing procedure and the window (menu option) that sends it. A procedure sent by two windows
// is allowed by either option. The transaction-type rights and "BX00"/"AE03" are checked by the
// procedures themselves on top of this.
const Right kRights[] = {
    // "Bancos y Cuentas": banks, accounts, check ranges
    {"cdxSetBancosCatalogo", "01 02 03 04 05 06", "BC00", true},
    // "Formatos de Impresión de Cheques"
    {"cdxSetBancosCatalogo", "07 08 09", "BC03", true},
    // check numbers: drawn and handed back by "Transferencias entre Cuentas"
    {"cdxGetBancosCatalogo", "14 15", "BM08", true},
    // "Transacciones Bancarias" (03/04 grant and revoke: their @IdUsuario is the user granted)
    {"cdxSetBancosTransacciones", "01 02", "BC01", true},
    {"cdxSetBancosTransacciones", "03 04", "BC01", false},
    // "Tasas de Cambio"
    {"cdxGetBancosTasas", "05", "BC02", true},
    // "Movimientos Bancarios" and the spreadsheet load, which sends the same calls row by row
    {"cdxSetBancosMovimientos", "01 02 03 05", "BM04 BM09", true},
    {"cdxSetBancosMovimientos", "04 06 08", "BM04", true},
    {"cdxSetCobrosRecibos", "08", "BM09", true},
    // "Liberación de Reservas"
    {"cdxSetBancosMovimientos", "09", "BM07", true},
    // "Anulación de Documentos"
    {"cdxSetBancosMovimientos", "10", "BM00", true},
    // "Conciliaciones Bancarias": the list, a new one and the worksheet with its marks
    {"cdxSetBancosConciliaciones", "01 02 03 04 05 06", "BM05", true},
    {"cdxSetBancosMovimientos", "12 13", "BM05", true},
    // "Consulta de Documentos": the remarks (and "AE03")
    {"cdxSetBancosMovimientos", "14", "BN00", true},
    // "Transferencias entre Cuentas"
    {"cdxSetBancosTransferencias", "01 02", "BM08", true},
    // each user's own favourites and password
    {"cdxSetMenu", "A B", "", true},
    {"cdxSetUsuarios", "02", "", true},
};

struct Entry {
    QStringList menus;
    bool namesActor = true;
};

const QHash<QString, Entry>& table()
{
    static const QHash<QString, Entry> t = [] {
        QHash<QString, Entry> h;
        for (const Right& r : kRights) {
            const QStringList menus = QString::fromLatin1(r.menus).split(u' ', Qt::SkipEmptyParts);
            QStringList options = QString::fromLatin1(r.options).split(u' ', Qt::SkipEmptyParts);
            if (options.isEmpty())
                options << QString();
            for (const QString& o : options)
                h.insert(QString::fromLatin1(r.procedure).toLower() + u'|' + o.toUpper(), Entry{menus, r.namesActor});
        }
        return h;
    }();
    return t;
}

const Entry* entryFor(const Call& call)
{
    const QVariant* o = call.find(u"Opcion");
    const auto it = table().constFind(call.procedure.toLower() + u'|' + (o ? o->toString().trimmed().toUpper() : QString()));
    return it == table().cend() ? nullptr : &*it;
}

// A user name as a message shows it: never the whole of a long text.
QString shown(const QString& user)
{
    return user.size() > 20 ? user.left(20) + QStringLiteral("…") : user;
}

} // namespace

const QStringList* menuOptionsFor(const QString& procedure, const QString& option)
{
    const auto it = table().constFind(procedure.toLower() + u'|' + option.trimmed().toUpper());
    return it == table().cend() ? nullptr : &it->menus;
}

void actAs(const QString& sessionUser, Call& call)
{
    const Entry* e = entryFor(call);
    if (e && !e->namesActor)
        return;
    if (!call.has(u"IdUsuario")) {
        call.params.append({QStringLiteral("IdUsuario"), sessionUser});
        call.literals.append(QString());
    }
}

void checkRights(Ctx& c, const QString& sessionUser)
{
    const Call& call = c.call();
    // a procedure the table does not know (one a test adds) is checked for its user only; every
    // procedure of the families is in the table (a test sees to it)
    static const Entry unknown;
    const Entry* e = entryFor(call);
    if (!e)
        e = &unknown;
    if (e->namesActor) {
        const QVariant* named = call.find(u"IdUsuario");
        const QString actor = named && !named->isNull() ? named->toString().trimmed() : QString();
        if (actor.compare(sessionUser, Qt::CaseInsensitive) != 0)
            c.refuse(QStringLiteral("La sesión es del usuario \"%1\"; no se puede grabar a nombre de \"%2\".")
                         .arg(shown(sessionUser), shown(actor)));
    }
    if (e->menus.isEmpty())
        return;
    QStringList marks;
    QVariantList binds{sessionUser};
    for (const QString& m : e->menus) {
        marks << QStringLiteral("?");
        binds << m;
    }
    const qint64 held = c.scalar(QStringLiteral("SELECT COUNT(*) FROM MenuPermisos p JOIN Usuarios u ON u.IdUsuario = p.IdUsuario "
                                                "WHERE LOWER(p.IdUsuario) = LOWER(?) AND u.Activo = 'S' AND p.IdMenu IN (")
                                 + marks.join(u", ") + u')',
                             binds)
                           .toLongLong();
    if (held > 0)
        return;
    QStringList names;
    for (const QString& m : e->menus) {
        const QVariant name = c.scalar(QStringLiteral("SELECT Nombre FROM Menu WHERE IdMenu = ? ORDER BY IdTabla LIMIT 1"), {m});
        names << QStringLiteral("\"%1\" (%2)").arg(name.isNull() ? m : name.toString(), m);
    }
    c.refuse(QStringLiteral("El usuario \"%1\" no tiene acceso a %2.").arg(shown(sessionUser), names.join(QStringLiteral(" ni a "))));
}

} // namespace cdb
