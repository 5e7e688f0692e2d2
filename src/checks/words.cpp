#include "checks/words.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Each table is one text whose entries have the same width; an entry is taken by
// position and its surrounding blanks are removed.
const char kUnits[] = "UN    DOS   TRES  CUATROCINCO SEIS  SIETE OCHO  NUEVE ";
const char kTenToFifteen[] = "DIEZ   ONCE   DOCE   TRECE  CATORCEQUINCE ";
const char kTens[] = "DIEZ     VEINTE   TREINTA  CUARENTA CINCUENTASESENTA  SETENTA  OCHENTA  NOVENTA  ";
const char kHundreds[] = "CIEN         DOSCIENTOS   TRESCIENTOS  CUATROCIENTOSQUINIENTOS   SEISCIENTOS  SETECIENTOS  OCHOCIENTOS  NOVECIENTOS  ";

QString entry(const char* table, int width, int first, int k)
{
    return QString::fromLatin1(table + (k - first) * width, width).trimmed();
}

QString units(int u) { return u > 0 ? entry(kUnits, 6, 1, u) : QString(); }

// Words of a value from 1 to 999,999: thousands, then the rest.
QString groupInWords(int v)
{
    const int th = v / 1000;
    const int un = v % 1000;
    QString s;
    if (th > 0)
        s += hundredsInWords(th) + QStringLiteral(" MIL");
    if (th > 0 && un > 0)
        s += u' ';
    if (un > 0)
        s += hundredsInWords(un);
    return s;
}

// The amount rounded to whole cents, half to the even cent, taken from its decimal
// form with 15 significant digits (the form in which amounts travel in command texts).
// Returns false when the amount cannot be written.
bool roundToCents(double amount, bool* negative, std::uint64_t* cents)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e15)
        return false;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(amount), std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr); // d.dddddddddddddde±xx
    const std::size_t e = s.find('e');
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2); // 15 digits
    const int exp10 = std::stoi(s.substr(e + 1));
    // value = 0.digits × 10^(exp10 + 1); the cents end after (exp10 + 1 + 2) digits
    const int keep = exp10 + 3;
    std::uint64_t whole = 0;
    for (int i = 0; i < keep && i < int(digits.size()); ++i)
        whole = whole * 10 + std::uint64_t(digits[std::size_t(i)] - '0');
    for (int i = int(digits.size()); i < keep; ++i)
        whole *= 10;
    if (keep >= 0 && keep < int(digits.size())) {
        const int next = digits[std::size_t(keep)] - '0';
        bool restNonZero = false;
        for (std::size_t i = std::size_t(keep) + 1; i < digits.size(); ++i)
            restNonZero = restNonZero || digits[i] != '0';
        if (next > 5 || (next == 5 && (restNonZero || whole % 2 == 1)))
            ++whole;
    } else if (keep < 0) {
        whole = 0; // far below a cent
    }
    *negative = std::signbit(amount);
    *cents = whole;
    return true;
}

} // namespace

QString hundredsInWords(int n)
{
    if (n <= 0 || n > 999)
        return QString();
    const int h = n / 100;
    const int r = n % 100;
    QString s = h > 0 ? entry(kHundreds, 13, 1, h) : QString();
    if (h == 1 && r > 0)
        s += QStringLiteral("TO");
    if (h > 0 && r > 0)
        s += u' ';
    if (r >= 10 && r <= 15) {
        s += entry(kTenToFifteen, 7, 10, r);
    } else if (r > 0) {
        const int t = r / 10;
        const int u = r % 10;
        if (t == 1)
            s += u > 0 ? QStringLiteral("DIECI") : QStringLiteral("DIEZ");
        else if (t == 2)
            s += u > 0 ? QStringLiteral("VEINTI") : QStringLiteral("VEINTE");
        else if (t >= 3)
            s += entry(kTens, 9, 1, t) + (u > 0 ? QStringLiteral(" Y ") : QString());
        s += units(u);
    }
    return s;
}

QString amountInWords(double amount)
{
    bool negative = false;
    std::uint64_t cents = 0;
    if (!roundToCents(amount, &negative, &cents))
        return QString();
    const QString centsText = QStringLiteral("%1").arg(int(cents % 100), 2, 10, QLatin1Char('0'));
    // the whole part of a negative amount is at most 0: "CERO"
    const std::uint64_t a = negative ? 0 : cents / 100;
    QString words;
    if (a == 0) {
        words = QStringLiteral("CERO");
    } else {
        // Each scale keeps the blank written after its word, so an exact million reads
        // "UN MILLON  CON 00/100". The plural follows the whole count of the scale:
        // a thousand millions are "UN MIL MILLONES".
        const int b = int(a / 1000000000000ULL);
        const int m = int(a / 1000000ULL % 1000000ULL);
        const int r = int(a % 1000000ULL);
        if (b > 0)
            words += groupInWords(b) + (b > 1 ? QStringLiteral(" BILLONES") : QStringLiteral(" BILLON")) + u' ';
        if (m > 0)
            words += groupInWords(m) + (m > 1 ? QStringLiteral(" MILLONES") : QStringLiteral(" MILLON")) + u' ';
        if (r > 0)
            words += groupInWords(r);
    }
    return words + QStringLiteral(" CON ") + centsText + QStringLiteral("/100");
}

QString monthName(int month, bool spanish)
{
    static const char* const es[12] = {"Enero     ", "Febrero   ", "Marzo     ", "Abril     ", "Mayo      ", "Junio     ",
                                       "Julio     ", "Agosto    ", "Septiembre", "Octubre  ",  "Noviembre ", "Diciembre "};
    static const char* const en[12] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(spanish ? es[month - 1] : en[month - 1]);
}

QString checkPlaceDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("Guatemala, ") + QString::number(date.day()) + QStringLiteral(" de ") + monthName(date.month(), true).trimmed() +
           QStringLiteral(" de ") + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString voucherPlaceDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return (QStringLiteral("Guatemala ") + QString::number(date.day()) + QStringLiteral(" de ") + monthName(date.month(), true).trimmed() +
            QStringLiteral(" de ") + QString::number(date.year()))
        .toUpper();
}
