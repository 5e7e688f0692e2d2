#pragma once
// What the statement, document query and void windows share: dates as the workstation writes
// them, a document number as the windows send it, lists whose choice can be taken back, buttons
// that Enter presses, and a grid that widens its window to its columns.
#include <QDate>
#include <QString>
#include <functional>

class CodeCombo;
class DataGrid;
class QPushButton;
class QWidget;

// A date in the short form of the user's language settings ("5/3/25" in Spanish).
QString shortDate(const QDate& date);

// The document number typed in a digits-only field, as a command receives it: its digits without
// leading zeros, exactly (numbers of 16 to 20 digits too), or 0 when it is blank. Text pasted
// into the field that is not only digits is read as a number.
QString documentNumberText(const QString& typed);

// Delete and Backspace on an optional list take its choice back (no line, empty tag).
void allowNoChoice(CodeCombo* list);

// A button with its name; Enter presses it when it has the focus.
QPushButton* pushButton(const char* name, const QString& caption, QWidget* parent);

// Enter in the field runs `action` and goes no further. Installed after a key filter, it sees
// Enter before the filter drops it.
void runOnEnter(QWidget* field, std::function<void()> action);

// Widens the grid, and its fixed-size window with it, so that its columns show without scrolling
// sideways, as far as the screen allows; a window that would leave the screen moves back onto it.
void widenToColumns(DataGrid* grid);
