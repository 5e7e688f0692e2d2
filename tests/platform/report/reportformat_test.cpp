// Display formats of report fields, and the same formats for a spreadsheet.
#include "platform/report/reportformat.h"

#include "base/formats.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace rpt;

namespace {
// One row of the parameterized table: a value, the report format it is shown in, and the exact
// text expected. The format stays a UTF-8 C string until the call converts it.
struct FormatCase {
    QVariant value;
    const char* format;
    QString expected;
};

// Lets gtest name a failing row by its value's text and its format, instead of dumping the
// struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value.toString().toStdString() << " in " << c.format; }
} // namespace

class ReportFormats : public ::testing::TestWithParam<FormatCase> {
protected:
    // Every row runs under the Spanish (Spain) display locale, which supplies month names such as
    // "mar", "dic" and "marzo". The expected numbers still use a comma for thousands and a point
    // for decimals under this locale.
    void SetUp() override { setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain)); }
};

TEST_P(ReportFormats, ShowTheValue)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)).toStdString(), c.expected.toStdString());
}

// Two fixed moments for the time rows, one at 14:07:09 and one at 00:05. Together they cover both
// halves of the day in 12-hour form: hour 14 shows as 02 PM and hour 0 as 12 am.
static const QDateTime afternoon(QDate(2025, 3, 5), QTime(14, 7, 9));
static const QDateTime morning(QDate(2025, 12, 31), QTime(0, 5, 0));

// Rows worth tracing: 2.675 shows as 2.68 although the double lies just below it. A section after
// ";" shows negatives without their minus, and a third section replaces zero. With no negative
// section the minus follows a quoted prefix, as in "$ -25.00". Text that reads as a number is
// formatted; other text and nulls pass through. An empty format gives the plain value, or
// dd/MM/yyyy for a date. "MM" right after hours is minutes, and so is "nn".
INSTANTIATE_TEST_SUITE_P(
    Table, ReportFormats,
    ::testing::Values(
        FormatCase{1234.5, "#,##0.00", "1,234.50"},
        FormatCase{-1234.5, "#,##0.00", "-1,234.50"},
        FormatCase{0.0, "#,##0.00", "0.00"},
        FormatCase{2.675, "#,##0.00", "2.68"},
        FormatCase{1234567.891, "##,##0.00", "1,234,567.89"},
        FormatCase{7.74935, "#,##0.0000", "7.7494"},
        FormatCase{-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
        FormatCase{1234.5, "#,##0.00;(#,##0.00)", "1,234.50"},
        FormatCase{0.0, "#,##0.00;(#,##0.00);\"-\"", "-"},
        FormatCase{1500000.0, "\"Q\" ##,##0.00", "Q 1,500,000.00"},
        FormatCase{-25.0, "\"$\" ##,##0.00", "$ -25.00"},
        FormatCase{-25.0, "\"$\" ##,##0.00;\"$\" (##,##0.00)", "$ (25.00)"},
        FormatCase{QString("1,234.5"), "#,##0.00", "1,234.50"},
        FormatCase{QString("Sin monto"), "#,##0.00", "Sin monto"},
        FormatCase{42, "", "42"},
        FormatCase{12.5, "", "12.5"},
        FormatCase{QVariant(), "#,##0.00", ""},
        FormatCase{QDate(2025, 3, 5), "dd-mmm-yy", "05-mar-25"},
        FormatCase{QDate(2025, 3, 5), "dd-mmm-yyyy", "05-mar-2025"},
        FormatCase{QDate(2025, 3, 5), "dd-MMM-yyyy", "05-mar-2025"},
        FormatCase{QString("2025-03-05"), "dd-mmm-yyyy", "05-mar-2025"},
        FormatCase{QString("2025-03-05T14:07:09"), "dd/mm/yyyy", "05/03/2025"},
        FormatCase{afternoon, "dd-MMM-yyyy   HH:MM:SS", "05-mar-2025   14:07:09"},
        FormatCase{morning, "dd-MMM-yyyy   HH:MM:SS", "31-dic-2025   00:05:00"},
        FormatCase{afternoon, "DD-MMM-YYYY HH:MM:SS AM/PM", "05-mar-2025 02:07:09 PM"},
        FormatCase{morning, "d/m/yy h:nn am/pm", "31/12/25 12:05 am"},
        FormatCase{afternoon, "dd \"de\" mmmm \"de\" yyyy", "05 de marzo de 2025"},
        FormatCase{QDate(2025, 3, 5), "", "05/03/2025"},
        FormatCase{QVariant(), "dd-mmm-yy", ""},
        FormatCase{QString("sin fecha"), "dd-mmm-yy", "sin fecha"}));

// A bare "ampm" takes its words from the display locale's am and pm texts, so the expected text is
// built from the locale rather than written out.
TEST(ReportFormats, AmPmSpelledByTheDisplayLanguage)
{
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    const QLocale l = displayLocale();
    EXPECT_EQ(formatValue(afternoon, "DD-MMM-YYYY HH:MM:SSampm"), "05-mar-2025 02:07:09" + l.pmText());
    EXPECT_EQ(formatValue(morning, "DD-MMM-YYYY HH:MM:SSampm"), "31-dic-2025 12:05:00" + l.amText());
}

// spreadsheetFormat rewrites report notation for a workbook. Number formats pass unchanged and
// date and time letters go to lower case. Minutes written as "MM" after hours, or as "nn", become
// "mm", and a trailing "ampm" becomes "AM/PM". The space after a quoted word moves inside its
// quotes.
TEST(ReportFormats, SpreadsheetNotation)
{
    const std::vector<std::pair<QString, QString>> table = {
        {"#,##0.00", "#,##0.00"},
        {"#,##0.00;(#,##0.00)", "#,##0.00;(#,##0.00)"},
        {"\"Q\" ##,##0.00", "\"Q\" ##,##0.00"},
        {"dd-mmm-yy", "dd-mmm-yy"},
        {"dd-MMM-yyyy   HH:MM:SS", "dd-mmm-yyyy   hh:mm:ss"},
        {"DD-MMM-YYYY HH:MM:SSampm", "dd-mmm-yyyy hh:mm:ssAM/PM"},
        {"d/m/yy h:nn", "d/m/yy h:mm"},
        {"dd \"de\" mmmm", "dd \"de \"mmmm"},
        {"", ""},
    };
    for (const auto& [report, sheet] : table)
        EXPECT_EQ(spreadsheetFormat(report).toStdString(), sheet.toStdString()) << report.toStdString();
}

// typedValue gives the value a cell should hold under a report format. Numbers stay doubles, and
// numeric text is read together with its thousands commas. Date text becomes a QDateTime at the
// start of that day. Text that does not parse, a null value, or any value under an empty format
// yields a null QVariant.
TEST(ReportFormats, TypedValues)
{
    EXPECT_EQ(typedValue(12.5, "#,##0.00"), QVariant(12.5));
    EXPECT_EQ(typedValue(QString("1,234.50"), "#,##0.00"), QVariant(1234.5));
    EXPECT_EQ(typedValue(QString("2025-03-05"), "dd-mmm-yy"), QVariant(QDate(2025, 3, 5).startOfDay()));
    EXPECT_TRUE(typedValue(QString("texto"), "#,##0.00").isNull());
    EXPECT_TRUE(typedValue(QString("123"), "").isNull()); // a code stays a text
    EXPECT_TRUE(typedValue(QVariant(), "#,##0.00").isNull());
}
