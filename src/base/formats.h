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
// A month's name in three letters in the display language ("ene", "sep"), as every date shows it (the
// language's own short names only where three letters would not tell two months apart).
QString monthAbbreviation(int month);
// The month a typed text names: its number ("9", "09"), or the start of its name in the display language
// in any of its forms ("sep", "sept", "Septiembre"); 0 when it names none or two ("ma").
int monthFromText(QStringView text);
QString fmtDate(const QDate& date);            // "dd-MMM-yyyy", month as monthAbbreviation gives it
QString fmtDate(const QDateTime& dateTime);
QString fmtTimestamp(const QDateTime& dateTime); // "dd-MMM-yyyy HH:MM:SS AMPM", 12-hour clock
// Every time shown on the 12-hour clock takes its designator here, the display language's one
// ("a. m.", "p. m." in Spanish), so the menu, the audit block, lists and reports agree.
QString amPmText(const QTime& time);
// "hh:mm:ss" (or "hh:mm") on the 12-hour clock and the designator: "11:12 a. m.".
QString fmtTime(const QTime& time, bool seconds = true);
QString fmtSqlDate(const QDate& date);           // "yyyy-MM-dd"
QString fmtSqlDate(const QDateTime& dateTime);

// The language of month names and AM/PM: Spanish unless set otherwise.
QLocale displayLocale();
void setDisplayLocale(const QLocale& locale);

// Reads a day-month-year text ("05-03-2025") as a date; invalid when it is none.
QDate parseDayMonthYear(const QString& text);
