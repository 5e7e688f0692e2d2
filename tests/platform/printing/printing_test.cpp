/*
 * Tests PositionedPrint by printing to a PDF file and reading it back with poppler's pdftotext
 * -bbox and pdfinfo. The checks cover where centimetre positions land in points, the paper size,
 * pages that follow each other with a changed size, the fixed pitch of the draft fonts, and
 * failures that come back as error texts. pdfWords turns pdftotext's bounding-box output into
 * words tagged with their page. find picks a word by its exact text. pt and kMm convert
 * centimetres and millimetres to points; one millimetre is the tolerance of every comparison.
 */
#include "platform/printing/printing.h"
#include "support/external.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One word's box as pdftotext -bbox gives it: its page counted from 1 and its corners in points
// from the page's top-left corner.
struct Word {
    int page;
    double xMin, yMin, xMax, yMax; // points
    QString text;
};

// The words of a PDF as poppler's pdftotext places them.
std::vector<Word> pdfWords(const QString& pdf)
{
    // The structure check runs first, so a file with a broken cross-reference fails the test even
    // though pdftotext would still read it.
    checkPdfStructure(pdf);
    QByteArray html;
    EXPECT_EQ(runProgram("pdftotext", {"-bbox", pdf, "-"}, &html), 0);
    std::vector<Word> words;
    // Starts at 0, and each page marker adds one before that page's words, so words on the first
    // page get 1.
    int page = 0;
    // Matches either a page marker or a word with its four coordinates; the word's text is kept as
    // pdftotext writes it, with entities left as they are.
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(),
                         m.captured(5)});
    }
    return words;
}

// Returns the first word whose whole text equals text, or null when none does; the pointer is into
// words, so it is valid only while that vector lives.
const Word* find(const std::vector<Word>& words, const QString& text)
{
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// Centimetres to points, at 2.54 cm and 72 points to the inch: pt(2) is about 56.7.
double pt(double cm) { return cm / 2.54 * 72.0; }
// One millimetre in points, about 2.83, used as the tolerance of every position and width below.
constexpr double kMm = 72.0 / 25.4;

} // namespace

TEST(Printing, TextLandsAtItsPositionInCentimetres)
{
    REQUIRE_READER(haveProgram("pdftotext") && haveProgram("pdfinfo") && haveProgram("qpdf"), "poppler-utils and qpdf");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cheque.pdf");
    PositionedPrint p(PrintTarget::pdf(pdf));
    EXPECT_EQ(p.destination(), pdf);
    // The asserts show a 7.5-inch check paper gives 20.32 x 19.05 cm, 8 x 7.5 inches.
    p.setCheckPaper(7.5);
    EXPECT_NEAR(p.paperSizeCm().width(), 20.32, 0.01);
    EXPECT_NEAR(p.paperSizeCm().height(), 19.05, 0.01);
    // Every later position is shifted by this origin, so 000123 printed at (16, 1.7) is expected
    // at pt(16.2) ≈ 459.2 by pt(1.2) ≈ 34.0 points.
    p.setOrigin(0.2, -0.5);
    p.setFont(DraftFont::Cpi17);
    const struct {
        double x, y;
        DraftFont font;
        const char* text;
    } items[] = {
        {16, 1.7, DraftFont::Cpi17, "000123"},
        {3, 2.5, DraftFont::Cpi17, "Guatemala,"},
        {16, 2.5, DraftFont::Cpi17, "1,234.50"},
        {0.5, 4.7, DraftFont::Cpi6, "NEGOCIABLE"},
        {12, 17.2, DraftFont::Cpi17, "17"},
        {0.5, 10.5, DraftFont::Cpi17, "1-01-01-001"},
    };
    for (const auto& i : items) {
        p.setFont(i.font);
        p.printAt(i.x, i.y, QString::fromLatin1(i.text));
    }
    QString error;
    ASSERT_TRUE(p.finish(&error)) << error.toStdString();

    QByteArray info;
    ASSERT_EQ(runProgram("pdfinfo", {pdf}, &info), 0);
    EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression("Page size: +576 x 540 pts"))) << info.constData(); // 8 x 7.5 inches

    const auto words = pdfWords(pdf);
    for (const auto& i : items) {
        const Word* w = find(words, QString::fromLatin1(i.text));
        ASSERT_NE(w, nullptr) << i.text;
        EXPECT_NEAR(w->xMin, pt(0.2 + i.x), kMm) << i.text;
        // yMin is the top of the word's box, so the y given to printAt is where the top of the
        // text lands.
        EXPECT_NEAR(w->yMin, pt(-0.5 + i.y), kMm) << i.text;
        // the pitch of the draft fonts: 17 or 6 characters per inch
        const double width = double(qstrlen(i.text)) * 72.0 / charactersPerInch(i.font);
        // This checks the fixed pitch: NEGOCIABLE, 10 characters at 6 per inch, spans 120 points,
        // and 000123 at 17 per inch about 25.4.
        EXPECT_NEAR(w->xMax - w->xMin, width, kMm) << i.text;
    }
}

TEST(Printing, PagesFollowEachOtherAndPaperCanChange)
{
    REQUIRE_READER(haveProgram("pdftotext") && haveProgram("pdfinfo") && haveProgram("qpdf"), "poppler-utils and qpdf");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("dos.pdf");
    PositionedPrint p(PrintTarget::pdf(pdf));
    // The size set before the first printAt applies to page 1.
    p.setPaperSize(20.32, 10);
    p.printAt(1, 1, "primera");
    // Changing the size before newPage gives the new page 20.32 x 27.94 cm, 576 x 792 points,
    // while page 1 keeps its own size.
    p.setPaperSize(20.32, 27.94);
    p.newPage();
    p.setFont(DraftFont::Cpi6, 12, false);
    p.printAt(2, 25, "segunda");
    QString error;
    ASSERT_TRUE(p.finish(&error)) << error.toStdString();
    QByteArray info;
    // With -f and -l, pdfinfo prints a size line for each page, which the page 2 check needs.
    ASSERT_EQ(runProgram("pdfinfo", {"-f", "1", "-l", "2", pdf}, &info), 0);
    EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression("Pages: +2\n"))) << info.constData();
    EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression("Page +2 size: +576 x 792 pts"))) << info.constData();
    const auto words = pdfWords(pdf);
    const Word* first = find(words, "primera");
    const Word* second = find(words, "segunda");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->page, 1);
    EXPECT_EQ(second->page, 2);
    EXPECT_NEAR(second->xMin, pt(2), kMm);
    EXPECT_NEAR(second->yMin, pt(25), kMm);
    // 7 characters at 12 points each, which is 72 / 6 for six characters per inch.
    EXPECT_NEAR(second->xMax - second->xMin, 7 * 12.0, kMm);
}

TEST(Printing, FailuresAreReportedNotHidden)
{
    // The folder does not exist, so writing fails when finish runs, and finish reports it in error
    // instead of returning true.
    PositionedPrint p(PrintTarget::pdf("/no/such/folder/cheque.pdf"));
    p.printAt(1, 1, "x");
    QString error;
    EXPECT_FALSE(p.finish(&error));
    EXPECT_TRUE(error.startsWith("No se pudo escribir el archivo PDF")) << error.toStdString();

    // a name that no printer has leaves the current printer chosen
    const QString before = currentPrinterName();
    EXPECT_FALSE(choosePrinter("  Impresora que no existe  "));
    EXPECT_EQ(currentPrinterName(), before);
    // Runs only on a machine with no printers, where any printer target must fail with this
    // message.
    if (installedPrinters().isEmpty()) {
        PositionedPrint none(PrintTarget::printer("Cheques"));
        none.printAt(1, 1, "x");
        EXPECT_FALSE(none.finish(&error));
        EXPECT_EQ(error, "No hay ninguna impresora instalada.");
    }
}
