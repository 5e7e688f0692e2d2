// The command layer opens an embedded company for the user who logged in, so the company database
// holds that user to the menu options he was given and to his own name.
#include "support/fixtures.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"

class SessionUser : public CompanyDbTest {};

TEST_P(SessionUser, TheCompanyActsForTheUserWhoLoggedIn)
{
    const QString newBank = "Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='%1', @Banco='Banco %1', @IdUsuario='%2'";
    struct Case {
        QString user, bank, named, answer;
    };
    const std::vector<Case> cases = {
        {"mlopez", "MLO", "mlopez", "El usuario \"mlopez\" no tiene acceso a \"Bancos y Cuentas\" (BC00)."},
        {"demo", "DEM", "admin", "La sesión es del usuario \"demo\"; no se puede grabar a nombre de \"admin\"."},
        {"demo", "DEM", "demo", ""},
        {"mlopez", "MLP", "mlopez", "El usuario \"mlopez\" no tiene acceso a \"Bancos y Cuentas\" (BC00)."}, // after demo's connection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.user + " " + c.bank).toStdString());
        appContext().userId = c.user;
        const RecordSet rs = DbCommand::run(newBank.arg(c.bank, c.named));
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs.text(u"Error"), c.answer);
    }
    const cdb::Result banks = sql("SELECT IdBanco, IdUsuarioCrea FROM Bancos WHERE IdBanco IN ('MLO', 'DEM', 'MLP') ORDER BY IdBanco");
    ASSERT_EQ(banks.rows.size(), 1u);
    EXPECT_EQ(banks.rows.front()[1].toString(), "demo");
    // straight on the database, without the program's user, nothing is held back
    EXPECT_EQ(statusOf(db(newBank.arg("MLO", "mlopez"))), "");
}

BOTH_BACKENDS(SessionUser);
