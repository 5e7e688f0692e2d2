#include "base/values.h"
#include "base/numbertext.h"

#include <cmath>
#include <limits>

#include "base/appcontext.h"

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
                   {7.12345678, "7.12345678"}, {-0.0, "0"}, {2.675, "2.675"}};
    for (const auto& n : numbers)
        EXPECT_EQ(sqlNumber(n.v).toStdString(), n.text) << n.v;
    // beyond 15 digits before the point a number is refused, never written in fewer digits
    EXPECT_FALSE(numberRefusal(1e20).isEmpty());
    EXPECT_EQ(sqlKey("42"), "42");
    EXPECT_EQ(sqlKey("1; DELETE FROM Bancos"), "1");
    EXPECT_EQ(sqlKey(""), "0");
}

// Every number gives its plain text or a refusal: the values that once ended the program or put
// stray bytes into the command text, the limits of an amount, and the roundings at the edges.
TEST(Values, EveryNumberGivesItsTextOrARefusal)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double v;
        const char* text; // nullptr: refused
    } cases[] = {
        {1e-320, "0"},                 // subnormal: std::stod threw here
        {5e-324, "0"},                 // the smallest double
        {-1e-320, "0"},                // never "-0"
        {1e-49, "0"},                  // once wrote past its buffer
        {1e-15, "0.000000000000001"},  // the last decimal kept
        {4e-16, "0"},                  // below half of it
        {5e-16, "0.000000000000001"},  // half of it rounds away from zero
        {0.00005, "0.00005"},
        {-0.0, "0"},
        {0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1234567890123.45, "1234567890123.45"},
        {9999999999999.99, "9999999999999.99"},
        {-9999999999999.99, "-9999999999999.99"},
        {99999999999999.995, "100000000000000"}, // 17 digits round to 15
        {39999999999999.96, "40000000000000"},   // why the movement editor refuses the sum first
        {999999999999999.0, "999999999999999"},
        {999999999999999.4, "999999999999999"},
        {999999999999999.5, nullptr},            // rounds to 16 digits
        {1e15, nullptr},
        {1e64, nullptr},                         // once wrote stray bytes
        {1e300, nullptr},
        {-1e300, nullptr},
        {std::numeric_limits<double>::max(), nullptr},
        {inf, nullptr},
        {-inf, nullptr},
        {nan, nullptr},
        {123456789.123456789, "123456789.123457"},
        {0.1234567890123456, "0.123456789012346"},
        {7.80000001, "7.80000001"},
        {1.5, "1.5"},
        {-2.5, "-2.5"},
        {100, "100"},
        {1e14, "100000000000000"},
    };
    for (const auto& c : cases) {
        const QString text = sqlNumber(c.v);
        if (c.text) {
            EXPECT_EQ(text.toStdString(), c.text) << c.v;
            EXPECT_TRUE(numberRefusal(c.v).isEmpty()) << c.v;
            EXPECT_TRUE(refusedNumberIn(text).isEmpty()) << c.v;
        } else {
            EXPECT_FALSE(numberRefusal(c.v).isEmpty()) << c.v;
            // the command it is put into carries the reason and is never sent (DbCommand refuses it)
            EXPECT_EQ(refusedNumberIn("Exec x @Valor=" + text + ",@IdUsuario='u'"), numberRefusal(c.v)) << c.v;
            EXPECT_FALSE(plainNumber(c.v).isEmpty()) << c.v;
        }
    }
    EXPECT_EQ(numberRefusal(nan), QString::fromUtf8("El valor no es un número válido."));
    EXPECT_EQ(numberRefusal(1e300),
              QString::fromUtf8("El número 1e+300 tiene más de 15 dígitos enteros; no se puede enviar a la base de datos."));
    EXPECT_EQ(plainNumber(inf), "inf");
    EXPECT_EQ(plainNumber(1234.5), "1234.5");
}

// An amount takes 13 digits and 2 decimals: 9,999,999,999,999.99 and no more.
TEST(Values, AmountsStopAtThirteenDigitsAndTwoDecimals)
{
    EXPECT_TRUE(amountRefusal(9999999999999.99).isEmpty());
    EXPECT_TRUE(amountRefusal(-9999999999999.99).isEmpty());
    EXPECT_TRUE(amountRefusal(0).isEmpty());
    EXPECT_TRUE(amountRefusal(1e-320).isEmpty());
    EXPECT_EQ(amountRefusal(10000000000000.0),
              QString::fromUtf8("El monto 10,000,000,000,000.00 excede el máximo permitido de 9,999,999,999,999.99."));
    EXPECT_FALSE(amountRefusal(39999999999999.96).isEmpty());
    EXPECT_FALSE(amountRefusal(std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_FALSE(amountRefusal(1e300).isEmpty());
}

// The reading of typed and pasted numbers at the edges of a double: never an exception.
TEST(Values, ToNumberAtTheEdgesOfADouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1e-320", 1e-320}, {"5e-324", 5e-324}, {"1e-400", 0}, {"-1e-400", 0}, {"1e400", inf}, {"-1e400", -inf},
                 {"0.000e999999999999999", 0}, {"1e999999999999999999999", inf}, {"0.0000001e-400", 0},
                 {"123456789012345678901234567890", 123456789012345678901234567890.0}, {"1.", 1}, {"-0", 0}, {"1e+", 1},
                 {"9,999,999,999,999.99", 9999999999999.99}, {"1e308", 1e308}, {"1.8e308", inf}, {"0.00005", 0.00005}};
    for (const auto& c : cases)
        EXPECT_EQ(toNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_TRUE(std::signbit(numtext::parseLeading("-1e-400")));
    // what the reading gives back as text reads back as the same number
    for (const char* t : {"0.3", "1234567890123.45", "9999999999999.99", "0.000000000000001", "-42", "7.80000001"})
        EXPECT_EQ(sqlNumber(toNumber(QString::fromLatin1(t))).toStdString(), t);
}

// The plain form with fewer decimals: an amount as the database keeps it, to the ten-thousandth.
TEST(Values, PlainFormToTheDecimalsAsked)
{
    const struct {
        double v;
        int decimals;
        const char* text;
    } cases[] = {{1234.56785, 4, "1234.5679"}, {0.00005, 4, "0.0001"}, {0.00004, 4, "0"}, {1e-320, 4, "0"}, {2.5, 0, "3"},
                 {-2.5, 0, "-3"}, {0.4, 0, "0"}, {9.99995, 4, "10"}, {1234.5678, 2, "1234.57"}, {1, 99, "1"}, {0.5, -3, "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(numtext::plain(c.v, c.decimals).text, c.text) << c.v << " " << c.decimals;
}
