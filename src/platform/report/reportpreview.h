#pragma once
// The preview window of a report: its pages one at a time, page navigation, zoom,
// printing through the system's print dialog, PDF, and export to .xlsx. A report's
// caller may add tools of its own to the tool bar.
#include "widgets/window.h"
#include "platform/report/report.h"

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace rpt {

class PageView;

class ReportPreview : public Window {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);

    // Runs a report and shows it in a new preview window at the given zoom (percent).
    // Null, and no window, when its data could not be read (the error was shown).
    static ReportPreview* preview(const Report& report, int zoomPercent = 100);

    // Runs the report again (or another one) in this window: progress while it is laid out,
    // then its first page. False when it could not be run; the pages shown stay.
    bool generate(const Report& report);

    const Document& document() const { return doc_; }
    int page() const { return page_; } // from 1; 0 when there are no pages
    void setPage(int page);
    int zoom() const { return zoom_; }
    void setZoom(int percent);

    // A tool of the caller's on the tool bar, after the window's own.
    QAction* addTool(const QString& caption, std::function<void()> action);

    // The window's own tools: each asks what it needs and reports failures itself.
    bool printPages();
    bool savePdf();
    bool exportSpreadsheet();
    // The same outputs to a chosen file, without asking.
    bool writePdfTo(const QString& path);
    bool exportSpreadsheetTo(const QString& path);

    // The print dialog; tests put their own answer in its place. Returns the previous one.
    using PrintDialog = std::function<bool(QPrinter* printer, int pageCount, QWidget* parent)>;
    static PrintDialog setPrintDialog(PrintDialog dialog);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void showPage();
    void fitWidth();

    Document doc_;
    int page_ = 0;
    int zoom_ = 100;
    QToolBar* toolbar_ = nullptr;
    QLineEdit* pageBox_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
};

} // namespace rpt
