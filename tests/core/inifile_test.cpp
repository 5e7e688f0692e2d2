/*
 * Tests reading and writing the company configuration file. readIni looks up one key in a section
 * with case ignored. readCompanyEntries lists the numbered sections bounded by the count in
 * GENERAL, and writeCompanyEntries rewrites that count and those sections. The helpers below write
 * and read raw bytes, so each test controls line endings, code page and malformed content exactly
 * and can check what a write left on disk.
 */
#include "base/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Writes the bytes unchanged. A failed open records a fatal failure, but ASSERT returns only from
// this helper, not from the test.
static void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file looks the same as an
// empty one.
static QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ConfigFile, ReadsWithPrivateProfileRules)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Caldo.ini");
    // CONEXION1 appears twice and CONEXION3 lies beyond the count of 2; the line without an equals
    // sign must not break reading.
    writeFile(ini, "; comentario\r\n[general]\r\nconexiones = 2\r\n[CONEXION1]\r\nNOMBRE=Primera\r\nlinea sin igual\r\n"
                   "[CONEXION2]\r\nNOMBRE=Segunda\r\nWEBSERVICE=1\r\n[CONEXION1]\r\nNOMBRE=Repetida\r\n[CONEXION3]\r\nNOMBRE=Sobrante\r\n");
    EXPECT_EQ(readIni(ini, "GENERAL", "CONEXIONES", "0"), "2");
    EXPECT_EQ(readIni(ini, "Conexion1", "nombre", ""), "Primera"); // the first section of a name wins
    EXPECT_EQ(readIni(ini, "CONEXION1", "SERVER", "nada"), "nada");
    // A file that does not exist yields the default.
    EXPECT_EQ(readIni(dir.filePath("no.ini"), "GENERAL", "CONEXIONES", "0"), "0");
    // The count of 2 bounds the list, so the CONEXION3 section is not included.
    const auto entries = readCompanyEntries(ini);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].name, "Segunda");
    EXPECT_EQ(entries[1].webService, "1");
    EXPECT_EQ(entries[0].server, ""); // an entry without SERVER is listed with an empty server
}

TEST(ConfigFile, OddFilesReadWithoutTrouble)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Caldo.ini");
    // An empty file, a count that is not a number, a negative count and garbage without a usable
    // section each give no entries.
    for (const QByteArray& content : {QByteArray(), QByteArray("[GENERAL]\nCONEXIONES=dos\n"), QByteArray("[GENERAL]\nCONEXIONES=-3\n"),
                                      QByteArray("basura sin secciones\n=\n[\n")}) {
        writeFile(ini, content);
        EXPECT_TRUE(readCompanyEntries(ini).isEmpty()) << content.constData();
    }
    writeFile(ini, "[A]\nK=" + QByteArray(300, 'x') + "\n");
    // A 300-character value comes back cut to 254 characters.
    EXPECT_EQ(readIni(ini, "A", "K", "").size(), 254);
}

TEST(ConfigFile, WritesKeepOtherLinesAndTheCodePage)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Caldo.ini");
    writeFile(ini, "; mis notas\r\n[GENERAL]\r\nCONEXIONES=3\r\nOTRA=valor\r\n[CONEXION3]\r\nNOMBRE=Vieja\r\n");
    // One entry replaces a count of 3, and its name holds a CR LF pair and letters outside ASCII.
    writeCompanyEntries(ini, {CompanyEntry{QString::fromUtf8("Compañía\r\nNueva"), "srv.cbdb", "", "http://a", "", "1"}});
    const QByteArray bytes = readFile(ini);
    // The leading comment, the other key and the order of GENERAL survive; only the count changes,
    // to 1.
    EXPECT_TRUE(bytes.startsWith("; mis notas\r\n[GENERAL]\r\nCONEXIONES=1\r\nOTRA=valor\r\n"));
    EXPECT_TRUE(bytes.contains("NOMBRE=Compa\xF1" "\xED" "a  Nueva\r\n")) << bytes.constData(); // Windows-1252, line break as blanks
    EXPECT_TRUE(bytes.contains("[CONEXION3]\r\nNOMBRE=Vieja")); // left over and ignored
    EXPECT_EQ(readIni(ini, "CONEXION1", "NOMBRE", ""), QString::fromUtf8("Compañía  Nueva"));
    // DATABASE reads back as CaldoraOne although no field written above holds that text.
    EXPECT_EQ(readIni(ini, "CONEXION1", "DATABASE", ""), "CaldoraOne");
    EXPECT_EQ(readIni(ini, "CONEXION1", "WEBSERVICE", ""), "1");
    const auto entries = readCompanyEntries(ini);
    ASSERT_EQ(entries.size(), 1);

    // a file the other side wrote (LF endings, no trailing newline) reads the same
    writeFile(ini, QByteArray("[GENERAL]\nCONEXIONES=1\n[CONEXION1]\nNOMBRE=Compa\xF1\xED" "a"));
    EXPECT_EQ(readIni(ini, "CONEXION1", "NOMBRE", ""), QString::fromUtf8("Compañía"));

    // a read-only file is silently left as it was (the superuser may write anything)
    QFile::setPermissions(ini, QFile::ReadOwner);
    // The check runs only when the permission change took effect.
    if (!QFileInfo(ini).isWritable()) {
        writeIni(ini, "GENERAL", "CONEXIONES", "5");
        // The write was dropped, so the count is still 1.
        EXPECT_EQ(readIni(ini, "GENERAL", "CONEXIONES", ""), "1");
    }
}

TEST(ConfigFile, CountBeyondTheEntriesListsWhatTheFileHolds)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Caldo.ini");
    const struct {
        const char* content;
        int listed;
    } cases[] = {
        {"[GENERAL]\nCONEXIONES=10000\n[CONEXION1]\nNOMBRE=A\n[CONEXION2]\nNOMBRE=B\n", 2},
        {"[GENERAL]\nCONEXIONES=3\n[CONEXION1]\nNOMBRE=A\n[conexion3]\nNOMBRE=C\n", 3}, // a gap inside is listed empty
        {"[GENERAL]\nCONEXIONES=2\n[CONEXION1]\n[CONEXION2]\n[CONEXION3]\n", 2},
        {"[GENERAL]\nCONEXIONES=9\n[CONEXION1]\n[CONEXION05]\n[CONEXIONX]\n[CONEXION]\n", 1},
        {"[GENERAL]\nCONEXIONES=2147483647\n", 0},
        {"[GENERAL]\nCONEXIONES=99999999999\n[CONEXION1]\n", 0},
    };
    // The list runs up to the highest numbered section present, never past the count. 10000 with
    // sections 1 and 2 lists 2, and a count of 3 with sections 1 and 3 lists 3. CONEXION05,
    // CONEXIONX and CONEXION do not count, and a count beyond the int range lists nothing even
    // with CONEXION1 present.
    for (const auto& c : cases) {
        writeFile(ini, c.content);
        const auto entries = readCompanyEntries(ini);
        EXPECT_EQ(entries.size(), c.listed) << c.content;
        // Only the gap case lists 3. The missing CONEXION2 is empty, and the lowercase conexion3
        // still matches.
        if (c.listed == 3) {
            EXPECT_EQ(entries[1].name, "");
            EXPECT_EQ(entries[2].name, "C");
        }
    }
}
