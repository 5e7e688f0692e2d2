#include "widgets/fields.h"
#include "companydb/clock.h"
#include "base/formats.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QValidator>
#include <QWidget>

// ------------------------------------------------------------------ making fields

QLineEdit* textField(const char* name, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QLineEdit* passwordField(const char* name, int maxLength, QWidget* parent)
{
    QLineEdit* e = textField(name, maxLength, parent);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return e;
}

namespace {
class MaskCaret final : public QObject {
public:
    explicit MaskCaret(QLineEdit* field) : QObject(field), field_(field) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && !field_->hasSelectedText() && !field_->inputMask().isEmpty()) {
            const QString shown = field_->displayText();
            const qsizetype blank = shown.indexOf(u'_');
            if (blank >= 0 && field_->cursorPosition() > blank)
                field_->setCursorPosition(int(blank));
        }
        return false;
    }

private:
    QLineEdit* field_;
};
} // namespace

void caretToFirstBlankOnClick(QLineEdit* field) { field->installEventFilter(new MaskCaret(field)); }

QLineEdit* dateField(const char* name, QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setInputMask(QStringLiteral("99-99-9999;_"));
    f->setAlignment(Qt::AlignCenter);
    caretToFirstBlankOnClick(f);
    return f;
}

namespace {
// A date is typed as it is shown: "01-sep-2026", "01-sept-2026", "01/09/2026", "1-9-2026". A separator
// ("-", "/", ".", a blank) moves to the date's next section; after a section that filled itself and moved
// on already (two digits of the day), it is dropped. The month takes its name in either form, or its
// number. Letters a section refuses (the "t" of "sept" once the month is complete) change nothing. A click selects the
// section clicked, so what is typed replaces it.
// Tab leaves the date as it leaves any field; the arrow keys move between day, month and year.
class DatePicker final : public QDateEdit {
public:
    DatePicker(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { lineEdit()->installEventFilter(this); }

protected:
    // A click in the day, the month or the year selects it, so what is typed next replaces it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
            QPointer<DatePicker> self = this;
            QTimer::singleShot(0, this, [self] {
                if (self && self->hasFocus() && !self->lineEdit()->hasSelectedText())
                    self->setSelectedSection(self->currentSection());
                if (self)
                    self->movedOn_ = false;
            });
        }
        return QDateEdit::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (isSeparator(e)) {
            e->accept();
            if (!movedOn_) {
                takeTypedMonth();
                if (currentSectionIndex() + 1 < sectionCount())
                    QDateEdit::focusNextPrevChild(true); // the next section, selected
            }
            movedOn_ = false;
            return;
        }
        if (currentSection() == QDateTimeEdit::MonthSection && isTyping(e) && e->text()[0].isDigit()) {
            // the month by its number: "9" or "09" takes it and moves on; "1" waits for a second digit
            e->accept();
            monthDigits_ += e->text();
            movedOn_ = false;
            const int n = monthDigits_.toInt();
            if (monthDigits_.size() == 2 || n > 1) {
                const bool took = takeTypedMonth();
                if (took && currentSectionIndex() + 1 < sectionCount())
                    QDateEdit::focusNextPrevChild(true);
                movedOn_ = took;
                monthDigits_.clear();
            }
            return;
        }
        monthDigits_.clear();
        const int section = currentSectionIndex();
        const QString before = text();
        QDateEdit::keyPressEvent(e);
        if (currentSectionIndex() != section)
            movedOn_ = currentSectionIndex() > section && isTyping(e);
        else if (text() != before || !isTyping(e))
            movedOn_ = false;
    }
    void focusInEvent(QFocusEvent* e) override
    {
        movedOn_ = false;
        monthDigits_.clear();
        QDateEdit::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        takeTypedMonth(); // a month typed short ("sep") and left with Enter or Tab
        QDateEdit::focusOutEvent(e);
    }
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    // The month shows in three letters as every date of the program does ("sep", where the language
    // writes "sept"). The date edit itself reads and writes the language's names, so what it reads is
    // turned back to them first, and what it writes turned to the three letters.
    QString textFromDateTime(const QDateTime& dateTime) const override { return shownForm(QDateEdit::textFromDateTime(dateTime), nullptr); }
    QDateTime dateTimeFromText(const QString& text) const override { return QDateEdit::dateTimeFromText(ownForm(text, nullptr)); }
    QValidator::State validate(QString& text, int& pos) const override
    {
        QString own = ownForm(text, &pos);
        const QValidator::State state = QDateEdit::validate(own, pos);
        text = shownForm(own, &pos);
        return state;
    }
    void fixup(QString& text) const override
    {
        QString own = ownForm(text, nullptr);
        QDateEdit::fixup(own);
        text = shownForm(own, nullptr);
    }

private:
    // The month's name in a date's text (day-month-year) replaced by `to(month)` when `from(month)`
    // names it; a caret past it moves with the text after it.
    template <typename From, typename To>
    static QString replaceMonth(const QString& text, int* pos, From from, To to)
    {
        const qsizetype a = text.indexOf(u'-');
        const qsizetype b = a < 0 ? -1 : text.indexOf(u'-', a + 1);
        if (b < 0)
            return text;
        const QString name = text.mid(a + 1, b - a - 1);
        for (int m = 1; m <= 12; ++m) {
            if (!from(m).contains(name, Qt::CaseInsensitive))
                continue;
            const QString other = to(m);
            if (other == name)
                return text;
            if (pos && *pos > b - 1)
                *pos = int(*pos + other.size() - name.size());
            else if (pos && *pos > a + 1 + other.size())
                *pos = int(a + 1 + other.size());
            return text.left(a + 1) + other + text.mid(b);
        }
        return text;
    }
    QStringList languageNames(int month) const
    {
        QStringList names;
        for (const QString& n : {locale().monthName(month, QLocale::ShortFormat), locale().standaloneMonthName(month, QLocale::ShortFormat)})
            if (n.compare(monthAbbreviation(month), Qt::CaseInsensitive) != 0)
                names << n;
        return names;
    }
    // The date edit's text with the month in three letters.
    QString shownForm(const QString& text, int* pos) const
    {
        return replaceMonth(text, pos, [this](int m) { return languageNames(m); }, [](int m) { return monthAbbreviation(m); });
    }
    // A shown text with the month as the language writes it, as the date edit reads it.
    QString ownForm(const QString& text, int* pos) const
    {
        return replaceMonth(
            text, pos, [this](int m) { return languageNames(m).isEmpty() ? QStringList() : QStringList{monthAbbreviation(m)}; },
            [this](int m) { return locale().monthName(m, QLocale::ShortFormat); });
    }

    static bool isTyping(const QKeyEvent* e)
    {
        return e->text().size() == 1 && e->text()[0].isLetterOrNumber()
            && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
    static bool isSeparator(const QKeyEvent* e)
    {
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString t = e->text();
        return t.size() == 1
            && (t[0] == u'-' || t[0] == u'/' || t[0] == u'.' || t[0] == u' ' || t[0] == u',' || t[0] == u'\\');
    }

    // Sets the month typed in the month section so far, by its number or the start of its name in
    // either form ("sep" as the lists show it, "sept" as the language writes it); false when the text
    // names no month or the focus is elsewhere in the date.
    bool takeTypedMonth()
    {
        QString typed = monthDigits_;
        monthDigits_.clear();
        if (typed.isEmpty()) {
            if (currentSection() != QDateTimeEdit::MonthSection)
                return false;
            const QStringList parts = text().split(u'-');
            if (parts.size() != 3)
                return false;
            typed = parts[1];
        }
        const int month = monthFromText(typed);
        if (month == 0)
            return false;
        const QDate d = date();
        const int days = QDate(d.year(), month, 1).daysInMonth();
        const QDate chosen(d.year(), month, qMin(d.day(), days));
        if (chosen != d)
            setDate(chosen);
        return true;
    }

    bool movedOn_ = false;  // the last key typed filled its section and moved to the next
    QString monthDigits_;   // a month's number being typed
};
} // namespace

QDateEdit* datePicker(const char* name, QWidget* parent)
{
    auto* d = new DatePicker(cdb::today(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setLocale(displayLocale());
    d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    d->setCalendarPopup(true);
    d->calendarWidget()->setLocale(displayLocale());
    return d;
}

void lockField(QLineEdit* field, bool locked)
{
    field->setReadOnly(locked);
    field->setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette p = field->palette();
    const QPalette normal = QApplication::palette(field);
    p.setColor(QPalette::Base, locked ? normal.color(QPalette::Window) : normal.color(QPalette::Base));
    field->setPalette(p);
}

// ------------------------------------------------------------------ key filters

int filterDecimalKey(int code, const QString& fieldText)
{
    const bool allowed = (code >= 48 && code <= 57) || code == 46 || code == 8 || code == 27 || code == 13;
    if (!allowed)
        return 0;
    if (code == 46 && fieldText.contains(u'.'))
        return 0;
    return code;
}

int filterDigitKey(int code) { return (code >= 48 && code <= 57) || code == 8 ? code : 0; }

int lowerCaseKey(int code)
{
    if (code >= 65 && code <= 90)
        return code + 32;
    if (code == 209)
        return 241;
    return code;
}

namespace {

// The character code a key press types, as the field would receive it; -1 for a key that
// types no character (Tab "\t" and Delete "\x7f" among them: they move and edit).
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
    if (t.size() != 1)
        return -1;
    const char16_t c = t[0].unicode();
    if (c < 32 || c == 127)
        return -1;
    return c;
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
    EnterEscNavigator(QWidget* window, const QList<QWidget*>& except) : QObject(window), window_(window)
    {
        for (QWidget* w : except)
            except_ << w;
    }
    // Enter only (Esc left to the window), and on the last field it presses `button`.
    EnterEscNavigator(QWidget* window, std::function<bool(QWidget*)> isLast, QAbstractButton* button)
        : QObject(window), window_(window), withEsc_(false), isLast_(std::move(isLast)), last_(button) {}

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
        for (const QPointer<QWidget>& x : except_)
            if (x && (w == x || x->isAncestorOf(w)))
                return false;
        const int key = e->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // a push button with the focus is pressed ("Grabar" saves), as a click would; a check
            // box or an option is a field: Enter moves on and leaves it as it is
            auto* button = qobject_cast<QAbstractButton*>(w);
            if (button && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w)) {
                button->click();
                return true;
            }
            if (isLast_ && last_ && isLast_(w)) {
                if (last_->isEnabled() && last_->isVisible())
                    last_->click();
                return true;
            }
            focusStep(w, true);
            return true;
        }
        if (key == Qt::Key_Escape && withEsc_) {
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
    QList<QPointer<QWidget>> except_;
    bool withEsc_ = true;
    std::function<bool(QWidget*)> isLast_;
    QPointer<QAbstractButton> last_;
};

// The field that is taking the focus back after a refused check; null otherwise.
QPointer<QWidget> reclaiming;

// Drops the click whose press took the focus from a refused field: the press reaches the button
// after the field's check, and the button would run as if its field had been accepted.
class ClickDropper final : public QObject {
public:
    explicit ClickDropper(QWidget* target) : QObject(target)
    {
        target->installEventFilter(this);
        // the press follows the focus change at once; if none comes (a focus moved by a program), stop
        QTimer::singleShot(0, this, [this] {
            if (!pressed_)
                deleteLater();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            pressed_ = true;
            return true;
        case QEvent::MouseButtonRelease:
            if (pressed_)
                deleteLater();
            return pressed_;
        default:
            return false;
        }
    }

private:
    bool pressed_ = false;
};

class LeaveWatcher final : public QObject {
public:
    LeaveWatcher(QWidget* field, std::function<bool()> left, QWidget* exempt)
        : QObject(field), field_(field), left_(std::move(left)), exempt_(exempt) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (reclaiming && reclaiming != field_)
            return false; // the focus is going back to a refused field: nothing to check here
        QWidget* next = QApplication::focusWidget();
        if (next && (next == exempt_ || next->window() != field_->window()))
            return false;
        if (!field_->window()->isVisible())
            return false;
        if (!field_->isEnabled())
            return false; // its window waits for a child (a lookup): the user did not leave it
        if (!left_()) {
            if (reason == Qt::MouseFocusReason && qobject_cast<QAbstractButton*>(next))
                new ClickDropper(next);
            QPointer<QWidget> field = field_;
            reclaiming = field;
            QTimer::singleShot(0, field, [field] {
                if (field && field->isVisible())
                    field->setFocus(Qt::OtherFocusReason);
                reclaiming = nullptr;
            });
        }
        return false;
    }

private:
    QWidget* field_;
    std::function<bool()> left_;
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

void useDecimalKeys(QLineEdit* field) { field->installEventFilter(new KeyFilter(field, KeyFilter::Decimal)); }
void useDigitKeys(QLineEdit* field) { field->installEventFilter(new KeyFilter(field, KeyFilter::Digit)); }
void useLowerCaseKeys(QLineEdit* field) { field->installEventFilter(new KeyFilter(field, KeyFilter::Lower)); }

// ------------------------------------------------------------------ digit limits

namespace {

// The digits of a number text before and after its point; `ok` is false for a text that is no number
// as the field takes it. In a digits-only text every digit counts, leading zeros too ("007" is sent as typed).
struct DigitCount {
    bool ok = false;
    int whole = 0;
    int decimals = 0;
};

DigitCount countDigits(QStringView text, bool digitsOnly)
{
    DigitCount c;
    const QStringView t = digitsOnly ? text : text.trimmed();
    bool point = false, leading = !digitsOnly;
    for (const QChar ch : t) {
        const char16_t u = ch.unicode();
        if (u >= u'0' && u <= u'9') {
            if (point)
                ++c.decimals;
            else if (!(leading && u == u'0')) {
                ++c.whole;
                leading = false;
            }
        } else if (digitsOnly) {
            return c;
        } else if (u == u'.' && !point) {
            point = true;
        } else if (u != u',' || point) {
            return c; // thousands commas stand before the point only
        }
    }
    c.ok = true;
    return c;
}

class DigitLimitValidator final : public QValidator {
public:
    DigitLimitValidator(QLineEdit* field, DigitLimit limit, int maxChars, bool digitsOnly)
        : QValidator(field), limit_(limit), maxChars_(maxChars), digitsOnly_(digitsOnly) {}

    // An edit whose text is refused is undone by the field. (A text the program wrote is not
    // judged, and the field lets the user edit one it would refuse until it fits again.)
    State validate(QString& input, int&) const override
    {
        const DigitCount c = countDigits(input, digitsOnly_);
        return c.ok && c.whole <= limit_.whole && c.decimals <= limit_.decimals && input.size() <= maxChars_ ? Acceptable : Invalid;
    }

private:
    DigitLimit limit_;
    int maxChars_;
    bool digitsOnly_;
};

void attachDigitLimit(QLineEdit* field, DigitLimit limit, int maxChars, bool digitsOnly)
{
    // The validator counts the characters: the field's own length limit would cut a paste short.
    field->setMaxLength(32767);
    field->setValidator(new DigitLimitValidator(field, limit, maxChars, digitsOnly));
}

} // namespace

void limitDigits(QLineEdit* field, DigitLimit limit) { attachDigitLimit(field, limit, field->maxLength(), false); }

void limitToDigits(QLineEdit* field, int maxDigits) { attachDigitLimit(field, {maxDigits, 0}, maxDigits, true); }

// ------------------------------------------------------------------ field behaviour

void selectAllText(QLineEdit* field)
{
    field->setCursorPosition(0);
    field->setSelection(0, int(field->text().size()));
}

void selectAllOnEntry(QLineEdit* field) { field->installEventFilter(new SelectAllOnFocus(field)); }

void useEnterEscNavigation(QWidget* window, const QList<QWidget*>& except)
{
    // An application-wide filter sees the key before any field of the window does.
    qApp->installEventFilter(new EnterEscNavigator(window, except));
}

void useEnterToAdvance(QWidget* window, std::function<bool(QWidget*)> isLastField, QAbstractButton* press)
{
    qApp->installEventFilter(new EnterEscNavigator(window, std::move(isLastField), press));
}

void sendFocusTo(QWidget* field)
{
    QPointer<QWidget> f = field;
    reclaiming = f;
    QTimer::singleShot(0, f, [f] {
        if (f && f->isVisible())
            f->setFocus(Qt::OtherFocusReason);
        reclaiming = nullptr;
    });
}

void whenLeft(QWidget* field, std::function<void()> left, QWidget* exempt)
{
    field->installEventFilter(new LeaveWatcher(
        field,
        [left = std::move(left)] {
            left();
            return true;
        },
        exempt));
}

void checkWhenLeft(QWidget* field, std::function<bool()> check, QWidget* exempt)
{
    field->installEventFilter(new LeaveWatcher(field, std::move(check), exempt));
}

void onKeyRelease(QWidget* window, int key, std::function<void()> handler)
{
    qApp->installEventFilter(new KeyReleaseWatcher(window, key, std::move(handler)));
}
