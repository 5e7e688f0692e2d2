// Bank documents after they are recorded: the account statement with its running balance, the
// document search, the printed record of one document with its entry, the change of its remarks,
// and voids with their search.
//
// The statement counts applied movements only ('R'; pending ones are not yet in the bank and void
// ones never were), in the account's currency (Total). Its balance starts from the applied
// movements dated before the first day asked for and runs down the rows in date order.
//
// A void is final: the movement becomes 'A' with its void stamp and its pending reservations are
// released. A transfer is voided whole: voiding either leg voids the other one too, so the money
// never stays half moved between the company's own accounts.
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace cdb {

namespace {

// The server's clock on every row of a report's answer, as a date-time.
void addReportDate(Result& r)
{
    const QDateTime now = Ctx::now();
    r.columns << QStringLiteral("REPORTDATE");
    if (r.types.size() < size_t(r.columns.size()))
        r.types.resize(r.columns.size() - 1, ColumnType::Any);
    r.types.push_back(ColumnType::DateTime);
    for (QVariantList& row : r.rows)
        row << now;
}

// A document number of a search: 0 (or none) means any number, a whole number of 1 to 18 digits
// that number, and any other number matches nothing (-1). A text that is no number fails the call.
qint64 searchNumber(const Ctx& c)
{
    const qint64 n = bancos::documentNumber(c, u"Numero");
    if (n > 0)
        return n;
    const QVariant* v = c.call().find(u"Numero");
    if (v->isNull())
        return 0;
    QString text = v->typeId() == QMetaType::QString ? v->toString() : c.call().literal(u"Numero");
    if (text.isEmpty())
        text = v->toString();
    text = text.trimmed();
    static const QRegularExpression zero(QStringLiteral("^[+-]?0*(\\.0*)?$"));
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?([eE][+-]?[0-9]+)?$"));
    if (zero.match(text).hasMatch())
        return 0;
    if (!number.match(text).hasMatch())
        c.number(u"Numero"); // fails the call: not a number
    return -1;
}

// ------------------------------------------------------------------ the statement

// Get 05 and 26: the applied movements of an account between two days with the balance after
// each; 26 adds the remarks.
Result statement(Ctx& c, bool withRemarks)
{
    const QDate from = c.date(u"Fecha_Inicial");
    const QDate to = c.date(u"Fecha_Final");
    const qint64 account = c.integer(u"IdBancoCuenta");

    // the balance never wraps: summed in parts, run in 128 bits, each row's checked as it is answered
    const Result opening = c.query(QStringLiteral("SELECT ")
                                       + bancos::splitSum(QStringLiteral("m.Total"), QStringLiteral("Saldo"),
                                                          QStringLiteral("CASE WHEN t.Tipo = 'C' THEN %1 ELSE -%1 END"))
                                       + QStringLiteral(" FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                                        "WHERE m.IdBancoCuenta = ? AND m.Estado = 'R' AND m.Fecha < ?"),
                                   {account, from});
    bancos::Sum balance;
    balance.addSplit(opening, u"Saldo");

    // the rows are answered as the query gives them, with the balance written into each in
    // turn: one copy of a long statement in memory, not two
    Result r = c.query(QStringLiteral("SELECT m.Fecha, m.Numero, t.Descripcion AS Transaccion, COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, "
                                      "CASE WHEN t.Tipo = 'C' THEN m.Total ELSE 0 END AS Creditos, "
                                      "CASE WHEN t.Tipo = 'C' THEN 0 ELSE m.Total END AS Debitos, 0 AS Saldo, ")
                       + (withRemarks ? QStringLiteral("COALESCE(m.Observaciones, '') AS Observaciones, ") : QString())
                       + QStringLiteral("0 AS REPORTDATE "
                                        "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                        "WHERE m.IdBancoCuenta = ? AND m.Estado = 'R' AND m.Fecha >= ? AND m.Fecha <= ? "
                                        "ORDER BY m.Fecha, m.IdTabla"),
                       {account, from, to});
    const int credit = r.column(u"Creditos"), debit = r.column(u"Debitos"), saldo = r.column(u"Saldo"), at = r.column(u"REPORTDATE");
    r.setType(u"Creditos", ColumnType::Amount).setType(u"Debitos", ColumnType::Amount);
    const QVariant now = Ctx::now();
    QHash<QString, QString> names; // the few transaction names, shared by the rows that carry them
    const int type = r.column(u"Transaccion"), day = r.column(u"Fecha"), number = r.column(u"Numero");
    for (QVariantList& row : r.rows) {
        balance += row[credit].toLongLong();
        balance -= row[debit].toLongLong();
        if (!balance.shown())
            c.refuse(bancos::sumOutOfRange(QStringLiteral("El saldo de la cuenta tras el documento No. %1 del %2")
                                               .arg(row[number].toString(), row[day].toDate().toString(QStringLiteral("dd/MM/yyyy")))));
        row[saldo] = balance.answered(c, QString());
        row[at] = now;
        const QString name = row[type].toString();
        auto known = names.constFind(name);
        if (known == names.cend())
            known = names.insert(name, name);
        row[type] = *known;
    }
    if (r.types.size() < size_t(r.columns.size()))
        r.types.resize(r.columns.size(), ColumnType::Any);
    r.types[saldo] = ColumnType::Amount;
    r.types[at] = ColumnType::DateTime;
    return r;
}

Result statementRows(Ctx& c) { return statement(c, false); }
Result statementExport(Ctx& c) { return statement(c, true); }

// ------------------------------------------------------------------ the document search

// Get 09 and 10: movements in any state by number and by part of the payee's name, of one
// type (0: every type) and, for 10, of one account.
Result search(Ctx& c, bool oneAccount)
{
    const qint64 number = searchNumber(c);
    const QString name = c.text(u"Nombre").trimmed();
    const qint64 type = c.integer(u"IdTipoTransaccion");
    QString where = QStringLiteral("WHERE 1 = 1");
    QVariantList binds;
    if (number != 0) {
        where += QStringLiteral(" AND m.Numero = ?");
        binds << number;
    }
    if (!name.isEmpty()) {
        where += QStringLiteral(" AND ") + c.sql().likeNoCase(QStringLiteral("COALESCE(m.NombreChequeCuenta, '')"));
        binds << Dialect::containsPattern(name);
    }
    if (type != 0) {
        where += QStringLiteral(" AND m.IdTipoTransaccion = ?");
        binds << type;
    }
    if (oneAccount) {
        where += QStringLiteral(" AND m.IdBancoCuenta = ?");
        binds << c.integer(u"IdBancoCuenta");
    }
    return c.query(QStringLiteral("SELECT m.IdTabla, b.Banco, a.Cuenta, mo.Descripcion AS Moneda, t.Descripcion AS Transaccion, m.Numero, m.Fecha, "
                                  "COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, m.Valor, ")
                       + bancos::stateWord()
                       + QStringLiteral(" AS Estado, COALESCE(m.Observaciones, '') AS Observaciones "
                                        "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                        "JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta JOIN Bancos b ON b.IdBanco = a.IdBanco "
                                        "JOIN Monedas mo ON mo.IdMoneda = m.IdMoneda ")
                       + where + QStringLiteral(" ORDER BY m.Fecha, m.Numero, m.IdTabla"),
                   binds);
}

Result searchAll(Ctx& c) { return search(c, false); }
Result searchAccount(Ctx& c) { return search(c, true); }

// Get 14: one document with its entry, one row per journal line (the bank's line first); a
// movement without lines still answers its header once, with the line's columns empty.
Result record(Ctx& c)
{
    const Result lines = c.query(
        QStringLiteral("SELECT t.Descripcion AS Transaccion, b.Banco, a.Cuenta, m.Numero, COALESCE(m.IdUsuarioCrea, '') AS Firma, m.Fecha, "
                       "COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, mo.Descripcion AS Moneda, m.Valor, "
                       "COALESCE(m.Observaciones, '') AS Observaciones, m.IdUsuarioAplica, m.FechaAplica, d.IdCuenta, COALESCE(k.Cuenta, '') AS CuentaConta, "
                       "d.Debe, d.Haber, m.TasaConta, d.IdTabla AS Linea "
                       "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                       "JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta JOIN Bancos b ON b.IdBanco = a.IdBanco "
                       "JOIN Monedas mo ON mo.IdMoneda = m.IdMoneda "
                       "LEFT JOIN BancosMovimientosDiario d ON d.IdMovimiento = m.IdTabla "
                       "LEFT JOIN ContaCuentas k ON k.IdCuenta = d.IdCuenta "
                       "WHERE m.IdTabla = ? ORDER BY CASE WHEN d.Automatica = 'S' THEN 0 ELSE 1 END, d.IdTabla"),
        {c.integer(u"IdTabla")});
    Result r;
    r.columns = QStringList{QStringLiteral("Transaccion"),   QStringLiteral("Banco"),        QStringLiteral("Cuenta"),
                            QStringLiteral("Numero"),        QStringLiteral("Firma"),        QStringLiteral("Fecha"),
                            QStringLiteral("NombreChequeCuenta"), QStringLiteral("Moneda"),  QStringLiteral("Valor"),
                            QStringLiteral("Observaciones"), QStringLiteral("IdUsuarioAplica"), QStringLiteral("FechaAplica"),
                            QStringLiteral("IdCuentaDebe"),  QStringLiteral("IdCuentaHaber"), QStringLiteral("CuentaConta"),
                            QStringLiteral("Debe"),          QStringLiteral("Haber")};
    r.types = {ColumnType::Text, ColumnType::Text,   ColumnType::Text, ColumnType::Integer, ColumnType::Text,   ColumnType::Date,
               ColumnType::Text, ColumnType::Text,   ColumnType::Amount, ColumnType::Text, ColumnType::Text,   ColumnType::DateTime,
               ColumnType::Text, ColumnType::Text,   ColumnType::Text, ColumnType::Amount, ColumnType::Amount};
    for (const QVariantList& l : lines.rows) {
        const bool hasLine = !l[17].isNull();
        const qint64 debe = l[14].toLongLong(), haber = l[15].toLongLong();
        const double rate = l[16].toDouble();
        const QString account = l[12].toString();
        r.rows.push_back({l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[11],
                          debe > 0 ? account : QString(), haber > 0 ? account : QString(), l[13],
                          hasLine ? QVariant(bancos::accounting(c, debe, rate)) : QVariant(),
                          hasLine ? QVariant(bancos::accounting(c, haber, rate)) : QVariant()});
    }
    addReportDate(r);
    return r;
}

// Whether the user holds a menu right (an active user with the option granted).
bool holdsRight(Ctx& c, const QString& user, const QString& option)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM MenuPermisos p JOIN Usuarios u ON u.IdUsuario = p.IdUsuario "
                                   "WHERE LOWER(p.IdUsuario) = LOWER(?) AND p.IdMenu = ? AND u.Activo = 'S'"),
                    {user, option})
               .toLongLong()
        > 0;
}

// Set 14: new remarks for a movement that is not void.
Result changeRemarks(Ctx& c)
{
    const qint64 id = c.integer(u"IdTabla");
    const QString remarks = c.text(u"Observaciones");
    const QString user = c.text(u"IdUsuario");
    if (!holdsRight(c, user, QStringLiteral("AE03")))
        c.refuse(QStringLiteral("El usuario %1 no tiene acceso a modificar documentos (AE03).").arg(user));
    c.changes(versioned::kMovement, id);
    const QVariant state = c.scalar(QStringLiteral("SELECT Estado FROM BancosMovimientos WHERE IdTabla = ?"), {id});
    if (state.isNull())
        c.refuse(QStringLiteral("El movimiento %1 no existe.").arg(id));
    if (state.toString() == u"A")
        c.refuse(QStringLiteral("El documento está anulado; sus observaciones no se pueden modificar."));
    if (remarks.size() > 500)
        c.refuse(QStringLiteral("Las observaciones no pueden tener más de 500 caracteres."));
    c.exec(QStringLiteral("UPDATE BancosMovimientos SET Observaciones = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE IdTabla = ?"),
           {remarks, user, Ctx::now(), id});
    return textStatus(QString());
}

// ------------------------------------------------------------------ voids

const QString kVoidColumns = QStringLiteral(
    "SELECT m.IdTabla, m.Estado, t.Descripcion AS Transaccion, m.Numero, m.Fecha, COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, "
    "m.Valor, COALESCE(m.Observaciones, '') AS Observaciones "
    "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
    "WHERE m.IdBancoCuenta = ? AND m.IdTipoTransaccion = ? ");

// Get 12: the movements of an account and a type between two days, in any state.
Result voidsByDates(Ctx& c)
{
    return c.query(kVoidColumns + QStringLiteral("AND m.Fecha >= ? AND m.Fecha <= ? ORDER BY m.Fecha, m.Numero, m.IdTabla"),
                   {c.integer(u"IdBancoCuenta"), c.integer(u"IdTipoTransaccion"), c.date(u"fInicial"), c.date(u"fFinal")});
}

// Get 13: the movement of an account and a type with that number.
Result voidsByNumber(Ctx& c)
{
    const qint64 number = bancos::documentNumber(c, u"Numero");
    return c.query(kVoidColumns + QStringLiteral("AND m.Numero = ? ORDER BY m.Fecha, m.IdTabla"),
                   {c.integer(u"IdBancoCuenta"), c.integer(u"IdTipoTransaccion"), number > 0 ? number : qint64(-1)});
}

const QString kReconciled = QStringLiteral(
    "(m.Conciliado = 'S' OR m.IdConciliacion IS NOT NULL "
    "OR EXISTS (SELECT 1 FROM BancosConciliacionesDet d WHERE d.IdMovimiento = m.IdTabla))");

// Set 10: voids the movement of an account, a type and a number, and the other leg of a transfer;
// their pending reservations are released and the receipts they settled are pending again.
Result voidMovement(Ctx& c)
{
    const qint64 account = c.integer(u"IdBancoCuenta");
    const qint64 type = c.integer(u"IdTipoTransaccion");
    const qint64 number = bancos::documentNumber(c, u"Numero");
    const QString user = c.text(u"IdUsuario");

    const Result found = c.query(QStringLiteral("SELECT m.IdTabla, m.Estado, m.IdMovimientoRel, t.Descripcion, CASE WHEN ")
                                     + kReconciled
                                     + QStringLiteral(" THEN 1 ELSE 0 END AS Conciliado "
                                                      "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                                      "WHERE m.IdBancoCuenta = ? AND m.IdTipoTransaccion = ? AND m.Numero = ?"),
                                 {account, type, number > 0 ? number : qint64(-1)});
    const QString shownNumber = number > 0 ? QString::number(number) : c.text(u"Numero").trimmed();
    if (found.empty())
        c.refuse(QStringLiteral("No existe el documento No. %1 en la cuenta y transacción indicadas.").arg(shownNumber));
    if (found.rows.size() > 1)
        c.refuse(QStringLiteral("Hay %1 documentos No. %2 en la cuenta y transacción indicadas; no se puede saber cuál anular.")
                     .arg(found.rows.size())
                     .arg(shownNumber));
    const QVariantList& m = found.rows.front();
    const qint64 id = m[0].toLongLong();
    c.changes(versioned::kMovement, id);
    if (!bancos::holdsType(c, user, type))
        c.refuse(QStringLiteral("El usuario %1 no tiene asignada la transacción \"%2\".").arg(user, m[3].toString()));
    if (m[1].toString() == u"A")
        c.refuse(QStringLiteral("El documento ya está anulado."));
    if (m[4].toLongLong() != 0)
        c.refuse(QStringLiteral("El documento está conciliado; no se puede anular."));

    QVariantList ids{id};
    if (!m[2].isNull()) {
        const Result other = c.query(QStringLiteral("SELECT m.IdTabla, m.Estado, m.Numero, t.Descripcion, CASE WHEN ")
                                         + kReconciled
                                         + QStringLiteral(" THEN 1 ELSE 0 END AS Conciliado "
                                                          "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                                          "WHERE m.IdTabla = ?"),
                                     {m[2]});
        if (!other.empty()) {
            const QVariantList& o = other.rows.front();
            if (o[4].toLongLong() != 0)
                c.refuse(QStringLiteral("El documento es parte de una transferencia cuya otra parte (%1 No. %2) está conciliada; no se puede anular.")
                             .arg(o[3].toString(), o[2].toString()));
            if (o[1].toString() != u"A") {
                ids << o[0];
                c.alsoChanges(versioned::kMovement, o[0]);
            }
        }
    }
    const QDateTime now = Ctx::now();
    for (const QVariant& v : ids) {
        c.exec(QStringLiteral("UPDATE BancosMovimientos SET Estado = 'A', IdUsuarioAnula = ?, FechaAnula = ? WHERE IdTabla = ?"), {user, now, v});
        c.exec(QStringLiteral("UPDATE BancosReservas SET Estado = 'L', IdUsuarioLibera = ?, FechaLibera = ? WHERE IdMovimiento = ? AND Estado = 'R'"),
               {user, now, v});
        // a receipt the void deposit settled is unpaid again, so the deposit that replaces it can settle it
        c.exec(QStringLiteral("UPDATE CobrosRecibos SET Estado = 'P', IdMovimiento = NULL, IdUsuarioLiquida = NULL, FechaLiquida = NULL "
                              "WHERE IdMovimiento = ?"),
               {v});
    }
    return textStatus(QString());
}

} // namespace

void registerDocumentos(Registry& r)
{
    const QString get = QStringLiteral("cdxGetBancosMovimientos");
    const QString set = QStringLiteral("cdxSetBancosMovimientos");
    r.add(get, QStringLiteral("05"), Access::Read, statementRows);
    r.add(get, QStringLiteral("26"), Access::Read, statementExport);
    r.add(get, QStringLiteral("09"), Access::Read, searchAll);
    r.add(get, QStringLiteral("10"), Access::Read, searchAccount);
    r.add(get, QStringLiteral("12"), Access::Read, voidsByDates);
    r.add(get, QStringLiteral("13"), Access::Read, voidsByNumber);
    r.add(get, QStringLiteral("14"), Access::Read, record);
    r.add(set, QStringLiteral("10"), Access::Write, voidMovement);
    r.add(set, QStringLiteral("14"), Access::Write, changeRemarks);
}

} // namespace cdb
