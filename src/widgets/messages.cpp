#include "widgets/messages.h"
#include "base/dbcommand.h"
#include "base/formats.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace {

// Icons and types of the listed files from their names alone. Guessing a type from a file's
// contents opens and closes the file, and closing any handle of a file lets go of every lock this
// process holds on it: the company database's connection would stay open without its locks, and
// another program could checkpoint and remove its journal under it.
class NameOnlyIcons final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::icon(info);
        const QMimeType mime = mimeOf(info);
        const QIcon fallback = QFileIconProvider::icon(QAbstractFileIconProvider::File);
        return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), fallback));
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        return mimeOf(info).comment();
    }

private:
    static QMimeType mimeOf(const QFileInfo& info) { return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension); }
};

} // namespace

namespace {
// The folder of the last file chosen in this run; until then the user's documents.
QString& lastFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString fileDialogFolder()
{
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QFileDialog* newFileDialog(QWidget* parent, const FileDialogRequest& r)
{
    auto* dialog = new QFileDialog(parent, r.title, QString(), r.filter);
    // our own dialog, whose list never opens a file (a dialog of the desktop may)
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    static auto* const icons = new NameOnlyIcons; // kept for the whole run: the dialog's list asks it from its own thread
    dialog->setIconProvider(icons);
    dialog->setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // a bare name starts in the folder last used (else the documents), not where the program runs
    dialog->setDirectory(fileDialogFolder());
    if (!r.suggested.isEmpty()) {
        const QFileInfo start(QDir(fileDialogFolder()).filePath(r.suggested));
        if (start.isDir()) {
            dialog->setDirectory(start.absoluteFilePath());
        } else {
            dialog->setDirectory(start.absolutePath());
            dialog->selectFile(start.fileName());
        }
    }
    return dialog;
}

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

class DialogSeam final : public MessageSeam {
public:
    MsgAnswer message(const MessageShown& m) override
    {
        QMessageBox box(dialogParent());
        box.setText(m.text);
        box.setWindowTitle(m.title.isEmpty() ? programTitle() : m.title);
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
        switch (box.exec()) {
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        default: return MsgAnswer::Ok;
        }
    }

    std::optional<QString> input(const InputRequest& r) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(dialogParent(), r.title.isEmpty() ? programTitle() : r.title, r.prompt,
                                                   QLineEdit::Normal, r.defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    QString fileName(const FileDialogRequest& r) override
    {
        std::unique_ptr<QFileDialog> dialog(newFileDialog(dialogParent(), r));
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        const QString chosen = dialog->selectedFiles().constFirst();
        lastFolder() = QFileInfo(chosen).absolutePath();
        return chosen;
    }

    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

    void busy(bool on) override
    {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

    bool progress(const ProgressReport& p) override
    {
        if (p.finished) {
            delete dialog_.data();
            wasShown_ = false;
            return true;
        }
        if (p.hidden) {
            // Closed rather than hidden: its own timer would bring it back over the message after
            // half a second, and an application-modal box on top takes every click and key.
            wasShown_ = dialog_ && dialog_->isVisible();
            delete dialog_.data();
            return true;
        }
        const bool comesBack = !dialog_ && wasShown_;
        wasShown_ = false;
        if (!dialog_) {
            dialog_ = new QProgressDialog(dialogParent());
            dialog_->setWindowTitle(p.title.isEmpty() ? programTitle() : p.title);
            dialog_->setWindowModality(Qt::ApplicationModal); // the rest of the program waits for the loop
            dialog_->setMinimumDuration(500);
            dialog_->setAutoClose(false);
            dialog_->setAutoReset(false);
            if (!p.cancellable)
                dialog_->setCancelButton(nullptr);
            else
                dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
        }
        dialog_->setMaximum(std::max(p.total, 1));
        dialog_->setLabelText(p.text);
        if (comesBack)
            dialog_->show(); // it was on screen before the message: back at once
        dialog_->setValue(std::min(p.done, std::max(p.total, 1))); // lets the dialog paint and take a click on "Cancelar"
        return !(p.cancellable && dialog_->wasCanceled());
    }

private:
    QPointer<QProgressDialog> dialog_;
    bool wasShown_ = false; // the box was on screen when it stepped aside
};

DialogSeam dialogs;
MessageSeam* current = &dialogs;
int busyDepth = 0;
Progress* innermost = nullptr; // the progress of the loop running now

} // namespace

// While a message, a question or a file dialog is open, the loop's progress box steps aside; it
// comes back when the user has answered.
class ProgressAside {
public:
    ProgressAside() : progress_(innermost)
    {
        if (!progress_ || progress_->report_.hidden) {
            progress_ = nullptr; // none, or already aside (a message asked from inside a message)
            return;
        }
        progress_->report_.hidden = true;
        progress_->report();
    }
    ~ProgressAside()
    {
        if (!progress_)
            return;
        progress_->report_.hidden = false;
        progress_->report();
    }
    ProgressAside(const ProgressAside&) = delete;
    ProgressAside& operator=(const ProgressAside&) = delete;

private:
    Progress* progress_;
};

MessageSeam* setMessageSeam(MessageSeam* seam)
{
    MessageSeam* previous = current;
    current = seam ? seam : &dialogs;
    return previous;
}

QString programTitle() { return QStringLiteral("Caldora Bancos ®"); }

MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    UnitOfWork::endBeforeMessage();
    const ProgressAside aside;
    return current->message(MessageShown{text, title, icon, buttons});
}

void showError(const QString& text) { messageBox(text, QStringLiteral("Error"), MsgIcon::Information, MsgButtons::Ok); }

bool askYesNo(const QString& text, const QString& title)
{
    return messageBox(text, title, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    UnitOfWork::endBeforeMessage();
    const ProgressAside aside;
    return current->input(InputRequest{prompt, title, defaultText});
}

QString openFileName(const QString& title, const QString& filter, const QString& suggested)
{
    UnitOfWork::endBeforeMessage();
    const ProgressAside aside;
    return current->fileName(FileDialogRequest{false, title, filter, suggested});
}

QString saveFileName(const QString& title, const QString& filter, const QString& suggested)
{
    UnitOfWork::endBeforeMessage();
    const ProgressAside aside;
    return current->fileName(FileDialogRequest{true, title, filter, suggested});
}

bool openWithDesktop(const QString& path)
{
    if (current->openFile(path))
        return true;
    // the file was written: this is information, not an error
    messageBox(QStringLiteral("El archivo \"%1\" quedó guardado, pero no hay un programa para abrirlo en este equipo.").arg(path),
               QStringLiteral("Info"), MsgIcon::Information);
    return false;
}

BusyState::BusyState()
{
    if (busyDepth++ == 0)
        current->busy(true);
}

BusyState::~BusyState()
{
    if (--busyDepth == 0)
        current->busy(false);
}

Progress::Progress(const QString& title, int total, bool cancellable, const QString& unit) : unit_(unit)
{
    report_.title = title;
    report_.total = total;
    report_.cancellable = cancellable;
    report_.text = text(0, total, unit_);
    outer_ = innermost;
    innermost = this;
    cancelled_ = !current->progress(report_) && cancellable;
}

Progress::~Progress()
{
    if (innermost == this)
        innermost = outer_;
    report_.finished = true;
    report_.hidden = false;
    current->progress(report_);
}

void Progress::report()
{
    // the box stepping aside or coming back is no click on "Cancelar"
    if (!current->progress(report_) && report_.cancellable && !report_.hidden)
        cancelled_ = true;
}

bool Progress::step() { return setDone(report_.done + 1); }

bool Progress::setDone(int done)
{
    if (cancelled_)
        return false;
    report_.done = done;
    report_.text = text(done, report_.total, unit_);
    if (report_.hidden)
        return true; // a step taken while a message is open: the box comes back with it when answered
    cancelled_ = !current->progress(report_) && report_.cancellable;
    return !cancelled_;
}

QString Progress::text(int done, int total, const QString& unit)
{
    const QString count = fmtInteger(done) + QStringLiteral(" de ") + fmtInteger(total);
    return unit.isEmpty() ? count : unit + u' ' + count;
}

// The command layer tells its failures through this seam.
[[maybe_unused]] static const bool failuresShownHere = (setFailureReporter(&showError), true);
