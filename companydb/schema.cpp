#include "companydb/schema.h"
#include "companydb/password.h"
#include "companydb/seedwriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

static void initSchemaResource() { Q_INIT_RESOURCE(companydb); }

namespace cdb {

bool createSchema(QSqlDatabase& db, QString* error)
{
    initSchemaResource();
    QFile f(QStringLiteral(":/companydb/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no se encuentra el esquema");
        return false;
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.startsWith(QStringLiteral("--")))
            lines << line;
    }
    Writer w{db, error};
    db.transaction();
    for (const QString& stmt : lines.join(u'\n').split(u';')) {
        if (!stmt.trimmed().isEmpty())
            w.run(stmt);
    }
    if (!w.ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

struct MenuItem {
    const char* id;
    const char* parent;
    const char* name;
    char kind;
};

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
    const QString plain = companyName.trimmed().normalized(QString::NormalizationForm_D).toUpper();
    const QChar initial = plain.isEmpty() ? QChar(u'A') : plain.front();
    return initial >= u'A' && initial <= u'Z' ? initial.unicode() - u'A' + 1 : 1;
}

bool seedCompany(QSqlDatabase& db, const QString& companyName, const QString& adminPassword, QString* error)
{
    Writer w{db, error};
    db.transaction();
    w.run(QStringLiteral("INSERT INTO SYSDATA (NOMCORP, MONEDA_VENTA, LOGO_INDEX, LOGO, ContaFormatoCuentas, CBVER, DIRECCION, NIT) "
                         "VALUES (?, 'GTQ', ?, NULL, '#-#-##-###', '1.0.1.315', NULL, NULL)"),
          {companyName, logoForCompany(companyName)});
    w.run(QStringLiteral("INSERT INTO Modulos (IdModulo, Nombre) VALUES ('CB', 'Caldora Bancos')"));
    w.run(QStringLiteral("INSERT INTO Modulos (IdModulo, Nombre) VALUES ('CV', 'Caldora Ventas')"));
    int id = 0, order = 0;
    for (const MenuItem& m : kMenu) {
        w.run(QStringLiteral("INSERT INTO Menu (IdTabla, IdModulo, IdMenu, IdPadre, Nombre, Tipo, Orden) VALUES (?, 'CB', ?, ?, ?, ?, ?)"),
              {++id, QString::fromLatin1(m.id), m.parent ? QVariant(QString::fromLatin1(m.parent)) : QVariant(),
               QString::fromUtf8(m.name), QString(QChar::fromLatin1(m.kind)), ++order});
    }
    w.run(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('Menu', ?)"), {id});
    // favourites are numbered far from the options, so that a favourite's key is never an option's
    w.run(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('MenuFavoritos', 1000)"));
    w.run(QStringLiteral("INSERT INTO Monedas (IdMoneda, Descripcion, Simbolo, Nombre) VALUES ('GTQ', 'Quetzales', 'Q', 'QUETZALES')"));
    w.run(QStringLiteral("INSERT INTO Monedas (IdMoneda, Descripcion, Simbolo, Nombre) VALUES ('USD', 'Dólares de EE.UU.', '$', 'DOLARES')"));
    w.run(QStringLiteral("INSERT INTO Monedas (IdMoneda, Descripcion, Simbolo, Nombre) VALUES ('EUR', 'Euros', 'EUR', 'EUROS')"));
    w.run(QStringLiteral("INSERT INTO Parametros (Parametro, Valor) VALUES ('SAP', 'N')"));
    const char* items[] = {"Lugar y Fecha", "Monto en Números", "Monto en Letras", "A Nombre de", "No Negociable", "Número de Cheque"};
    for (int i = 0; i < 6; ++i)
        w.run(QStringLiteral("INSERT INTO BancosFormatosParametros (IdParametro, Detalle) VALUES (?, ?)"), {i + 1, QString::fromUtf8(items[i])});
    w.run(QStringLiteral("INSERT INTO Usuarios (IdUsuario, Nombre, Clave, Activo, ResetPassword, IdUsuarioCrea, FechaCrea) "
                         "VALUES ('admin', 'Administrador del Sistema', ?, 'S', 0, 'admin', ?)"),
          {hashPassword(adminPassword), now()});
    w.run(QStringLiteral("INSERT INTO UsuariosModulos (IdUsuario, IdModulo) VALUES ('admin', 'CB')"));
    w.run(QStringLiteral("INSERT INTO MenuPermisos (IdUsuario, IdMenu) SELECT 'admin', IdMenu FROM Menu WHERE Tipo <> 'G'"));
    if (!w.ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

} // namespace cdb
