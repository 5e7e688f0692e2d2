/*
 * DataGrid is a table view over a private GridModel that stores each data row as a list of raw
 * values and turns them into text only when the view asks for a cell. The model's column 0 is an
 * empty fixed-width column, so data column c reads entry c-1 of a row, and view row r is grid row
 * r+1 because the header counts as row 0. DataGrid's methods translate these one-based grid
 * numbers into model indexes, change the model's vectors directly, and wrap each change in the
 * notifications the view needs. Formats, alignments, check-box columns and editable columns are
 * kept in the model and read on every data() call.
 */
#include "core/grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>

// Re-exposes the protected begin/end notifications so that DataGrid can wrap its own direct edits
// of the row vector with them.
class GridModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

    QStringList headers;
    // Each list holds the values of columns 1..n and may be shorter than the header count; missing
    // cells read as null.
    std::vector<QVariantList> rows;
    QHash<int, DataGrid::Formatter> formats;
    QHash<int, Qt::Alignment> alignments;
    QSet<int> checkBoxes;
    QSet<int> editable;
    // Set by the DataGrid constructor. setData emits cellEdited through it, so it must be set
    // before any edit.
    DataGrid* grid = nullptr;

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(headers.size()); }

    // Out-of-range rows, column 0 and columns past the row's length all give an invalid QVariant.
    // For example, a row with 2 values asked for column 3 checks index 2 < 2, which fails, so it
    // returns null.
    QVariant raw(int r, int c) const
    {
        if (r < 0 || r >= int(rows.size()) || c < 1)
            return {};
        const QVariantList& row = rows[r];
        return c - 1 < row.size() ? row[c - 1] : QVariant();
    }

    // A formatter receives the raw value even when it is null, so it decides how empty cells look.
    // Without a formatter, null becomes empty text.
    QString shown(int r, int c) const
    {
        const QVariant v = raw(r, c);
        if (auto f = formats.constFind(c); f != formats.cend())
            return (*f)(v);
        if (v.isNull())
            return QString();
        return v.toString();
    }

    QVariant data(const QModelIndex& i, int role) const override
    {
        const int c = i.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Check-box columns show no text, only the check state below.
            if (checkBoxes.contains(c))
                return {};
            return shown(i.row(), c);
        case Qt::CheckStateRole:
            if (checkBoxes.contains(c)) {
                const QVariant v = raw(i.row(), c);
                // A cell is checked when it converts to true or holds the text "1".
                return v.toBool() || v.toString() == u"1" ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (auto a = alignments.constFind(c); a != alignments.cend())
                return QVariant::fromValue(*a);
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
        }
    }

    // Only EditRole edits in editable columns are taken. The row is padded with nulls up to the
    // column: a row of size 1 edited in column 3 gets two nulls appended, then entry 2 is set.
    // cellEdited carries the grid row number (view row + 1).
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        if (role != Qt::EditRole || !editable.contains(i.column()))
            return false;
        QVariantList& row = rows[i.row()];
        while (row.size() < i.column())
            row.append(QVariant());
        row[i.column() - 1] = v;
        emit dataChanged(i, i);
        emit grid->cellEdited(i.row() + 1, i.column());
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable.contains(i.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Section numbers equal grid columns, so column 0's header is included.
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < headers.size())
            return headers[section];
        return {};
    }

    // Replaces every row under one reset notification. clearData and addRows use it when the grid
    // is empty.
    void reset(std::vector<QVariantList>&& r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
};

// The model is parented to the grid, so it is deleted with the grid. Its grid pointer is set
// before setModel. Rows have a fixed height of the font height plus 6, one row is selected at a
// time, and editing stays off until setEditableColumns.
DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel)
{
    model_->setParent(this);
    model_->grid = this;
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    setWordWrap(false);
    // A double-click reports the grid row number, or 0 when the click lands on no cell.
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { emit rowActivated(i.isValid() ? i.row() + 1 : 0); });
}

// Uses a reset because the column count changes. Column 0 is then fixed at 14 pixels and cannot be
// resized.
void DataGrid::setHeaders(const QStringList& headers)
{
    model_->beginResetModel();
    model_->headers = headers;
    model_->endResetModel();
    if (!headers.isEmpty()) {
        horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        setColumnWidth(0, 14);
    }
}

int DataGrid::columns() const { return int(model_->headers.size()); }
// Counts the header row, so an empty grid reports 1 and dataRows() reports 0.
int DataGrid::rows() const { return int(model_->rows.size()) + 1; }

void DataGrid::clearData() { model_->reset({}); }

void DataGrid::addRow(const QVariantList& values)
{
    const int r = int(model_->rows.size());
    model_->beginInsertRows({}, r, r);
    model_->rows.push_back(values);
    model_->endInsertRows();
}

// An empty grid takes the vector whole with a reset. Otherwise one insert notification covers the
// block: 5 existing rows plus 3 new ones inserts model rows 5..7.
void DataGrid::addRows(std::vector<QVariantList>&& rows)
{
    if (rows.empty())
        return;
    if (model_->rows.empty()) {
        model_->reset(std::move(rows));
        return;
    }
    const int first = int(model_->rows.size());
    model_->beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (auto& r : rows)
        model_->rows.push_back(std::move(r));
    model_->endInsertRows();
}

// Accepts grid rows 1..dataRows() and ignores any other number without a message.
void DataGrid::removeDataRow(int row)
{
    if (row < 1 || row > dataRows())
        return;
    model_->beginRemoveRows({}, row - 1, row - 1);
    model_->rows.erase(model_->rows.begin() + (row - 1));
    model_->endRemoveRows();
}

void DataGrid::swapDataRows(int a, int b)
{
    if (a < 1 || b < 1 || a > dataRows() || b > dataRows() || a == b)
        return;
    std::swap(model_->rows[a - 1], model_->rows[b - 1]);
    // One notification spans every row from the lower to the higher row and all columns. Swapping
    // rows 2 and 5 refreshes model rows 1..4, including the rows between them.
    emit model_->dataChanged(model_->index(std::min(a, b) - 1, 0), model_->index(std::max(a, b) - 1, columns() - 1));
}

// Row 0, the header, maps to model row -1 and so gives an invalid value.
QVariant DataGrid::value(int row, int column) const { return model_->raw(row - 1, column); }
QString DataGrid::text(int row, int column) const { return row < 1 ? QString() : model_->shown(row - 1, column); }

// Uses the same padding as setData, but emits no cellEdited signal.
void DataGrid::setValue(int row, int column, const QVariant& value)
{
    if (row < 1 || row > dataRows() || column < 1)
        return;
    QVariantList& r = model_->rows[row - 1];
    while (r.size() < column)
        r.append(QVariant());
    r[column - 1] = value;
    const QModelIndex i = model_->index(row - 1, column);
    emit model_->dataChanged(i, i);
}

int DataGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

// Out-of-range rows clear the current index. Otherwise the current column is kept (column 1 when
// there is none), clamped to the last column, and the whole row is selected.
void DataGrid::setCurrentRow(int row)
{
    if (row < 1 || row > dataRows()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    const int col = currentIndex().isValid() ? currentIndex().column() : 1;
    setCurrentIndex(model_->index(row - 1, std::min(col, columns() - 1)));
    selectRow(row - 1);
}

void DataGrid::setColumnFormat(int column, Formatter f) { model_->formats.insert(column, std::move(f)); }
// AlignVCenter is always added, so callers give only the horizontal part of the alignment.
void DataGrid::setColumnAlignment(int column, Qt::Alignment a) { model_->alignments.insert(column, a | Qt::AlignVCenter); }
void DataGrid::setColumnCheckBox(int column, bool checkBox)
{
    if (checkBox)
        model_->checkBoxes.insert(column);
    else
        model_->checkBoxes.remove(column);
}

// An empty set turns editing off. Otherwise a double-click, the platform edit key or any typed key
// starts editing, but only in columns whose flags allow it.
void DataGrid::setEditableColumns(const QSet<int>& columns)
{
    model_->editable = columns;
    setEditTriggers(columns.isEmpty() ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                            | QAbstractItemView::AnyKeyPressed);
}

// Header text is measured plus 16 pixels, cell text plus 12, check-box columns get at least 30,
// and every width is capped at 600. Column 0 and hidden columns are skipped.
void DataGrid::fitColumns()
{
    const QFontMetrics fm(font());
    const QFontMetrics hfm(horizontalHeader()->font());
    const int n = int(model_->rows.size());
    // the first and last rows and an even spread between them
    constexpr int kSample = 200;
    // With 1000 rows the step is 5, so rows 0, 5, ..., 995 are measured, plus row 999 below, for
    // 201 measurements per column.
    const int step = n <= kSample ? 1 : n / kSample;
    for (int c = 1; c < columns(); ++c) {
        if (isColumnHidden(c))
            continue;
        int w = hfm.horizontalAdvance(model_->headers.value(c)) + 16;
        if (model_->checkBoxes.contains(c))
            w = std::max(w, 30);
        else {
            for (int r = 0; r < n; r += step)
                w = std::max(w, fm.horizontalAdvance(model_->shown(r, c)) + 12);
            if (n > 0)
                w = std::max(w, fm.horizontalAdvance(model_->shown(n - 1, c)) + 12);
        }
        setColumnWidth(c, std::min(w, 600));
    }
}

void DataGrid::keyPressEvent(QKeyEvent* e)
{
    // Every key is reported first, including keys that are handled afterwards.
    emit keyPressed(e->key());
    // Outside editing, Enter and Return activate the current row and are not passed to the table.
    // While a cell is being edited, they go to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        emit rowActivated(currentRow());
        return;
    }
    QTableView::keyPressEvent(e);
}

void DataGrid::keyReleaseEvent(QKeyEvent* e) { QTableView::keyReleaseEvent(e); }
