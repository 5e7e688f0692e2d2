/*
 * Builds a list window from its tool table: one tool-bar action per tool sits over the grid. Each
 * action is named by its tool's key and routed through runTool, which applies the tool's flags
 * before onTool sees the press. Activating a data row runs the first tool flagged Opens.
 * openEditor ties an editor's save back to refill, and fitToColumns only ever widens the window
 * toward the grid's fitted width.
 */
#include "widgets/listwindow.h"
#include "base/appcontext.h"
#include "widgets/editorwindow.h"
#include "widgets/grid.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QIcon toolIcon(ToolPicture picture)
{
    QStyle* st = QApplication::style();
    switch (picture) {
    case ToolPicture::New: return st->standardIcon(QStyle::SP_FileIcon);
    case ToolPicture::Modify: return st->standardIcon(QStyle::SP_FileDialogContentsView);
    case ToolPicture::Delete: return st->standardIcon(QStyle::SP_TrashIcon);
    case ToolPicture::Open: return st->standardIcon(QStyle::SP_DirOpenIcon);
    case ToolPicture::Users: return st->standardIcon(QStyle::SP_DirHomeIcon);
    case ToolPicture::Up: return st->standardIcon(QStyle::SP_ArrowUp);
    case ToolPicture::Down: return st->standardIcon(QStyle::SP_ArrowDown);
    case ToolPicture::Print: return st->standardIcon(QStyle::SP_FileDialogDetailedView);
    case ToolPicture::Export: return st->standardIcon(QStyle::SP_DialogSaveButton);
    case ToolPicture::Apply: return st->standardIcon(QStyle::SP_DialogApplyButton);
    case ToolPicture::Close: return st->standardIcon(QStyle::SP_DialogCloseButton);
    }
    // A picture not listed above gets an empty icon.
    return {};
}

} // namespace

ListWindow::ListWindow(const char* name, const QString& caption, std::initializer_list<Tool> tools, QWidget* parent)
    : Window(parent), tools_(tools)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    body = new QVBoxLayout(this);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(22, 22));
    Toolbar1->setMovable(false);
    for (const Tool& t : tools_) {
        QAction* a = Toolbar1->addAction(toolIcon(t.picture), QString::fromUtf8(t.caption));
        a->setObjectName(QString::fromLatin1(t.key));
        a->setToolTip(QString::fromUtf8(t.tooltip));
        const QString key = a->objectName();
        // The key is copied out of the action's name, so each button goes through the same rules
        // as a double click or a direct runTool call.
        connect(a, &QAction::triggered, this, [this, key] { runTool(key); });
    }
    body->addWidget(Toolbar1);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    body->addWidget(vsData);
    connect(vsData, &DataGrid::rowActivated, this, [this](int row) {
        // Row 0 is the header or no row, so there is nothing to open. Only the first tool flagged
        // Opens runs; with none, activation does nothing.
        if (row < 1)
            return;
        for (const Tool& t : tools_)
            if (t.flags & Opens) {
                runTool(QString::fromLatin1(t.key));
                return;
            }
    });
    resize(640, 420);
}

QAction* ListWindow::tool(const QString& key) const
{
    for (QAction* a : Toolbar1->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

void ListWindow::runTool(const QString& key)
{
    for (const Tool& t : tools_) {
        if (key != QLatin1String(t.key))
            continue;
        if ((t.flags & NeedsRow) && !vsData->hasSelectedRow())
            return;
        // Closes is checked before onTool, so onTool never receives a closing tool's key. A key
        // matching no tool does nothing at all.
        if (t.flags & Closes) {
            close();
            return;
        }
        onTool(key);
        return;
    }
}

void ListWindow::openEditor(EditorWindow* editor)
{
    appContext().isNewRecord = editor->isNew();
    // Every save this editor reports refills the list, while both objects exist.
    connect(editor, &EditorWindow::saved, this, [this] { refill(); });
    openChild(this, editor);
}

void ListWindow::fitToColumns()
{
    const QMargins m = body->contentsMargins();
    int wanted = vsData->fittedWidth() + m.left() + m.right();
    if (QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() - 40);
    // This step only widens. For example, a fitted grid of 700 with margins of 9 and 9 wants 718,
    // and a 1366-wide screen caps it at 1326. A 640-wide window grows to 718, while one already
    // 800 wide stays as it is.
    if (wanted <= width())
        return;
    // Equal minimum and maximum widths mean a fixed width, which resize cannot pass, so the new
    // width is fixed instead.
    if (minimumWidth() == maximumWidth())
        setFixedWidth(wanted);
    else
        resize(wanted, height());
}
