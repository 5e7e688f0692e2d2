// Numbers from outside (a typed or pasted text, a spreadsheet cell) into command texts: the
// reading never fails, and every double gives its plain text or a refusal. A plain text is well
// formed, keeps 15 significant digits and 15 decimals at most, reads back within half of its last
// digit, is its own plain text again, and keeps the order of the numbers it was made from.
#include "base/numbertext.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, double v, const std::string& text)
{
    std::fprintf(stderr, "%s: %.17g -> \"%s\"\n", what, v, text.c_str());
    std::abort();
}

// -?(0|[1-9][0-9]*)(.[0-9]*[1-9])?, never "-0", at most 15 digits before the point and after it,
// at most 15 significant digits.
void checkForm(double v, const std::string& t)
{
    if (t.empty())
        fail("empty plain text", v, t);
    std::size_t i = t[0] == '-' ? 1 : 0;
    if (t == "-0" || i == t.size())
        fail("malformed sign", v, t);
    const std::size_t whole = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    const std::size_t wholeDigits = i - whole;
    if (wholeDigits == 0 || wholeDigits > 15 || (wholeDigits > 1 && t[whole] == '0'))
        fail("malformed whole part", v, t);
    std::size_t decimals = 0;
    if (i < t.size()) {
        if (t[i] != '.')
            fail("stray character", v, t);
        ++i;
        const std::size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        decimals = i - from;
        if (i != t.size() || decimals == 0 || decimals > 15 || t.back() == '0')
            fail("malformed decimals", v, t);
    }
    // significant digits: from the first non-zero digit to the last digit
    std::size_t first = t.find_first_of("123456789");
    if (first != std::string::npos) {
        std::size_t significant = 0;
        for (std::size_t k = first; k < t.size(); ++k)
            if (t[k] != '.')
                ++significant;
        if (significant > 15)
            fail("more than 15 significant digits", v, t);
    }
}

void checkValue(double v)
{
    const numtext::Plain p = numtext::plain(v);
    if (!p) {
        if (std::isfinite(v) && std::fabs(v) < 999999999999999.0)
            fail("refused a number within 15 digits", v, p.text);
        if (!p.text.empty())
            fail("a refusal with a text", v, p.text);
        numtext::shortest(v);
        return;
    }
    if (!std::isfinite(v) || std::fabs(v) >= 1e15)
        fail("wrote a number beyond 15 digits", v, p.text);
    checkForm(v, p.text);
    const double back = numtext::parseLeading(p.text);
    // within half of the last digit kept: 15 significant digits, or the 15th decimal
    const double unit = std::fmax(std::fabs(v) * 1e-14, 1e-15);
    if (!(std::fabs(back - v) <= unit * 0.5000001 + std::fabs(v) * 1e-16))
        fail("read back too far from the number", v, p.text);
    if (numtext::plain(back).text != p.text)
        fail("not its own plain text", v, p.text);
    const numtext::Plain negated = numtext::plain(-v);
    const std::string expected = p.text == "0" ? "0" : p.text[0] == '-' ? p.text.substr(1) : "-" + p.text;
    if (negated.text != expected)
        fail("the sign changes more than the sign", v, negated.text);
    for (int d = 0; d <= numtext::kMaxDecimals; ++d) {
        const numtext::Plain fewer = numtext::plain(v, d);
        if (!fewer)
            continue; // rounding up to 16 digits
        checkForm(v, fewer.text);
        const std::size_t point = fewer.text.find('.');
        if (point != std::string::npos && fewer.text.size() - point - 1 > std::size_t(d))
            fail("more decimals than asked", v, fewer.text);
    }
}

// Rounding keeps the order: a smaller number never gives a larger text's number.
void checkOrder(double a, double b)
{
    if (!(a <= b))
        std::swap(a, b);
    if (!(a <= b))
        return; // a NaN
    const numtext::Plain pa = numtext::plain(a), pb = numtext::plain(b);
    if (pa && pb && numtext::parseLeading(pa.text) > numtext::parseLeading(pb.text))
        fail("order lost", a, pa.text + " > " + pb.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // the bytes as a typed or pasted text
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double read = numtext::parseLeading(text);
    checkValue(read);
    numtext::shortest(read);
    // the bytes as doubles, as a spreadsheet cell may hold any
    double previous = read;
    for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
        double v;
        std::memcpy(&v, data + at, sizeof v);
        checkValue(v);
        checkOrder(previous, v);
        previous = v;
    }
    return 0;
}
