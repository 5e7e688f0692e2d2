/*
 * Holds a report's definitions and turns a report and its rows into laid-out pages. Builder
 * functions make the controls of sections. Sections and controls are found by name, without case,
 * in the fixed order that sections() gives. run copies the report, calls its start callback, reads
 * every row through fetch and hands the rows to a Layouter. The Layouter places the report header,
 * then around each row the group footers and headers and the detail, then the closing footers,
 * breaking pages as sections fill them. Each placed control becomes an Item; page counts are
 * filled in once the last page is known.
 */
#include "platform/report/report.h"

#include "widgets/messages.h"
#include "base/values.h"
#include "platform/report/reportformat.h"

#include <QHash>
#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace rpt {

// ------------------------------------------------------------------ definitions

QSize PageSetup::sizeTwips() const
{
    // The paper size in points, converted to twips and swapped for landscape.
    const QSizeF pt = QPageSize(size).size(QPageSize::Point);
    const QSize s(qRound(pt.width() * twipsPerPoint), qRound(pt.height() * twipsPerPoint));
    return landscape ? s.transposed() : s;
}

Control* Section::control(const QString& name)
{
    for (Control& c : controls)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The const form reuses the non-const search, which changes nothing.
const Control* Section::control(const QString& name) const { return const_cast<Section*>(this)->control(name); }

Group& Report::addGroup(const QString& column, const QString& headerName, const QString& footerName)
{
    // Each new group is appended last, so it becomes the innermost group.
    Group g;
    g.column = column;
    g.header.name = headerName;
    g.header.kind = SectionKind::GroupHeader;
    g.footer.name = footerName;
    g.footer.kind = SectionKind::GroupFooter;
    groups.push_back(std::move(g));
    return groups.back();
}

std::vector<Section*> Report::sections()
{
    // Outer group headers come before inner ones and footers in reverse: report header, page
    // header, group headers, detail, group footers innermost first, page footer, report footer.
    // Name searches follow this order.
    std::vector<Section*> s{&reportHeader, &pageHeader};
    for (Group& g : groups)
        s.push_back(&g.header);
    s.push_back(&detail);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        s.push_back(&it->footer);
    s.push_back(&pageFooter);
    s.push_back(&reportFooter);
    return s;
}

std::vector<const Section*> Report::sections() const
{
    std::vector<const Section*> out;
    for (Section* s : const_cast<Report*>(this)->sections())
        out.push_back(s);
    return out;
}

Control* Report::control(const QString& name)
{
    // When two sections hold controls of the same name, the first in section order wins.
    for (Section* s : sections())
        if (Control* c = s->control(name))
            return c;
    return nullptr;
}

const Control* Report::control(const QString& name) const { return const_cast<Report*>(this)->control(name); }

Section* Report::section(const QString& name)
{
    for (Section* s : sections())
        if (s->name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

ControlInstance* SectionEvent::control(const QString& name)
{
    for (ControlInstance& c : controls)
        if (c.def->name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

int RowPage::column(QStringView name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DataSource rowsOf(RowPage rows)
{
    // The rows are held in one shared page, so every copy of the source reads the same rows, and
    // each fetch copies out the slice asked for. With 10 rows, first 8 and count 5 give rows 8 and
    // 9 with last set. A negative count gives everything from first; a first past the end gives no
    // rows and last.
    auto kept = std::make_shared<const RowPage>(std::move(rows));
    DataSource d;
    d.fetch = [kept](int first, int count, RowPage* out, QString*) {
        out->columns = kept->columns;
        const int total = int(kept->rows.size());
        const int from = std::clamp(first, 0, total);
        const int to = count < 0 || count > total - from ? total : from + count;
        out->rows.assign(kept->rows.begin() + from, kept->rows.begin() + to);
        out->last = to >= total;
        return true;
    };
    return d;
}

QVariant SectionEvent::value(const QString& column) const
{
    // Gives an empty value when the event has no data, no current row, or no column of that name.
    if (!data || row < 0)
        return {};
    const int c = data->column(column);
    return c < 0 ? QVariant() : data->rows[row][c];
}

std::vector<const Item*> Document::find(const QString& control, int page) const
{
    std::vector<const Item*> out;
    for (int p = 0; p < int(pages.size()); ++p) {
        // page counts from 1; 0 or below searches every page. Items without a control, such as
        // section backgrounds, never match.
        if (page > 0 && p != page - 1)
            continue;
        for (const Item& i : pages[p].items)
            if (i.control && i.control->name.compare(control, Qt::CaseInsensitive) == 0)
                out.push_back(&i);
    }
    return out;
}

QStringList Document::texts(const QString& control, int page) const
{
    QStringList l;
    for (const Item* i : find(control, page))
        l << i->text;
    return l;
}

// ------------------------------------------------------------------ builders

QFont font(const QString& family, double points, bool bold, bool italic)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

Control label(const QString& name, const QString& text, QRect rect, const QFont& f, Qt::Alignment a)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Label;
    c.text = text;
    c.rect = rect;
    c.font = f;
    c.align = a;
    return c;
}

Control field(const QString& name, const QString& column, QRect rect, const QFont& f, const QString& format, Qt::Alignment a)
{
    Control c = label(name, QString(), rect, f, a);
    c.kind = ControlKind::Field;
    c.column = column;
    c.format = format;
    return c;
}

Control sum(const QString& name, const QString& column, QRect rect, const QFont& f, const QString& format, Qt::Alignment a)
{
    Control c = field(name, column, rect, f, format, a);
    c.kind = ControlKind::Sum;
    return c;
}

Control line(const QString& name, QLine l, int width)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Line;
    c.line = l;
    c.rect = QRect(l.p1(), l.p2()).normalized();
    c.lineWidth = width;
    return c;
}

Control box(const QString& name, QRect rect, int width)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Box;
    c.rect = rect;
    c.lineWidth = width;
    return c;
}

Control image(const QString& name, QRect rect, const QPixmap& picture)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Image;
    c.rect = rect;
    c.picture = picture;
    return c;
}

Control pageNumber(const QString& name, QRect rect, const QFont& f, Qt::Alignment a)
{
    Control c = label(name, QString(), rect, f, a);
    c.kind = ControlKind::PageNumber;
    return c;
}

Control pageCount(const QString& name, QRect rect, const QFont& f, Qt::Alignment a)
{
    Control c = label(name, QString(), rect, f, a);
    c.kind = ControlKind::PageCount;
    return c;
}

Control subReport(const QString& name, QRect rect, std::shared_ptr<Report> report)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::SubReport;
    c.rect = rect;
    c.subReport = std::move(report);
    return c;
}

// ------------------------------------------------------------------ laying out

namespace {

// Reads all of a report's rows, page after page, into `rows`. A failed fetch shows its reason
// (unless its source has told the user already) and answers false.
bool fetch(const DataSource& source, int pageRows, RowPage* rows)
{
    *rows = RowPage();
    // A report without a fetch function has no rows but still lays out.
    if (!source.fetch)
        return true;
    pageRows = std::max(1, pageRows);
    for (int first = 0;;) {
        RowPage page;
        QString error;
        if (!source.fetch(first, pageRows, &page, &error)) {
            if (!error.isEmpty())
                showError(error);
            return false;
        }
        // Only the first page's column names are kept.
        if (first == 0)
            rows->columns = std::move(page.columns);
        const int got = int(page.rows.size());
        if (rows->rows.empty())
            rows->rows = std::move(page.rows);
        else
            std::move(page.rows.begin(), page.rows.end(), std::back_inserter(rows->rows));
        // The next request starts after the rows actually received, so a source that returns fewer
        // rows than asked is read on.
        first += got;
        // a page without rows ends the data even when it does not say so
        if (page.last || got == 0)
            return true;
    }
}

// Lays out one report over rows already read. In paged mode it breaks pages and places page
// headers and footers. In continuous mode, used for sub-reports, everything goes onto one page of
// unbounded height, as wide as the sub-report control, with no margins, page header or page
// footer.
class Layouter {
public:
    Layouter(Document& doc, Report& report, const RowPage* data, const RunOptions& options, bool continuous)
        : doc_(doc), rep_(report), data_(data), options_(options), continuous_(continuous)
    {
        pageSize_ = continuous ? QSize(report.page.printWidth(), 0) : report.page.sizeTwips();
        left_ = continuous ? 0 : report.page.left;
        top_ = continuous ? 0 : report.page.top;
    }

    bool run();
    std::vector<Page> pages;
    int height() const { return y_; }

private:
    // A section's controls with their data columns resolved once, kept per section address.
    struct Prepared {
        std::vector<int> columns;               // per control: column of the data, -1 none
        std::vector<ControlInstance> instances; // reused for each time the section is laid out
    };
    // The running total of one sum control.
    struct Sum {
        int column = -1;
        int level = -1; // group whose header resets it; -1: the whole report
        // long double keeps precision over many added rows.
        long double total = 0;
    };

    Prepared& prepared(const Section& s);
    void startPage(bool withHeader);
    void finishPage();
    // Lays out one section; `keepWith` is the height that must fit after it on the same page.
    bool place(const Section& s, int row, int keepWith = 0, bool breakable = true);
    void layOut(const Section& s, std::vector<ControlInstance>& inst, const QColor& back, int height,
              const std::vector<std::pair<const ControlInstance*, Page>>& subs);
    int groupBreak(int row) const;
    // The height a page offers below its page header, before its page footer.
    int freshPageBody() const;
    bool visible(const Section& s) const { return s.visible; }

    Document& doc_;
    Report& rep_;
    const RowPage* data_;
    const RunOptions& options_;
    bool continuous_;
    QSize pageSize_;
    int left_ = 0, top_ = 0;
    int y_ = 0;
    // The y that body sections may not pass on the current page; the page footer starts there.
    int bodyBottom_ = 0;
    int pageNumber_ = 0;
    // Set once a body section is on the current page. A page break is considered only then, so a
    // section taller than a page is placed anyway instead of breaking pages without end.
    bool bodyStarted_ = false;
    // Detail sections placed so far; passed to format callbacks.
    int detailCount_ = 0;
    // The row that page headers and footers see.
    int currentRow_ = -1;
    std::unordered_map<const Section*, Prepared> prepared_;
    std::unordered_map<const Control*, Sum> sums_;
    // Page-count items waiting for the final count, by page index and item index.
    std::vector<std::pair<int, int>> pageCounts_; // page, item
    // Each group's data column, or -1 when it has none.
    std::vector<int> groupColumns_;
    // Set when a sub-report cannot fetch or lay out; run then stops.
    bool failed_ = false;
};

Layouter::Prepared& Layouter::prepared(const Section& s)
{
    // Cached per section. The instances live as long as the Layouter, and format callbacks are
    // handed them.
    auto it = prepared_.find(&s);
    if (it != prepared_.end())
        return it->second;
    Prepared& p = prepared_[&s];
    for (const Control& c : s.controls) {
        int col = -1;
        // A column is resolved only for fields and sums that name one; it is -1 when none is named
        // or the name is not found.
        if ((c.kind == ControlKind::Field || c.kind == ControlKind::Sum) && !c.column.isEmpty() && data_)
            col = data_->column(c.column);
        p.columns.push_back(col);
        ControlInstance inst;
        inst.def = &c;
        p.instances.push_back(inst);
    }
    return p;
}

void Layouter::startPage(bool withHeader)
{
    pages.emplace_back();
    ++pageNumber_;
    // y restarts at the top margin.
    y_ = top_;
    bodyStarted_ = false;
    if (continuous_) {
        bodyBottom_ = INT_MAX;
        return;
    }
    // In paged mode the page-start callback runs before the page header is placed.
    if (rep_.onPageStart) {
        PageEvent e{rep_, pageNumber_};
        rep_.onPageStart(e);
    }
    // With a page height of 16000, a bottom margin of 1000 and a visible footer of 500, the body
    // ends at 14500.
    bodyBottom_ = pageSize_.height() - rep_.page.bottom - (rep_.pageFooter.visible ? rep_.pageFooter.height : 0);
    // run opens the first page without its header, because there the report header is placed
    // before the page header.
    if (withHeader)
        place(rep_.pageHeader, currentRow_, 0, false);
}

void Layouter::finishPage()
{
    if (continuous_)
        return;
    if (rep_.pageFooter.visible) {
        // The footer is pinned to the bottom of the page, whatever height the body used.
        y_ = pageSize_.height() - rep_.page.bottom - rep_.pageFooter.height;
        place(rep_.pageFooter, currentRow_, 0, false);
    }
}

bool Layouter::place(const Section& s, int row, int keepWith, bool breakable)
{
    // Returns false when the section is hidden by its flag or its format callback, when a page
    // section is asked for in continuous mode, and when a sub-report fails. Otherwise the section
    // is on a page and y has moved past it.
    if (!s.visible)
        return false;
    if (continuous_ && (s.kind == SectionKind::PageHeader || s.kind == SectionKind::PageFooter))
        return false;
    Prepared& p = prepared(s);
    const bool hasRow = data_ && row >= 0 && row < int(data_->rows.size());
    for (std::size_t i = 0; i < s.controls.size(); ++i) {
        const Control& c = s.controls[i];
        ControlInstance& inst = p.instances[i];
        // Each instance is reset from its definition, so changes a format callback made for the
        // previous row do not carry over.
        inst.visible = c.visible;
        inst.rect = c.rect;
        inst.foreColor = c.foreColor;
        inst.backColor = c.backColor;
        switch (c.kind) {
        case ControlKind::Field: {
            const int col = p.columns[i];
            // A field without a column shows its fixed text. A field whose column cannot be read
            // for this row is blank.
            if (c.column.isEmpty()) {
                inst.text = c.text;
                inst.value = QVariant();
            } else if (hasRow && col >= 0) {
                const QVariant& v = data_->rows[row][col];
                inst.text = formatValue(v, c.format);
                inst.value = typedValue(v, c.format);
            } else {
                inst.text.clear();
                inst.value = QVariant();
            }
            break;
        }
        case ControlKind::Sum: {
            const auto it = sums_.find(&c);
            // A sum shows its total so far; a control not in sums_ shows 0.
            const double total = it == sums_.end() ? 0.0 : double(it->second.total);
            inst.value = total;
            inst.text = formatValue(total, c.format);
            break;
        }
        case ControlKind::Label:
            inst.text = c.text;
            inst.value = QVariant();
            break;
        // Page numbers and counts get their text in layOut; lines, boxes, images and sub-reports
        // have no text.
        default:
            inst.text.clear();
            inst.value = QVariant();
            break;
        }
    }
    bool shown = true;
    QColor back = s.backColor;
    if (s.onFormat) {
        // The callback sees the instances and may change them, hide the section or change its
        // background. It gets row -1 when there is no current row.
        SectionEvent e{rep_, s, p.instances, data_, hasRow ? row : -1, detailCount_, pageNumber_, true, back};
        s.onFormat(e);
        shown = e.visible;
        back = e.backColor;
    }
    if (!shown)
        return false;

    // sub-reports are laid out now: they make the section taller than designed
    int height = s.height;
    std::vector<std::pair<const ControlInstance*, Page>> subs;
    for (const ControlInstance& inst : p.instances) {
        if (inst.def->kind != ControlKind::SubReport || !inst.visible || !inst.def->subReport)
            continue;
        // Each placing lays out a fresh copy of the sub-report. The copy is kept in the document,
        // so items pointing at its controls stay valid.
        auto sub = std::make_shared<Report>(*inst.def->subReport);
        doc_.subReports.push_back(sub);
        sub->page.left = sub->page.right = 0;
        sub->page.size = QPageSize::Custom;
        if (sub->onReportStart)
            sub->onReportStart(*sub);
        RowPage rows;
        // A sub-report's failed fetch fails the whole run.
        if (!fetch(sub->data, options_.pageRows, &rows)) {
            failed_ = true;
            return false;
        }
        Layouter inner(doc_, *sub, &rows, options_, true);
        inner.pageSize_ = QSize(inst.rect.width(), 0);
        if (!inner.run()) {
            failed_ = true;
            return false;
        }
        // The section grows by the sub-report's height in place of the control's designed height,
        // and keeps the designed space below the control. A section 1000 high with the control
        // from 200 to 499 and a sub-report 2000 high gives 200 + 2000 + 500 = 2700.
        const int grown = inst.rect.top() + inner.height() + std::max(0, s.height - inst.rect.bottom() - 1);
        height = std::max(height, grown);
        // A continuous layout opens only one page.
        subs.emplace_back(&inst, inner.pages.empty() ? Page() : std::move(inner.pages.front()));
    }

    // A break happens only when a body section already stands on this page and this section plus
    // keepWith would pass the body bottom. Page headers and footers are placed with breakable
    // false.
    if (breakable && !continuous_ && bodyStarted_ && y_ + height + keepWith > bodyBottom_) {
        finishPage();
        startPage(true);
    }
    layOut(s, p.instances, back, height, subs);
    y_ += height;
    // Page headers and footers do not count as body, so the first body section on a page never
    // breaks it.
    if (s.kind != SectionKind::PageHeader && s.kind != SectionKind::PageFooter)
        bodyStarted_ = true;
    return true;
}

void Layouter::layOut(const Section& s, std::vector<ControlInstance>& inst, const QColor& back, int height,
                    const std::vector<std::pair<const ControlInstance*, Page>>& subs)
{
    Page& page = pages.back();
    // Control positions are section-relative; they are shifted by the left margin and the current
    // y.
    const QPoint at(left_, y_);
    if (back.isValid() && height > 0) {
        Item i;
        i.kind = ItemKind::Box;
        i.section = &s;
        // In paged mode the background spans the printable width: the page width minus both
        // margins.
        i.rect = QRect(left_, y_, pageSize_.width() - (continuous_ ? 0 : rep_.page.left + rep_.page.right), height);
        i.backColor = back;
        page.items.push_back(std::move(i));
    }
    for (ControlInstance& c : inst) {
        if (!c.visible)
            continue;
        const Control& d = *c.def;
        Item i;
        i.control = &d;
        i.section = &s;
        i.rect = c.rect.translated(at);
        i.foreColor = c.foreColor;
        i.backColor = c.backColor;
        switch (d.kind) {
        case ControlKind::Label:
        case ControlKind::Field:
        case ControlKind::Sum:
            i.kind = ItemKind::Text;
            i.text = c.text;
            i.value = c.value;
            break;
        case ControlKind::PageNumber:
            i.kind = ItemKind::Text;
            i.value = pageNumber_;
            i.text = formatValue(pageNumber_, d.format);
            break;
        case ControlKind::PageCount:
            i.kind = ItemKind::Text;
            // The text is left empty and the item's place recorded; run fills in the count once
            // every page exists.
            pageCounts_.emplace_back(int(pages.size()) - 1, int(page.items.size()));
            break;
        case ControlKind::Line:
            i.kind = ItemKind::Line;
            // A line follows its control when a format callback has moved the control's rect.
            i.line = d.line.translated(at + (c.rect.topLeft() - d.rect.topLeft()));
            break;
        case ControlKind::Box:
            i.kind = ItemKind::Box;
            break;
        case ControlKind::Image:
            i.kind = ItemKind::Image;
            break;
        case ControlKind::SubReport:
            // The sub-report's items move to the control's place on this page. The control itself
            // adds no item, since continue skips the push below.
            for (const auto& [owner, sub] : subs) {
                if (owner != &c)
                    continue;
                const QPoint off = i.rect.topLeft();
                for (const Item& si : sub.items) {
                    Item moved = si;
                    moved.rect.translate(off);
                    moved.line.translate(off);
                    page.items.push_back(std::move(moved));
                }
            }
            continue;
        }
        page.items.push_back(std::move(i));
    }
}

// The outermost group that changes at `row` (groups.size() when none does).
int Layouter::groupBreak(int row) const
{
    // Compares group columns of this row and the previous row, outermost first. Row 0 gives 0, so
    // every group opens. A group without a column never breaks on its own, but it is closed and
    // reopened when an outer group breaks. With groups Region and City, rows (North, A) then
    // (North, B) give 1, so only City breaks.
    const int n = int(rep_.groups.size());
    if (row == 0)
        return 0;
    for (int k = 0; k < n; ++k) {
        const int col = groupColumns_[k];
        if (col < 0)
            continue;
        if (data_->rows[row][col] != data_->rows[row - 1][col])
            return k;
    }
    return n;
}

int Layouter::freshPageBody() const
{
    if (continuous_)
        return INT_MAX;
    // With a page of 16000, a bottom margin of 1000, a footer of 500, a top margin of 1000 and a
    // header of 800, this gives 12700.
    return pageSize_.height() - rep_.page.bottom - (rep_.pageFooter.visible ? rep_.pageFooter.height : 0) - top_
        - (rep_.pageHeader.visible ? rep_.pageHeader.height : 0);
}

bool Layouter::run()
{
    const int rows = data_ ? int(data_->rows.size()) : 0;
    const int groups = int(rep_.groups.size());
    for (const Group& g : rep_.groups)
        groupColumns_.push_back(g.column.isEmpty() || !data_ ? -1 : data_->column(g.column));
    // each sum is reset where its group starts; sums elsewhere run over the whole report
    for (Section* s : rep_.sections()) {
        // The index of the group whose header or footer holds the sum, else -1. A break index is
        // never negative, so totals at -1 are never reset.
        int level = -1;
        for (int k = 0; k < groups; ++k)
            if (s == &rep_.groups[k].header || s == &rep_.groups[k].footer)
                level = k;
        for (const Control& c : s->controls)
            if (c.kind == ControlKind::Sum)
                sums_[&c] = Sum{c.column.isEmpty() || !data_ ? -1 : data_->column(c.column), level, 0};
    }

    // With no rows the current row is -1, so headers and footers see no row.
    currentRow_ = rows > 0 ? 0 : -1;
    startPage(false);
    place(rep_.reportHeader, currentRow_);
    if (!continuous_)
        place(rep_.pageHeader, currentRow_, 0, false);
    if (failed_)
        return false;

    const int detailHeight = rep_.detail.visible ? rep_.detail.height : 0;
    for (int r = 0; r < rows; ++r) {
        // Progress is asked every 512 rows; a false answer cancels the run and no document is
        // made.
        if (options_.progress && (r & 511) == 0 && !options_.progress(r, rows))
            return false;
        const int k = groupBreak(r);
        // Footers of the groups this row breaks go first, innermost first, with the previous row
        // as their data, so they show the closed group's values and totals.
        if (r > 0)
            for (int g = groups - 1; g >= k; --g)
                place(rep_.groups[g].footer, r - 1);
        currentRow_ = r;
        // The totals of the breaking groups and of the groups inside them are reset after those
        // footers and before the new headers.
        for (auto& [control, sum] : sums_)
            if (sum.level >= k)
                sum.total = 0;
        // the footers this row closes: of every group that ends with it
        const int closing = r + 1 < rows ? groupBreak(r + 1) : 0;
        int footers = 0;
        for (int g = closing; g < groups; ++g)
            footers += rep_.groups[g].footer.visible ? rep_.groups[g].footer.height : 0;
        // a heading keeps on its page the headings inside it, its first line, and the footers that line
        // closes (a group of one line goes whole). A block taller than a fresh page cannot go whole:
        // the heading then keeps just its line, and the line does not leave it for its footers.
        int block = detailHeight + footers;
        for (int g = k; g < groups; ++g)
            block += rep_.groups[g].header.visible ? rep_.groups[g].header.height : 0;
        // With a detail of 300, closing footers of 400 and opening headers of 500, the block is
        // 1200. That fits a fresh body of 12700, so the footers are kept with it.
        const bool whole = block <= freshPageBody();
        for (int g = k; g < groups; ++g) {
            // Header g keeps with it the headers inside it, the detail and, when the block fits,
            // the closing footers. This applies only if the group asks for it.
            int keep = detailHeight + (whole ? footers : 0);
            for (int inner = g + 1; inner < groups; ++inner)
                keep += rep_.groups[inner].header.visible ? rep_.groups[inner].header.height : 0;
            place(rep_.groups[g].header, r, rep_.groups[g].keepHeaderWithDetail ? keep : 0);
        }
        // Rows are added after the headers are placed, so headers show totals without the current
        // row while the detail and footers include it. Text values go through toNumber; null
        // values are skipped.
        for (auto& [control, sum] : sums_)
            if (sum.column >= 0) {
                const QVariant& v = data_->rows[r][sum.column];
                if (!v.isNull())
                    sum.total += v.typeId() == QMetaType::QString ? toNumber(v.toString()) : v.toDouble();
            }
        // the last line of a group keeps its footers on its page
        place(rep_.detail, r, whole ? footers : 0);
        ++detailCount_;
        if (failed_)
            return false;
    }
    // After the last row, the footers of every group are placed innermost first. With no rows
    // there are no group footers, and the report footer gets row -1.
    if (rows > 0)
        for (int g = groups - 1; g >= 0; --g)
            place(rep_.groups[g].footer, rows - 1);
    place(rep_.reportFooter, rows - 1);
    finishPage();
    if (failed_)
        return false;
    // A final progress call reports every row done and can still cancel.
    if (options_.progress && !options_.progress(rows, rows))
        return false;

    const int count = int(pages.size());
    // Every page-count item gets the final number of pages.
    for (const auto& [p, i] : pageCounts_) {
        Item& item = pages[p].items[i];
        item.value = count;
        item.text = formatValue(count, item.control->format);
    }
    return true;
}

} // namespace

bool run(const Report& report, Document* out, const RunOptions& options)
{
    Document doc;
    // A copy is laid out, so callbacks change only the copy the document holds.
    doc.report = std::make_shared<Report>(report);
    Report& rep = *doc.report;
    if (rep.onReportStart)
        rep.onReportStart(rep);
    RowPage rows;
    // out is written only when every step succeeds. A failed fetch, a cancelled progress or a
    // failed sub-report leaves it untouched.
    if (!fetch(rep.data, options.pageRows, &rows))
        return false;
    Layouter layouter(doc, rep, &rows, options, false);
    if (!layouter.run())
        return false;
    doc.pages = std::move(layouter.pages);
    doc.pageSize = rep.page.sizeTwips();
    if (rep.onReportEnd)
        rep.onReportEnd(rep);
    *out = std::move(doc);
    return true;
}

} // namespace rpt
