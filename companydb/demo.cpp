// The demo company: users with their rights, a chart of accounts, banks and accounts, check
// formats and ranges, transaction types, four months of rates and movements, reconciliations
// and customer receipts waiting for a deposit.
#include "companydb/password.h"
#include "companydb/schema.h"
#include "companydb/procedure.h"

#include <QDate>
#include <QRandomGenerator>
#include <cmath>

namespace cdb {

void seedDemo(Ctx& c)
{
    const QDateTime ts = Ctx::now();
    auto money = [](double v) { return amountIn(v); };

    // Users: a full user, a reports-only user, an inactive one and one without this module.
    struct U { const char* id; const char* name; const char* pass; const char* active; const char* module; };
    const U users[] = {{"demo", "Usuario de Demostración", "demo", "S", "CB"},
                       {"mlopez", "María López", "mlopez", "S", "CB"},
                       {"jperez", "Juan Pérez (inactivo)", "jperez", "N", "CB"},
                       {"ventas", "Usuario de Ventas", "ventas", "S", "CV"}};
    for (const U& u : users) {
        c.exec(QStringLiteral("INSERT INTO Usuarios (IdUsuario, Nombre, Clave, Activo, ResetPassword, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, 0, 'admin', ?)"),
              {QString::fromLatin1(u.id), QString::fromUtf8(u.name), hashPassword(QString::fromLatin1(u.pass)), QString::fromLatin1(u.active), ts});
        c.exec(QStringLiteral("INSERT INTO UsuariosModulos (IdUsuario, IdModulo) VALUES (?, ?)"), {QString::fromLatin1(u.id), QString::fromLatin1(u.module)});
    }
    c.exec(QStringLiteral("INSERT INTO MenuPermisos (IdUsuario, IdMenu) SELECT 'demo', IdMenu FROM Menu WHERE Tipo <> 'G'"));
    c.exec(QStringLiteral("INSERT INTO MenuPermisos (IdUsuario, IdMenu) SELECT 'mlopez', IdMenu FROM Menu WHERE IdPadre = 'BR' OR IdMenu IN ('ZZZ', 'BC02')"));
    c.exec(QStringLiteral("INSERT INTO MenuFavoritos (IdFavorito, IdUsuario, IdTabla) SELECT 1001, 'demo', IdTabla FROM Menu WHERE IdMenu = 'BM04'"));
    c.exec(QStringLiteral("INSERT INTO MenuFavoritos (IdFavorito, IdUsuario, IdTabla) SELECT 1002, 'demo', IdTabla FROM Menu WHERE IdMenu = 'BR00'"));
    c.exec(QStringLiteral("UPDATE Correlativos SET Ultimo = 1002 WHERE Tabla = 'MenuFavoritos'"));
    c.exec(QStringLiteral("INSERT INTO Parametros (Parametro, Valor) VALUES ('LUGAR', 'Guatemala')"));

    // Chart of accounts, in the format #-#-##-###.
    struct A { const char* id; const char* name; char kind; const char* s; const char* c; const char* x; };
    const A accounts[] = {
        {"1", "ACTIVO", 'G', "N", "N", "N"},
        {"11", "ACTIVO CORRIENTE", 'G', "N", "N", "N"},
        {"1101", "CAJA Y BANCOS", 'G', "N", "N", "N"},
        {"1101001", "Caja General", 'D', "N", "N", "N"},
        {"1101002", "Banco Industrial del Norte - Monetaria Q", 'D', "N", "N", "N"},
        {"1101003", "Banco Industrial del Norte - Monetaria US$", 'D', "N", "N", "N"},
        {"1101004", "Banco del Pacífico - Monetaria Q", 'D', "N", "N", "N"},
        {"1101005", "Banco de Desarrollo Rural - Ahorro Q", 'D', "N", "N", "N"},
        {"1101006", "Banco del Pacífico - Monetaria US$", 'D', "N", "N", "N"},
        {"1102", "CUENTAS POR COBRAR", 'G', "N", "N", "N"},
        {"1102001", "Clientes Locales", 'D', "S", "N", "N"},
        {"1102002", "Cheques Rechazados por Cobrar", 'D', "S", "N", "N"},
        {"1102003", "Anticipos a Proveedores", 'D', "N", "N", "N"},
        {"2", "PASIVO", 'G', "N", "N", "N"},
        {"21", "PASIVO CORRIENTE", 'G', "N", "N", "N"},
        {"2101", "CUENTAS POR PAGAR", 'G', "N", "N", "N"},
        {"2101001", "Proveedores Locales", 'D', "S", "N", "N"},
        {"2101002", "Proveedores del Exterior", 'D', "S", "N", "N"},
        {"2101003", "IVA por Pagar", 'D', "N", "N", "N"},
        {"4", "INGRESOS", 'G', "N", "N", "N"},
        {"41", "INGRESOS DE OPERACION", 'G', "N", "N", "N"},
        {"4101", "VENTAS", 'G', "N", "N", "N"},
        {"4101001", "Ventas Locales", 'D', "S", "S", "N"},
        {"4101002", "Intereses Bancarios Ganados", 'D', "N", "N", "N"},
        {"4101003", "Diferencial Cambiario", 'D', "N", "N", "N"},
        {"5", "GASTOS", 'G', "N", "N", "N"},
        {"51", "GASTOS DE OPERACION", 'G', "N", "N", "N"},
        {"5101", "GASTOS GENERALES", 'G', "N", "N", "N"},
        {"5101001", "Comisiones Bancarias", 'D', "S", "S", "N"},
        {"5101002", "Sueldos y Salarios", 'D', "S", "S", "S"},
        {"5101003", "Servicios Públicos", 'D', "S", "S", "N"},
        {"5101004", "Papelería y Útiles", 'D', "S", "S", "S"},
    };
    for (const A& a : accounts)
        c.exec(QStringLiteral("INSERT INTO ContaCuentas (IdCuenta, Cuenta, TipoCuenta, Sucursal, CentroCosto, Seccion) VALUES (?, ?, ?, ?, ?, ?)"),
              {QString::fromLatin1(a.id), QString::fromUtf8(a.name), QString(QChar::fromLatin1(a.kind)), QString::fromLatin1(a.s),
               QString::fromLatin1(a.c), QString::fromLatin1(a.x)});

    // Branches, cost centres, sections.
    c.exec(QStringLiteral("INSERT INTO ContaSucursales (IdSucursal, Sucursal) VALUES ('01', 'Oficinas Centrales'), ('02', 'Sucursal Quetzaltenango'), ('03', 'Sucursal Puerto Barrios')"));
    c.exec(QStringLiteral("INSERT INTO ContaCentrosCosto (IdSucursal, IdCentroCosto, CentroCosto) VALUES "
                         "('01', '100', 'Administración'), ('01', '200', 'Ventas'), ('01', '300', 'Bodega'), "
                         "('02', '100', 'Administración'), ('02', '200', 'Ventas'), ('03', '200', 'Ventas'), ('03', '300', 'Bodega')"));
    c.exec(QStringLiteral("INSERT INTO ContaSecciones (IdSucursal, IdCentroCosto, IdSeccion, Seccion) VALUES "
                         "('01', '100', 'A1', 'Contabilidad'), ('01', '100', 'A2', 'Tesorería'), ('01', '200', 'V1', 'Mayoreo'), "
                         "('01', '200', 'V2', 'Detalle'), ('01', '300', 'B1', 'Recepción'), ('02', '100', 'A1', 'Contabilidad'), "
                         "('02', '200', 'V1', 'Mayoreo'), ('03', '200', 'V1', 'Mayoreo'), ('03', '300', 'B1', 'Recepción')"));

    // Banks and accounts.
    c.exec(QStringLiteral("INSERT INTO Bancos (IdBanco, Banco, IdUsuarioCrea, FechaCrea) VALUES "
                         "('BIN', 'Banco Industrial del Norte', 'admin', ?), ('BPA', 'Banco del Pacífico', 'admin', ?), "
                         "('BDR', 'Banco de Desarrollo Rural', 'admin', ?), ('BCI', 'Banco de Crédito Internacional', 'admin', ?)"),
          {ts, ts, ts, ts});
    struct C { int id; const char* bank; const char* number; const char* name; const char* cur; const char* ledger; const char* who; double fee; };
    const C cuentas[] = {
        {1, "BIN", "001-123456-7", "Cuenta Monetaria Quetzales", "GTQ", "1101002", "Lic. Roberto Méndez", 25},
        {2, "BIN", "001-765432-1", "Cuenta Monetaria Dólares", "USD", "1101003", "Lic. Roberto Méndez", 5},
        {3, "BPA", "300-004455-2", "Cuenta Monetaria Operaciones", "GTQ", "1101004", "Licda. Ana Castillo", 15},
        {4, "BDR", "3-445-00987-0", "Cuenta de Ahorro", "GTQ", "1101005", "Licda. Ana Castillo", 0},
        {5, "BPA", "300-008811-9", "Cuenta Monetaria Dólares", "USD", "1101006", "Licda. Ana Castillo", 3.5},
    };
    for (const C& a : cuentas)
        c.exec(QStringLiteral("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Enc_Transferencias, Comision_Transf, "
                             "IdCuentaCHR, CobroCHR, CuentaSAP, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1102002', ?, '', 'admin', ?)"),
              {a.id, QString::fromLatin1(a.bank), QString::fromLatin1(a.number), QString::fromUtf8(a.name), QString::fromLatin1(a.cur),
               QString::fromLatin1(a.ledger), QString::fromUtf8(a.who), money(a.fee), money(50), ts});
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosCuentas', 5)"));

    // Check print formats 1 to 6 (the fixed layouts) with their item rows.
    const char* formats[] = {"Cheque Banco Industrial del Norte", "Cheque Banco del Pacífico", "Cheque Banco de Desarrollo Rural",
                             "Cheque Banco de Crédito Internacional", "Cheque Voucher Carta", "Cheque Continuo Genérico"};
    const double lengths[] = {3.5, 3.5, 3.0, 3.5, 11.0, 3.66};
    for (int f = 0; f < 6; ++f) {
        c.exec(QStringLiteral("INSERT INTO BancosFormatos (IdFormato, Descripcion, Largo, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, 'admin', ?)"),
              {f + 1, QString::fromUtf8(formats[f]), lengths[f], ts});
        const double xy[6][3] = {{1.0, 1.0, 10}, {6.2, 1.0, 10}, {1.0, 1.9, 9}, {1.0, 1.5, 10}, {2.0, 0.3, 8}, {6.2, 0.3, 10}};
        for (int p = 0; p < 6; ++p)
            c.exec(QStringLiteral("INSERT INTO BancosFormatosDet (IdFormato, IdParametro, X, Y, F) VALUES (?, ?, ?, ?, ?)"),
                  {f + 1, p + 1, xy[p][0], xy[p][1], xy[p][2]});
    }
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosFormatos', 6)"));

    // Check-number ranges.
    c.exec(QStringLiteral("INSERT INTO BancosCorrelativos (IdTabla, IdBancoCuenta, Descripcion, Inicial, Final, Actual, IdFormato, Estado, IdUsuarioCrea, FechaCrea) VALUES "
                         "(1, 1, 'Chequera Q 2026', 1001, 2000, 1001, 1, 'A', 'admin', ?), "
                         "(2, 2, 'Chequera US$ 2026', 501, 1000, 501, 1, 'A', 'admin', ?), "
                         "(3, 3, 'Chequera Operaciones', 20001, 21000, 20001, 2, 'A', 'admin', ?), "
                         "(4, 1, 'Chequera Q 2025 (agotada)', 1, 1000, 1000, 1, 'I', 'admin', ?)"),
          {ts, ts, ts, ts});
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosCorrelativos', 4)"));

    // Transaction types, all open to the demo user.
    struct T { int id; const char* code; const char* name; const char* kind; };
    const T types[] = {{1, "DEP", "Depósito", "C"}, {2, "CHQ", "Cheque", "D"}, {3, "NC", "Nota de Crédito", "C"},
                       {4, "ND", "Nota de Débito", "D"}, {5, "INT", "Intereses Ganados", "C"}, {6, "COM", "Comisiones Bancarias", "D"}};
    for (const T& t : types) {
        c.exec(QStringLiteral("INSERT INTO BancosTransacciones (IdTipoTransaccion, Codigo, Descripcion, Tipo, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, 'admin', ?)"),
              {t.id, QString::fromLatin1(t.code), QString::fromUtf8(t.name), QString::fromLatin1(t.kind), ts});
        c.exec(QStringLiteral("INSERT INTO BancosTransaccionesUsuarios (IdTipoTransaccion, IdUsuario) VALUES (?, 'demo'), (?, 'admin')"), {t.id, t.id});
    }
    c.exec(QStringLiteral("INSERT INTO BancosTransaccionesUsuarios (IdTipoTransaccion, IdUsuario) VALUES (1, 'mlopez')"));
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosTransacciones', 6)"));

    // Exchange rates of the last 120 days.
    QRandomGenerator rng(20250320);
    const QDate today = QDate::currentDate();
    int rateId = 0;
    double usd = 7.75, eur = 8.40;
    for (int d = 120; d >= 0; --d) {
        const QDate day = today.addDays(-d);
        usd += (rng.bounded(200) - 100) / 100000.0;
        eur += (rng.bounded(200) - 100) / 50000.0;
        c.exec(QStringLiteral("INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Fecha, Estado) VALUES (?, 'USD', ?, ?, 'admin', ?, 'Activa')"),
              {++rateId, day.toString(Qt::ISODate), std::round(usd * 1e5) / 1e5, day.startOfDay().addSecs(8 * 3600).toString(Qt::ISODate)});
        c.exec(QStringLiteral("INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Fecha, Estado) VALUES (?, 'EUR', ?, ?, 'admin', ?, 'Activa')"),
              {++rateId, day.toString(Qt::ISODate), std::round(eur * 1e5) / 1e5, day.startOfDay().addSecs(8 * 3600).toString(Qt::ISODate)});
    }
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosTasas', ?)"), {rateId});

    // Movements of the last four months with balanced journal lines.
    const char* payees[] = {"Distribuidora El Sol, S.A.", "Servicios Técnicos Maya", "Papelería La Estrella", "Transportes Rápidos del Sur",
                            "Empresa Eléctrica Municipal", "Importadora Centroamericana", "Consultores Asociados, S.C."};
    const char* expenseAccounts[] = {"2101001", "5101003", "5101004", "2101002"};
    int movId = 0, lineId = 0;
    qint64 nextCheck[6] = {0, 1001, 501, 20001, 0, 0};
    for (int day = 120; day >= 1; --day) {
        const QDate date = today.addDays(-day);
        if (date.dayOfWeek() > 5)
            continue;
        for (int account = 1; account <= 5; ++account) {
            if (rng.bounded(3) == 0)
                continue;
            const bool usdAcc = account == 2 || account == 5;
            const char* cur = usdAcc ? "USD" : "GTQ";
            const char* ledger = cuentas[account - 1].ledger;
            const int pick = rng.bounded(10);
            int type;
            if (pick < 4) type = 1;                   // deposit
            else if (pick < 7 && account != 4 && account != 5) type = 2; // check
            else if (pick < 8) type = 3;
            else if (pick < 9) type = 4;
            else type = day % 30 == 0 ? 5 : 6;
            double amount = type == 5 ? 40 + rng.bounded(300) / 3.0
                          : type == 6 ? 15 + rng.bounded(40)
                                      : 250 + rng.bounded(2500000) / 100.0;
            if (usdAcc)
                amount = std::round(amount / 7.7 * 100) / 100;
            amount = std::round(amount * 100) / 100;
            const bool credit = type == 1 || type == 3 || type == 5;
            QString number;
            QVariant range;
            QString payee;
            if (type == 2) {
                number = QString::number(nextCheck[account]++);
                range = account <= 3 ? QVariant(account) : QVariant();
                payee = QString::fromUtf8(payees[rng.bounded(7)]);
            } else {
                number = QString::number(100000 + movId * 7 + account);
            }
            const char* state = day > 30 ? "A" : (rng.bounded(4) == 0 ? "P" : "A");
            ++movId;
            const QString fecha = date.toString(Qt::ISODate);
            const QString stamp = date.startOfDay().addSecs(9 * 3600 + rng.bounded(28800)).toString(Qt::ISODate);
            const QString remarks = type == 1 ? QStringLiteral("Depósito de cobros del día")
                                  : type == 2 ? QStringLiteral("Pago a ") + payee
                                  : type == 3 ? QStringLiteral("Crédito por cobro electrónico")
                                  : type == 4 ? QStringLiteral("Cargo por servicio de banca electrónica")
                                  : type == 5 ? QStringLiteral("Intereses del mes")
                                              : QStringLiteral("Comisión por manejo de cuenta");
            const double rate = usdAcc ? 7.7 : 1.0;
            c.exec(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, "
                                 "vEfectivo, vChequePropio, Valor, Total, Observaciones, NombreChequeCuenta, Estado, TipoConcilia, IdCorrelativo, "
                                 "Conciliado, IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, 0, ?, ?, ?, ?, ?, 1, ?, ?, 'demo', ?, 'demo', ?)"),
                  {movId, type, account, number, fecha, QString::fromLatin1(cur), rate, type == 1 ? money(amount) : 0, money(amount), money(amount),
                   remarks, payee.isEmpty() ? QVariant() : QVariant(payee), QString::fromLatin1(state), range,
                   day > 45 ? QStringLiteral("S") : QStringLiteral("N"), stamp, stamp});
            const QString other = type == 1 || type == 3 ? QStringLiteral("1102001")
                                : type == 5 ? QStringLiteral("4101002")
                                : type == 6 || type == 4 ? QStringLiteral("5101001")
                                                         : QString::fromLatin1(expenseAccounts[rng.bounded(4)]);
            const bool needsBranch = other != u"4101002" && other != u"1102003";
            const bool needsCentre = other.startsWith(u"5");
            c.exec(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, IdSucursal, IdCentroCosto, IdSeccion, Debe, Haber) VALUES (?, ?, ?, '', '', '', ?, ?)"),
                  {++lineId, movId, QString::fromLatin1(ledger), credit ? money(amount) : 0, credit ? 0 : money(amount)});
            c.exec(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, IdSucursal, IdCentroCosto, IdSeccion, Debe, Haber) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {++lineId, movId, other, needsBranch ? QStringLiteral("01") : QString(), needsCentre ? QStringLiteral("100") : QString(),
                   other == u"5101002" || other == u"5101004" ? QStringLiteral("A1") : QString(), credit ? 0 : money(amount), credit ? money(amount) : 0});
            if (type == 2 && account <= 3)
                c.exec(QStringLiteral("INSERT INTO BancosCorrelativosUsados (IdCorrelativo, Numero) VALUES (?, ?)"), {account, number.toLongLong()});
        }
    }
    for (int r = 1; r <= 3; ++r)
        c.exec(QStringLiteral("UPDATE BancosCorrelativos SET Actual = ? WHERE IdTabla = ?"), {nextCheck[r], r});
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosMovimientos', ?), ('BancosMovimientosDiario', ?)"), {movId, lineId});

    // Closed reconciliations for the months fully reconciled, the current one open.
    int conc = 0;
    for (int account = 1; account <= 5; ++account) {
        for (int m = 3; m >= 1; --m) {
            const QDate first = QDate(today.year(), today.month(), 1).addMonths(-m);
            c.exec(QStringLiteral("INSERT INTO BancosConciliaciones (IdConciliacion, IdBancoCuenta, Periodo, SaldoInicial, Estado, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, 0, ?, 'demo', ?)"),
                  {++conc, account, first.toString(QStringLiteral("MM-yyyy")), m >= 2 ? QStringLiteral("C") : QStringLiteral("A"), ts});
        }
    }
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosConciliaciones', ?)"), {conc});

    // Customer receipts waiting for a deposit.
    for (int i = 1; i <= 12; ++i)
        c.exec(QStringLiteral("INSERT INTO CobrosRecibos (IdRecibo, Numero, Cliente, Fecha, IdMoneda, Monto, Estado) VALUES (?, ?, ?, ?, 'GTQ', ?, 'P')"),
              {i, QStringLiteral("R-%1").arg(5000 + i), QString::fromUtf8(payees[i % 7]), today.addDays(-i).toString(Qt::ISODate), money(500 + i * 137.25)});
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('CobrosRecibos', 12)"));

}

} // namespace cdb
