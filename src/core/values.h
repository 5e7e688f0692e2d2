#pragma once
// Value routines shared by every screen, and the two helpers through which
// values enter command texts.
#include <QDateTime>
#include <QString>
#include <QVariant>

// A typed amount: 0 for null or empty; "," dropped; the longest number at the start (blanks ignored).
double toNumber(const QVariant& value);
double toNumber(const QString& value);

// `def` when the value is null, else the value.
QVariant nullTo(const QVariant& value, const QVariant& def);

// Trimmed text padded with blanks to `width`: align "D" puts the blanks after it, anything else before.
// A text longer than the width is kept whole.
QString padText(const QString& value, int width, const QString& align);

// The database server's current date and time ("SELECT GETDATE() AS FECHA"); invalid when the call fails.
QDateTime serverNow();

// The code laid into the company's account-code format; "" with no format; "Error" when it does not fit.
QString formatAccount(const QString& code);
QString formatAccount(const QString& code, const QString& mask);
QString stripAccountSeparators(const QString& code);
// The code as the screens and reports show it: laid into the company's account-code format, or the
// plain code when the company has no format (so such a company still sees and keeps its accounts);
// "Error" when it does not fit the format.
QString shownAccount(const QString& code);

// True when one comma-separated element of `list` equals `item` exactly.
bool listContains(const QString& list, const QString& item);

// Text value in a command: between single quotes, every quote inside doubled, so it stays one value.
QString sqlText(const QString& value);
// Number in a command: "." as decimal point, no grouping, up to 15 significant digits, no trailing zeros.
QString sqlNumber(double value);
// A key taken from a list, a tag or a grid cell, written unquoted: the text unchanged when it is a
// plain number, otherwise the number it reads as, so nothing else can reach the command.
QString sqlKey(const QString& key);
