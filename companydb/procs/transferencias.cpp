// Transfers between the company's own accounts, by debit and credit notes or by a check, and what
// the transfer window reads for its check: the ranges of the origin account and a range's format.
//
// A transfer is two applied movements made in one call: the origin leg (a debit: a debit note or
// a check) in the origin's currency, and the destination leg (a credit: a credit note or a
// deposit) in the destination's currency, each pointing at the other. Each leg's accounting rate
// (TasaConta) is 1 for the company's currency, else the rate recorded for the transfer's date, and
// its entry balances by itself in the amounts as kept: the bank side on the account's ledger
// account, the other side on the transit account (parameter CUENTA_TRANSITO).
//
// The transit account nets to zero in the accounting currency for every transfer (stored amount ×
// TasaConta, as apply and the journal grid reckon it). With one currency both legs carry the same
// amount at the same rate. Between two currencies the transfer's own rate and the day's recorded
// rates differ: one leg carries on the transit account exactly what the other leg carries there,
// in accounting terms, and the rest of its amount goes to the exchange-difference account
// (parameter CUENTA_DIFERENCIAL). That leg is the one in the company's currency, where the
// accounting amount is the amount itself, so the transit account nets to zero to the ten-thousandth.
// When neither leg is in the company's currency it is the leg with the lower accounting rate: there
// a stored ten-thousandth is the smallest step in accounting terms, and the transit account nets
// to zero within half of that rate in ten-thousandths (well under a cent at usual rates).
//
// A rate more than 10 % away from the day's reference rate, TasaConta(origin) ÷
// TasaConta(destination), is refused: it is a rate typed upside down or ten times over, or one left
// over from an earlier attempt.
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

#include <cmath>
#include <cstdlib>

namespace cdb {

namespace {

using bancos::amountText;

// ------------------------------------------------------------------ what the window reads

// The active ranges of an account, by their first number; the format's description beside a
// range that has one.
Result activeRanges(Ctx& c)
{
    return c.query(QStringLiteral("SELECT r.Descripcion || CASE WHEN f.IdFormato IS NULL THEN '' ELSE ' (' || f.Descripcion || ')' END AS Descripcion, "
                                  "r.IdTabla FROM BancosCorrelativos r LEFT JOIN BancosFormatos f ON f.IdFormato = r.IdFormato "
                                  "WHERE r.IdBancoCuenta = ? AND r.Estado = 'A' ORDER BY r.Inicial, r.IdTabla"),
                   {c.integer(u"IdTabla")})
        .setType(u"Descripcion", ColumnType::Text);
}

// The print format of a range and the form's length in inches: 0 and 0 when the range has none
// (or names one that no longer exists); no row for an unknown range.
Result rangeFormat(Ctx& c)
{
    Result r = c.query(QStringLiteral("SELECT COALESCE(f.IdFormato, 0) AS IdFormato, COALESCE(f.Largo, 0) AS Largo "
                                      "FROM BancosCorrelativos r LEFT JOIN BancosFormatos f ON f.IdFormato = r.IdFormato WHERE r.IdTabla = ?"),
                       {c.integer(u"IdTabla")});
    r.setType(u"IdFormato", ColumnType::Integer).setType(u"Largo", ColumnType::Real);
    return r;
}

// ------------------------------------------------------------------ the transfer

struct Account {
    qint64 id = 0;
    QString currency, ledger, text;
};

Account readAccount(Ctx& c, QStringView parameter, const QString& which)
{
    const qint64 id = c.integer(parameter);
    const Result r = c.query(QStringLiteral("SELECT a.IdMoneda, COALESCE(a.IdCuenta, '') AS IdCuenta, a.Activa, ") + bancos::accountText()
                                 + QStringLiteral(" AS BancoCuenta FROM BancosCuentas a JOIN Bancos b ON b.IdBanco = a.IdBanco WHERE a.IdTabla = ?"),
                             {id});
    if (r.empty() || r.rows.front()[2].toString() != u"S")
        c.refuse(QStringLiteral("La cuenta %1 no existe o no está activa.").arg(which));
    Account a;
    a.id = id;
    a.currency = r.rows.front()[0].toString();
    a.ledger = r.rows.front()[1].toString().trimmed();
    a.text = r.rows.front()[3].toString();
    if (a.ledger.isEmpty())
        c.refuse(QStringLiteral("La cuenta %1 (%2) no tiene cuenta contable; asígnesela en el catálogo de cuentas.").arg(which, a.text));
    return a;
}

struct Type {
    qint64 id = 0;
    QString name;
};

// A transaction type by its code; it must exist, be of the leg's kind and be held by the user.
Type readType(Ctx& c, const QString& code, const QString& kind, const QString& user)
{
    const Result r = c.query(QStringLiteral("SELECT IdTipoTransaccion, Descripcion, Tipo FROM BancosTransacciones WHERE Codigo = ?"), {code});
    if (r.empty())
        c.refuse(QStringLiteral("No existe el tipo de transacción %1 que usan las transferencias.").arg(code));
    Type t;
    t.id = r.rows.front()[0].toLongLong();
    t.name = r.rows.front()[1].toString();
    if (r.rows.front()[2].toString() != kind)
        c.refuse(QStringLiteral("El tipo de transacción %1 (%2) debe ser de %3.")
                     .arg(code, t.name, kind == u"D" ? QStringLiteral("débito") : QStringLiteral("crédito")));
    if (!bancos::holdsType(c, user, t.id))
        c.refuse(QStringLiteral("El usuario %1 no tiene asignada la transacción \"%2\".").arg(user, t.name));
    return t;
}

bool isCompanyCurrency(Ctx& c, const QString& currency)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM SYSDATA WHERE MONEDA_VENTA = ?"), {currency}).toLongLong() > 0;
}

// The accounting rate of a currency on a day: 1 for the company's own currency.
double accountingRate(Ctx& c, const QString& currency, const QDate& day)
{
    if (isCompanyCurrency(c, currency))
        return 1.0;
    const QVariant rate = c.scalar(QStringLiteral("SELECT Tasa FROM BancosTasas WHERE IdMoneda = ? AND FechaOperaciones = ?"), {currency, day});
    if (rate.isNull() || !(rate.toDouble() > 0))
        c.refuse(QStringLiteral("No hay tasa de cambio de %1 para la fecha de la transferencia.").arg(currency));
    return std::round(rate.toDouble() * 1e8) / 1e8;
}

QString rateText(double rate) { return QString::number(rate, 'f', 8); }

// The ledger account a parameter names, when it is an active detail account; else empty.
QString ledgerParameter(Ctx& c, const QString& parameter)
{
    const QString account = c.scalar(QStringLiteral("SELECT Valor FROM Parametros WHERE Parametro = ?"), {parameter}).toString().trimmed();
    if (account.isEmpty()
        || c.scalar(QStringLiteral("SELECT COUNT(*) FROM ContaCuentas WHERE IdCuenta = ? AND TipoCuenta = 'D' AND Activa = 'S'"), {account})
                   .toLongLong()
            == 0)
        return QString();
    return account;
}

void refuseRepeated(Ctx& c, const Account& a, const Type& t, qint64 number)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdBancoCuenta = ? AND IdTipoTransaccion = ? AND Numero = ?"),
                 {a.id, t.id, number})
            .toLongLong()
        > 0)
        c.refuse(QStringLiteral("Ya existe el documento No. %1 (%2) en la cuenta %3.").arg(number).arg(t.name, a.text));
}

struct Leg {
    const Account* account = nullptr;
    const Type* type = nullptr;
    QString kind; // 'D' origin, 'C' destination
    qint64 number = 0, amount = 0;
    double tasaConta = 1;
    // on the transit account, and the rest of the amount on the exchange-difference account (on
    // the transit side when positive, on the bank side when negative)
    qint64 transit = 0, difference = 0;
    QString payee;
    QVariant range, deposit;
    bool nonNegotiable = false;
};

// Writes one applied leg with its journal lines: the bank side (the automatic line), the transit
// account on the other side and, on the leg that carries it, the exchange difference. Answers its key.
qint64 writeLeg(Ctx& c, const Leg& l, qint64 id, const QDate& day, const QString& remarks, const QString& transit, const QString& differences,
                const QString& user, const QDateTime& now)
{
    c.exec(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, "
                          "Valor, Total, Observaciones, NombreChequeCuenta, Estado, TipoConcilia, IdCorrelativo, NoNegociable, Deposito, "
                          "IdUsuarioCrea, FechaCrea, IdUsuarioAplica, FechaAplica) "
                          "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 'R', 1, ?, ?, ?, ?, ?, ?, ?)"),
           {id, l.type->id, l.account->id, l.number, day, l.account->currency, l.tasaConta, l.amount, l.amount, remarks, l.payee, l.range,
            l.nonNegotiable ? QStringLiteral("S") : QStringLiteral("N"), l.deposit, user, now, user, now});
    const bool debit = l.kind == u"D";
    // one line: on the bank side (Haber of a debit, Debe of a credit) or on the other side
    auto line = [&](const QString& ledger, qint64 amount, bool bankSide, const char* automatic) {
        const bool haber = bankSide == debit;
        c.exec(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, Debe, Haber, Automatica) VALUES (?, ?, ?, ?, ?, ?)"),
               {c.nextId(QStringLiteral("BancosMovimientosDiario")), id, ledger, haber ? 0 : amount, haber ? amount : 0,
                QString::fromLatin1(automatic)});
    };
    line(l.account->ledger, l.amount, true, "S");
    line(transit, l.transit, false, "N");
    if (l.difference != 0)
        line(differences, std::abs(l.difference), l.difference < 0, "N");
    return id;
}

Result transferStatus(const QString& error, const QVariant& id)
{
    Result r;
    r.columns << QStringLiteral("Error") << QStringLiteral("IdMovBanco");
    r.rows.push_back({error, id});
    return r;
}

// '01' by notes, '02' by check.
Result transfer(Ctx& c, bool byCheck)
{
    const qint64 numberC = bancos::documentNumber(c, u"NumeroC");
    const qint64 numberD = bancos::documentNumber(c, u"NumeroD");
    const QDate day = c.date(u"Fecha");
    const QString remarks = c.text(u"Observaciones");
    const qint64 valor = c.money(u"Valor");
    const double tasa = c.rate(u"Tasa");
    c.rate(u"Factor"); // 1 ÷ Tasa, as the window shows it: not kept
    const qint64 total = c.money(u"Total");
    const QString user = c.text(u"IdUsuario");
    QString payee, deposit;
    if (byCheck) {
        payee = c.text(u"NombreChequeCuenta");
        deposit = c.text(u"Deposito").trimmed().toUpper();
    }

    if (c.integer(u"IdBancoCuentaO") == c.integer(u"IdBancoCuentaD"))
        c.refuse(QStringLiteral("La cuenta origen y la cuenta destino deben ser distintas."));
    const Account origin = readAccount(c, u"IdBancoCuentaO", QStringLiteral("origen"));
    const Account destination = readAccount(c, u"IdBancoCuentaD", QStringLiteral("destino"));
    if (valor <= 0 || total <= 0)
        c.refuse(QStringLiteral("El valor y el total de la transferencia deben ser mayores que cero."));

    const Type outType = readType(c, byCheck ? bancos::kCheckType : QStringLiteral("ND"), QStringLiteral("D"), user);
    const Type inType = readType(c, byCheck ? QStringLiteral("DEP") : QStringLiteral("NC"), QStringLiteral("C"), user);
    if (numberD <= 0)
        c.refuse(byCheck ? QStringLiteral("El número del cheque no es válido.") : QStringLiteral("El número de la nota de débito no es válido."));
    const qint64 inNumber = byCheck && numberC == 0 ? numberD : numberC;
    if (inNumber <= 0)
        c.refuse(QStringLiteral("El número de la nota de crédito no es válido."));
    refuseRepeated(c, origin, outType, numberD);
    refuseRepeated(c, destination, inType, inNumber);

    if (!(tasa > 0))
        c.refuse(QStringLiteral("La tasa de cambio debe ser mayor que cero."));
    const bool twoCurrencies = origin.currency != destination.currency;
    if (!twoCurrencies) {
        if (total != valor)
            c.refuse(QStringLiteral("Las dos cuentas son en %1: el total (%2) debe ser igual al valor (%3).")
                         .arg(origin.currency, amountText(total), amountText(valor)));
    } else {
        const double expected = double(valor) * tasa;
        if (std::fabs(double(total) - expected) > 100.0 + 1e-6)
            c.refuse(QStringLiteral("El total (%1) no corresponde al valor por la tasa de cambio (%2).")
                         .arg(amountText(total), amountText(std::llround(expected))));
    }
    const double outRate = accountingRate(c, origin.currency, day);
    const double inRate = accountingRate(c, destination.currency, day);
    if (twoCurrencies) {
        // the rate of the transfer against the rates the day's entries are reckoned at
        const double reference = outRate / inRate;
        if (std::fabs(tasa - reference) > 0.1 * reference * (1 + 1e-12))
            c.refuse(QStringLiteral("La tasa de cambio %1 se aparta en más de un 10 % de la tasa del día de %2 a %3, %4; revise la tasa o el factor.")
                         .arg(rateText(tasa), origin.currency, destination.currency, rateText(reference)));
    }

    const QString transit = ledgerParameter(c, QStringLiteral("CUENTA_TRANSITO"));
    if (transit.isEmpty())
        c.refuse(QStringLiteral("La cuenta contable de tránsito de las transferencias (parámetro CUENTA_TRANSITO) no existe o no es una cuenta de "
                                "detalle activa."));
    QString differences;
    if (twoCurrencies) {
        differences = ledgerParameter(c, QStringLiteral("CUENTA_DIFERENCIAL"));
        if (differences.isEmpty())
            c.refuse(QStringLiteral("Las cuentas son de monedas distintas (%1 y %2) y la cuenta contable de diferencial cambiario (parámetro "
                                    "CUENTA_DIFERENCIAL) no existe o no es una cuenta de detalle activa.")
                         .arg(origin.currency, destination.currency));
    }
    if (remarks.size() > 500)
        c.refuse(QStringLiteral("Las observaciones no pueden tener más de 500 caracteres."));

    Leg out;
    out.account = &origin;
    out.type = &outType;
    out.kind = QStringLiteral("D");
    out.number = numberD;
    out.amount = valor;
    out.tasaConta = outRate;
    out.payee = destination.text.left(150);
    Leg in;
    in.account = &destination;
    in.type = &inType;
    in.kind = QStringLiteral("C");
    in.number = inNumber;
    in.amount = total;
    in.tasaConta = inRate;
    in.payee = origin.text.left(150);
    out.transit = out.amount;
    in.transit = in.amount;
    if (twoCurrencies) {
        // one leg carries on the transit account what the other carries there, in accounting terms
        const bool outCarries = isCompanyCurrency(c, origin.currency)        ? true
                              : isCompanyCurrency(c, destination.currency) ? false
                                                                            : outRate < inRate;
        Leg& carrier = outCarries ? out : in;
        const Leg& other = outCarries ? in : out;
        const auto accounting = [&c](qint64 stored, double rate) { return bancos::accounting(c, stored, rate); };
        const qint64 target = accounting(other.transit, other.tasaConta);
        qint64 best = std::llround(double(target) / carrier.tasaConta);
        for (const qint64 near : {best - 1, best + 1})
            if (near > 0 && std::llabs(accounting(near, carrier.tasaConta) - target) < std::llabs(accounting(best, carrier.tasaConta) - target))
                best = near;
        carrier.transit = best;
        carrier.difference = carrier.amount - carrier.transit;
    }

    if (byCheck) {
        if (payee.trimmed().isEmpty() || payee.size() > 150)
            c.refuse(QStringLiteral("El nombre del beneficiario del cheque es obligatorio y puede tener hasta 150 caracteres."));
        if (deposit != u"M" && deposit != u"A")
            c.refuse(QStringLiteral("El depósito debe ser 'M' (manual) o 'A' (automático)."));
        out.payee = payee;
        out.nonNegotiable = true;
        in.deposit = deposit;
        // a number inside one of the account's ranges is used up there, whether the range handed
        // it out or it was typed; one handed back earlier is not handed out again
        const QVariant range = c.scalar(QStringLiteral("SELECT MIN(IdTabla) FROM BancosCorrelativos WHERE IdBancoCuenta = ? AND Inicial <= ? AND Final >= ?"),
                                        {origin.id, numberD, numberD});
        if (!range.isNull()) {
            out.range = range;
            c.exec(c.sql().upsert(QStringLiteral("BancosCorrelativosUsados"), {QStringLiteral("IdCorrelativo"), QStringLiteral("Numero")},
                                  {QStringLiteral("IdCorrelativo"), QStringLiteral("Numero")}),
                   {range, numberD});
            c.exec(QStringLiteral("DELETE FROM BancosCorrelativosDevueltos WHERE IdCorrelativo = ? AND Numero = ?"), {range, numberD});
        }
    }

    const QDateTime now = Ctx::now();
    const qint64 outId = c.nextId(QStringLiteral("BancosMovimientos"));
    const qint64 inId = c.nextId(QStringLiteral("BancosMovimientos"));
    writeLeg(c, out, outId, day, remarks, transit, differences, user, now);
    writeLeg(c, in, inId, day, remarks, transit, differences, user, now);
    c.exec(QStringLiteral("UPDATE BancosMovimientos SET IdMovimientoRel = ? WHERE IdTabla = ?"), {inId, outId});
    c.exec(QStringLiteral("UPDATE BancosMovimientos SET IdMovimientoRel = ? WHERE IdTabla = ?"), {outId, inId});
    if (byCheck)
        return transferStatus(QString(), outId);
    return textStatus(QString());
}

Result byNotes(Ctx& c) { return transfer(c, false); }
Result byCheck(Ctx& c) { return transfer(c, true); }

} // namespace

void registerTransferencias(Registry& r)
{
    r.add(QStringLiteral("cdxGetBancosCatalogo"), QStringLiteral("07"), Access::Read, activeRanges);
    r.add(QStringLiteral("cdxGetBancosMovimientos"), QStringLiteral("08"), Access::Read, rangeFormat);
    const QString set = QStringLiteral("cdxSetBancosTransferencias");
    r.add(set, QStringLiteral("01"), Access::Write, byNotes);
    r.add(set, QStringLiteral("02"), Access::Write, byCheck, StatusRow{{QStringLiteral("Error"), QStringLiteral("IdMovBanco")}});
}

} // namespace cdb
