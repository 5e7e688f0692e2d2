#pragma once
// Banded reports: a layout in twips (1440 to the inch) of sections and named
// controls, filled from one command's rows. Running a report lays it out into
// pages of positioned items; the painter draws those items on the screen, the
// printer and PDF, and the spreadsheet export writes them into cells.
//
// A report is built in code by the window that prints it: sections, controls by
// name, hooks for the work done before a section is laid out, and where its rows
// come from. Running works on a copy, so one definition can be run again.
//
// The engine knows nothing of the company: its rows come from a fetch function its
// caller hands it, page by page, and every picture (the company's logo too) is given
// to it ready.
#include <QColor>
#include <QFont>
#include <QLine>
#include <QPageSize>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace rpt {

constexpr int twipsPerInch = 1440;
constexpr int twipsPerPoint = 20;

struct Report;

enum class ControlKind {
    Label,      // fixed or program-set text
    Field,      // the value of a column of the current row, in its format
    Sum,        // the sum of a column over the group it closes, or over the report
    PageNumber, // the number of the page, in its format
    PageCount,  // the number of pages (known after the whole report is laid out)
    Line,       // from `line.p1()` to `line.p2()`
    Box,        // a rectangle frame, filled with backColor when that is valid
    Image,      // `picture` scaled into the rectangle, keeping its proportions
    SubReport,  // another report with its own data, laid out in place
};

struct Control {
    QString name;
    ControlKind kind = ControlKind::Label;
    QRect rect;                       // twips from the section's top-left corner
    QLine line;                       // the two ends of a line, twips from the section's top-left corner
    QString text;                     // a label's caption
    QString column;                   // the column of a field or a sum
    QString format;                   // display format ("#,##0.00", "dd-mmm-yy", ...)
    QFont font;                       // point size as printed
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QColor foreColor = Qt::black;
    QColor backColor;                 // invalid: transparent
    bool visible = true;
    bool wordWrap = false;            // breaks a long text into the rectangle's height
    int lineWidth = 15;               // twips, for lines and frames
    QPixmap picture;
    std::shared_ptr<Report> subReport;
};

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

struct SectionEvent;

struct Section {
    QString name;
    SectionKind kind = SectionKind::Detail;
    int height = 0;                   // twips
    bool visible = true;
    QColor backColor;                 // invalid: transparent
    std::vector<Control> controls;
    // Runs before each time the section is laid out: it may change the texts, colours and
    // visibility of the controls and of the section, for that one time.
    std::function<void(SectionEvent&)> onFormat;

    Control* control(const QString& name);
    const Control* control(const QString& name) const;
    Control& add(Control c) { controls.push_back(std::move(c)); return controls.back(); }
};

inline Section makeSection(const QString& name, SectionKind kind)
{
    Section s;
    s.name = name;
    s.kind = kind;
    return s;
}

// Consecutive rows with the same value of `column` form a group; an empty column makes one
// group of all the rows (its header prints before the first row, its footer after the last).
struct Group {
    QString column;
    Section header;
    Section footer;
    // A header never ends a page alone: it keeps on its page the headers inside it, its first line and
    // the footers that line closes.
    bool keepHeaderWithDetail = true;
};

struct PageSetup {
    QPageSize::PageSizeId size = QPageSize::Letter;
    bool landscape = false;
    int left = 1440, top = 1440, right = 1440, bottom = 1440; // margins in twips
    QSize sizeTwips() const;
    int printWidth() const { return sizeTwips().width() - left - right; }
};

// A run of consecutive rows, as a data source hands them: the names of the columns and the rows,
// each value at its column's place. Null (an invalid QVariant) stays apart from the empty text.
struct RowPage {
    QStringList columns;
    std::vector<QVariantList> rows;
    bool last = true; // no rows follow these

    // Position of a column, found without regard to case; -1 when absent.
    int column(QStringView name) const;
};

// Reads up to `count` rows from row `first` (from 0) into `out` and says in `out->last` whether
// more follow. A source may answer more rows than asked, all of them in the first page even. False
// when the rows could not be read, with the reason in `error`; an empty reason means the source has
// already told the user.
using FetchRows = std::function<bool(int first, int count, RowPage* out, QString* error)>;

// Where the rows come from. A report without a fetch function has no rows.
struct DataSource {
    FetchRows fetch;
};

// A data source over rows already read.
DataSource rowsOf(RowPage rows);

struct PageEvent {
    Report& report;
    int pageNumber; // from 1
};

struct Report {
    QString name;     // the report's name ("arEstadoCuenta"): the preview window's object name
    QString caption;  // the preview window's title; the name when empty
    PageSetup page;
    DataSource data;
    Section reportHeader = makeSection(QStringLiteral("ReportHeader"), SectionKind::ReportHeader);
    Section pageHeader = makeSection(QStringLiteral("PageHeader"), SectionKind::PageHeader);
    std::vector<Group> groups; // outermost first
    Section detail = makeSection(QStringLiteral("Detail"), SectionKind::Detail);
    Section pageFooter = makeSection(QStringLiteral("PageFooter"), SectionKind::PageFooter);
    Section reportFooter = makeSection(QStringLiteral("ReportFooter"), SectionKind::ReportFooter);

    std::function<void(Report&)> onReportStart;   // before the data is read
    std::function<void(PageEvent&)> onPageStart;  // before each page's headers
    std::function<void(Report&)> onReportEnd;     // after the last page is laid out

    Group& addGroup(const QString& column, const QString& headerName, const QString& footerName);
    // Every section, in print order (headers before footers).
    std::vector<Section*> sections();
    std::vector<const Section*> sections() const;
    Control* control(const QString& name);
    const Control* control(const QString& name) const;
    Section* section(const QString& name);
};

// What a section's hook sees and may change before the section is laid out.
struct ControlInstance {
    const Control* def = nullptr;
    QString text;
    QVariant value;      // the typed value behind a field or a sum (what a spreadsheet receives)
    QColor foreColor;
    QColor backColor;
    bool visible = true;
    QRect rect;
};

struct SectionEvent {
    Report& report;
    const Section& section;
    std::vector<ControlInstance>& controls;
    const RowPage* data;  // the report's rows
    int row;              // the current row, -1 when there is none
    int detailNumber;     // how many detail rows were laid out before this one
    int pageNumber;
    bool visible;
    QColor backColor;

    ControlInstance* control(const QString& name);
    QVariant value(const QString& column) const; // of the current row
};

// ------------------------------------------------------------------ laid-out pages

enum class ItemKind { Text, Line, Box, Image };

struct Item {
    ItemKind kind = ItemKind::Text;
    const Control* control = nullptr;  // null for a section's background
    const Section* section = nullptr;
    QRect rect;                        // twips from the page's top-left corner
    QLine line;
    QString text;
    QVariant value;                    // numbers and dates of fields and sums, else null
    QColor foreColor;
    QColor backColor;

    QString name() const { return control ? control->name : QString(); }
    QString sectionName() const { return section ? section->name : QString(); }
};

struct Page {
    std::vector<Item> items;
};

struct Document {
    std::shared_ptr<Report> report;                    // the copy that was run; items point into it
    std::vector<std::shared_ptr<Report>> subReports;   // copies of sub-reports that were run
    QSize pageSize;                                    // twips
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // The items of a control, on one page (from 1) or on every page (0).
    std::vector<const Item*> find(const QString& control, int page = 0) const;
    // The texts of a control's items, page after page.
    QStringList texts(const QString& control, int page = 0) const;
};

struct RunOptions {
    // Called while laying out; returning false stops the run (no document).
    std::function<bool(qint64 done, qint64 total)> progress;
    // How many rows are asked of a data source at a time.
    int pageRows = 5000;
};

// Runs a report: reads its rows page after page (a failed fetch shows its reason through the
// message seam), then lays it out. False when the rows could not be read or the run was stopped.
bool run(const Report& report, Document* out, const RunOptions& options = {});

// ------------------------------------------------------------------ building layouts

// A font as the reports name them ("Arial", 8) with weight.
QFont font(const QString& family, double points, bool bold = false, bool italic = false);

Control label(const QString& name, const QString& text, QRect rect, const QFont& f, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
Control field(const QString& name, const QString& column, QRect rect, const QFont& f, const QString& format = QString(),
              Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
Control sum(const QString& name, const QString& column, QRect rect, const QFont& f, const QString& format = QString(),
            Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter);
Control line(const QString& name, QLine l, int width = 15);
Control box(const QString& name, QRect rect, int width = 15);
Control image(const QString& name, QRect rect, const QPixmap& picture = QPixmap());
Control pageNumber(const QString& name, QRect rect, const QFont& f, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
Control pageCount(const QString& name, QRect rect, const QFont& f, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
Control subReport(const QString& name, QRect rect, std::shared_ptr<Report> report);

} // namespace rpt
