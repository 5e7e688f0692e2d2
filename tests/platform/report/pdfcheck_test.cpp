// The structure check every PDF test makes: qpdf --check finds a broken cross-reference that
// pdftotext reads past.
#include "platform/readers.h"
#include "platform/report/pdfwriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>

namespace {
QString g_sound, g_broken; // EXPECT_NONFATAL_FAILURE's statement sees no local variables
}

TEST(PdfCheck, ABrokenCrossReferenceFailsTheCheckThatPdftotextPasses)
{
    REQUIRE_PDF_READERS();
    QTemporaryDir dir;
    g_sound = dir.filePath(QStringLiteral("sano.pdf"));
    {
        QFile f(g_sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        rpt::pdf::Writer w(&f);
        ASSERT_TRUE(w.begin());
        ASSERT_TRUE(w.addPage(QSizeF(612, 792), QByteArrayLiteral("0 0 1 rg 72 72 100 50 re f\n")));
        ASSERT_TRUE(w.finish(QStringLiteral("Prueba"), QStringLiteral("Caldora Bancos")));
    }
    checkPdfStructure(g_sound); // our writer's file is sound

    // the same file with its cross-reference moved by one byte
    QFile f(g_sound);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.lastIndexOf("startxref\n");
    ASSERT_GT(at, 0);
    const qsizetype end = bytes.indexOf('\n', at + 10);
    const qint64 offset = bytes.mid(at + 10, end - at - 10).toLongLong();
    ASSERT_GT(offset, 0);
    bytes.replace(at + 10, end - at - 10, QByteArray::number(offset + 1));
    g_broken = dir.filePath(QStringLiteral("roto.pdf"));
    QFile out(g_broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    QByteArray text;
    EXPECT_EQ(runProgram(QStringLiteral("pdftotext"), {g_broken, QStringLiteral("-")}, &text), 0);
    EXPECT_NONFATAL_FAILURE(checkPdfStructure(g_broken), "qpdf --check");
}
