#pragma once
// Numbers between text and double the way command texts carry them: the reading of a typed or
// pasted number, and its plain form ("." as decimal point, no grouping, up to 15 significant
// digits, no trailing zeros). Both are total: every input gives a number, a plain text or a
// refusal, never an exception, and nothing is written beyond what was asked for. Plain C++ with
// no other dependency, so every build links it (the fuzzing one included).
#include <string>
#include <string_view>

namespace numtext {

// Significant digits a plain form keeps, and the decimals it keeps at most: a value smaller than
// half of the last decimal's unit is written as 0.
inline constexpr int kSignificantDigits = 15;
inline constexpr int kMaxDecimals = 15;
// Decimals of an amount as the company database keeps it (whole ten-thousandths).
inline constexpr int kAmountDecimals = 4;

// The longest number at the start of `text`, every "," and every blank left out wherever they
// stand: an optional sign, digits with at most one ".", and an optional exponent. 0 when the text
// does not start with a number. A number beyond the range of a double reads as an infinity of its
// sign, one too small for a double as 0.
double parseLeading(std::string_view text);

enum class Problem {
    None,
    NotANumber, // NaN or an infinity
    TooLarge,   // 16 or more digits before the point once rounded
};

struct Plain {
    std::string text; // the plain form; empty when refused
    Problem problem = Problem::None;
    explicit operator bool() const { return problem == Problem::None; }
};

// `value` in plain form, rounded half away from zero to 15 significant digits and to at most
// `maxDecimals` decimals (0 to kMaxDecimals), written without exponent, without trailing zeros
// and never as "-0". The digits rounded are those of the shortest text that reads back as
// `value`, so 0.1 + 0.2 is written 0.3 and 2.675 stays 2.675.
Plain plain(double value, int maxDecimals = kMaxDecimals);

// The shortest text that reads back as `value` (exponent form where it is shorter), for showing
// a number that plain() refuses: "inf", "-inf", "nan", "1e+300".
std::string shortest(double value);

} // namespace numtext
