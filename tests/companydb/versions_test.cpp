// Schema versions: an older company is upgraded when it is opened, in one transaction; a newer one
// is refused; a file made before versions were recorded takes version 1.
#include "support/fixtures.h"
#include "support/postgres.h"

#include "companydb/database.h"
#include "companydb/upgrade.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// A later change of BancosMovimientos: a column changes its type (here the whole-number Numero back
// to a text), a column is added, letters are converted.
cdb::UpgradeStep movementsStep(int version)
{
    // The step carries its version, a description and a function that gets a cdb::Upgrade.
    // alterColumn is given the new type and a CAST expression that fills the column from its old
    // value. The Estado update turns 'R' into 'X' and 'A' into 'Y' and leaves every other letter
    // as it is, so the number of 'X' rows afterwards equals the number of 'R' rows before.
    return {version, "Movimientos: número como texto y una marca nueva", [](cdb::Upgrade& u) {
                u.alterColumn("BancosMovimientos", "Numero", "VARCHAR(20)", "CAST(Numero AS VARCHAR(20))");
                u.addColumn("BancosMovimientos", "Marca CHAR(1) NOT NULL DEFAULT 'N'");
                u.exec("UPDATE BancosMovimientos SET Estado = CASE Estado WHEN 'R' THEN 'X' WHEN 'A' THEN 'Y' ELSE Estado END");
            }};
}

} // namespace

class Versions : public CompanyDbTest {
protected:
    // The registered steps are cleared before the base teardown, so a step added by one test is
    // not pending when the next test opens its company.
    void TearDown() override
    {
        cdb::clearUpgradeStepsForTesting();
        CompanyDbTest::TearDown();
    }
    // Every open database is closed first, so that open reads the company again and meets any step
    // registered since; a failure's text goes to e.
    std::shared_ptr<cdb::Database> reopen(QString* e)
    {
        cdb::Database::closeAll();
        return cdb::Database::open(dbPath, e);
    }
};

TEST_P(Versions, AnOlderCompanyIsUpgradedWhenItIsOpened)
{
    // The step is added at base + 1, so the stored company is one version behind and opening it
    // must run that step.
    const int base = cdb::currentSchemaVersion();
    const cdb::Result before = sql("SELECT COUNT(*), SUM(Numero), SUM(CASE Estado WHEN 'R' THEN 1 ELSE 0 END) FROM BancosMovimientos");
    cdb::addUpgradeStepForTesting(movementsStep(base + 1));
    QString e;
    auto db = reopen(&e);
    ASSERT_TRUE(db) << e.toStdString();
    EXPECT_EQ(db->schemaVersion(), base + 1);
    const cdb::Result after = sql("SELECT COUNT(*), SUM(CAST(Numero AS BIGINT)), SUM(CASE Estado WHEN 'X' THEN 1 ELSE 0 END) FROM BancosMovimientos");
    EXPECT_EQ(after.rows[0], before.rows[0]); // every row, the numbers as texts, the letters converted
    // Row 1 keeps its number, now read back from text, and gets the default 'N' in the added
    // column.
    EXPECT_EQ(sql("SELECT CAST(Numero AS BIGINT), Marca FROM BancosMovimientos WHERE IdTabla = 1").rows[0],
              QVariantList({sql("SELECT CAST(Numero AS BIGINT) FROM BancosMovimientos WHERE IdTabla = 1").rows[0][0].toLongLong(), "N"}));
    // Numero comes back as a QString, so the type really changed.
    EXPECT_EQ(sql("SELECT Numero FROM BancosMovimientos WHERE IdTabla = 1").rows[0][0].typeId(), QMetaType::QString);
    // keys, references and indexes are kept
    QString failure;
    cdb::Result r;
    // A diary line that points at movement 999999, which does not exist, must be refused: the
    // reference survived the change.
    EXPECT_FALSE(db->sql("INSERT INTO BancosMovimientosDiario (IdTabla, IdMovimiento, IdCuenta, Debe, Haber) VALUES (999999, 999999, '1101001', 0, 0)", &r,
                         &failure));
    // IdTabla 1 already exists, so this insert must fail on the kept primary key.
    EXPECT_FALSE(db->sql("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Fecha, IdMoneda) VALUES (1, 1, 1, '2025-01-01', 'GTQ')",
                         &r, &failure));
    // sqlite_master exists only on SQLite, so the index is checked only there.
    if (!onPostgres())
        EXPECT_EQ(sql("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'BancosMovimientosCuentaFecha'").rows[0][0].toInt(), 1);
    // the procedures work on the new schema
    EXPECT_EQ(db->execute("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1", &r, &e), true) << e.toStdString();
    EXPECT_EQ(r.first(u"Error").toString(), "");
}

TEST_P(Versions, AStepThatFailsLeavesTheCompanyAsItWas)
{
    const int base = cdb::currentSchemaVersion();
    // The step changes both the schema and the data and then fails on a missing table. Everything
    // before the failure must be undone with it.
    cdb::addUpgradeStepForTesting({base + 1, "un paso que falla a la mitad", [](cdb::Upgrade& u) {
                                       u.addColumn("Bancos", "Nuevo CHAR(1) NOT NULL DEFAULT 'N'");
                                       u.exec("UPDATE Bancos SET Banco = 'cambiado'");
                                       u.exec("UPDATE TablaQueNoExiste SET x = 1");
                                   }});
    QString e;
    EXPECT_FALSE(reopen(&e));
    // The message names both the version the company has and the version it was being brought to.
    EXPECT_TRUE(e.startsWith(QString("No se pudo actualizar la base de datos de la empresa de la versión %1 a la %2").arg(base).arg(base + 1)))
        << e.toStdString();
    EXPECT_TRUE(e.contains("quedó como estaba"));
    // With the step gone, the next open finds nothing pending and reports the company as it was
    // left.
    cdb::clearUpgradeStepsForTesting();
    auto db = reopen(&e);
    ASSERT_TRUE(db) << e.toStdString();
    EXPECT_EQ(db->schemaVersion(), base);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Bancos WHERE Banco = 'cambiado'").rows[0][0].toInt(), 0);
    QString failure;
    cdb::Result r;
    // The query must fail because the added column was rolled back with the rest.
    EXPECT_FALSE(db->sql("SELECT Nuevo FROM Bancos", &r, &failure)); // the column did not stay
}

TEST_P(Versions, ANewerCompanyIsRefused)
{
    // The stored version is raised to 99, and the message must name both that number and the
    // version the program works with.
    sql("UPDATE EsquemaVersion SET Version = 99");
    QString e;
    EXPECT_FALSE(reopen(&e));
    EXPECT_EQ(e, QString("La base de datos de la empresa es de una versión más reciente del programa (esquema 99; este programa trabaja "
                         "con el esquema %1). Actualice el programa en esta estación para abrirla.")
                     .arg(cdb::currentSchemaVersion()));
}

TEST_P(Versions, ANewCompanyRunsEveryStep)
{
    // The step is registered before the company is created. The demo rows then carry Marca = 'N',
    // so the step ran on a new company as well.
    cdb::addUpgradeStepForTesting(movementsStep(cdb::currentSchemaVersion() + 1));
    const QString address = sideAddress("nueva");
    cdb::Database::CreateOptions o;
    o.demo = true;
    o.adminPassword = "x";
    QString e;
    ASSERT_TRUE(cdb::Database::create(address, o, &e)) << e.toStdString();
    auto db = cdb::Database::open(address, &e);
    ASSERT_TRUE(db) << e.toStdString();
    EXPECT_EQ(db->schemaVersion(), cdb::currentSchemaVersion());
    cdb::Result r;
    ASSERT_TRUE(db->sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Marca = 'N'", &r, &e)) << e.toStdString();
    EXPECT_GT(r.rows[0][0].toInt(), 0);
    // The side company is closed, and on Postgres it is also dropped so it does not outlive the
    // test.
    cdb::Database::close(address);
    if (onPostgres())
        dropPostgresCompany(address);
}

BOTH_BACKENDS(Versions);

// A company file made before versions were recorded: dates and amounts were texts and plain numbers.
class OldCompanyFile : public CompanyTest {};

TEST_F(OldCompanyFile, AFileWithoutVersionTakesVersionOne)
{
    cdb::Database::closeAll();
    {
        // A plain Qt connection named "antigua" opens the same file without going through cdb, to
        // give it the old form.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "antigua");
        raw.setDatabaseName(dbPath);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        // The version table is dropped, and Bancos is rebuilt with its dates as VARCHAR(25) and
        // every row copied. Foreign keys are turned off before Bancos is dropped.
        for (const char* s : {"DROP TABLE EsquemaVersion",
                              "CREATE TABLE Bancos2 (IdBanco VARCHAR(3) PRIMARY KEY, Banco VARCHAR(50) NOT NULL, IdUsuarioCrea VARCHAR(20), "
                              "FechaCrea VARCHAR(25), IdUsuarioModifica VARCHAR(20), FechaModifica VARCHAR(25))",
                              "INSERT INTO Bancos2 SELECT IdBanco, Banco, IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica FROM Bancos", "PRAGMA foreign_keys = OFF", "DROP TABLE Bancos",
                              "ALTER TABLE Bancos2 RENAME TO Bancos"})
            ASSERT_TRUE(q.exec(s)) << s;
        raw.close();
    }
    // The connection is removed only after the block has closed it and released the QSqlDatabase
    // object, before the program opens the file.
    QSqlDatabase::removeDatabase("antigua");
    QString e;
    auto db = cdb::Database::open(dbPath, &e);
    ASSERT_TRUE(db) << e.toStdString();
    // With no version table, the file takes version 1 and is brought up through every step to the
    // current version.
    EXPECT_EQ(db->schemaVersion(), cdb::currentSchemaVersion());
    cdb::Result r;
    ASSERT_TRUE(db->execute("Exec cdxGetBancosCatalogo @Opcion='02', @IdBanco='BIN'", &r, &e));
    EXPECT_EQ(r.first(u"Banco").toString(), "Banco Industrial del Norte");
    // FechaCrea was stored as text, yet the procedure now returns it as a date and time.
    EXPECT_EQ(r.first(u"FechaCrea").typeId(), QMetaType::QDateTime);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Bancos").rows[0][0].toInt(), 4);
}
