// Bank reconciliations: one period (month and year) of one bank account, open ("A") or closed
// ("C"); the banks and accounts the reconciliation list chooses from; the marks that say which
// movements the bank's statement shows; the summary that goes from the statement's balance to the
// books' balance, and the documents still outstanding.
//
// The candidates of a reconciliation are the applied movements of its account dated up to the last
// day of its period that are not marked in another reconciliation. A mark is a row of
// BancosConciliacionesDet, with Conciliado 'S' and IdConciliacion on the movement (kept together,
// so the lists read the movement alone). Nothing of a closed reconciliation changes until it is
// reopened. Amounts are the account's (Total).
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

#include <QRegularExpression>
#include <map>
#include <optional>

namespace cdb {

namespace {

const QString kClosed = QStringLiteral("La conciliación está cerrada.");
const QString kNoDocuments = QStringLiteral("Sin documentos pendientes");
// Close and reopen need this right.
const QString kCloseRight = QStringLiteral("BX00");

// A period 'MM-YYYY' with month 01 to 12 and year 2000 to 2200: its first day, else an invalid date.
QDate periodStart(const QString& period)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{2})-([0-9]{4})$"));
    const auto m = form.match(period);
    if (!m.hasMatch())
        return QDate();
    const int month = m.captured(1).toInt(), year = m.captured(2).toInt();
    if (month < 1 || month > 12 || year < 2000 || year > 2200)
        return QDate();
    return QDate(year, month, 1);
}

struct Reconciliation {
    qint64 id = 0, account = 0;
    QString period, state;
    QDate last; // the last day of the period
    qint64 statement = 0;
};

std::optional<Reconciliation> findReconciliation(Ctx& c, qint64 id)
{
    const Result r = c.query(QStringLiteral("SELECT IdBancoCuenta, Periodo, Estado, SaldoInicial FROM BancosConciliaciones WHERE IdConciliacion = ?"),
                             {id});
    if (r.empty())
        return std::nullopt;
    Reconciliation x;
    x.id = id;
    x.account = r.rows.front()[0].toLongLong();
    x.period = r.rows.front()[1].toString();
    x.state = r.rows.front()[2].toString();
    x.statement = r.rows.front()[3].toLongLong();
    const QDate first = periodStart(x.period);
    x.last = first.isValid() ? first.addMonths(1).addDays(-1) : QDate(1900, 1, 1);
    return x;
}

QString unknown(qint64 id) { return QStringLiteral("La conciliación %1 no existe.").arg(id); }

// The reconciliation a writing call changes: it exists and is open.
Reconciliation openReconciliation(Ctx& c, qint64 id)
{
    const auto r = findReconciliation(c, id);
    if (!r)
        c.refuse(unknown(id));
    if (r->state == u"C")
        c.refuse(kClosed);
    return *r;
}

bool holdsRight(Ctx& c, const QString& user, const QString& right)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM MenuPermisos p JOIN Usuarios u ON u.IdUsuario = p.IdUsuario "
                                   "WHERE LOWER(p.IdUsuario) = LOWER(?) AND p.IdMenu = ? AND u.Activo = 'S'"),
                    {user, right})
               .toLongLong()
        > 0;
}

// The candidates of a reconciliation (see the top of the file), by the movement's own columns.
const QString kCandidates = QStringLiteral("m.IdBancoCuenta = ? AND m.Estado = 'R' AND m.Fecha <= ? AND (m.IdConciliacion IS NULL OR m.IdConciliacion = ?)");
QVariantList candidateBinds(const Reconciliation& r) { return {r.account, r.last, r.id}; }

// The outstanding documents: candidates not marked in this reconciliation, the amount signed
// (+ credits not yet on the statement, - debits outstanding).
const QString kOutstanding = QStringLiteral(
    "SELECT t.Descripcion AS Documento, m.Fecha, m.Numero, CASE WHEN t.Tipo = 'D' THEN -m.Total ELSE m.Total END AS Total, "
    "COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, COALESCE(m.Observaciones, '') AS Observaciones "
    "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
    "WHERE m.IdBancoCuenta = ? AND m.Estado = 'R' AND m.Fecha <= ? AND m.IdConciliacion IS NULL "
    "ORDER BY t.Descripcion, m.Fecha, m.Numero, m.IdTabla");

// ------------------------------------------------------------------ the list's banks and accounts

Result banks(Ctx& c) { return c.query(QStringLiteral("SELECT Banco, IdBanco AS Codigo FROM Bancos ORDER BY Banco, IdBanco")); }

// The accounts of a bank, inactive ones too: their reconciliations stay listed.
Result bankAccounts(Ctx& c)
{
    return c.query(QStringLiteral("SELECT Cuenta || ' - ' || NombreCuenta AS Cuenta, IdTabla FROM BancosCuentas WHERE IdBanco = ? ORDER BY Cuenta, IdTabla"),
                   {c.text(u"IdBanco").trimmed()});
}

// ------------------------------------------------------------------ reading

// The reconciliations of a bank (every one with no bank), of one account when one is given;
// by bank, account, then period newest first.
Result list(Ctx& c)
{
    const QString bank = c.text(u"IdBanco").trimmed();
    const qint64 account = c.integer(u"IdCuenta");
    QString where;
    QVariantList binds;
    if (!bank.isEmpty()) {
        where += QStringLiteral(" AND a.IdBanco = ?");
        binds << bank;
    }
    if (account != 0) {
        where += QStringLiteral(" AND r.IdBancoCuenta = ?");
        binds << account;
    }
    return c.query(QStringLiteral("SELECT r.IdConciliacion, b.Banco, a.Cuenta, mo.Descripcion AS Moneda, r.Periodo, r.Estado "
                                  "FROM BancosConciliaciones r JOIN BancosCuentas a ON a.IdTabla = r.IdBancoCuenta "
                                  "JOIN Bancos b ON b.IdBanco = a.IdBanco JOIN Monedas mo ON mo.IdMoneda = a.IdMoneda WHERE 1 = 1")
                       + where
                       + QStringLiteral(" ORDER BY b.Banco, a.Cuenta, substr(r.Periodo, 4, 4) DESC, substr(r.Periodo, 1, 2) DESC, r.IdConciliacion"),
                   binds);
}

Result header(Ctx& c)
{
    return c.query(QStringLiteral("SELECT ") + bancos::accountText()
                       + QStringLiteral(" AS BancoCuenta, r.SaldoInicial FROM BancosConciliaciones r JOIN BancosCuentas a ON a.IdTabla = r.IdBancoCuenta "
                                        "JOIN Bancos b ON b.IdBanco = a.IdBanco WHERE r.IdConciliacion = ?"),
                   {c.integer(u"IdConciliacion")});
}

// The candidates, all types or one, by date and number; Conciliado 'S' when marked here.
Result items(Ctx& c, bool oneType)
{
    const qint64 type = oneType ? c.integer(u"IdTipoTransaccion") : 0;
    const auto r = findReconciliation(c, c.integer(u"IdConciliacion"));
    const QString select = QStringLiteral(
        "SELECT m.IdTabla, CASE WHEN m.IdConciliacion IS NULL THEN 'N' ELSE 'S' END AS Conciliado, t.Descripcion AS Transaccion, m.Numero, m.Fecha, "
        "COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, m.Total AS Valor, COALESCE(m.Observaciones, '') AS Observaciones "
        "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion WHERE ");
    // an unknown reconciliation lists nothing, with the columns of a list
    Reconciliation none;
    none.id = -1;
    none.last = QDate(1900, 1, 1);
    QVariantList binds = candidateBinds(r ? *r : none);
    QString where = kCandidates;
    if (oneType) {
        where += QStringLiteral(" AND m.IdTipoTransaccion = ?");
        binds << type;
    }
    Result out = c.query(select + where + QStringLiteral(" ORDER BY m.Fecha, m.Numero, m.IdTabla"), binds);
    out.setType(u"Conciliado", ColumnType::Text);
    return out;
}
Result allItems(Ctx& c) { return items(c, false); }
Result itemsOfType(Ctx& c) { return items(c, true); }

// From the statement's balance to the books': one row per kind of outstanding document, with
// both balances on every row; one row "Sin documentos pendientes" when nothing is outstanding.
Result summary(Ctx& c)
{
    const auto r = findReconciliation(c, c.integer(u"IdConciliacion"));
    Result out;
    out.columns = QStringList{QStringLiteral("SaldoInicial"), QStringLiteral("Documento"), QStringLiteral("Total"), QStringLiteral("SaldoFinal")};
    out.types = {ColumnType::Amount, ColumnType::Text, ColumnType::Amount, ColumnType::Amount};
    if (!r)
        return out;
    const Result docs = c.query(kOutstanding, {r->account, r->last});
    // the sums never wrap (128 bits), and none beyond what an amount field shows is answered
    std::vector<std::pair<QString, bancos::Sum>> kinds; // in the order of their names
    for (const QVariantList& d : docs.rows) {
        const QString kind = d[0].toString();
        if (kinds.empty() || kinds.back().first != kind)
            kinds.emplace_back(kind, bancos::Sum());
        kinds.back().second += d[3].toLongLong();
    }
    bancos::Sum books(r->statement);
    for (const auto& k : kinds)
        books += k.second;
    if (kinds.empty())
        kinds.emplace_back(kNoDocuments, bancos::Sum());
    const qint64 finalBalance = books.answered(c, QStringLiteral("El saldo final de la conciliación %1").arg(r->id));
    for (const auto& [kind, total] : kinds)
        out.rows.push_back(
            {r->statement, kind, total.answered(c, QStringLiteral("El total de los documentos pendientes \"%1\" de la conciliación %2").arg(kind).arg(r->id)),
             finalBalance});
    return out;
}

// The symbol of the account's currency.
Result sign(Ctx& c)
{
    return c.query(QStringLiteral("SELECT COALESCE(mo.Simbolo, '') AS Signo FROM BancosConciliaciones r JOIN BancosCuentas a ON a.IdTabla = r.IdBancoCuenta "
                                  "JOIN Monedas mo ON mo.IdMoneda = a.IdMoneda WHERE r.IdConciliacion = ?"),
                   {c.integer(u"IdConciliacion")});
}

// The outstanding documents, by kind, date and number, signed as in the summary.
Result outstanding(Ctx& c)
{
    const auto r = findReconciliation(c, c.integer(u"IdConciliacion"));
    Result out = c.query(kOutstanding, {r ? r->account : qint64(-1), r ? r->last : QDate(1900, 1, 1)});
    out.setType(u"Total", ColumnType::Amount);
    bancos::addReportDate(out);
    return out;
}

// ------------------------------------------------------------------ writing

Result create(Ctx& c)
{
    const qint64 account = c.integer(u"IdBancoCuenta");
    const QString period = c.text(u"Periodo").trimmed();
    const QString user = c.text(u"IdUsuario");
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosCuentas WHERE IdTabla = ? AND Activa = 'S'"), {account}).toLongLong() == 0)
        c.refuse(QStringLiteral("La cuenta bancaria no existe o no está activa."));
    if (!periodStart(period).isValid())
        c.refuse(QStringLiteral("El periodo debe tener la forma MM-AAAA."));
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosConciliaciones WHERE IdBancoCuenta = ? AND Periodo = ?"), {account, period}).toLongLong() > 0)
        c.refuse(QStringLiteral("Ya existe una conciliación de esta cuenta para el periodo %1.").arg(period));
    const QDateTime now = Ctx::now();
    c.exec(QStringLiteral("INSERT INTO BancosConciliaciones (IdConciliacion, IdBancoCuenta, Periodo, SaldoInicial, Estado, IdUsuarioCrea, FechaCrea) "
                          "VALUES (?, ?, ?, 0, 'A', ?, ?)"),
           {c.nextId(QStringLiteral("BancosConciliaciones")), account, period, user, now});
    return textStatus(QString());
}

Result saveStatementBalance(Ctx& c)
{
    const QString user = c.text(u"IdUsuario");
    const qint64 id = c.integer(u"IdConciliacion");
    const qint64 balance = c.money(u"SaldoInicial"); // any sign
    openReconciliation(c, id);
    c.exec(QStringLiteral("UPDATE BancosConciliaciones SET SaldoInicial = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE IdConciliacion = ?"),
           {balance, user, Ctx::now(), id});
    return textStatus(QString());
}

// Close ("C", from "A") and reopen ("A", from "C"), for a user who holds the right BX00.
Result changeState(Ctx& c, const QString& from, const QString& to)
{
    const QString user = c.text(u"IdUsuario");
    const qint64 id = c.integer(u"IdConciliacion");
    const auto r = findReconciliation(c, id);
    if (!r)
        c.refuse(unknown(id));
    if (!holdsRight(c, user, kCloseRight))
        c.refuse(QStringLiteral("El usuario %1 no tiene el derecho de cerrar y abrir conciliaciones (%2).").arg(user, kCloseRight));
    if (r->state != from)
        c.refuse(from == u"A" ? QStringLiteral("Solo se puede cerrar una conciliación abierta.")
                              : QStringLiteral("Solo se puede abrir una conciliación cerrada."));
    c.exec(QStringLiteral("UPDATE BancosConciliaciones SET Estado = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE IdConciliacion = ?"),
           {to, user, Ctx::now(), id});
    return textStatus(QString());
}
Result close(Ctx& c) { return changeState(c, QStringLiteral("A"), QStringLiteral("C")); }
Result reopen(Ctx& c) { return changeState(c, QStringLiteral("C"), QStringLiteral("A")); }

void mark(Ctx& c, qint64 movement, const Reconciliation& r, const QString& user)
{
    c.exec(QStringLiteral("UPDATE BancosMovimientos SET Conciliado = 'S', IdConciliacion = ? WHERE IdTabla = ?"), {r.id, movement});
    c.exec(QStringLiteral("INSERT INTO BancosConciliacionesDet (IdConciliacion, IdMovimiento, IdUsuario, Fecha) VALUES (?, ?, ?, ?)"),
           {r.id, movement, user, Ctx::now()});
}

// Marks the movement of a transaction number and amount, of one type, that is still unmarked:
// Concilia 1 when one was marked, 0 when none matches. A closed or unknown reconciliation
// answers Concilia 0 with the refusal.
Result matchByNumber(Ctx& c)
{
    const qint64 type = c.integer(u"IdTipoTransaccion");
    const qint64 number = bancos::documentNumber(c, u"Numero");
    const qint64 amount = c.money(u"Valor");
    const QString user = c.text(u"IdUsuario");
    const qint64 id = c.integer(u"IdConciliacion");
    auto answer = [](int matched, const QString& error) {
        Result r = textStatus(error);
        r.columns << QStringLiteral("Concilia");
        r.rows.front() << matched;
        return r;
    };
    const auto r = findReconciliation(c, id);
    if (!r)
        return answer(0, unknown(id));
    if (r->state == u"C")
        return answer(0, kClosed);
    const QVariant found = c.scalar(QStringLiteral("SELECT MIN(m.IdTabla) FROM BancosMovimientos m WHERE ") + kCandidates
                                        + QStringLiteral(" AND m.IdConciliacion IS NULL AND m.IdTipoTransaccion = ? AND m.Numero = ? AND m.Total = ?"),
                                    candidateBinds(*r) << type << (number > 0 ? number : qint64(-1)) << amount);
    if (found.isNull())
        return answer(0, QString());
    mark(c, found.toLongLong(), *r, user);
    return answer(1, QString());
}

Result remove(Ctx& c)
{
    c.text(u"IdUsuario");
    const qint64 id = c.integer(u"IdConciliacion");
    const auto r = findReconciliation(c, id);
    if (!r)
        c.refuse(unknown(id));
    if (r->state == u"C")
        c.refuse(QStringLiteral("No se puede eliminar una conciliación cerrada."));
    c.exec(QStringLiteral("UPDATE BancosMovimientos SET Conciliado = 'N', IdConciliacion = NULL WHERE IdConciliacion = ?"), {id});
    c.exec(QStringLiteral("DELETE FROM BancosConciliacionesDet WHERE IdConciliacion = ?"), {id});
    c.exec(QStringLiteral("DELETE FROM BancosConciliaciones WHERE IdConciliacion = ?"), {id});
    return textStatus(QString());
}

// ------------------------------------------------------------------ marks from the worksheet

Result markMovement(Ctx& c)
{
    const qint64 movement = c.integer(u"IdTabla");
    const qint64 id = c.integer(u"IdConciliacion");
    const QString user = c.text(u"IdUsuario");
    const Reconciliation r = openReconciliation(c, id);
    const Result m = c.query(QStringLiteral("SELECT m.IdBancoCuenta, m.Estado, m.Fecha, m.IdConciliacion, x.Periodo FROM BancosMovimientos m "
                                            "LEFT JOIN BancosConciliaciones x ON x.IdConciliacion = m.IdConciliacion WHERE m.IdTabla = ?"),
                             {movement});
    if (m.empty())
        c.refuse(QStringLiteral("El movimiento %1 no existe.").arg(movement));
    const QVariantList& row = m.rows.front();
    if (!row[3].isNull() && row[3].toLongLong() == id)
        return textStatus(QString()); // already marked here
    if (row[0].toLongLong() != r.account)
        c.refuse(QStringLiteral("El movimiento %1 no es de la cuenta de esta conciliación.").arg(movement));
    const QString state = row[1].toString();
    if (state == u"A")
        c.refuse(QStringLiteral("El movimiento %1 está anulado; no se puede conciliar.").arg(movement));
    if (state != u"R")
        c.refuse(QStringLiteral("El movimiento %1 no está aplicado; solo se concilian movimientos aplicados.").arg(movement));
    if (row[2].toDate() > r.last)
        c.refuse(QStringLiteral("El movimiento %1 es posterior al periodo %2 de la conciliación.").arg(movement).arg(r.period));
    if (!row[3].isNull())
        c.refuse(QStringLiteral("El movimiento %1 ya está conciliado en el periodo %2.").arg(movement).arg(row[4].toString()));
    mark(c, movement, r, user);
    return textStatus(QString());
}

Result unmarkMovement(Ctx& c)
{
    const qint64 movement = c.integer(u"IdTabla");
    const qint64 id = c.integer(u"IdConciliacion");
    c.text(u"IdUsuario");
    openReconciliation(c, id);
    // a movement not marked here changes nothing
    c.exec(QStringLiteral("DELETE FROM BancosConciliacionesDet WHERE IdConciliacion = ? AND IdMovimiento = ?"), {id, movement});
    c.exec(QStringLiteral("UPDATE BancosMovimientos SET Conciliado = 'N', IdConciliacion = NULL WHERE IdTabla = ? AND IdConciliacion = ?"), {movement, id});
    return textStatus(QString());
}

} // namespace

void registerConciliaciones(Registry& r)
{
    const QString get = QStringLiteral("cdxGetBancosConciliaciones");
    const QString set = QStringLiteral("cdxSetBancosConciliaciones");
    r.add(QStringLiteral("cdxGetBancosCatalogo"), QStringLiteral("17"), Access::Read, banks);
    r.add(QStringLiteral("cdxGetBancosCatalogo"), QStringLiteral("18"), Access::Read, bankAccounts);
    r.add(get, QStringLiteral("01"), Access::Read, list);
    r.add(get, QStringLiteral("02"), Access::Read, header);
    r.add(get, QStringLiteral("03"), Access::Read, allItems);
    r.add(get, QStringLiteral("04"), Access::Read, itemsOfType);
    r.add(get, QStringLiteral("05"), Access::Read, summary);
    r.add(get, QStringLiteral("06"), Access::Read, sign);
    r.add(get, QStringLiteral("07"), Access::Read, outstanding);
    r.add(set, QStringLiteral("01"), Access::Write, create);
    r.add(set, QStringLiteral("02"), Access::Write, saveStatementBalance);
    r.add(set, QStringLiteral("03"), Access::Write, close);
    r.add(set, QStringLiteral("04"), Access::Write, reopen);
    r.add(set, QStringLiteral("05"), Access::Write, matchByNumber, StatusRow{{QStringLiteral("Error"), QStringLiteral("Concilia")}});
    r.add(set, QStringLiteral("06"), Access::Write, remove);
    r.add(QStringLiteral("cdxSetBancosMovimientos"), QStringLiteral("12"), Access::Write, markMovement);
    r.add(QStringLiteral("cdxSetBancosMovimientos"), QStringLiteral("13"), Access::Write, unmarkMovement);
}

} // namespace cdb
