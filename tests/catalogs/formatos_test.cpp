// Check print formats: the list, the editor with its grid of item positions, its saves, and the
// sample check it prints.
#include "support/screens.h"

#include "catalogs/frmCat_BancosFormatosChCon.h"
#include "catalogs/frmCat_BancosFormatosChData.h"
#include "base/appcontext.h"
#include "widgets/auditblock.h"
#include "base/formats.h"
#include "companydb/database.h"
#include "platform/report/reportpreview.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

class Formats : public CompanyTest {
protected:
    // A QPointer, so a deleted list window reads as null rather than as a dangling pointer.
    QPointer<frmCat_BancosFormatosChCon> list;
    void SetUp() override
    {
        CompanyTest::SetUp();
        // Opening the list sends its read, so every test starts with that command still waiting in
        // takeCommands().
        list = new frmCat_BancosFormatosChCon;
        openChild(nullptr, list);
        settle();
    }
    // Null when no editor window is open; the list tests rely on this to prove that a key opened
    // nothing.
    frmCat_BancosFormatosChData* editor() { return static_cast<frmCat_BancosFormatosChData*>(findWindow("frmCat_BancosFormatosChData")); }
    frmCat_BancosFormatosChData* openFormat(int row)
    {
        selectRow(list, row);
        press(list, "M");
        return editor();
    }
    // Types into a cell of the item grid as the user does: the grid takes the text and says so.
    static void editCell(DataGrid* grid, int row, int column, const QString& text)
    {
        // Rows here are 1-based like DataGrid::text(), so row 1 is model row 0; columns are passed
        // through unchanged, as index(0, 3) in the Enter/Esc test pairs with text(1, 3).
        grid->model()->setData(grid->model()->index(row - 1, column), text, Qt::EditRole);
        settle();
    }
    // Keeps only the item-row saves (option 09 of the set procedure) from a batch of sent
    // commands, so the header save, the date query and any reads do not count.
    QStringList itemCalls(const QStringList& sent) { return sentTo(sent, "Exec cdxSetBancosCatalogo @Opcion='09'"); }
};

TEST_F(Formats, ListShowsTheFormatsAndItsToolsDoWhatTheySay)
{
    // Opening the list sends exactly one command: the option-10 read of every format.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='10'"}));
    EXPECT_EQ(list->windowTitle(), "Formatos de Impresion para Cheques");
    auto* grid = child<DataGrid>(list, "vsData");
    // The demo holds seven formats, and row 7 is code 14, so the codes are not consecutive.
    ASSERT_EQ(grid->dataRows(), 7);
    EXPECT_EQ(grid->text(1, 1), "1");
    EXPECT_EQ(grid->text(1, 2), "Cheque Banco Industrial del Norte");
    EXPECT_EQ(grid->text(7, 1), "14");
    EXPECT_EQ(toolbarOf(list), QStringList({"Nuevo|N|Agregar Registro", "Modificar|M|Modificar Registro", "Eliminar|E|Eliminar Registro",
                                            "Salir|S|Menu Principal"}));
    selectRow(list, 1);
    press(list, "E"); // formats are not deleted
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_EQ(findWindow("frmCat_BancosFormatosChData"), nullptr);

    // "Modificar" on an empty list does nothing
    sql("DELETE FROM BancosFormatosDet");
    sql("DELETE FROM BancosFormatos");
    list->GetFormatosBancos();
    EXPECT_EQ(grid->dataRows(), 0);
    press(list, "M");
    EXPECT_EQ(findWindow("frmCat_BancosFormatosChData"), nullptr);
}

TEST_F(Formats, EditorReadsTheFormatOnceAndSavesHeaderAndItems)
{
    takeCommands();
    auto* e = openFormat(1);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(appContext().isNewRecord);
    // Opening an existing format sends two reads, items (09) first and then the header with its
    // audit data (08), and nothing more while the editor stays open.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='09', @IdFormato=1",
                                           "Exec cdxGetBancosCatalogo @Opcion='08', @IdUsuario='demo', @IdFormato=1"}));
    EXPECT_EQ(e->IdFormato->text(), "1");
    EXPECT_TRUE(e->IdFormato->isReadOnly()); // the code is never typed over
    EXPECT_EQ(e->Descripcion->text(), "Cheque Banco Industrial del Norte");
    EXPECT_EQ(e->Largo->text(), "7.00");
    EXPECT_EQ(e->audit->IdUsuarioCrea->text(), "admin");
    auto* grid = e->vsData;
    ASSERT_EQ(grid->dataRows(), 6);
    // The hidden column 1 still holds the item's parameter code, read back through value(); it
    // becomes @IdParametro in each item save.
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->value(1, 1).toLongLong(), 1);
    EXPECT_EQ(grid->text(1, 2), "Lugar y Fecha");
    // Stored values keep their own form ("6.2"); the five-decimal form appears only after a cell
    // is typed into.
    EXPECT_EQ(grid->text(2, 3), "6.2");
    EXPECT_EQ(grid->text(3, 4), "1.9");
    EXPECT_EQ(grid->text(3, 5), "9");
    EXPECT_EQ(grid->model()->flags(grid->model()->index(0, 2)) & Qt::ItemIsEditable, 0); // only X, Y and size take typing
    EXPECT_NE(grid->model()->flags(grid->model()->index(0, 3)) & Qt::ItemIsEditable, 0);
    EXPECT_EQ(child<QLabel>(e, "lblInstrucciones")->text(), QString::fromUtf8("Instrucciones: Ingrese los Valores de X, Y y Tamaño  Utilizando valores numericos."));

    // typed cells: a number with five decimals, anything else 0
    editCell(grid, 1, 5, "12");
    editCell(grid, 2, 3, "abc");
    // The thousands separator is accepted, and the value keeps it on screen as "1,234.50000".
    editCell(grid, 3, 4, "1,234.5");
    EXPECT_EQ(grid->text(1, 5), "12.00000");
    EXPECT_EQ(grid->text(2, 3), "0.00000");
    EXPECT_EQ(grid->text(3, 4), "1,234.50000");

    // a message box closing over the editor does not read the format again and lose what was typed
    e->Descripcion->setText("Cheque Banco Industrial (carta)");
    takeCommands();
    // activate() stands in for the editor regaining activation, as it does when a message box
    // closes over it.
    e->activate();
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_EQ(e->Descripcion->text(), "Cheque Banco Industrial (carta)");

    e->Largo->setText("7.5");
    // This overwrites the 1,234.5 typed above, so item 3 is saved with Y=1.875. Item 2 goes out
    // with X=0 from "abc", and item 1 with F=12: typed cells are sent without trailing zeros.
    editCell(grid, 3, 4, "1.875");
    clickSave(e);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const QStringList sent = takeCommands();
    // Eight commands: the header update, the server date query, then one save per item row in grid
    // order.
    ASSERT_EQ(sent.size(), 8);
    EXPECT_EQ(sent[0], "Exec cdxSetBancosCatalogo @Opcion='08',@IdFormato=1,@Descripcion='Cheque Banco Industrial (carta)',@IdUsuario='demo',@Largo=7.5");
    EXPECT_EQ(sent[1], "SELECT GETDATE() AS FECHA");
    EXPECT_EQ(itemCalls(sent), QStringList({"Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=1,@X=1,@Y=1,@F=12,@IdUsuario='demo'",
                                            "Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=2,@X=0,@Y=1,@F=10,@IdUsuario='demo'",
                                            "Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=3,@X=1,@Y=1.875,@F=9,@IdUsuario='demo'",
                                            "Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=4,@X=1,@Y=1.5,@F=10,@IdUsuario='demo'",
                                            "Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=5,@X=2,@Y=0.3,@F=8,@IdUsuario='demo'",
                                            "Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=1,@IdParametro=6,@X=6.2,@Y=0.3,@F=10,@IdUsuario='demo'"}));
    EXPECT_TRUE(e->isVisible()); // the editor stays open
    EXPECT_EQ(e->audit->IdUsuarioModifica->text(), "demo");
    EXPECT_FALSE(e->audit->FechaModifica->text().isEmpty());
    // Largo was typed as "7.5" and stored as the number 7.5.
    EXPECT_EQ(sql("SELECT Descripcion, Largo FROM BancosFormatos WHERE IdFormato = 1").rows,
              std::vector<QVariantList>({{"Cheque Banco Industrial (carta)", 7.5}}));
    EXPECT_EQ(sql("SELECT X, Y, F FROM BancosFormatosDet WHERE IdFormato = 1 AND IdParametro IN (1, 2, 3) ORDER BY IdParametro").rows,
              std::vector<QVariantList>({{1.0, 1.0, 12.0}, {0.0, 1.0, 10.0}, {1.0, 1.875, 9.0}}));

    // closing after a save refills the list
    e->btRegresar->click();
    settle();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='10'"}));
    EXPECT_EQ(child<DataGrid>(list, "vsData")->text(1, 2), "Cheque Banco Industrial (carta)");
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(Formats, EditorRefusesWithoutSendingAndShowsRefusedItems)
{
    struct Row {
        const char* description;
        const char* length;
        const char* message;
    };
    // An empty length and a non-numeric one both give the "cannot be zero" message; only a
    // negative value gets "must be greater than zero".
    const std::vector<Row> rows = {
        {" abc ", "7", "La descripcion es un campo obligatorio"},
        {"Formato nuevo", "", "El largo del formato no puede ser cero"},
        {"Formato nuevo", "siete", "El largo del formato no puede ser cero"},
        {"Formato nuevo", "-3.5", "El largo del formato debe ser mayor que cero"},
    };
    // Each row opens a new editor with "N", types both fields and saves; the last argument is the
    // command prefix checked for these refused saves.
    runSaveTable(
        rows,
        [&] {
            press(list, "N");
            return editor();
        },
        [](QWidget* e, const Row& r) {
            typeInto(e, "Descripcion", r.description);
            typeInto(e, "Largo", r.length);
        },
        "Exec cdx");

    // the server's refusals of item rows are shown, and every other row is still saved
    auto* e = openFormat(2);
    // Item 1 gets a negative X and item 4 a negative size; item 6 gets a valid size of 14.
    editCell(e->vsData, 1, 3, "-1");
    editCell(e->vsData, 4, 5, "-2");
    editCell(e->vsData, 6, 5, "14");
    messages.clear();
    takeCommands();
    clickSave(e);
    // All six item rows are sent even though two are refused; the refusals are joined into one
    // message in row order, and item 6's 14 reaches the table.
    EXPECT_EQ(itemCalls(takeCommands()).size(), 6);
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("Los valores de X, Y y Tamaño de \"Lugar y Fecha\" no pueden ser negativos.\n"
                                                               "Los valores de X, Y y Tamaño de \"A Nombre de\" no pueden ser negativos.")}));
    EXPECT_EQ(sql("SELECT F FROM BancosFormatosDet WHERE IdFormato = 2 AND IdParametro = 6").rows[0][0], 14.0);
}

TEST_F(Formats, ANewFormatBecomesAChangeAfterItsFirstSave)
{
    press(list, "N");
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(appContext().isNewRecord);
    EXPECT_EQ(e->vsData->dataRows(), 0);
    EXPECT_TRUE(e->IdFormato->text().isEmpty());
    typeInto(e, "Descripcion", "Cheque de O'Higgins");
    typeInto(e, "Largo", "1,0"); // read without the separator: 10
    takeCommands();
    clickSave(e);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // The quote in the description is doubled (O''Higgins). The insert (option 07) carries no
    // code; the header read that follows uses the new code 15, one past the demo's highest, 14.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosCatalogo @Opcion='07',@Descripcion='Cheque de O''Higgins',@IdUsuario='demo',@Largo=10",
                                           "SELECT GETDATE() AS FECHA",
                                           "Exec cdxGetBancosCatalogo @Opcion='08', @IdUsuario='demo', @IdFormato=15"}));
    // After the first save the editor holds the new code and is no longer a new record, so the
    // next save is an update (option 08).
    EXPECT_EQ(e->IdFormato->text(), "15");
    EXPECT_FALSE(appContext().isNewRecord);
    EXPECT_EQ(e->audit->IdUsuarioCrea->text(), "demo");
    EXPECT_FALSE(e->audit->FechaCrea->text().isEmpty());
    ASSERT_EQ(e->vsData->dataRows(), 6);
    EXPECT_EQ(e->vsData->text(6, 2), QString::fromUtf8("Número de Cheque"));

    // the second save changes it, with its items
    editCell(e->vsData, 6, 3, "6.5");
    clickSave(e);
    const QStringList sent = takeCommands();
    EXPECT_EQ(sent.value(0), "Exec cdxSetBancosCatalogo @Opcion='08',@IdFormato=15,@Descripcion='Cheque de O''Higgins',@IdUsuario='demo',@Largo=10");
    EXPECT_EQ(itemCalls(sent).size(), 6);
    // Only X was typed for item 6; its untouched Y and size go out as 0.
    EXPECT_EQ(itemCalls(sent).value(5), "Exec cdxSetBancosCatalogo @Opcion='09',@IdFormato=15,@IdParametro=6,@X=6.5,@Y=0,@F=0,@IdUsuario='demo'");
    e->close();
    settle();
    // close() after a save also refills the list: the demo's seven formats plus the new one.
    EXPECT_EQ(child<DataGrid>(list, "vsData")->dataRows(), 8);
}

TEST_F(Formats, ImprimirSavesTheItemsAndPrintsTheSampleWithTheFormatOnScreen)
{
    auto* e = openFormat(7); // format 14
    ASSERT_EQ(e->IdFormato->text(), "14");
    e->Descripcion->setText("Cambio sin grabar");
    editCell(e->vsData, 1, 4, "1.25");
    takeCommands();
    e->cImprimir->click();
    settle();
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const QStringList sent = takeCommands();
    EXPECT_EQ(itemCalls(sent).size(), 6);
    EXPECT_TRUE(sentTo(sent, "Exec cdxSetBancosCatalogo @Opcion='08'").isEmpty()); // the header is not saved
    // the sample reads the format's items and no movement
    EXPECT_EQ(sent.mid(6), QStringList({"Exec cdxGetBancosCatalogo @Opcion='08', @IdUsuario='demo', @IdFormato=14",
                                        "Exec cdxGetBancosCatalogo @Opcion='09', @IdFormato=14",
                                        "Exec cdxGetBancosMovimientos @Opcion='28', @IdTabla=14"}));
    QWidget* preview = findWindow("arChequeVoucher");
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(e->isEnabled()); // the editor waits for the preview
    EXPECT_EQ(e->Descripcion->text(), "Cambio sin grabar");
    EXPECT_EQ(e->vsData->text(1, 4), "1.25"); // as stored
    preview->close();
    settle();
    EXPECT_TRUE(e->isEnabled());
    // closing after only "Imprimir" does not refill the list
    takeCommands();
    e->close();
    settle();
    EXPECT_TRUE(takeCommands().isEmpty());

    // a new format not yet saved prints the sample as the layout stands, saving nothing
    press(list, "N");
    takeCommands();
    editor()->cImprimir->click();
    settle();
    EXPECT_TRUE(takeCommands().isEmpty());
    ASSERT_NE(findWindow("arChequeVoucher"), nullptr);
    findWindow("arChequeVoucher")->close();
    settle();

    // the sample is no movement of the company: with the demo's check 63534 gone it prints just the same
    for (const char* table : {"BancosMovimientosDiario", "BancosConciliacionesDet"})
        sql(QStringLiteral("DELETE FROM %1 WHERE IdMovimiento = 63534").arg(QLatin1String(table)));
    sql("DELETE FROM BancosMovimientos WHERE IdTabla = 63534");
    messages.clear();
    editor()->cImprimir->click();
    settle();
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    ASSERT_NE(findWindow("arChequeVoucher"), nullptr);
    findWindow("arChequeVoucher")->close();
    settle();
    EXPECT_TRUE(editor()->isEnabled());
}

// A company made without the demo has no movements at all: its first format is created, placed
// and printed as a sample like any other.
class FormatsOfANewCompany : public Formats {
protected:
    // Calls CompanyTest::SetUp() rather than Formats::SetUp(), so no list is opened on the demo
    // company; the test creates its own list after the switch.
    void SetUp() override
    {
        CompanyTest::SetUp(); // the list opens on the new company, in the test
        const QString blank = dir.filePath(QStringLiteral("nueva.cbdb"));
        cdb::Database::CreateOptions o; // no demo: as `caldora-companydb init` makes a company
        o.adminPassword = QStringLiteral("admin");
        QString e;
        ASSERT_TRUE(cdb::Database::create(blank, o, &e)) << e.toStdString();
        // Both the file path and the application's connection string are pointed at the blank
        // company, so the test's sql() and the windows use the same database.
        dbPath = blank;
        appContext().connectionString = connectionStringFor(blank);
        appContext().userId = QStringLiteral("admin"); // the only user of a new company
        // Guards the premise: the new company has no movements at all.
        ASSERT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos").rows[0][0].toInt(), 0);
    }
};

TEST_F(FormatsOfANewCompany, TheSampleCheckPrintsWithTheFirstFormat)
{
    list = new frmCat_BancosFormatosChCon;
    openChild(nullptr, list);
    settle();
    EXPECT_EQ(child<DataGrid>(list, "vsData")->dataRows(), 0);
    press(list, "N");
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    typeInto(e, "Descripcion", "Primer formato");
    typeInto(e, "Largo", "7");
    clickSave(e);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    ASSERT_EQ(e->vsData->dataRows(), 6);
    const QString code = e->IdFormato->text();
    editCell(e->vsData, 4, 3, "1.5"); // the payee at 1.5 x 1.25 inches
    editCell(e->vsData, 4, 4, "1.25");
    takeCommands();
    e->cImprimir->click();
    settle();
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // Printing the sample must not read movements with options 27 or 25.
    for (const QString& c : takeCommands())
        EXPECT_FALSE(c.startsWith("Exec cdxGetBancosMovimientos @Opcion='27'") || c.startsWith("Exec cdxGetBancosMovimientos @Opcion='25'"))
            << c.toStdString();
    auto* preview = qobject_cast<rpt::ReportPreview*>(findWindow("arChequeVoucher"));
    ASSERT_NE(preview, nullptr);
    const rpt::Document& d = preview->document();
    ASSERT_EQ(d.pageCount(), 1);
    EXPECT_EQ(d.texts("fldNombreCheque"), QStringList({"NOMBRE DEL BENEFICIARIO"}));
    ASSERT_EQ(d.find("fldNombreCheque").size(), 1u);
    // The preview places items at 1440 units per inch, so the typed 1.5 x 1.25 inches lands at
    // (2160, 1800).
    EXPECT_EQ(d.find("fldNombreCheque")[0]->rect.topLeft(), QPoint(qRound(1.5 * 1440), qRound(1.25 * 1440)));
    EXPECT_EQ(d.texts("txtNoNegociable"), QStringList({"** NO NEGOCIABLE **"}));
    // The account field appears twice on the sample page.
    EXPECT_EQ(d.texts("fCuenta").size(), 2);
    preview->close();
    settle();
    // The editor's code is the highest in the table, so the format printed is the one just
    // created.
    EXPECT_EQ(code, sql("SELECT MAX(IdFormato) FROM BancosFormatos").rows[0][0].toString());
}

// Enter ends the cell being typed and stays in the grid; Esc throws the typing away.
TEST_F(Formats, EnterAndEscInTheGridBelongToTheCell)
{
    auto* e = openFormat(1);
    auto* grid = e->vsData;
    // Model row 0, column 3 is item 1's X, shown as text(1, 3).
    const QModelIndex cell = grid->model()->index(0, 3);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    settle();
    QTest::keyClicks(QApplication::focusWidget(), "2.5");
    // Return is sent with the "\r" text the window system attaches; the value is stored in
    // five-decimal form and focus stays inside the grid.
    pressKey(QApplication::focusWidget(), Qt::Key_Return, "\r");
    settle();
    EXPECT_EQ(grid->text(1, 3), "2.50000");
    EXPECT_TRUE(QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()));
    grid->edit(grid->model()->index(1, 3));
    settle();
    QTest::keyClicks(QApplication::focusWidget(), "9");
    // Escape abandons the "9" typed into item 2's X, so the stored "6.2" remains.
    pressKey(QApplication::focusWidget(), Qt::Key_Escape, "\x1b");
    settle();
    EXPECT_EQ(grid->text(2, 3), "6.2");
    EXPECT_TRUE(QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()));
}
