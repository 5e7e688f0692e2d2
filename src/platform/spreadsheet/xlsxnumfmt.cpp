/*
 * Turns a number into the text a cell shows under a spreadsheet number-format code, and turns date
 * serials into dates. splitSections cuts a code at ";" into sections. parseSection breaks each
 * section into Tokens and flags whether it shows a date or holds "@". formatValue picks a section
 * by sign or zero and passes it to renderDate, renderNumber or a path that writes literals only.
 * general produces the General form, roundDecimal rounds half away from zero on the
 * 15-significant-digit string for general and renderNumber, and serialDate is the
 * day-count-to-calendar step shared by renderDate and serialToDateTime. No state is kept between
 * calls; isDateFormat, formatValue and formatText parse the code again on each call.
 */
#include "platform/spreadsheet/xlsxnumfmt.h"

#include "base/formats.h"

#include <QLocale>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace xlsx {

namespace {

// An "m" run always starts as Month; parseSection's second pass decides whether it means minutes.
enum class T {
    Literal,
    Zero,      // 0
    Hash,      // #
    Question,  // ?
    Point,
    Comma,
    Percent,
    Exponent,  // E+ or E- (text holds the sign)
    At,        // @
    General,
    Year,      // count = letters
    Month,
    Minute,
    Day,
    Hour,
    Second,
    SubSecond, // count = decimals
    AmPm,      // text = "AM/PM" as written, or "A/P"
    ElapsedH,
    ElapsedM,
    ElapsedS,
};

// text holds a literal's characters, the sign written after "E", or the AM/PM marker as written.
// count is the run length for date letters, the digit count for sub-seconds or elapsed parts, and
// 1 for a digit placeholder.
struct Token {
    T type;
    QString text;
    int count = 0;
};

// date is set by any date, time, AM/PM or elapsed token and sends the section to renderDate. text
// marks a section that formatValue drops from the end and formatText uses.
struct Section {
    std::vector<Token> tokens;
    bool date = false;
    bool text = false; // holds "@"
};

// The sections of a format, split at ";" outside quotes, escapes and brackets.
QStringList splitSections(const QString& code)
{
    // Quotes stay in the pieces for parseSection to read. For example, `"a;b";0` splits into
    // `"a;b"` and `0`.
    QStringList out;
    QString cur;
    bool quote = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quote) {
            cur += c;
            if (c == u'"')
                quote = false;
            continue;
        }
        // A backslash and the character after it are copied together, so an escaped ";" or quote
        // neither splits the code nor opens a quote.
        if (c == u'\\' && i + 1 < code.size()) {
            cur += c;
            cur += code.at(++i);
            continue;
        }
        // Brackets are counted so that a ";" inside a condition or locale tag stays in its
        // section.
        if (c == u'"')
            quote = true;
        else if (c == u'[')
            ++bracket;
        else if (c == u']' && bracket > 0)
            --bracket;
        else if (c == u';' && bracket == 0) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last piece is added even when empty, so an empty code still yields one empty section,
    // and a code ending in ";" yields an empty last section.
    out << cur;
    return out;
}

// Adjacent literal pieces become one token. For example, the spacers and quoted dash of `_(*
// "-"_)` form the single literal " - ".
void addLiteral(std::vector<Token>& tokens, const QString& text)
{
    if (!tokens.empty() && tokens.back().type == T::Literal)
        tokens.back().text += text;
    else
        tokens.push_back({T::Literal, text, 0});
}

// Scans left to right; each branch consumes its own characters and advances i. A second pass
// afterwards turns short "m" runs into minutes.
Section parseSection(const QString& s)
{
    Section sec;
    auto& tk = sec.tokens;
    const qsizetype n = s.size();
    // Returns a null QChar past the end, so the run scan below stops there.
    auto lower = [&](qsizetype i) { return i < n ? s.at(i).toLower() : QChar(); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = s.at(i);
        const QChar lc = c.toLower();
        if (c == u'"') {
            // An unclosed quote takes the rest of the section as literal text.
            const qsizetype end = s.indexOf(u'"', i + 1);
            addLiteral(tk, s.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end + 1;
        } else if (c == u'\\') {
            // A trailing backslash adds nothing; i still moves past the end, which ends the loop.
            if (i + 1 < n)
                addLiteral(tk, s.mid(i + 1, 1));
            i += 2;
        } else if (c == u'_') {
            addLiteral(tk, QStringLiteral(" ")); // the width of the next character
            i += 2;
        } else if (c == u'*') {
            i += 2; // fill: nothing in a text
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            const QString inner = s.mid(i + 1, (end < 0 ? n : end) - i - 1);
            const QString li = inner.toLower();
            // A bracket holding a single letter repeated, such as [h] or [mm], is elapsed time.
            // Its letter count later becomes the minimum width.
            if (!li.isEmpty() && li.count(li.at(0)) == li.size() && (li.at(0) == u'h' || li.at(0) == u'm' || li.at(0) == u's')) {
                const T t = li.at(0) == u'h' ? T::ElapsedH : li.at(0) == u'm' ? T::ElapsedM : T::ElapsedS;
                tk.push_back({t, QString(), int(li.size())});
                sec.date = true;
            } else if (inner.startsWith(u'$')) {
                // A locale tag "[$text-…]" shows the text between "$" and the first "-", or up to
                // the end when there is no "-". For example, "[$abc]" shows "abc".
                const qsizetype dash = inner.indexOf(u'-');
                addLiteral(tk, inner.mid(1, (dash < 0 ? inner.size() : dash) - 1));
            }
            // colours and conditions show nothing
            i = end < 0 ? n : end + 1;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            tk.push_back({c == u'0' ? T::Zero : c == u'#' ? T::Hash : T::Question, QString(), 1});
            ++i;
        } else if (c == u'.') {
            // ".0" after seconds are fractions of a second
            bool sub = false;
            // Only the nearest non-literal token before the point counts, so "ss.00" gives
            // sub-seconds while "0.00" or "h.00" gives a decimal point.
            for (auto it = tk.rbegin(); it != tk.rend(); ++it) {
                if (it->type == T::Literal)
                    continue;
                sub = it->type == T::Second || it->type == T::ElapsedS;
                break;
            }
            if (sub && i + 1 < n && s.at(i + 1) == u'0') {
                qsizetype j = i + 1;
                while (j < n && s.at(j) == u'0')
                    ++j;
                // All the zeros are consumed, but count stops at 3, so "ss.0000" shows three
                // decimals.
                tk.push_back({T::SubSecond, QString(), int(std::min<qsizetype>(j - i - 1, 3))});
                i = j;
            } else {
                tk.push_back({T::Point, QString(), 0});
                ++i;
            }
        } else if (c == u',') {
            tk.push_back({T::Comma, QString(), 0});
            ++i;
        } else if (c == u'%') {
            tk.push_back({T::Percent, QString(), 0});
            ++i;
        } else if ((c == u'E' || c == u'e') && i + 1 < n && (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')) {
            tk.push_back({T::Exponent, s.mid(i + 1, 1), 0});
            i += 2;
        } else if (c == u'@') {
            tk.push_back({T::At, QString(), 0});
            sec.text = true;
            ++i;
        } else if (s.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
            tk.push_back({T::General, QString(), 0});
            i += 7;
        } else if (s.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            tk.push_back({T::AmPm, s.mid(i, 5), 0});
            sec.date = true;
            i += 5;
        } else if (s.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            tk.push_back({T::AmPm, s.mid(i, 3), 0});
            sec.date = true;
            i += 3;
        } else if (lc == u'y' || lc == u'm' || lc == u'd' || lc == u'h' || lc == u's') {
            // A run of one letter in either case is one token: "yyyy" is Year with count 4, and
            // "MMM" is Month with count 3.
            qsizetype j = i;
            while (j < n && lower(j) == lc)
                ++j;
            const int count = int(j - i);
            const T t = lc == u'y' ? T::Year : lc == u'm' ? T::Month : lc == u'd' ? T::Day : lc == u'h' ? T::Hour : T::Second;
            tk.push_back({t, QString(), count});
            sec.date = true;
            i = j;
        } else if ((lc == u'b') && i + 1 < n && (s.at(i + 1) == u'1' || s.at(i + 1) == u'2')) {
            i += 2; // calendar choice
        } else {
            addLiteral(tk, QString(c));
            ++i;
        }
    }
    // "m" next to hours or seconds means minutes
    for (size_t k = 0; k < tk.size(); ++k) {
        if (tk[k].type != T::Month || tk[k].count > 2)
            continue;
        bool minute = false;
        for (size_t p = k; p-- > 0;) {
            if (tk[p].type == T::Literal)
                continue;
            minute = tk[p].type == T::Hour || tk[p].type == T::ElapsedH;
            break;
        }
        for (size_t q = k + 1; !minute && q < tk.size(); ++q) {
            if (tk[q].type == T::Literal)
                continue;
            minute = tk[q].type == T::Second || tk[q].type == T::ElapsedS;
            break;
        }
        if (minute)
            tk[k].type = T::Minute;
    }
    return sec;
}

// The decimal digits of |v| rounded half away from zero to `decimals` places, read from the
// number written with 15 significant digits (as the spreadsheet program shows numbers).
void roundDecimal(double v, int decimals, std::string* whole, std::string* frac)
{
    // Rounds on the decimal string rather than on v·10^n. For example, 2.675 with two decimals
    // reads the digits "267500000000000" and rounds up to whole "2", frac "68".
    v = std::fabs(v);
    if (!std::isfinite(v))
        v = 0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    // digits drops the point from "d.dddddddddddddd", leaving the 15 significant digits; exp10 is
    // the power after "e".
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    const int exp10 = std::stoi(s.substr(e + 1));
    // value = d.ddd × 10^exp10: the integer part has exp10 + 1 digits
    const int intDigits = exp10 + 1;
    // Example: 0.006 with two decimals has exp10 -3, so keep is 0 and kept is empty. The first
    // digit, 6, then rounds up to kept "1", which the split pads to frac "01".
    const int keep = intDigits + decimals; // digits kept from the front
    std::string kept;
    // A negative keep means the value is below half the last place shown; it ends as all zeros.
    if (keep > 0) {
        kept = digits.substr(0, size_t(std::min<int>(keep, int(digits.size()))));
        if (int(kept.size()) < keep)
            kept.append(size_t(keep - int(kept.size())), '0');
    }
    const bool roundUp = keep >= 0 && keep < int(digits.size()) && digits[size_t(keep)] >= '5';
    // A carry through nines grows kept by one digit. For example, 9.996 with two decimals gives
    // "999", then "1000": whole "10", frac "00".
    if (roundUp) {
        int k = int(kept.size()) - 1;
        while (k >= 0 && kept[size_t(k)] == '9')
            kept[size_t(k--)] = '0';
        if (k >= 0)
            ++kept[size_t(k)];
        else
            kept.insert(kept.begin(), '1');
    }
    // split into whole and fraction
    const int total = int(kept.size());
    // When fewer digits are kept than decimals, zeros pad the front of the fraction.
    if (total <= decimals) {
        *whole = "0";
        *frac = std::string(size_t(decimals - total), '0') + kept;
    } else {
        *whole = kept.substr(0, size_t(total - decimals));
        *frac = kept.substr(size_t(total - decimals));
    }
    // whole never comes back empty; a value below one gives "0".
    const size_t nz = whole->find_first_not_of('0');
    *whole = nz == std::string::npos ? "0" : whole->substr(nz);
}

QString general(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    const double a = std::fabs(v);
    const QString sign = v < 0 ? QStringLiteral("-") : QString();
    if (a < 1e11 && a >= 1e-9) {
        std::string whole, frac;
        // This first rounding only counts integer digits after rounding, so 99.9999999999 counts
        // as three digits and then shows "100".
        roundDecimal(a, 0, &whole, &frac);
        const int intDigits = a < 1 ? 1 : int(whole.size());
        const int decimals = std::max(0, 10 - intDigits);
        roundDecimal(a, decimals, &whole, &frac);
        while (!frac.empty() && frac.back() == '0')
            frac.pop_back();
        // A value that rounds up to 12 integer digits, such as 99999999999.7, falls through to
        // scientific notation.
        if (whole.size() <= 11 && !(whole == "0" && frac.empty()))
            return sign + QString::fromStdString(whole) + (frac.empty() ? QString() : QStringLiteral(".") + QString::fromStdString(frac));
    }
    // scientific with up to five decimals, rounded on the number's 15 significant digits
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    const std::string sci(buf, r.ptr); // d.dddddddddddddde±xx
    const size_t e = sci.find('e');
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
    int exp10 = std::stoi(sci.substr(e + 1));
    // The mantissa keeps six significant digits, rounded on the seventh. An all-nines carry keeps
    // six digits and raises the exponent, so 9.999996e20 shows "1E+21".
    std::string mant = digits.substr(0, 6);
    if (digits[6] >= '5') {
        int k = 5;
        while (k >= 0 && mant[size_t(k)] == '9')
            mant[size_t(k--)] = '0';
        if (k >= 0) {
            ++mant[size_t(k)];
        } else {
            mant.insert(mant.begin(), '1');
            mant.pop_back();
            ++exp10;
        }
    }
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    QString m = QString::fromStdString(mant.substr(0, 1));
    if (mant.size() > 1)
        m += u'.' + QString::fromStdString(mant.substr(1));
    // The exponent has at least two digits. For example, 1.5e-10 shows "1.5E-10", and
    // 1.23456789e15 shows "1.23457E+15".
    return sign + m + (exp10 < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) + QStringLiteral("%1").arg(std::abs(exp10), 2, 10, QLatin1Char('0'));
}

// v × 10^n without passing through a power of ten that does not fit in a double.
double scale10(double v, int n)
{
    // Example: scale10(1e-310, 310). Here 10^310 overflows a double, but 10^155 twice does not,
    // and the result is about 1.
    const int half = n / 2;
    return v * std::pow(10.0, half) * std::pow(10.0, n - half);
}

bool isDigit(T t) { return t == T::Zero || t == T::Hash || t == T::Question; }

// A section of digit placeholders and literals, for a value already made positive (or zero).
QString renderNumber(const Section& sec, double v)
{
    // Works in three stages: find the point, the exponent and the placeholders, and derive the
    // scaling; round once; then write the integer part, the fraction and the exponent. Comma
    // tokens themselves are never written.
    const auto& tk = sec.tokens;
    // where the parts of the number lie
    int point = -1, exponent = -1;
    for (int k = 0; k < int(tk.size()); ++k) {
        // Only a point before the exponent counts; a later point is neither used nor written.
        if (tk[size_t(k)].type == T::Point && point < 0 && exponent < 0)
            point = k;
        if (tk[size_t(k)].type == T::Exponent && exponent < 0)
            exponent = k;
    }
    const int intEnd = point >= 0 ? point : exponent >= 0 ? exponent : int(tk.size());
    const int fracEnd = exponent >= 0 ? exponent : int(tk.size());
    int lastIntDigit = -1, firstIntDigit = -1;
    for (int k = 0; k < intEnd; ++k)
        if (isDigit(tk[size_t(k)].type)) {
            if (firstIntDigit < 0)
                firstIntDigit = k;
            lastIntDigit = k;
        }
    bool grouping = false;
    int scaleCommas = 0;
    for (int k = 0; k < intEnd; ++k) {
        if (tk[size_t(k)].type != T::Comma)
            continue;
        // A comma between the first and last integer placeholder turns on grouping. Each comma
        // after the last one divides by 1000, so "#,##0,," shows 1234567890 as "1,235". Commas
        // before the first placeholder do nothing.
        if (k > firstIntDigit && k < lastIntDigit && firstIntDigit >= 0)
            grouping = true;
        else if (lastIntDigit >= 0 && k > lastIntDigit)
            ++scaleCommas;
    }
    int percents = 0;
    for (const Token& t : tk)
        if (t.type == T::Percent)
            ++percents;
    int decimals = 0;
    for (int k = point >= 0 ? point + 1 : fracEnd; k < fracEnd; ++k)
        if (isDigit(tk[size_t(k)].type))
            ++decimals;
    // Each "%", wherever it stands, multiplies by 100. For example, "0.0%" shows 0.1234 as
    // "12.3%".
    for (int i = 0; i < percents; ++i)
        v *= 100;
    for (int i = 0; i < scaleCommas; ++i)
        v /= 1000;
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!"); // a percentage beyond what a number holds

    int exp10 = 0;
    int expDigits = 0;
    if (exponent >= 0) {
        for (int k = exponent + 1; k < int(tk.size()); ++k)
            if (isDigit(tk[size_t(k)].type))
                ++expDigits;
        int intPlaces = 0;
        for (int k = 0; k < intEnd; ++k)
            if (isDigit(tk[size_t(k)].type))
                ++intPlaces;
        intPlaces = std::max(1, intPlaces);
        // A zero value keeps exponent 0, since its logarithm is undefined.
        if (v != 0) {
            exp10 = int(std::floor(std::log10(v)));
            // with several integer places the exponent is a multiple of them ("##0.0E+0")
            if (intPlaces > 1)
                exp10 = int(std::floor(double(exp10) / intPlaces)) * intPlaces;
            v = scale10(v, -exp10);
            std::string w, f;
            roundDecimal(v, decimals, &w, &f);
            // Rounding can carry into one more integer digit; the exponent then moves up one step.
            // For example, "0.0E+00" shows 9.96 as "1.0E+01", not "10.0E+00".
            if (int(w.size()) > intPlaces) {
                exp10 += intPlaces > 1 ? intPlaces : 1;
                v = scale10(v, -(intPlaces > 1 ? intPlaces : 1));
            }
        }
    }
    std::string whole, frac;
    roundDecimal(v, decimals, &whole, &frac);
    // With the "0" cleared, "#.00" shows 0.5 as ".50" while "0.00" shows "0.50".
    if (whole == "0")
        whole.clear(); // placeholders decide whether a zero shows

    QString out;
    // integer part: digits fill the placeholders from the right
    {
        if (grouping) {
            std::string digits = whole;
            // placeholders "0" force leading zeros
            int places = 0;
            for (int k = 0; k < intEnd; ++k)
                if (isDigit(tk[size_t(k)].type))
                    ++places;
            // zeroFrom is the number of placeholders from the first "0" to the right end, i.e. the
            // least number of digits shown. For example, "#,##0" shows 0.4 as "0".
            int zeroFrom = -1; // leading zeros shown from the first "0" placeholder
            for (int k = 0, p = 0; k < intEnd; ++k)
                if (isDigit(tk[size_t(k)].type)) {
                    if (tk[size_t(k)].type == T::Zero && zeroFrom < 0)
                        zeroFrom = places - p;
                    ++p;
                }
            if (zeroFrom > 0 && int(digits.size()) < zeroFrom)
                digits.insert(0, size_t(zeroFrom - int(digits.size())), '0');
            QString grouped;
            const int len = int(digits.size());
            for (int i = 0; i < len; ++i) {
                grouped += QLatin1Char(digits[size_t(i)]);
                // A comma follows each digit whose distance from the end is a multiple of three,
                // so "1234567" becomes "1,234,567".
                if ((len - i - 1) % 3 == 0 && i != len - 1)
                    grouped += u',';
            }
            // Only the first integer placeholder writes anything; the other placeholders and the
            // commas are covered by the grouped digits.
            for (int k = 0; k < intEnd; ++k) {
                const Token& t = tk[size_t(k)];
                if (k == firstIntDigit)
                    out += grouped;
                else if (t.type == T::Literal)
                    out += t.text;
                else if (t.type == T::Percent)
                    out += u'%';
                else if (t.type == T::General)
                    out += general(v);
            }
        } else {
            // right to left
            QString rev;
            int d = int(whole.size()) - 1;
            // Walking right to left pairs each placeholder with the next digit from the right. For
            // example, "000" shows 7 as "007", and "0" shows 12345 as "12345". rev is built
            // backwards and flipped at the end.
            for (int k = intEnd - 1; k >= 0; --k) {
                const Token& t = tk[size_t(k)];
                if (isDigit(t.type)) {
                    if (k == firstIntDigit) {
                        // the leftmost placeholder takes every digit left over
                        QString rest;
                        while (d >= 0)
                            rest.prepend(QLatin1Char(whole[size_t(d--)]));
                        if (rest.isEmpty())
                            rest = t.type == T::Zero ? QStringLiteral("0") : t.type == T::Question ? QStringLiteral(" ") : QString();
                        for (qsizetype i = rest.size(); i-- > 0;)
                            rev += rest.at(i);
                    } else if (d >= 0) {
                        rev += QLatin1Char(whole[size_t(d--)]);
                    } else if (t.type == T::Zero) {
                        rev += u'0';
                    } else if (t.type == T::Question) {
                        rev += u' ';
                    }
                } else if (t.type == T::Literal) {
                    for (qsizetype i = t.text.size(); i-- > 0;)
                        rev += t.text.at(i);
                } else if (t.type == T::Percent) {
                    rev += u'%';
                } else if (t.type == T::General) {
                    const QString g = general(v);
                    for (qsizetype i = g.size(); i-- > 0;)
                        rev += g.at(i);
                }
            }
            // These digits are added to rev last, so after the flip they come before everything
            // else in the integer part. For example, ".00" shows 12.5 as "12.50".
            if (firstIntDigit < 0 && !whole.empty() && point >= 0) {
                // no integer placeholder: the digits still show before the point
                for (qsizetype i = qsizetype(whole.size()); i-- > 0;)
                    rev += QLatin1Char(whole[size_t(i)]);
            }
            for (qsizetype i = rev.size(); i-- > 0;)
                out += rev.at(i);
        }
    }
    // fraction: digits fill the placeholders from the left; trailing "#" drop zeros
    if (point >= 0) {
        // lastShown is the last nonzero fraction digit. A "0" always shows its digit; "#" and "?"
        // beyond lastShown show nothing or a space. So "0.0#" shows 1.5 as "1.5", and "0.##" shows
        // 3 as "3." because the point is always written.
        int lastShown = -1;
        for (int i = 0; i < int(frac.size()); ++i)
            if (frac[size_t(i)] != '0')
                lastShown = i;
        out += u'.';
        int d = 0;
        for (int k = point + 1; k < fracEnd; ++k) {
            const Token& t = tk[size_t(k)];
            if (isDigit(t.type)) {
                const char ch = d < int(frac.size()) ? frac[size_t(d)] : '0';
                if (t.type == T::Zero || d <= lastShown)
                    out += QLatin1Char(ch);
                else if (t.type == T::Question)
                    out += u' ';
                ++d;
            } else if (t.type == T::Literal) {
                out += t.text;
            } else if (t.type == T::Percent) {
                out += u'%';
            }
        }
    }
    // A negative exponent always gets "-", and "+" appears only under "E+". The digits are padded
    // to the count of placeholders after E, so "0.00E+00" shows 12345 as "1.23E+04".
    if (exponent >= 0) {
        out += u'E';
        if (exp10 < 0)
            out += u'-';
        else if (tk[size_t(exponent)].text == u"+")
            out += u'+';
        out += QStringLiteral("%1").arg(std::abs(exp10), std::max(1, expDigits), 10, QLatin1Char('0'));
        for (int k = exponent + 1; k < int(tk.size()); ++k)
            if (tk[size_t(k)].type == T::Literal)
                out += tk[size_t(k)].text;
            else if (tk[size_t(k)].type == T::Percent)
                out += u'%';
    }
    return out;
}

struct Ymd {
    // d may be 0 to hold the 1900 system's day before January 1.
    int y = 1900, m = 1, d = 0;
    int weekday = 1; // 1 Monday .. 7 Sunday
};

// In the 1900 system, 1 is 1900-01-01, 60 is the 1900-02-29 that the system counts, and 61 is
// 1900-03-01. Days 0 and 60 are dates QDate cannot hold, so they are returned as fixed values with
// their weekdays. In the 1904 system, 0 is 1904-01-01. Returns false for negative counts and for
// years past 9999.
bool serialDate(long long days, bool date1904, Ymd* out)
{
    if (days < 0)
        return false;
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0) {
        *out = Ymd{1900, 1, 0, 6};
        return true;
    } else if (days == 60) {
        *out = Ymd{1900, 2, 29, 3}; // the day the 1900 system counts that never was
        return true;
    } else {
        // The base moves back one day after day 60, so the counted leap day shifts every later
        // serial by one.
        date = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    }
    if (!date.isValid() || date.year() > 9999)
        return false;
    *out = Ymd{date.year(), date.month(), date.day(), date.dayOfWeek()};
    return true;
}

QString renderDate(const Section& sec, double v, bool date1904)
{
    int subDigits = 0;
    bool ampm = false;
    for (const Token& t : sec.tokens) {
        if (t.type == T::SubSecond)
            subDigits = std::max(subDigits, t.count);
        if (t.type == T::AmPm)
            ampm = true;
    }
    // time rounded to what the format shows
    const double unitsPerDay = 86400.0 * std::pow(10.0, subDigits);
    const double units = std::round(v * unitsPerDay);
    // 2958466 days is also the upper bound in serialToDateTime; values outside the range, like
    // failed dates, show as General.
    if (!std::isfinite(units) || units < 0 || units > 2958466.0 * unitsPerDay)
        return general(v);
    // Example: 1.5 gives days 1 and 43200 seconds of the day, i.e. 1900-01-01 at hour 12.
    const long long days = (long long)std::floor(units / unitsPerDay);
    const double dayUnits = units - double(days) * unitsPerDay;
    const long long scale = (long long)std::llround(std::pow(10.0, subDigits));
    const long long secondsOfDay = (long long)(dayUnits / double(scale));
    // subUnits is the fraction of a second, in steps of 10^-subDigits.
    const long long subUnits = (long long)dayUnits % scale;
    Ymd ymd;
    if (!serialDate(days, date1904, &ymd))
        return general(v);
    const int hour = int(secondsOfDay / 3600), minute = int(secondsOfDay / 60 % 60), second = int(secondsOfDay % 60);
    const long long totalSeconds = (long long)(units / double(scale));
    const QLocale locale = displayLocale();
    auto pad = [](long long n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); };
    QString out;
    for (const Token& t : sec.tokens) {
        switch (t.type) {
        case T::Literal:
            out += t.text;
            break;
        case T::Year:
            // A "y" or "yy" gives the last two digits of the year; three or more letters give four
            // digits.
            out += t.count <= 2 ? pad(ymd.y % 100, 2) : pad(ymd.y, 4);
            break;
        case T::Month:
            // One or two letters give the month number; three give the short name without dots,
            // five the first letter, and four or six or more the full name.
            if (t.count == 1)
                out += QString::number(ymd.m);
            else if (t.count == 2)
                out += pad(ymd.m, 2);
            else if (t.count == 3)
                out += locale.standaloneMonthName(ymd.m, QLocale::ShortFormat).remove(u'.');
            else if (t.count == 5)
                out += locale.standaloneMonthName(ymd.m, QLocale::LongFormat).left(1);
            else
                out += locale.standaloneMonthName(ymd.m, QLocale::LongFormat);
            break;
        case T::Day:
            if (t.count == 1)
                out += QString::number(ymd.d);
            else if (t.count == 2)
                out += pad(ymd.d, 2);
            else if (t.count == 3)
                out += locale.standaloneDayName(ymd.weekday, QLocale::ShortFormat).remove(u'.');
            else
                out += locale.standaloneDayName(ymd.weekday, QLocale::LongFormat);
            break;
        case T::Hour: {
            int h = hour;
            // Any AM/PM token switches every hour token to 1..12: 0 becomes 12, and 13 becomes 1.
            if (ampm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += t.count >= 2 ? pad(h, 2) : QString::number(h);
            break;
        }
        case T::Minute:
            out += t.count >= 2 ? pad(minute, 2) : QString::number(minute);
            break;
        case T::Second:
            out += t.count >= 2 ? pad(second, 2) : QString::number(second);
            break;
        case T::SubSecond:
            // All sub-second tokens share subDigits, and a shorter token drops the trailing
            // digits. For example, when "ss.000" sets the precision, a ".0" token shows
            // subUnits/100.
            out += u'.' + pad(subUnits / (long long)std::llround(std::pow(10.0, subDigits - t.count)), t.count);
            break;
        case T::AmPm: {
            const bool pm = hour >= 12;
            // "A/P" shows its first or last letter as written. "AM/PM" picks lowercase or
            // uppercase by its first letter.
            if (t.text.size() == 3) // A/P keeps the case written
                out += pm ? t.text.at(2) : t.text.at(0);
            else
                out += t.text.at(0).isLower() ? (pm ? QStringLiteral("pm") : QStringLiteral("am")) : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
            break;
        }
        // Elapsed parts count from serial 0, not within the day, so "[h]:mm:ss" shows 1.5 as
        // "36:00:00".
        case T::ElapsedH:
            out += pad(totalSeconds / 3600, t.count);
            break;
        case T::ElapsedM:
            out += pad(totalSeconds / 60, t.count);
            break;
        case T::ElapsedS:
            out += pad(totalSeconds, t.count);
            break;
        // In a date section, a digit placeholder writes a single "0".
        case T::Zero:
        case T::Hash:
        case T::Question:
            out += u'0';
            break;
        case T::Point:
            out += u'.';
            break;
        case T::Percent:
            out += u'%';
            break;
        case T::Comma:
            out += u',';
            break;
        case T::General:
            out += general(v);
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace

// An id with no case and outside the two ranges below, such as 23 to 26, returns an empty string.
QString builtinFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("$#,##0_);($#,##0)");
    case 6: return QStringLiteral("$#,##0_);[Red]($#,##0)");
    case 7: return QStringLiteral("$#,##0.00_);($#,##0.00)");
    case 8: return QStringLiteral("$#,##0.00_);[Red]($#,##0.00)");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("dd/mm/yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("dd/mm/yyyy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41: return QStringLiteral("_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)");
    case 42: return QStringLiteral("_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)");
    case 43: return QStringLiteral("_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)");
    case 44: return QStringLiteral("_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default:
        // the East Asian dates of the locale
        if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
            return QStringLiteral("dd/mm/yyyy");
        return QString();
    }
}

// Only the first section decides, so "0;h:mm" is not a date format.
bool isDateFormat(const QString& code)
{
    if (code.isEmpty())
        return false;
    return parseSection(splitSections(code).first()).date;
}

bool serialToDateTime(double serial, bool date1904, QDateTime* out)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return false;
    // Rounding to milliseconds before splitting keeps msOfDay below one day; a serial just under
    // midnight moves to the next day.
    const double ms = std::round(serial * 86400000.0);
    const long long days = (long long)std::floor(ms / 86400000.0);
    const long long msOfDay = (long long)(ms - double(days) * 86400000.0);
    Ymd ymd;
    if (!serialDate(days, date1904, &ymd))
        return false;
    QDate d(ymd.y, ymd.m, ymd.d);
    // serialDate returns day 0 for serial 0 and February 29 for serial 60, which QDate rejects.
    // For example, 60.5 becomes 1900-02-28 at 12:00.
    if (!d.isValid()) {
        if (days == 60 && !date1904)
            d = QDate(1900, 2, 28); // 1900-02-29 does not exist
        else if (days == 0 && !date1904)
            d = QDate(1899, 12, 31);
        else
            return false;
    }
    *out = QDateTime(d, QTime(0, 0).addMSecs(int(msOfDay)), Qt::UTC);
    return true;
}

QString formatValue(double value, const QString& code, bool date1904)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (code.isEmpty() || code.compare(u"General", Qt::CaseInsensitive) == 0)
        return general(value);
    const QStringList parts = splitSections(code);
    std::vector<Section> secs;
    for (const QString& p : parts)
        secs.push_back(parseSection(p));
    // a section with "@" only is for texts
    while (secs.size() > 1 && secs.back().text)
        secs.pop_back();
    const Section* sec = &secs[0];
    double v = value;
    bool minus = false;
    // Zero uses the third section, and negatives use the second with the sign removed, since that
    // section shows its own marks, such as parentheses. With a single section, a negative gets a
    // "-" in front.
    if (secs.size() >= 3 && value == 0) {
        sec = &secs[2];
        v = 0;
    } else if (secs.size() >= 2 && value < 0) {
        sec = &secs[1];
        v = -value;
    } else if (value < 0) {
        minus = true;
        v = -value;
    }
    // Dates use the original signed value; a negative one falls back to General.
    if (sec->date) {
        if (value < 0)
            return general(value);
        return renderDate(*sec, value, date1904);
    }
    bool hasNumber = false;
    for (const Token& t : sec->tokens)
        if (isDigit(t.type) || t.type == T::General)
            hasNumber = true;
    // fractions ("# ?/?") are shown as General
    for (size_t k = 1; hasNumber && k + 1 < sec->tokens.size(); ++k)
        if (sec->tokens[k].type == T::Literal && sec->tokens[k].text.contains(u'/') && isDigit(sec->tokens[k - 1].type)
            && isDigit(sec->tokens[k + 1].type))
            return general(value);
    // For example, built-in 41 shows 0 as " - ": its zero section is the single merged literal
    // from `_(* "-"_)`.
    if (!hasNumber) {
        // literals only (or "@"): the literals show
        QString out;
        for (const Token& t : sec->tokens)
            if (t.type == T::Literal)
                out += t.text;
            else if (t.type == T::At)
                out += general(value);
        return (minus ? QStringLiteral("-") : QString()) + out;
    }
    QString out = renderNumber(*sec, v);
    // An error text gets no sign.
    if (minus && out != u"#NUM!")
        out.prepend(u'-');
    return out;
}

QString formatText(const QString& text, const QString& code)
{
    // A code with four or more sections uses the fourth, and a single-section code uses its only
    // section. With two or three sections the empty Section has no "@", so the text shows
    // unchanged. For example, "_(@_)" shows "abc" as " abc ".
    const QStringList parts = splitSections(code);
    Section sec;
    if (parts.size() >= 4)
        sec = parseSection(parts[3]);
    else if (parts.size() == 1)
        sec = parseSection(parts[0]);
    if (!sec.text)
        return text;
    QString out;
    for (const Token& t : sec.tokens)
        if (t.type == T::Literal)
            out += t.text;
        else if (t.type == T::At)
            out += text;
    return out;
}

} // namespace xlsx
