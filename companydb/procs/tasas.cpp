// Exchange rates: one rate per currency and operation date.
#include "companydb/procedure.h"

#include <cmath>

namespace cdb {

namespace {

Result ratesBetween(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdTabla, FechaOperaciones, Tasa, IdUsuario, Fecha, Estado FROM BancosTasas "
                                  "WHERE IdMoneda = ? AND FechaOperaciones >= ? AND FechaOperaciones <= ? ORDER BY FechaOperaciones"),
                   {c.text(u"IdMoneda"), c.date(u"FInicial"), c.date(u"FFinal")});
}

// Error 1 when the currency has a rate for that date, 0 otherwise.
Result rateExists(Ctx& c)
{
    const QVariant n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosTasas WHERE IdMoneda = ? AND FechaOperaciones = ?"),
                                {c.text(u"IdMoneda"), c.date(u"Fecha")});
    return numericStatus(n.toInt() > 0 ? 1 : 0, QStringLiteral("Error"));
}

// Records the rate of a date, replacing the one the date had. The caller reads no answer, so a
// refusal is a failed call: its text reaches the user.
Result recordRate(Ctx& c)
{
    const QString currency = c.text(u"IdMoneda").trimmed();
    const QDate day = c.date(u"Fecha");
    const QString user = c.text(u"IdUsuario");
    const double rate = c.rate(u"Tasa");
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Monedas WHERE IdMoneda = ? AND Activa = 'S'"), {currency}).toInt() == 0)
        c.refuse(QStringLiteral("La moneda \"%1\" no existe.").arg(currency));
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM SYSDATA WHERE MONEDA_VENTA = ?"), {currency}).toInt() > 0)
        c.refuse(QStringLiteral("La moneda \"%1\" es la moneda de la empresa; no lleva tasa de cambio.").arg(currency));
    if (!(rate > 0))
        c.refuse(QStringLiteral("La tasa de cambio debe ser mayor que cero."));
    const double stored = std::round(rate * 1e8) / 1e8;
    if (c.exec(QStringLiteral("UPDATE BancosTasas SET Tasa = ?, IdUsuario = ?, Fecha = ?, Estado = 'Activa' WHERE IdMoneda = ? AND FechaOperaciones = ?"),
               {stored, user, Ctx::now(), currency, day}) == 0)
        c.exec(QStringLiteral("INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Fecha, Estado) "
                              "VALUES (?, ?, ?, ?, ?, ?, 'Activa')"),
               {c.nextId(QStringLiteral("BancosTasas")), currency, day, stored, user, Ctx::now()});
    return textStatus(QString());
}

} // namespace

void registerTasas(Registry& r)
{
    const QString p = QStringLiteral("cdxGetBancosTasas");
    r.add(p, QStringLiteral("03"), Access::Read, ratesBetween);
    r.add(p, QStringLiteral("04"), Access::Read, rateExists);
    // the rate editor reads no answer: a refusal fails the call, so its text reaches the user
    r.add(p, QStringLiteral("05"), Access::Write, recordRate, StatusRow::none());
}

} // namespace cdb
