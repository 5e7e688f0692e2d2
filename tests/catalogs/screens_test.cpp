// What every catalogue window does the same way: where the focus starts, the order Tab follows,
// the pictures of the tool bars, and the size the lists open at.
#include "support/screens.h"

#include "catalogs/catalogs.h"
#include "catalogs/frmCat_BancosCon.h"
#include "catalogs/frmCat_BancosCuentasCon.h"
#include "catalogs/frmCat_BancosCuentasCorrelativosCon.h"
#include "catalogs/frmCat_TasaCambio.h"
#include "widgets/combo.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

class CatalogueWindows : public CompanyTest {
protected:
    template <class W>
    W* show(W* w)
    {
        openChild(nullptr, w);
        settle();
        return w;
    }
};

// Every editor opens with the focus on its first field, and Tab (typed as the window system types
// it, "\t") walks the fields in their order, the buttons last; locked fields are passed by.
TEST_F(CatalogueWindows, EditorsStartOnTheFirstFieldAndTabWalksTheFields)
{
    auto* banks = show(static_cast<ListWindow*>(openBancosCatalog()));
    auto* accounts = show(new frmCat_BancosCuentasCon("BIN"));
    accounts->setEnabled(true);
    auto* ranges = show(new frmCat_BancosCuentasCorrelativosCon("1", "001-123456-7"));
    auto* types = show(static_cast<ListWindow*>(openTransaccionesCatalog()));
    auto* rates = show(static_cast<frmCat_TasaCambio*>(openTasasCambio()));
    const struct {
        QWidget* list;
        const char* key; // tool bar key; "" = Insert in the rate list
        int row;
        const char* editor;
        QStringList tabs;
    } cases[] = {
        {banks, "N", 0, "frmCat_BancosData", {"IdBanco", "Banco", "btActualizar", "btRegresar", "IdBanco"}},
        {banks, "M", 3, "frmCat_BancosData", {"Banco", "btActualizar", "btRegresar", "Banco"}},
        {accounts, "N", 0, "frmCat_BancosCuentasData",
         {"Cuenta", "Descripcion", "IdMoneda", "IdCuenta"}}, // the ledger fields are checked on leaving: see the account tests
        {accounts, "M", 1, "frmCat_BancosCuentasData", {"Descripcion", "IdMoneda", "IdCuenta"}},
        {ranges, "N", 0, "frmCat_BancosCuentasCorrelativosData",
         {"Descripcion", "Inicial", "Final", "Actual", "IdFormato", "oActivo", "btActualizar", "btRegresar", "Descripcion"}},
        {types, "M", 1, "frmCat_TransaccionesData", {"Codigo", "Descripcion", "Tipo", "btActualizar", "btRegresar", "Codigo"}},
        {rates, "", 0, "frmCat_TasaCambioAdd", {"Fecha", "Tasa", "btActualizar", "btRegresar", "Fecha"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        if (*c.key) {
            if (c.row)
                selectRow(c.list, c.row);
            press(c.list, c.key);
        } else {
            rates->IdMoneda->chooseKey("USD");
            QTest::keyClick(rates->vsData, Qt::Key_Insert);
            settle();
        }
        QWidget* e = findWindow(c.editor);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), c.tabs[0]);
        EXPECT_EQ(tabWalk(e, int(c.tabs.size())), c.tabs);
        e->close();
        settle();
    }
}

// Pictures are chosen by what a button does, not by its key letter ("U" is "Usuarios" here and
// "Subir" in the company list).
TEST_F(CatalogueWindows, ToolBarPicturesFollowTheButtonsMeaning)
{
    auto* types = show(static_cast<ListWindow*>(openTransaccionesCatalog()));
    auto image = [](const QIcon& icon) { return icon.pixmap(22, 22).toImage(); };
    QStyle* st = QApplication::style();
    EXPECT_NE(image(types->tool("U")->icon()), image(st->standardIcon(QStyle::SP_ArrowUp)));
    EXPECT_EQ(image(types->tool("S")->icon()), image(st->standardIcon(QStyle::SP_DialogCloseButton)));
    EXPECT_NE(image(types->tool("M")->icon()), image(types->tool("N")->icon()));
}

// A list opens wide enough to show every column without a horizontal scroll bar, and the fields
// a user cannot change look it.
TEST_F(CatalogueWindows, ListsShowTheirColumnsAndLockedFieldsLookLocked)
{
    sql("UPDATE BancosCuentas SET NombreCuenta = 'Cuenta Monetaria en Quetzales para pagos a proveedores locales' "
        "WHERE IdTabla = 1");
    auto* accounts = show(new frmCat_BancosCuentasCon("BIN"));
    settle();
    EXPECT_GT(accounts->width(), 640); // wider than it was drawn
    EXPECT_EQ(accounts->vsData->horizontalScrollBar()->maximum(), 0);

    auto* ranges = show(new frmCat_BancosCuentasCorrelativosCon("1", "001-123456-7"));
    press(ranges, "N");
    QWidget* editor = findWindow("frmCat_BancosCuentasCorrelativosData");
    ASSERT_NE(editor, nullptr);
    auto* number = child<QLineEdit>(editor, "Cuenta");
    auto* description = child<QLineEdit>(editor, "Descripcion");
    EXPECT_TRUE(number->isReadOnly());
    EXPECT_NE(number->palette().color(QPalette::Base), description->palette().color(QPalette::Base));
}
