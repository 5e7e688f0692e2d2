// The rows of the movement reports: the pending movements with their journal lines, and the
// movements of one account between two dates. Every row carries REPORTDATE, the moment the report
// was asked for, which the reports print in their page footers.
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

#include <cmath>

namespace cdb {

namespace {

// Every pending movement, left-joined to its journal lines, by movement and line key: one row per
// line with the movement's columns repeated, one row with empty line columns for a movement that
// has none. Debe and Haber in the accounting currency; CCosto names the line's branch, cost centre
// and section, joined by " / ".
Result pendingWithLines(Ctx& c)
{
    const Result q = c.query(QStringLiteral(
        "SELECT m.IdTabla, COALESCE(b.Banco, '') AS Banco, COALESCE(a.Cuenta, '') AS Cuenta, m.IdMoneda, t.Descripcion, m.Numero, m.Fecha, "
        "m.Valor, m.TasaConta, d.IdTabla AS Linea, d.IdCuenta, COALESCE(k.Cuenta, '') AS CuentaConta, COALESCE(s.Sucursal, '') AS Sucursal, "
        "COALESCE(cc.CentroCosto, '') AS CentroCosto, COALESCE(se.Seccion, '') AS Seccion, d.Debe, d.Haber "
        "FROM BancosMovimientos m "
        "JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
        "LEFT JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta "
        "LEFT JOIN Bancos b ON b.IdBanco = a.IdBanco "
        "LEFT JOIN BancosMovimientosDiario d ON d.IdMovimiento = m.IdTabla "
        "LEFT JOIN ContaCuentas k ON k.IdCuenta = d.IdCuenta "
        "LEFT JOIN ContaSucursales s ON s.IdSucursal = d.IdSucursal "
        "LEFT JOIN ContaCentrosCosto cc ON cc.IdSucursal = d.IdSucursal AND cc.IdCentroCosto = d.IdCentroCosto "
        "LEFT JOIN ContaSecciones se ON se.IdSucursal = d.IdSucursal AND se.IdCentroCosto = d.IdCentroCosto AND se.IdSeccion = d.IdSeccion "
        "WHERE m.Estado = 'P' "
        "ORDER BY m.IdTabla, d.IdTabla"));
    Result r;
    r.columns = QStringList{QStringLiteral("IdTabla"), QStringLiteral("Banco"),     QStringLiteral("Cuenta"),      QStringLiteral("IdMoneda"),
                            QStringLiteral("Descripcion"), QStringLiteral("Numero"), QStringLiteral("Fecha"),      QStringLiteral("Valor"),
                            QStringLiteral("TasaConta"),   QStringLiteral("IdCuenta"), QStringLiteral("CuentaConta"), QStringLiteral("CCosto"),
                            QStringLiteral("Debe"),        QStringLiteral("Haber")};
    r.types = {ColumnType::Integer, ColumnType::Text, ColumnType::Text, ColumnType::Text,   ColumnType::Text,
               ColumnType::Integer, ColumnType::Date, ColumnType::Amount, ColumnType::Real, ColumnType::Text,
               ColumnType::Text,    ColumnType::Text, ColumnType::Amount, ColumnType::Amount};
    r.rows.reserve(q.rows.size());
    for (const QVariantList& l : q.rows) {
        const double rate = l[8].toDouble();
        QVariantList row{l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], rate};
        if (l[9].isNull()) {
            // a movement without journal lines
            row << QString() << QString() << QString() << QVariant() << QVariant();
        } else {
            QStringList place;
            for (int i : {12, 13, 14})
                if (!l[i].toString().isEmpty())
                    place << l[i].toString();
            row << l[10].toString() << l[11] << place.join(QStringLiteral(" / ")) << bancos::accounting(c, l[15].toLongLong(), rate)
                << bancos::accounting(c, l[16].toLongLong(), rate);
        }
        r.rows.push_back(std::move(row));
    }
    bancos::addReportDate(r);
    return r;
}

// The pending and applied movements of an account dated within the range, of one transaction type
// or of every type (0). Valor is the amount in the account's currency (Total), so the report's
// total adds like amounts. A start after the end answers no rows.
Result accountMovements(Ctx& c, bool byNumber)
{
    const QDate from = c.date(u"FInicial");
    const QDate to = c.date(u"FFinal");
    const qint64 account = c.integer(u"IdBancoCuenta");
    const qint64 type = c.integer(u"IdTipoTransaccion");
    QString sql = QStringLiteral(
        "SELECT m.Fecha, m.Numero, COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, m.Total AS Valor, "
        "COALESCE(m.Observaciones, '') AS Observaciones "
        "FROM BancosMovimientos m "
        "WHERE m.IdBancoCuenta = ? AND m.Fecha >= ? AND m.Fecha <= ? AND m.Estado IN ('P', 'R') ");
    QVariantList binds{account, from, to};
    if (type != 0) {
        sql += QStringLiteral("AND m.IdTipoTransaccion = ? ");
        binds << type;
    }
    sql += byNumber ? QStringLiteral("ORDER BY m.Numero, m.Fecha, m.IdTabla") : QStringLiteral("ORDER BY m.Fecha, m.Numero, m.IdTabla");
    Result r = c.query(sql, binds);
    r.setType(u"Valor", ColumnType::Amount);
    bancos::addReportDate(r);
    return r;
}

Result byNumber(Ctx& c) { return accountMovements(c, true); }
Result byDate(Ctx& c) { return accountMovements(c, false); }

} // namespace

void registerMovimientosReportes(Registry& r)
{
    r.add(QStringLiteral("cdxGetBancosMovimientos"), QStringLiteral("18"), Access::Read, pendingWithLines);
    r.add(QStringLiteral("cdxRepBancosMovimientos"), QStringLiteral("01"), Access::Read, byNumber);
    r.add(QStringLiteral("cdxRepBancosMovimientos"), QStringLiteral("02"), Access::Read, byDate);
}

} // namespace cdb
