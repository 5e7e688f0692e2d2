/*
 * Tests the frmCat_Conexiones company list that the login's cEmpresas button opens. It covers
 * listing the entries of Caldo.ini, adding, deleting, moving and editing them through
 * frmCat_ConexionesData, and writing the file back only when something changed. The fixture writes
 * two entries, so the list starts with three rows: Distribuidora La Ceiba, Comercial El Roble and
 * Servicios del Norte. Toolbar actions are found by their object names and triggered, and settle
 * lets the windows they open or close take effect. The login's combo is read after closing to see
 * what the login picked up from the file.
 */
#include "support/fixtures.h"

#include "app/fLogin.h"
#include "app/frmCat_Conexiones.h"
#include "app/frmCat_ConexionesData.h"
#include "base/appcontext.h"
#include "widgets/grid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

class Companies : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The last field of each entry shows as the bool in column 6: true for the entry with "1",
        // false for the one with "0".
        writeCompanies({CompanyEntry{"Comercial El Roble, S.A.", "roble.cbdb", "", "", "", "0"},
                        CompanyEntry{"Servicios del Norte", "norte.cbdb", "", "http://ws1", "", "1"}});
        login = new fLogin;
        login->show();
        settle();
        // Opening the list disables the login until the list closes.
        login->cEmpresas->click();
        settle();
        list = static_cast<frmCat_Conexiones*>(findWindow("frmCat_Conexiones"));
        ASSERT_NE(list, nullptr);
    }
    // Triggers the list toolbar action with that object name, then lets its effects settle.
    void key(const char* k) { list->Toolbar1->findChild<QAction*>(k)->trigger(); settle(); }
    frmCat_ConexionesData* detail() { return static_cast<frmCat_ConexionesData*>(findWindow("frmCat_ConexionesData")); }
    // Data rows are numbered from 1 because row 0 is the header.
    QStringList column(int c)
    {
        QStringList l;
        for (int r = 1; r <= list->vsData->dataRows(); ++r)
            l << list->vsData->text(r, c);
        return l;
    }
    // Returns the texts of the login's company combo, which is refilled from the file when the
    // list closes.
    QStringList loginList()
    {
        QStringList l;
        for (int i = 0; i < login->IdConexion->count(); ++i)
            l << login->IdConexion->itemText(i);
        return l;
    }
    QString ini() { return dir.filePath("Caldo.ini"); }
    fLogin* login = nullptr;
    frmCat_Conexiones* list = nullptr;
};

TEST_F(Companies, ListsTheFileAndDisablesTheLogin)
{
    EXPECT_FALSE(login->isEnabled());
    EXPECT_EQ(column(1), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(2), QStringList({"Distribuidora La Ceiba, S.A.", "Comercial El Roble, S.A.", "Servicios del Norte"}));
    EXPECT_TRUE(list->vsData->value(3, 6).toBool());
    EXPECT_FALSE(list->vsData->value(1, 6).toBool());
    // The file is removed first, so exists() can prove that S wrote nothing.
    QFile::remove(ini());
    // A QPointer becomes null if the list is deleted on close, so the final check passes whether
    // the list was deleted or only hidden.
    QPointer<frmCat_Conexiones> alive = list;
    key("S"); // closing without a change writes nothing
    EXPECT_FALSE(QFile::exists(ini()));
    EXPECT_TRUE(login->isEnabled());
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_F(Companies, NewEntryValidatedNumberedAndSaved)
{
    key("N");
    auto* d = detail();
    ASSERT_NE(d, nullptr);
    // A new entry is numbered one past the last row: 3 rows give 4.
    EXPECT_EQ(d->Correlativo->text(), "4");
    EXPECT_FALSE(list->isEnabled());
    // A description of exactly five characters fails, even if they are all blanks. So does a
    // five-character server.
    const struct {
        const char* name;
        const char* server;
        const char* message;
    } cases[] = {{"12345", "servidor", "La descripcion debe ser mayor a 5 caracteres"},
                 {"     ", "servidor", "La descripcion debe ser mayor a 5 caracteres"},
                 {"Nueva Empresa", "srv01", "El servidor debe contener mas de 5 caracteres"}};
    for (const auto& c : cases) {
        messages.clear();
        d->Descripcion->setText(c.name);
        d->Servidor->setText(c.server);
        d->btActualizar->click();
        EXPECT_EQ(messages.texts(), QStringList({c.message})) << c.name;
    }
    d->Descripcion->setText("123456"); // six characters pass
    d->Servidor->setText("nueva.cbdb");
    d->WS1->setText("http://uno");
    d->WebService->setChecked(true);
    d->btActualizar->click();
    settle();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(column(2).last(), "123456");
    // changed() marks edits that are not yet saved. S writes the file only when it is set.
    EXPECT_TRUE(list->changed());
    key("S");
    // Saving writes the entry count to GENERAL and one CONEXIONn section per row. DATABASE gets
    // CaldoraOne, although the form never set it.
    EXPECT_EQ(readIni(ini(), "GENERAL", "CONEXIONES", ""), "4");
    EXPECT_EQ(readIni(ini(), "CONEXION4", "SERVER", ""), "nueva.cbdb");
    EXPECT_EQ(readIni(ini(), "CONEXION4", "WEBSERVICE", ""), "1");
    EXPECT_EQ(readIni(ini(), "CONEXION4", "DATABASE", ""), "CaldoraOne");
    EXPECT_EQ(loginList().size(), 4);
    // After the list closes, the login's selection goes back to the first entry.
    EXPECT_EQ(login->IdConexion->currentIndex(), 0);
}

TEST_F(Companies, DeleteAsksRenumbersAndLeavesOldSectionsBehind)
{
    list->vsData->setCurrentRow(2);
    // messages.answers queues the reply to the confirmation. No leaves the rows and changed()
    // untouched.
    messages.answers = {MsgAnswer::No};
    key("E");
    EXPECT_EQ(column(1).size(), 3);
    EXPECT_EQ(messages.shown[0].text, "Desea eliminar la conexion [Comercial El Roble, S.A.]?");
    EXPECT_EQ(messages.shown[0].title, "Eliminar?");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(list->changed());
    messages.answers = {MsgAnswer::Yes};
    key("E");
    // After the deletion the rest are renumbered from 1, with no gap.
    EXPECT_EQ(column(1), QStringList({"1", "2"}));
    EXPECT_EQ(column(2), QStringList({"Distribuidora La Ceiba, S.A.", "Servicios del Norte"}));
    key("S");
    // Two rows give a count of 2, and Servicios del Norte is written to CONEXION2.
    EXPECT_EQ(readIni(ini(), "GENERAL", "CONEXIONES", ""), "2");
    EXPECT_EQ(readIni(ini(), "CONEXION2", "NOMBRE", ""), "Servicios del Norte");
    EXPECT_EQ(readIni(ini(), "CONEXION3", "NOMBRE", ""), "Servicios del Norte"); // left over, ignored
    EXPECT_EQ(loginList(), QStringList({"Distribuidora La Ceiba, S.A.", "Servicios del Norte"}));
}

TEST_F(Companies, MovesChangePriorityButNotPastTheEnds)
{
    list->vsData->setCurrentRow(1);
    // U on the first row and B on the last row do nothing and do not mark the list as changed.
    key("U");
    EXPECT_FALSE(list->changed());
    list->vsData->setCurrentRow(3);
    key("B");
    EXPECT_FALSE(list->changed());
    // U from row 3 swaps rows 2 and 3. The cursor follows the moved entry, and column 1 keeps
    // showing the positions 1 to 3.
    key("U");
    EXPECT_TRUE(list->changed());
    EXPECT_EQ(list->vsData->currentRow(), 2);
    EXPECT_EQ(column(1), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(2), QStringList({"Distribuidora La Ceiba, S.A.", "Servicios del Norte", "Comercial El Roble, S.A."}));

    key("M"); // change the moved entry
    auto* d = detail();
    ASSERT_NE(d, nullptr);
    // The editor shows the entry's new position and the web-service flag it was written with.
    EXPECT_EQ(d->Correlativo->text(), "2");
    EXPECT_TRUE(d->WebService->isChecked());
    d->WebService->setChecked(false);
    d->btActualizar->click();
    settle();
    key("S");
    EXPECT_EQ(loginList(), QStringList({"Distribuidora La Ceiba, S.A.", "Servicios del Norte", "Comercial El Roble, S.A."}));
    EXPECT_EQ(readIni(ini(), "CONEXION2", "WEBSERVICE", ""), "0");
    // Unchecking WebService keeps the entry's WS1 address as it was.
    EXPECT_EQ(readIni(ini(), "CONEXION2", "WS1", ""), "http://ws1");
}
