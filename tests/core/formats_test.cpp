/*
 * Checks the display helpers of base/formats.h. Numbers are rounded and laid out by a picture,
 * dates and times follow the display locale, and month names are shown and read back.
 * setDisplayLocale changes state shared by every later call, so each test that switches to English
 * sets Spanish again before it ends.
 */
#include "base/formats.h"

#include <gtest/gtest.h>

// One number case: the value, the picture it is laid out with and the text expected.
struct NumberCase {
    double value;
    const char* picture;
    const char* shown;
};

TEST(Formats, NumbersRoundHalfAwayFromZeroOnTheirDecimalDigits)
{
    // 2.675 is stored as a double just below 2.675, yet it must still show 2.68. -2.675 goes away
    // from zero to -2.68. -0.004 rounds to zero and shows no sign. 999.995 carries into a new
    // thousands group. With "#" digits, 0.25 shows ".25" and 12.5 shows "12.5" without padding.
    const NumberCase cases[] = {
        {2.675, "##,##0.00", "2.68"},         {2.665, "##,##0.00", "2.67"},     {-2.675, "##,##0.00", "-2.68"},
        {1234.5, "##,##0.00", "1,234.50"},    {0, "##,##0.00", "0.00"},         {-0.004, "##,##0.00", "0.00"},
        {999.995, "##,##0.00", "1,000.00"},   {1234567.891, "##,##0", "1,234,568"}, {0.5, "##,##0", "1"},
        {7.123456785, "##,##0.00000000", "7.12345679"}, {12, "##,##0.00000", "12.00000"},
        {12.5, "#,###.####", "12.5"},         {0.25, "#,###.####", ".25"},      {1234, "#,###", "1,234"},
        {100000000, "##,##0.00", "100,000,000.00"}, {1.005, "##,##0.00", "1.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.picture)).toStdString(), c.shown) << c.value << " " << c.picture;
    // fmtInteger rounds 1234.5 up to 1,235, and the two rate helpers pad to five and eight
    // decimals.
    EXPECT_EQ(fmtMoney(1234.5), "1,234.50");
    EXPECT_EQ(fmtInteger(1234.5), "1,235");
    EXPECT_EQ(fmtRate5(7.5), "7.50000");
    EXPECT_EQ(fmtRate8(7.75), "7.75000000");
}

TEST(Formats, DatesUseTheUsersMonthNamesAndTwelveHourClock)
{
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    const QDateTime afternoon(QDate(2025, 3, 5), QTime(15, 7, 9));
    EXPECT_EQ(fmtDate(QDate(2025, 3, 5)), "05-mar-2025");
    EXPECT_EQ(fmtSqlDate(QDate(2025, 3, 5)), "2025-03-05");
    const QString ts = fmtTimestamp(afternoon);
    // 15:07:09 shows as 03:07:09 followed by the locale's pm text.
    EXPECT_TRUE(ts.startsWith("05-mar-2025 03:07:09 ")) << ts.toStdString();
    EXPECT_TRUE(ts.endsWith(QLocale(QLocale::Spanish).pmText())) << ts.toStdString();
    // Hour 0 shows as 12 on the twelve-hour clock.
    EXPECT_TRUE(fmtTimestamp(QDateTime(QDate(2025, 3, 5), QTime(0, 5, 0))).contains(" 12:05:00 "));
    EXPECT_EQ(fmtTimestamp(QDateTime()), "");

    setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // The English locale gives a capitalised month and "PM".
    EXPECT_EQ(fmtTimestamp(afternoon), "05-Mar-2025 03:07:09 PM");
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
}

// Every month in three letters, September too (the language's own short name is "sept").
TEST(Formats, MonthsShowInThreeLetters)
{
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    const char* shown[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(monthAbbreviation(m).toStdString(), shown[m - 1]) << m;
        EXPECT_EQ(fmtDate(QDate(2026, m, 1)).toStdString(), std::string("01-") + shown[m - 1] + "-2026") << m;
    }
    EXPECT_EQ(fmtTimestamp(QDateTime(QDate(2026, 9, 30), QTime(9, 1, 2))).left(11), "30-sep-2026");
    // typed, a month is taken by its number or the start of its name in either form
    const struct {
        const char* typed;
        int month;
    } typed[] = {{"sep", 9}, {"sept", 9}, {"SEPT.", 9}, {"septiembre", 9}, {"s", 9}, {"09", 9}, {"9", 9},
                 {"mar", 3}, {"may", 5}, {"ma", 0}, {"ju", 0}, {"jul", 7}, {"13", 0}, {"0", 0}, {"x", 0}, {"", 0}};
    for (const auto& t : typed)
        EXPECT_EQ(monthFromText(QString::fromLatin1(t.typed)), t.month) << t.typed;
    setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(fmtDate(QDate(2026, 9, 1)), "01-Sep-2026");
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
}

// One designator everywhere a time shows: the menu's clock, the audit block and lists, the reports.
TEST(Formats, TimesShowTheirDesignatorOneWay)
{
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    const QLocale l = displayLocale();
    // With false the seconds are left out. 23:12 becomes 11:12 plus the pm text.
    EXPECT_EQ(fmtTime(QTime(11, 12, 40), false), "11:12 " + l.amText());
    EXPECT_EQ(fmtTime(QTime(23, 12, 40), false), "11:12 " + l.pmText());
    EXPECT_EQ(fmtTime(QTime(0, 5, 0)), "12:05:00 " + l.amText());
    EXPECT_EQ(fmtTime(QTime(12, 0, 0)), "12:00:00 " + l.pmText());
    EXPECT_EQ(fmtTime(QTime()), "");
    const QDateTime afternoon(QDate(2025, 3, 5), QTime(15, 7, 9));
    EXPECT_EQ(fmtTimestamp(afternoon), "05-mar-2025 " + fmtTime(afternoon.time()));
    EXPECT_EQ(amPmText(QTime(15, 7, 9)), l.pmText());
}

TEST(Formats, DayMonthYearTexts)
{
    // Only an exact "dd-MM-yyyy" that names a real date parses. An impossible day, mask blanks and
    // short parts all give an invalid date.
    EXPECT_EQ(parseDayMonthYear("05-03-2025"), QDate(2025, 3, 5));
    EXPECT_FALSE(parseDayMonthYear("31-02-2025").isValid());
    EXPECT_FALSE(parseDayMonthYear("__-__-____").isValid());
    EXPECT_FALSE(parseDayMonthYear("5-3-25").isValid());
}
