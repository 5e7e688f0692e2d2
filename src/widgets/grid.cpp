/*
 * Shows rows of query values in a table view whose column 0 is a narrow fixed margin, with data in
 * columns 1 and up, and column 1 holding each row's key. DataGrid numbers rows from 1 for its
 * callers, while GridModel stores them 0-based, so every public method subtracts one before
 * touching the model. GridModel keeps each row's values, colour and boldness together with
 * per-column formatters, alignments, check-box and editable sets, and turns them into Qt roles.
 * The delegate and the focus handling keep a coloured or chosen row visible. fillGrid refills a
 * grid from a command, then re-picks the row that had the same key.
 */
#include "widgets/grid.h"
#include "base/values.h"
#include "base/dbcommand.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// One data row: values[0] belongs to grid column 1, so a row's values are shifted one place left
// of the columns. An invalid background means the row has no colour of its own.
struct Row {
    QVariantList values;
    QColor background;
    bool bold = false;
};

// A cell counts as ticked when it holds a true bool, or text that is "1", "S" or "true" in any
// case. Anything else is unticked, including null.
bool reads(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString();
    return s == u"1" || s == u"S" || s.compare(u"true", Qt::CaseInsensitive) == 0;
}


bool isTime(const QVariant& v) { return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate; }

// Orders two cells by what they hold: empty first, then numbers, dates and texts as such.
int compareCells(const QVariant& a, const QVariant& b)
{
    // Null cells and empty strings both count as empty, so they sort together whatever type the
    // column has.
    const bool na = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool nb = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    // Empty sorts before non-empty. If a is empty and b is not, 0 - 1 gives -1. Two empty cells
    // give 0, so stable sorting keeps their order.
    if (na || nb)
        return int(nb) - int(na);
    if (isNumberValue(a) && isNumberValue(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isTime(a) && isTime(b)) {
        // A plain date is widened to midnight, so it can be ordered against a date-time in the
        // same column.
        const QDateTime x = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed or textual cells fall back to a locale-aware comparison of case-folded text, so "abc"
    // and "ABC" compare equal.
    return QString::localeAwareCompare(a.toString().toCaseFolded(), b.toString().toCaseFolded());
}

} // namespace

// Table model behind DataGrid. The begin/end helpers are made public so that DataGrid can announce
// its own inserts, removals and resets around direct changes to rows.
class GridModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

    QStringList headers;
    std::vector<Row> rows;
    // These column settings are keyed by grid column (1 and up), and they outlive clearData, which
    // replaces only the rows.
    QHash<int, DataGrid::Formatter> formats;
    QHash<int, Qt::Alignment> alignments;
    QSet<int> checkBoxes;
    // Columns whose boxes the user may tick. Every one of them is also in checkBoxes.
    QSet<int> tickable;
    QSet<int> editable;
    QFont boldFont;
    QHash<int, int> fitted; // the widths fitColumns gave, by column: the last one stretches beyond its own
    // Back pointer used by setData to emit the grid's checkChanged and cellEdited signals.
    DataGrid* grid = nullptr;

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(headers.size()); }

    // Returns a null variant for an out-of-range row, for column 0, or for a column past the end
    // of the row's values. A short row therefore reads as empty instead of failing.
    QVariant raw(int r, int c) const
    {
        if (r < 0 || r >= int(rows.size()) || c < 1)
            return {};
        const QVariantList& row = rows[r].values;
        return c - 1 < row.size() ? row[c - 1] : QVariant();
    }

    // Pads a short row with nulls up to column c, so writing to column 5 of a two-value row works.
    // The row index must already be valid.
    void put(int r, int c, const QVariant& v)
    {
        QVariantList& row = rows[r].values;
        while (row.size() < c)
            row.append(QVariant());
        row[c - 1] = v;
    }

    // A column formatter sees the raw value, null included. Without a formatter, null shows as
    // empty text.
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
            // Check-box columns show only the box, so their raw "S" or "1" never appears as text.
            if (checkBoxes.contains(c))
                return {};
            return shown(i.row(), c);
        case Qt::CheckStateRole:
            if (checkBoxes.contains(c))
                return reads(raw(i.row(), c)) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (auto a = alignments.constFind(c); a != alignments.cend())
                return QVariant::fromValue(*a);
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::BackgroundRole:
            // Column 0 stays uncoloured here. The delegate still borrows column 1's colour for it
            // when the row is selected.
            if (c >= 1 && rows[i.row()].background.isValid())
                return rows[i.row()].background;
            return {};
        case Qt::FontRole:
            if (rows[i.row()].bold)
                return boldFont;
            return {};
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        const int c = i.column();
        // A tick is stored as a bool in place of whatever the query gave. isChecked reads both
        // forms the same way.
        if (role == Qt::CheckStateRole && tickable.contains(c)) {
            const bool checked = Qt::CheckState(v.toInt()) == Qt::Checked;
            // Re-ticking to the same state returns true but emits nothing, so listeners only hear
            // about real changes.
            if (checked == reads(raw(i.row(), c)))
                return true;
            put(i.row(), c, checked);
            emit dataChanged(i, i);
            // Rows are reported 1-based, as DataGrid numbers them everywhere else.
            emit grid->checkChanged(i.row() + 1, c, checked);
            return true;
        }
        if (role != Qt::EditRole || !editable.contains(c) || checkBoxes.contains(c))
            return false;
        put(i.row(), c, v);
        emit dataChanged(i, i);
        emit grid->cellEdited(i.row() + 1, c);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A column in both sets is checkable, not editable, so a tickable column never opens a
        // text editor.
        if (tickable.contains(i.column()))
            f |= Qt::ItemIsUserCheckable;
        else if (editable.contains(i.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < headers.size())
            return headers[section];
        return {};
    }

    void sort(int column, Qt::SortOrder order) override
    {
        // Column 0 and unknown columns are ignored, which leaves the rows in their current order.
        if (column < 1 || column >= headers.size())
            return;
        emit layoutAboutToBeChanged();
        // A stable sort keeps equal cells in their previous order. Descending tests r > 0 rather
        // than reversing the result, so ties stay in place there too.
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const QVariant x = a.values.value(column - 1), y = b.values.value(column - 1);
            const int r = compareCells(x, y);
            return order == Qt::AscendingOrder ? r < 0 : r > 0;
        });
        emit layoutChanged();
    }

    void reset(std::vector<Row>&& r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
};

namespace {
// A coloured row (a void one, a reconciled one) keeps its colour when it is the selected row: the
// selection is drawn as a darker shade of the colour, with dark text, so the state still shows.
class RowColourDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        if (!(o->state & QStyle::State_Selected))
            return;
        // Takes the colour from column 1 when drawing column 0, which has no background of its
        // own, so the whole selected row is shaded alike.
        const QColor colour = i.siblingAtColumn(std::max(1, i.column())).data(Qt::BackgroundRole).value<QColor>();
        if (!colour.isValid())
            return;
        // The colour is darkened by a factor of 125, i.e. shown at 80% brightness, so the
        // selection stays distinct from unselected rows of the same colour.
        o->palette.setColor(QPalette::Highlight, colour.darker(125));
        o->palette.setColor(QPalette::HighlightedText, Qt::black);
    }
};
} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel)
{
    model_->setParent(this);
    model_->grid = this;
    // The bold font is copied from the grid's font as it is at construction, so a later setFont
    // does not reach bold rows.
    model_->boldFont = font();
    model_->boldFont.setBold(true);
    setModel(model_);
    setItemDelegate(new RowColourDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    // Rows have a fixed height of one text line plus 6 pixels, and the user cannot resize them.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSortIndicatorShown(false);
    setWordWrap(false);
    setTabKeyNavigation(false); // Tab leaves the grid for the next control; the arrows move in it
    // Double-clicking an editable or tickable cell edits or ticks it. Any other cell activates its
    // row, reported 1-based.
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!(model_->flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            emit rowActivated(i.isValid() ? i.row() + 1 : 0);
    });
}

void DataGrid::setHeaders(const QStringList& headers)
{
    model_->beginResetModel();
    model_->headers = headers;
    model_->endResetModel();
    if (!headers.isEmpty()) {
        // Column 0 is a fixed 14-pixel margin that fitColumns never measures.
        horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        setColumnWidth(0, 14);
    }
}

int DataGrid::columns() const { return int(model_->headers.size()); }
// Counts one more than the number of data rows held.
int DataGrid::rows() const { return int(model_->rows.size()) + 1; }

// Replaces the rows only; headers and column settings stay as they are.
void DataGrid::clearData() { model_->reset({}); }

void DataGrid::addRow(const QVariantList& values)
{
    const int r = int(model_->rows.size());
    model_->beginInsertRows({}, r, r);
    model_->rows.push_back(Row{values, {}, false});
    model_->endInsertRows();
}

void DataGrid::addRows(std::vector<QVariantList>&& rows)
{
    if (rows.empty())
        return;
    std::vector<Row> wrapped;
    wrapped.reserve(rows.size());
    for (QVariantList& r : rows)
        wrapped.push_back(Row{std::move(r), {}, false});
    // Filling an empty grid is done as a single model reset, not as an insertion.
    if (model_->rows.empty()) {
        model_->reset(std::move(wrapped));
        return;
    }
    const int first = int(model_->rows.size());
    // Appends to a grid that already has rows through one insert notice covering every new row,
    // which keeps the existing rows' selection and position.
    model_->beginInsertRows({}, first, first + int(wrapped.size()) - 1);
    for (Row& r : wrapped)
        model_->rows.push_back(std::move(r));
    model_->endInsertRows();
}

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
    // Repaints every row from the lower to the higher of the two. Swapping rows 2 and 5 marks
    // model rows 1 to 4 as changed.
    emit model_->dataChanged(model_->index(std::min(a, b) - 1, 0), model_->index(std::max(a, b) - 1, columns() - 1));
}

// Out-of-range rows and column 0 yield a null variant, which raw handles.
QVariant DataGrid::value(int row, int column) const { return model_->raw(row - 1, column); }
QString DataGrid::text(int row, int column) const { return row < 1 ? QString() : model_->shown(row - 1, column); }

void DataGrid::setValue(int row, int column, const QVariant& value)
{
    // Writes outside the data rows, and writes to column 0, are silently ignored.
    if (row < 1 || row > dataRows() || column < 1)
        return;
    model_->put(row - 1, column, value);
    const QModelIndex i = model_->index(row - 1, column);
    emit model_->dataChanged(i, i);
}

int DataGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void DataGrid::setCurrentRow(int row)
{
    // An out-of-range row, 0 included, leaves no current row at all.
    if (row < 1 || row > dataRows()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // Keeps the cursor's current column, moving it off column 0 and past hidden columns. If column
    // 1 is hidden the cursor lands on column 2, but never beyond the last column.
    int col = currentIndex().isValid() ? currentIndex().column() : 1;
    if (col < 1)
        col = 1;
    // a hidden column (the key) is no place for the cursor: the first shown one after it
    while (col < columns() - 1 && isColumnHidden(col))
        ++col;
    setCurrentIndex(model_->index(row - 1, std::min(col, columns() - 1)));
    // Selects the whole row, not just the current cell.
    selectRow(row - 1);
}

QVariant DataGrid::currentKey() const { return hasSelectedRow() ? value(currentRow(), 1) : QVariant(); }

// Finds the first row whose key (column 1) matches as text, so the number 7 matches the text "7".
// Returns its 1-based row, or 0 when nothing matches.
int DataGrid::selectKey(const QVariant& key)
{
    int found = 0;
    if (!key.isNull()) {
        const QString wanted = key.toString();
        for (int r = 0; r < int(model_->rows.size()) && found == 0; ++r) {
            const QVariant v = model_->raw(r, 1);
            if (!v.isNull() && v.toString() == wanted)
                found = r + 1;
        }
    }
    if (found == 0) {
        // With no match the grid is left with nothing selected and nothing current. keepNoRow_
        // then stops focusInEvent from choosing a row for the user.
        selectionModel()->clearSelection();
        setCurrentIndex(QModelIndex());
        keepNoRow_ = true;
        return 0;
    }
    setCurrentRow(found);
    scrollTo(currentIndex());
    return found;
}

// Joins the shown texts of the given columns, skipping blank ones. If column 2 shows "A" and
// column 3 is blank, the result is just "A".
QString DataGrid::describeRow(int row, std::initializer_list<int> columns) const
{
    QStringList parts;
    for (int c : columns) {
        const QString t = text(row, c).trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts.join(QStringLiteral(" — "));
}

void DataGrid::setColumnFormat(int column, Formatter f) { model_->formats.insert(column, std::move(f)); }
// Vertical centring is always added, so a caller only needs to pass the horizontal part.
void DataGrid::setColumnAlignment(int column, Qt::Alignment a) { model_->alignments.insert(column, a | Qt::AlignVCenter); }

// Calling this again with userTicks false keeps the column a check box but makes it read-only.
void DataGrid::setColumnCheckBox(int column, bool userTicks)
{
    model_->checkBoxes.insert(column);
    if (userTicks)
        model_->tickable.insert(column);
    else
        model_->tickable.remove(column);
}

bool DataGrid::isChecked(int row, int column) const { return reads(value(row, column)); }
void DataGrid::setChecked(int row, int column, bool checked) { setValue(row, column, checked); }

void DataGrid::setEditableColumns(const QSet<int>& columns)
{
    model_->editable = columns;
    // Once any column is editable, typing or the edit key opens the editor too, not only a
    // double-click.
    setEditTriggers(columns.isEmpty() ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                            | QAbstractItemView::AnyKeyPressed);
}

void DataGrid::setRowColor(int row, const QColor& color)
{
    // An invalid colour clears the row's colour, because data only reports a background that is
    // valid.
    if (row < 1 || row > dataRows())
        return;
    model_->rows[row - 1].background = color;
    emit model_->dataChanged(model_->index(row - 1, 0), model_->index(row - 1, columns() - 1), {Qt::BackgroundRole});
}

QColor DataGrid::rowColor(int row) const { return row >= 1 && row <= dataRows() ? model_->rows[row - 1].background : QColor(); }

void DataGrid::setRowBold(int row, bool bold)
{
    if (row < 1 || row > dataRows())
        return;
    model_->rows[row - 1].bold = bold;
    emit model_->dataChanged(model_->index(row - 1, 0), model_->index(row - 1, columns() - 1), {Qt::FontRole});
}

bool DataGrid::rowBold(int row) const { return row >= 1 && row <= dataRows() && model_->rows[row - 1].bold; }

void DataGrid::sortByColumn(int column, Qt::SortOrder order) { model_->sort(column, order); }

void DataGrid::setSortable(bool sortable)
{
    // nothing is sorted until a header is clicked: the rows keep the order they came in
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Headers stay clickable even when sorting is off.
    horizontalHeader()->setSortIndicatorShown(sortable);
    horizontalHeader()->setSectionsClickable(true);
    setSortingEnabled(sortable);
}

void DataGrid::fitColumns()
{
    const QFontMetrics fm(font());
    const QFontMetrics bold(model_->boldFont);
    const QFontMetrics hfm(horizontalHeader()->font());
    const int n = int(model_->rows.size());
    // the first and last rows and an even spread between them
    constexpr int kSample = 200;
    // Measures at most about 200 rows. With 1000 rows the step is 5, so rows 0, 5 … 995 are
    // measured, and the last row 999 is measured separately below.
    const int step = n <= kSample ? 1 : n / kSample;
    // Bold rows are measured in the bold font. The 12 and 16 pixels of padding leave room around
    // the cell and header text.
    auto measure = [&](int r, int c) { return (model_->rows[r].bold ? bold : fm).horizontalAdvance(model_->shown(r, c)) + 12; };
    for (int c = 1; c < columns(); ++c) {
        if (isColumnHidden(c))
            continue;
        int w = hfm.horizontalAdvance(model_->headers.value(c)) + 16;
        if (model_->checkBoxes.contains(c))
            w = std::max(w, 30);
        else {
            for (int r = 0; r < n; r += step)
                w = std::max(w, measure(r, c));
            if (n > 0)
                w = std::max(w, measure(n - 1, c));
        }
        // Widths are capped at 600 pixels. The fitted width is also kept so that fittedWidth can
        // ignore the last column's stretch.
        setColumnWidth(c, std::min(w, 600));
        model_->fitted.insert(c, std::min(w, 600));
    }
}

int DataGrid::fittedWidth() const
{
    // Adds the frame on both sides.
    int w = 2 * frameWidth();
    // the last column is stretched over whatever room the grid has: its fitted width counts, or
    // every measure would add the scroll bar to the width before and the window would creep wider
    int last = columns() - 1;
    // Finds the last visible column, which is the one the header stretches.
    while (last > 0 && isColumnHidden(last))
        --last;
    for (int c = 0; c < columns(); ++c)
        if (!isColumnHidden(c))
            w += c == last && horizontalHeader()->stretchLastSection() ? model_->fitted.value(c, columnWidth(c)) : columnWidth(c);
    // Always reserves room for the vertical scroll bar, whether it is showing or not.
    return w + verticalScrollBar()->sizeHint().width();
}

void DataGrid::keyPressEvent(QKeyEvent* e)
{
    // Every key is reported first, before Enter is handled or the view moves.
    emit keyPressed(e->key());
    // Enter activates the current row (0 when there is none) and stops there. While an editor is
    // open, Enter goes on to the view so the edit can be committed.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        emit rowActivated(currentRow());
        return;
    }
    QTableView::keyPressEvent(e);
}

// The row the grid lands on when it takes the focus is shown selected, on its first data column.
// After a refill that left no row current the grid takes none of its own when the focus comes
// back (an editor or a question closed, the window activated): the user picks one.
void DataGrid::focusInEvent(QFocusEvent* e)
{
    if (!currentIndex().isValid() && keepNoRow_) {
        // Skips QTableView's focus handling, so the view's own focus-in cannot make a row current.
        // The repaint still shows the focus change.
        QAbstractScrollArea::focusInEvent(e);
        viewport()->update();
        return;
    }
    QTableView::focusInEvent(e);
    const QModelIndex i = currentIndex();
    // A cursor landing on the margin column moves to column 1.
    if (i.isValid() && i.column() == 0 && columns() > 1)
        setCurrentIndex(model_->index(i.row(), 1));
    if (currentIndex().isValid() && !selectionModel()->isRowSelected(currentIndex().row(), {}))
        selectRow(currentIndex().row());
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Picking any row ends the no-row state set by selectKey.
    if (current.isValid())
        keepNoRow_ = false;
    QTableView::currentChanged(current, previous);
}

// Refills the grid from commandText, placing resultColumns in grid columns 1 and up, so the first
// name should be the key. Returns whether the command succeeded; a failed command leaves the grid
// empty.
bool fillGrid(DataGrid* grid, const QString& commandText, const QStringList& resultColumns)
{
    // the row the user picked, by its key, to pick it again once the rows are back
    const QVariant picked = grid->currentKey();
    // Remembers the cursor's column so that it can be restored after the refill.
    const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 1;
    grid->clearData();
    RecordSet rs = DbCommand::run(commandText);
    if (const cdb::Result* r = rs.result()) {
        // columns found once, values kept as they came: the grid formats what it shows
        std::vector<int> cols;
        cols.reserve(resultColumns.size());
        for (const QString& name : resultColumns)
            cols.push_back(r->column(name));
        std::vector<QVariantList> rows;
        rows.reserve(r->rows.size());
        for (const QVariantList& in : r->rows) {
            QVariantList out;
            out.reserve(qsizetype(cols.size()));
            for (int c : cols)
                out.append(c < 0 ? QVariant() : in[c]);
            rows.push_back(std::move(out));
        }
        grid->addRows(std::move(rows));
    }
    // Columns are refitted even when no rows came back, so the headers alone set the widths.
    grid->fitColumns();
    // When the key is gone, selectKey leaves no row current. Otherwise the old column is restored,
    // capped at the last column.
    if (grid->selectKey(picked) > 0 && column > 1)
        grid->setCurrentIndex(grid->model()->index(grid->currentRow() - 1, std::min(column, grid->columns() - 1)));
    return bool(rs);
}
