#pragma once
// Number formats of .xlsx cells: which formats show dates, and the text a cell shows
// for its number under its format (General, digit placeholders, thousands, percent,
// scientific, literal text, sections for negatives and zero, dates and times).
#include <QDateTime>
#include <QString>

namespace xlsx {

// The code of a built-in number format (numFmtId below 164); empty when the id has none.
// The locale's short date (14) reads "dd/mm/yyyy" and its date and time (22) "dd/mm/yyyy h:mm".
QString builtinFormat(int id);

// True when the format shows a date or a time (its first section holds y, m, d, h or s outside
// quotes, escapes and colour brackets, or an elapsed-time bracket).
bool isDateFormat(const QString& code);

// A date serial as a date and time (the 1900 system counts 1900-02-29 as Excel does; the 1904
// system from 1904-01-01). False for serials outside 1900 (or 1904) to 9999.
bool serialToDateTime(double serial, bool date1904, QDateTime* out);

// The text shown for a number under the format; "General" for an empty code.
QString formatValue(double value, const QString& code, bool date1904);
// The text shown for a text cell under the format (a text section with "@").
QString formatText(const QString& text, const QString& code);

} // namespace xlsx
