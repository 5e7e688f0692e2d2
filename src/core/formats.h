#pragma once
// Display formats of amounts, rates and dates.
#include <QDateTime>
#include <QLocale>
#include <QString>

// A number in a picture such as "##,##0.00" or "#,###.####": "," groups thousands,
// "0" is a digit always shown, "#" a digit shown when significant. Rounds half away
// from zero on the value's decimal digits (2.675 gives 2.68).
QString formatNumber(double value, const QString& picture);

QString fmtMoney(double value);    // "##,##0.00"
QString fmtInteger(double value);  // "##,##0"
QString fmtRate5(double value);    // "##,##0.00000"
QString fmtRate8(double value);    // "##,##0.00000000"
QString fmtDate(const QDate& date);            // "dd-MMM-yyyy", month abbreviated in the user's language
QString fmtDate(const QDateTime& dateTime);
QString fmtTimestamp(const QDateTime& dateTime); // "dd-MMM-yyyy HH:MM:SS AMPM", 12-hour clock
QString fmtSqlDate(const QDate& date);           // "yyyy-MM-dd"
QString fmtSqlDate(const QDateTime& dateTime);

// The language of month names and AM/PM: Spanish unless set otherwise.
QLocale displayLocale();
void setDisplayLocale(const QLocale& locale);

// Reads a day-month-year text ("05-03-2025") as a date; invalid when it is none.
QDate parseDayMonthYear(const QString& text);
