#pragma once
// Display formats of report fields, in the notation the report layouts use:
// numbers "#,##0.00", "#,##0.0000", two sections "#,##0.00;(#,##0.00)" (the second for
// negatives), literal texts in double quotes ("\"Q\" ##,##0.00"), dates and times
// "dd-mmm-yy", "dd-MMM-yyyy   HH:MM:SS", "DD-MMM-YYYY HH:MM:SSampm" (letters in any case;
// "m" after an hour or before seconds is minutes).
#include <QString>
#include <QVariant>

namespace rpt {

// The value as the format shows it; null shows as an empty text.
QString formatValue(const QVariant& value, const QString& format);

// Whether a format is for dates and times rather than numbers.
bool isDateFormat(const QString& format);

// The same format in a spreadsheet's notation; empty when there is none.
QString spreadsheetFormat(const QString& format);

// The typed value behind a field: a number or a date-time when the value is one (or is
// text that reads as one under the field's format), else null.
QVariant typedValue(const QVariant& value, const QString& format);

} // namespace rpt
