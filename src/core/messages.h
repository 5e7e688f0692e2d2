#pragma once
// Every message box, question and file dialog of the program goes through this seam.
// The program shows real dialogs; tests install their own seam, queue answers and
// read back what was shown.
#include <QString>
#include <QStringList>

class QWidget;

enum class MsgIcon { None, Information, Question, Warning, Critical };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageShown {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;
    QString suggested;
};

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual MsgAnswer message(const MessageShown& m) = 0;
    // The chosen file, or an empty text when the user cancels.
    virtual QString fileName(const FileDialogRequest& r) = 0;
};

// Installs a seam (null puts back the real dialogs); returns the previous one.
MessageSeam* setMessageSeam(MessageSeam* seam);

// A message box; returns the button pressed.
MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);
// The error box of every screen: information icon, title "Error", OK.
void showError(const QString& text);
QString openFileName(const QString& title, const QString& filter, const QString& suggested = QString());
QString saveFileName(const QString& title, const QString& filter, const QString& suggested = QString());
