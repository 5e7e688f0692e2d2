// Randomized trials of the money operations, on both back-ends: sequences of movements created,
// completed, applied and deleted; transfers by notes and by check, in one currency and across two;
// voids; reconciliation marks, closes and reopens; bulk-load rows (the six calls of a row) - all
// through the command texts the program sends, on a fresh demo company. After each sequence the
// ledger check finds nothing and every account's balance (applied movements: credits less debits,
// in the account's currency) equals the one a small model kept here from what the database
// accepted. A refusal is fine: the model follows the database.
//
// CALDORA_MONEY_SEED repeats a run; CALDORA_MONEY_SECONDS sets how long it runs on each back-end
// (20 s by default; scripts/money_soak.sh runs it longer). The seed is printed with every failure.
#include "support/fixtures.h"

#include "companydb/check.h"
#include "companydb/clock.h"
#include "companydb/database.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <iostream>
#include <map>
#include <random>

namespace {

// The model's view of one bank movement, kept in movs under the database's IdTabla; verify sums
// account, kind, state and total.
struct Mov {
    // total is in ten-thousandths, the unit amount() writes, and stays 0 until an amounts call is
    // accepted.
    qint64 account = 0, type = 0, number = 0, total = 0;
    QChar kind;  // 'C' credit, 'D' debit
    QChar state; // 'P', 'R', 'A'
    // Key of the other side of a transfer, so that voiding one side also marks the other in the
    // model; 0 when there is none.
    qint64 related = 0;
    QDate date;
};

// Sent as IdCuenta, IdSucursal, IdCentroCosto and IdSeccion; an empty field goes out as ''.
struct Ledger {
    const char* account;
    const char* branch;
    const char* centre;
    const char* section;
};
// Ledger accounts for the other side of an entry, with what each requires.
const Ledger kLedgers[] = {{"1101001", "", "", ""}, {"1102003", "", "", ""}, {"2101003", "", "", ""}, {"4101002", "", "", ""},
                           {"1102001", "01", "", ""}, {"5101001", "01", "100", ""}, {"5101002", "01", "200", "V1"}};

// Ten-thousandths as a command text writes an amount: "1234.5600".
QString amount(qint64 v)
{
    const bool negative = v < 0;
    // Negating v + 1 and then adding 1 back avoids overflow on the smallest qint64: for v = -5,
    // -(v+1) is 4, and 4 + 1 gives 5.
    const quint64 a = negative ? quint64(-(v + 1)) + 1 : quint64(v);
    // The fraction is padded to four digits: 12345600 gives 1234.5600 and -50 gives -0.0050.
    return QStringLiteral("%1%2.%3").arg(negative ? "-" : "").arg(a / 10000).arg(a % 10000, 4, 10, QChar(u'0'));
}
// Doubles each single quote so the value stays one SQL literal: it's becomes 'it''s'.
QString quoted(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }
QString isoDate(const QDate& d) { return quoted(d.toString(Qt::ISODate)); }

} // namespace

// load() must run first so that currency, range, types and movs mirror the fresh company. Each
// step then changes the database and updates the model only when a call is accepted, and verify
// compares the two.
class MoneyRandom : public CompanyDbTest {
protected:
    // Seeded once per test with the printed seed, so every choice below can be replayed.
    std::mt19937_64 rng;
    std::map<qint64, Mov> movs;           // every movement of the company, as the model knows it
    std::map<qint64, QString> currency;   // account -> currency
    // The lowest IdTabla among the account's correlativos; catalogue options 14 and 15 receive it.
    std::map<qint64, qint64> range;       // account -> its check-number range
    std::map<QString, std::pair<qint64, QChar>> types; // code -> id, kind
    std::vector<std::pair<QString, qint64>> receipts;  // pending receipts: customer, number
    // Incremented before each use, so every fresh number is above 900000 and differs from the last
    // one.
    qint64 nextNumber = 900000;
    QString trail;                        // the calls of the current sequence, for a failure
    std::map<QString, std::pair<int, int>> tally; // "procedure option" -> accepted, refused

    // Result lies in [0, n); n must be positive.
    int below(int n) { return int(rng() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // Whole values from..to inclusive, times 100: cents(1, 5) gives 100 to 500 ten-thousandths,
    // that is, 0.01 to 0.05.
    qint64 cents(qint64 from, qint64 to) { return (from + qint64(rng() % quint64(to - from + 1))) * 100; }

    // Runs a command text: its Error ("" when accepted). A call that fails outright fails the test.
    QString call(const QString& text)
    {
        QString e;
        // Opens a fresh connection for each call.
        auto d = cdb::Database::open(dbPath, &e);
        cdb::Result r;
        // Only a failed open or execute fails the test; a refusal comes back in the Error column
        // and is handed to the caller as a normal outcome.
        if (!d || !d->execute(text, &r, &e)) {
            ADD_FAILURE() << "falla: " << e.toStdString() << " <- " << text.toStdString();
            return "falla";
        }
        const QString status = r.first(u"Error").toString();
        // Static so the pattern is built once. The greedy .* finds @Opcion anywhere after the
        // name, as in the bulk-load '03' call, which puts @IdTabla first.
        static const QRegularExpression head(QStringLiteral("^Exec (\\w+).*@Opcion='(\\w+)'"));
        const auto m = head.match(text);
        auto& t = tally[m.captured(1) + u' ' + m.captured(2)];
        // Bumps the accepted or the refused counter, chosen by whether Error was empty.
        ++(status.isEmpty() ? t.first : t.second);
        // Each call adds exactly one line, which is what the test counts as calls.
        trail += text + (status.isEmpty() ? QString() : " -> " + status) + "\n";
        return status;
    }
    // Like call, but returns the whole result and adds nothing to tally or trail; used for lookups
    // whose rows matter.
    cdb::Result read(const QString& text)
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::Result r;
        if (!d || !d->execute(text, &r, &e))
            ADD_FAILURE() << "falla: " << e.toStdString() << " <- " << text.toStdString();
        return r;
    }
    double usdRate(const QDate& day)
    {
        // Only a rate stored for exactly that day counts; 0 means none, and callers then skip the
        // operation.
        const cdb::Result r = sql("SELECT Tasa FROM BancosTasas WHERE IdMoneda = 'USD' AND FechaOperaciones = '" + day.toString(Qt::ISODate) + "'");
        return r.rows.empty() ? 0.0 : r.rows[0][0].toDouble();
    }
    qint64 idOf(qint64 account, qint64 type, qint64 number)
    {
        const cdb::Result r = read(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=%1,@IdTipoTransaccion=%2,@Numero=%3")
                                       .arg(account)
                                       .arg(type)
                                       .arg(number));
        // 0 when no movement matches the account, type and number.
        return r.rows.empty() ? 0 : r.first(u"IdTabla").toLongLong();
    }
    // Any day from today back to back days earlier, inclusive: someDay(40) covers 41 days.
    QDate someDay(int back) { return cdb::today().addDays(-below(back + 1)); }
    // Draws a bank account key from 1 to 5.
    qint64 someAccount() { return 1 + below(5); }

    // Reads the company as it stands before any step, including each existing movement with its
    // type's kind, so verify's sums start from what the database already held. It then adds 400
    // pending receipts for bulkRow to settle.
    void load()
    {
        for (const auto& row : sql("SELECT IdTabla, IdMoneda FROM BancosCuentas").rows)
            currency[row[0].toLongLong()] = row[1].toString();
        for (const auto& row : sql("SELECT IdBancoCuenta, MIN(IdTabla) AS IdTabla FROM BancosCorrelativos GROUP BY IdBancoCuenta").rows)
            range[row[0].toLongLong()] = row[1].toLongLong();
        for (const auto& row : sql("SELECT Codigo, IdTipoTransaccion, Tipo FROM BancosTransacciones").rows)
            types[row[0].toString()] = {row[1].toLongLong(), row[2].toString().at(0)};
        for (const auto& row : sql("SELECT m.IdTabla, m.IdBancoCuenta, m.IdTipoTransaccion, m.Numero, m.Total, t.Tipo, m.Estado, m.IdMovimientoRel, m.Fecha "
                                   "FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion")
                 .rows)
            movs[row[0].toLongLong()] = {row[1].toLongLong(), row[2].toLongLong(), row[3].toLongLong(), row[4].toLongLong(),
                                         row[5].toString().at(0), row[6].toString().at(0), row[7].toLongLong(), row[8].toDate()};
        // receipts for the bulk-load rows to settle
        for (int i = 0; i < 400; ++i)
            sql(QStringLiteral("INSERT INTO CobrosRecibos (IdRecibo, Numero, Cliente, Fecha, IdMoneda, Monto, Estado, CxC_Transaccion, IdCliente) "
                               "VALUES (%1, %2, 'Cliente de prueba', '%3', 'GTQ', 1000000, 'P', 'RC', 'C9%4')")
                    .arg(1000 + i)
                    .arg(70000 + i)
                    .arg(cdb::today().toString(Qt::ISODate))
                    .arg(i % 10, 3, 10, QChar(u'0')));
        // Same customers and numbers as the inserted rows (C9000 to C9009, cycling), so each
        // receipt can be settled by customer and number.
        for (int i = 0; i < 400; ++i)
            receipts.push_back({QStringLiteral("C9%1").arg(i % 10, 3, 10, QChar(u'0')), 70000 + i});
    }

    // A pending movement of the model, or 0.
    qint64 somePending()
    {
        // Gathers pending keys in key order and picks one uniformly; 0 tells callers to do
        // nothing.
        std::vector<qint64> p;
        for (const auto& [id, m] : movs)
            if (m.state == u'P')
                p.push_back(id);
        return p.empty() ? 0 : p[below(int(p.size()))];
    }
    qint64 someMovement(bool recentOnly)
    {
        if (movs.empty())
            return 0;
        auto it = movs.begin();
        const int n = int(movs.size());
        // With recentOnly, picks among the highest min(n, 40) keys: for n = 100 the offset is 60
        // to 99. Otherwise any key may be picked.
        std::advance(it, recentOnly ? std::max(0, n - 1 - below(std::min(n, 40))) : below(n));
        return it->first;
    }

    // --- the operations --------------------------------------------------------------------

    // Creates a movement (Set 01), gives it its amounts (Set 02) and its other side (Set 03), sometimes
    // not quite balanced; answers its key, or 0 when it was refused.
    qint64 createMovement()
    {
        static const char* codes[] = {"DEP", "NC", "ND", "CHQ", "INT", "COM"};
        const QString code = codes[below(6)];
        const auto [type, kind] = types[code];
        const qint64 account = someAccount();
        const QString own = currency[account];
        // Checks never use a foreign currency; other movements use the other currency of the
        // GTQ/USD pair one time in five.
        const bool foreign = code != "CHQ" && chance(20);
        const QString cur = foreign ? (own == "GTQ" ? QStringLiteral("USD") : QStringLiteral("GTQ")) : own;
        const QDate day = someDay(40);
        const double usd = usdRate(day);
        // Without that day's rate the amounts cannot be worked out, so nothing is sent.
        if (usd <= 0)
            return 0;
        // Now and then reuses the number of the highest-keyed movement, so duplicate numbers get
        // exercised.
        const qint64 number = chance(5) && !movs.empty() ? movs.rbegin()->second.number : ++nextNumber;
        if (!call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=%1,@IdBancoCuenta=%2,@IdMoneda=%3,@Numero=%4,@Fecha=%5,"
                                 "@IdUsuario='demo'")
                      .arg(type)
                      .arg(account)
                      .arg(quoted(cur))
                      .arg(number)
                      .arg(isoDate(day)))
                 .isEmpty())
            return 0;
        // The create call only returns a status, so the new key is looked up by account, type and
        // number.
        const qint64 id = idOf(account, type, number);
        EXPECT_GT(id, 0) << "el movimiento creado no se encuentra";
        if (id == 0)
            return 0;
        // Recorded as pending with total 0 before any amount is accepted, so the model knows the
        // movement even if the next call is refused.
        movs[id] = {account, type, number, 0, kind, u'P', 0, day};

        // now and then an amount near the largest the fields take (13 whole digits and 2 decimals)
        const qint64 valor = !foreign && chance(1) ? cents(9999999999000LL, 9999999999999LL) : cents(1, chance(10) ? 5000000 : 20000);
        // the rate of the movement's currency to the account's, and the accounting rate
        const double tasa = !foreign ? 1.0 : cur == "USD" ? usd : std::round(1e8 / usd) / 1e8;
        const double tasaConta = cur == "USD" ? usd : 1.0;
        // Rounded to whole cents: valor 1000000 (100.00) at 7.8 gives llround(78000.0) = 78000,
        // times 100 = 7800000, that is, 780.00.
        const qint64 total = !foreign ? valor : qint64(std::llround(double(valor) * tasa / 100.0)) * 100;
        qint64 cash = valor, checks = 0;
        if (kind == u'C' && chance(50)) {
            // Half of the credits are split: cash is half of valor floored to whole cents and the
            // rest goes as own checks. valor 12345600 gives 6172800 each; valor 100 gives cash 0
            // and checks 100.
            cash = valor / 200 * 100;
            checks = valor - cash;
        }
        if (kind == u'D')
            cash = 0;
        const QString header = QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=%2,@vChequePropio=%3,@vChequeOtrosLocal=0,"
                                              "@vChequeOtrosExt=0,@Valor=%4,@Total=%5,@Tasa=%6,@TasaConta=%7,@ValorLocal=%8,@IdUsuario='demo',"
                                              "@Observaciones='Prueba',@Tipo='%9',@TipoConcilia=1")
                                   .arg(id)
                                   .arg(amount(cash), amount(checks), amount(valor), amount(total))
                                   .arg(tasa, 0, 'f', 8)
                                   .arg(tasaConta, 0, 'f', 8)
                                   .arg(amount(qint64(std::llround(double(valor) * tasaConta))))
                                   .arg(kind);
        // If the amounts are refused, the movement still exists as pending with total 0; its key
        // is still returned, so step may try to apply it.
        if (!call(header).isEmpty())
            return id;
        // The model takes the total only once the amounts are accepted.
        movs[id].total = total;
        // the other side, in one or two lines; now and then a ten-thousandth off
        const qint64 first = chance(50) ? valor : valor / 300 * 100;
        const qint64 parts[] = {first, valor - first + (chance(5) ? 1 : 0)};
        for (const qint64 part : parts) {
            // When the first line took everything, the zero remainder is not sent.
            if (part <= 0)
                continue;
            // A random ledger line; the amount goes in Debe for a debit and in Haber for a credit.
            const Ledger& l = kLedgers[below(int(std::size(kLedgers)))];
            call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='03',@IdTabla=%1,@IdCuenta='%2',@IdSucursal='%3',@IdCentroCosto='%4',@IdSeccion='%5',"
                                "@Debe=%6,@Haber=%7")
                     .arg(id)
                     .arg(l.account, l.branch, l.centre, l.section)
                     .arg(amount(kind == u'D' ? part : 0), amount(kind == u'C' ? part : 0)));
        }
        return id;
    }

    // Changes a pending movement: one of its own journal lines changed or deleted, or its amounts
    // saved again (then its entry no longer balances until its lines follow).
    void edit(qint64 id)
    {
        if (id == 0)
            return;
        const Mov m = movs[id];
        // Only lines with Automatica = 'N' are candidates to change or delete.
        const cdb::Result lines = sql(QStringLiteral("SELECT IdTabla, Debe, Haber FROM BancosMovimientosDiario WHERE IdMovimiento = %1 AND Automatica = 'N' "
                                                     "ORDER BY IdTabla")
                                          .arg(id));
        // 0 rewrites a line, 1 deletes one, and 2 (or having no lines) saves the amounts again.
        const int what = below(3);
        if (what < 2 && !lines.rows.empty()) {
            const auto& line = lines.rows[size_t(below(int(lines.rows.size())))];
            if (what == 0) {
                const Ledger& l = kLedgers[below(int(std::size(kLedgers)))];
                // A line holds only one side, so its old amount is Debe plus Haber. Half the time
                // it is shifted by up to 0.05 either way, and it never goes below 0.01.
                const qint64 v = std::max<qint64>(100, line[1].toLongLong() + line[2].toLongLong() + (chance(50) ? 0 : cents(-5, 5)));
                call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='04',@IdTabla=%1,@IdCuenta='%2',@IdSucursal='%3',@IdCentroCosto='%4',@IdSeccion='%5',"
                                    "@Debe=%6,@Haber=%7")
                         .arg(line[0].toLongLong())
                         .arg(l.account, l.branch, l.centre, l.section)
                         .arg(amount(m.kind == u'D' ? v : 0), amount(m.kind == u'C' ? v : 0)));
            } else {
                call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='06',@IdTabla=%1").arg(line[0].toLongLong()));
            }
            return;
        }
        // Re-reads the header so that the stored rates are reused rather than worked out again.
        const cdb::Result h = sql(QStringLiteral("SELECT IdMoneda, Tasa, TasaConta, Valor FROM BancosMovimientos WHERE IdTabla = %1").arg(id));
        if (h.rows.empty())
            return;
        const double tasa = h.rows[0][1].toDouble(), tasaConta = h.rows[0][2].toDouble();
        const qint64 valor = chance(50) ? h.rows[0][3].toLongLong() : cents(1, 20000);
        // A rate of 1 means one currency; otherwise the same whole-cent rounding as createMovement
        // applies.
        const qint64 total = tasa == 1.0 ? valor : qint64(std::llround(double(valor) * tasa / 100.0)) * 100;
        if (valor <= 0 || tasa <= 0 || tasaConta <= 0)
            return;
        if (call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=%2,@vChequePropio=0,@vChequeOtrosLocal=0,"
                                "@vChequeOtrosExt=0,@Valor=%2,@Total=%3,@Tasa=%4,@TasaConta=%5,@ValorLocal=%6,@IdUsuario='demo',"
                                "@Observaciones='Prueba corregida',@Tipo='%7',@TipoConcilia=1")
                     .arg(id)
                     .arg(amount(valor), amount(total))
                     .arg(tasa, 0, 'f', 8)
                     .arg(tasaConta, 0, 'f', 8)
                     .arg(amount(qint64(std::llround(double(valor) * tasaConta))))
                     .arg(m.kind))
                .isEmpty())
            movs[id].total = total;
    }

    void apply(qint64 id)
    {
        if (id == 0)
            return;
        // Only an accepted apply moves the model to 'R', the only state verify sums.
        if (call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05',@IdTabla=%1,@IdUsuario='demo'").arg(id)).isEmpty())
            movs[id].state = u'R';
    }

    void remove(qint64 id)
    {
        if (id == 0)
            return;
        // The model drops the movement only when the delete is accepted, so a refused delete keeps
        // it counted.
        if (call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='08',@IdTabla=%1").arg(id)).isEmpty())
            movs.erase(id);
    }

    // A transfer between two accounts, by notes or by a check drawn from the origin's range (handed
    // back when the transfer is refused, as the window does).
    void transfer(bool byCheck)
    {
        const qint64 from = someAccount();
        qint64 to = someAccount();
        // One transfer in ten may keep the same account on both sides.
        if (chance(90))
            while (to == from)
                to = someAccount();
        const QDate day = someDay(10);
        const double usd = usdRate(day);
        if (usd <= 0)
            return;
        const QString a = currency[from], b = currency[to];
        const qint64 valor = cents(1, chance(10) ? 2000000 : 30000);
        double tasa = 1, factor = 1;
        // Across currencies, tasa converts origin to destination and factor is the reverse; here
        // factor is the day's rate and tasa its rounded inverse.
        if (a == "GTQ" && b == "USD") {
            factor = usd;
            tasa = std::round(1e8 / usd) / 1e8;
        } else if (a == "USD" && b == "GTQ") {
            tasa = usd;
            factor = std::round(1e8 / usd) / 1e8;
        }
        const qint64 total = a == b ? valor : qint64(std::llround(double(valor) * tasa / 100.0)) * 100;
        qint64 number = ++nextNumber;
        qint64 drawnFrom = 0;
        // Seven check transfers in ten from an account with a correlativo draw the check number
        // from it; the rest use a fresh number.
        if (byCheck && range.count(from) && chance(70)) {
            const cdb::Result r = read(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='14',@IdTabla=%1").arg(range[from]));
            // A draw counts only when the catalogue answered with no Error and a Corre value.
            if (r.first(u"Error").toString().isEmpty() && !r.first(u"Corre").isNull()) {
                number = r.first(u"Corre").toLongLong();
                drawnFrom = range[from];
            }
        }
        // Half of check transfers send NumeroC 0; the incoming side is then looked up under the
        // check's number.
        const qint64 credit = byCheck && chance(50) ? 0 : ++nextNumber;
        QString text = QStringLiteral("Exec cdxSetBancosTransferencias @Opcion='%1',@NumeroC=%2,@NumeroD=%3,@Fecha=%4,@Observaciones='Traslado de prueba',"
                                      "@IdBancoCuentaO=%5,@IdBancoCuentaD=%6,@Valor=%7,@Tasa=%8,@Factor=%9")
                           .arg(byCheck ? "02" : "01")
                           .arg(credit)
                           .arg(number)
                           .arg(isoDate(day))
                           .arg(from)
                           .arg(to)
                           .arg(amount(valor))
                           .arg(tasa, 0, 'f', 8)
                           .arg(factor, 0, 'f', 8)
                       + QStringLiteral(",@Total=%1,@IdUsuario='demo'").arg(amount(total));
        if (byCheck)
            text += QStringLiteral(",@NombreChequeCuenta='Distribuidora La Ceiba, S.A.',@Deposito='%1'").arg(chance(50) ? "A" : "M");
        if (!call(text).isEmpty()) {
            // The drawn number is handed back on the same correlativo with option 15.
            if (drawnFrom)
                call(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='15',@IdTabla=%1").arg(drawnFrom));
            return;
        }
        // CHQ out and DEP in for a check transfer, ND out and NC in for a transfer by notes.
        const auto& out = types[byCheck ? "CHQ" : "ND"];
        const auto& in = types[byCheck ? "DEP" : "NC"];
        const qint64 outId = idOf(from, out.first, number);
        const qint64 inId = idOf(to, in.first, credit == 0 ? number : credit);
        // A failed assert leaves transfer at once, so the model gets neither side.
        ASSERT_GT(outId, 0);
        ASSERT_GT(inId, 0);
        // Both sides enter as applied and linked to each other; the outgoing side carries valor,
        // the incoming one total.
        movs[outId] = {from, out.first, number, valor, u'D', u'R', inId, day};
        movs[inId] = {to, in.first, credit == 0 ? number : credit, total, u'C', u'R', outId, day};
    }

    void voidOne(qint64 id)
    {
        if (id == 0)
            return;
        const Mov m = movs[id];
        // Voids by account, type and number rather than by key.
        if (!call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='10',@IdBancoCuenta=%1,@IdTipoTransaccion=%2,@Numero=%3,@IdUsuario='demo'")
                      .arg(m.account)
                      .arg(m.type)
                      .arg(m.number))
                 .isEmpty())
            return;
        // The model marks the linked side voided as well, when it knows that side.
        movs[id].state = u'A';
        if (m.related && movs.count(m.related))
            movs[m.related].state = u'A';
    }

    // A reconciliation of an account for one of the last months (created when missing), some of its
    // movements marked or unmarked, sometimes closed or reopened.
    void reconcile()
    {
        const qint64 account = someAccount();
        const QDate month = cdb::today().addMonths(-below(4));
        // The period text is a two-digit month, a dash and a four-digit year.
        const QString period = month.toString(QStringLiteral("MM-yyyy"));
        cdb::Result r = sql(QStringLiteral("SELECT IdConciliacion FROM BancosConciliaciones WHERE IdBancoCuenta = %1 AND Periodo = '%2'").arg(account).arg(period));
        // Created when missing; a refused creation ends the step.
        if (r.rows.empty()) {
            if (!call(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='01',@IdBancoCuenta=%1,@Periodo='%2',@IdUsuario='demo'").arg(account).arg(period))
                     .isEmpty())
                return;
            r = sql(QStringLiteral("SELECT IdConciliacion FROM BancosConciliaciones WHERE IdBancoCuenta = %1 AND Periodo = '%2'").arg(account).arg(period));
            if (r.rows.empty())
                return;
        }
        const qint64 rec = r.rows[0][0].toLongLong();
        // mostly movements the reconciliation may mark (applied, of its account, up to the period's end)
        const QDate last = QDate(month.year(), month.month(), 1).addMonths(1).addDays(-1);
        // Eight times in ten only movements the reconciliation may mark are taken; otherwise any
        // movement of the account is taken, so refusals get exercised too.
        const bool markable = chance(80);
        std::vector<qint64> mine;
        for (const auto& [id, m] : movs)
            if (m.account == account && (!markable || (m.state == u'R' && m.date <= last)))
                mine.push_back(id);
        for (int i = 0, n = 1 + below(4); i < n && !mine.empty(); ++i) {
            // Picks among the last 60 candidates in key order.
            const qint64 id = mine[mine.size() - 1 - below(int(std::min<size_t>(mine.size(), 60)))];
            const Mov& m = movs[id];
            if (chance(25)) // as "Cargar Excel" marks: by type, number and amount
                call(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='05',@IdTipoTransaccion=%1,@Numero=%2,@Valor=%3,@IdUsuario='demo',"
                                    "@IdConciliacion=%4")
                         .arg(m.type)
                         .arg(m.number)
                         .arg(amount(m.total))
                         .arg(rec));
            else
                call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='%1',@IdTabla=%2,@IdConciliacion=%3,@IdUsuario='demo'")
                         .arg(chance(80) ? "12" : "13")
                         .arg(id)
                         .arg(rec));
        }
        if (chance(20))
            call(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='%1',@IdConciliacion=%2,@IdUsuario='demo'").arg(chance(60) ? "03" : "04").arg(rec));
        else if (chance(3))
            call(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='06',@IdConciliacion=%1,@IdUsuario='demo'").arg(rec));
    }

    // One row of the bulk load: the six calls, stopping at the first refusal as the load does.
    void bulkRow()
    {
        // The row's calls are create, key lookup, amounts, one ledger line for the whole amount,
        // apply, and settle a receipt.
        const qint64 account = someAccount();
        const auto [type, kind] = types[chance(90) ? "DEP" : "NC"];
        const QString cur = currency[account];
        const QDate day = someDay(20);
        // Reuses an existing number three times in a hundred.
        const qint64 number = chance(3) && !movs.empty() ? movs.rbegin()->second.number : ++nextNumber;
        if (!call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=%1,@IdBancoCuenta=%2,@IdMoneda=%3,@Numero=%4,@Fecha=%5,"
                                 "@IdUsuario='demo'")
                      .arg(type)
                      .arg(account)
                      .arg(quoted(cur))
                      .arg(number)
                      .arg(isoDate(day)))
                 .isEmpty())
            return;
        const qint64 id = idOf(account, type, number);
        ASSERT_GT(id, 0);
        movs[id] = {account, type, number, 0, kind, u'P', 0, day};
        // g goes as cash and h, half the time, as own checks. valor is their sum and also Total at
        // Tasa 1, since the row is in the account's currency.
        const qint64 g = cents(1, 9000), h = chance(50) ? cents(0, 3000) : 0;
        const qint64 valor = g + h;
        // For a USD account this is the day's rate, or 0 when none is stored.
        const double tasaConta = cur == "USD" ? usdRate(day) : 1.0;
        if (!call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=%2,@vChequePropio=%3,@vChequeOtrosLocal=0,"
                                 "@vChequeOtrosExt=0,@Valor=%4,@Total=%4,@Tasa=1,@TasaConta=%5,@ValorLocal=%6,@IdUsuario='demo',"
                                 "@Observaciones='Carga masiva',@Tipo='C',@TipoConcilia=2")
                      .arg(id)
                      .arg(amount(g), amount(h), amount(valor))
                      .arg(tasaConta, 0, 'f', 8)
                      .arg(amount(qint64(std::llround(double(valor) * tasaConta)))))
                 .isEmpty())
            return;
        // Set only after the amounts are accepted, as in createMovement.
        movs[id].total = valor;
        if (!call(QStringLiteral("Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='03',@IdCuenta='1102001',@IdSucursal='01',@IdCentroCosto='',"
                                 "@IdSeccion='',@Debe=0,@Haber=%2")
                      .arg(id)
                      .arg(amount(valor)))
                 .isEmpty())
            return;
        if (!call(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1,@IdUsuario='demo'").arg(id)).isEmpty())
            return;
        // Applied, so from here on the deposit counts in the balances.
        movs[id].state = u'R';
        if (receipts.empty())
            return;
        const size_t pick = size_t(below(int(receipts.size())));
        const auto receipt = receipts[pick];
        // One time in twenty the customer is C0001, which none of these receipts has. An accepted
        // settlement removes the receipt from the pool nine times in ten.
        if (call(QStringLiteral("Exec cdxSetCobrosRecibos @Opcion='08',@CxC_Transaccion='RC',@IdCliente='%1',@Numero=%2,@IdUsuario='demo',@IdMovBanco=%3")
                     .arg(chance(95) ? receipt.first : QStringLiteral("C0001"))
                     .arg(receipt.second)
                     .arg(id))
                .isEmpty()
            && chance(90))
            receipts.erase(receipts.begin() + qsizetype(pick)); // now and then the same receipt comes again
    }

    void step()
    {
        // Thirteen outcomes: create 2, create and apply 1, apply 1, remove 1, transfer by notes 2,
        // by check 1, void 1, reconcile 1, edit 1, and bulk row 2 (the default takes 10 and 11).
        switch (below(13)) {
        case 12:
            edit(somePending());
            break;
        case 0:
        case 1:
            createMovement();
            break;
        case 2: {
            const qint64 id = createMovement();
            if (id && chance(85))
                apply(id);
            break;
        }
        case 3:
            apply(somePending());
            break;
        case 4:
            // Mostly a pending movement; otherwise one of the newest, possibly applied.
            remove(chance(80) ? somePending() : someMovement(true));
            break;
        case 5:
        case 6:
            transfer(false);
            break;
        case 7:
            transfer(true);
            break;
        case 8:
            // Seven times in ten the movement is one of the newest.
            voidOne(someMovement(chance(70)));
            break;
        case 9:
            reconcile();
            break;
        default:
            bulkRow();
            break;
        }
    }

    // --- after a sequence ----------------------------------------------------------------

    void verify()
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        ASSERT_TRUE(d) << e.toStdString();
        cdb::CheckReport report;
        // The ledger check runs on its own connection; any finding fails the test with the
        // sequence's calls attached.
        ASSERT_TRUE(cdb::checkCompany(*d, &report, &e)) << e.toStdString();
        const QStringList findings = report.lines();
        EXPECT_EQ(findings, QStringList()) << "las llamadas de la secuencia:\n" << trail.toStdString();

        std::map<qint64, qint64> model, stored;
        // Model balance per account: applied movements only, credits added and debits subtracted.
        for (const auto& [id, m] : movs)
            if (m.state == u'R')
                model[m.account] += m.kind == u'C' ? m.total : -m.total;
        // The same sum taken straight from the tables, so a movement applied in one but not in the
        // other shows as a difference.
        for (const auto& row : sql("SELECT m.IdBancoCuenta, t.Tipo, m.Total FROM BancosMovimientos m "
                                   "JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion WHERE m.Estado = 'R'")
                 .rows)
            stored[row[0].toLongLong()] += row[1].toString() == u"C" ? row[2].toLongLong() : -row[2].toLongLong();
        // Every account is compared, including those with no movements, where both maps read 0
        // through operator[].
        for (const auto& [account, cur] : currency)
            EXPECT_EQ(stored[account], model[account]) << "saldo de la cuenta " << account << " (" << cur.toStdString() << ")\n"
                                                        << trail.toStdString();

        // the account statement (Get 05) of one account, from its first movement, ends at the same balance
        const qint64 account = someAccount();
        const cdb::Result st = read(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='05',@IdBancoCuenta=%1,@Fecha_Inicial='2000-01-01',"
                                                   "@Fecha_Final=%2")
                                        .arg(account)
                                        .arg(isoDate(cdb::today().addDays(1))));
        const int saldo = st.column(u"Saldo");
        // The Saldo column must be found before rows are indexed with it.
        ASSERT_GE(saldo, 0);
        // The last row's Saldo is the statement's closing figure; with no rows it is 0.
        const double shown = st.rows.empty() ? 0.0 : st.rows.back()[saldo].toDouble();
        // The model's ten-thousandths go through amountOut so the two can be compared as doubles.
        EXPECT_EQ(shown, cdb::amountOut(model[account])) << "estado de cuenta de la cuenta " << account << "\n" << trail.toStdString();
    }
};

TEST_P(MoneyRandom, SequencesKeepTheLedgerAndTheBalances)
{
    const QByteArray given = qgetenv("CALDORA_MONEY_SEED");
    std::random_device device;
    // Without a given seed, two draws from random_device are joined into one 64-bit seed.
    const quint64 seed = given.isEmpty() ? quint64(device()) << 32 | quint64(device()) : given.toULongLong();
    const QByteArray secondsText = qgetenv("CALDORA_MONEY_SECONDS");
    // At least one second; a non-numeric value makes toInt return 0, which becomes 1.
    const int seconds = secondsText.isEmpty() ? 20 : std::max(1, secondsText.toInt());
    // Puts the seed into every failure message, so a failing run can be repeated.
    SCOPED_TRACE(testing::Message() << "CALDORA_MONEY_SEED=" << seed);
    rng.seed(seed);
    // The model has to mirror the company before the first step.
    load();
    QElapsedTimer clock;
    clock.start();
    int sequences = 0, calls = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        trail.clear();
        // Each sequence runs 5 to 19 steps before it is checked.
        for (int i = 0, n = 5 + below(15); i < n; ++i)
            step();
        // One trail line per call, so newlines count calls; read() lookups are not counted.
        calls += int(trail.count(u'\n'));
        verify();
        ++sequences;
        // Stops at the first failing sequence, so its trail is the one reported.
        if (HasFailure())
            break;
    }
    std::cout << "[ semilla  ] CALDORA_MONEY_SEED=" << seed << ": " << sequences << " secuencias, " << calls << " llamadas\n";
    // Accepted and refused counts per procedure and option, showing which paths the run reached.
    for (const auto& [what, t] : tally)
        std::cout << "[ llamadas ] " << what.toStdString() << ": " << t.first << " aceptadas, " << t.second << " rechazadas\n";
}

BOTH_BACKENDS(MoneyRandom);
