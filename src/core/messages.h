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

// Where a long loop stands: "n de m". `finished` is set once, when the loop ends.
struct ProgressReport {
    QString title;
    QString text;
    int done = 0;
    int total = 0;
    bool cancellable = false;
    bool finished = false;
};

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual MsgAnswer message(const MessageShown& m) = 0;
    // The chosen file, or an empty text when the user cancels.
    virtual QString fileName(const FileDialogRequest& r) = 0;
    // Opens a finished file with the desktop's program for it; false when none could.
    virtual bool openFile(const QString& path) { return false; }
    // The program is busy in a long loop (true) or done (false).
    virtual void busy(bool on) {}
    // Shows where a long loop stands; returns false when the user asked to stop.
    virtual bool progress(const ProgressReport& p) { return true; }
};

// Installs a seam (null puts back the real dialogs); returns the previous one.
MessageSeam* setMessageSeam(MessageSeam* seam);

// A message box; returns the button pressed.
MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);
// The error box of every screen: information icon, title "Error", OK.
void showError(const QString& text);
QString openFileName(const QString& title, const QString& filter, const QString& suggested = QString());
QString saveFileName(const QString& title, const QString& filter, const QString& suggested = QString());

// Opens a finished file (an export, a PDF) with the desktop's program; says so when it cannot.
bool openWithDesktop(const QString& path);

// The busy state for the life of the object (the wait cursor on screen). Nests.
class BusyState {
public:
    BusyState();
    ~BusyState();
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;
};

// A progress dialog "n de m" for a loop of `total` steps, open for the life of the object.
// setDone() reports the steps done and returns false when the user stopped the loop
// (only when cancellable); the loop then stops.
class Progress {
public:
    Progress(const QString& title, int total, bool cancellable);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool step() { return setDone(report_.done + 1); }
    bool setDone(int done);
    int done() const { return report_.done; }
    bool cancelled() const { return cancelled_; }
    // "3 de 10"
    static QString text(int done, int total);

private:
    ProgressReport report_;
    bool cancelled_ = false;
};
