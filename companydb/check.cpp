// The ledger check (see check.h): everything is read in one reading call, then compared here in
// whole ten-thousandths.
#include "companydb/check.h"

#include "companydb/database.h"
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

#include <QRegularExpression>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace cdb {

// Findings as "key: text" lines, in the order the checks added them; the same order keys() gives.
QStringList CheckReport::lines() const
{
    QStringList out;
    for (const CheckFinding& f : findings)
        out << f.line();
    return out;
}

QStringList CheckReport::keys() const
{
    QStringList out;
    for (const CheckFinding& f : findings)
        out << f.key;
    return out;
}

namespace {

using bancos::amountText;

// One row of BancosMovimientos as the checks need it. State "R" is treated as applied and "A" as
// void, and kind "D" or "C" as debit or credit. The optional keys are empty where the column was
// NULL.
struct Movement {
    qint64 id = 0, account = 0, number = 0;
    // Separates a NULL Numero from a stored 0, since number holds 0 in both cases.
    bool hasNumber = false;
    QString code, kind, state, reconciled;
    QDate date;
    double tasaConta = 0;
    std::optional<qint64> related, range, reconciliation;
};

// One line of a movement's entry: its ledger account code (trimmed) and its debit and credit in
// ten-thousandths.
struct Line {
    QString ledger;
    qint64 debe = 0, haber = 0;
};

// A nullable key column: NULL gives no value, so a missing link is told apart from a link to key
// 0.
std::optional<qint64> key(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

// The last day of a period 'MM-YYYY', else an invalid date.
QDate periodEnd(const QString& period)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{2})-([0-9]{4})$"));
    const auto m = form.match(period.trimmed());
    if (!m.hasMatch())
        return QDate();
    // Example: period '03' of any year starts on the 1st, moves to the 1st of the next month and
    // steps back a day to the 31st. A month such as '13' fails QDate's validity and gives an
    // invalid date instead of rolling into the next year.
    const QDate first(m.captured(2).toInt(), m.captured(1).toInt(), 1);
    return first.isValid() ? first.addMonths(1).addDays(-1) : QDate();
}

// Ten-thousandths rounded to whole cents (half away from zero), still in ten-thousandths.
qint64 toCents(qint64 v)
{
    // 150 (1.5 cents) gives (150+50)/100 = 2 cents, returned as 200, and 149 gives 1 cent. -150
    // gives -((149+51)/100) = -2 cents, returned as -200, and -149 gives -((148+51)/100) = -1
    // cent, so halves go away from zero on both sides.
    const qint64 cents = v >= 0 ? (v + 50) / 100 : -((-(v + 1) + 51) / 100);
    return cents * 100;
}

// A stored amount in the accounting currency, as the journal shows it.
std::optional<qint64> accounting(qint64 stored, double rate) { return bancos::accountingAmount(stored, rate); }

// Runs every check over one reading call's context. load fills the two maps the later checks read,
// and each check appends its findings to the report in run order, so the report always lists
// entries first and storage last.
class Checker {
public:
    Checker(Ctx& c, CheckReport& r) : c_(c), r_(r) {}

    void run()
    {
        // load has to come first: the checks after it read movements_ and lines_ and never query
        // movements themselves.
        load();
        entries();
        transfers();
        amounts();
        checks();
        marks();
        receipts();
        storage();
    }

private:
    Ctx& c_;
    CheckReport& r_;
    // All movements by IdTabla; std::map keeps the checks walking them in key order, which fixes
    // the order of their findings.
    std::map<qint64, Movement> movements_;
    // Entry lines by movement id, each list in IdTabla order; a movement with no lines has no
    // entry in the map at all.
    std::map<qint64, std::vector<Line>> lines_;

    // key names the thing and text the fault; nothing is merged, so the same key can appear in
    // several findings.
    void add(const QString& key, const QString& text) { r_.findings.push_back({key, text}); }
    static QString movement(qint64 id) { return QStringLiteral("movimiento %1").arg(id); }

    void load()
    {
        // LEFT JOIN keeps movements whose transaction type is missing: their code and kind become
        // empty strings, which no later comparison with "D", "C" or the check type accepts.
        const Result m = c_.query(QStringLiteral(
            "SELECT m.IdTabla, m.IdBancoCuenta, m.Numero, COALESCE(t.Codigo, '') AS Codigo, COALESCE(t.Tipo, '') AS Tipo, m.Estado, m.Fecha, "
            "m.TasaConta, m.IdMovimientoRel, m.IdCorrelativo, m.Conciliado, m.IdConciliacion "
            "FROM BancosMovimientos m LEFT JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion ORDER BY m.IdTabla"));
        for (const QVariantList& row : m.rows) {
            Movement x;
            x.id = row[0].toLongLong();
            x.account = row[1].toLongLong();
            x.hasNumber = !row[2].isNull();
            x.number = row[2].toLongLong();
            x.code = row[3].toString().trimmed();
            x.kind = row[4].toString().trimmed();
            x.state = row[5].toString();
            x.date = row[6].toDate();
            x.tasaConta = row[7].toDouble();
            x.related = key(row[8]);
            x.range = key(row[9]);
            x.reconciled = row[10].toString();
            x.reconciliation = key(row[11]);
            movements_[x.id] = x;
        }
        // Lines of movements that do not exist are loaded too, but only lines of loaded movements
        // are ever looked up.
        const Result l = c_.query(QStringLiteral("SELECT IdMovimiento, IdCuenta, Debe, Haber FROM BancosMovimientosDiario ORDER BY IdMovimiento, IdTabla"));
        for (const QVariantList& row : l.rows)
            lines_[row[0].toLongLong()].push_back({row[1].toString().trimmed(), row[2].toLongLong(), row[3].toLongLong()});
    }

    // Every applied movement's entry balances in its stored amounts, as apply compares them.
    void entries()
    {
        for (const auto& [id, m] : movements_) {
            // Only applied movements must balance; pending and void ones may hold any entry, or
            // none.
            if (m.state != u"R")
                continue;
            const auto it = lines_.find(id);
            if (it == lines_.end() || it->second.empty()) {
                add(movement(id), QStringLiteral("está aplicado y su partida contable está vacía."));
                continue;
            }
            qint64 debe = 0, haber = 0;
            // Once a sum wraps, the || stops all further additions, and the movement gets the
            // range finding instead of a balance comparison with a meaningless total.
            bool wrapped = false;
            for (const Line& l : it->second)
                wrapped = wrapped || __builtin_add_overflow(debe, l.debe, &debe) || __builtin_add_overflow(haber, l.haber, &haber);
            if (wrapped)
                add(movement(id), QStringLiteral("la suma del debe o del haber de su partida se sale del rango de los montos."));
            else if (debe != haber)
                add(movement(id), QStringLiteral("está aplicado y su partida no cuadra: el debe suma %1 y el haber %2.")
                                      .arg(amountText(debe, true), amountText(haber, true)));
        }
    }

    // The transit account of one leg, in the accounting currency rounded to the cent; nothing
    // when a product or the sum lies beyond 64 bits.
    std::optional<qint64> transitOf(const Movement& m, const QString& transit)
    {
        qint64 sum = 0;
        const auto it = lines_.find(m.id);
        // A leg with no entry lines contributes zero, so the other leg alone must then leave the
        // transit account at zero.
        if (it == lines_.end())
            return 0;
        for (const Line& l : it->second) {
            if (l.ledger != transit)
                continue;
            // Each line's net debit minus credit is converted with the leg's own TasaConta before
            // summing, so legs in different currencies are compared in the accounting currency.
            qint64 net = 0;
            if (__builtin_sub_overflow(l.debe, l.haber, &net))
                return std::nullopt;
            const auto a = accounting(net, m.tasaConta);
            if (!a || __builtin_add_overflow(sum, *a, &sum))
                return std::nullopt;
        }
        // Rounding to the cent is done once on the leg's sum, not per line, so sub-cent remainders
        // of its lines can cancel first.
        return toCents(sum);
    }

    void transfers()
    {
        // The trimmed value is compared with the trimmed ledger codes of the entry lines; an empty
        // value turns off the transit comparison for every pair.
        const QString transit = c_.scalar(QStringLiteral("SELECT Valor FROM Parametros WHERE Parametro = 'CUENTA_TRANSITO'")).toString().trimmed();
        // Keeps the missing-parameter finding to one per check, not one per transfer.
        bool saidNoTransit = false;
        for (const auto& [id, m] : movements_) {
            if (!m.related)
                continue;
            const auto other = movements_.find(*m.related);
            if (other == movements_.end()) {
                add(movement(id), QStringLiteral("es parte de una transferencia cuya otra parte (movimiento %1) no existe.").arg(*m.related));
                continue;
            }
            const Movement& o = other->second;
            // A leg whose partner points elsewhere is reported from its own side, and the pair
            // checks are skipped for it. A partner that points at some third movement is judged
            // again when the loop reaches it.
            if (o.related != id) {
                add(movement(id), QStringLiteral("apunta al movimiento %1 como la otra parte de su transferencia, pero éste %2.")
                                      .arg(o.id)
                                      .arg(o.related ? QStringLiteral("apunta al movimiento %1").arg(*o.related)
                                                     : QStringLiteral("no apunta a ninguno")));
                continue;
            }
            // Here each leg points at the other; only the leg with the smaller id goes on, so each
            // pair's findings appear once.
            if (o.id < id)
                continue; // the pair was looked at from its first leg
            const QString pair = QStringLiteral("transferencia %1 y %2").arg(id).arg(o.id);
            if (!((m.kind == u"D" && o.kind == u"C") || (m.kind == u"C" && o.kind == u"D")))
                add(pair, QStringLiteral("sus partes deben ser un débito y un crédito, y son %1 y %2.").arg(m.kind, o.kind));
            if (m.date != o.date)
                add(pair, QStringLiteral("sus partes tienen fechas distintas (%1 y %2).")
                              .arg(m.date.toString(QStringLiteral("dd/MM/yyyy")), o.date.toString(QStringLiteral("dd/MM/yyyy"))));
            if ((m.state == u"A") != (o.state == u"A"))
                add(pair, QStringLiteral("una parte está anulada y la otra no (el movimiento %1 está anulado).").arg(m.state == u"A" ? id : o.id));
            if (transit.isEmpty()) {
                if (!saidNoTransit)
                    add(QStringLiteral("parámetro CUENTA_TRANSITO"), QStringLiteral("no tiene cuenta contable; no se puede revisar el tránsito de las transferencias."));
                saidNoTransit = true;
                continue;
            }
            // Both legs' transit sums are in whole cents. A balanced transfer has them opposite,
            // e.g. +1500000 and -1500000, netting to 0; any other net is reported with both parts.
            const auto a = transitOf(m, transit), b = transitOf(o, transit);
            qint64 net = 0;
            if (!a || !b || __builtin_add_overflow(*a, *b, &net))
                add(pair, QStringLiteral("la suma de la cuenta de tránsito %1 se sale del rango de los montos.").arg(transit));
            else if (net != 0)
                add(pair, QStringLiteral("la cuenta de tránsito %1 no queda en cero en la moneda contable: queda %2 (%3 y %4).")
                              .arg(transit, amountText(net), amountText(*a), amountText(*b)));
        }
    }

    // No amount column holds 10^13 units or more.
    void amounts()
    {
        // Each table lists up to six amount columns; unused slots of columns are null pointers.
        // With the rows below that makes 13 queries, one per column.
        static const struct {
            const char* table;
            const char* key;
            const char* columns[6];
            const char* name;
        } tables[] = {
            {"BancosMovimientos", "IdTabla", {"vEfectivo", "vChequePropio", "vChequeOtrosLocal", "vChequeOtrosExt", "Valor", "Total"}, "movimiento"},
            {"BancosMovimientosDiario", "IdTabla", {"Debe", "Haber"}, "línea de partida"},
            {"BancosCuentas", "IdTabla", {"Comision_Transf", "CobroCHR"}, "cuenta bancaria"},
            {"BancosConciliaciones", "IdConciliacion", {"SaldoInicial"}, "conciliación"},
            {"BancosReservas", "IdReserva", {"Monto"}, "reserva"},
            {"CobrosRecibos", "IdRecibo", {"Monto"}, "recibo"},
        };
        for (const auto& t : tables) {
            for (const char* column : t.columns) {
                // The first null slot ends that table's list of columns.
                if (!column)
                    break;
                // Table, key and column are spliced from the fixed list above; the limit is bound
                // as a value, once for the upper side and negated for the lower.
                const Result r = c_.query(QStringLiteral("SELECT %2, %3 FROM %1 WHERE %3 > ? OR %3 < ? ORDER BY %2")
                                              .arg(QLatin1String(t.table), QLatin1String(t.key), QLatin1String(column)),
                                          {kAmountLimit, -kAmountLimit});
                // Each row beyond the limit in either direction gives a finding named by the
                // table's readable name and the row's key.
                for (const QVariantList& row : r.rows)
                    add(QStringLiteral("%1 %2").arg(QString::fromUtf8(t.name)).arg(row[0].toLongLong()),
                        QStringLiteral("%1.%2 vale %3, más de lo que admiten los campos (13 enteros y 2 decimales).")
                            .arg(QLatin1String(t.table), QLatin1String(column), amountText(row[1].toLongLong(), true)));
            }
        }
    }

    // A check number once per account; each number of a range once.
    void checks()
    {
        // Keys are (account, number) and (range, number); std::map keeps the findings in key
        // order.
        std::map<std::pair<qint64, qint64>, std::vector<qint64>> byAccount, byRange;
        for (const auto& [id, m] : movements_) {
            // Only movements of the check transaction type count per account; other numbered
            // movements may share a number with a check.
            if (m.code == bancos::kCheckType && m.hasNumber)
                byAccount[{m.account, m.number}].push_back(id);
            if (m.range && m.hasNumber)
                byRange[{*m.range, m.number}].push_back(id);
        }
        // Lists movement ids as "12, 15" for the messages.
        auto ids = [](const std::vector<qint64>& v) {
            QStringList s;
            for (qint64 id : v)
                s << QString::number(id);
            return s.join(QStringLiteral(", "));
        };
        for (const auto& [k, v] : byAccount)
            if (v.size() > 1)
                add(QStringLiteral("cuenta %1, cheque No. %2").arg(k.first).arg(k.second),
                    QStringLiteral("el número se usa en %1 cheques (movimientos %2).").arg(v.size()).arg(ids(v)));

        struct Range {
            qint64 account = 0, first = 0, last = 0;
        };
        std::map<qint64, Range> ranges;
        for (const QVariantList& row : c_.query(QStringLiteral("SELECT IdTabla, IdBancoCuenta, Inicial, Final FROM BancosCorrelativos")).rows)
            ranges[row[0].toLongLong()] = {row[1].toLongLong(), row[2].toLongLong(), row[3].toLongLong()};
        // Pairs of (range, number). A movement's number should be in used and not in returned; a
        // number may sit in neither with no movement holding it.
        std::set<std::pair<qint64, qint64>> used, returned;
        for (const QVariantList& row : c_.query(QStringLiteral("SELECT IdCorrelativo, Numero FROM BancosCorrelativosUsados")).rows)
            used.insert({row[0].toLongLong(), row[1].toLongLong()});
        for (const QVariantList& row : c_.query(QStringLiteral("SELECT IdCorrelativo, Numero FROM BancosCorrelativosDevueltos")).rows)
            returned.insert({row[0].toLongLong(), row[1].toLongLong()});

        for (const auto& [k, v] : byRange) {
            const QString where = QStringLiteral("correlativo %1, número %2").arg(k.first).arg(k.second);
            if (v.size() > 1)
                add(where, QStringLiteral("el número del correlativo se usa en %1 movimientos (%2).").arg(v.size()).arg(ids(v)));
            const auto r = ranges.find(k.first);
            // A movement naming an unknown range gets one finding, for the first movement with
            // that number. The account, bounds and used/returned checks are then skipped, since
            // they all need the range.
            if (r == ranges.end()) {
                add(where, QStringLiteral("el movimiento %1 toma su número de un correlativo que no existe.").arg(v.front()));
                continue;
            }
            for (qint64 id : v)
                if (movements_[id].account != r->second.account)
                    add(where, QStringLiteral("el movimiento %1 es de la cuenta %2 y el correlativo de la cuenta %3.")
                                   .arg(id)
                                   .arg(movements_[id].account)
                                   .arg(r->second.account));
            // Bounds are inclusive: with Inicial 1001 and Final 1050, 1050 passes and 1051 is
            // reported.
            if (k.second < r->second.first || k.second > r->second.last)
                add(where, QStringLiteral("el número está fuera del correlativo (%1 a %2).").arg(r->second.first).arg(r->second.last));
            if (!used.count(k))
                add(where, QStringLiteral("lo usa el movimiento %1, pero el correlativo no lo tiene por usado.").arg(v.front()));
            if (returned.count(k))
                add(where, QStringLiteral("lo usa el movimiento %1, pero está entre los números devueltos y se entregaría otra vez.").arg(v.front()));
        }
        // Runs over every used number, whether or not a movement holds it.
        for (const auto& k : used)
            if (returned.count(k))
                add(QStringLiteral("correlativo %1, número %2").arg(k.first).arg(k.second),
                    QStringLiteral("el número está a la vez entre los usados y los devueltos."));
    }

    // Reconciliation marks: on applied movements of the account, up to the period's end, kept the
    // same on the movement and in the reconciliation's rows; none on a void movement.
    void marks()
    {
        // Keeps the account, the raw period text for messages and its last day; an unreadable
        // period leaves last invalid.
        struct Rec {
            qint64 account = 0;
            QString period;
            QDate last;
        };
        std::map<qint64, Rec> recs;
        for (const QVariantList& row : c_.query(QStringLiteral("SELECT IdConciliacion, IdBancoCuenta, Periodo FROM BancosConciliaciones")).rows)
            recs[row[0].toLongLong()] = {row[1].toLongLong(), row[2].toString(), periodEnd(row[2].toString())};
        // The ORDER BY makes each list ascending by reconciliation id, so front() is the lowest
        // one.
        std::map<qint64, std::vector<qint64>> marksOf; // movement -> reconciliations marking it
        for (const QVariantList& row :
             c_.query(QStringLiteral("SELECT IdConciliacion, IdMovimiento FROM BancosConciliacionesDet ORDER BY IdMovimiento, IdConciliacion")).rows)
            marksOf[row[1].toLongLong()].push_back(row[0].toLongLong());

        for (const auto& [id, m] : movements_) {
            const auto it = marksOf.find(id);
            // A movement counts as marked if its own flag, its reconciliation key or a detail row
            // says so; the checks below compare the three.
            const bool marked = m.reconciled == u"S" || m.reconciliation || it != marksOf.end();
            if (!marked)
                continue;
            // A void movement gets this single finding and none of the others.
            if (m.state == u"A") {
                add(movement(id), QStringLiteral("está anulado y marcado en una conciliación."));
                continue;
            }
            // A mark on a movement that is not applied and not void is reported, and the other
            // comparisons still run.
            if (m.state != u"R")
                add(movement(id), QStringLiteral("está marcado en una conciliación sin estar aplicado (estado %1).").arg(m.state));
            // Only the movement's own fields claim it, and no detail row exists to compare them
            // with.
            if (it == marksOf.end()) {
                add(movement(id), QStringLiteral("se tiene por conciliado (Conciliado %1, conciliación %2) y ninguna conciliación lo marca.")
                                      .arg(m.reconciled, m.reconciliation ? QString::number(*m.reconciliation) : QStringLiteral("ninguna")));
                continue;
            }
            if (it->second.size() > 1) {
                QStringList s;
                for (qint64 r : it->second)
                    s << QString::number(r);
                add(movement(id), QStringLiteral("está marcado en varias conciliaciones (%1).").arg(s.join(QStringLiteral(", "))));
            }
            // With several reconciliations, the lowest id is the one compared with the movement's
            // own fields.
            const qint64 rec = it->second.front();
            if (m.reconciled != u"S" || m.reconciliation != rec)
                add(movement(id), QStringLiteral("la conciliación %1 lo marca, pero el movimiento dice Conciliado %2, conciliación %3.")
                                      .arg(rec)
                                      .arg(m.reconciled, m.reconciliation ? QString::number(*m.reconciliation) : QStringLiteral("ninguna")));
            for (qint64 r : it->second) {
                const auto x = recs.find(r);
                if (x == recs.end()) {
                    add(movement(id), QStringLiteral("lo marca la conciliación %1, que no existe.").arg(r));
                    continue;
                }
                if (x->second.account != m.account)
                    add(movement(id), QStringLiteral("es de la cuenta %1 y lo marca la conciliación %2, de la cuenta %3.")
                                          .arg(m.account)
                                          .arg(r)
                                          .arg(x->second.account));
                // An invalid period end reports every movement the reconciliation marks, since
                // none can be shown to fall within it.
                if (!x->second.last.isValid() || m.date > x->second.last)
                    add(movement(id), QStringLiteral("tiene fecha %1, posterior al periodo %2 de la conciliación %3 que lo marca.")
                                          .arg(m.date.toString(QStringLiteral("dd/MM/yyyy")), x->second.period)
                                          .arg(r));
            }
        }
        // Detail rows pointing at movements that do not exist; the message names the lowest
        // reconciliation id among them.
        for (const auto& [id, recList] : marksOf)
            if (!movements_.count(id))
                add(movement(id), QStringLiteral("lo marca la conciliación %1 y no existe.").arg(recList.front()));
    }

    // A settled receipt names one applied credit movement; a pending one names none. One movement
    // may settle several receipts (the settle call allows it: a deposit can cover several).
    void receipts()
    {
        // State "P" (pending) must name no movement and "L" (settled) must name one; any other
        // state is reported and looked at no further.
        const Result r = c_.query(QStringLiteral("SELECT IdRecibo, Estado, IdMovimiento FROM CobrosRecibos ORDER BY IdRecibo"));
        for (const QVariantList& row : r.rows) {
            const QString where = QStringLiteral("recibo %1").arg(row[0].toLongLong());
            const QString state = row[1].toString();
            const auto id = key(row[2]);
            if (state == u"P") {
                if (id)
                    add(where, QStringLiteral("está pendiente y señala el movimiento %1.").arg(*id));
                continue;
            }
            if (state != u"L") {
                add(where, QStringLiteral("tiene el estado %1, que no es P ni L.").arg(state));
                continue;
            }
            if (!id) {
                add(where, QStringLiteral("está liquidado sin movimiento."));
                continue;
            }
            // Only the first failing condition is reported: missing, then not a credit, then not
            // applied. A state other than "A" is shown as pending.
            const auto m = movements_.find(*id);
            if (m == movements_.end())
                add(where, QStringLiteral("está liquidado con el movimiento %1, que no existe.").arg(*id));
            else if (m->second.kind != u"C")
                add(where, QStringLiteral("está liquidado con el movimiento %1, que no es un crédito.").arg(*id));
            else if (m->second.state != u"R")
                add(where, QStringLiteral("está liquidado con el movimiento %1, que está %2.")
                               .arg(*id)
                               .arg(m->second.state == u"A" ? QStringLiteral("anulado") : QStringLiteral("pendiente")));
        }
    }

    void storage()
    {
        if (c_.backend() == Backend::SQLite) {
            // integrity_check answers a single row "ok" when nothing is wrong; each other row is
            // one problem found.
            const Result r = c_.query(QStringLiteral("PRAGMA integrity_check"));
            QStringList problems;
            for (const QVariantList& row : r.rows)
                if (row.value(0).toString() != u"ok")
                    problems << row.value(0).toString();
            for (const QString& p : problems)
                add(QStringLiteral("almacenamiento"), QStringLiteral("PRAGMA integrity_check: %1").arg(p));
            // Each row of foreign_key_check gives, in its first three columns, the table, the
            // rowid and the parent table its key points at.
            const Result f = c_.query(QStringLiteral("PRAGMA foreign_key_check"));
            for (const QVariantList& row : f.rows)
                add(QStringLiteral("almacenamiento"), QStringLiteral("la fila %1 de %2 señala en %3 una fila que no existe.")
                                                          .arg(row.value(1).toString(), row.value(0).toString(), row.value(2).toString()));
            // Records which storage check ran, so a report with no storage findings still says
            // what was looked at.
            r_.storage << QStringLiteral("SQLite: PRAGMA integrity_check y PRAGMA foreign_key_check");
            return;
        }
        // PostgreSQL keeps its own pages and checks every constraint as rows are written; what can
        // be asked is whether a constraint was ever left without validating the rows it found
        const Result r = c_.query(QStringLiteral("SELECT c.conname || ' (' || t.relname || ')' AS Nombre FROM pg_catalog.pg_constraint c "
                                                 "JOIN pg_catalog.pg_class t ON t.oid = c.conrelid "
                                                 "WHERE NOT c.convalidated AND t.relnamespace = (SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = current_schema()) ORDER BY 1"));
        // Each constraint of the current schema still marked as not validated gives one finding,
        // named as "constraint (table)".
        for (const QVariantList& row : r.rows)
            add(QStringLiteral("almacenamiento"), QStringLiteral("la restricción %1 no se validó sobre las filas que ya había.").arg(row.value(0).toString()));
        r_.storage << QStringLiteral("PostgreSQL: restricciones sin validar (el servidor no ofrece otra revisión de sus páginas sin extensiones)");
    }
};

} // namespace

// Runs the whole check inside one reading call, so every query sees the same state of the company.
// The return value and *error are the ones db.read gives.
bool checkCompany(Database& db, CheckReport* report, QString* error)
{
    return db.read(
        [&](Ctx& c) {
            *report = CheckReport{}; // the call may run again after a conflict
            // A new Checker for each run, so its maps are filled from scratch whenever the call is
            // repeated.
            Checker(c, *report).run();
        },
        error);
}

} // namespace cdb
