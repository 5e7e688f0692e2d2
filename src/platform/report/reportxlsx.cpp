/*
 * Turns the text items of laid-out pages into spreadsheet cells by their position. Every text is
 * placed on one tall strip, where each page's top sits one page height below the last. Left edges
 * within a tolerance are merged into column starts. The texts are sorted top to bottom and taken
 * in bands that become rows. Within a row, texts that fall in the same column are joined, and each
 * cell is then written as a date, a number or text with the control's bold, alignment and format.
 */
#include "platform/report/reportxlsx.h"

#include "platform/report/reportformat.h"
#include "platform/spreadsheet/xlsxwriter.h"

#include <QDateTime>
#include <algorithm>

namespace rpt {

namespace {

// Texts closer than this share a row or a column.
constexpr int rowTolerance = 90;
constexpr int columnTolerance = 90;

// A text item with its place: top on the strip of all pages, left in twips within its page.
struct Placed {
    const Item* item;
    qint64 top;  // from the top of the first page
    int left;
};

} // namespace

bool exportSpreadsheet(const Document& doc, const QString& path, QString* error,
                       const std::function<bool(qint64, qint64)>& progress)
{
    std::vector<Placed> texts;
    const qint64 pageHeight = doc.pageSize.height();
    // Only text items that have a control and carry a text or a value are exported. Their top adds
    // p page heights, so page 2 (p = 1) of 15840-twip pages with an item at 720 gives 16560.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const Item& i : doc.pages[p].items)
            if (i.kind == ItemKind::Text && i.control && (!i.text.isEmpty() || !i.value.isNull()))
                texts.push_back({&i, p * pageHeight + i.rect.top(), i.rect.left()});

    // columns: the left edges, those close together taken as one
    std::vector<int> lefts;
    lefts.reserve(texts.size());
    for (const Placed& t : texts)
        lefts.push_back(t.left);
    std::sort(lefts.begin(), lefts.end());
    std::vector<int> starts;
    // A new column starts only beyond 90 of the last start, not of the last edge. So lefts 100,
    // 150, 200 and 400 give starts 100, 200 and 400, and 150 joins the first column.
    for (int l : lefts)
        if (starts.empty() || l > starts.back() + columnTolerance)
            starts.push_back(l);
    // The index of the last start at or before the left edge, found by binary search in the sorted
    // starts.
    auto columnOf = [&](int left) {
        auto it = std::upper_bound(starts.begin(), starts.end(), left);
        return int(it - starts.begin()) - 1;
    };

    // A stable sort, so texts at the same height keep their page and item order.
    std::stable_sort(texts.begin(), texts.end(), [](const Placed& a, const Placed& b) { return a.top < b.top; });

    xlsx::Writer w;
    if (!w.open(path)) {
        *error = w.error();
        return false;
    }
    struct Cell {
        int column;
        QVariant value;
        QString text;
        const Control* control;
    };
    std::vector<Cell> cells;
    int row = -1;
    qint64 rowTop = 0;
    std::size_t i = 0;
    qint64 done = 0;
    while (i < texts.size()) {
        // one row: the texts whose tops are close to the first one's
        rowTop = texts[i].top;
        cells.clear();
        // The band is measured from the row's first top, not from the last text added. Tops 1000,
        // 1050, 1090 and 1100 make one row of the first three, and 1100 starts the next.
        while (i < texts.size() && texts[i].top <= rowTop + rowTolerance) {
            const Item& it = *texts[i].item;
            cells.push_back({std::max(0, columnOf(texts[i].left)), it.value, it.text, it.control});
            ++i;
        }
        ++row;
        // A stable sort by column, so texts joined into one cell keep their top-to-bottom order.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.column < b.column; });
        for (std::size_t c = 0; c < cells.size(); ++c) {
            Cell& cell = cells[c];
            // two texts in one cell are joined
            while (c + 1 < cells.size() && cells[c + 1].column == cell.column) {
                cell.text = (cell.text + u' ' + cells[c + 1].text).trimmed();
                // A joined cell loses its value and is written as text.
                cell.value = QVariant();
                cells.erase(cells.begin() + c + 1);
            }
            xlsx::CellFormat f;
            f.bold = cell.control->font.bold();
            if (cell.control->align & Qt::AlignRight)
                f.align = Qt::AlignRight;
            else if (cell.control->align & Qt::AlignHCenter)
                f.align = Qt::AlignHCenter;
            bool ok;
            if (!cell.value.isNull() && cell.value.typeId() == QMetaType::QDateTime) {
                f.numberFormat = spreadsheetFormat(cell.control->format);
                ok = w.writeDate(row, cell.column, cell.value.toDateTime(), w.format(f));
            } else if (!cell.value.isNull() && !xlsx::shownWholeNeedsText(cell.text)) {
                f.numberFormat = spreadsheetFormat(cell.control->format);
                ok = w.writeNumber(row, cell.column, cell.value.toDouble(), w.format(f));
            } else {
                ok = w.writeText(row, cell.column, cell.text, w.format(f));
            }
            if (!ok) {
                *error = w.error();
                w.discard();
                return false;
            }
        }
        done = qint64(i);
        // Progress is reported on rows 0, 1024, 2048 and so on. A false answer discards the
        // workbook and ends with a fixed cancel message.
        if (progress && (row & 1023) == 0 && !progress(done, qint64(texts.size()))) {
            w.discard();
            *error = QStringLiteral("Cancelado.");
            return false;
        }
    }
    if (!w.close()) {
        *error = w.error();
        return false;
    }
    // A final call reports every text done.
    if (progress)
        progress(qint64(texts.size()), qint64(texts.size()));
    return true;
}

} // namespace rpt
