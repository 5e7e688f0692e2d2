#pragma once
// What every window of the program shares: a tag, first-activation and activation hooks,
// and the one way a window opens another (openChild) and is returned to when it closes.
#include <QPointer>
#include <QWidget>
#include <functional>

// How the opener waits while its child is open.
enum class WhileOpen {
    Disabled, // the opener is disabled (lists and their editors, most windows)
    Hidden,   // the opener is hidden (the main menu while one of its screens is open)
    Enabled,  // the opener stays as it is (the chart-of-accounts lookup of the bank-account editor)
};

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);

    // The window's tag: a free text the opener hands over (a key, a code).
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // The window enabled, shown and focused again when this one closes (set by openChild).
    void setReturnTo(QWidget* window) { returnTo_ = window; }
    QWidget* returnTo() const { return returnTo_; }

    // Fixed size at its laid-out size, title bar with only the close box (or none).
    void makeFixedDialog(bool closeBox = true);

    // Called when the window becomes the active window; the first time also onFirstActivation.
    void activate();

    // The child windows opened from this one that are still open.
    QList<QWidget*> openChildren() const;

signals:
    void closed();

protected:
    virtual void onFirstActivation() {}
    virtual void onActivation() {}
    bool event(QEvent* e) override;
    // A window with a child open stays open (the child comes to the front instead), unless the
    // program is ending. Subclasses that override call this first and stop when it ignored.
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend void openChild(QWidget* opener, Window* child, WhileOpen mode);
    friend void returnToWindow(QWidget* window);
    QString tag_;
    // The field that had the focus when a child opened (disabling the window takes the focus away).
    QPointer<QWidget> focusBeforeChild_;
    QPointer<QWidget> returnTo_;
    struct Child {
        QPointer<Window> window;
        WhileOpen mode;
    };
    QList<Child> children_;
    bool activatedOnce_ = false;
    bool centred_ = false;
};

// Opens a child window: the opener waits as asked, and when the child closes the opener is
// enabled, shown and focused again. The opener cannot be closed while the child is open.
void openChild(QWidget* opener, Window* child, WhileOpen mode = WhileOpen::Disabled);
// Enables, shows and focuses a window that is waiting for a child to close.
void returnToWindow(QWidget* window);

// Ends the program at once: every window closes without saving.
void endProgram();
// Tests replace what ending does; returns the previous handler.
std::function<void()> setEndProgramHandler(std::function<void()> handler);
bool programEnding();
