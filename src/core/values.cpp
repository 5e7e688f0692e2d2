/*
 * Conversions shared by the screens: lenient text-to-number reading, null defaults, padding,
 * account-mask formatting, SQL literals and reading the server clock. toNumber reads what users
 * type, sqlNumber writes a double as a plain decimal literal, and sqlKey lets keys already in that
 * plain form pass unchanged.
 */
#include "core/values.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

// Commas and all whitespace are removed, then the longest leading number is read: an optional
// sign, ASCII digits, an optional fraction, and an exponent only when it has digits. Trailing text
// is ignored. "1,234.5 kg" gives 1234.5, "-.5" gives -0.5, "1e" gives 1, and "abc" gives 0.
double toNumber(const QString& value)
{
    QString s = value;
    s.remove(u',');
    // blanks are ignored wherever they stand
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype startDigits = i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    qsizetype digits = i - startDigits;
    if (i < n && s[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128)
            ++j;
        digits += j - i - 1;
        i = j;
    }
    if (digits == 0)
        return 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        const qsizetype e = j;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128)
            ++j;
        if (j > e)
            i = j;
    }
    const QByteArray text = s.left(i).toLatin1();
    double v = 0;
    const char* begin = text.constData();
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    if (*begin == '+')
        ++begin;
    const auto r = std::from_chars(begin, text.constData() + text.size(), v);
    // A value out of range, such as "1e999", also gives 0.
    if (r.ec != std::errc())
        return 0;
    return v;
}

double toNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    // Numeric types convert directly. Every other type goes through its text, so a bool becomes
    // "true" or "false" and reads as 0.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return value.toDouble();
    default:
        return toNumber(value.toString());
    }
}

QVariant nullTo(const QVariant& value, const QVariant& def)
{
    return value.isNull() || !value.isValid() ? def : value;
}

// The text is trimmed first. Text as long as the width or longer is returned uncut. Align "D" adds
// blanks on the right; any other value adds them on the left.
QString padText(const QString& value, int width, const QString& align)
{
    const QString t = value.trimmed();
    if (t.size() >= width)
        return t;
    const QString blanks(width - t.size(), u' ');
    return align == u"D" ? t + blanks : blanks + t;
}

// Returns an invalid QDateTime when the connection fails or the query gives no row.
QDateTime serverNow()
{
    if (!DbCommand::open(QString(), 0))
        return {};
    RecordSet rs = DbCommand::execute(QStringLiteral("SELECT GETDATE() AS FECHA"));
    QDateTime now;
    if (rs && !rs.eof())
        now = rs.dateTime(u"FECHA");
    rs.close();
    DbCommand::close();
    return now;
}

QString formatAccount(const QString& code) { return formatAccount(code, appContext().accountMask); }

// Each '#' in the mask takes one code character. A trailing non-'#' mask character is left out of
// the walk. Reaching a separator with the code used up ends the result there: mask "###-##-###"
// turns "12345" into "123-45". A code that stops inside a group ("1234") or is longer than the
// slots gives "Error".
QString formatAccount(const QString& code, const QString& mask)
{
    if (mask.isEmpty())
        return QString();
    qsizetype L = mask.size();
    if (mask.back() != u'#')
        --L;
    qsizetype i = 0;
    QString r;
    for (qsizetype p = 0; p < L; ++p) {
        if (mask[p] == u'#') {
            ++i;
            if (i <= code.size())
                r += code[i - 1];
        } else {
            if (code.size() == i)
                return r;
            r += mask[p];
        }
    }
    return code.size() == i ? r : QStringLiteral("Error");
}

// Without a mask, the code is shown unchanged.
QString shownAccount(const QString& code)
{
    const QString& mask = appContext().accountMask;
    return mask.isEmpty() ? code : formatAccount(code, mask);
}

QString stripAccountSeparators(const QString& code)
{
    QString s = code;
    s.remove(u'-');
    s.remove(u'_');
    return s;
}

// Items must match exactly, with no trimming, so "a, b" does not contain "b".
bool listContains(const QString& list, const QString& item)
{
    const auto parts = list.split(u',');
    for (const QString& p : parts)
        if (p == item)
            return true;
    return false;
}

// Single quotes are doubled inside the quoted literal.
QString sqlText(const QString& value)
{
    QString s = value;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// Non-finite values and zero, including negative zero, give "0". Examples: 0.1+0.2 at 15
// significant digits writes "0.3", 1e20 becomes "100000000000000000000", and 1.5e-7 is rewritten
// with 21 decimals, then trimmed to "0.00000015".
QString sqlNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // 15 significant digits, then the trailing zeros go
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    if (s.find('e') != std::string::npos) {
        // write without an exponent
        double v = std::stod(s);
        const int exp10 = int(std::floor(std::log10(std::fabs(v))));
        const int decimals = std::max(0, 14 - exp10);
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        s.assign(buf, r.ptr);
    }
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return QString::fromLatin1(s);
}

// Plain decimal keys such as "-12.50" are returned verbatim, trailing zeros kept. Other keys go
// through toNumber, so "1,200" becomes "1200" and "abc" becomes "0".
QString sqlKey(const QString& key)
{
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (plain.match(key).hasMatch())
        return key;
    return sqlNumber(toNumber(key));
}
