// The command layer against servers: a company on PostgreSQL, and a SQL Server that cannot be reached.
#include "support/fixtures.h"
#include "support/postgres.h"

#include "companydb/connection.h"
#include "companydb/database.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>

class Servers : public CompanyTest {};

// No SQL Server runs here: whatever stands in its place, the "Error" box says why within the
// time-out, nothing hangs, and the next operation works. A second of the time-out lasts a tenth here
// (the driver still waits a whole one).
TEST_F(Servers, AnUnreachableSqlServerGivesTheErrorBoxWithinTheTimeOut)
{
    constexpr int second = 100;
    setSqlServerSecond(second);
    const auto restore = qScopeGuard([] { setSqlServerSecond(1000); });
    QTcpServer silent; // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const struct {
        QString server;
        int timeout;
    } cases[] = {
        {QStringLiteral("127.0.0.1,1"), 10},                                   // nobody listens
        {QStringLiteral("servidor-inexistente.invalid"), 10},                  // no such name
        {QStringLiteral("127.0.0.1,%1").arg(silent.serverPort()), 2},          // listens, never answers
        {QStringLiteral("127.0.0.1,%1").arg(silent.serverPort()), 0},          // no limit given: still bounded
    };
    for (const auto& c : cases) {
        appContext().connectionString = connectionStringFor(c.server);
        messages.clear();
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(DbCommand::open("S", c.timeout)) << c.server.toStdString();
        const int limit = c.timeout > 0 ? c.timeout : 10;
        const int waited = std::max(1, (limit * second + 999) / 1000); // the driver's whole seconds
        EXPECT_LT(t.elapsed(), (waited + 2) * 1000) << c.server.toStdString();
        ASSERT_EQ(messages.shown.size(), 1u) << c.server.toStdString();
        EXPECT_EQ(messages.shown[0].title, "Error");
        EXPECT_TRUE(messages.last().startsWith("No se pudo conectar con el servidor SQL Server \"" + c.server + "\""))
            << messages.last().toStdString();
        EXPECT_FALSE(DbCommand::execute("Exec cdxGetMenu @Opcion='A', @IdModulo='CB'")); // the caller stops
        DbCommand::close();
    }
    appContext().connectionString = connectionStringFor(dbPath);
    messages.clear();
    EXPECT_TRUE(DbCommand::run("Exec cdxGetMenu @Opcion='A', @IdModulo='CB'"));
    EXPECT_TRUE(messages.shown.empty());
}

// A company entry whose server is a PostgreSQL address works like a company file, with the fixed
// login of the connection string unless the address gives its own.
TEST_F(Servers, APostgresAddressOpensTheCompanyOnThatServer)
{
    REQUIRE_POSTGRES();
    QString e;
    const QString address = freshPostgresCompany(&e);
    ASSERT_FALSE(address.isEmpty()) << e.toStdString();
    appContext().connectionString = connectionStringFor(address);
    RecordSet rs = DbCommand::run("Exec cdxGetBancosCatalogo @Opcion='04', @IdTabla=1");
    ASSERT_TRUE(rs) << messages.last().toStdString();
    EXPECT_EQ(rs.text(u"Cuenta"), "001-123456-7");
    EXPECT_EQ(rs.number(u"Comision_Transf"), 25.0);
    EXPECT_EQ(rs.dateTime(u"FechaCrea").date().isValid(), true);

    // without a user in the address the fixed login "cdx" is used, with the password of the setting
    QString noUser = address;
    noUser.replace("postgresql://caldora@", "postgresql://");
    const QByteArray saved = qgetenv("CALDORA_DB_PASSWORD");
    qputenv("CALDORA_DB_PASSWORD", "no-es-la-clave");
    appContext().connectionString = connectionStringFor(noUser);
    if (saved.isEmpty())
        qunsetenv("CALDORA_DB_PASSWORD");
    else
        qputenv("CALDORA_DB_PASSWORD", saved);
    messages.clear();
    EXPECT_FALSE(DbCommand::open("", 0));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().contains("rechazó el usuario \"cdx\"")) << messages.last().toStdString();
    dropPostgresCompany(address);
}

// A company whose writer holds it longer than the wait: one clear message, reading goes on, and the
// write works once the other writer is done.
class BusyCompany : public CompanyDbTest {
protected:
    void TearDown() override
    {
        cdb::Database::setLockWait(10000);
        CompanyDbTest::TearDown();
    }
};

TEST_P(BusyCompany, AWriterThatHoldsTheCompanyGivesOneClearMessage)
{
    cdb::Database::setLockWait(400);
    const QString save = "Exec cdxSetBancosCatalogo @Opcion='02', @IdBanco='BIN', @Banco='Banco Ocupado', @IdUsuario='demo'";
    ASSERT_TRUE(DbCommand::run("Exec cdxGetBancosCatalogo @Opcion='01'"));
    // another workstation takes the company's write lock and keeps it
    const QString holder = "otra-estacion";
    if (onPostgres()) {
        ASSERT_TRUE(postgresAdminOn(postgresDatabase(dbPath), {"BEGIN", QString("SELECT pg_advisory_xact_lock(%1)").arg(cdb::kWriterLock)}));
    } else {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", holder);
        other.setDatabaseName(dbPath);
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
    }
    messages.clear();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(DbCommand::run(save));
    EXPECT_GE(t.elapsed(), 350);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(messages.texts(), QStringList({"La base de datos de la empresa está ocupada: otro usuario está grabando en ella. Se esperó 0.4 "
                                             "segundos; intente de nuevo en un momento."}));
    messages.clear();
    RecordSet banks = DbCommand::run("Exec cdxGetBancosCatalogo @Opcion='01'"); // reading is never held up
    EXPECT_TRUE(banks);
    EXPECT_TRUE(messages.shown.empty());
    if (onPostgres()) {
        postgresAdminClose(postgresDatabase(dbPath));
    } else {
        {
            QSqlDatabase other = QSqlDatabase::database(holder, false);
            QSqlQuery(other).exec("ROLLBACK");
            other.close();
        }
        QSqlDatabase::removeDatabase(holder);
    }
    EXPECT_TRUE(DbCommand::run(save));
    EXPECT_EQ(sql("SELECT Banco FROM Bancos WHERE IdBanco = 'BIN'").rows[0][0].toString(), "Banco Ocupado");
    EXPECT_TRUE(messages.shown.empty());
}

BOTH_BACKENDS(BusyCompany);

// A PostgreSQL server that is down, refuses the password, or goes away between calls: one clear
// message each time, and the program goes on.
TEST_F(Servers, APostgresServerDownRefusingOrGoneGivesOneClearMessage)
{
    REQUIRE_POSTGRES();
    QString e;
    const QString address = freshPostgresCompany(&e);
    ASSERT_FALSE(address.isEmpty()) << e.toStdString();
    const QString database = postgresDatabase(address);
    const QString list = "Exec cdxGetBancosCatalogo @Opcion='01'";
    auto fails = [&](const QString& server, const QString& start) {
        appContext().connectionString = connectionStringFor(server);
        messages.clear();
        EXPECT_FALSE(DbCommand::run(list)) << server.toStdString();
        ASSERT_EQ(messages.shown.size(), 1u) << server.toStdString();
        EXPECT_EQ(messages.shown[0].title, "Error");
        EXPECT_TRUE(messages.last().startsWith(start)) << messages.last().toStdString() << " <- " << server.toStdString();
    };
    // down: nobody listens where the address points
    fails(QString(address).replace(QRegularExpression("host=[^&]*"), "host=" + dir.filePath("sin-servidor")),
          "No se pudo conectar con el servidor PostgreSQL de la empresa");
    // the password is refused
    postgresAdmin({"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'cajero') THEN "
                   "CREATE ROLE cajero LOGIN PASSWORD 'secreto'; END IF; END $$"});
    fails(QString(address).replace("postgresql://caldora@", "postgresql://cajero:equivocada@"),
          "El servidor PostgreSQL rechazó el usuario \"cajero\" o su contraseña");

    // it goes away between two calls: the next call opens a new connection by itself
    appContext().connectionString = connectionStringFor(address);
    messages.clear();
    ASSERT_TRUE(DbCommand::run(list));
    const QString terminate = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database + "' AND pid <> pg_backend_pid()";
    ASSERT_TRUE(postgresAdmin({terminate}));
    EXPECT_TRUE(DbCommand::run(list));
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();

    // it goes away and cannot come back for a while: one message, then work goes on
    ASSERT_TRUE(postgresAdmin({"ALTER DATABASE " + database + " ALLOW_CONNECTIONS false", terminate}));
    messages.clear();
    EXPECT_FALSE(DbCommand::run(list));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().startsWith("Se perdió la conexión con el servidor de la base de datos")) << messages.last().toStdString();
    ASSERT_TRUE(postgresAdmin({"ALTER DATABASE " + database + " ALLOW_CONNECTIONS true"}));
    messages.clear();
    EXPECT_TRUE(DbCommand::run(list));
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    dropPostgresCompany(address);
}
