// Moving a company from its file to PostgreSQL and back keeps every row, key counter and password.
#include "support/fixtures.h"
#include "support/postgres.h"

#include "companydb/database.h"
#include "companydb/schema.h"

class CopyCompany : public CompanyTest {
protected:
    // Every row of every table of a company, in a fixed order, as procedures see the values.
    std::map<QString, std::vector<QVariantList>> everything(const QString& address)
    {
        std::map<QString, std::vector<QVariantList>> all;
        QString e;
        auto db = cdb::Database::open(address, &e);
        EXPECT_TRUE(db) << e.toStdString();
        if (!db)
            return all;
        for (const QString& table : cdb::baselineTables()) {
            if (table == "EsquemaVersion")
                continue;
            cdb::Result r;
            EXPECT_TRUE(db->sql("SELECT * FROM " + table + " ORDER BY 1, 2", &r, &e)) << e.toStdString();
            all[table] = r.rows;
        }
        return all;
    }
};

TEST_F(CopyCompany, FromFileToPostgresAndBack)
{
    REQUIRE_POSTGRES();
    db("Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='NUE', @Banco='Banco con ''comillas'' y ñ', @IdUsuario='demo'");
    db("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1");
    const auto original = everything(dbPath);

    const QString target = postgresAddress(QStringLiteral("copia_%1").arg(QCoreApplication::applicationPid()));
    dropPostgresCompany(target);
    QString e, summary;
    ASSERT_TRUE(cdb::Database::copy(dbPath, target, &e, &summary)) << e.toStdString();
    EXPECT_TRUE(summary.contains("BancosMovimientos")) << summary.toStdString();
    EXPECT_EQ(everything(target), original);

    // the copy works as the company: logins with the same passwords, numbers go on from the same place
    auto pg = cdb::Database::open(target, &e);
    cdb::Result r;
    ASSERT_TRUE(pg->execute("Exec cdxGetUsuarios @Opcion='03', @IdUsuario='demo', @Contrasena='demo', @Modulo='CB'", &r, &e));
    EXPECT_EQ(r.first(u"Error").toString(), "");
    ASSERT_TRUE(pg->execute("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1", &r, &e));
    EXPECT_EQ(r.first(u"Corre").toLongLong(), db("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1").first(u"Corre").toLongLong());

    // a target that holds anything is never overwritten
    EXPECT_FALSE(cdb::Database::copy(dbPath, target, &e));
    EXPECT_TRUE(e.contains("no está vacía")) << e.toStdString();
    EXPECT_FALSE(cdb::Database::copy(target, dbPath, &e));
    EXPECT_TRUE(e.contains("ya existe")) << e.toStdString();

    const QString back = dir.filePath("de-vuelta.cbdb");
    ASSERT_TRUE(cdb::Database::copy(target, back, &e)) << e.toStdString();
    EXPECT_EQ(everything(back), everything(target));
    dropPostgresCompany(target);
}
