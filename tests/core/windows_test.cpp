// The window base: list windows, editor windows, child windows and the drop-down list.
#include "support/fixtures.h"

#include "base/appcontext.h"
#include "widgets/combo.h"
#include "widgets/editorwindow.h"
#include "widgets/fields.h"
#include "widgets/grid.h"
#include "widgets/listwindow.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QSignalSpy>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// An editor built the way the window tests need it: a code, a name, two option buttons inside one
// container widget, a note, a detail grid and an extra button. Its load counts how often it runs
// and shows the key it was opened with. Its save only reports success and closes. The code field
// is locked unless the editor is new.
class TestEditor : public EditorWindow {
public:
    TestEditor(EditMode mode, const QString& key) : EditorWindow("TestEditor", "Editor", mode, key)
    {
        Codigo = textField("Codigo", 5, this);
        Nombre = textField("Nombre", 50, this);
        // Both option buttons sit in one widget given to one addField. The tab walk stops only at
        // oActivo, and the arrow keys move between the two buttons.
        auto* state = new QWidget(this);
        auto* a = new QRadioButton("Activo", state);
        a->setObjectName("oActivo");
        auto* i = new QRadioButton("Inactivo", state);
        i->setObjectName("oInactivo");
        auto* h = new QHBoxLayout(state);
        h->addWidget(a);
        h->addWidget(i);
        Nota = textField("Nota", 50, this);
        // The order of these addField, addBody and addButton calls is the order the Tab key
        // follows. The tab-walk test expects Codigo, Nombre, oActivo, Nota, vsData, cImprimir and
        // then the two standard buttons.
        addField("Codigo:", Codigo);
        addSection("Datos");
        addField("Nombre:", Nombre);
        addField("Estado:", state);
        endSection();
        addField("Nota:", Nota);
        auto* lines = new DataGrid(this); // a detail grid below the fields
        lines->setObjectName("vsData");
        // The first header is empty, and the codes are laid into column 1. The rows hold account
        // codes as shown.
        lines->setHeaders({"", "Cuenta"});
        lines->addRows({{"1-1-01-001"}, {"1-1-01-002"}});
        addBody(lines);
        addButton("cImprimir", "Imprimir");
        // With Modify and key "X1", this lock makes the editor start on Nombre rather than on
        // Codigo.
        lockField(Codigo, !isNew());
        finish();
    }
    QLineEdit* Codigo;
    QLineEdit* Nombre;
    QLineEdit* Nota;
    // This counter lets the test prove that activating an already loaded editor does not read it
    // again.
    int loads = 0;

protected:
    void load() override
    {
        ++loads;
        // A new editor is opened with an empty key, so Codigo starts empty.
        Codigo->setText(key());
    }
    // After savedAndClose the opening list refills once. Closing with btRegresar leaves the refill
    // count unchanged.
    void save() override { savedAndClose(); }
};

// A list with two rows, A and B, at grid rows 1 and 2. Row 0 is the header, and choosing it counts
// as no row picked. "M" carries NeedsRow, so runTool ignores it on row 0 and onTool never sees it.
class TestList : public ListWindow {
public:
    TestList()
        : ListWindow("TestList", "Lista",
                     {{"Nuevo", "N", "Agregar", ToolPicture::New},
                      {"Modificar", "M", "Modificar", ToolPicture::Modify, NeedsRow},
                      {"Salir", "S", "Salir", ToolPicture::Close, Closes}})
    {
        vsData->setHeaders({"", "Codigo"});
        vsData->addRows({{"A"}, {"B"}});
    }
    QStringList pressed;
    int refills = 0;
    TestEditor* editor = nullptr;

protected:
    void refill() override { ++refills; }
    // Every key that reaches here opens an editor. It is New only for "N" and Modify otherwise. It
    // takes its key from column 1 of the current row. While the editor is open the list stays
    // disabled.
    void onTool(const QString& key) override
    {
        pressed << key;
        editor = new TestEditor(key == u"N" ? EditMode::New : EditMode::Modify, vsData->text(vsData->currentRow(), 1));
        openEditor(editor);
    }
};

} // namespace

class Windows : public CompanyTest {};

// appContext().isNewRecord follows the editor mode: false after "M" and true after "N".
TEST_F(Windows, ListRulesNewRecordFlagAndRefillOnSave)
{
    auto* list = new TestList;
    openChild(nullptr, list);
    settle();
    list->vsData->setCurrentRow(0);
    list->runTool("M"); // a row must be selected
    EXPECT_TRUE(list->pressed.isEmpty());
    list->vsData->setCurrentRow(2);
    list->runTool("M");
    EXPECT_EQ(list->pressed, QStringList({"M"}));
    EXPECT_FALSE(appContext().isNewRecord);
    ASSERT_NE(list->editor, nullptr);
    EXPECT_EQ(list->editor->key(), "B");
    EXPECT_FALSE(list->isEnabled());
    list->editor->btActualizar->click();
    settle();
    EXPECT_EQ(list->refills, 1);
    EXPECT_TRUE(list->isEnabled());
    list->runTool("N");
    EXPECT_TRUE(appContext().isNewRecord);
    list->editor->btRegresar->click(); // closed without saving: nothing to refill
    settle();
    EXPECT_EQ(list->refills, 1);
    // The list may be deleted when it closes, so a guarded pointer is checked instead of the raw
    // one.
    QPointer<TestList> alive = list;
    list->runTool("S");
    settle();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_F(Windows, AnOpenerCannotBeClosedUnderItsChild)
{
    auto* list = new TestList;
    openChild(nullptr, list);
    settle();
    list->runTool("N");
    QPointer<TestEditor> editor = list->editor;
    settle();
    // A list disabled under its open editor refuses to close until that editor is gone.
    EXPECT_FALSE(list->close()); // the close box of the disabled list
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(editor && editor->isVisible());
    editor->close();
    settle();
    EXPECT_TRUE(list->close());

    // a child that leaves its opener working goes when the opener closes
    auto* owner = new TestEditor(EditMode::New, "");
    openChild(nullptr, owner);
    auto* lookup = new TestEditor(EditMode::New, "");
    QPointer<TestEditor> watch = lookup;
    // WhileOpen::Enabled leaves the owner usable, and closing the owner also takes this child
    // away.
    openChild(owner, lookup, WhileOpen::Enabled);
    settle();
    EXPECT_TRUE(owner->isEnabled());
    EXPECT_TRUE(owner->close());
    settle();
    EXPECT_TRUE(watch.isNull() || !watch->isVisible());
}

TEST_F(Windows, EditorsStartOnTheFirstFieldAndTabFollowsTheFields)
{
    auto* e = new TestEditor(EditMode::New, "");
    openChild(nullptr, e);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), e->Codigo);
    // a pair of option buttons is one stop (the arrow keys move between them)
    EXPECT_EQ(tabWalk(e, 9),
              QStringList({"Codigo", "Nombre", "oActivo", "Nota", "vsData", "cImprimir", "btActualizar", "btRegresar", "Codigo"}));
    delete e;

    auto* m = new TestEditor(EditMode::Modify, "X1"); // the locked code is passed by
    openChild(nullptr, m);
    settle();
    EXPECT_EQ(m->loads, 1);
    EXPECT_EQ(m->Codigo->text(), "X1");
    EXPECT_EQ(QApplication::focusWidget(), m->Nombre);
    m->activate(); // activated again: read once only
    EXPECT_EQ(m->loads, 1);
}

TEST_F(Windows, DropDownListsTakeTypeAheadAndOpenOnAClick)
{
    QWidget window;
    auto* list = new CodeCombo(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    // Descripcion is shown and IdMoneda becomes the tag. Until a line is picked, both tag and
    // shown text are empty.
    fillCombo(list, "Descripcion", "IdMoneda", "Exec cdxGetMonedas @Opcion='A'");
    ASSERT_GE(list->count(), 3);
    EXPECT_EQ(list->tag(), "");
    EXPECT_EQ(list->shownText(), "");
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus();
    QSignalSpy picks(list, &CodeCombo::picked);
    QTest::keyClicks(list, "eu"); // the letters typed together find the line
    EXPECT_EQ(list->shownText(), "Euros");
    EXPECT_EQ(list->tag(), "EUR");
    EXPECT_EQ(picks.size(), 1);
    // Waiting longer than the keyboard input interval ends the "eu" search, so "q" starts a new
    // one.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(list, "q");
    EXPECT_EQ(list->tag(), "GTQ");
    list->setShownText("Moneda retirada"); // a text that is no line of the list
    EXPECT_EQ(list->shownText(), "Moneda retirada");
    EXPECT_EQ(list->tag(), "GTQ"); // showing a text chooses nothing
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(10, list->height() / 2)); // a click on its text
    settle();
    EXPECT_TRUE(list->view()->isVisible());
    list->hidePopup();
}

namespace {

// A list filled from the company's banks, as the catalogue lists fill theirs.
class BankList : public ListWindow {
public:
    // "Modificar" carries Opens as well as NeedsRow, so Return or a double click on a data row
    // runs it. The constructor calls refill, so the grid is filled as soon as the list exists.
    BankList()
        : ListWindow("BankList", "Bancos",
                     {{"Modificar", "M", "Modificar", ToolPicture::Modify, NeedsRow | Opens},
                      {"Eliminar", "D", "Eliminar", ToolPicture::Delete, NeedsRow},
                      {"Salir", "S", "Salir", ToolPicture::Close, Closes}})
    {
        vsData->setHeaders({"", "Codigo", "Banco"});
        refill();
    }
    QStringList acted; // tool key and the row's key it acted on
    // The first grid column stays empty, and the procedure's Codigo and Banco fill columns 1 and
    // 2.
    void refill() override { fillGrid(vsData, "Exec cdxGetBancosCatalogo @Opcion='01'", {"Codigo", "Banco"}); }

protected:
    // Each record is the tool key, a space and the code of the current row, for example "D BPA".
    void onTool(const QString& key) override { acted << key + ' ' + vsData->text(vsData->currentRow(), 1); }
};

// Sends the focus-in event straight to the grid, so its handling of returning focus runs for the
// chosen reason without moving the application's real focus.
void focusComesBack(DataGrid* g, Qt::FocusReason why)
{
    QFocusEvent in(QEvent::FocusIn, why);
    QApplication::sendEvent(g, &in);
}

} // namespace

TEST_F(Windows, ARefillKeepsThePickedRowByItsKeyOrPicksNone)
{
    sql("INSERT INTO Bancos (IdBanco, Banco) VALUES ('ZZZ', 'Zeta Financiera')");
    auto* list = new BankList;
    openChild(nullptr, list);
    settle();
    DataGrid* g = list->vsData;
    const auto rowOf = [g](const QString& code) {
        for (int r = 1; r <= g->dataRows(); ++r)
            if (g->text(r, 1) == code)
                return r;
        return 0;
    };
    // BPA must sit below row 1, so that the inserted AAA, which sorts first, moves it to a
    // different row.
    ASSERT_GT(rowOf("BPA"), 1);
    g->setCurrentRow(rowOf("BPA"));
    // a bank that sorts first arrives: the same bank stays picked on its new row
    sql("INSERT INTO Bancos (IdBanco, Banco) VALUES ('AAA', 'Aaa Banco')");
    list->refill();
    focusComesBack(g, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(g->text(g->currentRow(), 1), "BPA");
    // Model rows are one less than grid rows because grid row 0 is the header. Grid row 3 is
    // selected as model row 2.
    EXPECT_TRUE(g->selectionModel()->isRowSelected(g->currentRow() - 1, {}));
    list->runTool("D");
    EXPECT_EQ(list->acted, QStringList({"D BPA"}));

    // the picked bank is gone: no row, and coming back to the grid picks none
    g->setCurrentRow(rowOf("ZZZ"));
    sql("DELETE FROM Bancos WHERE IdBanco = 'ZZZ'");
    list->refill();
    // For every focus reason tried, the grid keeps no current row and no selection once the picked
    // bank has vanished.
    for (Qt::FocusReason why : {Qt::ActiveWindowFocusReason, Qt::OtherFocusReason, Qt::PopupFocusReason, Qt::TabFocusReason}) {
        focusComesBack(g, why);
        EXPECT_EQ(g->currentRow(), 0) << why;
        EXPECT_FALSE(g->hasSelectedRow());
        EXPECT_TRUE(g->selectionModel()->selectedIndexes().isEmpty());
    }
    // With no row picked, both NeedsRow tools are ignored, and acted keeps only its first entry.
    list->runTool("D");
    list->runTool("M");
    EXPECT_EQ(list->acted, QStringList({"D BPA"}));
    // the user picks one with the keyboard
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 1);
    list->runTool("D");
    EXPECT_EQ(list->acted, QStringList({"D BPA", "D " + g->text(1, 1)}));
}

TEST_F(Windows, DoubleClickOrEnterOnARowRunsTheListsOpenTool)
{
    auto* list = new BankList;
    openChild(nullptr, list);
    settle();
    DataGrid* g = list->vsData;
    g->setFocus();
    g->setCurrentRow(2);
    QTest::keyClick(g, Qt::Key_Return);
    const QString second = g->text(2, 1);
    EXPECT_EQ(list->acted, QStringList({"M " + second}));
    g->setCurrentRow(1);
    // Model index 0 is grid row 1. Column 2 is the Banco cell, so the double click lands on that
    // row's bank name.
    const QRect cell = g->visualRect(g->model()->index(0, 2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(list->acted, QStringList({"M " + second, "M " + g->text(1, 1)}));
    // Row 0 is the header, so activating it runs no tool.
    emit g->rowActivated(0); // the header: nothing
    EXPECT_EQ(list->acted.size(), 2);
}
