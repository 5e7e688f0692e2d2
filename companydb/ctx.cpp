// What a procedure sees: the parameter readers (one place decides what a number may be), the
// statements and the refusal.
#include "companydb/clock.h"
#include "companydb/connection.h"
#include "companydb/procedure.h"

#include <QHash>
#include <QLocale>
#include <cmath>

namespace cdb {

namespace {

// Puts "@" before a parameter's name. Failure messages use it when they point at a parameter
// itself rather than at the field it carries.
QString label(QStringView name) { return QStringLiteral("@") + name.toString(); }

// The field a parameter carries, as a refusal names it.
QString fieldName(QStringView parameter)
{
    // Keys are lower case, and the lookup lowers the parameter first, so "Monto" and "MONTO" find
    // the same phrase. A name that is not listed falls back to "El valor del parámetro @name".
    static const QHash<QString, QString> names = {
        {QStringLiteral("comision"), QStringLiteral("La comisión por transferencia")},
        {QStringLiteral("cobrochr"), QStringLiteral("El cobro por cheque rechazado")},
        {QStringLiteral("tasa"), QStringLiteral("La tasa de cambio")},
        {QStringLiteral("tasaconta"), QStringLiteral("La tasa contable")},
        {QStringLiteral("factor"), QStringLiteral("El factor")},
        {QStringLiteral("valor"), QStringLiteral("El valor")},
        {QStringLiteral("total"), QStringLiteral("El total")},
        {QStringLiteral("monto"), QStringLiteral("El monto")},
        {QStringLiteral("debe"), QStringLiteral("El debe")},
        {QStringLiteral("haber"), QStringLiteral("El haber")},
        {QStringLiteral("saldoinicial"), QStringLiteral("El saldo inicial")},
        {QStringLiteral("efectivo"), QStringLiteral("El efectivo")},
        {QStringLiteral("chequepropio"), QStringLiteral("El valor en cheques propios")},
        {QStringLiteral("chequeotroslocal"), QStringLiteral("El valor en cheques de otros bancos locales")},
        {QStringLiteral("chequeotrosext"), QStringLiteral("El valor en cheques del exterior")},
        {QStringLiteral("vefectivo"), QStringLiteral("El efectivo")},
        {QStringLiteral("vchequepropio"), QStringLiteral("El valor en cheques propios")},
        {QStringLiteral("vchequeotroslocal"), QStringLiteral("El valor en cheques de otros bancos locales")},
        {QStringLiteral("vchequeotrosext"), QStringLiteral("El valor en cheques del exterior")},
        {QStringLiteral("valorlocal"), QStringLiteral("El valor en la moneda contable")},
        {QStringLiteral("largo"), QStringLiteral("El largo del formato")},
        {QStringLiteral("inicial"), QStringLiteral("El número inicial")},
        {QStringLiteral("final"), QStringLiteral("El número final")},
        {QStringLiteral("actual"), QStringLiteral("El número actual")},
        {QStringLiteral("numero"), QStringLiteral("El número")},
        {QStringLiteral("x"), QStringLiteral("La posición horizontal (X)")},
        {QStringLiteral("y"), QStringLiteral("La posición vertical (Y)")},
        {QStringLiteral("f"), QStringLiteral("El tamaño de la letra")},
    };
    const auto it = names.constFind(parameter.toString().toLower());
    return it != names.cend() ? *it : QStringLiteral("El valor del parámetro %1").arg(label(parameter));
}

// Callers map NotNumber to a Failure that names the parameter. NotFinite and OutOfRange become a
// Refusal that names the field.
enum class Parsed { Ok, NotNumber, NotFinite, OutOfRange };

// Allows one optional sign, then "inf", "infinity" or "nan" in any case. So "-INF" and "+NaN"
// match, while "infinite" does not.
bool isNonFiniteWord(QStringView s)
{
    QStringView w = s;
    if (!w.isEmpty() && (w[0] == u'+' || w[0] == u'-'))
        w = w.mid(1);
    return w.compare(u"inf", Qt::CaseInsensitive) == 0 || w.compare(u"infinity", Qt::CaseInsensitive) == 0
        || w.compare(u"nan", Qt::CaseInsensitive) == 0;
}

// A decimal number written as [sign] digits [. digits] [e [sign] digits], scaled by 10^scale and
// rounded half away from zero to a whole 64-bit number, without passing through a double.
Parsed parseScaled(QStringView text, int scale, qint64* out)
{
    // Blank or all-space text reads as zero, not as an error.
    const QStringView s = text.trimmed();
    if (s.isEmpty()) {
        *out = 0;
        return Parsed::Ok;
    }
    // Tested before the digit scan so that "inf" reports NotFinite rather than NotNumber.
    if (isNonFiniteWord(s))
        return Parsed::NotFinite;
    qsizetype p = 0;
    bool negative = false;
    // Only one sign is taken. In "--5" the second minus stops the digit scan, so the text is
    // NotNumber.
    if (s[p] == u'+' || s[p] == u'-')
        negative = s[p++] == u'-';
    // Integer and fraction digits go into one string without the point, and each fraction digit
    // lowers the exponent by one. For example, "12.345" gives digits "12345" and exponent -3.
    QString digits;
    qint64 exponent = 0;
    bool any = false;
    while (p < s.size() && s[p].isDigit()) {
        digits += s[p++];
        any = true;
    }
    if (p < s.size() && s[p] == u'.') {
        ++p;
        while (p < s.size() && s[p].isDigit()) {
            digits += s[p++];
            --exponent;
            any = true;
        }
    }
    // Either side of the point may be empty: ".5" and "5." parse, but "." or a lone sign does not.
    if (!any)
        return Parsed::NotNumber;
    // The exponent needs at least one digit after its optional sign, so "1e" and "1e+" are
    // NotNumber.
    if (p < s.size() && (s[p] == u'e' || s[p] == u'E')) {
        ++p;
        bool negExp = false;
        if (p < s.size() && (s[p] == u'+' || s[p] == u'-'))
            negExp = s[p++] == u'-';
        if (p >= s.size() || !s[p].isDigit())
            return Parsed::NotNumber;
        qint64 e = 0;
        while (p < s.size() && s[p].isDigit()) {
            // The exponent is clamped at 1,000,000 so a very long exponent cannot overflow. At
            // that size the value is already refused as out of range, or it rounds to zero.
            e = std::min<qint64>(e * 10 + (s[p++].unicode() - '0'), 1000000);
        }
        exponent += negExp ? -e : e;
    }
    // Any leftover character makes the text NotNumber, including a thousands separator as in
    // "1,000" or a suffix as in "12abc".
    if (p != s.size())
        return Parsed::NotNumber;
    // Leading zeros are dropped so that the length counts significant digits only. A string such
    // as "000" becomes empty and reads as zero.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == u'0')
        ++lead;
    digits = digits.mid(lead);
    if (digits.isEmpty()) {
        *out = 0;
        return Parsed::Ok;
    }
    // k is the power of ten still to apply to the digit string. For example, "12.345" at scale 4
    // has exponent -3, so k = 1 and the result is 12345 × 10 = 123450.
    const qint64 k = exponent + scale;
    // At most 20 digits are ever accumulated, and that fits easily in 128 bits. This lets the
    // comparison with the 64-bit limit happen after the value is built.
    unsigned __int128 magnitude = 0;
    auto accumulate = [&](QStringView ds) {
        if (ds.size() > 20)
            return false;
        for (QChar c : ds)
            magnitude = magnitude * 10 + unsigned(c.unicode() - '0');
        return true;
    };
    // With k ≥ 0 the final digit count is digits + k. More than 20 digits is beyond any 64-bit
    // value, so it is refused before multiplying.
    if (k >= 0) {
        if (digits.size() + k > 20 || !accumulate(digits))
            return Parsed::OutOfRange;
        for (qint64 i = 0; i < k; ++i)
            magnitude *= 10;
    } else {
        // With k < 0, the last -k digits are cut off, and the first digit cut decides the
        // rounding. For example, "1.23456" at scale 4 gives digits "123456" and k = -1; the kept
        // part is 12345 and the cut '6' raises it to 12346.
        const qint64 drop = -k;
        // Here even the first cut digit is an implied leading zero. For example, "0.000001" at
        // scale 4 leaves digits "1" with k = -2, which rounds to 0.
        if (drop > digits.size()) {
            magnitude = 0; // below a tenth of the last unit: rounds to zero
        } else {
            const QStringView whole = QStringView(digits).left(digits.size() - drop);
            if (!accumulate(whole))
                return Parsed::OutOfRange;
            // Rounding works on the magnitude before the sign is applied, so halves go away from
            // zero. For example, "-0.00005" at scale 4 gives magnitude 1 and then -1. Only the
            // first cut digit counts, so 0.00004999 rounds down.
            if (digits[digits.size() - drop].unicode() >= '5')
                magnitude += 1;
        }
    }
    // The negative side admits one more unit (2^63), so the smallest 64-bit value still parses.
    const unsigned __int128 limit = negative ? (unsigned __int128)(9223372036854775807ULL) + 1 : 9223372036854775807ULL;
    if (magnitude > limit)
        return Parsed::OutOfRange;
    *out = negative ? qint64(-(__int128)magnitude) : qint64(magnitude);
    return Parsed::Ok;
}

// The text a number parameter was written as.
QString numberText(const Call& call, QStringView name, const QVariant& v)
{
    // A string is used as given. Otherwise the call's recorded literal is preferred, so a number
    // written in the call is read from its own digits and not re-rendered. Doubles fall back to 17
    // significant digits, and non-finite doubles to words that parseScaled recognises.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    const QString literal = call.literal(name);
    if (!literal.isEmpty())
        return literal;
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QStringLiteral("nan");
        if (std::isinf(d))
            return d < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
        return QString::number(d, 'g', 17);
    }
    return v.toString();
}

// Null and blank read as zero. Text is checked for syntax by parseScaled and then converted by the
// C locale, with the plus sign removed and the minus kept. The bound is inclusive on the absolute
// value.
double readDouble(const Call& call, QStringView name, const QVariant& v, double max, const QString& rangeText)
{
    if (v.isNull())
        return 0;
    double d = 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        qint64 ignored = 0;
        const Parsed p = parseScaled(s, 0, &ignored);
        if (p == Parsed::NotNumber)
            throw Failure{QStringLiteral("El parámetro %1 debe ser numérico.").arg(label(name))};
        if (p == Parsed::NotFinite)
            throw Refusal{QStringLiteral("%1 no es un número válido.").arg(fieldName(name))};
        bool ok = false;
        d = QLocale::c().toDouble(s.startsWith(u'+') ? s.mid(1) : s, &ok);
        if (!ok)
            d = s.startsWith(u'-') ? -qInf() : qInf(); // the syntax is right: it is beyond a double
    } else {
        d = v.toDouble();
    }
    Q_UNUSED(call);
    if (std::isnan(d))
        throw Refusal{QStringLiteral("%1 no es un número válido.").arg(fieldName(name))};
    // The comparison is negated so that an infinity also fails it.
    if (!(std::fabs(d) <= max))
        throw Refusal{QStringLiteral("%1 está fuera del rango que se admite (%2).").arg(fieldName(name), rangeText)};
    return d;
}

// Null reads as zero. A malformed text is a Failure aimed at the parameter, while a non-finite or
// too-large value is a Refusal aimed at the field.
qint64 readScaled(const Call& call, QStringView name, const QVariant& v, int scale, const QString& rangeText)
{
    if (v.isNull())
        return 0;
    qint64 out = 0;
    switch (parseScaled(numberText(call, name, v), scale, &out)) {
    case Parsed::Ok:
        return out;
    case Parsed::NotNumber:
        throw Failure{QStringLiteral("El parámetro %1 debe ser numérico.").arg(label(name))};
    case Parsed::NotFinite:
        throw Refusal{QStringLiteral("%1 no es un número válido.").arg(fieldName(name))};
    case Parsed::OutOfRange:
        break;
    }
    throw Refusal{QStringLiteral("%1 está fuera del rango que se admite (%2).").arg(fieldName(name), rangeText)};
}

// The full 64-bit range read at scale 4.
const QString kMoneyRange = QStringLiteral("de -922,337,203,685,477.5808 a 922,337,203,685,477.5807");
const QString kAmountRange = QStringLiteral("de -9,999,999,999,999.99 a 9,999,999,999,999.99");

// An amount the database keeps: within what the windows' amount fields take (13 + 2 digits).
qint64 readAmount(const Call& call, QStringView name, const QVariant& v)
{
    // The value is read in ten-thousandths and then held to kAmountLimit. For example, "1.23456"
    // becomes 12346 before the limit check.
    const qint64 amount = readScaled(call, name, v, 4, kAmountRange);
    if (amount > kAmountLimit || amount < -kAmountLimit)
        throw Refusal{QStringLiteral("%1 está fuera del rango que se admite (%2).").arg(fieldName(name), kAmountRange)};
    return amount;
}

const QString kIntegerRange = QStringLiteral("un número entero de hasta 19 dígitos");
const QString kRateRange = QStringLiteral("hasta 9,999,999.99999999");
const QString kNumberRange = QStringLiteral("hasta 999,999,999,999,999");

} // namespace

// Keeps references to the connection and the call. The access level is passed to every statement
// this context runs.
Ctx::Ctx(Connection& connection, const Call& call, Access access) : conn_(connection), call_(call), access_(access) {}

const Dialect& Ctx::sql() const { return conn_.dialect(); }

QList<qint64>& Ctx::drawnNumbers(qint64 range) { return conn_.drawnNumbers(range); }

// A missing parameter is a Failure. A present but null value gives an empty string.
QString Ctx::text(QStringView name) const
{
    const QVariant* v = call_.find(name);
    if (!v)
        throw Failure{QStringLiteral("Falta el parámetro %1.").arg(label(name))};
    return v->isNull() ? QString() : v->toString();
}

// The default applies only when the parameter is absent. A present null still gives an empty
// string, not def.
QString Ctx::text(QStringView name, const QString& def) const
{
    const QVariant* v = call_.find(name);
    if (!v)
        return def;
    return v->isNull() ? QString() : v->toString();
}

static const QVariant& required(const Call& call, QStringView name)
{
    const QVariant* v = call.find(name);
    if (!v)
        throw Failure{QStringLiteral("Falta el parámetro %1.").arg(label(name))};
    return *v;
}

// An absent parameter is a Failure, raised in required() before any parsing.
double Ctx::number(QStringView name) const { return readDouble(call_, name, required(call_, name), kNumberMax, kNumberRange); }
double Ctx::number(QStringView name, double def) const
{
    const QVariant* v = call_.find(name);
    return v ? readDouble(call_, name, *v, kNumberMax, kNumberRange) : def;
}

// Scale 0 rounds fractions half away from zero, so "2.5" gives 3 and "-2.5" gives -3.
qint64 Ctx::integer(QStringView name) const { return readScaled(call_, name, required(call_, name), 0, kIntegerRange); }
qint64 Ctx::integer(QStringView name, qint64 def) const
{
    const QVariant* v = call_.find(name);
    return v ? readScaled(call_, name, *v, 0, kIntegerRange) : def;
}

qint64 Ctx::money(QStringView name) const { return readAmount(call_, name, required(call_, name)); }
qint64 Ctx::money(QStringView name, qint64 def) const
{
    const QVariant* v = call_.find(name);
    return v ? readAmount(call_, name, *v) : def;
}

// Like money(), but without the amount limit: any 64-bit value at scale 4 is accepted.
qint64 Ctx::moneyNotKept(QStringView name) const { return readScaled(call_, name, required(call_, name), 4, kMoneyRange); }

// Held to kRateMax in absolute value.
double Ctx::rate(QStringView name) const { return readDouble(call_, name, required(call_, name), kRateMax, kRateRange); }
double Ctx::rate(QStringView name, double def) const
{
    const QVariant* v = call_.find(name);
    return v ? readDouble(call_, name, *v, kRateMax, kRateRange) : def;
}

// Only the first ten characters are parsed, as an ISO date. Anything after them must begin with
// 'T' or a space and is otherwise ignored. An empty or null value is an invalid date and a
// Failure.
QDate Ctx::date(QStringView name) const
{
    const QString s = text(name).trimmed();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid() || (s.size() > 10 && s[10] != u'T' && s[10] != u' '))
        throw Failure{QStringLiteral("La fecha del parámetro %1 no es válida: '%2'.").arg(label(name), s)};
    return d;
}

QDate Ctx::date(QStringView name, const QDate& def) const { return has(name) ? date(name) : def; }

// The one clock, as the program and the demo read it, on every back-end: a company shared on a
// server is stamped with the clock of the workstation that writes (workstations keep their clocks
// set by the network's time service).
QDateTime Ctx::now()
{
    // Milliseconds are dropped, so stamps compare and display at whole-second precision.
    const QDateTime t = clockNow();
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

namespace versioned {
// Each entry gives the table, its key column, the noun phrase for messages and whether that noun
// is feminine, which selects the participle and pronoun.
const Versioned kBank{"Bancos", "IdBanco", "El banco", false};
const Versioned kAccount{"BancosCuentas", "IdTabla", "La cuenta bancaria", true};
const Versioned kRange{"BancosCorrelativos", "IdTabla", "El correlativo de cheques", false};
const Versioned kFormat{"BancosFormatos", "IdFormato", "El formato de cheque", false};
const Versioned kType{"BancosTransacciones", "IdTipoTransaccion", "El tipo de transacción", false};
const Versioned kMovement{"BancosMovimientos", "IdTabla", "El movimiento", false};
} // namespace versioned

// Moves the row's version and stamps the user and time. When a Version parameter is given, the
// update applies only if it still matches, so the single statement both checks and claims. Without
// that parameter the bump is unconditional. On success the new version is read back into
// answeredVersion_.
void Ctx::changes(const Versioned& kind, const QVariant& key)
{
    const QString table = QString::fromLatin1(kind.table);
    const QString keyColumn = QString::fromLatin1(kind.key);
    // A blank user is stored as null.
    const QString user = text(u"IdUsuario", QString()).trimmed();
    const QVariant userValue = user.isEmpty() ? QVariant() : QVariant(user);
    const bool checked = has(u"Version");
    const qint64 read = checked ? integer(u"Version") : 0;
    // one statement that both checks and moves the version: two saves over one version cannot both pass
    QString sql = QStringLiteral("UPDATE %1 SET Version = Version + 1, IdUsuarioVersion = ?, FechaVersion = ? WHERE %2 = ?").arg(table, keyColumn);
    QVariantList binds{userValue, now(), key};
    if (checked) {
        sql += QStringLiteral(" AND Version = ?");
        binds << read;
    }
    // No row changed means either the row is gone or its version moved on. The SELECT that follows
    // tells the two apart.
    if (exec(sql, binds) == 0) {
        const Result r = query(QStringLiteral("SELECT IdUsuarioVersion, FechaVersion FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
        if (r.empty())
            return; // gone: the procedure says so in its own words
        const QString who = r.rows.front()[0].toString().trimmed();
        const QDateTime when = r.rows.front()[1].toDateTime();
        // The message is built from the noun, an optional "por user", an optional time and a
        // gender-matched ending.
        QString message = QString::fromUtf8(kind.what) + (kind.feminine ? QStringLiteral(" fue modificada") : QStringLiteral(" fue modificado"));
        if (!who.isEmpty())
            message += QStringLiteral(" por ") + who;
        if (when.isValid())
            message += QStringLiteral(" el ") + when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        message += kind.feminine ? QStringLiteral(" después de que usted la abrió.") : QStringLiteral(" después de que usted lo abrió.");
        throw Refusal{message, true};
    }
    answeredVersion_ = scalar(QStringLiteral("SELECT Version FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key}).toLongLong();
}

// Bumps the version without any check and leaves answeredVersion_ untouched.
void Ctx::alsoChanges(const Versioned& kind, const QVariant& key)
{
    const QString user = text(u"IdUsuario", QString()).trimmed();
    exec(QStringLiteral("UPDATE %1 SET Version = Version + 1, IdUsuarioVersion = ?, FechaVersion = ? WHERE %2 = ?")
             .arg(QString::fromLatin1(kind.table), QString::fromLatin1(kind.key)),
         {user.isEmpty() ? QVariant() : QVariant(user), now(), key});
}

// Stamps the user and time without moving Version, and reports version 1 to the caller.
void Ctx::creates(const Versioned& kind, const QVariant& key)
{
    const QString user = text(u"IdUsuario", QString()).trimmed();
    exec(QStringLiteral("UPDATE %1 SET IdUsuarioVersion = ?, FechaVersion = ? WHERE %2 = ?").arg(QString::fromLatin1(kind.table), QString::fromLatin1(kind.key)),
         {user.isEmpty() ? QVariant() : QVariant(user), now(), key});
    answeredVersion_ = qint64(1);
}

// The statement comes from the connection's cache and runs with this call's access level. query,
// scalar and exec differ only in what they read back.
Result Ctx::query(const QString& sql, const QVariantList& binds)
{
    auto& s = conn_.statement(sql);
    conn_.run(s, binds, access_);
    return conn_.rows(s);
}

QVariant Ctx::scalar(const QString& sql, const QVariantList& binds)
{
    auto& s = conn_.statement(sql);
    conn_.run(s, binds, access_);
    return conn_.firstValue(s);
}

int Ctx::exec(const QString& sql, const QVariantList& binds)
{
    auto& s = conn_.statement(sql);
    conn_.run(s, binds, access_);
    return conn_.affected(s);
}

// Increments the counter and returns it in one statement. A null result means the table has no row
// yet, so one is inserted and the first number is 1.
qint64 Ctx::nextId(const QString& table)
{
    const QVariant n = scalar(QStringLiteral("UPDATE Correlativos SET Ultimo = Ultimo + 1 WHERE Tabla = ? RETURNING Ultimo"), {table});
    if (!n.isNull())
        return n.toLongLong();
    exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES (?, 1)"), {table});
    return 1;
}

} // namespace cdb
