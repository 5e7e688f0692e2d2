#pragma once
// Value routines shared by every screen, and the two helpers through which
// values enter command texts.
#include <QDateTime>
#include <QString>
#include <QVariant>

// Whether a value holds a number (an integer or floating type of any width), not a text of digits:
// what grids sort as numbers and spreadsheets and reports write as numbers.
inline bool isNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A typed amount: 0 for null or empty; "," dropped; the longest number at the start (blanks ignored).
// Never fails: a number beyond a double's range reads as an infinity of its sign (which sqlNumber
// and amountRefusal refuse), one below it as 0.
double toNumber(const QVariant& value);
double toNumber(const QString& value);

// `def` when the value is null, else the value.
QVariant nullTo(const QVariant& value, const QVariant& def);

// Trimmed text padded with blanks to `width`: align "D" puts the blanks after it, anything else before.
// A text longer than the width is kept whole.
QString padText(const QString& value, int width, const QString& align);

// The code laid into an account-code format (`mask`, '#' a digit); "" with no format; "Error" when it
// does not fit. The company's own format: formatAccount(code) in appcontext.h.
QString formatAccount(const QString& code, const QString& mask);
QString stripAccountSeparators(const QString& code);

// True when one comma-separated element of `list` equals `item` exactly.
bool listContains(const QString& list, const QString& item);

// Text value in a command: between single quotes, every quote inside doubled, so it stays one value.
QString sqlText(const QString& value);
// Number in a command: "." as decimal point, no grouping, up to 15 significant digits (rounded half
// away from zero) and 15 decimals, no trailing zeros. A value that cannot be written so (not a
// number, or 16 digits or more before the point) is never mangled: the text it gives makes the
// command layer refuse the whole command with the reason, and nothing is sent. Screens that take
// numbers from outside check them first with numberRefusal or amountRefusal, to say which field.
QString sqlNumber(double value);
// Why `value` cannot go into a command as a number, in Spanish; empty when it can.
QString numberRefusal(double value);
// The reason a command text holds a number that could not be written (empty when it holds none).
QString refusedNumberIn(const QString& command);
// The number as sqlNumber writes it, or for one it refuses its shortest text ("1e+300", "nan"):
// for showing, never for a command.
QString plainNumber(double value);

// The largest amount an amount field takes: 13 digits and 2 decimals.
inline constexpr double kLargestAmount = 9999999999999.99;
// Why `value` cannot be taken as an amount (not a number, or beyond 9,999,999,999,999.99), in
// Spanish; empty when it can.
QString amountRefusal(double value);
// `value` as the database keeps an amount: rounded half away from zero to the ten-thousandth, on
// its decimal digits as sqlNumber rounds; less than half of one is 0. A value that is no number
// stays as it is (amountRefusal says why).
double toAmount(double value);
// A key taken from a list, a tag or a grid cell, written unquoted: the text unchanged when it is a
// plain number, otherwise the number it reads as, so nothing else can reach the command.
QString sqlKey(const QString& key);
