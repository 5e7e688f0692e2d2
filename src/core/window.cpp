/*
 * Provides the base window and the opening and closing of child windows. openChild disables the
 * opener and records it as the child's return window. When the child closes, closeEvent passes
 * that window to returnToWindow, which enables and focuses it again. Activation events drive the
 * onFirstActivation and onActivation hooks, but only while the window is enabled. endProgram sets
 * a file-wide flag and then runs a replaceable handler; while the flag is set, closing windows do
 * not bring their openers back.
 */
#include "core/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QScreen>

Window::Window(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // A closed window is deleted, so any QPointer that refers to it becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
}

void Window::makeFixedDialog(bool closeBox)
{
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        f |= Qt::WindowCloseButtonHint;
    setWindowFlags(f);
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

bool Window::event(QEvent* e)
{
    // A disabled window, such as an opener waiting on its child, runs no activation hooks until
    // returnToWindow enables it.
    if (e->type() == QEvent::WindowActivate && isEnabled())
        activate();
    return QWidget::event(e);
}

void Window::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window is centred on its screen's available area only at its first show; later shows
    // keep the position it had.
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
    QWidget::closeEvent(e);
    // A close that ends up ignored emits nothing and leaves the opener disabled.
    if (!e->isAccepted())
        return;
    emit closed();
    // While the program ends, every window is closing, so no opener is shown again; a deleted
    // opener leaves returnTo_ null.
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
    window->setFocus();
    // an enabled window that is already active gets no new activation event
    if (auto* w = qobject_cast<Window*>(window); w && QApplication::activeWindow() == w)
        w->activate();
}

void openChild(QWidget* opener, Window* child)
{
    if (opener) {
        opener->setEnabled(false);
        // The opener is recorded before the child is shown, so the child's closeEvent knows where
        // to return; a subclass may replace it in its own closeEvent.
        child->setReturnTo(opener);
    }
    child->show();
    child->raise();
    child->activateWindow();
}

namespace {
bool ending = false;
std::function<void()>& endHandler()
{
    // The handler is built on first use, and the default closes each top-level window and then
    // leaves the event loop with code 0.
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
    // The flag stops a nested call and tells each closeEvent that the program is ending; it is
    // cleared afterwards so a handler set by a test can run again.
    if (ending)
        return;
    ending = true;
    endHandler()();
    ending = false;
}

std::function<void()> setEndProgramHandler(std::function<void()> handler)
{
    // The current handler is moved out before the new one takes its place, so the caller can
    // reinstall it later.
    auto previous = std::move(endHandler());
    endHandler() = std::move(handler);
    return previous;
}
