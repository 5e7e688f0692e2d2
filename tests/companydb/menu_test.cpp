#include "support/fixtures.h"

static QStringList codes(const cdb::Result& r)
{
    QStringList l;
    for (const auto& row : r.rows)
        l << row[r.column(u"IdMenu")].toString();
    return l;
}

class MenuProcedures : public CompanyTest {};

TEST_F(MenuProcedures, GroupsOptionsAndFavourites)
{
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'A', @IdModulo = 'CB'")), QStringList({"BC", "BM", "BR", "BA"}));
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BC', @IdUsuario='demo', @IdModulo = 'CB'")),
              QStringList({"BC00", "BC01", "BC02", "BC03"}));
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BC', @IdUsuario='mlopez', @IdModulo = 'CB'")), QStringList({"BC02"}));
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='demo', @IdModulo = 'CB'")), QStringList({"BM04", "BR00"}));

    // adding goes by the option's id; the favourites list hands out the favourite's own id to remove it
    const cdb::Result bc = db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'BC', @IdUsuario='mlopez', @IdModulo = 'CB'");
    const QString option = bc.rows[0][0].toString();
    db("Exec cdxSetMenu @Opcion='A', @IdUsuario='mlopez', @IdTabla=" + option);
    db("Exec cdxSetMenu @Opcion='A', @IdUsuario='mlopez', @IdTabla=" + option); // twice is once
    const cdb::Result fav = db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='mlopez', @IdModulo = 'CB'");
    ASSERT_EQ(codes(fav), QStringList({"BC02"}));
    db("Exec cdxSetMenu @Opcion='B', @IdTabla=" + fav.rows[0][0].toString());
    EXPECT_TRUE(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='mlopez', @IdModulo = 'CB'").rows.empty());
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'B', @IdPadre = 'FV', @IdUsuario='demo', @IdModulo = 'CB'")).size(), 2);
}

TEST_F(MenuProcedures, SearchFindsOptionsOfTheModuleByName)
{
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'C', @Consulta = 'CUENTA', @IdModulo = 'CB'")), QStringList({"BC00", "BM08", "BR00"}));
    EXPECT_TRUE(db("Exec cdxGetMenu @Opcion = 'C', @Consulta = '%', @IdModulo = 'CB'").rows.empty());
    EXPECT_TRUE(db("Exec cdxGetMenu @Opcion = 'C', @Consulta = 'cuenta', @IdModulo = 'CV'").rows.empty());
    EXPECT_EQ(codes(db("Exec cdxGetMenu @Opcion = 'C', @Consulta = '', @IdModulo = 'CB'")).size(), 14);
}
