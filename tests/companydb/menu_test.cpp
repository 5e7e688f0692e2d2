/*
 * Runs the menu procedures through command texts and checks their results: the groups of a module,
 * the options under a group as each user sees them, each user's favourites, adding and removing a
 * favourite, and searching options by name. Results are compared by their IdMenu codes, in the
 * order the procedure returns them.
 */
#include "support/fixtures.h"

// Collects each row's IdMenu in result order, so a comparison checks both which options came back
// and their order.
static QStringList codes(const cdb::Result& r)
{
    QStringList l;
    for (const auto& row : r.rows)
        l << row[r.column(u"IdMenu")].toString();
    return l;
}

class MenuProcedures : public CompanyDbTest {};

TEST_P(MenuProcedures, GroupsOptionsAndFavourites)
{
    // The expected order is the order the procedure returns; it is not alphabetical.
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'A', @IdModulo = 'CB'")), QStringList({"BC", "BM", "BR", "BA"}));
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BC', @IdUsuario='demo', @IdModulo = 'CB'")),
              QStringList({"BC00", "BC01", "BC02", "BC03"}));
    // Under the same group mlopez gets only BC02 while demo gets all four, so what option B
    // returns depends on the user.
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BC', @IdUsuario='mlopez', @IdModulo = 'CB'")), QStringList({"BC02"}));
    // With FV as the parent, option B returns the user's favourites, which may come from several
    // groups.
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='demo', @IdModulo = 'CB'")), QStringList({"BM04", "BR00"}));

    // adding goes by the option's id; the favourites list hands out the favourite's own id to remove it
    const cdb::Result bc = db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BC', @IdUsuario='mlopez', @IdModulo = 'CB'");
    // The first column holds the option's id, not its IdMenu code, and that id is what cdxSetMenu
    // option A takes.
    const QString option = bc.rows[0][0].toString();
    db("Exec cdxSetMenu @Opcion='A', @IdUsuario='mlopez', @IdTabla=" + option);
    db("Exec cdxSetMenu @Opcion='A', @IdUsuario='mlopez', @IdTabla=" + option); // twice is once
    const cdb::Result fav = db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='mlopez', @IdModulo = 'CB'");
    // ASSERT rather than EXPECT, because the next line reads rows[0].
    ASSERT_EQ(codes(fav), QStringList({"BC02"}));
    db("Exec cdxSetMenu @Opcion='B', @IdTabla=" + fav.rows[0][0].toString() + ", @IdUsuario='mlopez'");
    EXPECT_TRUE(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='mlopez', @IdModulo = 'CB'").rows.empty());
    // demo's two favourites are still there after mlopez removed his.
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='demo', @IdModulo = 'CB'")).size(), 2);
}

// A user removes only his own favourites, and a favourite's key is never an option's id: neither
// demo's favourite keys nor the option ids a search hands out remove anything of demo's for mlopez.
TEST_P(MenuProcedures, NobodyRemovesAnotherUsersFavourite)
{
    const cdb::Result demo = db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='demo', @IdModulo = 'CB'");
    // rows[0] is read below, so this search must find at least one option.
    const cdb::Result found = db("Exec cdxGetMenu @Opcion = 'C', @Consulta = 'Estado', @IdModulo = 'CB'");
    QStringList keys, options;
    for (const auto& row : demo.rows)
        keys << row[0].toString();
    // Every option id in the Menu table, to show that no favourite key equals one.
    for (const auto& row : sql("SELECT IdTabla FROM Menu").rows)
        options << row[0].toString();
    for (const QString& k : keys)
        EXPECT_FALSE(options.contains(k)) << k.toStdString();
    for (const QString& id : keys + QStringList{found.rows[0][0].toString()})
        db("Exec cdxSetMenu @Opcion='B', @IdTabla=" + id + ", @IdUsuario='mlopez'");
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='demo', @IdModulo = 'CB'")), QStringList({"BM04", "BR00"}));
    db("Exec cdxSetMenu @Opcion='B', @IdTabla=" + keys[0] + ", @IdUsuario='DEMO'"); // the owner, in any case
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='demo', @IdModulo = 'CB'")), QStringList({"BR00"}));
}

TEST_P(MenuProcedures, SearchFindsOptionsOfTheModuleByName)
{
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'C', @Consulta = 'CUENTA', @IdModulo = 'CB'")), QStringList({"BC00", "BM08", "BR00"}));
    // A lone '%' finds nothing while an empty text finds all 14, so the search text does not act
    // as a wildcard.
    EXPECT_TRUE(db("Exec cdxGetMenu @Opcion = 'C', @Consulta = '%', @IdModulo = 'CB'").rows.empty());
    // The same text finds nothing in module CV, so the search only covers the module it is given.
    EXPECT_TRUE(db("Exec cdxGetMenu @Opcion = 'C', @Consulta = 'cuenta', @IdModulo = 'CV'").rows.empty());
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'C', @Consulta = '', @IdModulo = 'CB'")).size(), 14);
}

BOTH_BACKENDS(MenuProcedures);
