/*
 * Tests opening, creating and querying a company database. Opening names what is wrong with a
 * path: missing, not a company database, or read-only. Creating never overwrites an existing file.
 * Exec calls that name an unknown procedure, option or parameter fail with exact Spanish messages.
 * Free statements that would change or widen what is read are refused, while accepted statements
 * return typed values. A new company gets a logo chosen by its initial, a single administrator
 * with a hashed password, and no demo movements.
 */
#include "support/fixtures.h"

#include "companydb/database.h"
#include "companydb/schema.h"

#include <QFile>
#include <QFileInfo>

class CompanyDatabase : public CompanyDbTest {
protected:
    // Opens the company at dbPath on each call and executes the text. It returns the error text,
    // or an empty string on success. When the caller wants no result, the rows go to a local that
    // is thrown away.
    QString run(const QString& text, cdb::Result* r = nullptr)
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::Result ignored;
        if (!d->execute(text, r ? r : &ignored, &e))
            return e;
        return QString();
    }
};

// What only a company file can be: missing, not a database, read-only.
class CompanyFile : public CompanyTest {};

TEST_F(CompanyFile, OpenRefusesWhatIsNoCompanyDatabase)
{
    QString e;
    EXPECT_FALSE(cdb::Database::open(dir.filePath("falta.cbdb"), &e));
    EXPECT_TRUE(e.contains("No se encuentra")) << e.toStdString();

    const QString text = dir.filePath("texto.cbdb");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("esto no es una base de datos");
    f.close();
    EXPECT_FALSE(cdb::Database::open(text, &e));
    EXPECT_TRUE(e.contains("no es una base de datos de empresa")) << e.toStdString();

    // Every open company is closed before the file loses its write permission, so the open below
    // meets the file as it now is.
    cdb::Database::closeAll();
    QFile::setPermissions(dbPath, QFile::ReadOwner);
    if (!QFileInfo(dbPath).isWritable()) { // the superuser may write anything
        EXPECT_FALSE(cdb::Database::open(dbPath, &e));
        EXPECT_TRUE(e.contains("solo lectura")) << e.toStdString();
    }
    // Gives back owner write so that the create call below and the fixture can still work with the
    // file.
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_FALSE(cdb::Database::create(dbPath, {}, &e)); // never overwrites
    EXPECT_TRUE(e.contains("ya existe"));
}

TEST_P(CompanyDatabase, UnknownNamesOptionsAndParametersAreClearErrors)
{
    // Each message names the failing piece: the procedure, the option letter, the missing @Opcion,
    // a missing parameter that the option needs, or a parameter that must be numeric.
    EXPECT_EQ(run("Exec cdxNoExiste @Opcion='01'"), "El procedimiento \"cdxNoExiste\" no existe en la base de datos de la empresa.");
    EXPECT_EQ(run("Exec cdxGetMenu @Opcion='Q', @IdModulo='CB'"), "El procedimiento \"cdxGetMenu\" no tiene la opción 'Q'.");
    EXPECT_EQ(run("Exec cdxGetMenu @IdModulo='CB'"), "Falta el parámetro @Opcion para el procedimiento \"cdxGetMenu\".");
    EXPECT_EQ(run("Exec cdxGetMenu @Opcion='A'"), "Falta el parámetro @IdModulo.");
    EXPECT_EQ(run("Exec cdxSetMenu @Opcion='B', @IdTabla='abc'"), "El parámetro @IdTabla debe ser numérico.");
    // A DELETE and a select widened by OR 1=1 both come back as errors. The user count below still
    // being 5 shows that the DELETE did not run.
    EXPECT_FALSE(run("DELETE FROM Usuarios").isEmpty());
    EXPECT_FALSE(run("Select Valor From Parametros Where Parametro='SAP' OR 1=1").isEmpty());
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Usuarios").rows[0][0].toInt(), 5);
}

TEST_P(CompanyDatabase, PlainStatementsAnswerWithTypedValues)
{
    cdb::Result r;
    // GETDATE() comes back as a date-time value, not as text.
    ASSERT_EQ(run("SELECT GETDATE() AS FECHA", &r), "");
    EXPECT_EQ(r.rows[0][0].typeId(), QMetaType::QDateTime);
    // Lower-case names and extra spaces are accepted. The version comes from the build, so the
    // test follows the build's version.
    ASSERT_EQ(run("select   cbver from sysdata", &r), "");
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral(CALDORA_VERSION)); // the build says which
    ASSERT_EQ(run("SELECT * FROM SYSDATA", &r), "");
    EXPECT_EQ(r.rows[0][r.column(u"nomcorp")].toString(), "Distribuidora La Ceiba, S.A.");
    EXPECT_EQ(r.rows[0][r.column(u"ContaFormatoCuentas")].toString(), "#-#-##-###");
    // An Update through GetDate() is accepted, and only the one user it names gets a LastLogin.
    ASSERT_EQ(run("Update Usuarios Set LastLogin=GetDate() Where IdUsuario='demo'", &r), "");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Usuarios WHERE LastLogin IS NOT NULL").rows[0][0].toInt(), 1);
}

// Each company starts with the built-in logo of its initial, so two companies look apart.
TEST(NewCompany, LogoOfItsInitial)
{
    // The expected values follow the initial's place in the alphabet after leading spaces are
    // skipped. D gives 4 and C gives 3, while Ó is counted as O and gives 15. A digit or an empty
    // name gives 1.
    EXPECT_EQ(cdb::logoForCompany("Distribuidora La Ceiba, S.A."), 4);
    EXPECT_EQ(cdb::logoForCompany("Comercial El Roble, S.A."), 3);
    EXPECT_EQ(cdb::logoForCompany(QString::fromUtf8("  Óptica Central")), 15);
    EXPECT_EQ(cdb::logoForCompany("3M de Guatemala"), 1);
    EXPECT_EQ(cdb::logoForCompany(""), 1);
}

TEST(NewCompany, HasOneAdministratorAndNoDemoData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nueva.cbdb");
    cdb::Database::CreateOptions o;
    o.adminPassword = "S3creta!";
    o.companyName = "Nueva, S.A.";
    QString e;
    ASSERT_TRUE(cdb::Database::create(path, o, &e)) << e.toStdString();
    auto db = cdb::Database::open(path, &e);
    ASSERT_TRUE(db);
    cdb::Result r;
    ASSERT_TRUE(db->sql("SELECT IdUsuario, Clave FROM Usuarios", &r, &e));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), "admin");
    // The stored Clave carries a pbkdf2-sha256 prefix and does not contain the clear password.
    // Login still succeeds with it below.
    EXPECT_TRUE(r.rows[0][1].toString().startsWith("pbkdf2-sha256$")); // never the password itself
    EXPECT_FALSE(r.rows[0][1].toString().contains("S3creta!"));
    ASSERT_TRUE(db->execute("Exec cdxGetUsuarios @Opcion='03', @IdUsuario='admin', @Contrasena='S3creta!', @Modulo='CB'", &r, &e));
    // An empty first column from the login option means no error, so the new password works.
    EXPECT_EQ(r.rows[0][0].toString(), "");
    ASSERT_TRUE(db->sql("SELECT COUNT(*) FROM BancosMovimientos", &r, &e));
    EXPECT_EQ(r.rows[0][0].toInt(), 0);
    // Closes the company before the temporary directory is removed at the end of scope.
    cdb::Database::closeAll();
}

// Instantiates the CompanyDatabase TEST_P cases; CompanyFile and NewCompany are plain tests and
// run once.
BOTH_BACKENDS(CompanyDatabase);
