#pragma once
// The grid of every list screen. Row 0 is the header row and column 0 a narrow
// fixed column without content; data rows start at row 1 and data columns at 1.
// A model/view grid: rows are kept as values and formatted only when shown, so
// 100,000 rows fill in milliseconds.
#include <QAbstractTableModel>
#include <QSet>
#include <QTableView>
#include <functional>
#include <vector>

class GridModel;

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

    void setColumnFormat(int column, Formatter f);
    void setColumnAlignment(int column, Qt::Alignment a);
    void setColumnCheckBox(int column, bool checkBox = true);
    void setEditableColumns(const QSet<int>& columns);

    // Fits columns 1..n to their contents, measured on the header and a bounded sample of rows.
    void fitColumns();

signals:
    // Double-click or Enter on a row (row 0 = the header or no row).
    void rowActivated(int row);
    void cellEdited(int row, int column);
    void keyPressed(int key);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    GridModel* model_;
};
