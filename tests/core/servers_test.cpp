// The command layer against servers: a company on PostgreSQL, and a SQL Server that cannot be reached.
#include "support/fixtures.h"
#include "support/postgres.h"

#include "companydb/database.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"

#include <QElapsedTimer>
#include <QTcpServer>

class Servers : public CompanyTest {};

// No SQL Server runs here: whatever stands in its place, the "Error" box says why within the
// time-out, nothing hangs, and the next operation works.
TEST_F(Servers, AnUnreachableSqlServerGivesTheErrorBoxWithinTheTimeOut)
{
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
        EXPECT_LT(t.elapsed(), (limit + 3) * 1000) << c.server.toStdString();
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

    // without a user in the address the fixed login "cdx" is used, and this server does not know it
    QString noUser = address;
    noUser.replace("postgresql://caldora@", "postgresql://");
    appContext().connectionString = connectionStringFor(noUser);
    messages.clear();
    EXPECT_FALSE(DbCommand::open("", 0));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().contains("rechazó el usuario \"cdx\"")) << messages.last().toStdString();
    dropPostgresCompany(address);
}
