// Chart of accounts and currencies, as the bank screens read them.
#include "companydb/procedure.h"

namespace cdb {

namespace {

// The accounts whose code or name holds the filter text (any case). A code may be typed with its
// separators: they are dropped for the comparison with the code.
Result accounts(Ctx& c, const QString& condition)
{
    const QString filter = c.text(u"Cuenta").trimmed();
    QString code = filter;
    code.remove(u'-').remove(u'.').remove(u' ');
    return c.query(QStringLiteral("SELECT IdCuenta, Cuenta, TipoCuenta FROM ContaCuentas WHERE Activa = 'S' ") + condition
                       + QStringLiteral(" AND (LOWER(IdCuenta) LIKE ? ESCAPE '\\' OR LOWER(Cuenta) LIKE ? ESCAPE '\\') ORDER BY IdCuenta"),
                   {Dialect::containsPattern(code.isEmpty() ? filter : code), Dialect::containsPattern(filter)});
}

// Detail accounts, for the ledger accounts of a bank account.
Result detailAccounts(Ctx& c) { return accounts(c, QStringLiteral("AND TipoCuenta = 'D'")); }
// Detail accounts, for journal lines.
Result journalAccounts(Ctx& c) { return accounts(c, QStringLiteral("AND TipoCuenta = 'D'")); }
// The whole chart, group accounts included.
Result wholeChart(Ctx& c) { return accounts(c, QString()); }

// One account by its code, of any kind, with the flags a journal line needs.
Result oneAccount(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdCuenta, Cuenta, TipoCuenta, Sucursal, CentroCosto, Seccion FROM ContaCuentas "
                                  "WHERE IdCuenta = ? AND Activa = 'S'"),
                   {c.text(u"IdCuenta").trimmed()});
}

// One detail account by its code: no row for an unknown code or a group account.
Result oneDetailAccount(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdCuenta, Cuenta, TipoCuenta FROM ContaCuentas WHERE IdCuenta = ? AND Activa = 'S' AND TipoCuenta = 'D'"),
                   {c.text(u"IdCuenta").trimmed()});
}

Result activeCurrencies(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdMoneda, Descripcion FROM Monedas WHERE Activa = 'S' ORDER BY IdMoneda"));
}

// Active currencies other than the company's own (the sales currency), which has no rate.
Result foreignCurrencies(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdMoneda, Descripcion FROM Monedas WHERE Activa = 'S' "
                                  "AND IdMoneda NOT IN (SELECT MONEDA_VENTA FROM SYSDATA WHERE MONEDA_VENTA IS NOT NULL) ORDER BY IdMoneda"));
}

// Branches, the cost centres of a branch, the sections of a branch and cost centre: the three
// lists of a journal line, each ordered by code.
Result branches(Ctx& c)
{
    return c.query(QStringLiteral("SELECT Sucursal, IdSucursal FROM ContaSucursales ORDER BY IdSucursal"));
}

Result costCentres(Ctx& c)
{
    return c.query(QStringLiteral("SELECT CentroCosto, IdCentroCosto FROM ContaCentrosCosto WHERE IdSucursal = ? ORDER BY IdCentroCosto"),
                   {c.text(u"IdSucursal").trimmed()});
}

Result sections(Ctx& c)
{
    return c.query(QStringLiteral("SELECT Seccion, IdSeccion FROM ContaSecciones WHERE IdSucursal = ? AND IdCentroCosto = ? ORDER BY IdSeccion"),
                   {c.text(u"IdSucursal").trimmed(), c.text(u"IdCentroCosto").trimmed()});
}

} // namespace

void registerContabilidad(Registry& r)
{
    const QString p = QStringLiteral("cdxGetContaCuentas");
    r.add(p, QStringLiteral("03"), Access::Read, detailAccounts);
    r.add(p, QStringLiteral("05"), Access::Read, journalAccounts);
    r.add(p, QStringLiteral("09"), Access::Read, wholeChart);
    r.add(p, QStringLiteral("06"), Access::Read, oneAccount);
    r.add(p, QStringLiteral("07"), Access::Read, oneDetailAccount);
    r.add(QStringLiteral("cdxGetContaSucursales"), QStringLiteral("03"), Access::Read, branches);
    r.add(QStringLiteral("cdxGetContaCentroCosto"), QStringLiteral("03"), Access::Read, costCentres);
    r.add(QStringLiteral("cdxGetContaSecciones"), QStringLiteral("03"), Access::Read, sections);
    r.add(QStringLiteral("cdxGetMonedas"), QStringLiteral("A"), Access::Read, activeCurrencies);
    r.add(QStringLiteral("cdxGetMonedas"), QStringLiteral("G"), Access::Read, foreignCurrencies);
}

} // namespace cdb
