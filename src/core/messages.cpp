#include "core/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
class DialogSeam final : public MessageSeam {
public:
    MsgAnswer message(const MessageShown& m) override
    {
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
};

DialogSeam dialogs;
MessageSeam* current = &dialogs;
} // namespace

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
