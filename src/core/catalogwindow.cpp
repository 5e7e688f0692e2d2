/*
 * Builds the two kinds of catalogue windows and the focus and key helpers they use. A list lays
 * out a tool bar above its grid; each action carries its key as objectName, and each press is
 * routed to onTool with that key. An editor places its fields row by row through addField and
 * addWide, and finish must come last, because it appends the buttons and audit block and fixes the
 * size. The watchers are event filters parented to the field or window they serve, so they go away
 * with it.
 */
#include "core/catalogwindow.h"
#include "core/appcontext.h"
#include "core/auditblock.h"
#include "core/dbcommand.h"
#include "core/grid.h"
#include "core/messages.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

// ------------------------------------------------------------------ list

// The picture of a tool-bar button, by its key.
static QIcon toolIcon(const char* key)
{
    QStyle* st = QApplication::style();
    // Only the key's first character picks the picture, so keys that share a first letter share an
    // icon, and any other letter gets the folder icon.
    switch (key[0]) {
    case 'N': return st->standardIcon(QStyle::SP_FileIcon);
    case 'M': return st->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 'E': return st->standardIcon(QStyle::SP_TrashIcon);
    case 'U': return st->standardIcon(QStyle::SP_ArrowUp);
    case 'B': return st->standardIcon(QStyle::SP_ArrowDown);
    case 'S': return st->standardIcon(QStyle::SP_DialogCloseButton);
    default: return st->standardIcon(QStyle::SP_DirOpenIcon);
    }
}

CatalogList::CatalogList(const char* name, const QString& caption, std::initializer_list<Tool> tools, QWidget* parent)
    : Window(parent)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    body = new QVBoxLayout(this);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(22, 22));
    Toolbar1->setMovable(false);
    for (const Tool& t : tools) {
        QAction* a = Toolbar1->addAction(toolIcon(t.key), QString::fromUtf8(t.caption));
        a->setObjectName(QString::fromLatin1(t.key));
        a->setToolTip(QString::fromUtf8(t.tooltip));
        const QString key = a->objectName();
        connect(a, &QAction::triggered, this, [this, key] { onTool(key); });
    }
    body->addWidget(Toolbar1);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    body->addWidget(vsData);
    resize(640, 420);
}

QAction* CatalogList::tool(const QString& key) const
{
    for (QAction* a : Toolbar1->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

// ------------------------------------------------------------------ editor

CatalogEditor::CatalogEditor(const char* name, const QString& caption, QWidget* parent)
    : Window(parent), isNew_(appContext().isNewRecord)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    fields = new QGridLayout;
    v->addLayout(fields);
    btActualizar = new QPushButton(QStringLiteral("Grabar"), this);
    btActualizar->setObjectName(QStringLiteral("btActualizar"));
    btRegresar = new QPushButton(QStringLiteral("Salir"), this);
    btRegresar->setObjectName(QStringLiteral("btRegresar"));
    connect(btActualizar, &QPushButton::clicked, this, [this] { save(); });
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

void CatalogEditor::onFirstActivation()
{
    // The mode was read from appContext().isNewRecord at construction, so changing that flag later
    // does not switch an editor that is already open.
    if (!isNew_)
        load();
}

QLabel* CatalogEditor::addField(const QString& label, QWidget* field, int columnSpan)
{
    auto* l = new QLabel(label, this);
    l->setBuddy(field);
    // row_ counts the rows already placed: the label goes in column 0, and the field starts at
    // column 1 and spans columnSpan columns.
    fields->addWidget(l, row_, 0);
    fields->addWidget(field, row_, 1, 1, columnSpan);
    ++row_;
    return l;
}

void CatalogEditor::addWide(QWidget* widget) { fields->addWidget(widget, row_++, 1); }

void CatalogEditor::finish(bool withAudit)
{
    // This relies on the constructor's QVBoxLayout being the window's layout. The field grid stays
    // on top, then the buttons pushed to the right by the stretch, then the audit block.
    auto* v = static_cast<QVBoxLayout*>(layout());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btActualizar);
    buttons->addWidget(btRegresar);
    v->addLayout(buttons);
    if (withAudit) {
        audit = new AuditBlock(this);
        v->addWidget(audit);
    }
    makeFixedDialog();
}

bool CatalogEditor::saved(const QString& command)
{
    // run opens and closes its own connection. An empty result means the call failed, and its
    // error has already been shown.
    RecordSet rs = DbCommand::run(command);
    if (!rs)
        return false;
    // A result with no row counts as a refusal, since there is no Error column to read.
    if (rs.eof()) {
        showError(QStringLiteral("La base de datos no devolvió el resultado de la operación."));
        return false;
    }
    const QString error = rs.text(u"Error");
    if (!error.isEmpty()) {
        showError(error);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ field helpers

QLineEdit* textField(const char* name, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

namespace {

class LeaveWatcher final : public QObject {
public:
    LeaveWatcher(QWidget* field, std::function<void()> left, QWidget* exempt)
        : QObject(field), field_(field), left_(std::move(left)), exempt_(exempt) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus because the window was deactivated or a popup opened is not treated as
        // leaving the field.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        QWidget* next = QApplication::focusWidget();
        // Moving to the exempt widget or into another window skips the callback. A null next
        // widget still counts as leaving.
        if (next && (next == exempt_ || next->window() != field_->window()))
            return false;
        if (!field_->window()->isVisible())
            return false;
        left_();
        return false;
    }

private:
    QWidget* field_;
    std::function<void()> left_;
    QPointer<QWidget> exempt_;
};

class KeyReleaseWatcher final : public QObject {
public:
    KeyReleaseWatcher(QWidget* window, int key, std::function<void()> handler)
        : QObject(window), window_(window), key_(key), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyRelease)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        auto* e = static_cast<QKeyEvent*>(event);
        // Releases from other windows, other keys or auto-repeat are passed on. So is any key
        // while the window is disabled, for example while a child list is open over it.
        if (!w || w->window() != window_ || e->key() != key_ || e->isAutoRepeat() || !window_->isEnabled())
            return false;
        handler_();
        return true; // handled once, where it was typed
    }

private:
    QWidget* window_;
    int key_;
    std::function<void()> handler_;
};

} // namespace

void whenLeft(QWidget* field, std::function<void()> left, QWidget* exempt)
{
    // The watcher is parented to the field, so deleting the field removes both the filter and its
    // callback.
    field->installEventFilter(new LeaveWatcher(field, std::move(left), exempt));
}

void onKeyRelease(QWidget* window, int key, std::function<void()> handler)
{
    // Installed on the application, so it sees keys of every widget before they do. Each call adds
    // another filter, so registering the same key twice runs both handlers.
    qApp->installEventFilter(new KeyReleaseWatcher(window, key, std::move(handler)));
}
