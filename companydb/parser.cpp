/*
 * Parses a client command of the form Exec or Execute, a procedure name, then comma-separated
 * @name = literal pairs, into a Call whose parameters keep their written order. parseCall walks
 * the text with one position index and hands each value to parseLiteral, which reads quoted text,
 * NULL or a number (a whole number as qlonglong, anything else as double), keeping a number's text
 * as written. Names are compared by sameName without regard to case; both Call lookups and the
 * duplicate check depend on it. Any failure returns an empty optional with a Spanish message
 * giving the 1-based position or the parameter's name.
 */
#include "companydb/parser.h"

#include <charconv>
#include <qnumeric.h>

namespace cdb {

// Parameter names are nearly always plain letters: compared here without the general case folding.
static bool sameName(QStringView a, QStringView b)
{
    // Names of different lengths are taken as different before any folding is tried.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // Once either character is outside ASCII, the whole pair goes to Qt's case-insensitive
        // compare, so only pure-ASCII names stay on the fast path; "Año" against "AÑO" ends here.
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Adding 32 maps 'A'..'Z' onto 'a'..'z', so "Fecha" and "FECHA" match character by
        // character.
        const char16_t lx = (x >= u'A' && x <= u'Z') ? char16_t(x + 32) : x;
        const char16_t ly = (y >= u'A' && y <= u'Z') ? char16_t(y + 32) : y;
        if (lx != ly)
            return false;
    }
    return true;
}

QString Call::literal(QStringView name) const
{
    // The parameter's index is reused for literals because parseCall appends to both lists
    // together; an index past the end of literals gives an empty text.
    for (qsizetype i = 0; i < params.size(); ++i)
        if (sameName(params[i].first, name))
            return i < literals.size() ? literals[i] : QString();
    return QString();
}

// The first matching name wins; the pointer points into params and holds only while the Call is
// not changed.
const QVariant* Call::find(QStringView name) const
{
    for (const auto& p : params)
        if (sameName(p.first, name))
            return &p.second;
    return nullptr;
}

static void skipBlanks(const QString& t, qsizetype& pos)
{
    while (pos < t.size() && t[pos].isSpace())
        ++pos;
}

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool parseLiteral(const QString& t, qsizetype& pos, QVariant* value, QString* numberText)
{
    // On failure pos may already have moved past leading blanks, but never beyond them.
    skipBlanks(t, pos);
    if (pos >= t.size())
        return false;
    qsizetype p = pos;
    // The N prefix is taken only when a quote follows at once, so a bare N or NULL falls through
    // to the checks below.
    if ((t[p] == u'N' || t[p] == u'n') && p + 1 < t.size() && t[p + 1] == u'\'')
        ++p;
    if (t[p] == u'\'') {
        QString s; // '' reads as a null text
        ++p;
        for (;;) {
            // Each round copies up to the next quote; a doubled quote adds one quote and goes on,
            // so 'O''Brien' yields O'Brien.
            const qsizetype quote = t.indexOf(u'\'', p);
            if (quote < 0)
                return false; // unterminated text
            if (quote > p)
                s.append(QStringView(t).mid(p, quote - p));
            if (quote + 1 < t.size() && t[quote + 1] == u'\'') {
                s += u'\'';
                p = quote + 2;
                continue;
            }
            p = quote + 1;
            break;
        }
        *value = s;
        pos = p;
        return true;
    }
    // NULL
    if (QStringView(t).mid(p, 4).compare(u"NULL", Qt::CaseInsensitive) == 0 && (p + 4 >= t.size() || !isNameChar(t[p + 4]))) {
        *value = QVariant();
        pos = p + 4;
        return true;
    }
    // number: [sign] digits [. digits] [e [sign] digits]
    qsizetype q = p;
    // A sign alone, a dot alone or "-." has no digits and is refused at the check below.
    if (q < t.size() && (t[q] == u'-' || t[q] == u'+'))
        ++q;
    qsizetype digitsStart = q;
    while (q < t.size() && t[q].isDigit())
        ++q;
    qsizetype intDigits = q - digitsStart;
    qsizetype fracDigits = 0;
    if (q < t.size() && t[q] == u'.') {
        ++q;
        qsizetype f = q;
        while (q < t.size() && t[q].isDigit())
            ++q;
        fracDigits = q - f;
    }
    // Only the total digit count must be non-zero, so both ".5" and "5." are read as numbers.
    if (intDigits + fracDigits == 0)
        return false;
    // An exponent marker without digits is not consumed: for "1e" q stays before the 'e', and the
    // name-character check then refuses the whole literal.
    if (q < t.size() && (t[q] == u'e' || t[q] == u'E')) {
        qsizetype e = q + 1;
        if (e < t.size() && (t[e] == u'-' || t[e] == u'+'))
            ++e;
        qsizetype ed = e;
        while (e < t.size() && t[e].isDigit())
            ++e;
        if (e > ed)
            q = e;
    }
    if (q < t.size() && isNameChar(t[q]))
        return false; // "12abc" is no number
    const QString num = t.mid(p, q - p);
    if (numberText)
        *numberText = num;
    bool ok = false;
    // Only sign-and-digit text is tried as qlonglong; a whole number beyond its range, such as
    // twenty digits, fails toLongLong and is read as a double below.
    if (fracDigits == 0 && !num.contains(u'e', Qt::CaseInsensitive)) {
        const qlonglong v = num.toLongLong(&ok);
        if (ok) {
            *value = v;
            pos = q;
            return true;
        }
    }
    // the syntax is a number's: beyond a double's range it reads as an infinity, and the
    // parameter readers refuse it with the field's name
    const QByteArray latin = num.toLatin1();
    // std::from_chars does not take a leading '+', so it is skipped; Latin-1 is enough since the
    // text holds only a sign, digits, a dot and an exponent.
    const char* begin = latin.constData() + (latin.startsWith('+') ? 1 : 0);
    double d = 0;
    const auto [end, ec] = std::from_chars(begin, latin.constData() + latin.size(), d);
    // Out of range with a negative exponent is an underflow, read as 0.0; otherwise an infinity
    // with the number's sign, so "-1e999" gives -inf and "1e-999" gives 0.
    if (ec == std::errc::result_out_of_range) {
        const qsizetype e = num.indexOf(u'e', 0, Qt::CaseInsensitive);
        const bool tiny = e >= 0 && e + 1 < num.size() && num[e + 1] == u'-';
        d = tiny ? 0.0 : (num.startsWith(u'-') ? -qInf() : qInf());
    } else if (ec != std::errc() || end != latin.constData() + latin.size()) {
        return false;
    }
    *value = d;
    pos = q;
    return true;
}

std::optional<Call> parseCall(const QString& t, QString* error)
{
    auto fail = [&](const QString& msg) -> std::optional<Call> {
        if (error)
            *error = msg;
        return std::nullopt;
    };
    qsizetype pos = 0;
    skipBlanks(t, pos);
    bool exec = false;
    // EXECUTE is tried before EXEC, its prefix; either must be followed by whitespace, so "Exec"
    // alone or "Exec(" is refused.
    for (QStringView kw : {u"EXECUTE", u"EXEC"}) {
        if (QStringView(t).mid(pos, kw.size()).compare(kw, Qt::CaseInsensitive) == 0 && pos + kw.size() < t.size()
            && t[pos + kw.size()].isSpace()) {
            pos += kw.size();
            exec = true;
            break;
        }
    }
    if (!exec)
        return fail(QStringLiteral("Instrucción no reconocida: se esperaba \"Exec\" y el nombre de un procedimiento."));
    skipBlanks(t, pos);
    Call call;
    const qsizetype nameStart = pos;
    // Dots are allowed, so a qualified name such as "dbo.Ventas" is kept whole, as written.
    while (pos < t.size() && (isNameChar(t[pos]) || t[pos] == u'.'))
        ++pos;
    call.procedure = t.mid(nameStart, pos - nameStart);
    if (call.procedure.isEmpty())
        return fail(QStringLiteral("Falta el nombre del procedimiento."));
    skipBlanks(t, pos);
    bool first = true;
    // Each round reads one @name = value pair and needs a comma before every pair but the first; a
    // call with no parameters skips the loop and has an empty params list.
    while (pos < t.size()) {
        if (!first) {
            if (t[pos] != u',')
                return fail(QStringLiteral("Texto de comando mal formado cerca de la posición %1: se esperaba una coma.").arg(pos + 1));
            ++pos;
            skipBlanks(t, pos);
        }
        if (pos >= t.size() || t[pos] != u'@')
            return fail(QStringLiteral("Texto de comando mal formado cerca de la posición %1: se esperaba un parámetro (@nombre).").arg(pos + 1));
        ++pos;
        const qsizetype ns = pos;
        while (pos < t.size() && isNameChar(t[pos]))
            ++pos;
        const QString name = t.mid(ns, pos - ns);
        if (name.isEmpty())
            return fail(QStringLiteral("Texto de comando mal formado: parámetro sin nombre."));
        skipBlanks(t, pos);
        if (pos >= t.size() || t[pos] != u'=')
            return fail(QStringLiteral("Texto de comando mal formado: falta \"=\" después de @%1.").arg(name));
        ++pos;
        QVariant v;
        QString literal;
        if (!parseLiteral(t, pos, &v, &literal))
            return fail(QStringLiteral("Valor no válido para el parámetro @%1.").arg(name));
        // Checked after the value is read; since names compare without case, "@A=1, @a=2" is
        // refused as a repeat.
        if (call.has(name))
            return fail(QStringLiteral("El parámetro @%1 aparece dos veces.").arg(name));
        call.params.append({name, v});
        call.literals.append(literal);
        skipBlanks(t, pos);
        // A semicolon is accepted only after a parameter's value; afterwards only blanks may
        // follow, which also ends the loop.
        if (pos < t.size() && t[pos] == u';') { // a closing semicolon ends the text
            ++pos;
            skipBlanks(t, pos);
            if (pos < t.size())
                return fail(QStringLiteral("Solo se admite una instrucción por comando."));
        }
        first = false;
    }
    return call;
}

} // namespace cdb
