/*
 * Tests the text helpers that print check and voucher amounts and dates, each through a table of
 * inputs and the exact string expected. Amounts become uppercase Spanish words for the whole part,
 * then " CON ", then two-digit cents over 100. Values that cannot be written give a null QString,
 * and hundreds outside their range give an empty one. Month names come in Spanish or English, and
 * the place-and-date lines come in a check form and a voucher form.
 */
#include "checks/words.h"

#include <QDate>
#include <limits>
#include <gtest/gtest.h>

TEST(Words, AmountsInWords)
{
    // Each case pairs a double literal with its full expected text. The cases run from zero to
    // just under 10^15 and through the rounding edges, so the binary value of each literal
    // matters: 0.1 + 0.2 lands slightly above 0.3 and still must read 30/100.
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        // the worked results
        {0.50, "CERO CON 50/100"},
        {1.00, "UN CON 00/100"},
        {15.25, "QUINCE CON 25/100"},
        {16.00, "DIECISEIS CON 00/100"},
        {35.00, "TREINTA Y CINCO CON 00/100"},
        {100.00, "CIEN CON 00/100"},
        {101.00, "CIENTO UN CON 00/100"},
        {121.00, "CIENTO VEINTIUN CON 00/100"},
        {1000.00, "UN MIL CON 00/100"},
        {1001.00, "UN MIL UN CON 00/100"},
        {21000.00, "VEINTIUN MIL CON 00/100"},
        {100000.00, "CIEN MIL CON 00/100"},
        {1000000.00, "UN MILLON  CON 00/100"},
        {1500000.00, "UN MILLON QUINIENTOS MIL CON 00/100"},
        {2000000.45, "DOS MILLONES  CON 45/100"},
        {1234567.89, "UN MILLON DOSCIENTOS TREINTA Y CUATRO MIL QUINIENTOS SESENTA Y SIETE CON 89/100"},
        {1234.50, "UN MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100"},
        // every word and the boundaries around it
        {0, "CERO CON 00/100"},
        {2, "DOS CON 00/100"},
        {3, "TRES CON 00/100"},
        {4, "CUATRO CON 00/100"},
        {5, "CINCO CON 00/100"},
        {6, "SEIS CON 00/100"},
        {7, "SIETE CON 00/100"},
        {8, "OCHO CON 00/100"},
        {9, "NUEVE CON 00/100"},
        {10, "DIEZ CON 00/100"},
        {11, "ONCE CON 00/100"},
        {12, "DOCE CON 00/100"},
        {13, "TRECE CON 00/100"},
        {14, "CATORCE CON 00/100"},
        {15, "QUINCE CON 00/100"},
        {17, "DIECISIETE CON 00/100"},
        {18, "DIECIOCHO CON 00/100"},
        {19, "DIECINUEVE CON 00/100"},
        {20, "VEINTE CON 00/100"},
        {21, "VEINTIUN CON 00/100"},
        {22, "VEINTIDOS CON 00/100"},
        {26, "VEINTISEIS CON 00/100"},
        {29, "VEINTINUEVE CON 00/100"},
        {30, "TREINTA CON 00/100"},
        {31, "TREINTA Y UN CON 00/100"},
        {40, "CUARENTA CON 00/100"},
        {50, "CINCUENTA CON 00/100"},
        {60, "SESENTA CON 00/100"},
        {70, "SETENTA CON 00/100"},
        {80, "OCHENTA CON 00/100"},
        {90, "NOVENTA CON 00/100"},
        {99, "NOVENTA Y NUEVE CON 00/100"},
        {110, "CIENTO DIEZ CON 00/100"},
        {115, "CIENTO QUINCE CON 00/100"},
        {116, "CIENTO DIECISEIS CON 00/100"},
        {120, "CIENTO VEINTE CON 00/100"},
        {199, "CIENTO NOVENTA Y NUEVE CON 00/100"},
        {200, "DOSCIENTOS CON 00/100"},
        {201, "DOSCIENTOS UN CON 00/100"},
        {300, "TRESCIENTOS CON 00/100"},
        {400, "CUATROCIENTOS CON 00/100"},
        {500, "QUINIENTOS CON 00/100"},
        {600, "SEISCIENTOS CON 00/100"},
        {700, "SETECIENTOS CON 00/100"},
        {800, "OCHOCIENTOS CON 00/100"},
        {900, "NOVECIENTOS CON 00/100"},
        {999, "NOVECIENTOS NOVENTA Y NUEVE CON 00/100"},
        {1100, "UN MIL CIEN CON 00/100"},
        {1999.99, "UN MIL NOVECIENTOS NOVENTA Y NUEVE CON 99/100"},
        {2000, "DOS MIL CON 00/100"},
        {15000, "QUINCE MIL CON 00/100"},
        {100001, "CIEN MIL UN CON 00/100"},
        {101000, "CIENTO UN MIL CON 00/100"},
        {999999, "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE CON 00/100"},
        {1000001, "UN MILLON UN CON 00/100"},
        {1001000, "UN MILLON UN MIL CON 00/100"},
        {1999999, "UN MILLON NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE CON 00/100"},
        {2000000, "DOS MILLONES  CON 00/100"},
        {21000000, "VEINTIUN MILLONES  CON 00/100"},
        {100000000, "CIEN MILLONES  CON 00/100"},
        {101000000, "CIENTO UN MILLONES  CON 00/100"},
        // the plural follows the whole count of millions, also past a thousand of them
        {1000000000, "UN MIL MILLONES  CON 00/100"},
        {1001000000, "UN MIL UN MILLONES  CON 00/100"},
        {2147483647, "DOS MIL CIENTO CUARENTA Y SIETE MILLONES CUATROCIENTOS OCHENTA Y TRES MIL SEISCIENTOS CUARENTA Y SIETE CON 00/100"},
        // beyond 32 bits
        {2147483648.0, "DOS MIL CIENTO CUARENTA Y SIETE MILLONES CUATROCIENTOS OCHENTA Y TRES MIL SEISCIENTOS CUARENTA Y OCHO CON 00/100"},
        {4294967296.0, "CUATRO MIL DOSCIENTOS NOVENTA Y CUATRO MILLONES NOVECIENTOS SESENTA Y SIETE MIL DOSCIENTOS NOVENTA Y SEIS CON 00/100"},
        {999999999999.99, "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS "
                          "NOVENTA Y NUEVE CON 99/100"},
        {1e12, "UN BILLON  CON 00/100"},
        {1000001000000.0, "UN BILLON UN MILLON  CON 00/100"},
        {2e12 + 5, "DOS BILLONES CINCO CON 00/100"},
        {922337203685477.0, "NOVECIENTOS VEINTIDOS BILLONES TRESCIENTOS TREINTA Y SIETE MIL DOSCIENTOS TRES MILLONES SEISCIENTOS OCHENTA Y "
                            "CINCO MIL CUATROCIENTOS SETENTA Y SIETE CON 00/100"},
        // cents: rounded to the even cent on the amount as written
        {0.125, "CERO CON 12/100"},
        {0.375, "CERO CON 38/100"},
        {0.999, "UN CON 00/100"},
        {2.675, "DOS CON 68/100"},
        {2.665, "DOS CON 66/100"},
        {0.005, "CERO CON 00/100"},
        {0.0051, "CERO CON 01/100"},
        {0.015, "CERO CON 02/100"},
        {999.995, "UN MIL CON 00/100"},
        {999999.995, "UN MILLON  CON 00/100"},
        {0.1 + 0.2, "CERO CON 30/100"},
        {1e-9, "CERO CON 00/100"},
        // zero and below: "CERO" with the amount's own cents
        {-5.25, "CERO CON 25/100"},
        {-1000, "CERO CON 00/100"},
        {-0.125, "CERO CON 12/100"},
        {-0.0, "CERO CON 00/100"},
    };
    // On a mismatch, the failure message prints the amount in fixed notation, so large values such
    // as 1e12 show every whole digit rather than an exponent.
    for (const auto& c : cases)
        EXPECT_EQ(amountInWords(c.amount).toStdString(), c.words) << std::fixed << c.amount;
}

TEST(Words, AmountsThatCannotBeWrittenGiveNoWords)
{
    // These inputs are all expected to give a null QString: the first values at or past 10^15 in
    // either sign, the infinities and NaN. The largest written case above, 922,337,203,685,477,
    // stays just under that edge.
    for (double v : {1e15, -1e15, 1e300, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(amountInWords(v), QString()) << v;
}

// hundredsInWords is checked on its own, apart from amountInWords. It writes only 1 to 999 and
// gives an empty string for zero, negatives and 1000, so callers must split larger numbers into
// groups first.
TEST(Words, HundredsOutsideTheirRangeAreEmpty)
{
    EXPECT_EQ(hundredsInWords(0), "");
    EXPECT_EQ(hundredsInWords(1000), "");
    EXPECT_EQ(hundredsInWords(-1), "");
    // 115 takes the CIENTO form with the single word QUINCE, the same words 115 gets inside a full
    // amount.
    EXPECT_EQ(hundredsInWords(115), "CIENTO QUINCE");
}

TEST(Words, MonthNames)
{
    // The Spanish names are expected with trailing spaces, so a caller that lines them up in fixed
    // columns gets them as they are; the English names carry no padding.
    const char* const spanish[] = {"Enero     ", "Febrero   ", "Marzo     ", "Abril     ", "Mayo      ", "Junio     ",
                                   "Julio     ", "Agosto    ", "Septiembre", "Octubre  ",  "Noviembre ", "Diciembre "};
    const char* const english[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"};
    for (int m = 1; m <= 12; ++m) {
        // The flag picks the language: true gives the Spanish table, false the English one, both
        // indexed by month number minus one.
        EXPECT_EQ(monthName(m, true).toStdString(), spanish[m - 1]);
        EXPECT_EQ(monthName(m, false).toStdString(), english[m - 1]);
    }
    // Month numbers outside 1 to 12 give a null QString rather than a neighbouring month; only the
    // Spanish form is checked here.
    for (int m : {0, 13, -1})
        EXPECT_EQ(monthName(m, true), QString());
}

// The check line keeps mixed case and a comma after the place, while the voucher line is all
// uppercase without the comma. Both put the day without a leading zero and use the month name
// without the padding that monthName adds, as in 1 de Septiembre.
TEST(Words, PlaceAndDateLines)
{
    const struct {
        QDate date;
        const char* check;
        const char* voucher;
    } cases[] = {
        {QDate(2025, 3, 5), "Guatemala, 5 de Marzo de 2025", "GUATEMALA 5 DE MARZO DE 2025"},
        {QDate(2024, 10, 31), "Guatemala, 31 de Octubre de 2024", "GUATEMALA 31 DE OCTUBRE DE 2024"},
        {QDate(2025, 9, 1), "Guatemala, 1 de Septiembre de 2025", "GUATEMALA 1 DE SEPTIEMBRE DE 2025"},
        {QDate(2026, 12, 15), "Guatemala, 15 de Diciembre de 2026", "GUATEMALA 15 DE DICIEMBRE DE 2026"},
        {QDate(), "", ""},
    };
    for (const auto& c : cases) {
        // An invalid, default-built QDate must give an empty line in both forms, not a partial
        // line with only the place.
        EXPECT_EQ(checkPlaceDate(c.date).toStdString(), c.check);
        EXPECT_EQ(voucherPlaceDate(c.date).toStdString(), c.voucher);
    }
}
