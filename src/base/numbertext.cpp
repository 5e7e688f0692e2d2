/*
 * Converts between text and double with no locale and no exceptions. parseLeading reduces the text
 * to number characters and checks the sign, digits, point and exponent itself. It then passes only
 * that exact span to std::from_chars, and falls back to an infinity or zero when from_chars
 * reports the value out of range. plain starts from the shortest round-trip digits of
 * std::to_chars in scientific form, rounds them as decimal text, and lays them out without an
 * exponent.
 */
#include "base/numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace numtext {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

double parseLeading(std::string_view text)
{
    // the text without its commas and blanks, as far as it can still be a number
    std::string s;
    // The reservation is capped so that a huge input does not preallocate. The string still grows
    // past 1024 if needed.
    s.reserve(std::min<std::size_t>(text.size(), 1024));
    for (char c : text) {
        if (c == ',' || isBlank(c))
            continue;
        // The first character outside the number set ends the scan. For example, "1,234.5 kg"
        // becomes "1234.5".
        if (!isDigit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            break;
        s.push_back(c);
    }

    std::size_t i = 0;
    const std::size_t n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::size_t start = i;
    std::size_t wholeDigits = 0, leadingZeros = 0, fractionZeros = 0;
    bool nonZeroSeen = false;
    // leadingZeros counts the zeros before the first non-zero whole digit. For example, "007.5"
    // gives 2.
    while (i < n && isDigit(s[i])) {
        if (s[i] != '0')
            nonZeroSeen = true;
        else if (!nonZeroSeen)
            ++leadingZeros;
        ++i;
    }
    wholeDigits = i - start;
    std::size_t digits = wholeDigits;
    if (i < n && s[i] == '.') {
        std::size_t j = i + 1;
        while (j < n && isDigit(s[j])) {
            if (s[j] != '0')
                nonZeroSeen = true;
            else if (!nonZeroSeen)
                ++fractionZeros;
            ++j;
        }
        digits += j - i - 1;
        i = j;
    }
    // A sign or point with no digit, such as "-." or "e5", reads as 0.
    if (digits == 0)
        return 0;
    long long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            negativeExponent = s[j++] == '-';
        const std::size_t e = j;
        while (j < n && isDigit(s[j])) {
            // an exponent beyond any double's only needs to stay beyond it
            exponent = std::min<long long>(exponent * 10 + (s[j] - '0'), 1000000000LL);
            ++j;
        }
        // An "e" with no digits after it is not part of the number, so "5e" reads as 5.
        if (j > e) {
            i = j;
            if (negativeExponent)
                exponent = -exponent;
        } else {
            exponent = 0;
        }
    }
    // All-zero digits return a zero of the text's sign without calling from_chars. For example,
    // "-0.00" gives -0.0.
    if (!nonZeroSeen)
        return negative ? -0.0 : 0.0;

    double v = 0;
    // The span starts after the sign, which is applied afterwards.
    const auto r = std::from_chars(s.data() + start, s.data() + i, v);
    if (r.ec == std::errc() && r.ptr == s.data() + i)
        return negative ? -v : v;
    // out of a double's range: the place of the first significant digit says which way
    const long long place = (wholeDigits > leadingZeros ? static_cast<long long>(wholeDigits - leadingZeros) - 1
                                                        : -static_cast<long long>(fractionZeros) - 1)
        + exponent;
    const double far = place > 0 ? HUGE_VAL : 0.0;
    return negative ? -far : far;
}

std::string shortest(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

Plain plain(double value, int maxDecimals)
{
    if (!std::isfinite(value))
        return {std::string(), Problem::NotANumber};
    maxDecimals = std::clamp(maxDecimals, 0, kMaxDecimals);
    // Negative zero also compares equal to 0 here, so "-0" is never produced.
    if (value == 0)
        return {"0", Problem::None};

    // the shortest digits that read back as the value: d.ddddde±x, at most 17 digits
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view sci(buf, std::size_t(r.ptr - buf));
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (isDigit(c))
            digits.push_back(c);
    int place = 0; // the power of ten of the first digit
    // A leading "+" is skipped because from_chars for integers does not accept one. For example,
    // "1.5e+03" gives place 3.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), place);

    // digits kept: 15 at most, and none below the last decimal
    const long long keep = std::min<long long>(kSignificantDigits, static_cast<long long>(place) + maxDecimals + 1);
    // When keep is negative, even the first digit lies below the rounding position. For example,
    // 0.000006 with 4 decimals has keep -1 and gives "0".
    if (keep < 0)
        return {"0", Problem::None};
    if (keep < static_cast<long long>(digits.size())) {
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            long long k = keep - 1;
            // The carry runs through the trailing 9s. For example, 9.995 with 2 decimals turns
            // "999" into "000", a "1" is inserted and place becomes 1, which gives "10".
            while (k >= 0 && digits[std::size_t(k)] == '9')
                digits[std::size_t(k--)] = '0';
            if (k >= 0) {
                ++digits[std::size_t(k)];
            } else {
                digits.insert(digits.begin(), '1');
                ++place;
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return {"0", Problem::None};
    // This check comes after rounding, so 999999999999999.9 rounds up to 16 whole digits and is
    // refused.
    if (place >= kSignificantDigits)
        return {std::string(), Problem::TooLarge};

    std::string out;
    if (value < 0)
        out.push_back('-');
    if (place >= 0) {
        const std::size_t whole = std::size_t(place) + 1;
        // The remaining whole places are padded with zeros. For example, digits "12" at place 3
        // give "1200".
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            out.append(digits, 0, whole);
            out.push_back('.');
            out.append(digits, whole, std::string::npos);
        }
    } else {
        // For example, place -3 gives "0.00" followed by the digits.
        out += "0.";
        out.append(std::size_t(-place - 1), '0');
        out += digits;
    }
    return {out, Problem::None};
}

} // namespace numtext
