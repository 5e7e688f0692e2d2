#pragma once
// Every message box, question, input box, file dialog, opened file, busy state and progress
// dialog of the program goes through this seam. The program shows real dialogs; tests install
// their own seam, queue the answers and read back what was shown.
#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

enum class MsgIcon { None, Information, Question, Warning, Critical };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageShown {
    QString text;
    QString title; // empty: the program's own title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;    // "Libros de Excel (*.xlsx)"; several separated by ";;"
    QString suggested; // a folder or a file name to start from
};

// Where a long loop stands: "n de m". `finished` is set once, when the loop ends.
struct ProgressReport {
    QString title;
    QString text;
    int done = 0;
    int total = 0;
    bool cancellable = false;
    bool finished = false;
    // The box steps aside (true) while a message, question or file dialog of the loop is open, and
    // comes back (false) once it is answered: nothing waits under it.
    bool hidden = false;
};

// The program's own file dialog, as the seam shows it: not yet shown, owned by the caller.
QFileDialog* newFileDialog(QWidget* parent, const FileDialogRequest& r);
// Where a file dialog starts for a bare name: the folder last chosen in this run, else the user's
// documents (else the home folder).
QString fileDialogFolder();

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual MsgAnswer message(const MessageShown& m) = 0;
    // The chosen file, or an empty text when the user cancels.
    virtual QString fileName(const FileDialogRequest& r) = 0;
    // The typed text, or nothing when the user cancels.
    virtual std::optional<QString> input(const InputRequest& r) { return std::nullopt; }
    // Opens a finished file with the desktop's program for it; false when none could.
    virtual bool openFile(const QString& path) { return false; }
    // The program is busy in a long loop (true) or done (false).
    virtual void busy(bool on) {}
    // Shows where a long loop stands; returns false when the user asked to stop.
    virtual bool progress(const ProgressReport& p) { return true; }
};

// Installs a seam (null puts back the real dialogs); returns the previous one.
MessageSeam* setMessageSeam(MessageSeam* seam);

// The title of a message box that has none of its own.
QString programTitle();

// A message box; returns the button pressed.
MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);
// The error box of every screen: information icon, title "Error", OK.
void showError(const QString& text);
// A question with Yes and No: true for Yes.
bool askYesNo(const QString& text, const QString& title);

// An input box; nothing when the user cancels.
std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText = QString());

// File dialogs with a filter; an empty text when the user cancels.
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

// A progress dialog "n de m" for a loop of `total` steps, open for the life of the object; with a
// unit, "fila n de m". step() reports one more step done and returns false when the user stopped
// the loop (only when cancellable); the loop then stops.
class Progress {
public:
    Progress(const QString& title, int total, bool cancellable, const QString& unit = QString());
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool step();
    bool setDone(int done);
    int done() const { return report_.done; }
    bool cancelled() const { return cancelled_; }
    // "3 de 10", "1,250 de 10,000"; with a unit "fila 3 de 10"
    static QString text(int done, int total, const QString& unit = QString());

private:
    friend class ProgressAside;
    void report();

    ProgressReport report_;
    QString unit_;
    bool cancelled_ = false;
    Progress* outer_ = nullptr; // the loop this one runs inside, if any
};
