/*
 * Provides value conversions for screens and the way values enter command texts. A number reaches
 * a command through sqlNumber, which writes numtext's plain form. When numtext refuses the value,
 * sqlNumber instead wraps a Spanish reason between two kRefusedMark characters, which
 * refusedNumberIn can later cut out of the finished command. numberRefusal and amountRefusal give
 * screens the same reasons before any command is built.
 */
#include "base/values.h"
#include "base/formats.h"
#include "base/numbertext.h"

#include <QRegularExpression>
#include <cmath>

double toNumber(const QString& value)
{
    QString s = value;
    s.remove(u',');
    // blanks are ignored wherever they stand
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    // Any non-ASCII character becomes bytes outside the number set, so it ends the number there.
    return numtext::parseLeading(s.toUtf8().toStdString());
}

double toNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    // Numeric types are read directly. Any other type, strings included, goes through its text
    // form.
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

QString padText(const QString& value, int width, const QString& align)
{
    const QString t = value.trimmed();
    if (t.size() >= width)
        return t;
    const QString blanks(width - t.size(), u' ');
    return align == u"D" ? t + blanks : blanks + t;
}

QString formatAccount(const QString& code, const QString& mask)
{
    if (mask.isEmpty())
        return QString();
    // A mask ending in a separator leaves that separator out, so "##-##-" behaves like "##-##".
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
            // When the code ends exactly at a separator, the result so far is returned without the
            // separator. With mask "##-##", the code "12" gives "12", "123" gives "12-3", and
            // "12345" gives "Error".
            if (code.size() == i)
                return r;
            r += mask[p];
        }
    }
    return code.size() == i ? r : QStringLiteral("Error");
}

QString stripAccountSeparators(const QString& code)
{
    QString s = code;
    s.remove(u'-');
    s.remove(u'_');
    return s;
}

bool listContains(const QString& list, const QString& item)
{
    // The elements are not trimmed, so "1, 2" does not contain "2".
    const auto parts = list.split(u',');
    for (const QString& p : parts)
        if (p == item)
            return true;
    return false;
}

QString sqlText(const QString& value)
{
    QString s = value;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

namespace {

// A number that cannot be written marks the command it is put into: the command layer refuses to
// send a text holding this character (a non-character, never typed) and shows the reason between two.
constexpr char16_t kRefusedMark = u'\uFDD0';

QString refusalText(numtext::Problem problem, double value)
{
    if (problem == numtext::Problem::NotANumber)
        return QStringLiteral("El valor no es un número válido.");
    return QStringLiteral("El número %1 tiene más de 15 dígitos enteros; no se puede enviar a la base de datos.")
        .arg(QString::fromStdString(numtext::shortest(value)));
}

} // namespace

QString sqlNumber(double value)
{
    const numtext::Plain p = numtext::plain(value);
    if (p)
        return QString::fromLatin1(p.text.data(), qsizetype(p.text.size()));
    // The reason is placed between two marks so that refusedNumberIn can cut it out.
    return QChar(kRefusedMark) + refusalText(p.problem, value) + QChar(kRefusedMark);
}

QString numberRefusal(double value)
{
    const numtext::Plain p = numtext::plain(value);
    return p ? QString() : refusalText(p.problem, value);
}

QString refusedNumberIn(const QString& command)
{
    const qsizetype from = command.indexOf(QChar(kRefusedMark));
    if (from < 0)
        return QString();
    const qsizetype to = command.indexOf(QChar(kRefusedMark), from + 1);
    // With only one mark present, the rest of the command is taken as the reason.
    return to < 0 ? command.mid(from + 1) : command.mid(from + 1, to - from - 1);
}

QString plainNumber(double value)
{
    const numtext::Plain p = numtext::plain(value);
    return QString::fromStdString(p ? p.text : numtext::shortest(value));
}

QString amountRefusal(double value)
{
    if (const QString why = numberRefusal(value); !why.isEmpty())
        return why;
    // This check runs after numberRefusal, so a NaN or infinity reports that reason instead.
    if (std::fabs(value) > kLargestAmount)
        return QStringLiteral("El monto %1 excede el máximo permitido de 9,999,999,999,999.99.").arg(fmtMoney(value));
    return QString();
}

double toAmount(double value)
{
    const numtext::Plain p = numtext::plain(value, numtext::kAmountDecimals);
    // The value is rounded by writing it with 4 decimals and reading it back. For example, 2.67555
    // becomes "2.6756" and then 2.6756.
    return p ? numtext::parseLeading(p.text) : value;
}

QString sqlKey(const QString& key)
{
    // A key already in plain form passes unchanged. Any other key is converted: "1,000" gives
    // "1000" and "abc" gives "0".
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (plain.match(key).hasMatch())
        return key;
    return sqlNumber(toNumber(key));
}
