#pragma once
// Key filters and field behaviour shared by every entry window.
#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

// Key filters: take a typed character code and return it, a changed code, or 0 to drop it.
int filterDecimalKey(int code, const QString& fieldText);
int filterDigitKey(int code);
int lowerCaseKey(int code);

// Attach a filter to a field: typed keys pass the filter before the field sees them.
// (Pasted text is not filtered.)
void useDecimalKeys(QLineEdit* field);
void useDigitKeys(QLineEdit* field);
void useLowerCaseKeys(QLineEdit* field);

// Entering the field selects its whole text, caret at the start.
void selectAllText(QLineEdit* field);
void selectAllOnEntry(QLineEdit* field);

// The window sees every key first: Enter moves to the next field, Esc to the previous; both are dropped.
void useEnterEscNavigation(QWidget* window);
