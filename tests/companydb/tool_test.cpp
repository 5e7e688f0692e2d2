// The company database's tool as an administrator runs it: what it prints, what it leaves behind
// when it is stopped half-way, and who may read the files it makes.
#include "support/fixtures.h"
#include "support/postgres.h"

#include "companydb/connection.h"
#include "companydb/database.h"
#include "companydb/upgrade.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <sys/stat.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(CALDORA_TOOL), args);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000)) << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

class Tool : public CompanyTest {};

// A company file and the -wal/-shm next to it hold the books and the password hashes: only their
// owner may read them, whatever the umask.
TEST_F(Tool, NewCompanyFilesAreTheOwnersOnly)
{
    const mode_t old = ::umask(022);
    const QString made = dir.filePath("nueva.cbdb");
    const QString copied = dir.filePath("copia.cbdb");
    cdb::Database::CreateOptions o;
    o.adminPassword = "clave";
    QString e;
    ASSERT_TRUE(cdb::Database::create(made, o, &e)) << e.toStdString();
    ASSERT_TRUE(cdb::Database::copy(dbPath, copied, &e)) << e.toStdString();
    ::umask(old);
    for (const QString& path : {made, copied}) {
        EXPECT_EQ(modeOf(path), 0600) << path.toStdString();
        auto d = cdb::Database::open(path, &e);
        ASSERT_TRUE(d) << e.toStdString();
        cdb::Result r;
        ASSERT_TRUE(d->execute("Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='NUE', @Banco='Nuevo', @IdUsuario='admin'", &r, &e))
            << e.toStdString();
        for (const char* side : {"-wal", "-shm"}) {
            ASSERT_TRUE(QFileInfo::exists(path + side)) << side;
            EXPECT_EQ(modeOf(path + side), 0600) << (path + side).toStdString();
        }
    }
    // the tool's own
    const QString byTool = dir.filePath("herramienta.cbdb");
    const ToolRun r = tool({"init", "--admin-password", "clave", byTool});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(modeOf(byTool), 0600);
}

// A stopped init or copy leaves no half-made company under the name: the same command runs again.
TEST_F(Tool, AKilledInitOrCopyLeavesNothingThatBlocksTheRerun)
{
    const QString target = dir.filePath("matada.cbdb");
    QElapsedTimer whole;
    whole.start();
    ASSERT_EQ(tool({"init", "--demo", dir.filePath("medida.cbdb")}).code, 0);
    const qint64 takes = whole.elapsed();
    for (const auto& args : {QStringList{"init", "--demo", target}, QStringList{"copy", dbPath, target}}) {
        for (int step = 1; step <= 4; ++step) {
            QFile::remove(target);
            QProcess p;
            p.start(QStringLiteral(CALDORA_TOOL), args);
            ASSERT_TRUE(p.waitForStarted(10000));
            QThread::msleep(takes * step / 5);
            ::kill(pid_t(p.processId()), SIGKILL);
            p.waitForFinished(10000);
            // nothing under the name, or a whole company
            QString e;
            if (QFileInfo::exists(target)) {
                EXPECT_TRUE(cdb::Database::open(target, &e)) << args.join(' ').toStdString() << " killed at " << step << "/5: " << e.toStdString();
                cdb::Database::close(target);
                continue;
            }
            const ToolRun again = tool(args);
            EXPECT_EQ(again.code, 0) << args.join(' ').toStdString() << " killed at " << step << "/5: " << again.err.toStdString();
            EXPECT_TRUE(cdb::Database::open(target, &e)) << e.toStdString();
            cdb::Database::close(target);
        }
    }
}

// The tool prints addresses without their password: in what it did, and in what it refused.
TEST_F(Tool, NeverPrintsAPassword)
{
    REQUIRE_POSTGRES();
    const QString secret = "Ceiba-2026";
    auto withPassword = [&](const QString& address) {
        QString a = address;
        a.replace(QRegularExpression("^postgresql://([^@/:]*)@"), "postgresql://\\1:" + secret + "@");
        EXPECT_TRUE(a.contains(secret)) << a.toStdString();
        return a;
    };
    const QString target = postgresAddress(QStringLiteral("herramienta_%1").arg(QCoreApplication::applicationPid()));
    dropPostgresCompany(target);
    const QString secretTarget = withPassword(target);
    std::vector<ToolRun> runs;
    runs.push_back(tool({"copy", dbPath, secretTarget}));
    EXPECT_EQ(runs.back().code, 0) << runs.back().err.toStdString();
    EXPECT_TRUE(runs.back().out.startsWith("Empresa copiada de")) << runs.back().out.toStdString();
    runs.push_back(tool({"copy", dbPath, secretTarget}));   // refused: not empty
    EXPECT_EQ(runs.back().code, 1);
    runs.push_back(tool({"init", "--demo", secretTarget})); // refused: not empty
    EXPECT_EQ(runs.back().code, 1);
    runs.push_back(tool({"check", secretTarget}));
    runs.push_back(tool({"copy", secretTarget, dir.filePath("de-vuelta.cbdb")}));
    EXPECT_EQ(runs.back().code, 0) << runs.back().err.toStdString();
    dropPostgresCompany(target);
    runs.push_back(tool({"init", "--demo", secretTarget}));
    EXPECT_EQ(runs.back().code, 0) << runs.back().err.toStdString();
    runs.push_back(tool({"exec", withPassword(postgresAddress("no_existe_ninguna")), "Exec cdxGetUsuarios @Opcion='C'"}));
    EXPECT_EQ(runs.back().code, 1);
    for (const ToolRun& r : runs) {
        EXPECT_FALSE(r.out.contains(secret)) << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(secret)) << r.err.toStdString();
    }
    dropPostgresCompany(target);
}

// A PostgreSQL server that stops while a workstation opens the company: the message says so, not
// that the database is no company.
TEST_F(Tool, AServerThatStopsWhileOpeningIsToldAsSuch)
{
    REQUIRE_POSTGRES();
    QString e;
    const QString address = freshPostgresCompany(&e);
    ASSERT_FALSE(address.isEmpty()) << e.toStdString();
    const QString database = postgresDatabase(address);
    auto c = cdb::Connection::open(address, cdb::fixedLogin(), &e);
    ASSERT_TRUE(c) << e.toStdString();
    ASSERT_TRUE(postgresAdmin({"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database +
                               "' AND pid <> pg_backend_pid()"}));
    QThread::msleep(100);
    EXPECT_FALSE(cdb::checkOpenedCompany(*c, address, &e));
    EXPECT_TRUE(e.startsWith("Se perdió la conexión con el servidor PostgreSQL de la empresa")) << e.toStdString();
    EXPECT_FALSE(e.contains("no es una base de datos de empresa")) << e.toStdString();
    c.reset();
    // a server that answers: the company opens
    auto again = cdb::Connection::open(address, cdb::fixedLogin(), &e);
    ASSERT_TRUE(again) << e.toStdString();
    EXPECT_TRUE(cdb::checkOpenedCompany(*again, address, &e)) << e.toStdString();
    again.reset();
    dropPostgresCompany(address);
}
