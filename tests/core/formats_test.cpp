#include "core/formats.h"

#include <gtest/gtest.h>

struct NumberCase {
    double value;
    const char* picture;
    const char* shown;
};

TEST(Formats, NumbersRoundHalfAwayFromZeroOnTheirDecimalDigits)
{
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
    EXPECT_TRUE(ts.startsWith("05-mar-2025 03:07:09 ")) << ts.toStdString();
    EXPECT_TRUE(ts.endsWith(QLocale(QLocale::Spanish).pmText())) << ts.toStdString();
    EXPECT_TRUE(fmtTimestamp(QDateTime(QDate(2025, 3, 5), QTime(0, 5, 0))).contains(" 12:05:00 "));
    EXPECT_EQ(fmtTimestamp(QDateTime()), "");

    setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(fmtTimestamp(afternoon), "05-Mar-2025 03:07:09 PM");
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
}

TEST(Formats, DayMonthYearTexts)
{
    EXPECT_EQ(parseDayMonthYear("05-03-2025"), QDate(2025, 3, 5));
    EXPECT_FALSE(parseDayMonthYear("31-02-2025").isValid());
    EXPECT_FALSE(parseDayMonthYear("__-__-____").isValid());
    EXPECT_FALSE(parseDayMonthYear("5-3-25").isValid());
}
