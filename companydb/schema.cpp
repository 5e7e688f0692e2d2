/*
 * Builds a new company database's baseline and its first data. The schema script, a Qt resource,
 * is read once into trimmed statements with whole-line comments removed. schemaIdentifiers and
 * baselineTables derive the distinct words and the created table names from those statements.
 * seedCompany fills the baseline's tables: the system row, modules, the bank module's menu tree,
 * counters, currencies, parameters, check-format items, and an admin who holds every non-group
 * menu entry.
 */
#include "companydb/schema.h"
#include "companydb/password.h"
#include "companydb/procedure.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVariant>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped here, outside cdb.
static void initSchemaResource() { Q_INIT_RESOURCE(companydb); }

namespace cdb {

const QStringList& baselineStatements()
{
    // Built on first use only; a function-local static is initialised once even with several
    // threads.
    static const QStringList list = [] {
        initSchemaResource();
        QFile f(QStringLiteral(":/companydb/schema.sql"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("the schema of the company database is missing from the program");
        QStringList lines;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            // Only lines that begin with -- after blanks are dropped; a comment after code on the
            // same line stays in the statement. Dropping them before the split keeps a semicolon
            // inside such a line from cutting a statement.
            if (!line.trimmed().startsWith(QStringLiteral("--")))
                lines << line;
        }
        QStringList out;
        // The text after the last semicolon, usually blank, is dropped along with any other empty
        // piece.
        for (const QString& stmt : lines.join(u'\n').split(u';'))
            if (!stmt.trimmed().isEmpty())
                out << stmt.trimmed();
        return out;
    }();
    return list;
}

const QStringList& schemaIdentifiers()
{
    static const QStringList words = [] {
        QStringList w;
        static const QRegularExpression word(QStringLiteral("\\b[A-Za-z_][A-Za-z0-9_]*\\b"));
        QSet<QString> seen;
        for (const QString& s : baselineStatements())
            for (auto it = word.globalMatch(s); it.hasNext();) {
                const QString t = it.next().captured(0);
                // The first spelling seen is kept, in order of first appearance; SQL keywords are
                // collected along with names.
                if (!seen.contains(t.toLower())) {
                    seen.insert(t.toLower());
                    w << t;
                }
            }
        return w;
    }();
    return words;
}

QStringList baselineTables()
{
    // Statements are trimmed, so the anchor at the start finds the name right after CREATE TABLE.
    static const QRegularExpression table(QStringLiteral("^CREATE\\s+TABLE\\s+([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& s : baselineStatements())
        if (const auto m = table.match(s); m.hasMatch())
            out << m.captured(1);
    return out;
}

// One built-in menu entry. The 'G' entries have no parent and are left out of the admin's grants.
struct MenuItem {
    const char* id;
    const char* parent;
    const char* name;
    char kind;
};

// The array order becomes both IdTabla and Orden, counting from 1. The groups come first, and each
// option comes after its group.
static const MenuItem kMenu[] = {
    {"BC", nullptr, "Catálogos", 'G'},
    {"BM", nullptr, "Movimientos", 'G'},
    {"BR", nullptr, "Reportes y Consultas", 'G'},
    {"BA", nullptr, "Administración", 'G'},
    {"BC00", "BC", "Bancos y Cuentas", 'O'},
    {"BC01", "BC", "Transacciones Bancarias", 'O'},
    {"BC02", "BC", "Tasas de Cambio", 'O'},
    {"BC03", "BC", "Formatos de Impresión de Cheques", 'O'},
    {"BM04", "BM", "Movimientos Bancarios", 'O'},
    {"BM08", "BM", "Transferencias entre Cuentas", 'O'},
    {"BM05", "BM", "Conciliaciones Bancarias", 'O'},
    {"BM00", "BM", "Anulación de Documentos", 'O'},
    {"BM07", "BM", "Liberación de Reservas", 'O'},
    {"BM09", "BM", "Carga de Movimientos desde Excel", 'O'},
    {"BR00", "BR", "Estado de Cuenta", 'O'},
    {"BR01", "BR", "Detalle de Movimientos", 'O'},
    {"BN00", "BR", "Consulta de Documentos", 'O'},
    {"BM06", "BA", "Cierre de Período", 'O'},
    {"BX00", "BA", "Cerrar y reabrir conciliaciones", 'P'},
    {"BX02", "BA", "Elegir el tipo de conciliación de un movimiento", 'P'},
    {"AE03", "BA", "Modificar documentos", 'P'},
    {"ZZZ", "BA", "Cambiar Clave de Acceso", 'P'},
};

// The built-in logo of a new company: the one that bears its initial (logos 1 to 26 carry A to Z).
int logoForCompany(const QString& companyName)
{
    // Decomposing first splits an accented capital from its accent, so Éxito starts with E and
    // gets logo 5. A name starting with a digit gets logo 1, and an empty name is read as A, also
    // 1.
    const QString plain = companyName.trimmed().normalized(QString::NormalizationForm_D).toUpper();
    const QChar initial = plain.isEmpty() ? QChar(u'A') : plain.front();
    return initial >= u'A' && initial <= u'Z' ? initial.unicode() - u'A' + 1 : 1;
}

void seedCompany(Ctx& c, const QString& companyName, const QString& adminPassword)
{
    c.exec(QStringLiteral("INSERT INTO SYSDATA (NOMCORP, MONEDA_VENTA, LOGO_INDEX, LOGO, ContaFormatoCuentas, CBVER, DIRECCION, NIT) "
                         "VALUES (?, 'GTQ', ?, NULL, '#-#-##-###', ?, NULL, NULL)"),
          {companyName, logoForCompany(companyName), QStringLiteral(CALDORA_VERSION)});
    c.exec(QStringLiteral("INSERT INTO Modulos (IdModulo, Nombre) VALUES ('CB', 'Caldora Bancos')"));
    c.exec(QStringLiteral("INSERT INTO Modulos (IdModulo, Nombre) VALUES ('CV', 'Caldora Ventas')"));
    // Both counters advance once per item and stay equal, ending at 22, the number of entries in
    // kMenu.
    int id = 0, order = 0;
    for (const MenuItem& m : kMenu) {
        c.exec(QStringLiteral("INSERT INTO Menu (IdTabla, IdModulo, IdMenu, IdPadre, Nombre, Tipo, Orden) VALUES (?, 'CB', ?, ?, ?, ?, ?)"),
              {++id, QString::fromLatin1(m.id), m.parent ? QVariant(QString::fromLatin1(m.parent)) : QVariant(),
               QString::fromUtf8(m.name), QString(QChar::fromLatin1(m.kind)), ++order});
    }
    // Stores the last IdTabla written, 22, as the Ultimo of Menu.
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('Menu', ?)"), {id});
    // favourites are numbered far from the options, so that a favourite's key is never an option's
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('MenuFavoritos', 1000)"));
    c.exec(QStringLiteral("INSERT INTO Monedas (IdMoneda, Descripcion, Simbolo, Nombre) VALUES ('GTQ', 'Quetzales', 'Q', 'QUETZALES')"));
    c.exec(QStringLiteral("INSERT INTO Monedas (IdMoneda, Descripcion, Simbolo, Nombre) VALUES ('USD', 'Dólares de EE.UU.', '$', 'DOLARES')"));
    c.exec(QStringLiteral("INSERT INTO Monedas (IdMoneda, Descripcion, Simbolo, Nombre) VALUES ('EUR', 'Euros', 'EUR', 'EUROS')"));
    c.exec(QStringLiteral("INSERT INTO Parametros (Parametro, Valor) VALUES ('SAP', 'N')"));
    // the ledger accounts of transfers (transit and exchange difference): the chart comes later, so
    // they start empty and an administrator names them with `caldora-companydb set`
    c.exec(QStringLiteral("INSERT INTO Parametros (Parametro, Valor) VALUES ('CUENTA_TRANSITO', ''), ('CUENTA_DIFERENCIAL', '')"));
    const char* items[] = {"Lugar y Fecha", "Monto en Números", "Monto en Letras", "A Nombre de", "No Negociable", "Número de Cheque"};
    // The six check-format items get IdParametro 1 to 6 in the order of items.
    for (int i = 0; i < 6; ++i)
        c.exec(QStringLiteral("INSERT INTO BancosFormatosParametros (IdParametro, Detalle) VALUES (?, ?)"), {i + 1, QString::fromUtf8(items[i])});
    // Only the hash of the admin password is stored, and the admin is recorded as its own creating
    // user.
    c.exec(QStringLiteral("INSERT INTO Usuarios (IdUsuario, Nombre, Clave, Activo, ResetPassword, IdUsuarioCrea, FechaCrea) "
                         "VALUES ('admin', 'Administrador del Sistema', ?, 'S', 0, 'admin', ?)"),
          {hashPassword(adminPassword), Ctx::now()});
    c.exec(QStringLiteral("INSERT INTO UsuariosModulos (IdUsuario, IdModulo) VALUES ('admin', 'CB')"));
    // Every menu entry except the groups is granted, the 'P' entries included. As a result,
    // checkRights finds a held option for each menu the rights table names.
    c.exec(QStringLiteral("INSERT INTO MenuPermisos (IdUsuario, IdMenu) SELECT 'admin', IdMenu FROM Menu WHERE Tipo <> 'G'"));
}

} // namespace cdb
