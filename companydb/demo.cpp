// The demo company: a distributor with four banks and five accounts in quetzales and dollars, its
// chart of accounts, four months of bank movements with balanced entries, transfers between its own
// accounts, reconciliations with their marks, reservations and customer receipts. Everything is
// dated back from today, so every list and report has something true to show.
#include "companydb/password.h"
#include "companydb/clock.h"
#include "companydb/procedure.h"
#include "companydb/schema.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <cmath>
#include <map>
#include <vector>

namespace cdb {

namespace {

// Converts an amount in units to the stored integer form. The code below divides these values by
// 10000.0 to get units back, so one unit is 10000 of them.
qint64 money(double v) { return amountIn(v); }
// Rounds to whole cents before converting. For example, 2012.987 becomes 201298.7, then std::round
// gives 201299, which is 2012.99.
qint64 cents(double v) { return money(std::round(v * 100) / 100); }
QString u8(const char* s) { return QString::fromUtf8(s); }
// An empty text becomes a null QVariant, so optional columns such as payee, deposit kind and
// journal dimensions are stored as NULL rather than as an empty string.
QVariant orNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// These values are also the IdTipoTransaccion keys that catalogues() writes, so movements refer to
// them directly.
enum Type { DEP = 1, CHQ = 2, NC = 3, ND = 4, INT = 5, COM = 6 };
// Deposits, credit notes and interest put money into the account. They match the types written
// with kind "C" in catalogues(). On these the bank ledger line goes to debe and the counterpart to
// haber.
bool credit(int type) { return type == DEP || type == NC || type == INT; }

// One bank account of the demo. The fields are written into BancosCuentas, and id is also its
// IdTabla.
struct Account {
    int id;
    const char* bank;
    const char* bankName;
    const char* number;
    const char* name;
    const char* currency;
    const char* ledger;
    const char* who;
    // The transfer fee in units, stored in Comision_Transf through money().
    double fee;
    // For the three accounts that write checks, range equals the account id, and it keys both
    // BancosCorrelativos and checks_.
    int range; // its check-number range, 0 when it writes no checks
};

// The order matters: account() finds an entry at index id - 1, so entry n must have id n + 1.
const Account kAccounts[] = {
    {1, "BIN", "Banco Industrial del Norte", "001-123456-7", "Cuenta Monetaria Quetzales", "GTQ", "1101002", "Lic. Roberto Méndez", 25, 1},
    {2, "BIN", "Banco Industrial del Norte", "001-765432-1", "Cuenta Monetaria Dólares", "USD", "1101003", "Lic. Roberto Méndez", 5, 2},
    {3, "BPA", "Banco del Pacífico", "300-004455-2", "Cuenta Monetaria Operaciones", "GTQ", "1101004", "Licda. Ana Castillo", 15, 3},
    {4, "BDR", "Banco de Desarrollo Rural", "3-445-00987-0", "Cuenta de Ahorro", "GTQ", "1101005", "Licda. Ana Castillo", 0, 0},
    {5, "BPA", "Banco del Pacífico", "300-008811-9", "Cuenta Monetaria Dólares", "USD", "1101006", "Licda. Ana Castillo", 3.5, 0},
};
// There is no bounds check. Only ids 1 to 5 are valid.
const Account& account(int id) { return kAccounts[id - 1]; }
// Builds the counterpart text that a transfer leg carries as its payee: the bank name, the account
// number and the currency.
QString accountText(int id)
{
    const Account& a = account(id);
    return u8(a.bankName) + QStringLiteral(" - ") + u8(a.number) + u' ' + u8(a.currency);
}

// Each of these ledgers is written twice: as a chart account in catalogues() and as the value of a
// setting parameter.
const char* const kTransit = "1103001";
const char* const kExchangeDifference = "4101003";

// One journal line of a movement. As built here, only one of debe and haber is non-zero. automatic
// marks the bank side added by bankLine.
struct Line {
    QString account, branch, centre, section;
    qint64 debe = 0, haber = 0;
    bool automatic = false;
};

// A movement as the demo builds it before writing it.
struct Movement {
    // Stays 0 until add() gives the movement its key.
    qint64 id = 0;
    // Defaults to a deposit on account 1. Every builder sets both fields.
    int type = DEP, account = 1;
    // For checks, the check number taken from the range. Other types get a number made from the
    // next key.
    qint64 number = 0;
    QDate date;
    QString currency;
    // tasa converts the movement's currency into the account's and differs from 1 only for a
    // dollar deposit into a quetzal account. tasaConta is the dollar rate used for accounting, and
    // 1 for quetzales.
    double tasa = 1, tasaConta = 1;
    // cash, own and local split a deposit into cash, checks of the same bank and checks of other
    // banks. valor is in the movement's currency, and total is valor converted by tasa.
    qint64 cash = 0, own = 0, local = 0, foreign = 0, valor = 0, total = 0;
    QString remarks, payee;
    // R means applied (applied is set), P means pending (no applied stamp), and A means voided
    // (voided is set).
    QChar state = u'R';
    QDateTime created, applied, voided;
    // range is the check-number range of a check and is null otherwise. related holds the key of
    // the other leg of a transfer. Several steps skip movements where it is valid.
    QVariant range, related;
    // "M" on the deposit leg of the check transfer. It is empty elsewhere and stored as NULL.
    QString deposit;
    bool nonNegotiable = false;
    std::vector<Line> lines;
    // 0 means not marked. write() stores S or N in Conciliado from it, and the key itself in
    // IdConciliacion.
    qint64 reconciliation = 0; // marked in
    // The date the bank shows for a marked movement, written into BancosConciliacionesDet.
    QDate bankDate;
};

// A hold on the other-bank checks of one deposit. When released is null the hold is still in force
// (Estado R). Otherwise it was released (Estado L).
struct Reservation {
    qint64 movement, amount;
    QDateTime held, released;
};

// statement is the running balance of everything marked so far for the account, written as
// SaldoInicial. open gives Estado A and otherwise C.
struct Reconciliation {
    qint64 id;
    int account;
    QString period;
    qint64 statement;
    bool open;
};

// Builds the whole demo in memory, mostly as Movement values, and writes it through the Ctx.
class Demo {
public:
    // With the fixed seed, the random choices repeat for every run with the same today, so the
    // data depends only on the date.
    Demo(Ctx& c, const QDate& today) : c_(c), rng_(20250320), today_(today) {}
    void run();

private:
    void catalogues();
    void rates();
    void movements();
    void voids();
    void transfers();
    void sampleCheck();
    void reservations();
    void receipts();
    void reconciliations();
    qint64 keepOutstanding(int acc, qint64 rec, const QDate& first, const QDate& last);
    Movement outstandingMovement(int type, int acc, const QDate& date);
    void write();

    // Rates exist only for the 126 days that rates() writes. Any other date falls back to 7.75.
    double usdRate(const QDate& d) const
    {
        auto it = usd_.find(d);
        return it != usd_.end() ? it->second : 7.75;
    }
    // Gives a time from 08:00:00 up to 16:59:59, because bounded(9 * 3600) returns at most 32399
    // seconds.
    QDateTime stampOn(const QDate& d) { return d.startOfDay().addSecs(8 * 3600 + rng_.bounded(9 * 3600)); }
    // Returns the number to use and then advances it, so after the last check checks_ holds the
    // next unused number, which write() stores as Actual.
    qint64 nextCheck(int accountId) { return checks_[accountId]++; }
    // The bank side of the entry, kept as the header save keeps it.
    void bankLine(Movement& m)
    {
        // The bank ledger line is inserted at the front, so it is always first and the last line
        // stays the last counterpart. exchangeDifference() relies on that when it takes
        // lines.back().
        Line l;
        l.account = u8(account(m.account).ledger);
        (credit(m.type) ? l.debe : l.haber) = m.valor;
        l.automatic = true;
        m.lines.insert(m.lines.begin(), l);
    }
    // The counterpart goes on the side opposite the bank line. The entry balances when the
    // counterpart amounts add up to valor.
    void otherLine(Movement& m, const char* ledger, qint64 amount, const char* branch = "", const char* centre = "", const char* section = "")
    {
        Line l;
        l.account = u8(ledger);
        l.branch = u8(branch);
        l.centre = u8(centre);
        l.section = u8(section);
        (credit(m.type) ? l.haber : l.debe) = amount;
        m.lines.push_back(l);
    }
    // Keeps a movement with the next key; answers its place in movements_.
    size_t add(Movement m)
    {
        m.id = ++movementId_;
        movements_.push_back(std::move(m));
        return movements_.size() - 1;
    }
    // Links both legs both ways, so each one's related names the other.
    void link(size_t a, size_t b)
    {
        movements_[a].related = movements_[b].id;
        movements_[b].related = movements_[a].id;
    }

    Ctx& c_;
    QRandomGenerator rng_;
    QDate today_;
    // A single creation stamp shared by the catalogue rows and the reconciliations.
    QDateTime created_ = Ctx::now();
    std::map<QDate, double> usd_;
    // The starting numbers equal the Inicial of ranges 1 to 3 written in catalogues().
    std::map<int, qint64> checks_ = {{1, 1001}, {2, 501}, {3, 20001}};
    std::vector<Movement> movements_;
    std::vector<Reservation> reservations_;
    std::vector<Reconciliation> reconciliations_;
    // The last key given. sampleCheck() moves it forward, so later keys continue from there.
    qint64 movementId_ = 0;
    // Read from SYSDATA in run(). It is the payee of the transfer check.
    QString companyName_;
};

// Order matters. Rates must exist before movements read usdRate. Voids run before transfers and
// the sample check, so those are never voided. Reconciliations may add movements, so they run
// before write. Receipts run after write so the deposit they settle is already in
// BancosMovimientos.
void Demo::run()
{
    // The company name comes from the row the company already has, not from the demo.
    companyName_ = c_.scalar(QStringLiteral("SELECT NOMCORP FROM SYSDATA")).toString();
    catalogues();
    rates();
    movements();
    voids();
    transfers();
    sampleCheck();
    reservations();
    reconciliations();
    write();
    receipts();
}

// ------------------------------------------------------------------ catalogues

void Demo::catalogues()
{
    // All catalogue rows share one creation stamp and are credited to 'admin'.
    Ctx& c = c_;
    const QDateTime ts = created_;

    // Users: a full user, a reports-only user, an inactive one and one without this module.
    struct U { const char* id; const char* name; const char* pass; const char* active; const char* module; };
    // Each user's password equals their id and is stored only as its hash. Activo N makes jperez
    // inactive, and ventas gets module CV instead of CB.
    const U users[] = {{"demo", "Usuario de Demostración", "demo", "S", "CB"},
                       {"mlopez", "María López", "mlopez", "S", "CB"},
                       {"jperez", "Juan Pérez (inactivo)", "jperez", "N", "CB"},
                       {"ventas", "Usuario de Ventas", "ventas", "S", "CV"}};
    for (const U& u : users) {
        c.exec(QStringLiteral("INSERT INTO Usuarios (IdUsuario, Nombre, Clave, Activo, ResetPassword, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, 0, 'admin', ?)"),
               {QString::fromLatin1(u.id), u8(u.name), hashPassword(QString::fromLatin1(u.pass)), QString::fromLatin1(u.active), ts});
        c.exec(QStringLiteral("INSERT INTO UsuariosModulos (IdUsuario, IdModulo) VALUES (?, ?)"), {QString::fromLatin1(u.id), QString::fromLatin1(u.module)});
    }
    // demo gets every menu entry except those of type 'G'.
    c.exec(QStringLiteral("INSERT INTO MenuPermisos (IdUsuario, IdMenu) SELECT 'demo', IdMenu FROM Menu WHERE Tipo <> 'G'"));
    // mlopez gets the entries under parent 'BR' plus the two named ones.
    c.exec(QStringLiteral("INSERT INTO MenuPermisos (IdUsuario, IdMenu) SELECT 'mlopez', IdMenu FROM Menu WHERE IdPadre = 'BR' OR IdMenu IN ('ZZZ', 'BC02')"));
    // The favourites take explicit keys 1001 and 1002, so the next line sets the counter to 1002
    // and a favourite added later gets 1003.
    c.exec(QStringLiteral("INSERT INTO MenuFavoritos (IdFavorito, IdUsuario, IdTabla) SELECT 1001, 'demo', IdTabla FROM Menu WHERE IdMenu = 'BM04'"));
    c.exec(QStringLiteral("INSERT INTO MenuFavoritos (IdFavorito, IdUsuario, IdTabla) SELECT 1002, 'demo', IdTabla FROM Menu WHERE IdMenu = 'BR00'"));
    c.exec(QStringLiteral("UPDATE Correlativos SET Ultimo = 1002 WHERE Tabla = 'MenuFavoritos'"));
    c.exec(QStringLiteral("INSERT INTO Parametros (Parametro, Valor) VALUES ('LUGAR', 'Guatemala')"));

    // Chart of accounts, in the format #-#-##-###.
    struct A { const char* id; const char* name; char kind; const char* s; const char* c; const char* x; };
    // Kind G is a group and D a detail account. The last three flags say whether a line on the
    // account needs a branch, a cost centre or a section. The journal lines built below give those
    // dimensions where a flag is S.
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
        {"1103", "FONDOS EN TRANSITO", 'G', "N", "N", "N"},
        {kTransit, "Transferencias en Tránsito", 'D', "N", "N", "N"},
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
        {kExchangeDifference, "Diferencial Cambiario", 'D', "N", "N", "N"},
        {"5", "GASTOS", 'G', "N", "N", "N"},
        {"51", "GASTOS DE OPERACION", 'G', "N", "N", "N"},
        {"5101", "GASTOS GENERALES", 'G', "N", "N", "N"},
        {"5101001", "Comisiones Bancarias", 'D', "S", "S", "N"},
        {"5101002", "Sueldos y Salarios", 'D', "S", "S", "S"},
        {"5101003", "Servicios Públicos", 'D', "S", "S", "N"},
        {"5101004", "Papelería y Útiles", 'D', "S", "S", "S"},
    };
    // Each account is written with its kind as a one-letter text and its three dimension flags.
    for (const A& a : accounts)
        c.exec(QStringLiteral("INSERT INTO ContaCuentas (IdCuenta, Cuenta, TipoCuenta, Sucursal, CentroCosto, Seccion) VALUES (?, ?, ?, ?, ?, ?)"),
               {QString::fromLatin1(a.id), u8(a.name), QString(QChar::fromLatin1(a.kind)), QString::fromLatin1(a.s), QString::fromLatin1(a.c),
                QString::fromLatin1(a.x)});
    // transfers between the company's accounts pass through this account; between two currencies
    // the exchange difference goes to the other
    for (const auto& [parameter, ledger] : {std::pair{"CUENTA_TRANSITO", kTransit}, std::pair{"CUENTA_DIFERENCIAL", kExchangeDifference}})
        c.exec(c.sql().upsert(QStringLiteral("Parametros"), {QStringLiteral("Parametro")}, {QStringLiteral("Parametro"), QStringLiteral("Valor")}),
               {QString::fromLatin1(parameter), QString::fromLatin1(ledger)});

    // Branches, cost centres, sections.
    c.exec(QStringLiteral("INSERT INTO ContaSucursales (IdSucursal, Sucursal) VALUES ('01', 'Oficinas Centrales'), ('02', 'Sucursal Quetzaltenango'), ('03', 'Sucursal Puerto Barrios')"));
    // Cost centres are keyed by branch, so '100' exists under both '01' and '02'.
    c.exec(QStringLiteral("INSERT INTO ContaCentrosCosto (IdSucursal, IdCentroCosto, CentroCosto) VALUES "
                          "('01', '100', 'Administración'), ('01', '200', 'Ventas'), ('01', '300', 'Bodega'), "
                          "('02', '100', 'Administración'), ('02', '200', 'Ventas'), ('03', '200', 'Ventas'), ('03', '300', 'Bodega')"));
    // Sections are keyed by branch and cost centre, which lets 'A1' repeat in two branches.
    c.exec(QStringLiteral("INSERT INTO ContaSecciones (IdSucursal, IdCentroCosto, IdSeccion, Seccion) VALUES "
                          "('01', '100', 'A1', 'Contabilidad'), ('01', '100', 'A2', 'Tesorería'), ('01', '200', 'V1', 'Mayoreo'), "
                          "('01', '200', 'V2', 'Detalle'), ('01', '300', 'B1', 'Recepción'), ('02', '100', 'A1', 'Contabilidad'), "
                          "('02', '200', 'V1', 'Mayoreo'), ('03', '200', 'V1', 'Mayoreo'), ('03', '300', 'B1', 'Recepción')"));

    // Banks and accounts.
    c.exec(QStringLiteral("INSERT INTO Bancos (IdBanco, Banco, IdUsuarioCrea, FechaCrea) VALUES "
                          "('BIN', 'Banco Industrial del Norte', 'admin', ?), ('BPA', 'Banco del Pacífico', 'admin', ?), "
                          "('BDR', 'Banco de Desarrollo Rural', 'admin', ?), ('BCI', 'Banco de Crédito Internacional', 'admin', ?)"),
           {ts, ts, ts, ts});
    // Every account sends returned checks to 1102002 with a charge of 50, and carries its transfer
    // fee and signer.
    for (const Account& a : kAccounts)
        c.exec(QStringLiteral("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Enc_Transferencias, Comision_Transf, "
                              "IdCuentaCHR, CobroCHR, CuentaSAP, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1102002', ?, '', 'admin', ?)"),
               {a.id, QString::fromLatin1(a.bank), QString::fromLatin1(a.number), u8(a.name), QString::fromLatin1(a.currency),
                QString::fromLatin1(a.ledger), u8(a.who), money(a.fee), money(50), ts});
    // The counter is set to the highest key written, so new accounts continue from 6.
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosCuentas', 5)"));

    // Check print formats 1 to 6 (the fixed layouts, each at least as long as its layout prints),
    // and 14, placed for the check voucher (inches from the paper's edges, font size in points).
    struct F { int id; const char* name; double length; double xyf[6][3]; };
    // Each format has six placed fields (x and y in inches, then font size), written as parameters
    // 1 to 6.
    const F formats[] = {
        {1, "Cheque Banco Industrial del Norte", 7.0, {{1.0, 1.0, 10}, {6.2, 1.0, 10}, {1.0, 1.9, 9}, {1.0, 1.5, 10}, {2.0, 0.3, 8}, {6.2, 0.3, 10}}},
        {2, "Cheque Banco del Pacífico", 7.0, {{1.0, 1.0, 10}, {6.2, 1.0, 10}, {1.0, 1.9, 9}, {1.0, 1.5, 10}, {2.0, 0.3, 8}, {6.2, 0.3, 10}}},
        {3, "Cheque Banco de Desarrollo Rural", 7.25, {{1.0, 1.0, 10}, {6.2, 1.0, 10}, {1.0, 1.9, 9}, {1.0, 1.5, 10}, {2.0, 0.3, 8}, {6.2, 0.3, 10}}},
        {4, "Cheque Banco de Crédito Internacional", 7.25, {{1.0, 1.0, 10}, {6.2, 1.0, 10}, {1.0, 1.9, 9}, {1.0, 1.5, 10}, {2.0, 0.3, 8}, {6.2, 0.3, 10}}},
        {5, "Cheque Voucher Carta", 11.0, {{1.0, 1.0, 10}, {6.2, 1.0, 10}, {1.0, 1.9, 9}, {1.0, 1.5, 10}, {2.0, 0.3, 8}, {6.2, 0.3, 10}}},
        {6, "Cheque Continuo Genérico", 7.25, {{1.0, 1.0, 10}, {6.2, 1.0, 10}, {1.0, 1.9, 9}, {1.0, 1.5, 10}, {2.0, 0.3, 8}, {6.2, 0.3, 10}}},
        {14, "Cheque con Voucher (catálogo)", 11.0, {{3.5, 0.9, 10}, {6.6, 0.9, 11}, {1.0, 1.75, 9}, {1.2, 1.35, 10}, {1.0, 2.3, 8}, {6.6, 0.55, 10}}},
    };
    // One header row per format, then its six placed fields as parameters 1 to 6.
    for (const F& f : formats) {
        c.exec(QStringLiteral("INSERT INTO BancosFormatos (IdFormato, Descripcion, Largo, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, 'admin', ?)"),
               {f.id, u8(f.name), f.length, ts});
        for (int p = 0; p < 6; ++p)
            c.exec(QStringLiteral("INSERT INTO BancosFormatosDet (IdFormato, IdParametro, X, Y, F) VALUES (?, ?, ?, ?, ?)"),
                   {f.id, p + 1, f.xyf[p][0], f.xyf[p][1], f.xyf[p][2]});
    }
    // The counter is the highest key, 14, not the number of formats (7).
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosFormatos', 14)"));

    // Check-number ranges.
    c.exec(QStringLiteral("INSERT INTO BancosCorrelativos (IdTabla, IdBancoCuenta, Descripcion, Inicial, Final, Actual, IdFormato, Estado, IdUsuarioCrea, FechaCrea) VALUES "
                          "(1, 1, 'Chequera Q 2026', 1001, 2000, 1001, 1, 'A', 'admin', ?), "
                          "(2, 2, 'Chequera US$ 2026', 501, 1000, 501, 1, 'A', 'admin', ?), "
                          "(3, 3, 'Chequera Operaciones', 20001, 21000, 20001, 2, 'A', 'admin', ?), "
                          "(4, 1, 'Chequera Q 2025 (agotada)', 1, 1000, 1000, 1, 'I', 'admin', ?)"),
           {ts, ts, ts, ts});
    // Four ranges were written, so the counter continues from 5.
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosCorrelativos', 4)"));

    // Transaction types, all open to the demo user.
    struct T { int id; const char* code; const char* name; const char* kind; };
    // Each type's kind (C or D) agrees with credit() for the same id.
    const T types[] = {{DEP, "DEP", "Depósito", "C"}, {CHQ, "CHQ", "Cheque", "D"}, {NC, "NC", "Nota de Crédito", "C"},
                       {ND, "ND", "Nota de Débito", "D"}, {INT, "INT", "Intereses Ganados", "C"}, {COM, "COM", "Comisiones Bancarias", "D"}};
    for (const T& t : types) {
        c.exec(QStringLiteral("INSERT INTO BancosTransacciones (IdTipoTransaccion, Codigo, Descripcion, Tipo, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, 'admin', ?)"),
               {t.id, QString::fromLatin1(t.code), u8(t.name), QString::fromLatin1(t.kind), ts});
        // Every type is granted to demo and admin.
        c.exec(QStringLiteral("INSERT INTO BancosTransaccionesUsuarios (IdTipoTransaccion, IdUsuario) VALUES (?, 'demo'), (?, 'admin')"), {t.id, t.id});
    }
    // mlopez may use deposits only.
    c.exec(QStringLiteral("INSERT INTO BancosTransaccionesUsuarios (IdTipoTransaccion, IdUsuario) VALUES (1, 'mlopez')"));
    // The six types take keys 1 to 6, so new types continue from 7.
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosTransacciones', 6)"));
}

// Exchange rates of the last 125 days.
void Demo::rates()
{
    // 126 days (125 back to today), each with a USD and a EUR row, so rateId ends at 252.
    int rateId = 0;
    double usd = 7.75, eur = 8.40;
    // Runs from the oldest day to today, so each day's rates follow on from the day before.
    for (int d = 125; d >= 0; --d) {
        const QDate day = today_.addDays(-d);
        // A random walk: bounded(200) - 100 lies in -100..99, so USD moves by at most 0.001 a day
        // and EUR, divided by 50000, by at most 0.002.
        usd += (rng_.bounded(200) - 100) / 100000.0;
        eur += (rng_.bounded(200) - 100) / 50000.0;
        // The rounded value is the one both stored in usd_ and written, so the movements' rates
        // equal the table's.
        const double u = std::round(usd * 1e5) / 1e5;
        usd_[day] = u;
        // Each rate row is stamped at 08:00 of its day.
        const QString at = day.startOfDay().addSecs(8 * 3600).toString(Qt::ISODate);
        c_.exec(QStringLiteral("INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Fecha, Estado) VALUES (?, 'USD', ?, ?, 'admin', ?, 'Activa')"),
                {++rateId, day.toString(Qt::ISODate), u, at});
        c_.exec(QStringLiteral("INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Fecha, Estado) VALUES (?, 'EUR', ?, ?, 'admin', ?, 'Activa')"),
                {++rateId, day.toString(Qt::ISODate), std::round(eur * 1e5) / 1e5, at});
    }
    // The counter is set to the last rate key written.
    c_.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosTasas', ?)"), {rateId});
}

// ------------------------------------------------------------------ movements

// Four months of weekdays: deposits with their cash and checks, checks to suppliers, notes, interest
// and bank fees. Older ones are applied; in the last 30 days about one in four is still pending.
void Demo::movements()
{
    const char* payees[] = {"Distribuidora El Sol, S.A.", "Servicios Técnicos Maya", "Papelería La Estrella", "Transportes Rápidos del Sur",
                            "Empresa Eléctrica Municipal", "Importadora Centroamericana", "Consultores Asociados, S.C."};
    struct Expense { const char* ledger; const char* branch; const char* centre; const char* section; };
    const Expense expenses[] = {{"2101001", "01", "", ""}, {"5101003", "02", "100", ""}, {"5101004", "01", "100", "A2"},
                                {"2101002", "03", "", ""}, {"5101002", "01", "200", "V1"}};
    // each account opens with cash brought from the till
    for (int acc = 1; acc <= 5; ++acc) {
        // Opening deposits are dated 121 days back, before any other movement: 300000 in quetzales
        // or 40000 in dollars, credited to Caja General and applied 15 minutes after creation.
        const Account& a = account(acc);
        Movement m;
        m.type = DEP;
        m.account = acc;
        m.date = today_.addDays(-121);
        m.currency = QString::fromLatin1(a.currency);
        m.tasaConta = m.currency == u"USD" ? usdRate(m.date) : 1.0;
        m.cash = m.valor = m.total = money(m.currency == u"USD" ? 40000 : 300000);
        // Opening numbers are 100001 to 100005, one per account.
        m.number = 100000 + acc;
        m.remarks = QStringLiteral("Depósito de apertura desde Caja General");
        m.created = stampOn(m.date);
        m.applied = m.created.addSecs(900);
        otherLine(m, "1101001", m.valor);
        bankLine(m);
        add(std::move(m));
    }
    int usdDeposits = 0;
    // Days 120 to 1, skipping Saturday and Sunday (dayOfWeek 6 and 7).
    for (int day = 120; day >= 1; --day) {
        const QDate date = today_.addDays(-day);
        if (date.dayOfWeek() > 5)
            continue;
        for (int acc = 1; acc <= 5; ++acc) {
            // Each account has a one-in-three chance of no movement on a given day.
            if (rng_.bounded(3) == 0)
                continue;
            const Account& a = account(acc);
            const bool usdAccount = QLatin1String(a.currency) == QLatin1String("USD");
            // Picks 0 to 3 give a deposit and 4 to 6 a check. Accounts without checks fall through
            // to a credit note for 4 to 7. Pick 8 gives a debit note. Pick 9 gives interest on
            // days divisible by 30 and a fee otherwise.
            const int pick = rng_.bounded(10);
            int type;
            if (pick < 4)
                type = DEP;
            else if (pick < 7 && a.range != 0)
                type = CHQ;
            else if (pick < 8)
                type = NC;
            else if (pick < 9)
                type = ND;
            else
                type = day % 30 == 0 ? INT : COM;
            // Interest is about 40 to 139.67, a fee 15 to 54, and anything else 250 to 25249.99.
            // Dollar accounts divide by 7.7.
            double amount = type == INT ? 40 + rng_.bounded(300) / 3.0 : type == COM ? 15 + rng_.bounded(40) : 250 + rng_.bounded(2500000) / 100.0;
            if (usdAccount)
                amount = amount / 7.7;
            Movement m;
            m.type = type;
            m.account = acc;
            m.date = date;
            m.currency = QString::fromLatin1(a.currency);
            // now and then a customer deposits dollars into the quetzal account
            if (type == DEP && acc == 1 && ++usdDeposits % 6 == 0) {
                m.currency = QStringLiteral("USD");
                m.tasa = usdRate(date);
                amount = amount / 7.7;
            }
            m.tasaConta = m.currency == u"USD" ? usdRate(date) : 1.0;
            m.valor = cents(amount);
            // valor over 10000.0 gives units, which are converted and rounded to cents. For
            // example, 1000.00 dollars at 7.75 gives a total of 7750.00 quetzales.
            m.total = m.tasa == 1.0 ? m.valor : cents(double(m.valor) / 10000.0 * m.tasa);
            if (type == DEP) {
                // cash, checks of the same bank and checks of other banks (these are held in clearing)
                m.cash = cents(double(m.valor) / 10000.0 * (40 + rng_.bounded(30)) / 100.0);
                m.own = cents(double(m.valor) / 10000.0 * rng_.bounded(25) / 100.0);
                m.local = m.valor - m.cash - m.own;
            }
            if (type == CHQ) {
                // Checks take the account's next number and range, with one of the seven payees.
                m.number = nextCheck(acc);
                m.range = a.range;
                m.payee = u8(payees[rng_.bounded(7)]);
            } else {
                // Other types get 100000 plus seven times the coming key plus the account.
                m.number = 100000 + (movementId_ + 1) * 7 + acc;
            }
            m.remarks = type == DEP ? QStringLiteral("Depósito de cobros del día")
                      : type == CHQ ? QStringLiteral("Pago a ") + m.payee
                      : type == NC  ? QStringLiteral("Crédito por cobro electrónico")
                      : type == ND  ? QStringLiteral("Cargo por servicio de banca electrónica")
                      : type == INT ? QStringLiteral("Intereses del mes")
                                    : QStringLiteral("Comisión por manejo de cuenta");
            m.created = stampOn(date);
            // Anything older than 30 days is applied. Newer movements are pending with a chance of
            // one in four. The rng is drawn only for those newer ones, which keeps the random
            // sequence tied to this order.
            m.state = day > 30 || rng_.bounded(4) != 0 ? u'R' : u'P';
            if (m.state == u'R')
                m.applied = m.created.addSecs(600 + rng_.bounded(5 * 3600));
            m.nonNegotiable = false;
            if (type == DEP || type == NC) {
                // Deposits and credit notes of 5000 or more send 20 percent to sales and the rest
                // to customers. Smaller ones go wholly to customers, in branch 02 for account 3.
                if (m.valor >= money(5000)) {
                    const qint64 sales = cents(double(m.valor) / 10000.0 * 0.2);
                    otherLine(m, "1102001", m.valor - sales, "01");
                    otherLine(m, "4101001", sales, "01", "200");
                } else {
                    otherLine(m, "1102001", m.valor, acc == 3 ? "02" : "01");
                }
            } else if (type == INT) {
                otherLine(m, "4101002", m.valor);
            } else if (type == ND || type == COM) {
                otherLine(m, "5101001", m.valor, "01", "100");
            } else {
                // Checks pay one of five expense or supplier ledgers with the dimensions that
                // ledger needs.
                const Expense& e = expenses[rng_.bounded(5)];
                otherLine(m, e.ledger, m.valor, e.branch, e.centre, e.section);
            }
            bankLine(m);
            add(std::move(m));
        }
    }

    // pending ones that are sure to be there: a dollar deposit with cash and checks at a rate, ready
    // to apply, and a quetzal deposit whose entry still lacks its other side
    {
        // Its parts add up to 3881.25 dollars, and its balanced entry leaves it ready to apply.
        Movement m;
        m.type = DEP;
        m.account = 2;
        m.date = today_.addDays(-1);
        m.currency = QStringLiteral("USD");
        m.tasaConta = usdRate(m.date);
        m.cash = money(1250);
        m.own = money(480.5);
        m.local = money(2150.75);
        m.valor = m.total = m.cash + m.own + m.local;
        m.number = 555001;
        m.remarks = QStringLiteral("Depósito de cobros en dólares");
        m.created = stampOn(m.date);
        m.state = u'P';
        otherLine(m, "1102001", m.valor, "01");
        bankLine(m);
        add(std::move(m));
    }
    {
        // Only the bank line is added, so this entry has a debit and no credit.
        Movement m;
        m.type = DEP;
        m.account = 1;
        m.date = today_.addDays(-1);
        m.currency = QStringLiteral("GTQ");
        m.cash = money(8500);
        m.own = money(3200);
        m.valor = m.total = m.cash + m.own;
        m.number = 555002;
        m.remarks = QStringLiteral("Depósito de la sucursal Quetzaltenango (falta completar la partida)");
        m.created = stampOn(m.date);
        m.state = u'P';
        bankLine(m);
        add(std::move(m));
    }
}

// A few applied movements were voided later: one in the last days, older ones too.
void Demo::voids()
{
    // Ranges of age in days. For each one, the first applied check or deposit in movements_ order
    // is voided, at most one per range.
    const int windows[][2] = {{3, 20}, {35, 60}, {70, 110}};
    for (const auto& w : windows) {
        // Movements from movements() were added oldest first, so the first match is the oldest in
        // the range. The openings, at 121 days, fall outside every range.
        for (Movement& m : movements_) {
            const qint64 age = m.date.daysTo(today_);
            if (m.state == u'R' && age >= w[0] && age <= w[1] && (m.type == CHQ || m.type == DEP)) {
                m.state = u'A';
                // Voided one day after it was applied.
                m.voided = m.applied.addDays(1);
                m.remarks += QStringLiteral(" (anulado: error en el documento)");
                break;
            }
        }
    }
}

// One transfer by notes (quetzals to dollars) and one by check (quetzals to the other bank's
// dollar account): two applied legs each, linked to each other, through the transit account. As the
// transfer call books them: the quetzal leg carries on the transit account what the dollar leg
// carries there at its accounting rate, and the rest on the exchange-difference account, so the
// transit account nets to zero.
void Demo::transfers()
{
    // Uses the dollar leg to rebalance the quetzal leg after leg() has built both. At rate 7.75,
    // 15500 quetzales buy 2000.00 dollars, which carry back as exactly 15500, so no difference
    // line is added.
    auto exchangeDifference = [](Movement& quetzals, const Movement& dollars) {
        // Thanks to bankLine's insert at the front, the last line is the transit line that leg()
        // added.
        Line& transit = quetzals.lines.back(); // after the bank side
        // Dollar ten-thousandths times the rate give quetzal ten-thousandths, rounded to the
        // nearest whole one.
        const qint64 carried = std::llround(double(dollars.valor) * dollars.tasaConta);
        const qint64 difference = quetzals.valor - carried;
        (credit(quetzals.type) ? transit.haber : transit.debe) = carried;
        if (difference == 0)
            return;
        Line l;
        l.account = QString::fromLatin1(kExchangeDifference);
        // on the transit side when the quetzals were worth more than the dollars, else on the bank side
        (credit(quetzals.type) == (difference > 0) ? l.haber : l.debe) = std::abs(difference);
        quetzals.lines.push_back(l);
    };
    // Both transfers happen five days back at that day's rate.
    const QDate date = today_.addDays(-5);
    const double rate = usdRate(date);
    // Both legs are applied at once, carry the other account's text as payee and book valor
    // against transit.
    auto leg = [&](int type, int acc, qint64 number, qint64 valor, int other) {
        Movement m;
        m.type = type;
        m.account = acc;
        m.number = number;
        m.date = date;
        m.currency = QString::fromLatin1(account(acc).currency);
        m.tasaConta = m.currency == u"USD" ? rate : 1.0;
        m.valor = m.total = valor;
        m.payee = accountText(other);
        m.created = stampOn(date);
        m.applied = m.created;
        m.state = u'R';
        otherLine(m, kTransit, valor);
        bankLine(m);
        return m;
    };
    {
        // The first transfer: a debit note on account 1 and a credit note on account 2, both
        // numbered 880001.
        const qint64 gtq = money(15500);
        Movement out = leg(ND, 1, 880001, gtq, 2);
        Movement in = leg(NC, 2, 880001, cents(15500 / rate), 1);
        exchangeDifference(out, in);
        out.remarks = in.remarks = QStringLiteral("Traslado de fondos para pagos al exterior");
        const size_t o = add(std::move(out));
        link(o, add(std::move(in)));
    }
    {
        // The second transfer: a check from range 1 payable to the company itself and marked
        // non-negotiable, deposited into account 5 under the same number.
        const qint64 check = nextCheck(1);
        Movement out = leg(CHQ, 1, check, money(38750), 5);
        out.payee = companyName_;
        out.range = 1;
        out.nonNegotiable = true;
        Movement in = leg(DEP, 5, check, cents(38750 / rate), 1);
        exchangeDifference(out, in);
        // The whole deposit counts as checks of other banks, and "M" is stored as its Deposito.
        in.local = in.valor;
        in.deposit = QStringLiteral("M");
        out.remarks = in.remarks = QStringLiteral("Traslado de fondos a la cuenta en dólares del Banco del Pacífico");
        // The outgoing leg is added first, so the incoming leg gets the next key. The legs are
        // linked by index.
        const size_t o = add(std::move(out));
        link(o, add(std::move(in)));
    }
}

// The check the print format editor prints as its sample: movement 63534.
void Demo::sampleCheck()
{
    // A check on account 1 two days back with the next number of range 1, applied half an hour
    // after creation.
    Movement m;
    m.type = CHQ;
    m.account = 1;
    m.number = nextCheck(1);
    m.range = 1;
    m.date = today_.addDays(-2);
    m.currency = QStringLiteral("GTQ");
    m.valor = m.total = money(12345.67);
    m.payee = QStringLiteral("Servicios Técnicos Maya");
    m.remarks = QStringLiteral("Mantenimiento de equipo de cómputo, factura No. 4521");
    m.nonNegotiable = true;
    m.created = stampOn(m.date);
    m.applied = m.created.addSecs(1800);
    // The two expense lines, 7000 and 5345.67 in two branches, add up to the check's 12345.67.
    otherLine(m, "5101003", money(7000), "01", "100");
    otherLine(m, "5101003", money(5345.67), "02", "100");
    bankLine(m);
    // Set just before add(), so this check gets key 63534 and any movement added later continues
    // from 63535.
    movementId_ = 63533;
    add(std::move(m));
}

// Checks of other banks in recent deposits are held until they clear: pending reservations on
// both currencies, and one released.
void Demo::reservations()
{
    // The walk goes newest first, so the most recent eligible deposits are held: at most three in
    // quetzales and two in dollars within 25 days, plus one released hold older than 30 days. Ages
    // 26 to 30 get none.
    int gtq = 0, usd = 0, released = 0;
    for (auto it = movements_.rbegin(); it != movements_.rend(); ++it) {
        Movement& m = *it;
        // Only applied deposits in the account's own currency that carry other-bank checks and are
        // not transfer legs can be held. Voided deposits (state A) are left out.
        if (m.type != DEP || m.state != u'R' || m.local <= 0 || m.currency != QLatin1String(account(m.account).currency) || m.related.isValid())
            continue;
        const bool dollars = m.currency == u"USD";
        const qint64 age = m.date.daysTo(today_);
        if (age <= 25 && (dollars ? usd < 2 : gtq < 3)) {
            ++(dollars ? usd : gtq);
            reservations_.push_back({m.id, m.local, m.applied, QDateTime()});
        } else if (age > 30 && released == 0) {
            ++released;
            // The hold was taken when the deposit was applied and released two days later.
            reservations_.push_back({m.id, m.local, m.applied, m.applied.addDays(2)});
        }
    }
}

// Reconciliations of the last three months of every account: the two older ones closed with
// their marks, last month's open with some of its movements marked. Outstanding checks and
// deposits in transit are carried into the next month. The dollar account of Banco del Pacífico
// waits for last month's to be created by the user.
constexpr int kAccountToReconcile = 5;

void Demo::reconciliations()
{
    // The first of the current month. Reconciliations run for the three months before it.
    const QDate thisMonth(today_.year(), today_.month(), 1);
    qint64 id = 0;
    // Keys run on across accounts: accounts 1 to 4 take three each and account 5 two, so there are
    // 14.
    for (int acc = 1; acc <= 5; ++acc) {
        qint64 statement = 0;
        // statement is set before this loop, so each month adds to the balance the earlier months
        // left.
        for (int back = 3; back >= (acc == kAccountToReconcile ? 2 : 1); --back) {
            const QDate first = thisMonth.addMonths(-back);
            const QDate last = first.addMonths(1).addDays(-1);
            const bool open = back == 1;
            const qint64 rec = ++id;
            // Candidates are this account's applied movements not yet marked and dated up to month
            // end. Documents left out of an earlier month are therefore offered again in the next
            // one.
            for (Movement& m : movements_) {
                if (m.account != acc || m.state != u'R' || m.reconciliation != 0 || m.date > last)
                    continue;
                const qint64 toEnd = m.date.daysTo(last);
                bool mark = true;
                if (back == 3)
                    mark = !(m.type == CHQ && toEnd < 6);         // checks not yet cashed
                else if (back == 2)
                    mark = !(credit(m.type) && toEnd < 3);        // deposits in transit
                else
                    mark = m.date < first || m.id % 2 == 0;       // the user is half way through
                if (!mark)
                    continue;
                m.reconciliation = rec;
                // The bank shows it a day later, but never after the month's last day.
                m.bankDate = std::min(m.date.addDays(1), last);
                // Credits raise the statement balance and debits lower it.
                statement += credit(m.type) ? m.total : -m.total;
            }
            if (open)
                statement += keepOutstanding(acc, rec, first, last);
            // Stored as a period such as 03-2025.
            reconciliations_.push_back({rec, acc, first.toString(QStringLiteral("MM-yyyy")), statement, open});
        }
    }
}

// Whatever the calendar gave the month, the open reconciliation shows outstanding documents of two
// kinds (a deposit in transit and a debit not yet on the statement) beside marked ones: where the
// month has no such movement one is added, where all of a kind were marked the latest goes back.
// Answers what the statement balance changes by.
qint64 Demo::keepOutstanding(int acc, qint64 rec, const QDate& first, const QDate& last)
{
    // The debit kept outstanding is a check where the account writes checks and a debit note
    // otherwise.
    const int debitType = account(acc).range != 0 ? CHQ : ND;
    qint64 change = 0;
    auto inMonth = [&](const Movement& m) { return m.account == acc && m.state == u'R' && m.date >= first && m.date <= last; };
    // Handles deposits first, then the debit kind. Transfer legs are never counted.
    for (const int type : {int(DEP), debitType}) {
        bool outstanding = false;
        Movement* latestMarked = nullptr;
        for (Movement& m : movements_) {
            if (!inMonth(m) || m.type != type || m.related.isValid())
                continue;
            // One unmarked movement of the kind is enough to show it as outstanding.
            if (m.reconciliation == 0)
                outstanding = true;
            else if (m.reconciliation == rec)
                latestMarked = &m;
        }
        if (outstanding)
            continue;
        if (latestMarked) {
            // Unmarking it takes its effect back out: a deposit lowers the change by its total and
            // a debit raises it.
            latestMarked->reconciliation = 0;
            change -= credit(type) ? latestMarked->total : -latestMarked->total;
            continue;
        }
        // When the month has none of that kind, an unmarked one is added on the 10th for deposits
        // or the 20th for debits. The statement does not change.
        add(outstandingMovement(type, acc, type == DEP ? first.addDays(9) : first.addDays(19)));
    }
    // and one marked movement at least, so the worksheet shows both colours
    bool marked = false;
    // Any movement of the account marked into this reconciliation counts, whatever its date.
    for (const Movement& m : movements_)
        marked = marked || (m.account == acc && m.reconciliation == rec);
    if (!marked) {
        // Failing that, a cash deposit on the 5th is added, marked with a bank date the next day,
        // and its total raises the statement.
        Movement m = outstandingMovement(DEP, acc, first.addDays(4));
        m.reconciliation = rec;
        m.bankDate = m.date.addDays(1);
        change += m.total;
        add(std::move(m));
    }
    return change;
}

// An applied movement of the account in its own currency, made for the reconciliation above.
Movement Demo::outstandingMovement(int type, int acc, const QDate& date)
{
    // The amount is fixed at 845.50 in dollars or 6540.25 in quetzales. The state keeps Movement's
    // default, applied, and the applied stamp is set 15 minutes after creation.
    const Account& a = account(acc);
    Movement m;
    m.type = type;
    m.account = acc;
    m.date = date;
    m.currency = QString::fromLatin1(a.currency);
    m.tasaConta = m.currency == u"USD" ? usdRate(date) : 1.0;
    m.valor = m.total = money(m.currency == u"USD" ? 845.5 : 6540.25);
    if (type == CHQ) {
        // A check still takes the next number of the range, so write() counts it in Actual.
        m.number = nextCheck(acc);
        m.range = a.range;
        m.payee = QStringLiteral("Papelería La Estrella");
        m.remarks = QStringLiteral("Pago a ") + m.payee;
    } else {
        // A base of 200000 keeps these numbers apart from the 100000-based numbers of movements().
        m.number = 200000 + (movementId_ + 1) * 7 + acc;
        m.remarks = type == DEP ? QStringLiteral("Depósito de cobros del día") : QStringLiteral("Cargo por servicio de banca electrónica");
    }
    if (type == DEP)
        m.cash = m.valor;
    m.created = stampOn(date);
    m.applied = m.created.addSecs(900);
    // Counterparts: customers for a deposit, bank fees for a debit note, suppliers for a check,
    // each with the dimensions its ledger needs.
    if (type == DEP)
        otherLine(m, "1102001", m.valor, "01");
    else if (type == ND)
        otherLine(m, "5101001", m.valor, "01", "100");
    else
        otherLine(m, "2101001", m.valor, "01");
    bankLine(m);
    return m;
}

void Demo::write()
{
    Ctx& c = c_;
    // Reconciliations are written first, with their running statement as SaldoInicial.
    for (const auto& r : reconciliations_)
        c.exec(QStringLiteral("INSERT INTO BancosConciliaciones (IdConciliacion, IdBancoCuenta, Periodo, SaldoInicial, Estado, IdUsuarioCrea, FechaCrea, "
                              "IdUsuarioModifica, FechaModifica) VALUES (?, ?, ?, ?, ?, 'demo', ?, 'demo', ?)"),
               {r.id, r.account, r.period, r.statement, r.open ? QStringLiteral("A") : QStringLiteral("C"), created_, created_});
    // Their keys run 1 to n, so the count is also the highest key.
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosConciliaciones', ?)"), {qint64(reconciliations_.size())});

    // Journal line keys run across all movements.
    qint64 lineId = 0;
    for (const Movement& m : movements_) {
        const QString state(m.state);
        // TipoConcilia is always 1. The voiding and applying user and stamp are written only when
        // set, so pending movements carry neither.
        c.exec(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, "
                              "vEfectivo, vChequePropio, vChequeOtrosLocal, vChequeOtrosExt, Valor, Total, Observaciones, NombreChequeCuenta, Estado, "
                              "TipoConcilia, IdCorrelativo, IdMovimientoRel, Conciliado, IdConciliacion, IdUsuarioCrea, FechaCrea, IdUsuarioModifica, "
                              "FechaModifica, IdUsuarioAnula, FechaAnula, NoNegociable, IdUsuarioAplica, FechaAplica, Deposito) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 'demo', ?, 'demo', ?, ?, ?, ?, ?, ?, ?)"),
               {m.id, m.type, m.account, m.number, m.date, m.currency, m.tasa, m.tasaConta, m.cash, m.own, m.local, m.foreign, m.valor, m.total,
                m.remarks, orNull(m.payee), state, m.range, m.related, m.reconciliation ? QStringLiteral("S") : QStringLiteral("N"),
                m.reconciliation ? QVariant(m.reconciliation) : QVariant(), m.created, m.created,
                m.voided.isValid() ? QVariant(QStringLiteral("demo")) : QVariant(), m.voided.isValid() ? QVariant(m.voided) : QVariant(),
                m.nonNegotiable ? QStringLiteral("S") : QStringLiteral("N"), m.applied.isValid() ? QVariant(QStringLiteral("demo")) : QVariant(),
                m.applied.isValid() ? QVariant(m.applied) : QVariant(), orNull(m.deposit)});
        // Empty dimensions are stored as NULL.
        for (const Line& l : m.lines)
            c.exec(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, IdSucursal, IdCentroCosto, IdSeccion, Debe, Haber, "
                                  "Automatica) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {++lineId, m.id, l.account, orNull(l.branch), orNull(l.centre), orNull(l.section), l.debe, l.haber,
                    l.automatic ? QStringLiteral("S") : QStringLiteral("N")});
        // Each check records its number as used in its range.
        if (m.type == CHQ && !m.range.isNull())
            c.exec(QStringLiteral("INSERT INTO BancosCorrelativosUsados (IdCorrelativo, Numero) VALUES (?, ?)"), {m.range, m.number});
        // The mark is stamped three days after the movement was applied.
        if (m.reconciliation)
            c.exec(QStringLiteral("INSERT INTO BancosConciliacionesDet (IdConciliacion, IdMovimiento, FechaBanco, IdUsuario, Fecha) VALUES (?, ?, ?, 'demo', ?)"),
                   {m.reconciliation, m.id, m.bankDate, m.applied.addDays(3)});
    }
    // Each range's Actual becomes the next unused number. If account 1 wrote checks 1001 to 1040,
    // Actual becomes 1041.
    for (const auto& [acc, next] : checks_)
        c.exec(QStringLiteral("UPDATE BancosCorrelativos SET Actual = ? WHERE IdTabla = ?"), {next, account(acc).range});
    // The counters are set to the highest movement key, after sampleCheck's jump, and the number
    // of journal lines.
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosMovimientos', ?), ('BancosMovimientosDiario', ?)"),
           {movementId_, lineId});

    // Reservation keys start at 1, and the counter is set to the last one written.
    qint64 reservation = 0;
    for (const auto& r : reservations_)
        c.exec(QStringLiteral("INSERT INTO BancosReservas (IdReserva, IdMovimiento, Monto, Estado, IdUsuario, Fecha, IdUsuarioLibera, FechaLibera) "
                              "VALUES (?, ?, ?, ?, 'demo', ?, ?, ?)"),
               {++reservation, r.movement, r.amount, r.released.isValid() ? QStringLiteral("L") : QStringLiteral("R"), r.held,
                r.released.isValid() ? QVariant(QStringLiteral("demo")) : QVariant(), r.released.isValid() ? QVariant(r.released) : QVariant()});
    c.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('BancosReservas', ?)"), {reservation});
}

// Customer receipts waiting for a deposit, and one settled by the latest quetzal deposit.
void Demo::receipts()
{
    const char* customers[] = {"Distribuidora El Sol, S.A.", "Ferretería San Miguel", "Abarrotes La Bendición", "Farmacia Santa Lucía",
                               "Comercial El Progreso", "Librería Cervantes", "Supermercado La Economía"};
    // The last applied quetzal deposit on account 1 that is not a transfer leg. Nothing is added
    // to movements_ after this, so the pointer stays valid.
    const Movement* settles = nullptr;
    for (const Movement& m : movements_)
        if (m.type == DEP && m.state == u'R' && m.account == 1 && m.currency == u"GTQ" && !m.related.isValid())
            settles = &m;
    // Twelve receipts numbered 5001 to 5012. Customers and their codes cycle through seven, so
    // receipt 8 is C0001 again.
    for (int i = 1; i <= 12; ++i) {
        // Receipt 1 is settled if such a deposit exists. It takes the deposit's total and key, is
        // dated the day before it and settled at its applied stamp.
        const bool settled = i == 1 && settles;
        // The others are pending, dated i days back, for 500 + 137.25·i. Receipt 2, for example,
        // is for 774.50.
        c_.exec(QStringLiteral("INSERT INTO CobrosRecibos (IdRecibo, Numero, Cliente, Fecha, IdMoneda, Monto, IdMovimiento, Estado, CxC_Transaccion, "
                               "IdCliente, IdUsuarioLiquida, FechaLiquida) VALUES (?, ?, ?, ?, 'GTQ', ?, ?, ?, 'RC', ?, ?, ?)"),
                {i, 5000 + i, u8(customers[(i - 1) % 7]), settled ? settles->date.addDays(-1) : today_.addDays(-i),
                 settled ? settles->total : money(500 + i * 137.25), settled ? QVariant(settles->id) : QVariant(),
                 settled ? QStringLiteral("L") : QStringLiteral("P"), QStringLiteral("C%1").arg((i - 1) % 7 + 1, 4, 10, QChar(u'0')),
                 settled ? QVariant(QStringLiteral("demo")) : QVariant(), settled ? QVariant(settles->applied) : QVariant()});
    }
    // Twelve receipts, so the counter is set to 12.
    c_.exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES ('CobrosRecibos', 12)"));
}

} // namespace

// Builds the demo for the given today and writes all of it through c.
void seedDemo(Ctx& c, const QDate& today) { Demo(c, today).run(); }

} // namespace cdb
