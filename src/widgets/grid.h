#pragma once
// The grid of every list screen. Row 0 is the header row and column 0 a narrow fixed column
// without content; data rows start at row 1 and data columns at 1. A model/view grid: rows
// keep their values as the database typed them and are formatted only when shown, so 100,000
// rows fill in milliseconds and sort as what they are (numbers as numbers, dates as dates).
//
// Besides values a row carries a background colour and a bold mark (a totals row). Columns can
// have a display format, an alignment, check boxes (shown, or ticked by the user with a signal
// per change), and be editable; every other cell is read-only.
#include <QColor>
#include <QSet>
#include <QTableView>
#include <functional>
#include <initializer_list>
#include <vector>

class GridModel;

// Row colours shared by the screens.
namespace GridColors {
inline const QColor reconciled{192, 255, 192}; // light green
inline const QColor voided{255, 128, 128};     // light red
} // namespace GridColors

class DataGrid : public QTableView {
    Q_OBJECT
public:
    using Formatter = std::function<QString(const QVariant&)>;

    explicit DataGrid(QWidget* parent = nullptr);

    // Headers of columns 0..n (column 0's is normally blank).
    void setHeaders(const QStringList& headers);
    int columns() const;

    // Rows counted as the grid counts them: the header row plus the data rows.
    int rows() const;
    int dataRows() const { return rows() - 1; }

    // Reduces the grid to its header row.
    void clearData();
    // Appends a data row with the values of columns 1..n.
    void addRow(const QVariantList& values);
    // Many rows at once (one view update).
    void addRows(std::vector<QVariantList>&& rows);
    void removeDataRow(int row);
    void swapDataRows(int a, int b);

    QVariant value(int row, int column) const;
    QString text(int row, int column) const; // as shown
    void setValue(int row, int column, const QVariant& value);

    // The current row (0 when there is none) and whether it is a selected data row.
    int currentRow() const;
    void setCurrentRow(int row);
    bool hasSelectedRow() const { return currentRow() >= 1 && dataRows() >= 1; }
    // The key of the current row: its column 1, by the grid conventions (null when no row).
    QVariant currentKey() const;
    // Makes the row whose column 1 holds key the current one; when no row holds it (or the key
    // is null) nothing is current and the grid does not pick a row of its own on the next focus.
    // Returns the row chosen, or 0.
    int selectKey(const QVariant& key);
    // The shown texts of a row's columns that are not empty, joined with " — ": what a
    // confirmation names as the record it acts on.
    QString describeRow(int row, std::initializer_list<int> columns) const;

    // Columns.
    void setColumnFormat(int column, Formatter f);
    void setColumnAlignment(int column, Qt::Alignment a);
    // A column of check boxes; a value reads as ticked when it is true, 1 or "S". With
    // userTicks the user ticks and clears them and checkChanged tells each change.
    void setColumnCheckBox(int column, bool userTicks = false);
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked); // by the program: no signal
    // Only these columns can be edited by the user (none by default).
    void setEditableColumns(const QSet<int>& columns);

    // Rows.
    void setRowColor(int row, const QColor& color); // an invalid colour is the normal background
    QColor rowColor(int row) const;
    void setRowBold(int row, bool bold = true);
    bool rowBold(int row) const;

    // Sorts the data rows by a column, by the values' types (numbers, dates, texts without
    // regard to case; empty cells first). With sortable the user sorts by clicking a header.
    void sortByColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    void setSortable(bool sortable);

    // Fits columns 1..n to their contents, measured on the header and a bounded sample of rows.
    void fitColumns();
    // The width that shows every visible column without a horizontal scroll bar.
    int fittedWidth() const;

signals:
    // Double-click or Enter on a row (row 0 = the header or no row).
    void rowActivated(int row);
    void cellEdited(int row, int column);
    // The user ticked or cleared a check box.
    void checkChanged(int row, int column, bool checked);
    void keyPressed(int key);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    GridModel* model_;
    // set when a refill left no row current: focus then keeps it so until the user picks one
    bool keepNoRow_ = false;
};

// Fills a grid from one command (the grid's rule: reduce to the header row, one row per result
// row in the order received, fit the widths): columns 1..n take the result columns named, as the
// database typed them. The row that was current stays current when a row with the same key comes
// back; otherwise no row is current. Returns false when the call failed (it has shown why).
bool fillGrid(DataGrid* grid, const QString& commandText, const QStringList& resultColumns);
