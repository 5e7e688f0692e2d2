#include "core/values.h"

#include "core/appcontext.h"

#include <gtest/gtest.h>

TEST(Values, ToNumberReadsTheNumberAtTheStart)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1,234.56", 1234.56}, {"", 0}, {"12abc", 12}, {" 7 ", 7}, {"abc", 0}, {"-3.5", -3.5}, {"1.2.3", 1.2},
                 {"1e3", 1000}, {"1e", 1}, {".5", 0.5}, {"1,234,567.891", 1234567.891}, {"+8", 8}, {"-", 0}, {"1 000", 1000}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(toNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(toNumber(QVariant()), 0);
    EXPECT_EQ(toNumber(QVariant(42.5)), 42.5);
}

TEST(Values, TextRoutines)
{
    EXPECT_EQ(padText(" ab ", 5, "D"), "ab   ");
    EXPECT_EQ(padText(" ab ", 5, "I"), "   ab");
    EXPECT_EQ(padText("abcdef", 3, "D"), "abcdef");
    EXPECT_TRUE(listContains("A,B,C", "B"));
    EXPECT_FALSE(listContains("A,B,C", "A,B"));
    EXPECT_TRUE(listContains("A,,B", ""));
    EXPECT_FALSE(listContains("A, B", "B"));
    EXPECT_EQ(nullTo(QVariant(), "x").toString(), "x");
    EXPECT_EQ(nullTo(QVariant(QString()), "x").toString(), "");
    EXPECT_EQ(stripAccountSeparators("1-01-_001_"), "101001");
}

TEST(Values, AccountCodesLaidIntoTheMask)
{
    const struct {
        const char* mask;
        const char* code;
        const char* shown;
    } cases[] = {{"#-##-###", "123", "1-23"},      {"#-##-###", "123456", "1-23-456"}, {"#-##-###", "1234567", "Error"},
                 {"#-##-###", "12", "Error"},      {"#-##-###", "1", "1"},             {"#-##-###", "", "Error"},
                 {"#-##-###-", "123456", "1-23-456"}, {"", "123", ""},                {"#-#-##-###", "1101001", "1-1-01-001"},
                 {"#-#-##-###", "9999", "9-9-99"}, {"#-#-##-###", "99999", "Error"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatAccount(QString::fromLatin1(c.code), QString::fromLatin1(c.mask)).toStdString(), c.shown)
            << c.mask << " " << c.code;
}

// As screens and reports show a code: in the company's format, or as it is when the company has none.
TEST(Values, AccountCodesAsShownWithAndWithoutACompanyFormat)
{
    const QString kept = appContext().accountMask;
    const struct {
        const char* mask;
        const char* code;
        const char* shown;
    } cases[] = {{"#-#-##-###", "1101001", "1-1-01-001"}, {"#-#-##-###", "99999", "Error"}, {"", "1101001", "1101001"},
                 {"", "4-1", "4-1"},                      {"", "", ""}};
    for (const auto& c : cases) {
        appContext().accountMask = QString::fromLatin1(c.mask);
        EXPECT_EQ(shownAccount(QString::fromLatin1(c.code)).toStdString(), c.shown) << c.mask << " " << c.code;
    }
    appContext().accountMask = kept;
}

TEST(Values, CommandTextValuesStayOneValue)
{
    EXPECT_EQ(sqlText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(sqlText("x'; DROP TABLE Bancos; --"), "'x''; DROP TABLE Bancos; --'");
    EXPECT_EQ(sqlText(""), "''");
    const struct {
        double v;
        const char* text;
    } numbers[] = {{1234.5, "1234.5"}, {0, "0"}, {-12, "-12"}, {0.1, "0.1"}, {1e-7, "0.0000001"}, {123456789012345.0, "123456789012345"},
                   {7.12345678, "7.12345678"}, {1e20, "100000000000000000000"}, {-0.0, "0"}, {2.675, "2.675"}};
    for (const auto& n : numbers)
        EXPECT_EQ(sqlNumber(n.v).toStdString(), n.text) << n.v;
    EXPECT_EQ(sqlKey("42"), "42");
    EXPECT_EQ(sqlKey("1; DELETE FROM Bancos"), "1");
    EXPECT_EQ(sqlKey(""), "0");
}
