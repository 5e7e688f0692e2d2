// The six fixed check layouts printed to PDF and read back with poppler's pdftotext: every item at
// its position, the words between asterisks, journal lines that never run into the footer.
#include "checks/fixedcheck.h"
#include "companydb/clock.h"
#include "checks/words.h"
#include "platform/readers.h"
#include "support/fixtures.h"

#include <QDate>
#include <QFile>
#include <algorithm>

namespace {

// Positions in centimetres from the layouts' table, the origin not yet added.
struct Expected {
    // x0 is the layout's horizontal origin, added to every x; each pair is {x, y} in centimetres.
    double x0;
    double mark[2], number[2], placeDate[2], amount[2], payee[2], words[2], internal[2], remarks[2];
    // firstLine is the y of the first journal line; debit and credit are the x positions of those
    // amount columns.
    double firstLine, debit, credit;
    double user[2], day[2], month[2], year[2];
};
// One row per fixed layout, read as kTable[layout - 1].
const Expected kTable[6] = {
    {0.2, {0.5, 4.7}, {16, 1.7}, {3, 2.5}, {16, 2.5}, {3, 3.3}, {2, 3.9}, {0.5, 6}, {0.5, 8}, 10.5, 13, 16, {3.8, 17.2}, {12, 17.2}, {13, 17.2}, {13.8, 17.2}},
    {0.2, {3.2, 1.1}, {16, 1.7}, {3, 2.5}, {16, 2.5}, {3, 3.3}, {2, 3.9}, {0.5, 6}, {0.5, 8}, 10.5, 13, 16, {3.8, 17.2}, {12, 17.2}, {13, 17.2}, {13.8, 17.2}},
    {0.2, {5.5, 1.5}, {12, 1.5}, {2.5, 2.5}, {12.7, 2.5}, {2.3, 3.2}, {2.3, 3.8}, {12.5, 6}, {0.5, 9.5}, 11.8, 14, 17, {5, 18.5}, {13.2, 18.5}, {14.5, 18.5}, {15, 18.5}},
    {0.2, {5.5, 1.8}, {12, 1.8}, {2.5, 2.5}, {13.7, 2.5}, {2.3, 3.2}, {2.6, 3.8}, {12.5, 5.7}, {0.5, 9.5}, 11.8, 14, 17, {5, 18.5}, {13.2, 18.5}, {14.5, 18.5}, {15, 18.5}},
    {0.2, {5.5, 2}, {14, 1.5}, {2.8, 2.65}, {13.5, 2.65}, {2.3, 3.2}, {2.3, 3.8}, {12.5, 5.8}, {0.5, 9.5}, 11.8, 14, 16.7, {5, 18.5}, {13.2, 18.5}, {14.5, 18.5}, {15, 18.5}},
    {0.4, {5.5, 2.1}, {14, 1.6}, {4.3, 2.6}, {13.5, 2.6}, {3.8, 3.2}, {3.8, 3.8}, {12.5, 5.7}, {0.5, 9.5}, 11.8, 14, 16.7, {5, 18.5}, {13.2, 18.5}, {14.5, 18.5}, {15, 18.5}},
};
constexpr double kY0 = -0.5;
// The width of one character at 17 characters per inch, about 0.149 cm.
constexpr double kChar17 = 2.54 / 17; // cm

// The words of one printed line from `x` on: those whose top is within a millimetre of `y`.
struct Found {
    const PdfWord* first = nullptr;
    QString text;
};
// A word matches when its top is within kPointsPerMm of y and it starts no more than a millimetre
// left of x; every matching word further right on that line is included.
Found lineAt(const std::vector<PdfWord>& words, int page, double xCm, double yCm)
{
    std::vector<const PdfWord*> on;
    for (const PdfWord& w : words)
        if (w.page == page && std::abs(w.yMin - pointsOf(yCm)) <= kPointsPerMm && w.xMin >= pointsOf(xCm) - kPointsPerMm)
            on.push_back(&w);
    // Sorting by the left edge gives reading order without relying on the order pdftotext lists
    // the words in.
    std::sort(on.begin(), on.end(), [](const PdfWord* a, const PdfWord* b) { return a->xMin < b->xMin; });
    // When no word matches, `first` stays null and `text` stays empty;
    // RemarksRunOverFourLinesOf125Characters relies on the empty text.
    Found f;
    for (const PdfWord* w : on) {
        if (!f.first)
            f.first = w;
        // Words are joined with single spaces, so the printed spacing is lost and the startsWith
        // comparisons see one space between words.
        f.text += (f.text.isEmpty() ? QString() : QStringLiteral(" ")) + w->text;
    }
    return f;
}

} // namespace

class FixedChecks : public CompanyTest {
protected:
    // `dir` is the fixture's scratch directory.
    QString pdf(const QString& name) { return dir.filePath(name); }
    QVariant value(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        // A null QVariant when the query returns no rows.
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }
    // The item printed at (x, y) of the layout, its first character there (± 1 mm), reading `text`.
    void expectAt(const std::vector<PdfWord>& words, int page, double x0, const double at[2], const QString& text, const char* what)
    {
        // The table point plus the origins: layout 1's number is looked for at 0.2 + 16 = 16.2 cm
        // across and -0.5 + 1.7 = 1.2 cm down.
        const Found f = lineAt(words, page, x0 + at[0], kY0 + at[1]);
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_NE(f.first, nullptr) << what << " not found";
        EXPECT_NEAR(f.first->xMin, pointsOf(x0 + at[0]), kPointsPerMm) << what;
        EXPECT_TRUE(f.text.startsWith(text)) << what << ": " << f.text.toStdString();
    }
    // A journal line's amount: right-aligned in 18 characters from its column.
    void expectAmountAt(const std::vector<PdfWord>& words, int page, double xCm, double yCm, const QString& amount)
    {
        const PdfWord* hit = nullptr;
        // If the amount appears more than once on the line, the last match is kept.
        for (const PdfWord& w : words)
            if (w.page == page && w.text == amount && std::abs(w.yMin - pointsOf(kY0 + yCm)) <= kPointsPerMm)
                hit = &w;
        ASSERT_NE(hit, nullptr) << amount.toStdString() << " at y " << yCm;
        // The right edge is 18 characters at 17 per inch past the column: 18 × 2.54 / 17 ≈ 2.69
        // cm.
        EXPECT_NEAR(hit->xMax, pointsOf(xCm + 18 * kChar17), kPointsPerMm) << amount.toStdString();
    }
};

TEST_F(FixedChecks, EachLayoutPrintsEveryItemAtItsPosition)
{
    REQUIRE_PDFTOTEXT();
    const QString number = value("SELECT Numero FROM BancosMovimientos WHERE IdTabla = 63534").toString();
    // The demo movement is dated two days before today.
    const QDate date = cdb::today().addDays(-2);
    const QDate today = cdb::today();
    for (int layout = 1; layout <= 6; ++layout) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        const Expected& e = kTable[layout - 1];
        const QString file = pdf(QStringLiteral("cheque%1.pdf").arg(layout));
        QString error;
        ASSERT_TRUE(printFixedCheck(layout, 63534, 7.0, PrintTarget::pdf(file), &error)) << error.toStdString();
        EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        const auto words = pdfWords(file);
        ASSERT_FALSE(words.empty());
        // The sample check takes a single page.
        EXPECT_EQ(std::max_element(words.begin(), words.end(), [](auto& a, auto& b) { return a.page < b.page; })->page, 1);

        expectAt(words, 1, e.x0, e.number, number, "number");
        expectAt(words, 1, e.x0, e.placeDate, checkPlaceDate(date), "place and date");
        expectAt(words, 1, e.x0, e.amount, "12,345.67", "amount");
        expectAt(words, 1, e.x0, e.payee, QString::fromUtf8("Servicios Técnicos Maya"), "payee");
        expectAt(words, 1, e.x0, e.words, "***DOCE MIL TRESCIENTOS CUARENTA Y CINCO CON 67/100***", "amount in words");
        expectAt(words, 1, e.x0, e.mark, "NO NEGOCIABLE", "non-negotiable mark");
        expectAt(words, 1, e.x0, e.internal, "63534(demo)", "internal number and signer");
        expectAt(words, 1, e.x0, e.remarks, QString::fromUtf8("Mantenimiento de equipo de cómputo, factura No. 4521"), "remarks");
        // the mark in 6 characters per inch, everything else in 17
        const Found mark = lineAt(words, 1, e.x0 + e.mark[0], kY0 + e.mark[1]);
        ASSERT_NE(mark.first, nullptr);
        // "NO" is two characters at 6 per inch: 2 × 12 = 24 points wide.
        EXPECT_NEAR(mark.first->xMax - mark.first->xMin, 2 * 72.0 / 6, kPointsPerMm); // "NO"
        const Found amount = lineAt(words, 1, e.x0 + e.amount[0], kY0 + e.amount[1]);
        ASSERT_NE(amount.first, nullptr);
        // "12,345.67" is nine characters at 17 per inch: 9 × 72 / 17 ≈ 38.1 points.
        EXPECT_NEAR(amount.first->xMax - amount.first->xMin, 9 * 72.0 / 17, kPointsPerMm);

        // the journal lines: the bank side (a credit) first, then the two debits
        const double l0 = e.firstLine, l1 = l0 + 0.4, l2 = l1 + 0.4;
        // Journal lines are 0.4 cm apart, with the code at 0.5 cm and the account name at 5 cm.
        const double codeAt[2] = {0.5, l0}, nameAt[2] = {5, l0}, code2At[2] = {0.5, l1}, name3At[2] = {5, l2};
        expectAt(words, 1, e.x0, codeAt, "1-1-01-002", "account code");
        expectAt(words, 1, e.x0, nameAt, "Banco Industrial del Norte - Monetaria Q", "account name");
        expectAt(words, 1, e.x0, code2At, "5-1-01-003", "second account code");
        expectAt(words, 1, e.x0, name3At, QString::fromUtf8("Servicios Públicos"), "third account name");
        // The credit line carries the whole amount, and the two debits add up to it: 7,000.00 +
        // 5,345.67 = 12,345.67.
        expectAmountAt(words, 1, e.x0 + e.credit, l0, "12,345.67");
        expectAmountAt(words, 1, e.x0 + e.debit, l1, "7,000.00");
        expectAmountAt(words, 1, e.x0 + e.debit, l2, "5,345.67");

        // the footer: the user and the day of printing
        expectAt(words, 1, e.x0, e.user, "demo", "user");
        const Found day = lineAt(words, 1, e.x0 + e.day[0], kY0 + e.day[1]);
        ASSERT_NE(day.first, nullptr);
        // The day prints as a plain number, 5 rather than 05.
        EXPECT_EQ(day.first->text, QString::number(today.day()));
        EXPECT_NEAR(day.first->xMin, pointsOf(e.x0 + e.day[0]), kPointsPerMm); // "##": no leading zero
        const Found month = lineAt(words, 1, e.x0 + e.month[0], kY0 + e.month[1]);
        ASSERT_NE(month.first, nullptr);
        EXPECT_EQ(month.first->text, QString::number(today.month()));
        expectAt(words, 1, e.x0, e.year, QString::number(today.year()), "year");
    }
}

TEST_F(FixedChecks, PaperFitsTheLayoutAndJournalLinesNeverRunIntoTheFooter)
{
    REQUIRE_PDFTOTEXT();
    REQUIRE_READER(haveProgram("pdfinfo"), "pdfinfo (poppler-utils)");
    // thirty more journal lines on the sample check, and a form far too short for layout 1
    for (int i = 0; i < 30; ++i)
        sql(QStringLiteral("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, Debe, Haber, Automatica) "
                           "VALUES (%1, 63534, '1102003', %2, 0, 'N')").arg(900000 + i).arg((i + 1) * 10000));
    const QString file = pdf("largo.pdf");
    QString error;
    // The sample check now has 33 journal lines, its 3 plus the 30 added, which at 16 a page fill
    // three pages.
    ASSERT_TRUE(printFixedCheck(1, 63534, 3.5, PrintTarget::pdf(file), &error)) << error.toStdString();
    QByteArray info;
    // Pages 1 to 5 are asked for so that pdfinfo prints a size line for page 1.
    ASSERT_EQ(runProgram("pdfinfo", {"-f", "1", "-l", "5", file}, &info), 0);
    const QString text = QString::fromUtf8(info);
    EXPECT_TRUE(text.contains(QRegularExpression("Pages: +3\n"))) << info.constData(); // 33 lines, 16 a page
    // 8 inches wide and at least long enough for the footer (17.2 - 0.5 cm and its line)
    const QRegularExpression size("Page +1 size: +([\\d.]+) x ([\\d.]+) pts");
    const auto m = size.match(text);
    ASSERT_TRUE(m.hasMatch()) << info.constData();
    // 8 inches × 72 = 576 points.
    EXPECT_NEAR(m.captured(1).toDouble(), 576, 0.5);
    // The footer's y of 17.2, plus the -0.5 origin, plus one 0.4 cm line gives at least 17.1 cm.
    EXPECT_GE(m.captured(2).toDouble(), pointsOf(17.2 - 0.5 + 0.4));

    const auto words = pdfWords(file);
    int lines = 0;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        // every page has its footer, and no journal line reaches it
        const Found user = lineAt(words, page, 0.2 + 3.8, -0.5 + 17.2);
        ASSERT_NE(user.first, nullptr);
        EXPECT_EQ(user.first->text, "demo");
        for (const PdfWord& w : words)
            if (w.page == page && (w.text.startsWith("1-1-0") || w.text.startsWith("5-1-0"))) {
                ++lines;
                // A journal line's bottom has to stay above the footer's top.
                EXPECT_LT(w.yMax, pointsOf(-0.5 + 17.2)) << w.text.toStdString();
            }
    }
    // Counting across all three pages checks that each of the 33 lines is printed once, none lost
    // and none repeated.
    EXPECT_EQ(lines, 33);
    // a following page goes on at the first journal line's place
    const Found next = lineAt(words, 2, 0.2 + 0.5, -0.5 + 10.5);
    ASSERT_NE(next.first, nullptr);
    // The first line on page 2 is one of the added accounts, 1102003, printed as 1-1-02-003.
    EXPECT_EQ(next.first->text, "1-1-02-003");
}

TEST_F(FixedChecks, RemarksRunOverFourLinesOf125Characters)
{
    REQUIRE_PDFTOTEXT();
    // The remarks become 130 characters: 125 A's followed by 5 B's.
    sql(QStringLiteral("UPDATE BancosMovimientos SET Observaciones = '%1%2' WHERE IdTabla = 63534").arg(QString(125, u'A'), QString(5, u'B')));
    const QString file = pdf("observaciones.pdf");
    QString error;
    ASSERT_TRUE(printFixedCheck(3, 63534, 7.25, PrintTarget::pdf(file), &error)) << error.toStdString();
    const auto words = pdfWords(file);
    // Layout 3's remarks sit at x 0.2 + 0.5 = 0.7 and y 9.5 - 0.5. The first 125 characters fill
    // one line, the rest wraps 0.4 cm lower, and the third line is empty.
    EXPECT_EQ(lineAt(words, 1, 0.7, -0.5 + 9.5).text, QString(125, u'A'));
    EXPECT_EQ(lineAt(words, 1, 0.7, -0.5 + 9.9).text, "BBBBB");
    EXPECT_EQ(lineAt(words, 1, 0.7, -0.5 + 10.3).text, "");
}

TEST_F(FixedChecks, NothingIsPrintedWithoutTheCheckOrOnAnotherFormat)
{
    // Each case has to fail with its own message and leave no file behind.
    const struct {
        int layout;
        qint64 movement;
        const char* error;
    } cases[] = {
        {1, 99999999, "No se encontraron los datos del cheque (movimiento 99999999); no se imprimió nada."},
        {0, 63534, "El formato de impresión 0 no es uno de los seis formatos fijos de cheque."},
        {14, 63534, "El formato de impresión 14 no es uno de los seis formatos fijos de cheque."},
    };
    for (const auto& c : cases) {
        // Every case uses the same file name, so exists() also confirms that no earlier case wrote
        // it.
        const QString file = pdf("nada.pdf");
        QString error;
        EXPECT_FALSE(printFixedCheck(c.layout, c.movement, 7, PrintTarget::pdf(file), &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_FALSE(QFile::exists(file)) << "a form was printed";
    }
    // a file that cannot be written is reported
    QString error;
    // A path that cannot be written makes the print fail with an error starting with that text.
    EXPECT_FALSE(printFixedCheck(2, 63534, 7, PrintTarget::pdf("/no/such/folder/cheque.pdf"), &error));
    EXPECT_TRUE(error.startsWith("No se pudo escribir el archivo PDF")) << error.toStdString();
}
