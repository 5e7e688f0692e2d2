/*
 * Checks that cdb::parseCall turns an "Exec <procedure> @Name=value, ..." text into a call whose
 * procedure and named values can be read back. It also checks that any other text is refused: a
 * null result and a non-empty error.
 */
#include "companydb/parser.h"

#include <gtest/gtest.h>

TEST(CommandParser, ReadsTheCallFormsTheClientSends)
{
    QString error;
    // Parameter names are matched without regard to case: "opcion" finds @Opcion and "IDMODULO"
    // finds @IdModulo.
    auto c = cdb::parseCall("Exec cdxGetMenu @Opcion = 'A', @IdModulo = 'CB'", &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->procedure, "cdxGetMenu");
    EXPECT_EQ(c->find(u"opcion")->toString(), "A");
    EXPECT_EQ(c->find(u"IDMODULO")->toString(), "CB");

    // 1e3 reads as 1000 and -1234.5 keeps its sign. N'ñ' reads as plain text, and NULL gives a
    // null value.
    c = cdb::parseCall("EXEC cdxSetBancosMovimientos @IdTabla=12,@Opcion='04' , @Debe=-1234.5, @Haber=1e3, @Nota=N'ñ', @X=NULL", &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->find(u"IdTabla")->toLongLong(), 12);
    EXPECT_DOUBLE_EQ(c->find(u"Debe")->toDouble(), -1234.5);
    EXPECT_DOUBLE_EQ(c->find(u"Haber")->toDouble(), 1000);
    EXPECT_EQ(c->find(u"Nota")->toString(), QString::fromUtf8("ñ"));
    EXPECT_TRUE(c->find(u"X")->isNull());
    EXPECT_FALSE(c->has(u"Opcion2"));

    // A doubled quote is one quote, and ";", "--" and a newline inside quotes stay part of the
    // text.
    c = cdb::parseCall("Exec cdxSetX @A='it''s; -- not\ncode', @B=''", &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->find(u"A")->toString(), "it's; -- not\ncode");
    EXPECT_EQ(c->find(u"B")->toString(), "");
    EXPECT_TRUE(c->find(u"B")->toString().isNull()); // an empty text is stored as null
}

TEST(CommandParser, MalformedTextsAreRefusedWithAReason)
{
    // Each text breaks one rule: no comma, no closing quote, no value, no "@", extra statements, a
    // repeated name in another case, or trailing words after a value.
    const char* texts[] = {"",
                           "SELECT 1",
                           "Exec",
                           "Exec cdxGetMenu @Opcion='A' @IdModulo='CB'",
                           "Exec cdxGetMenu @Opcion='A",
                           "Exec cdxGetMenu @Opcion=",
                           "Exec cdxGetMenu @Opcion='A',",
                           "Exec cdxGetMenu Opcion='A'",
                           "Exec cdxGetMenu @Opcion='A'; DROP TABLE Menu",
                           "Exec cdxGetMenu @Opcion='A', @opcion='B'",
                           "Exec cdxGetMenu @IdTabla=12abc",
                           "Exec cdxGetMenu @IdTabla=1 OR 1=1"};
    for (const char* t : texts) {
        QString error;
        EXPECT_FALSE(cdb::parseCall(QString::fromUtf8(t), &error)) << t;
        EXPECT_FALSE(error.isEmpty()) << t;
    }
}
