#pragma once
// What every window of the program shares: a tag, first-activation and
// activation hooks, and the return to the window that opened it.
#include <QPointer>
#include <QWidget>
#include <functional>

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);

    // The window's tag: a free text the opener hands over (a key, a code).
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // The window enabled, shown and focused again when this one closes.
    void setReturnTo(QWidget* window) { returnTo_ = window; }
    QWidget* returnTo() const { return returnTo_; }

    // Fixed size at its laid-out size, title bar with only the close box.
    void makeFixedDialog(bool closeBox = true);

    // Called when the window becomes the active window; the first time also onFirstActivation.
    void activate();

signals:
    void closed();

protected:
    virtual void onFirstActivation() {}
    virtual void onActivation() {}
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QString tag_;
    QPointer<QWidget> returnTo_;
    bool activatedOnce_ = false;
    bool centred_ = false;
};

// Opens a child window: the opener is disabled while it is open and enabled and
// focused again when it closes.
void openChild(QWidget* opener, Window* child);
// Enables, shows and focuses a window that is waiting for a child to close.
void returnToWindow(QWidget* window);

// Ends the program at once: every window closes without saving.
void endProgram();
// Tests replace what ending does; returns the previous handler.
std::function<void()> setEndProgramHandler(std::function<void()> handler);
bool programEnding();
