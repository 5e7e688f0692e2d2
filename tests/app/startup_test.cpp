/*
 * Tests how the command line is split into user, password and company, how version texts are
 * compared, and what the start-up version check does against the company database. VersionCheck
 * writes a shell script under the updater's file name into the test folder. The script saves its
 * arguments to a file that updaterArgs waits for, so a test can see how the updater was started. A
 * lock file taken inside a test makes the check see another running copy of the program.
 */
#include "support/fixtures.h"

#include "app/startup.h"
#include "base/appcontext.h"
#include "platform/process/process.h"

#include <QFile>
#include <QLockFile>
#include <QTest>

TEST(CommandLine, SwitchesAndValues)
{
    const struct {
        const char* line;
        const char* user;
        const char* password;
        const char* company;
    } cases[] = {{"", "", "", ""},
                 {"-u Demo -p Secreta -c 0", "Demo", "Secreta", "0"},
                 {"/U Demo /P X /C 2", "Demo", "X", "2"},
                 {"-u  demo -p x -c 1", "", "x", "1"}, // two blanks: the value is the empty word
                 {"-u a -u b -p x", "b", "x", ""},
                 {"otra -c", "", "", ""},
                 {"-p -u -c 3", "", "-u", "3"}};
    // Switches start with '-' or '/' in either case, and a later switch overrides an earlier one
    // ("-u a -u b" gives "b"). A switch takes the next word even if it looks like a switch ("-p
    // -u" makes the password "-u"). Stray words, and a switch with no value, leave their fields
    // empty.
    for (const auto& c : cases) {
        const CommandLineValues v = parseCommandLine(QString::fromLatin1(c.line));
        EXPECT_EQ(v.user, c.user) << c.line;
        EXPECT_EQ(v.password, c.password) << c.line;
        EXPECT_EQ(v.company, c.company) << c.line;
    }
    // resetAppContext before and after keeps these start-up values from reaching other tests that
    // share the app context.
    resetAppContext();
    setStartupValues("-u demo -p demo");
    // With no company on the line, autoLogin stays off; adding -C 0 turns it on, and the user
    // keeps its typed case "Demo".
    EXPECT_FALSE(appContext().autoLogin);
    setStartupValues("-U Demo -P demo -C 0");
    EXPECT_TRUE(appContext().autoLogin);
    EXPECT_EQ(appContext().argUser, "Demo");
    EXPECT_EQ(appContext().moduleCode, "CB");
    EXPECT_EQ(loginCaption(), "Caldora Bancos ®" + QString(95, ' ') + "Version: " CALDORA_VERSION " del 20-MAR-2025");
    resetAppContext();
}

TEST(CommandLine, VersionsCompareAsTexts)
{
    EXPECT_TRUE(isNewerVersion("1.0.1.400", "1.0.1.315"));
    EXPECT_TRUE(isNewerVersion("1.0.1.316", "1.0.1.315"));
    EXPECT_FALSE(isNewerVersion("1.0.1.315", "1.0.1.315"));
    EXPECT_FALSE(isNewerVersion("1.0.10.1", "1.0.9.1"));
    EXPECT_FALSE(isNewerVersion("", "1.0.1.315"));
}

class VersionCheck : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The blanks around the server name show that the updater receives it trimmed, as "/s
        // empresa.cbdb" below.
        appContext().server = "  empresa.cbdb ";
    }
    void fakeUpdater()
    {
        QFile f(dir.filePath("CaldoUpd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString out = dir.filePath("updater-args.txt");
        // The script writes to a .part file and then renames it, so updaterArgs never reads a
        // half-written file.
        f.write(("#!/bin/sh\necho \"$@\" > '" + out + ".part' && mv '" + out + ".part' '" + out + "'\n").toUtf8());
        f.close();
        // The script is made executable for its owner; without the execute bit it could not be
        // started.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString updaterArgs()
    {
        QFile f(dir.filePath("updater-args.txt"));
        // Polls up to 250 times at 20 ms, about five seconds, because the updater runs as a
        // separate process. If the file never appears, the open fails and an empty text comes
        // back.
        for (int i = 0; i < 250 && !f.exists(); ++i)
            QTest::qWait(20);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).trimmed();
    }
};

TEST_F(VersionCheck, SameVersionGoesOn)
{
    fakeUpdater();
    // true means start-up goes on, and the version query is the only command sent.
    EXPECT_TRUE(versionCheck("demo", "demo", 0));
    EXPECT_EQ(programEnded, 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(takeCommands(), QStringList({"SELECT CBVER FROM SYSDATA"}));
}

TEST_F(VersionCheck, NewerVersionStartsTheUpdaterAndEnds)
{
    fakeUpdater();
    sql("UPDATE SYSDATA SET CBVER = '1.0.1.316'");
    // false with programEnded at 1: the newer stored version starts the updater and ends this
    // program without showing a message.
    EXPECT_FALSE(versionCheck("demo", "pa ss", 2));
    EXPECT_EQ(programEnded, 1);
    EXPECT_TRUE(messages.shown.empty());
    // The arguments carry the trimmed server plus the user, password and company passed to
    // versionCheck.
    EXPECT_EQ(updaterArgs(), "/s empresa.cbdb /m 11 /u demo /p pa ss /c 2");
    // updaterCommandText puts the updater's path in the test folder before the same arguments.
    EXPECT_EQ(updaterCommandText(appContext().server, "demo", "x", 0), dir.filePath("CaldoUpd") + " /s empresa.cbdb /m 11 /u demo /p x /c 0");
}

TEST_F(VersionCheck, NewerVersionWithAnotherCopyRunningAsksToCloseIt)
{
    fakeUpdater();
    sql("UPDATE SYSDATA SET CBVER = '1.0.2.0'");
    QLockFile other(instanceLockPath(1)); // a copy that is still running
    // tryLock(0) fails at once instead of waiting, so an unexpected holder of the lock stops the
    // test here.
    ASSERT_TRUE(other.tryLock(0));
    messages.answers = {MsgAnswer::Cancel}; // whatever the answer, the program ends
    // The running copy blocks the update. One OK/Cancel box is shown, and the missing arguments
    // file below shows the updater was never started.
    EXPECT_FALSE(versionCheck("demo", "demo", 0));
    other.unlock();
    EXPECT_EQ(programEnded, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Hay una nueva version disponible, Debe cerrar todas las ventanas de Caldora Ventas antes de hacer el update");
    EXPECT_EQ(messages.shown[0].title, "Error al Actualizar");
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_FALSE(QFile::exists(dir.filePath("updater-args.txt")));
}

TEST_F(VersionCheck, MissingUpdaterIsSaidAndTheProgramEnds)
{
    // No updater script is written here, so starting it fails and the message names the updater's
    // file.
    sql("UPDATE SYSDATA SET CBVER = '1.0.2.0'");
    EXPECT_FALSE(versionCheck("demo", "demo", 0));
    EXPECT_EQ(programEnded, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().contains("CaldoUpd"));
}
