/*
 * Checks the spreadsheet number-format engine on its own, with no workbook involved. formatValue
 * renders a double through a format code, isDateFormat tells date and time codes apart from number
 * codes, builtinFormat maps a built-in format id to its code, and formatText applies a code's text
 * section to a string. The last argument of formatValue picks the 1904 date system when true and
 * the 1900 system when false.
 */
#include "platform/spreadsheet/xlsxnumfmt.h"

#include <gtest/gtest.h>

TEST(XlsxFormats, TextShownForNumbers)
{
    // Traced rows: rounding is half away from zero on the shown digits, so 2.5 gives 3, -2.5 gives
    // -3, and 1.005 gives 1.01. General keeps 11 digits (12345678901) but moves 123456789012 to
    // 1.23457E+11. A trailing comma divides by 1000, "_)" leaves a space, and "# ?/?" falls back
    // to decimals. 0.75 of a day is 18:00, shown as 6:00 PM. 45672.999999 rounds up to the next
    // midnight. Serial 60 gives the leap day the 1900 system keeps for that year, so 61 is the day
    // after. A negative serial under a date format shows as a plain number.
    const struct {
        const char* format;
        double value;
        const char* shown;
    } cases[] = {
        {"General", 0, "0"},
        {"General", 42, "42"},
        {"General", -5, "-5"},
        {"General", 1234567.891, "1234567.891"},
        {"General", 0.1 + 0.2, "0.3"},
        {"General", 0.001, "0.001"},
        {"General", 12345678901.0, "12345678901"},
        {"General", 123456789012.0, "1.23457E+11"},
        {"General", 1e11, "1E+11"},
        {"General", 3.14159265358979, "3.141592654"},
        {"General", 1e-12, "1E-12"},
        {"", 7.5, "7.5"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 1.005, "1.01"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", 0, "0"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 999.999, "1,000.00"},
        {"#,##0,", 1234567, "1,235"},
        {"0%", 0.256, "26%"},
        {"0.00%", 0.125, "12.50%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00012345, "1.23E-04"},
        {"##0.0E+0", 12345, "12.3E+3"},
        {"\"Q\"#,##0.00", 5, "Q5.00"},
        {"[$\xE2\x82\xAC-2] #,##0.00", 5, "\xE2\x82\xAC 5.00"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        {"#,##0.00;(#,##0.00);\"cero\"", 0, "cero"},
        {"#,##0.00_);[Red](#,##0.00)", 12, "12.00 "},
        {"000-0000", 1234567, "123-4567"},
        {"00000", 42, "00042"},
        {"#.00", 0.5, ".50"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.25, "1.25"},
        {"# ?/?", 2.5, "2.5"},
        {"@", 12, "12"},
        {"General\" kg\"", 3, "3 kg"},
        {"dd/mm/yyyy", 45672, "15/01/2025"},
        {"yyyy-mm-dd", 45672.75, "2025-01-15"},
        {"d-mmm-yy", 45672, "15-ene-25"},
        {"mmmm yyyy", 45672, "enero 2025"},
        {"dddd d", 45672, "mi\xC3\xA9rcoles 15"},
        {"h:mm AM/PM", 0.75, "6:00 PM"},
        {"h:mm am/pm", 0.25, "6:00 am"},
        {"hh:mm:ss", 0.5 + 1.0 / 86400, "12:00:01"},
        {"yyyy-mm-dd hh:mm", 45672.999999, "2025-01-16 00:00"},
        {"[h]:mm", 1.5, "36:00"},
        {"mm:ss.0", 61.26 / 86400, "01:01.3"},
        {"m/d/yy", 45672, "1/15/25"},
        {"yyyy-mm-dd", 60, "1900-02-29"},
        {"yyyy-mm-dd", 61, "1900-03-01"},
        {"yyyy-mm-dd", 1, "1900-01-01"},
        {"dd/mm/yyyy", -1, "-1"},
        {"0%%", -1.4e307, "#NUM!"},
        {"General", 5e-320, "4.99994E-320"},
        {"General", 999999500000.0, "1E+12"},
        {"General", 123456500000.0, "1.23457E+11"},
        {"General", -2.5e15, "-2.5E+15"},
        {"0.0E+00", 5e-320, "5.0E-320"},
        {"0.00E+00", 1e308, "1.00E+308"},
    };
    // Every row runs under the 1900 date system; the failure message names the format and the
    // value.
    for (const auto& c : cases)
        EXPECT_EQ(xlsx::formatValue(c.value, QString::fromUtf8(c.format), false).toStdString(), c.shown) << c.format << " " << c.value;
    // the 1904 date system
    EXPECT_EQ(xlsx::formatValue(0, "yyyy-mm-dd", true), "1904-01-01");
}

TEST(XlsxFormats, WhichFormatsShowDates)
{
    // Letters count as date or time only outside quotes, escapes and brackets. "[h]" counts as
    // elapsed time, "[Red]" and "[$-409]" are skipped, and "\d" or a quoted word that contains a d
    // does not make a date format.
    const struct {
        const char* format;
        bool date;
    } cases[] = {{"dd/mm/yyyy", true}, {"0.00", false},     {"0.00 \"d\xC3\xAD" "as\"", false}, {"[Red]0.00", false},
                 {"[h]:mm", true},     {"General", false},  {"mm:ss", true},   {"\\d0", false},  {"@", false},
                 {"yyyy", true},       {"#,##0;[Red]-#,##0", false}, {"[$-409]mmm d", true}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(xlsx::isDateFormat(QString::fromUtf8(c.format)), c.date) << c.format;
    // Built-in id 14 is dd/mm/yyyy, and an id with no built-in code gives an empty string.
    EXPECT_EQ(xlsx::builtinFormat(14), "dd/mm/yyyy");
    EXPECT_TRUE(xlsx::isDateFormat(xlsx::builtinFormat(22)));
    EXPECT_EQ(xlsx::builtinFormat(100), "");
}

TEST(XlsxFormats, TextsUnderATextSection)
{
    EXPECT_EQ(xlsx::formatText("abc", "@"), "abc");
    // Text fills the "@" of the fourth section. A format without a text section leaves the text as
    // it is.
    EXPECT_EQ(xlsx::formatText("abc", "0;0;0;\"<\"@\">\""), "<abc>");
    EXPECT_EQ(xlsx::formatText("abc", "0.00"), "abc");
}
