/*
 * Turns amounts, rates, dates and times into display text and reads typed months and
 * day-month-year dates back. A number's picture is read into digit counts, roundDecimal rounds the
 * value's shortest decimal text as a string, and formatNumber then pads, trims, groups and signs
 * those digits. Month names, AM/PM designators and month parsing all ask displayLocale, one shared
 * locale that setDisplayLocale replaces for every later call.
 */
#include "base/formats.h"

#include <charconv>
#include <cmath>
#include <string>

// One locale for the process, created as Spanish (Spain) on first use; displayLocale copies it and
// setDisplayLocale assigns to it, so a change reaches every later format and parse.
static QLocale& localeSlot()
{
    static QLocale l(QLocale::Spanish, QLocale::Spain);
    return l;
}

QLocale displayLocale() { return localeSlot(); }
void setDisplayLocale(const QLocale& locale) { localeSlot() = locale; }

namespace {
// Digit counts read from a picture: minInt and minFrac count the '0's before and after the dot,
// maxFrac counts both '0's and '#'s after it.
struct Picture {
    bool grouping = false;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
};

Picture readPicture(const QString& p)
{
    Picture pic;
    // Only the first dot splits the picture, and a ',' anywhere in the integer part turns grouping
    // on: "##,##0.00" gives grouping, minInt 1, minFrac 2, maxFrac 2; "#,###.####" gives grouping,
    // minInt 0, minFrac 0, maxFrac 4.
    const qsizetype dot = p.indexOf(u'.');
    const QString intPart = dot < 0 ? p : p.left(dot);
    const QString fracPart = dot < 0 ? QString() : p.mid(dot + 1);
    pic.grouping = intPart.contains(u',');
    pic.minInt = int(intPart.count(u'0'));
    pic.minFrac = int(fracPart.count(u'0'));
    pic.maxFrac = int(fracPart.count(u'0') + fracPart.count(u'#'));
    return pic;
}

// The value's shortest decimal text, rounded half away from zero to `decimals` places.
void roundDecimal(double v, int decimals, bool* negative, std::string* intDigits, std::string* fracDigits)
{
    *negative = std::signbit(v);
    v = std::fabs(v);
    // Fixed notation without a precision gives the shortest digits that read back as the same
    // double, so 2.675 is "2.675" and not its longer binary expansion; 400 characters hold the
    // longest fixed text of a double.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    const auto dot = s.find('.');
    std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
    std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // Rounding works on the digit text: 2.675 to 2 places has ip "2" and fp "675"; the third digit
    // '5' rounds up, fp becomes "67", and the carry through "267" gives "268", split back into "2"
    // and "68".
    if (int(fp.size()) > decimals) {
        const bool up = fp[decimals] >= '5';
        fp.resize(decimals);
        if (up) {
            std::string all = ip + fp;
            int i = int(all.size()) - 1;
            // The carry runs leftwards from the last kept digit through the integer digits; when
            // every digit is 9 they all turn 0 and a '1' goes in front, so 9.5 at 0 places gives
            // "10".
            while (i >= 0) {
                if (all[i] == '9') {
                    all[i] = '0';
                    --i;
                } else {
                    ++all[i];
                    break;
                }
            }
            if (i < 0)
                all.insert(all.begin(), '1');
            ip = all.substr(0, all.size() - decimals);
            fp = all.substr(all.size() - decimals);
        }
    }
    // Drops leading zeros but keeps a lone "0" as the integer part.
    while (ip.size() > 1 && ip[0] == '0')
        ip.erase(ip.begin());
    *intDigits = ip;
    *fracDigits = fp;
}
} // namespace

QString formatNumber(double value, const QString& picture)
{
    // NaN and infinities print as zero.
    if (!std::isfinite(value))
        value = 0;
    const Picture pic = readPicture(picture);
    bool negative = false;
    std::string ip, fp;
    roundDecimal(value, pic.maxFrac, &negative, &ip, &fp);
    // Pads the fraction to maxFrac digits, then removes trailing zeros down to minFrac: 1.5 shows
    // "1.5" in "#,###.####" and "1.50" in "##,##0.00".
    fp.resize(pic.maxFrac, '0');
    while (int(fp.size()) > pic.minFrac && fp.back() == '0')
        fp.pop_back();
    // With no '0' in the picture's integer part a zero integer is not shown: 0.5 in "#,###.####"
    // gives ".5".
    if (ip == "0" && pic.minInt == 0)
        ip.clear();
    while (int(ip.size()) < pic.minInt)
        ip.insert(ip.begin(), '0');
    if (pic.grouping && ip.size() > 3) {
        std::string g;
        const int n = int(ip.size());
        for (int i = 0; i < n; ++i) {
            // A comma goes before each digit that has a multiple of three digits after it:
            // "1234567" becomes "1,234,567".
            if (i > 0 && (n - i) % 3 == 0)
                g += ',';
            g += ip[i];
        }
        ip = g;
    }
    std::string out = ip;
    if (!fp.empty())
        out += '.' + fp;
    // A value that rounds to all zeros loses its sign, so -0.001 in "##,##0.00" shows "0.00"; an
    // empty integer part also counts as zero.
    const bool zero = ip.find_first_not_of("0,") == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    if (negative && !zero)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out);
}

QString fmtMoney(double value) { return formatNumber(value, QStringLiteral("##,##0.00")); }
QString fmtInteger(double value) { return formatNumber(value, QStringLiteral("##,##0")); }
QString fmtRate5(double value) { return formatNumber(value, QStringLiteral("##,##0.00000")); }
QString fmtRate8(double value) { return formatNumber(value, QStringLiteral("##,##0.00000000")); }

QString monthAbbreviation(int month)
{
    if (month < 1 || month > 12)
        return QString();
    // The twelve names are rebuilt on each call from the current display locale, with their dots
    // removed.
    const QLocale l = displayLocale();
    QString names[12];
    for (int m = 1; m <= 12; ++m) {
        names[m - 1] = l.standaloneMonthName(m, QLocale::ShortFormat);
        names[m - 1].remove(u'.');
    }
    // three letters ("sep", not "sept") as long as no two months share them
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            if (names[a].left(3).compare(names[b].left(3), Qt::CaseInsensitive) == 0)
                return names[month - 1];
    return names[month - 1].left(3);
}

int monthFromText(QStringView text)
{
    // Blanks around the text and every dot are removed first, so "sep." reads like "sep"; an empty
    // text returns 0 here instead of matching the start of every name.
    const QString t = text.trimmed().toString().remove(u'.');
    if (t.isEmpty())
        return 0;
    bool number = false;
    // A text that reads as a whole number is only a month number: "09" gives 9 and "13" gives 0
    // without trying names.
    const int n = t.toInt(&number);
    if (number)
        return n >= 1 && n <= 12 ? n : 0;
    const QLocale l = displayLocale();
    int found = 0;
    for (int m = 1; m <= 12; ++m) {
        // Each month is tried in four forms: the three-letter abbreviation, the standalone and
        // in-date short names, and the long standalone name.
        QStringList names = {monthAbbreviation(m), l.standaloneMonthName(m, QLocale::ShortFormat),
                             l.monthName(m, QLocale::ShortFormat), l.standaloneMonthName(m, QLocale::LongFormat)};
        bool starts = false;
        for (QString& name : names) {
            name.remove(u'.');
            if (name.compare(t, Qt::CaseInsensitive) == 0)
                return m; // a whole name wins over the start of another
            starts = starts || name.startsWith(t, Qt::CaseInsensitive);
        }
        // A prefix that fits a second month ends the search with 0 at that month, before any later
        // month is tried.
        if (starts) {
            if (found != 0)
                return 0; // "ma": marzo or mayo
            found = m;
        }
    }
    return found;
}

QString fmtDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // Day padded to two digits and year to four, the month between them as monthAbbreviation gives
    // it.
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(monthAbbreviation(date.month()))
        .arg(date.year(), 4, 10, QChar(u'0'));
}

QString fmtDate(const QDateTime& dateTime) { return fmtDate(dateTime.date()); }

QString amPmText(const QTime& time)
{
    const QLocale l = displayLocale();
    // Hours 0 to 11 take the locale's AM text and 12 to 23 its PM text, so noon is PM.
    return time.hour() < 12 ? l.amText() : l.pmText();
}

QString fmtTime(const QTime& time, bool seconds)
{
    if (!time.isValid())
        return QString();
    // Hour 0 shows as 12 and afternoon hours drop by 12: 00:30 gives "12:30" and 13:05 gives
    // "01:05", the designator telling them apart.
    int hour = time.hour() % 12;
    if (hour == 0)
        hour = 12;
    QString out = QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(time.minute(), 2, 10, QChar(u'0'));
    if (seconds)
        out += QStringLiteral(":%1").arg(time.second(), 2, 10, QChar(u'0'));
    return out + u' ' + amPmText(time);
}

QString fmtTimestamp(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // The time keeps its seconds, the default of fmtTime.
    return fmtDate(dateTime.date()) + u' ' + fmtTime(dateTime.time());
}

QString fmtSqlDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString fmtSqlDate(const QDateTime& dateTime) { return fmtSqlDate(dateTime.date()); }

QDate parseDayMonthYear(const QString& text)
{
    // Day and month may have one or two digits, but the year needs exactly four; a text that does
    // not split into three parts is no date.
    const QStringList parts = text.trimmed().split(u'-');
    if (parts.size() != 3)
        return {};
    bool a = false, b = false, c = false;
    const int d = parts[0].toInt(&a), m = parts[1].toInt(&b), y = parts[2].toInt(&c);
    if (!a || !b || !c || parts[2].size() != 4)
        return {};
    // QDate refuses impossible days, so "31-02-2025" gives an invalid date.
    return QDate(y, m, d);
}
