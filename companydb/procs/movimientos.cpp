// Bank movements: the list, one movement with its journal lines, pending reservations; creating a
// movement, saving its header, its journal lines, applying, deleting, releasing reservations.
//
// A movement is pending ('P') from its creation until it is applied ('R'); a void one is 'A'.
// Only a pending movement changes. Its journal lines are kept in the movement's own currency; the
// accounting currency is the stored amount times TasaConta. The header save keeps one journal line
// flagged Automatica = 'S' for the bank side (the bank account's ledger account, Debe for a credit,
// Haber for a debit, the movement's Valor), so the lines the user adds complete the entry, and the
// apply refuses an entry whose debits and credits differ.
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

#include <cmath>
#include <optional>

namespace cdb {

namespace {

using bancos::amountText;

const QString kOnlyPendingChanges = QStringLiteral("Solo se puede modificar un movimiento pendiente.");
const QString kOnlyPendingApplied = QStringLiteral("Solo se pueden aplicar movimientos pendientes.");
const QString kOnlyPendingDeleted = QStringLiteral("Solo se pueden eliminar movimientos pendientes.");
const QString kNoLine = QStringLiteral("La línea de la partida no existe.");
const QString kAutomaticLine = QStringLiteral("La línea del banco la lleva el sistema con el valor del movimiento; "
                                              "no se puede modificar ni eliminar.");

QVariant orNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// What the writing options need to know of a movement.
struct Movement {
    qint64 id = 0, type = 0, account = 0;
    QString state, kind, typeName, currency, accountCurrency, ledger, accountActive;
    qint64 valor = 0;
    double tasaConta = 0;
};

std::optional<Movement> findMovement(Ctx& c, qint64 id)
{
    const Result r = c.query(QStringLiteral("SELECT m.IdTipoTransaccion, m.IdBancoCuenta, m.Estado, t.Tipo, t.Descripcion, m.IdMoneda, "
                                            "a.IdMoneda AS IdMonedaCta, a.IdCuenta, a.Activa, m.Valor, m.TasaConta "
                                            "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                            "JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta WHERE m.IdTabla = ?"),
                             {id});
    if (r.empty())
        return std::nullopt;
    const QVariantList& row = r.rows.front();
    Movement m;
    m.id = id;
    m.type = row[0].toLongLong();
    m.account = row[1].toLongLong();
    m.state = row[2].toString();
    m.kind = row[3].toString();
    m.typeName = row[4].toString();
    m.currency = row[5].toString();
    m.accountCurrency = row[6].toString();
    m.ledger = row[7].toString().trimmed();
    m.accountActive = row[8].toString();
    m.valor = row[9].toLongLong();
    m.tasaConta = row[10].toDouble();
    return m;
}

// The movement of a writing option that changes a pending movement.
Movement pendingMovement(Ctx& c, qint64 id, const QString& notPending)
{
    const auto m = findMovement(c, id);
    if (!m)
        c.refuse(QStringLiteral("El movimiento %1 no existe.").arg(id));
    if (m->state != u"P")
        c.refuse(notPending);
    return *m;
}

double storedRate(double rate) { return std::round(rate * 1e8) / 1e8; }

QString refuseNotHeld(Ctx& c, const QString& user, qint64 type, const QString& typeName)
{
    if (!bancos::holdsType(c, user, type))
        return QStringLiteral("El usuario %1 no tiene asignada la transacción \"%2\".").arg(user, typeName);
    return QString();
}

// ------------------------------------------------------------------ reading

// Movements of the types the user holds: every pending one, and those applied or voided in the last
// 30 days (by their apply or void stamp), newest first.
Result list(Ctx& c)
{
    const QDateTime since = Ctx::now().addDays(-30);
    return c.query(QStringLiteral("SELECT m.IdTabla, t.Descripcion AS Transaccion, b.Banco, a.Cuenta, m.Numero, m.Fecha, mo.Descripcion AS Moneda, "
                                  "m.Valor, m.IdUsuarioCrea, ")
                       + bancos::stateWord()
                       + QStringLiteral(" AS Estado FROM BancosMovimientos m "
                                        "JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                        "JOIN Monedas mo ON mo.IdMoneda = m.IdMoneda "
                                        "LEFT JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta "
                                        "LEFT JOIN Bancos b ON b.IdBanco = a.IdBanco "
                                        "WHERE m.IdTipoTransaccion IN (SELECT IdTipoTransaccion FROM BancosTransaccionesUsuarios "
                                        "WHERE LOWER(IdUsuario) = LOWER(?)) "
                                        "AND (m.Estado = 'P' OR (m.Estado = 'R' AND m.FechaAplica >= ?) OR (m.Estado = 'A' AND m.FechaAnula >= ?)) "
                                        "ORDER BY m.Fecha DESC, m.IdTabla DESC"),
                   {c.text(u"IdUsuario"), since, since});
}

const QString kOneMovement = QStringLiteral(
    "SELECT m.IdTabla, m.Numero, m.IdTipoTransaccion, t.Descripcion AS Transaccion, m.IdBancoCuenta, %1 AS BancoCuenta, m.IdMoneda, "
    "mo.Descripcion AS Moneda, m.Fecha, m.Tasa, m.vEfectivo, m.vChequePropio, m.vChequeOtrosLocal, m.vChequeOtrosExt, m.Valor, m.Total, "
    "COALESCE(m.Observaciones, '') AS Observaciones, t.Tipo, m.TasaConta, a.IdMoneda AS IdMonedaCta, m.IdUsuarioCrea, m.FechaCrea, "
    "m.IdUsuarioModifica, m.FechaModifica, m.TipoConcilia, m.Version, m.Estado "
    "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
    "JOIN Monedas mo ON mo.IdMoneda = m.IdMoneda "
    "LEFT JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta LEFT JOIN Bancos b ON b.IdBanco = a.IdBanco ");

// One movement: by its key, or by account, type and number (the number compared as a number).
Result one(Ctx& c)
{
    const QString select = kOneMovement.arg(bancos::accountText());
    if (c.has(u"IdTabla") || !c.has(u"IdBancoCuenta"))
        return c.query(select + QStringLiteral("WHERE m.IdTabla = ?"), {c.integer(u"IdTabla")});
    const qint64 number = bancos::documentNumber(c, u"Numero");
    return c.query(select + QStringLiteral("WHERE m.IdBancoCuenta = ? AND m.IdTipoTransaccion = ? AND m.Numero = ? ORDER BY m.IdTabla"),
                   {c.integer(u"IdBancoCuenta"), c.integer(u"IdTipoTransaccion"), number > 0 ? number : qint64(-1)});
}

// The journal lines of a movement, the automatic one first: Valor in the movement's currency,
// Debe and Haber in the accounting currency (stored × TasaConta).
Result journal(Ctx& c)
{
    const Result lines = c.query(
        QStringLiteral("SELECT d.IdTabla, COALESCE(d.IdSucursal, '') AS IdSucursal, COALESCE(s.Sucursal, '') AS Sucursal, "
                       "COALESCE(d.IdCentroCosto, '') AS IdCentroCosto, COALESCE(cc.CentroCosto, '') AS CentroCosto, "
                       "COALESCE(d.IdSeccion, '') AS IdSeccion, COALESCE(se.Seccion, '') AS Seccion, d.IdCuenta, COALESCE(k.Cuenta, '') AS Cuenta, "
                       "d.Debe, d.Haber, m.TasaConta "
                       "FROM BancosMovimientosDiario d JOIN BancosMovimientos m ON m.IdTabla = d.IdMovimiento "
                       "LEFT JOIN ContaCuentas k ON k.IdCuenta = d.IdCuenta "
                       "LEFT JOIN ContaSucursales s ON s.IdSucursal = d.IdSucursal "
                       "LEFT JOIN ContaCentrosCosto cc ON cc.IdSucursal = d.IdSucursal AND cc.IdCentroCosto = d.IdCentroCosto "
                       "LEFT JOIN ContaSecciones se ON se.IdSucursal = d.IdSucursal AND se.IdCentroCosto = d.IdCentroCosto "
                       "AND se.IdSeccion = d.IdSeccion "
                       "WHERE d.IdMovimiento = ? ORDER BY CASE WHEN d.Automatica = 'S' THEN 0 ELSE 1 END, d.IdTabla"),
        {c.integer(u"IdTabla")});
    Result r;
    r.columns = QStringList{QStringLiteral("IdTabla"), QStringLiteral("IdSucursal"), QStringLiteral("Sucursal"), QStringLiteral("IdCentroCosto"),
                            QStringLiteral("CentroCosto"), QStringLiteral("IdSeccion"), QStringLiteral("Seccion"), QStringLiteral("IdCuenta"),
                            QStringLiteral("Cuenta"), QStringLiteral("CentroDeCosto"), QStringLiteral("Valor"), QStringLiteral("Debe"),
                            QStringLiteral("Haber")};
    r.types = {ColumnType::Integer, ColumnType::Text,   ColumnType::Text,   ColumnType::Text,   ColumnType::Text,
               ColumnType::Text,    ColumnType::Text,   ColumnType::Text,   ColumnType::Text,   ColumnType::Text,
               ColumnType::Amount,  ColumnType::Amount, ColumnType::Amount};
    for (const QVariantList& l : lines.rows) {
        QStringList place;
        for (int i : {2, 4, 6})
            if (!l[i].toString().isEmpty())
                place << l[i].toString();
        const qint64 debe = l[9].toLongLong(), haber = l[10].toLongLong();
        const double rate = l[11].toDouble();
        r.rows.push_back({l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], place.join(QStringLiteral(" / ")),
                          debe != 0 ? debe : haber, bancos::accounting(c, debe, rate), bancos::accounting(c, haber, rate)});
    }
    return r;
}

// The movements with pending reservations, with the sum of them (in the account's currency).
Result reservations(Ctx& c)
{
    Result r = c.query(QStringLiteral("SELECT m.IdTabla, b.Banco, a.Cuenta, mo.Descripcion AS Moneda, t.Descripcion AS Transaccion, m.Numero, "
                                      "m.Fecha, 0 AS Valor, ")
                       + bancos::splitSum(QStringLiteral("r.Monto"), QStringLiteral("Valor"))
                       + QStringLiteral(" FROM BancosReservas r JOIN BancosMovimientos m ON m.IdTabla = r.IdMovimiento "
                                      "JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                      "LEFT JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta "
                                      "LEFT JOIN Bancos b ON b.IdBanco = a.IdBanco "
                                      "LEFT JOIN Monedas mo ON mo.IdMoneda = a.IdMoneda "
                                      "WHERE r.Estado = 'R' "
                                      "GROUP BY m.IdTabla, b.Banco, a.Cuenta, mo.Descripcion, t.Descripcion, m.Numero, m.Fecha "
                                      "ORDER BY m.Fecha, m.IdTabla"));
    // the sum of each movement, put together from its two parts, which the answer does not carry
    const int valor = r.column(u"Valor"), high = r.column(u"ValorAlto"), rest = r.column(u"ValorResto");
    for (QVariantList& row : r.rows) {
        bancos::Sum sum;
        sum.addSplit(row[high], row[rest]);
        row[valor] = sum.answered(c, QStringLiteral("El total reservado del movimiento %1").arg(row[0].toLongLong()));
        row.resize(high);
    }
    r.columns.resize(high);
    if (r.types.size() > size_t(high))
        r.types.resize(high);
    r.setType(u"Valor", ColumnType::Amount);
    return r;
}

// ------------------------------------------------------------------ creating and saving

// What one unit of a currency is worth in the company's currency on a date: 1 for the company's
// own, else the rate recorded for that date; 0 when none is.
double rateToLocal(Ctx& c, const QString& currency, const QDate& date)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM SYSDATA WHERE MONEDA_VENTA = ?"), {currency}).toLongLong() > 0)
        return 1;
    const double rate =
        c.scalar(QStringLiteral("SELECT Tasa FROM BancosTasas WHERE IdMoneda = ? AND FechaOperaciones = ?"), {currency, date}).toDouble();
    return rate > 0 ? rate : 0;
}

// Creates a pending movement with zero amounts, at the day's rates when they are recorded.
Result create(Ctx& c)
{
    const qint64 type = c.integer(u"IdTipoTransaccion");
    const qint64 account = c.integer(u"IdBancoCuenta");
    const QString currency = c.text(u"IdMoneda").trimmed();
    const qint64 number = bancos::documentNumber(c, u"Numero");
    const QDate date = c.date(u"Fecha");
    const QString user = c.text(u"IdUsuario");

    const Result acc = c.query(QStringLiteral("SELECT IdMoneda FROM BancosCuentas WHERE IdTabla = ? AND Activa = 'S'"), {account});
    if (acc.empty())
        c.refuse(QStringLiteral("La cuenta bancaria no existe o no está activa."));
    const QString accountCurrency = acc.rows.front()[0].toString();
    const Result t = c.query(QStringLiteral("SELECT Codigo, Descripcion FROM BancosTransacciones WHERE IdTipoTransaccion = ?"), {type});
    if (t.empty())
        c.refuse(QStringLiteral("La transacción %1 no existe.").arg(type));
    const bool check = t.rows.front()[0].toString() == bancos::kCheckType;
    if (const QString e = refuseNotHeld(c, user, type, t.rows.front()[1].toString()); !e.isEmpty())
        c.refuse(e);
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Monedas WHERE IdMoneda = ? AND Activa = 'S'"), {currency}).toLongLong() == 0)
        c.refuse(QStringLiteral("La moneda \"%1\" no existe o no está activa.").arg(currency));
    if (number <= 0)
        c.refuse(QStringLiteral("El número del documento no es válido."));
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdBancoCuenta = ? AND IdTipoTransaccion = ? AND Numero = ?"),
                 {account, type, number})
            .toLongLong()
        > 0)
        c.refuse(QStringLiteral("Ya existe el documento No. %1 en esta cuenta y transacción.").arg(number));
    if (check && currency != accountCurrency)
        c.refuse(QStringLiteral("Un cheque se emite en la moneda de su cuenta (%1).").arg(accountCurrency));

    // The rate converts the movement's currency into the account's: both through the company's
    // currency on the movement's date. The accounting rate is the movement currency's own.
    const double toLocal = rateToLocal(c, currency, date);
    double tasa = 1;
    if (currency != accountCurrency) {
        const double accountToLocal = rateToLocal(c, accountCurrency, date);
        tasa = toLocal > 0 && accountToLocal > 0 ? storedRate(toLocal / accountToLocal) : 0;
    }
    const double tasaConta = toLocal;

    // a check numbered inside one of the account's ranges uses that number up
    QVariant range;
    if (check) {
        range = c.scalar(QStringLiteral("SELECT MIN(IdTabla) FROM BancosCorrelativos WHERE IdBancoCuenta = ? AND Inicial <= ? AND Final >= ?"),
                         {account, number, number});
        if (!range.isNull())
            c.exec(c.sql().upsert(QStringLiteral("BancosCorrelativosUsados"), {QStringLiteral("IdCorrelativo"), QStringLiteral("Numero")},
                                  {QStringLiteral("IdCorrelativo"), QStringLiteral("Numero")}),
                   {range, number});
    }
    const qint64 id = c.nextId(QStringLiteral("BancosMovimientos"));
    c.exec(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, "
                          "Estado, TipoConcilia, IdCorrelativo, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'P', 1, ?, ?, ?)"),
           {id, type, account, number, date, currency, tasa, storedRate(tasaConta), range, user,
            Ctx::now()});
    c.creates(versioned::kMovement, id);
    return textStatus(QString());
}

// Saves the amounts, rates, remarks and reconciliation type of a pending movement and keeps its
// automatic bank-side journal line.
Result saveHeader(Ctx& c)
{
    const qint64 id = c.integer(u"IdTabla");
    const qint64 cash = c.money(u"vEfectivo");
    const qint64 own = c.money(u"vChequePropio");
    const qint64 local = c.money(u"vChequeOtrosLocal");
    const qint64 foreign = c.money(u"vChequeOtrosExt");
    const qint64 valor = c.money(u"Valor");
    const qint64 total = c.money(u"Total");
    const double tasa = c.rate(u"Tasa");
    const double tasaConta = c.rate(u"TasaConta");
    c.moneyNotKept(u"ValorLocal"); // Valor × TasaConta: read, not kept
    const QString user = c.text(u"IdUsuario");
    const QString remarks = c.text(u"Observaciones");
    const QString kind = c.text(u"Tipo").trimmed().toUpper();
    const qint64 reconciliation = c.integer(u"TipoConcilia");

    c.changes(versioned::kMovement, id);
    const Movement m = pendingMovement(c, id, kOnlyPendingChanges);
    if (kind != m.kind)
        c.refuse(QStringLiteral("El tipo del movimiento (%1) no corresponde al de su transacción, que es %2.")
                     .arg(kind, m.kind == u"C" ? QStringLiteral("crédito (C)") : QStringLiteral("débito (D)")));
    if (cash < 0 || own < 0 || local < 0 || foreign < 0 || valor < 0 || total < 0)
        c.refuse(QStringLiteral("Los valores del movimiento no pueden ser negativos."));
    if (valor == 0 || total == 0)
        c.refuse(QStringLiteral("El valor no puede ser cero."));
    if (m.kind == u"C" && valor != cash + own + local + foreign)
        c.refuse(QStringLiteral("El valor de la transacción (%1) debe ser la suma del efectivo y los cheques (%2).")
                     .arg(amountText(valor), amountText(cash + own + local + foreign)));
    if (m.currency == m.accountCurrency) {
        if (std::fabs(tasa - 1.0) > 1e-9)
            c.refuse(QStringLiteral("La tasa de cambio debe ser 1: la transacción es en la moneda de la cuenta."));
    } else if (!(tasa > 0)) {
        c.refuse(QStringLiteral("Debe ingresar una tasa de cambio."));
    }
    const double expected = double(valor) * storedRate(tasa);
    if (std::fabs(double(total) - expected) > 100.0 + 1e-6)
        c.refuse(QStringLiteral("El valor en banco (%1) no corresponde al valor de la transacción por la tasa de cambio (%2).")
                     .arg(amountText(total), amountText(std::llround(expected))));
    if (!(tasaConta > 0))
        c.refuse(QStringLiteral("Debe ingresar la tasa contable."));
    if (reconciliation != 1 && reconciliation != 2)
        c.refuse(QStringLiteral("El tipo de conciliación debe ser 1 (Estándar) o 2 (Cuenta por Cobrar)."));
    if (remarks.size() > 500)
        c.refuse(QStringLiteral("Las observaciones no pueden tener más de 500 caracteres."));
    if (m.ledger.isEmpty())
        c.refuse(QStringLiteral("La cuenta bancaria no tiene cuenta contable; asígnesela en el catálogo de cuentas antes de grabar movimientos."));

    c.exec(QStringLiteral("UPDATE BancosMovimientos SET vEfectivo = ?, vChequePropio = ?, vChequeOtrosLocal = ?, vChequeOtrosExt = ?, Valor = ?, "
                          "Total = ?, Tasa = ?, TasaConta = ?, Observaciones = ?, TipoConcilia = ?, IdUsuarioModifica = ?, FechaModifica = ? "
                          "WHERE IdTabla = ?"),
           {cash, own, local, foreign, valor, total, storedRate(tasa), storedRate(tasaConta), remarks, reconciliation, user, Ctx::now(), id});
    const qint64 debe = m.kind == u"C" ? valor : 0;
    const qint64 haber = m.kind == u"C" ? 0 : valor;
    if (c.exec(QStringLiteral("UPDATE BancosMovimientosDiario SET IdCuenta = ?, IdSucursal = NULL, IdCentroCosto = NULL, IdSeccion = NULL, "
                              "Debe = ?, Haber = ? WHERE IdMovimiento = ? AND Automatica = 'S'"),
               {m.ledger, debe, haber, id})
        == 0)
        c.exec(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, Debe, Haber, Automatica) "
                              "VALUES (?, ?, ?, ?, ?, 'S')"),
               {c.nextId(QStringLiteral("BancosMovimientosDiario")), id, m.ledger, debe, haber});
    return textStatus(QString());
}

// ------------------------------------------------------------------ journal lines

struct Line {
    QString account, branch, centre, section;
    qint64 debe = 0, haber = 0;
};

// Reads a journal line and checks it against the chart of accounts: a detail account, the
// branch, cost centre and section it requires, a combination that exists, one amount.
Line readLine(Ctx& c)
{
    Line l;
    l.account = c.text(u"IdCuenta").trimmed().remove(u'-').remove(u'_');
    l.branch = c.text(u"IdSucursal").trimmed();
    l.centre = c.text(u"IdCentroCosto").trimmed();
    l.section = c.text(u"IdSeccion").trimmed();
    l.debe = c.money(u"Debe");
    l.haber = c.money(u"Haber");

    const Result a = c.query(QStringLiteral("SELECT TipoCuenta, Sucursal, CentroCosto, Seccion FROM ContaCuentas WHERE IdCuenta = ? AND Activa = 'S'"),
                             {l.account});
    if (a.empty())
        c.refuse(QStringLiteral("La cuenta contable %1 no existe o no está activa.").arg(l.account));
    const QVariantList& f = a.rows.front();
    if (f[0].toString() != u"D")
        c.refuse(QStringLiteral("La cuenta contable %1 no es una cuenta de detalle.").arg(l.account));
    if (l.branch.isEmpty() && f[1].toString() == u"S")
        c.refuse(QStringLiteral("La sucursal es obligatoria en esta cuenta."));
    if (l.centre.isEmpty() && f[2].toString() == u"S")
        c.refuse(QStringLiteral("El centro de costo es obligatorio en esta cuenta."));
    if (l.section.isEmpty() && f[3].toString() == u"S")
        c.refuse(QStringLiteral("La sección es obligatoria en esta cuenta."));
    if (!l.branch.isEmpty()
        && c.scalar(QStringLiteral("SELECT COUNT(*) FROM ContaSucursales WHERE IdSucursal = ?"), {l.branch}).toLongLong() == 0)
        c.refuse(QStringLiteral("La sucursal %1 no existe.").arg(l.branch));
    if (!l.centre.isEmpty()
        && (l.branch.isEmpty()
            || c.scalar(QStringLiteral("SELECT COUNT(*) FROM ContaCentrosCosto WHERE IdSucursal = ? AND IdCentroCosto = ?"), {l.branch, l.centre})
                       .toLongLong()
                == 0))
        c.refuse(QStringLiteral("El centro de costo no pertenece a la sucursal indicada."));
    if (!l.section.isEmpty()
        && (l.centre.isEmpty()
            || c.scalar(QStringLiteral("SELECT COUNT(*) FROM ContaSecciones WHERE IdSucursal = ? AND IdCentroCosto = ? AND IdSeccion = ?"),
                        {l.branch, l.centre, l.section})
                       .toLongLong()
                == 0))
        c.refuse(QStringLiteral("La sección no pertenece a la sucursal y centro de costo indicados."));
    if (l.debe < 0 || l.haber < 0)
        c.refuse(QStringLiteral("Los montos del debe y el haber no pueden ser negativos."));
    if ((l.debe == 0) == (l.haber == 0))
        c.refuse(QStringLiteral("Ingrese un valor en el debe o en el haber, no en ambos."));
    return l;
}

// A journal line changes its movement: stamped with the user the call acts for. The journal line
// editor names no user; a session user's connection names it (an unrestricted connection that
// names none leaves the stamp as it was).
void stampLineChange(Ctx& c, qint64 movement)
{
    const QString user = c.text(u"IdUsuario", QString()).trimmed();
    if (!user.isEmpty())
        c.exec(QStringLiteral("UPDATE BancosMovimientos SET IdUsuarioModifica = ?, FechaModifica = ? WHERE IdTabla = ?"),
               {user, Ctx::now(), movement});
}

Result addLine(Ctx& c)
{
    const qint64 id = c.integer(u"IdTabla");
    c.changes(versioned::kMovement, id);
    pendingMovement(c, id, kOnlyPendingChanges);
    const Line l = readLine(c);
    c.exec(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, IdSucursal, IdCentroCosto, IdSeccion, Debe, Haber, "
                          "Automatica) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'N')"),
           {c.nextId(QStringLiteral("BancosMovimientosDiario")), id, l.account, orNull(l.branch), orNull(l.centre), orNull(l.section), l.debe,
            l.haber});
    stampLineChange(c, id);
    return textStatus(QString());
}

// The movement of a journal line that may change: it exists, is not the automatic line, and its
// movement is pending. Answers the movement's key.
qint64 changeableLine(Ctx& c, qint64 line)
{
    const Result r = c.query(QStringLiteral("SELECT IdMovimiento, Automatica FROM BancosMovimientosDiario WHERE IdTabla = ?"), {line});
    if (r.empty())
        c.refuse(kNoLine);
    const qint64 movement = r.rows.front()[0].toLongLong();
    c.changes(versioned::kMovement, movement);
    pendingMovement(c, movement, kOnlyPendingChanges);
    if (r.rows.front()[1].toString() == u"S")
        c.refuse(kAutomaticLine);
    return movement;
}

Result changeLine(Ctx& c)
{
    const qint64 line = c.integer(u"IdTabla");
    const qint64 movement = changeableLine(c, line);
    const Line l = readLine(c);
    c.exec(QStringLiteral("UPDATE BancosMovimientosDiario SET IdCuenta = ?, IdSucursal = ?, IdCentroCosto = ?, IdSeccion = ?, Debe = ?, Haber = ? "
                          "WHERE IdTabla = ?"),
           {l.account, orNull(l.branch), orNull(l.centre), orNull(l.section), l.debe, l.haber, line});
    stampLineChange(c, movement);
    return textStatus(QString());
}

Result deleteLine(Ctx& c)
{
    const qint64 line = c.integer(u"IdTabla");
    const qint64 movement = changeableLine(c, line);
    c.exec(QStringLiteral("DELETE FROM BancosMovimientosDiario WHERE IdTabla = ?"), {line});
    stampLineChange(c, movement);
    return textStatus(QString());
}

// ------------------------------------------------------------------ apply, delete, release

// Applies (posts) a pending movement whose entry balances, and stamps who applied it and when.
Result apply(Ctx& c)
{
    const qint64 id = c.integer(u"IdTabla");
    const QString user = c.text(u"IdUsuario");
    c.changes(versioned::kMovement, id);
    const Movement m = pendingMovement(c, id, kOnlyPendingApplied);
    if (const QString e = refuseNotHeld(c, user, m.type, m.typeName); !e.isEmpty())
        c.refuse(e);
    if (m.valor <= 0)
        c.refuse(QStringLiteral("El movimiento no tiene valor; grabe sus montos antes de aplicarlo."));
    if (!(m.tasaConta > 0))
        c.refuse(QStringLiteral("Debe ingresar la tasa contable."));
    Result lines = c.query(QStringLiteral("SELECT Debe, Haber FROM BancosMovimientosDiario WHERE IdMovimiento = ?"), {id});
    lines.setType(u"Debe", ColumnType::Amount).setType(u"Haber", ColumnType::Amount);
    if (lines.rows.empty())
        c.refuse(QStringLiteral("La partida contable del movimiento está vacía."));
    // the entry balances in the amounts as kept; a refusal states the sums as the journal grid shows
    // them, line by line in the accounting currency
    // (the sums never wrap: 128 bits)
    bancos::Sum debe, haber;
    for (const QVariantList& l : lines.rows) {
        debe += l[0].toLongLong();
        haber += l[1].toLongLong();
    }
    if (!(debe == haber)) {
        bancos::Sum debeShown, haberShown;
        for (const QVariantList& l : lines.rows) {
            debeShown += bancos::accounting(c, l[0].toLongLong(), m.tasaConta);
            haberShown += bancos::accounting(c, l[1].toLongLong(), m.tasaConta);
        }
        const QString what = QStringLiteral("La suma del debe o del haber de la partida");
        const qint64 d = debeShown.answered(c, what), h = haberShown.answered(c, what);
        const bool fine = amountText(d) == amountText(h);
        c.refuse(QStringLiteral("La partida no cuadra: el debe suma %1 y el haber %2.").arg(amountText(d, fine), amountText(h, fine)));
    }
    c.exec(QStringLiteral("UPDATE BancosMovimientos SET Estado = 'R', IdUsuarioAplica = ?, FechaAplica = ? WHERE IdTabla = ?"),
           {user, Ctx::now(), id});
    return textStatus(QString());
}

// Deletes a pending movement with its journal lines and reservations. A check number it took from
// a range stays used.
Result remove(Ctx& c)
{
    const qint64 id = c.integer(u"IdTabla");
    c.changes(versioned::kMovement, id);
    pendingMovement(c, id, kOnlyPendingDeleted);
    c.exec(QStringLiteral("DELETE FROM BancosMovimientosDiario WHERE IdMovimiento = ?"), {id});
    c.exec(QStringLiteral("DELETE FROM BancosReservas WHERE IdMovimiento = ?"), {id});
    c.exec(QStringLiteral("DELETE FROM BancosMovimientos WHERE IdTabla = ?"), {id});
    return textStatus(QString());
}

// Releases every pending reservation of a movement.
Result release(Ctx& c)
{
    const QString user = c.text(u"IdUsuario");
    const qint64 id = c.integer(u"IdTabla");
    if (c.exec(QStringLiteral("UPDATE BancosReservas SET Estado = 'L', IdUsuarioLibera = ?, FechaLibera = ? WHERE IdMovimiento = ? AND Estado = 'R'"),
               {user, Ctx::now(), id})
        == 0)
        c.refuse(QStringLiteral("El movimiento no tiene reservas pendientes."));
    return textStatus(QString());
}

} // namespace

void registerMovimientos(Registry& r)
{
    const QString get = QStringLiteral("cdxGetBancosMovimientos");
    const QString set = QStringLiteral("cdxSetBancosMovimientos");
    r.add(get, QStringLiteral("01"), Access::Read, list);
    r.add(get, QStringLiteral("02"), Access::Read, one);
    r.add(get, QStringLiteral("03"), Access::Read, journal);
    r.add(get, QStringLiteral("04"), Access::Read, reservations);
    r.add(set, QStringLiteral("01"), Access::Write, create);
    r.add(set, QStringLiteral("02"), Access::Write, saveHeader);
    r.add(set, QStringLiteral("03"), Access::Write, addLine);
    r.add(set, QStringLiteral("04"), Access::Write, changeLine);
    r.add(set, QStringLiteral("05"), Access::Write, apply);
    r.add(set, QStringLiteral("06"), Access::Write, deleteLine);
    r.add(set, QStringLiteral("08"), Access::Write, remove);
    r.add(set, QStringLiteral("09"), Access::Write, release);
}

} // namespace cdb
