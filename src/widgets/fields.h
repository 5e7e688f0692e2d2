#pragma once
// Entry fields and what every entry window does with them: making the fields, the key filters,
// select-all on entry, the Enter/Esc navigation, and the checks run when a field is left.
#include <QLabel>
#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;
class QDateEdit;
class QLineEdit;
class QWidget;

// A label that carries a tag besides its text, as every list does: a code the window keeps with
// what it shows (the key of a movement's account beside its name, the flags of an account).
class TagLabel : public QLabel {
public:
    explicit TagLabel(const char* name, QWidget* parent = nullptr) : QLabel(parent) { setObjectName(QString::fromLatin1(name)); }
    TagLabel(const char* name, const QString& text, QWidget* parent) : QLabel(text, parent) { setObjectName(QString::fromLatin1(name)); }
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

private:
    QString tag_;
};

// ------------------------------------------------------------------ making fields

// A text box with its name and length limit.
QLineEdit* textField(const char* name, int maxLength, QWidget* parent);
// A password box: what is typed shows as "*".
QLineEdit* passwordField(const char* name, int maxLength, QWidget* parent);
// A masked day-month-year field ("99-99-9999", empty positions "_"), centred.
QLineEdit* dateField(const char* name, QWidget* parent);
// A click past what a masked field holds puts the caret on its first empty position, where
// typing goes (the account-code and date fields).
void caretToFirstBlankOnClick(QLineEdit* field);
// A date picker: the date shown "dd-MMM-yyyy" with the month's name in the display language,
// a calendar that drops down, today's date to start with.
QDateEdit* datePicker(const char* name, QWidget* parent);
// Locks a field (read-only) or unlocks it. A locked field looks read-only and is left out of
// the tab order; it can still be clicked to select and copy its text.
void lockField(QLineEdit* field, bool locked = true);

// ------------------------------------------------------------------ key filters

// Take a typed character code and return it, a changed code, or 0 to drop it.
int filterDecimalKey(int code, const QString& fieldText);
int filterDigitKey(int code);
int lowerCaseKey(int code);

// Attach a filter to a field: typed characters pass the filter before the field sees them.
// Keys that type no character (Tab, Delete, arrows, Home, End) pass untouched, and so does
// pasted text.
void useDecimalKeys(QLineEdit* field);
void useDigitKeys(QLineEdit* field);
void useLowerCaseKeys(QLineEdit* field);

// ------------------------------------------------------------------ digit limits

// How many digits a number field takes: before the decimal point (leading zeros aside) and after it.
struct DigitLimit {
    int whole;
    int decimals;
};

// The digit limits of the values the company database keeps, within what a number carries exactly on
// its way there (15 significant digits):
// an amount, shown with two decimals, up to 9,999,999,999,999.99 (the money type holds more, but a
// 16th digit would no longer reach it as typed);
inline constexpr DigitLimit kAmountDigits{13, 2};
// an exchange or accounting rate, up to 9,999,999.99999999, eight decimals as rates are kept;
inline constexpr DigitLimit kRateDigits{7, 8};
// a whole number carried as a number (the first, last and current number of a check range).
inline constexpr DigitLimit kWholeDigits{15, 0};
// A document number is sent as typed, so it takes 18 digits, all a 64-bit number can hold in full.
inline constexpr int kDocumentNumberDigits = 18;

// Holds a number field to `limit`, typed or pasted: it takes digits, thousands commas, one decimal
// point and blanks around them, and no edit gives it more digits than the limit or more characters
// than its length limit. An edit that would is refused whole (a paste is never cut short).
void limitDigits(QLineEdit* field, DigitLimit limit);
// Holds a field of digits only, sent as typed (a document number, an account's code in another
// ledger), to at most `maxDigits` digits and nothing else, typed or pasted, refused whole.
void limitToDigits(QLineEdit* field, int maxDigits);

// ------------------------------------------------------------------ field behaviour

// Entering the field selects its whole text, caret at the start.
void selectAllText(QLineEdit* field);
void selectAllOnEntry(QLineEdit* field);

// The window sees every key first: Enter moves to the next field, Esc to the previous; both are dropped.
// Keys typed in one of the `except` widgets (a grid that takes Enter itself) reach it untouched.
// Enter on a push button presses it; on a check box it moves on like any field.
void useEnterEscNavigation(QWidget* window, const QList<QWidget*>& except = {});

// Enter moves to the next field as above, and on the last field (`isLastField` says which, given
// the widget the key was typed in) presses `press`, so a clerk types a whole entry through to
// "Grabar". A list or calendar that has dropped down is a window of its own: Enter there still
// chooses its item. Esc is left to the window.
void useEnterToAdvance(QWidget* window, std::function<bool(QWidget*)> isLastField, QAbstractButton* press);

// Calls `left` when the field loses the focus to another widget of its window, except to
// `exempt` (a "Salir" button leaves without validating). A change of window does not count.
void whenLeft(QWidget* field, std::function<void()> left, QWidget* exempt = nullptr);

// As whenLeft, for a check: when `check` returns false the field takes the focus back.
// While a field takes the focus back, the field it takes it from runs no check of its own,
// so two refused fields never set each other off.
void checkWhenLeft(QWidget* field, std::function<bool()> check, QWidget* exempt = nullptr);

// Moves the focus to a field whose value another one needs (the rate an amount is converted with),
// after the event that asked for it. The field the focus leaves on the way runs no check of its own.
void sendFocusTo(QWidget* field);

// Calls `handler` when the key is released anywhere in the window (the window sees it first).
void onKeyRelease(QWidget* window, int key, std::function<void()> handler);
