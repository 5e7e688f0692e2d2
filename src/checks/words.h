#pragma once
// Amounts and dates in words, as checks carry them: "CIENTO VEINTIUN CON 00/100",
// the month's name and the place-and-date lines of the fixed layouts and of the voucher.
#include <QDate>
#include <QString>

// The words of a whole number from 0 to 999; empty for 0 (and for anything outside that range).
QString hundredsInWords(int n);

// The amount in upper-case Spanish words followed by " CON " + its cents + "/100"; no currency name.
// The amount is first rounded to cents, a half going to the even cent (on the amount as written with
// 15 significant digits, so 2.675 reads as 2.675). Amounts of 0 or below read "CERO" with their own
// cents. Whole parts run up to billions (millions of millions); an amount that is not finite or whose
// whole part reaches 10^15, beyond any money value, gives an empty text rather than wrong words.
QString amountInWords(double amount);

// The month's name: Spanish padded with blanks ("Enero     ", "Octubre  ") or English; empty outside 1..12.
QString monthName(int month, bool spanish);

// "Guatemala, 5 de Marzo de 2025": the place-and-date line of the fixed check layouts.
QString checkPlaceDate(const QDate& date);
// "GUATEMALA 5 DE MARZO DE 2025": the place-and-date line of the catalogue-driven check and its voucher.
QString voucherPlaceDate(const QDate& date);
