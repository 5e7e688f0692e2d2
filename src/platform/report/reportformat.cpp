/*
 * Turns row values into the text a report prints and the typed values a spreadsheet cell receives,
 * under display formats such as "#,##0.00" and "dd-mmm-yy". formatValue chooses a path: a date
 * format is split into tokens by dateTokens and rendered by formatDateValue; a number format is
 * split into its ";" sections by sectionsOf, formatNumberValue picks one by the value's sign, and
 * formatNumberSection separates it into prefix, digit picture and suffix. typedValue gives the
 * number or date behind a value, and spreadsheetFormat rewrites a date format into spreadsheet
 * codes. The file keeps no state.
 */
#include "platform/report/reportformat.h"

#include "base/formats.h"
#include "base/values.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace rpt {

namespace {


bool isDateType(const QVariant& v) { return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate; }

// A date-time stays as is and a date starts at the beginning of its day. Anything else is read as
// an ISO date-time, then as an ISO date from its first ten characters; the result is invalid when
// neither parses.
QDateTime dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDate::fromString(s.left(10), Qt::ISODate).startOfDay();
    return dt;
}

// Reads a text as a number only when it is one (grouping commas allowed).
bool readNumber(const QString& text, double* out)
{
    // Commas are removed anywhere, not only between thousands, so "1,234.5" reads as 1234.5; a
    // blank text is never a number.
    QString s = text.trimmed();
    s.remove(u',');
    bool ok = false;
    *out = s.toDouble(&ok);
    return ok && !s.isEmpty();
}

// The format's sections, split on ";" outside quotes.
QStringList sectionsOf(const QString& format)
{
    // Quote marks stay in the section text, and an escape keeps both characters, so each section
    // can be parsed again. There is always at least one entry, "" for an empty format:
    // "#,##0;(#,##0);-" gives "#,##0", "(#,##0)" and "-".
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"')
            quoted = !quoted;
        if (c == u'\\' && !quoted && i + 1 < format.size()) {
            cur += c;
            cur += format[++i];
            continue;
        }
        if (c == u';' && !quoted) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// Only the first run of picture characters (0 # , .) is the picture; a 0 or # written after a
// literal lands in the suffix. For example, "$#,##0.00" gives the prefix "$", the picture
// "#,##0.00" and no suffix.
QString formatNumberSection(double value, const QString& section)
{
    QString prefix, picture, suffix;
    bool percent = false;
    bool inPicture = false, pictureDone = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        // A quoted run is one literal, and an unclosed quote runs to the end of the section.
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal = section[++i];
        } else if (c == u'_' && i + 1 < section.size()) {
            ++i; // room for the next character: a blank
            literal = QStringLiteral(" ");
        } else if (c == u'*' && i + 1 < section.size()) {
            ++i; // fill: nothing on a report
        } else if (!pictureDone && (c == u'0' || c == u'#' || c == u',' || (c == u'.' && inPicture))) {
            inPicture = true;
            picture += c;
            continue;
        } else if (c == u'.' && !pictureDone) {
            inPicture = true;
            picture += c;
            continue;
        } else {
            if (c == u'%')
                percent = true;
            literal = c;
        }
        // The first literal after the picture closes it, and a '*' fill does so too while adding
        // nothing; from then on every character goes to the suffix, picture characters included.
        if (inPicture)
            pictureDone = true;
        (pictureDone ? suffix : prefix) += literal;
    }
    // A '%' anywhere scales the value: 0.125 under "0.0%" reaches formatNumber as 12.5, with "%"
    // as the suffix.
    if (percent)
        value *= 100;
    // A section without digits prints only its literals, so a zero section of "-" prints "-".
    if (picture.isEmpty())
        return prefix + suffix;
    return prefix + formatNumber(value, picture) + suffix;
}

// A negative value takes the second section when it has text and is passed in as its absolute
// value, so that section's own literals show the sign. A zero takes the third section; anything
// else takes the first, keeping its sign. For example, -1234 under "#,##0;(#,##0)" becomes 1234
// between "(" and ")".
QString formatNumberValue(double value, const QString& format)
{
    // NaN and the infinities print as zero.
    if (!std::isfinite(value))
        value = 0;
    const QStringList sections = sectionsOf(format);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatNumberSection(-value, sections[1]);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatNumberSection(0, sections[2]);
    return formatNumberSection(value, sections[0]);
}

QString monthShort(int month) { return monthAbbreviation(month); }

enum class Tok { Literal, Day, Month, MonthShort, MonthLong, WeekShort, WeekLong, Year2, Year4, Hour, Minute, Second, AmPm };

struct Token {
    Tok kind;
    int width = 1;   // 1 or 2 for padded numbers
    QString text;    // literal, or the am/pm spelling
};

// The date-time tokens of a format section; "m" after an hour or before seconds is minutes.
std::vector<Token> dateTokens(const QString& f)
{
    std::vector<Token> toks;
    // Gives the length of the run of `ch`, ignoring case, that starts at i: "dddd" gives 4.
    auto run = [&](qsizetype i, QChar ch) {
        qsizetype n = 0;
        while (i + n < f.size() && f[i + n].toLower() == ch)
            ++n;
        return n;
    };
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar l = c.toLower();
        if (c == u'"') {
            const qsizetype end = f.indexOf(u'"', i + 1);
            toks.push_back({Tok::Literal, 1, f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1)});
            i = end < 0 ? f.size() : end + 1;
        } else if (c == u'\\' && i + 1 < f.size()) {
            toks.push_back({Tok::Literal, 1, QString(f[i + 1])});
            i += 2;
        } else if (f.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            toks.push_back({Tok::AmPm, 1, f.mid(i, 5)});
            i += 5;
        } else if (f.mid(i, 4).compare(u"ampm", Qt::CaseInsensitive) == 0) {
            // The "ampm" spelling is stored in lower case whatever case was written, and
            // formatDateValue recognises it by that text.
            toks.push_back({Tok::AmPm, 1, QStringLiteral("ampm")});
            i += 4;
        } else if (f.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            toks.push_back({Tok::AmPm, 1, f.mid(i, 3)});
            i += 3;
        } else if (l == u'd') {
            const qsizetype n = run(i, u'd');
            // A run of one or two d gives the day, with a width of 1 or 2; three give the short
            // weekday and four or more the long weekday. Runs of m map the same way onto months.
            toks.push_back({n >= 4 ? Tok::WeekLong : n == 3 ? Tok::WeekShort : Tok::Day, int(std::min<qsizetype>(n, 2)), {}});
            i += n;
        } else if (l == u'm') {
            const qsizetype n = run(i, u'm');
            toks.push_back({n >= 4 ? Tok::MonthLong : n == 3 ? Tok::MonthShort : Tok::Month, int(std::min<qsizetype>(n, 2)), {}});
            i += n;
        } else if (l == u'y') {
            const qsizetype n = run(i, u'y');
            // A run of one or two y is a two-digit year; three or more make a four-digit year.
            toks.push_back({n >= 3 ? Tok::Year4 : Tok::Year2, 1, {}});
            i += n;
        } else if (l == u'h') {
            const qsizetype n = run(i, u'h');
            toks.push_back({Tok::Hour, int(std::min<qsizetype>(n, 2)), {}});
            i += n;
        } else if (l == u'n') {
            const qsizetype n = run(i, u'n');
            toks.push_back({Tok::Minute, int(std::min<qsizetype>(n, 2)), {}});
            i += n;
        } else if (l == u's') {
            const qsizetype n = run(i, u's');
            toks.push_back({Tok::Second, int(std::min<qsizetype>(n, 2)), {}});
            i += n;
        } else {
            // Any other character joins the literal before it, so ", " between two tokens stays a
            // single literal.
            if (!toks.empty() && toks.back().kind == Tok::Literal)
                toks.back().text += c;
            else
                toks.push_back({Tok::Literal, 1, QString(c)});
            ++i;
        }
    }
    // month or minute
    for (std::size_t i = 0; i < toks.size(); ++i) {
        // Only m and mm can become minutes. A Month becomes a Minute when its nearest non-literal
        // token before it is an hour, or its nearest one after it is a second: "hh:mm" and "mm:ss"
        // give minutes, while "dd/mm/yy" keeps its month.
        if (toks[i].kind != Tok::Month)
            continue;
        bool afterHour = false, beforeSecond = false;
        for (std::size_t j = i; j-- > 0;)
            if (toks[j].kind != Tok::Literal) {
                afterHour = toks[j].kind == Tok::Hour;
                break;
            }
        for (std::size_t j = i + 1; j < toks.size(); ++j)
            if (toks[j].kind != Tok::Literal) {
                beforeSecond = toks[j].kind == Tok::Second;
                break;
            }
        if (afterHour || beforeSecond)
            toks[i].kind = Tok::Minute;
    }
    return toks;
}

// Pads to two digits only for a doubled token: two(7, 2) is "07" and two(7, 1) is "7".
QString two(int n, int width) { return width >= 2 ? QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')) : QString::number(n); }

// Only the first section is rendered. Any am/pm token, wherever it stands, switches every hour in
// the format to the twelve-hour clock.
QString formatDateValue(const QDateTime& dt, const QString& format)
{
    const std::vector<Token> toks = dateTokens(sectionsOf(format).first());
    bool twelve = false;
    for (const Token& t : toks)
        twelve = twelve || t.kind == Tok::AmPm;
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QLocale l = displayLocale();
    QString out;
    for (const Token& k : toks) {
        switch (k.kind) {
        case Tok::Literal: out += k.text; break;
        case Tok::Day: out += two(d.day(), k.width); break;
        case Tok::Month: out += two(d.month(), k.width); break;
        // Short month names come from monthAbbreviation; long month names and weekday names come
        // from the display locale.
        case Tok::MonthShort: out += monthShort(d.month()); break;
        case Tok::MonthLong: out += l.standaloneMonthName(d.month(), QLocale::LongFormat); break;
        case Tok::WeekShort: out += l.dayName(d.dayOfWeek(), QLocale::ShortFormat); break;
        case Tok::WeekLong: out += l.dayName(d.dayOfWeek(), QLocale::LongFormat); break;
        // The year modulo 100 is always padded, so a year ending in 7 prints "07".
        case Tok::Year2: out += two(d.year() % 100, 2); break;
        case Tok::Year4: out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0')); break;
        case Tok::Hour: {
            int h = t.hour();
            if (twelve) {
                // 13 becomes 1, and both 0 and 12 print as 12.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += two(h, k.width);
            break;
        }
        case Tok::Minute: out += two(t.minute(), k.width); break;
        case Tok::Second: out += two(t.second(), k.width); break;
        case Tok::AmPm: {
            const bool am = t.hour() < 12;
            // Each spelling prints its own way. "a/p" keeps its written case, printing its first
            // or third character. "am/pm" gives AM or PM when its first letter was upper case,
            // otherwise am or pm. "ampm" gives amPmText's wording.
            if (k.text == u"ampm")
                out += amPmText(t);
            else if (k.text.size() == 3) // a/p
                out += k.text[am ? 0 : 2];
            else
                out += (k.text[0].isUpper() ? (am ? QStringLiteral("AM") : QStringLiteral("PM")) : (am ? QStringLiteral("am") : QStringLiteral("pm")));
            break;
        }
        }
    }
    return out;
}

// Text of a value with no usable format. Doubles and floats go through plainNumber, other numbers
// are printed as they are, and dates show day/month/year, adding the time only when it is not
// midnight.
QString plainText(const QVariant& v)
{
    if (isNumberValue(v)) {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return plainNumber(v.toDouble());
        return v.toString();
    }
    if (isDateType(v)) {
        const QDateTime dt = dateOf(v);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy")) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v.toString();
}

} // namespace

// For example, "dd-mmm-yy" is a date format, but "#,##0.00" and "0 \"days\"" are not: letters
// inside quotes or after a backslash do not count, and any 0 or # rules it out.
bool isDateFormat(const QString& format)
{
    if (format.isEmpty())
        return false;
    bool quoted = false;
    bool digits = false, dateLetters = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#')
            digits = true;
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's' || l == u'n')
            dateLetters = true;
    }
    return dateLetters && !digits;
}

// Null and invalid values print nothing, and an empty format gives plain text. A date format
// prints the date, or plain text when the value holds none. Otherwise numbers, and texts that read
// as numbers, go through the number sections.
QString formatValue(const QVariant& value, const QString& format)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (format.isEmpty())
        return plainText(value);
    if (isDateFormat(format)) {
        const QDateTime dt = dateOf(value);
        return dt.isValid() ? formatDateValue(dt, format) : plainText(value);
    }
    if (isNumberValue(value))
        return formatNumberValue(value.toDouble(), format);
    if (value.typeId() == QMetaType::QString) {
        double n = 0;
        if (readNumber(value.toString(), &n))
            return formatNumberValue(n, format);
    }
    return plainText(value);
}

// Every number becomes a double, and every date or date-time becomes a QDateTime. A text is
// converted only under a non-empty format: a date format reads it only as a date, any other format
// only as a number. Everything else, a failed read included, is null.
QVariant typedValue(const QVariant& value, const QString& format)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (isNumberValue(value))
        return value.toDouble();
    if (isDateType(value))
        return dateOf(value);
    if (value.typeId() == QMetaType::QString && !format.isEmpty()) {
        if (isDateFormat(format)) {
            const QDateTime dt = dateOf(value);
            if (dt.isValid())
                return dt;
        } else {
            double n = 0;
            if (readNumber(value.toString(), &n))
                return n;
        }
    }
    return {};
}

// An empty format stays empty, and a number format passes through whole with all its sections. A
// date format is rebuilt from its first section's tokens, so "hh:nn" becomes "hh:mm", a single y
// becomes yy, and any am/pm spelling other than the three-letter one becomes AM/PM.
QString spreadsheetFormat(const QString& format)
{
    if (format.isEmpty())
        return QString();
    if (!isDateFormat(format))
        return format;
    QString out;
    for (const Token& k : dateTokens(sectionsOf(format).first())) {
        const QString w = k.width >= 2 ? QStringLiteral("2") : QStringLiteral("1");
        switch (k.kind) {
        case Tok::Literal: {
            // letters that a spreadsheet would read as codes are quoted
            bool plain = true;
            for (QChar c : k.text)
                plain = plain && !c.isLetter();
            // For example, a literal "de" is written back inside quotes, while "/" and ":" pass
            // through bare.
            out += plain ? k.text : u'"' + k.text + u'"';
            break;
        }
        case Tok::Day: out += k.width >= 2 ? QStringLiteral("dd") : QStringLiteral("d"); break;
        case Tok::Month: out += k.width >= 2 ? QStringLiteral("mm") : QStringLiteral("m"); break;
        case Tok::MonthShort: out += QStringLiteral("mmm"); break;
        case Tok::MonthLong: out += QStringLiteral("mmmm"); break;
        case Tok::WeekShort: out += QStringLiteral("ddd"); break;
        case Tok::WeekLong: out += QStringLiteral("dddd"); break;
        case Tok::Year2: out += QStringLiteral("yy"); break;
        case Tok::Year4: out += QStringLiteral("yyyy"); break;
        case Tok::Hour: out += k.width >= 2 ? QStringLiteral("hh") : QStringLiteral("h"); break;
        case Tok::Minute: out += k.width >= 2 ? QStringLiteral("mm") : QStringLiteral("m"); break;
        case Tok::Second: out += k.width >= 2 ? QStringLiteral("ss") : QStringLiteral("s"); break;
        case Tok::AmPm: out += k.text.size() == 3 ? QStringLiteral("A/P") : QStringLiteral("AM/PM"); break;
        }
    }
    return out;
}

} // namespace rpt
