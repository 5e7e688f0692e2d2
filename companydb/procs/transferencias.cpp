// Transfers between the company's own accounts, by debit and credit notes or by a check, and what
// the transfer window reads for its check: the ranges of the origin account and a range's format.
//
// A transfer is two applied movements made in one call: the origin leg (a debit: a debit note or
// a check) in the origin's currency, and the destination leg (a credit: a credit note or a
// deposit) in the destination's currency, each pointing at the other. Each leg's entry balances by
// itself: the bank side on the account's ledger account, the other side on the transit account
// (parameter CUENTA_TRANSITO), where any exchange difference stays. Each leg's accounting rate is 1
// for the company's currency, else the rate recorded for the transfer's date.
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

#include <cmath>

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

// The accounting rate of a currency on a day: 1 for the company's own currency.
double accountingRate(Ctx& c, const QString& currency, const QDate& day)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM SYSDATA WHERE MONEDA_VENTA = ?"), {currency}).toLongLong() > 0)
        return 1.0;
    const QVariant rate = c.scalar(QStringLiteral("SELECT Tasa FROM BancosTasas WHERE IdMoneda = ? AND FechaOperaciones = ?"), {currency, day});
    if (rate.isNull() || !(rate.toDouble() > 0))
        c.refuse(QStringLiteral("No hay tasa de cambio de %1 para la fecha de la transferencia.").arg(currency));
    return std::round(rate.toDouble() * 1e8) / 1e8;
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
    QString payee;
    QVariant range, deposit;
    bool nonNegotiable = false;
};

// Writes one applied leg with its two journal lines; answers its key.
qint64 writeLeg(Ctx& c, const Leg& l, qint64 id, const QDate& day, const QString& remarks, const QString& transit, const QString& user,
                const QDateTime& now)
{
    c.exec(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, "
                          "Valor, Total, Observaciones, NombreChequeCuenta, Estado, TipoConcilia, IdCorrelativo, NoNegociable, Deposito, "
                          "IdUsuarioCrea, FechaCrea, IdUsuarioAplica, FechaAplica) "
                          "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 'R', 1, ?, ?, ?, ?, ?, ?, ?)"),
           {id, l.type->id, l.account->id, l.number, day, l.account->currency, l.tasaConta, l.amount, l.amount, remarks, l.payee, l.range,
            l.nonNegotiable ? QStringLiteral("S") : QStringLiteral("N"), l.deposit, user, now, user, now});
    const bool debit = l.kind == u"D";
    // the bank side first (the automatic line), then the transit account on the other side
    c.exec(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, Debe, Haber, Automatica) VALUES (?, ?, ?, ?, ?, 'S')"),
           {c.nextId(QStringLiteral("BancosMovimientosDiario")), id, l.account->ledger, debit ? 0 : l.amount, debit ? l.amount : 0});
    c.exec(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, Debe, Haber, Automatica) VALUES (?, ?, ?, ?, ?, 'N')"),
           {c.nextId(QStringLiteral("BancosMovimientosDiario")), id, transit, debit ? l.amount : 0, debit ? 0 : l.amount});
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
    if (origin.currency == destination.currency) {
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

    const QString transit = c.scalar(QStringLiteral("SELECT Valor FROM Parametros WHERE Parametro = 'CUENTA_TRANSITO'")).toString().trimmed();
    if (transit.isEmpty()
        || c.scalar(QStringLiteral("SELECT COUNT(*) FROM ContaCuentas WHERE IdCuenta = ? AND TipoCuenta = 'D' AND Activa = 'S'"), {transit})
                   .toLongLong()
            == 0)
        c.refuse(QStringLiteral("La cuenta contable de tránsito de las transferencias (parámetro CUENTA_TRANSITO) no existe o no es una cuenta de "
                                "detalle activa."));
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
    writeLeg(c, out, outId, day, remarks, transit, user, now);
    writeLeg(c, in, inId, day, remarks, transit, user, now);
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
