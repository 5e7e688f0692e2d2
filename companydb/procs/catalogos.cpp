// Bank catalogues: banks, bank accounts, check-number ranges and their numbering, print formats.
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

namespace cdb {

namespace {

// The audit columns that oneBank lists between the bank's name and its Version. The writers here
// fill only half of them: an insert sets the creating user and date, an update the modifying ones.
const QString kAudit = QStringLiteral("IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica");

// A text parameter without its surrounding blanks; empty is an empty text, never null.
QString trimmed(Ctx& c, QStringView name)
{
    // Text is the required reader, so a missing parameter fails the call here. Trimming can give a
    // null string; the next line turns that into an empty one, so callers can test isEmpty and
    // bind a real empty text.
    const QString t = c.text(name).trimmed();
    return t.isNull() ? QStringLiteral("") : t;
}

// Expects a COUNT(*) statement; any positive count is true. A null answer reads 0 through
// toLongLong, so it is false.
bool exists(Ctx& c, const QString& sql, const QVariantList& binds) { return c.scalar(sql, binds).toLongLong() > 0; }

// A ledger account code given for an account: empty is no account; otherwise it must be a detail account.
// Returns the refusal text, or "" when it is acceptable.
QString checkLedger(Ctx& c, const QString& code, const QString& what)
{
    if (code.isEmpty())
        return QString();
    // Only an active ledger account is found. An unknown code and an inactive one both give a null
    // answer and the same "no existe" text; a found one must have TipoCuenta 'D', so a code whose
    // kind is any other letter gets "no es una cuenta de detalle".
    const QVariant kind = c.scalar(QStringLiteral("SELECT TipoCuenta FROM ContaCuentas WHERE IdCuenta = ? AND Activa = 'S'"), {code});
    if (kind.isNull())
        return QStringLiteral("La cuenta contable %1 (%2) no existe.").arg(code, what);
    if (kind.toString() != u"D")
        return QStringLiteral("La cuenta contable %1 (%2) no es una cuenta de detalle.").arg(code, what);
    return QString();
}

// An empty ledger code is stored as NULL, so the account has no ledger account; oneAccount's LEFT
// JOINs then answer a null account name instead of dropping the row.
QVariant orNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// ------------------------------------------------------------------ banks

Result listBanks(Ctx& c)
{
    // Needs no parameters; the window shows IdBanco under the name Codigo.
    return c.query(QStringLiteral("SELECT IdBanco AS Codigo, Banco FROM Bancos ORDER BY IdBanco"));
}

Result oneBank(Ctx& c)
{
    // Answers no rows for an unknown code. Version goes to the editor, which sends it back as
    // @Version when it saves through changeBank.
    return c.query(QStringLiteral("SELECT IdBanco AS Codigo, Banco, ") + kAudit + QStringLiteral(", Version FROM Bancos WHERE IdBanco = ?"),
                   {c.text(u"IdBanco")});
}

// Shared by newBank and changeBank; "" means the name may be written. A name of only blanks is
// refused, and the 50-character limit counts the untrimmed text in UTF-16 units.
QString checkBankName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("El nombre del banco es obligatorio.");
    if (name.size() > 50)
        return QStringLiteral("El nombre del banco no puede tener más de 50 caracteres.");
    return QString();
}

// The checks run in a fixed order and the first one that fails answers its text: blank code, code
// too long, code taken, then the name. The code is stored as given, untrimmed, so " AB" passes the
// length check at three characters.
Result newBank(Ctx& c)
{
    const QString code = c.text(u"IdBanco");
    const QString name = c.text(u"Banco");
    const QString user = c.text(u"IdUsuario");
    if (code.trimmed().isEmpty())
        return textStatus(QStringLiteral("El código del banco es obligatorio."));
    if (code.size() > 3)
        return textStatus(QStringLiteral("El código del banco no puede tener más de 3 caracteres."));
    // The duplicate test ignores case, so "abc" is refused when "ABC" exists, although the code
    // itself is stored as typed.
    if (exists(c, QStringLiteral("SELECT COUNT(*) FROM Bancos WHERE UPPER(IdBanco) = UPPER(?)"), {code}))
        return textStatus(QStringLiteral("Ya existe un banco con el código \"%1\".").arg(code));
    if (const QString e = checkBankName(name); !e.isEmpty())
        return textStatus(e);
    c.exec(QStringLiteral("INSERT INTO Bancos (IdBanco, Banco, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?)"), {code, name, user, Ctx::now()});
    // Comes after the insert and only on success, so the answer carries version 1 only when the
    // bank was written.
    c.creates(versioned::kBank, code);
    return textStatus(QString());
}

Result changeBank(Ctx& c)
{
    const QString code = c.text(u"IdBanco");
    const QString name = c.text(u"Banco");
    const QString user = c.text(u"IdUsuario");
    // Called before any other check, as Ctx::changes requires; an unknown bank is left to the
    // refusal that follows, which matches the code exactly rather than ignoring case.
    c.changes(versioned::kBank, code);
    if (!exists(c, QStringLiteral("SELECT COUNT(*) FROM Bancos WHERE IdBanco = ?"), {code}))
        return textStatus(QStringLiteral("El banco con código \"%1\" no existe.").arg(code));
    if (const QString e = checkBankName(name); !e.isEmpty())
        return textStatus(e);
    c.exec(QStringLiteral("UPDATE Bancos SET Banco = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE IdBanco = ?"),
           {name, user, Ctx::now(), code});
    return textStatus(QString());
}

// ------------------------------------------------------------------ bank accounts

Result listAccounts(Ctx& c)
{
    // The inner join with Monedas keeps out any account whose currency has no row there.
    return c.query(QStringLiteral("SELECT a.IdTabla, a.Cuenta, a.NombreCuenta AS Nombre, m.Descripcion AS Moneda "
                                  "FROM BancosCuentas a JOIN Monedas m ON m.IdMoneda = a.IdMoneda "
                                  "WHERE a.IdBanco = ? ORDER BY a.IdTabla"),
                   {c.text(u"IdBanco")});
}

Result oneAccount(Ctx& c)
{
    // Both joins to ContaCuentas are LEFT joins, so an account without a ledger account or a
    // rejected-checks account still appears, with null CuentaConta or CuentaCHR. Answers no rows
    // for an unknown IdTabla.
    return c.query(QStringLiteral("SELECT a.Cuenta, a.NombreCuenta AS Nombre_Cuenta, a.IdMoneda, m.Descripcion, a.IdCuenta, "
                                  "k.Cuenta AS CuentaConta, a.Enc_Transferencias, a.Comision_Transf, "
                                  "a.IdCuentaCHR, r.Cuenta AS CuentaCHR, a.CobroCHR, "
                                  "a.IdUsuarioCrea, a.FechaCrea, a.IdUsuarioModifica, a.FechaModifica, a.CuentaSAP, a.Version "
                                  "FROM BancosCuentas a JOIN Monedas m ON m.IdMoneda = a.IdMoneda "
                                  "LEFT JOIN ContaCuentas k ON k.IdCuenta = a.IdCuenta "
                                  "LEFT JOIN ContaCuentas r ON r.IdCuenta = a.IdCuentaCHR "
                                  "WHERE a.IdTabla = ?"),
                   {c.integer(u"IdTabla")});
}

// The values of one account as the call sends them; fee and charge are whole ten-thousandths read
// by money.
struct AccountValues {
    QString bank, number, currency, person, ledger, name, user, ledgerChr, sap;
    qint64 fee = 0, charge = 0;
};

// Every parameter is read before any check, so a missing or malformed one fails the call before
// changeAccount reaches its version step. The bank code, person and name keep their blanks;
// number, currency, ledger codes and SAP account are trimmed.
AccountValues readAccount(Ctx& c)
{
    AccountValues v;
    v.bank = c.text(u"IdBanco");
    v.number = trimmed(c, u"Cuenta");
    v.currency = trimmed(c, u"IdMoneda");
    v.person = c.text(u"Transferencias");
    v.fee = c.money(u"Comision");
    v.ledger = trimmed(c, u"IdCuenta");
    v.name = c.text(u"NombreCuenta");
    // Keeps the name an empty text rather than null, like trimmed does for the others.
    if (v.name.isNull())
        v.name = QStringLiteral("");
    v.user = c.text(u"IdUsuario");
    v.charge = c.money(u"CobroCHR");
    v.ledgerChr = trimmed(c, u"IdCuentaCHR");
    v.sap = trimmed(c, u"CuentaSAP");
    return v;
}

// The rules every account obeys, new or changed. "" when it may be written. A company that keeps
// its ledger in SAP (parameter "SAP" = "S") requires only the currency: the account's number, name
// and ledger accounts may be left as they come.
QString checkAccount(Ctx& c, const AccountValues& v)
{
    // Read on every call; with no 'SAP' row the answer is null, reads "", and the company counts
    // as not using SAP.
    const bool sap = c.scalar(QStringLiteral("SELECT Valor FROM Parametros WHERE Parametro = 'SAP'")).toString() == u"S";
    if (!exists(c, QStringLiteral("SELECT COUNT(*) FROM Bancos WHERE IdBanco = ?"), {v.bank}))
        return QStringLiteral("El banco con código \"%1\" no existe.").arg(v.bank);
    // Under SAP only the blank number is allowed; the 20-character limit still applies to any
    // number given.
    if (v.number.isEmpty() && !sap)
        return QStringLiteral("El número de cuenta es obligatorio.");
    if (v.number.size() > 20)
        return QStringLiteral("El número de cuenta no puede tener más de 20 caracteres.");
    if (v.name.trimmed().isEmpty() && !sap)
        return QStringLiteral("El nombre de la cuenta es obligatorio.");
    if (v.name.size() > 100)
        return QStringLiteral("El nombre de la cuenta no puede tener más de 100 caracteres.");
    // The currency must exist and be active in every case, SAP or not.
    if (!exists(c, QStringLiteral("SELECT COUNT(*) FROM Monedas WHERE IdMoneda = ? AND Activa = 'S'"), {v.currency}))
        return QStringLiteral("La moneda \"%1\" no existe.").arg(v.currency);
    // Under SAP the ledger codes are stored without being looked up.
    if (!sap) {
        if (const QString e = checkLedger(c, v.ledger, QStringLiteral("cuenta del banco")); !e.isEmpty())
            return e;
        if (const QString e = checkLedger(c, v.ledgerChr, QStringLiteral("cheques rechazados")); !e.isEmpty())
            return e;
    }
    // Zero is allowed for the fee and the charge; only negatives are refused.
    if (v.fee < 0)
        return QStringLiteral("La comisión por transferencia no puede ser negativa.");
    if (v.charge < 0)
        return QStringLiteral("El cobro por cheque rechazado no puede ser negativo.");
    if (v.person.size() > 50)
        return QStringLiteral("El encargado de transferencias no puede tener más de 50 caracteres.");
    // An empty SAP account passes both tests; otherwise it must be at most 15 characters, all of
    // them ASCII digits.
    if (v.sap.size() > 15)
        return QStringLiteral("La cuenta SAP no puede tener más de 15 dígitos.");
    for (QChar ch : v.sap)
        if (ch < u'0' || ch > u'9')
            return QStringLiteral("La cuenta SAP sólo puede contener dígitos.");
    return QString();
}

Result newAccount(Ctx& c)
{
    const AccountValues v = readAccount(c);
    if (const QString e = checkAccount(c, v); !e.isEmpty())
        return textStatus(e);
    // Compared without regard to case within the same bank. Under SAP two numberless accounts
    // collide too: a second empty number in the same bank is refused.
    if (exists(c, QStringLiteral("SELECT COUNT(*) FROM BancosCuentas WHERE IdBanco = ? AND UPPER(Cuenta) = UPPER(?)"), {v.bank, v.number}))
        return textStatus(QStringLiteral("La cuenta \"%1\" ya existe en este banco.").arg(v.number));
    // The id is taken inside the call's transaction and used for both the insert and the version
    // answer.
    const qint64 id = c.nextId(QStringLiteral("BancosCuentas"));
    c.exec(QStringLiteral("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Enc_Transferencias, "
                          "Comision_Transf, IdCuentaCHR, CobroCHR, CuentaSAP, IdUsuarioCrea, FechaCrea) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {id, v.bank, v.number, v.name, v.currency, orNull(v.ledger), v.person, v.fee,
            orNull(v.ledgerChr), v.charge, v.sap, v.user, Ctx::now()});
    c.creates(versioned::kAccount, id);
    return textStatus(QString());
}

Result changeAccount(Ctx& c)
{
    // Read before readAccount and before changes, so a missing IdTabla fails the call before
    // anything is checked or versioned.
    const qint64 id = c.integer(u"IdTabla");
    const AccountValues v = readAccount(c);
    c.changes(versioned::kAccount, id);
    const Result old = c.query(QStringLiteral("SELECT IdBanco, Cuenta FROM BancosCuentas WHERE IdTabla = ?"), {id});
    if (old.empty())
        return textStatus(QStringLiteral("La cuenta bancaria %1 no existe.").arg(id));
    // Bank and number are compared exactly as stored, so even a change of letter case in the
    // number is refused; the update below never writes IdBanco or Cuenta.
    if (old.rows.front()[0].toString() != v.bank)
        return textStatus(QStringLiteral("La cuenta no pertenece al banco \"%1\".").arg(v.bank));
    if (old.rows.front()[1].toString() != v.number)
        return textStatus(QStringLiteral("El número de una cuenta existente no se puede cambiar."));
    if (const QString e = checkAccount(c, v); !e.isEmpty())
        return textStatus(e);
    // The stored currency is read again here. A change is refused once any movement uses the
    // account: GTQ to USD with one movement is refused, while keeping GTQ always passes this test.
    if (v.currency != c.scalar(QStringLiteral("SELECT IdMoneda FROM BancosCuentas WHERE IdTabla = ?"), {id}).toString()
        && exists(c, QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdBancoCuenta = ?"), {id}))
        return textStatus(QStringLiteral("No se puede cambiar la moneda: la cuenta ya tiene movimientos."));
    c.exec(QStringLiteral("UPDATE BancosCuentas SET NombreCuenta = ?, IdMoneda = ?, IdCuenta = ?, Enc_Transferencias = ?, Comision_Transf = ?, "
                          "IdCuentaCHR = ?, CobroCHR = ?, CuentaSAP = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE IdTabla = ?"),
           {v.name, v.currency, orNull(v.ledger), v.person, v.fee, orNull(v.ledgerChr), v.charge, v.sap, v.user, Ctx::now(), id});
    return textStatus(QString());
}

// ------------------------------------------------------------------ check-number ranges

Result listRanges(Ctx& c)
{
    // Here IdTabla names the bank account, not a range; its ranges come ordered by first number.
    return c.query(QStringLiteral("SELECT IdTabla, Descripcion, Inicial, Final, Actual, IdFormato, Estado FROM BancosCorrelativos "
                                  "WHERE IdBancoCuenta = ? ORDER BY Inicial"),
                   {c.integer(u"IdTabla")});
}

Result oneRange(Ctx& c)
{
    // The LEFT JOIN keeps a range whose IdFormato is 0 or names no format, with a null Formato.
    return c.query(QStringLiteral("SELECT r.Descripcion, r.Inicial, r.Final, r.Actual, r.IdFormato, f.Descripcion AS Formato, r.Estado, "
                                  "r.IdUsuarioCrea, r.FechaCrea, r.IdUsuarioModifica, r.FechaModifica, r.Version "
                                  "FROM BancosCorrelativos r LEFT JOIN BancosFormatos f ON f.IdFormato = r.IdFormato WHERE r.IdTabla = ?"),
                   {c.integer(u"IdTabla")});
}

// Every account, inactive ones too (their history is still reported), named as every list names it.
Result accountTexts(Ctx& c)
{
    // Ordered by bank name without regard to case, then by account number.
    return c.query(QStringLiteral("SELECT ") + bancos::accountText()
                   + QStringLiteral(" AS BancoCuenta, a.IdTabla AS IdBancoCuenta FROM BancosCuentas a JOIN Bancos b ON b.IdBanco = a.IdBanco "
                                    "ORDER BY LOWER(b.Banco), a.Cuenta"));
}

Result formats(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdFormato, Descripcion FROM BancosFormatos ORDER BY IdFormato"));
}

// One check-number range as the call sends it; format 0 means the range has no print format.
struct RangeValues {
    qint64 account = 0, first = 0, last = 0, current = 0, format = 0;
    QString description, state, user;
};

// The state is trimmed and put in upper case, so " a" is checked and stored as "A".
RangeValues readRange(Ctx& c)
{
    RangeValues v;
    v.account = c.integer(u"IdBancoCuenta");
    v.description = c.text(u"Descripcion");
    v.first = c.integer(u"Inicial");
    v.last = c.integer(u"Final");
    v.current = c.integer(u"Actual");
    v.format = c.integer(u"IdFormato");
    v.state = trimmed(c, u"Estado").toUpper();
    v.user = c.text(u"IdUsuario");
    return v;
}

// The rules of a range; `self` is the range being changed (0 for a new one).
QString checkRange(Ctx& c, const RangeValues& v, qint64 self)
{
    if (!exists(c, QStringLiteral("SELECT COUNT(*) FROM BancosCuentas WHERE IdTabla = ?"), {v.account}))
        return QStringLiteral("La cuenta bancaria %1 no existe.").arg(v.account);
    if (v.description.trimmed().isEmpty())
        return QStringLiteral("La descripción del correlativo es obligatoria.");
    if (v.description.size() > 50)
        return QStringLiteral("La descripción del correlativo no puede tener más de 50 caracteres.");
    // Every number must be positive; a range also needs its last above its first, so it holds at
    // least two numbers.
    if (v.first <= 0 || v.last <= 0 || v.current <= 0)
        return QStringLiteral("Los números del correlativo deben ser mayores que cero.");
    if (v.last <= v.first)
        return QStringLiteral("El número final debe ser mayor que el inicial.");
    // Actual must lie inside the range, its ends included.
    if (v.current < v.first || v.current > v.last)
        return QStringLiteral("El número actual debe estar entre el inicial y el final.");
    if (v.state != u"A" && v.state != u"I")
        return QStringLiteral("El estado del correlativo debe ser 'A' (activo) o 'I' (inactivo).");
    // Format 0 skips the lookup; any other value must name an existing format.
    if (v.format != 0 && !exists(c, QStringLiteral("SELECT COUNT(*) FROM BancosFormatos WHERE IdFormato = ?"), {v.format}))
        return QStringLiteral("El formato de impresión %1 no existe.").arg(v.format);
    // Two ranges overlap when each one starts no later than the other ends: a new 100-200 against
    // a stored 150-300 gives 150 <= 200 and 300 >= 100, an overlap; against 201-300 it gives 201
    // <= 200, none. `self` keeps a changed range from clashing with itself; only ranges of the
    // same account are compared, and the clash reported is the one that starts first.
    const Result other = c.query(QStringLiteral("SELECT Descripcion, Inicial, Final FROM BancosCorrelativos "
                                                "WHERE IdBancoCuenta = ? AND IdTabla <> ? AND Inicial <= ? AND Final >= ? ORDER BY Inicial"),
                                 {v.account, self, v.last, v.first});
    if (!other.empty()) {
        const QVariantList& o = other.rows.front();
        return QStringLiteral("El rango %1 - %2 se traslapa con el correlativo \"%3\" (%4 - %5) de la misma cuenta.")
            .arg(v.first).arg(v.last).arg(o[0].toString()).arg(o[1].toLongLong()).arg(o[2].toLongLong());
    }
    return QString();
}

Result newRange(Ctx& c)
{
    const RangeValues v = readRange(c);
    if (const QString e = checkRange(c, v, 0); !e.isEmpty())
        return textStatus(e);
    const qint64 id = c.nextId(QStringLiteral("BancosCorrelativos"));
    c.exec(QStringLiteral("INSERT INTO BancosCorrelativos (IdTabla, IdBancoCuenta, Descripcion, Inicial, Final, Actual, IdFormato, Estado, "
                          "IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {id, v.account, v.description, v.first, v.last, v.current, v.format, v.state,
            v.user, Ctx::now()});
    c.creates(versioned::kRange, id);
    return textStatus(QString());
}

Result changeRange(Ctx& c)
{
    const qint64 id = c.integer(u"IdTabla");
    const RangeValues v = readRange(c);
    c.changes(versioned::kRange, id);
    // A null answer means the range does not exist; an existing range cannot move to another
    // account.
    const QVariant owner = c.scalar(QStringLiteral("SELECT IdBancoCuenta FROM BancosCorrelativos WHERE IdTabla = ?"), {id});
    if (owner.isNull())
        return textStatus(QStringLiteral("El correlativo %1 no existe.").arg(id));
    if (owner.toLongLong() != v.account)
        return textStatus(QStringLiteral("El correlativo no pertenece a la cuenta bancaria %1.").arg(v.account));
    if (const QString e = checkRange(c, v, id); !e.isEmpty())
        return textStatus(e);
    c.exec(QStringLiteral("UPDATE BancosCorrelativos SET Descripcion = ?, Inicial = ?, Final = ?, Actual = ?, IdFormato = ?, Estado = ?, "
                          "IdUsuarioModifica = ?, FechaModifica = ? WHERE IdTabla = ?"),
           {v.description, v.first, v.last, v.current, v.format, v.state, v.user, Ctx::now(), id});
    return textStatus(QString());
}

// ------------------------------------------------------------------ handing out check numbers

Result numberStatus(const QString& error, const QVariant& number)
{
    // The two columns match the StatusRow that option 14 registers, so an answer built here and a
    // refusal have the same shape. Every error answered here has a null Corre.
    Result r;
    r.columns << QStringLiteral("Error") << QStringLiteral("Corre");
    r.rows.push_back({error, number});
    return r;
}

// The next check number of an active range: a handed-back number first, else `Actual` onwards,
// skipping numbers already handed out. Handing out the range's last number makes it inactive.
Result nextNumber(Ctx& c)
{
    const qint64 id = c.integer(u"IdTabla");
    const Result range = c.query(QStringLiteral("SELECT Descripcion, Final, Actual, Estado FROM BancosCorrelativos WHERE IdTabla = ?"), {id});
    if (range.empty())
        return numberStatus(QStringLiteral("El correlativo %1 no existe.").arg(id), QVariant());
    const QVariantList& r = range.rows.front();
    const QString name = r[0].toString();
    const qint64 last = r[1].toLongLong();
    // Only ranges in state 'A' hand out numbers.
    if (r[3].toString() != u"A")
        return numberStatus(QStringLiteral("El correlativo \"%1\" no está activo.").arg(name), QVariant());

    qint64 number = 0;
    // A handed-back number goes out first, the smallest of them; taking it removes it from
    // BancosCorrelativosDevueltos and leaves Actual as it is.
    const QVariant back = c.scalar(QStringLiteral("SELECT MIN(Numero) FROM BancosCorrelativosDevueltos WHERE IdCorrelativo = ?"), {id});
    if (!back.isNull()) {
        number = back.toLongLong();
        c.exec(QStringLiteral("DELETE FROM BancosCorrelativosDevueltos WHERE IdCorrelativo = ? AND Numero = ?"), {id, number});
    } else {
        // Otherwise the search starts at Actual and skips every number already in
        // BancosCorrelativosUsados. Example: Final 105, Actual 103, with 103 and 104 used: it
        // hands out 105, Actual stays at min(106, 105) = 105, and the range turns 'I'.
        number = r[2].toLongLong();
        const QString used = QStringLiteral("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE IdCorrelativo = ? AND Numero = ?");
        while (number <= last && exists(c, used, {id, number}))
            ++number;
        if (number > last) {
            c.exec(QStringLiteral("UPDATE BancosCorrelativos SET Estado = 'I', Actual = Final WHERE IdTabla = ?"), {id});
            return numberStatus(QStringLiteral("El correlativo \"%1\" ya no tiene números disponibles.").arg(name), QVariant());
        }
        // Actual points at the next number to try, never past Final, which keeps it inside the
        // range for checkRange.
        c.exec(QStringLiteral("UPDATE BancosCorrelativos SET Actual = ? WHERE IdTabla = ?"), {std::min(number + 1, last), id});
        if (number == last)
            c.exec(QStringLiteral("UPDATE BancosCorrelativos SET Estado = 'I' WHERE IdTabla = ?"), {id});
    }
    // Both paths record the number as used, so no later draw gives it again until it is handed
    // back.
    c.exec(QStringLiteral("INSERT INTO BancosCorrelativosUsados (IdCorrelativo, Numero) VALUES (?, ?)"), {id, number});
    c.exec(QStringLiteral("UPDATE BancosCorrelativos SET UltimoEntregado = ? WHERE IdTabla = ?"), {number, id});
    // Replaces whatever this connection drew before: only its latest number can be handed back.
    c.drawnNumbers(id) = {number};
    return numberStatus(QString(), number);
}

// Hands back the last number this connection took from the range, unless a movement carries it.
// A number another workstation drew is never handed back from here: it is theirs until they use it
// or hand it back themselves.
Result handBackNumber(Ctx& c)
{
    // Works on the range's state as it stands; it does not need the range to be active.
    const qint64 id = c.integer(u"IdTabla");
    const Result range = c.query(QStringLiteral("SELECT Final, Estado FROM BancosCorrelativos WHERE IdTabla = ?"), {id});
    if (range.empty())
        return textStatus(QStringLiteral("El correlativo %1 no existe.").arg(id));
    QList<qint64>& drawn = c.drawnNumbers(id);
    // A connection that drew nothing from this range, or already handed its number back, is
    // refused.
    if (drawn.isEmpty())
        return textStatus(QStringLiteral("No hay un número entregado que devolver."));
    const qint64 number = drawn.takeLast();
    // A number that a movement carries stays used.
    if (exists(c, QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE IdCorrelativo = ? AND Numero = ?"), {id, number}))
        return textStatus(QStringLiteral("El cheque No. %1 ya está en un movimiento; no se puede devolver.").arg(number));
    // Moving the number from the used list to the handed-back list makes it the first candidate of
    // the next nextNumber.
    c.exec(QStringLiteral("DELETE FROM BancosCorrelativosUsados WHERE IdCorrelativo = ? AND Numero = ?"), {id, number});
    c.exec(QStringLiteral("INSERT INTO BancosCorrelativosDevueltos (IdCorrelativo, Numero) VALUES (?, ?)"), {id, number});
    // Clears the last handed-out number only while it still names this one.
    c.exec(QStringLiteral("UPDATE BancosCorrelativos SET UltimoEntregado = NULL WHERE IdTabla = ? AND UltimoEntregado = ?"), {id, number});
    // the range closed itself when it handed out its last number: it has a number to give again
    if (number == range.rows.front()[0].toLongLong() && range.rows.front()[1].toString() == u"I")
        c.exec(QStringLiteral("UPDATE BancosCorrelativos SET Estado = 'A' WHERE IdTabla = ?"), {id});
    return textStatus(QString());
}

} // namespace

// Both procedures register their options here, each once. Options 14 and 15 write although they
// sit under the get procedure; 14 answers its number in the Error and Corre row, and every other
// writing option gets the default status row with only Error.
void registerCatalogos(Registry& r)
{
    const QString get = QStringLiteral("cdxGetBancosCatalogo");
    const QString set = QStringLiteral("cdxSetBancosCatalogo");
    r.add(get, QStringLiteral("01"), Access::Read, listBanks);
    r.add(get, QStringLiteral("02"), Access::Read, oneBank);
    r.add(get, QStringLiteral("03"), Access::Read, listAccounts);
    r.add(get, QStringLiteral("04"), Access::Read, oneAccount);
    r.add(get, QStringLiteral("05"), Access::Read, listRanges);
    r.add(get, QStringLiteral("06"), Access::Read, oneRange);
    r.add(get, QStringLiteral("11"), Access::Read, accountTexts);
    r.add(get, QStringLiteral("12"), Access::Read, formats);
    r.add(get, QStringLiteral("14"), Access::Write, nextNumber, StatusRow{{QStringLiteral("Error"), QStringLiteral("Corre")}});
    r.add(get, QStringLiteral("15"), Access::Write, handBackNumber);
    r.add(set, QStringLiteral("01"), Access::Write, newBank);
    r.add(set, QStringLiteral("02"), Access::Write, changeBank);
    r.add(set, QStringLiteral("03"), Access::Write, newAccount);
    r.add(set, QStringLiteral("04"), Access::Write, changeAccount);
    r.add(set, QStringLiteral("05"), Access::Write, newRange);
    r.add(set, QStringLiteral("06"), Access::Write, changeRange);
}

} // namespace cdb
