#pragma once
// A window that shows a text the user may read, copy and change: one multi-line box with both
// scroll bars, fixed size, no logic of its own (the numbers a spreadsheet load did not find).
#include "widgets/window.h"

class QPlainTextEdit;

class zText : public Window {
    Q_OBJECT
public:
    zText(const QString& caption, const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* Text1;
};
