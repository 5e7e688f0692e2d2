// Texts no field can hold are refused in Spanish before the database sees them, the same on both
// back-ends, and a refusal never repeats a huge value whole.
#include "support/fixtures.h"

#include "companydb/database.h"

class BadInput : public CompanyDbTest {
protected:
    // The call's failure text, or its status row's Error, or "" when it was taken.
    QString outcome(const QString& text)
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::Result r;
        if (!d->execute(text, &r, &e))
            return e;
        return r.column(u"Error") >= 0 && !r.rows.empty() ? r.first(u"Error").toString() : QString();
    }
};

TEST_P(BadInput, RefusedInSpanishBeforeTheDatabaseSeesThem)
{
    const QString longSearch(50000, u'a');
    const QString user21(21, u'u');
    const QString huge(10 * 1024 * 1024, u'x');
    const QString first60 = QString(60, u'x') + QStringLiteral("…");
    const struct {
        QString text;
        QString refusal;
    } cases[] = {
        {"Exec cdxGetMenu @Opcion='C', @IdModulo='CB', @Consulta='" + longSearch + "'",
         "El texto a buscar es demasiado largo: se admiten hasta 200 caracteres."},
        {"Exec cdxGetBancosMovimientos @Opcion='09', @Numero=0, @Nombre='" + longSearch + "', @IdTipoTransaccion=0",
         "El texto de @Nombre es demasiado largo: se admiten hasta 100 caracteres y tiene 50000 (\"" + QString(60, u'a') + "…\")."},
        {"Exec cdxGetUsuarios @Opcion='03', @IdUsuario='de" + QString(QChar(0)) + "mo', @Contrasena='demo', @Modulo='CB'",
         "El texto de @IdUsuario contiene un carácter nulo, que no se admite."},
        {"Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='NUE', @Banco='Nuevo" + QString(QChar(0)) + "', @IdUsuario='demo'",
         "El texto de @Banco contiene un carácter nulo, que no se admite."},
        {"Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='NUE', @Banco='Nuevo', @IdUsuario='" + user21 + "'",
         "El texto de @IdUsuario es demasiado largo: se admiten hasta 20 caracteres y tiene 21 (\"" + user21 + "\")."},
        // a reading call only finds no such user
        {"Exec cdxGetUsuarios @Opcion='03', @IdUsuario='" + user21 + "', @Contrasena='demo', @Modulo='CB'",
         "El usuario o la contraseña no son correctos."},
        {"Update Usuarios Set LastLogin = GetDate() Where IdUsuario = 'de" + QString(QChar(0)) + "mo'",
         "El texto de @IdUsuario contiene un carácter nulo, que no se admite."},
        {"Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='NUE', @Banco='" + huge + "', @IdUsuario='demo'",
         "El texto de @Banco es demasiado largo: se admiten hasta 50 caracteres y tiene 10485760 (\"" + first60 + "\")."},
        {"Exec " + huge.left(100000) + " @Opcion='01'",
         "El procedimiento \"" + first60 + "\" no existe en la base de datos de la empresa."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.text), c.refusal) << c.text.left(120).toStdString();
    // nothing was written
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Bancos WHERE IdBanco = 'NUE'").rows[0][0].toInt(), 0);
    // texts that fit are taken as before
    EXPECT_EQ(outcome("Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='NUE', @Banco='" + QString(50, u'b') + "', @IdUsuario='demo'"), "");
}

BOTH_BACKENDS(BadInput);
