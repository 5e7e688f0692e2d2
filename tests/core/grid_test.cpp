// The grid of the list screens: typed values, check boxes, row colours, totals, sorting, editing.
#include "support/fixtures.h"

#include "base/formats.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {
QModelIndex cell(DataGrid& g, int row, int column) { return g.model()->index(row - 1, column); }
} // namespace

TEST(Grid, UserTicksCheckBoxesOneSignalPerChange)
{
    DataGrid g;
    g.setHeaders({"", "Documento", "Monto", "Conciliado"});
    g.setColumnCheckBox(3, true);
    g.addRows({{"CHQ-1001", 125.5, "S"}, {"DEP-22", 900.0, "N"}});
    EXPECT_TRUE(g.isChecked(1, 3));
    EXPECT_FALSE(g.isChecked(2, 3));
    EXPECT_TRUE(g.model()->flags(cell(g, 1, 3)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(g.model()->flags(cell(g, 1, 2)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
    QSignalSpy changes(&g, &DataGrid::checkChanged);
    g.show();
    g.setFocus();
    g.setCurrentIndex(cell(g, 2, 3));
    QTest::keyClick(&g, Qt::Key_Space); // the user ticks the second row
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], QVariantList({2, 3, true}));
    EXPECT_TRUE(g.isChecked(2, 3));
    QTest::keyClick(&g, Qt::Key_Space); // and clears it again
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1], QVariantList({2, 3, false}));
    g.setChecked(1, 3, false); // the program's own change tells nobody
    EXPECT_EQ(changes.size(), 2);
    EXPECT_FALSE(g.isChecked(1, 3));

    DataGrid shown; // a check-box column the user does not tick
    shown.setHeaders({"", "Empresa", "WebService"});
    shown.setColumnCheckBox(2);
    shown.addRow({"La Ceiba", true});
    EXPECT_EQ(shown.model()->data(cell(shown, 1, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(shown.model()->flags(cell(shown, 1, 2)) & Qt::ItemIsUserCheckable);
}

TEST(Grid, RowColoursAndABoldTotalsRow)
{
    DataGrid g;
    g.setHeaders({"", "Cuenta", "Debe", "Haber"});
    g.setColumnFormat(2, [](const QVariant& v) { return v.isNull() ? QString() : fmtMoney(v.toDouble()); });
    g.addRows({{"1-1-01-002", 100.0, 0.0}, {"2-1-01-001", 0.0, 100.0}, {"Sumas..: ", 100.0, 100.0}});
    g.setRowColor(1, GridColors::reconciled);
    g.setRowColor(2, GridColors::voided);
    g.setRowBold(3);
    EXPECT_EQ(g.model()->data(cell(g, 1, 2), Qt::BackgroundRole).value<QColor>(), QColor(192, 255, 192));
    EXPECT_EQ(g.model()->data(cell(g, 2, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 128, 128));
    EXPECT_TRUE(g.model()->data(cell(g, 3, 2), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(g.model()->data(cell(g, 1, 2), Qt::FontRole).isValid());
    EXPECT_EQ(g.text(3, 2), "100.00");
    g.setRowColor(1, QColor()); // back to the normal background
    EXPECT_FALSE(g.model()->data(cell(g, 1, 2), Qt::BackgroundRole).isValid());
    g.swapDataRows(2, 3); // colours and marks travel with their rows
    EXPECT_TRUE(g.rowBold(2));
    EXPECT_EQ(g.rowColor(3), GridColors::voided);
}

TEST(Grid, SortsByWhatTheValuesAre)
{
    DataGrid g;
    g.setHeaders({"", "Numero", "Fecha", "Beneficiario"});
    g.setColumnFormat(2, [](const QVariant& v) { return fmtDate(v.toDate()); });
    g.addRows({{10, QDate(2025, 3, 5), "beta"},
               {9, QDate(2024, 12, 31), "Alfa"},
               {QVariant(), QDate(2025, 1, 15), QVariant()},
               {100, QDate(2025, 2, 1), "gamma"}});
    auto column = [&](int c) {
        QStringList l;
        for (int r = 1; r <= g.dataRows(); ++r)
            l << g.value(r, c).toString();
        return l;
    };
    g.sortByColumn(1);
    EXPECT_EQ(column(1), QStringList({"", "9", "10", "100"})); // numbers as numbers, empty first
    g.sortByColumn(2); // dates as dates, not as the shown "dd-MMM-yyyy"
    EXPECT_EQ(column(2), QStringList({"2024-12-31", "2025-01-15", "2025-02-01", "2025-03-05"}));
    g.sortByColumn(3, Qt::DescendingOrder);
    EXPECT_EQ(column(3), QStringList({"gamma", "beta", "Alfa", ""}));
    g.setSortable(true); // the user sorts by clicking a header
    EXPECT_TRUE(g.isSortingEnabled());
}

TEST(Grid, OnlyTheChosenColumnsAreEditable)
{
    DataGrid g;
    g.setHeaders({"", "Documento", "Monto"});
    g.addRow({"CHQ-1", 10.0});
    g.setEditableColumns({2});
    EXPECT_FALSE(g.model()->flags(cell(g, 1, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(g.model()->flags(cell(g, 1, 2)) & Qt::ItemIsEditable);
    QSignalSpy edits(&g, &DataGrid::cellEdited);
    EXPECT_FALSE(g.model()->setData(cell(g, 1, 1), "otro"));
    EXPECT_TRUE(g.model()->setData(cell(g, 1, 2), 12.5));
    EXPECT_EQ(edits.size(), 1);
    EXPECT_EQ(g.value(1, 2).toDouble(), 12.5);
    EXPECT_EQ(g.value(1, 1).toString(), "CHQ-1");
}

TEST(Grid, WidthsFitTheContentsFromABoundedSample)
{
    DataGrid g;
    g.setHeaders({"", "Id", "Descripcion"});
    std::vector<QVariantList> rows;
    for (int i = 0; i < 100000; ++i)
        rows.push_back({i, QStringLiteral("Fila %1").arg(i)});
    rows.back()[1] = QString(30, u'W'); // the last row is always measured
    g.addRows(std::move(rows));
    QElapsedTimer t;
    t.start();
    g.fitColumns();
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_GE(g.columnWidth(2), g.fontMetrics().horizontalAdvance(QString(30, u'W')));
    EXPECT_GE(g.fittedWidth(), g.columnWidth(1) + g.fontMetrics().horizontalAdvance(QString(30, u'W')));
}

// Measuring the fitted width of a grid whose last column stretches over its room, then widening
// the grid to it, gives the same width the next time: a window that widens its grid to the
// columns after each search does not creep wider.
TEST(Grid, TheFittedWidthDoesNotGrowWithTheGrid)
{
    DataGrid g;
    g.setHeaders({"", "Banco", "Observaciones"});
    g.addRows({{"Banco Industrial del Norte", "Pago de planilla"}});
    g.resize(300, 200);
    g.show();
    g.fitColumns();
    const int first = g.fittedWidth();
    for (int i = 0; i < 3; ++i) {
        g.setMinimumWidth(g.fittedWidth());
        g.resize(g.fittedWidth(), 200);
        QApplication::processEvents();
        g.fitColumns();
        EXPECT_EQ(g.fittedWidth(), first) << i;
    }
}

// A coloured row (a void one, light red) keeps its colour when it is the selected row: the
// selection shows as a darker shade of it.
TEST(Grid, AVoidRowStaysRedWhenSelected)
{
    DataGrid g;
    g.setHeaders({"", "Numero", "Estado"});
    g.addRows({{"1001", "Anulado"}, {"1002", "Aplicado"}});
    g.setRowColor(1, GridColors::voided);
    g.resize(300, 150);
    g.show();
    g.setFocus();
    g.setCurrentRow(1);
    QApplication::processEvents();
    const QImage shot = g.viewport()->grab().toImage();
    const QRect cellBox = g.visualRect(cell(g, 1, 2));
    const QColor selectedVoid = shot.pixelColor(cellBox.right() - 3, cellBox.center().y());
    EXPECT_GT(selectedVoid.red(), selectedVoid.green() + 50) << selectedVoid.name().toStdString();
    EXPECT_GT(selectedVoid.red(), selectedVoid.blue() + 50) << selectedVoid.name().toStdString();
    // a plain selected row still shows the usual selection
    g.setCurrentRow(2);
    QApplication::processEvents();
    const QImage plain = g.viewport()->grab().toImage();
    const QRect other = g.visualRect(cell(g, 2, 2));
    EXPECT_EQ(plain.pixelColor(other.right() - 3, other.center().y()), g.palette().color(QPalette::Highlight));
}
