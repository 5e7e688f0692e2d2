// Check-number ranges of an account.
#include "support/screens.h"

#include "catalogs/frmCat_BancosCuentasCorrelativosCon.h"
#include "catalogs/frmCat_BancosCuentasCorrelativosData.h"
#include "widgets/combo.h"

#include <QLabel>
#include <QRadioButton>

class Ranges : public CompanyTest {
protected:
    // Created for account id "1" and its number. The id is what the queries send as @IdTabla and
    // the saves as @IdBancoCuenta.
    frmCat_BancosCuentasCorrelativosCon* list = nullptr;
    void SetUp() override
    {
        CompanyTest::SetUp();
        list = new frmCat_BancosCuentasCorrelativosCon("1", "001-123456-7");
        openChild(nullptr, list);
        settle();
    }
    frmCat_BancosCuentasCorrelativosData* editor()
    {
        return static_cast<frmCat_BancosCuentasCorrelativosData*>(findWindow("frmCat_BancosCuentasCorrelativosData"));
    }
};

TEST_F(Ranges, ListShowsTheRangesOfTheAccount)
{
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='05', @IdTabla=1"}));
    auto* grid = child<DataGrid>(list, "vsData");
    ASSERT_EQ(grid->dataRows(), 2);
    // Column 1 is hidden. The first and last numbers of a range are in columns 3 and 4, its format
    // in 6 and its state in 7.
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->text(1, 2), "Chequera Q 2025 (agotada)");
    EXPECT_EQ(grid->text(2, 3), "1001");
    EXPECT_EQ(grid->text(2, 4), "2000");
    EXPECT_EQ(grid->text(2, 6), "1");
    EXPECT_EQ(grid->text(2, 7), "A");
    EXPECT_EQ(toolbarOf(list).size(), 4);
}

TEST_F(Ranges, EditorChecksNumbersThenDescription)
{
    struct Row {
        const char* first;
        const char* last;
        const char* current;
        const char* description;
        const char* message; // "" = sent
    };
    // Number checks come before the description, so rows with an empty description still get a
    // number message. An empty number is treated as zero. The last number must be strictly above
    // the first, so 3000 to 3000 is refused. The current number may equal either end: 4000 in 3000
    // to 4000 reaches the description check, and 6000 in 5000 to 6000 is accepted.
    const std::vector<Row> rows = {
        {"3001", "4000", "", "Nueva", "Los campos de correlativos no pueden contener valor cero"},
        {"", "4000", "5000", "", "Los campos de correlativos no pueden contener valor cero"},
        {"1001", "1000", "1000", "", "El correlativo Final debe ser mayor al inicial"},
        {"3000", "3000", "3000", "Nueva", "El correlativo Final debe ser mayor al inicial"},
        {"900", "1000", "1001", "", "El correlativo actual debe estar dentro del rango del inicial y el final"},
        {"3000", "4000", "2999", "Nueva", "El correlativo actual debe estar dentro del rango del inicial y el final"},
        {"3000", "4000", "4000", "  ", "La descripcion es un campo obligatorio"},
        {"3000", "4000", "3000", "Nueva", ""},
        {"5000", "6000", "6000", "Otra", ""},
    };
    const QStringList saves = runSaveTable(
        rows,
        [&] {
            press(list, "N");
            // The new-range editor shows the account number the list was created with.
            EXPECT_EQ(editor()->Cuenta->text(), "001-123456-7");
            return editor();
        },
        [](QWidget* e, const Row& r) {
            typeInto(e, "Inicial", r.first);
            typeInto(e, "Final", r.last);
            typeInto(e, "Actual", r.current);
            typeInto(e, "Descripcion", r.description);
        },
        "Exec cdxSetBancosCatalogo");
    // Two rows are accepted and each adds a range, so the grid goes from two rows to four.
    EXPECT_EQ(saves.size(), 2);
    EXPECT_EQ(child<DataGrid>(list, "vsData")->dataRows(), 4);
}

TEST_F(Ranges, NewRangeWithoutFormatOrStateIsSentAsZeroAndInactive)
{
    press(list, "N");
    auto* e = editor();
    // Neither state button is checked at first. Saved this way, the range goes out with state 'I'
    // and format 0.
    EXPECT_FALSE(e->oActivo->isChecked());
    EXPECT_FALSE(e->oInactivo->isChecked());
    EXPECT_EQ(e->IdFormato->count(), 7); // formats 1 to 6 and the sample check's 14
    typeInto(e, "Descripcion", "Chequera de O'Brien");
    typeInto(e, "Inicial", "3001");
    typeInto(e, "Final", "4000");
    typeInto(e, "Actual", "3001");
    takeCommands();
    clickSave(e);
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // Numbers are sent unquoted and the description with its apostrophe doubled. The list is read
    // again after the save.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosCatalogo @Opcion='05',@IdBancoCuenta=1,@Descripcion='Chequera de O''Brien',"
                                           "@Inicial=3001,@Final=4000,@Actual=3001,@IdFormato=0,@Estado='I',@IdUsuario='demo'",
                                           "Exec cdxGetBancosCatalogo @Opcion='05', @IdTabla=1"}));
    EXPECT_EQ(sql("SELECT Descripcion, Estado FROM BancosCorrelativos WHERE Inicial = 3001").rows,
              std::vector<QVariantList>({{"Chequera de O'Brien", "I"}}));
}

TEST_F(Ranges, OverlapRefusalKeepsTheEditorOpen)
{
    press(list, "N");
    auto* e = editor();
    typeInto(e, "Descripcion", "Traslapada");
    typeInto(e, "Inicial", "1500");
    typeInto(e, "Final", "2500");
    typeInto(e, "Actual", "1500");
    e->oActivo->setChecked(true);
    // The database refuses a range that overlaps another of the same account. Its message names
    // both ranges, and the editor keeps what was typed.
    clickSave(e);
    EXPECT_EQ(messages.texts(),
              QStringList({"El rango 1500 - 2500 se traslapa con el correlativo \"Chequera Q 2026\" (1001 - 2000) de la misma cuenta."}));
    EXPECT_EQ(editor(), e);
    EXPECT_EQ(e->Inicial->text(), "1500");
}

TEST_F(Ranges, ModifyReadsTheRangeAndSavesItsKey)
{
    auto* grid = child<DataGrid>(list, "vsData");
    grid->setCurrentRow(2);
    takeCommands();
    press(list, "M");
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    // Opening to modify sends an option 12 read before reading the range itself with option 06.
    // The format combo then selects the stored format by its key.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='12'", "Exec cdxGetBancosCatalogo @Opcion='06', @IdTabla=1"}));
    EXPECT_EQ(e->Descripcion->text(), "Chequera Q 2026");
    EXPECT_EQ(e->Inicial->text(), "1001");
    EXPECT_EQ(e->IdFormato->tag(), "1");
    EXPECT_EQ(e->IdFormato->currentText(), "Cheque Banco Industrial del Norte");
    EXPECT_TRUE(e->oActivo->isChecked());
    EXPECT_EQ(child<QLabel>(e, "IdUsuarioCrea")->text(), "admin");
    // The current number is taken from the editor and expected back unchanged, since the test does
    // not set it.
    const QString current = e->Actual->text();
    e->oInactivo->setChecked(true);
    clickSave(e);
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosCatalogo"),
              QStringList({"Exec cdxSetBancosCatalogo @Opcion='06',@IdTabla=1,@IdBancoCuenta=1,@Descripcion='Chequera Q 2026',"
                           "@Inicial=1001,@Final=2000,@Actual=" + current + ",@IdFormato=1,@Estado='I',@IdUsuario='demo'"}));
    EXPECT_EQ(grid->text(2, 7), "I");
}

TEST_F(Ranges, NumberFieldsTakeDigitsOnly)
{
    press(list, "N");
    auto* e = editor();
    // Letters, dot, minus and comma are dropped as they are typed, leaving the digits "1234".
    QTest::keyClicks(e->Inicial, "1a.2-3,4");
    EXPECT_EQ(e->Inicial->text(), "1234");
}
