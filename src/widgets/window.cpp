/*
 * Keeps the opener–child relations among the program's top-level windows. openChild records each
 * child in its opener and disables or hides the opener by the chosen mode. When the child closes,
 * returnToWindow gives the opener back with its earlier focus. closeEvent refuses to close an
 * opener under a blocking child and takes any other open children with it. endProgram raises a
 * flag that lifts both rules while its handler closes every window.
 */
#include "widgets/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QScreen>

Window::Window(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Closing deletes the window, which is why a child's pointer can turn null and openChild
    // prunes such entries.
    setAttribute(Qt::WA_DeleteOnClose);
}

void Window::makeFixedDialog(bool closeBox)
{
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        f |= Qt::WindowCloseButtonHint;
    setWindowFlags(f);
    // Only a window that already has a layout takes the fixed size, so call this after the layout
    // is set.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void Window::activate()
{
    if (!activatedOnce_) {
        activatedOnce_ = true;
        onFirstActivation();
    }
    onActivation();
}

QList<QWidget*> Window::openChildren() const
{
    QList<QWidget*> open;
    for (const Child& c : children_)
        if (c.window && c.window->isVisible())
            open << c.window;
    return open;
}

bool Window::event(QEvent* e)
{
    // A disabled window, one with a blocking child open, runs no activation hooks until it is
    // enabled again.
    if (e->type() == QEvent::WindowActivate && isEnabled())
        activate();
    return QWidget::event(e);
}

void Window::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Centred on the first show only, so a window the user moved stays put when a hidden-mode
    // child gives it back.
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.center() - rect().center());
        }
    }
}

void Window::closeEvent(QCloseEvent* e)
{
    if (!programEnding()) {
        for (const Child& c : children_) {
            // Only Disabled or Hidden children block the close. An Enabled child, such as a
            // lookup, is closed along with its opener below.
            if (c.window && c.window->isVisible() && c.mode != WhileOpen::Enabled) {
                // closed under its child (the close box of a disabled window): the child stays in front
                e->ignore();
                c.window->raise();
                c.window->activateWindow();
                return;
            }
        }
    }
    QWidget::closeEvent(e);
    if (!e->isAccepted())
        return;
    // a child that left its opener working (a lookup) goes with it
    for (const Child& c : children_) {
        if (c.window && c.window->isVisible()) {
            // Cleared first, so the closing child does not try to hand control back to this
            // window, which is closing too.
            c.window->setReturnTo(nullptr);
            c.window->close();
        }
    }
    emit closed();
    if (!programEnding() && returnTo_)
        returnToWindow(returnTo_);
}

void returnToWindow(QWidget* window)
{
    if (!window)
        return;
    window->setEnabled(true);
    window->show();
    window->raise();
    window->activateWindow();
    // the field that had the focus before the child opened has it again
    QWidget* f = nullptr;
    if (auto* w = qobject_cast<Window*>(window)) {
        f = w->focusBeforeChild_;
        w->focusBeforeChild_ = nullptr;
    }
    // The saved widget is used only while it can still take the focus; otherwise the window's own
    // last focus widget is used.
    if (!f || !f->isEnabled() || !f->isVisibleTo(window))
        f = window->focusWidget();
    if (f)
        f->setFocus(Qt::ActiveWindowFocusReason);
    else
        window->setFocus();
    // an enabled window that is already active gets no new activation event
    if (auto* w = qobject_cast<Window*>(window); w && QApplication::activeWindow() == w)
        w->activate();
}

void openChild(QWidget* opener, Window* child, WhileOpen mode)
{
    if (opener) {
        child->setReturnTo(opener);
        if (auto* w = qobject_cast<Window*>(opener)) {
            if (mode == WhileOpen::Disabled)
                w->focusBeforeChild_ = w->focusWidget();
            // Entries for children already deleted are dropped here, so the list does not grow
            // with each child opened.
            w->children_.removeIf([](const Window::Child& c) { return c.window.isNull(); });
            w->children_ << Window::Child{child, mode};
        }
        switch (mode) {
        case WhileOpen::Disabled: opener->setEnabled(false); break;
        case WhileOpen::Hidden: opener->hide(); break;
        case WhileOpen::Enabled: break;
        }
    }
    child->show();
    child->raise();
    child->activateWindow();
}

namespace {
bool ending = false;
std::function<void()>& endHandler()
{
    static std::function<void()> h = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::exit(0);
    };
    return h;
}
} // namespace

bool programEnding() { return ending; }

void endProgram()
{
    if (ending)
        return;
    ending = true;
    endHandler()();
    // Reset after the handler returns, so a replaced handler that does not exit leaves later
    // closes under the usual rules.
    ending = false;
}

std::function<void()> setEndProgramHandler(std::function<void()> handler)
{
    // Returns the handler in force, so a caller can put it back afterwards.
    auto previous = std::move(endHandler());
    endHandler() = std::move(handler);
    return previous;
}
