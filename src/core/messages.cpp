/*
 * Every dialog call goes through one current MessageSeam pointer. It starts at a file-local
 * DialogSeam that shows real Qt dialogs, and setMessageSeam can swap it. The free functions pack
 * their arguments into MessageShown or FileDialogRequest and hand them to the current seam.
 * BusyState and Progress are scope objects whose constructors and destructors report the start and
 * the end, so a seam must stay installed for their whole lifetime to receive matching calls.
 */
#include "core/messages.h"

#include "core/formats.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProgressDialog>
#include <QUrl>
#include <memory>
#include <QFileDialog>
#include <QMessageBox>

namespace {
class DialogSeam final : public MessageSeam {
public:
    MsgAnswer message(const MessageShown& m) override
    {
        // The box is parented to the active window. An empty title falls back to the application's
        // display name.
        QMessageBox box(QApplication::activeWindow());
        box.setText(m.text);
        box.setWindowTitle(m.title.isEmpty() ? QApplication::applicationDisplayName() : m.title);
        switch (m.icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        switch (m.buttons) {
        case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        }
        // Any result other than Cancel, Yes or No reads as Ok.
        switch (box.exec()) {
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        default: return MsgAnswer::Ok;
        }
    }
    QString fileName(const FileDialogRequest& r) override
    {
        return r.save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), r.title, r.suggested, r.filter)
                      : QFileDialog::getOpenFileName(QApplication::activeWindow(), r.title, r.suggested, r.filter);
    }
    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    // Qt stacks override cursors, so each nested BusyState pushes one cursor and pops one.
    void busy(bool on) override
    {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    // One dialog serves a loop. It is created on the first report and destroyed by the finished
    // report.
    bool progress(const ProgressReport& p) override
    {
        if (p.finished) {
            dialog_.reset();
            return true;
        }
        if (!dialog_) {
            dialog_ = std::make_unique<QProgressDialog>(QApplication::activeWindow());
            dialog_->setWindowTitle(p.title);
            dialog_->setWindowModality(Qt::WindowModal);
            // Qt shows the dialog only once the loop has run longer than 300 ms.
            dialog_->setMinimumDuration(300);
            if (!p.cancellable)
                dialog_->setCancelButton(nullptr);
            else
                dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
        }
        // The maximum is at least 1 and the value never exceeds it. With total 0 and done 3, the
        // maximum is 1 and the value is 1.
        dialog_->setMaximum(std::max(1, p.total));
        dialog_->setLabelText(p.text);
        dialog_->setValue(std::min(p.done, std::max(1, p.total)));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !dialog_->wasCanceled();
    }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

DialogSeam dialogs;
MessageSeam* current = &dialogs;
} // namespace

// A null seam restores the real dialogs. The caller keeps ownership and must keep the seam alive
// while it is installed.
MessageSeam* setMessageSeam(MessageSeam* seam)
{
    MessageSeam* previous = current;
    current = seam ? seam : &dialogs;
    return previous;
}

MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    return current->message(MessageShown{text, title, icon, buttons});
}

void showError(const QString& text) { messageBox(text, QStringLiteral("Error"), MsgIcon::Information, MsgButtons::Ok); }

QString openFileName(const QString& title, const QString& filter, const QString& suggested)
{
    return current->fileName(FileDialogRequest{false, title, filter, suggested});
}

QString saveFileName(const QString& title, const QString& filter, const QString& suggested)
{
    return current->fileName(FileDialogRequest{true, title, filter, suggested});
}

// When opening fails, the error box also goes through the current seam.
bool openWithDesktop(const QString& path)
{
    if (current->openFile(path))
        return true;
    showError(QStringLiteral("No se pudo abrir el archivo \"%1\" con el programa del escritorio.").arg(path));
    return false;
}

BusyState::BusyState() { current->busy(true); }
BusyState::~BusyState() { current->busy(false); }

QString Progress::text(int done, int total)
{
    return fmtInteger(done) + QStringLiteral(" de ") + fmtInteger(total);
}

// The first report has done at 0, showing "0 de total".
Progress::Progress(const QString& title, int total, bool cancellable)
{
    report_.title = title;
    report_.total = total;
    report_.cancellable = cancellable;
    report_.text = text(0, total);
    current->progress(report_);
}

// The final report keeps the last counts and only sets finished.
Progress::~Progress()
{
    report_.finished = true;
    current->progress(report_);
}

// A false answer from the seam counts only for cancellable loops. Once cancelled, every later call
// returns false.
bool Progress::setDone(int done)
{
    report_.done = done;
    report_.text = text(done, report_.total);
    if (!current->progress(report_) && report_.cancellable)
        cancelled_ = true;
    return !cancelled_;
}
