/*
 * Restricts and reshapes typing in line edits and adds keyboard habits to a window, all through
 * event filters owned by the field or window. Each key filter turns a press into a character code
 * and asks its filter function for the code to keep. It then drops the press (0), lets it through
 * unchanged, or inserts the replacement itself. Enter and Escape move the focus forward and back
 * along the tab chain instead of reaching the field.
 */
#include "core/fieldrules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

int filterDecimalKey(int code, const QString& fieldText)
{
    const bool allowed = (code >= 48 && code <= 57) || code == 46 || code == 8 || code == 27 || code == 13;
    if (!allowed)
        return 0;
    // A second decimal point is refused when the field's text already holds one. Otherwise digits,
    // the point, backspace, escape and enter pass.
    if (code == 46 && fieldText.contains(u'.'))
        return 0;
    return code;
}

int filterDigitKey(int code) { return (code >= 48 && code <= 57) || code == 8 ? code : 0; }

int lowerCaseKey(int code)
{
    // Upper-case A to Z (65 to 90) become lower case by adding 32, and Ñ (209) becomes ñ (241) as
    // in Latin-1. Every other code is kept.
    if (code >= 65 && code <= 90)
        return code + 32;
    if (code == 209)
        return 241;
    return code;
}

namespace {

// The character code a key press would type, as the field would receive it.
int typedCode(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const QString t = e->text();
    // A key whose text is empty or longer than one character gives -1, which every filter passes
    // on untouched.
    if (t.size() != 1)
        return -1; // not a character: arrows, Delete, Home ... pass through
    return t[0].unicode();
}

class KeyFilter final : public QObject {
public:
    enum Kind { Decimal, Digit, Lower };
    KeyFilter(QLineEdit* field, Kind kind) : QObject(field), field_(field), kind_(kind) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // shortcuts such as paste are not typing
        const int code = typedCode(e);
        if (code < 0)
            return false;
        int out = code;
        switch (kind_) {
        case Decimal: out = filterDecimalKey(code, field_->text()); break;
        case Digit: out = filterDigitKey(code); break;
        case Lower: out = lowerCaseKey(code); break;
        }
        if (out == 0)
            return true; // dropped
        // A changed code is typed by inserting it, and the original press is eaten. For example,
        // Shift+A in a Lower field gives 65, which maps to 97, so 'a' is inserted.
        if (out != code) {
            field_->insert(QString(QChar(out)));
            return true;
        }
        return false;
    }

private:
    QLineEdit* field_;
    Kind kind_;
};

class SelectAllOnFocus final : public QObject {
public:
    explicit SelectAllOnFocus(QLineEdit* field) : QObject(field), field_(field) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // after the field has placed its own caret
            QPointer<QLineEdit> f = field_;
            // This is deferred with a zero timer because the field places its caret on focus-in
            // after this filter runs. The guarded pointer skips the call if the field is deleted
            // meanwhile.
            QTimer::singleShot(0, f, [f] {
                if (f)
                    selectAllText(f);
            });
        }
        return false;
    }

private:
    QLineEdit* field_;
};

class EnterEscNavigator final : public QObject {
public:
    explicit EnterEscNavigator(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != window_)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const int key = e->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusStep(w, true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            focusStep(w, false);
            return true;
        }
        return false;
    }

private:
    void focusStep(QWidget* from, bool next)
    {
        QWidget* w = from;
        // walk the tab chain to the next focusable, enabled, visible widget of this window
        for (int guard = 0; guard < 500; ++guard) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == from)
                return;
            if (w->window() == window_ && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window_)
                && !w->focusProxy()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return;
            }
        }
    }
    QWidget* window_;
};

} // namespace

void useDecimalKeys(QLineEdit* field) { field->installEventFilter(new KeyFilter(field, KeyFilter::Decimal)); }
void useDigitKeys(QLineEdit* field) { field->installEventFilter(new KeyFilter(field, KeyFilter::Digit)); }
void useLowerCaseKeys(QLineEdit* field) { field->installEventFilter(new KeyFilter(field, KeyFilter::Lower)); }

void selectAllText(QLineEdit* field)
{
    field->setCursorPosition(0);
    // This selects from 0 over the whole text; an empty text selects nothing.
    field->setSelection(0, int(field->text().size()));
}

void selectAllOnEntry(QLineEdit* field) { field->installEventFilter(new SelectAllOnFocus(field)); }

void useEnterEscNavigation(QWidget* window)
{
    // An application-wide filter sees the key before any field of the window does.
    qApp->installEventFilter(new EnterEscNavigator(window));
}
