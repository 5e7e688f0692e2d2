#pragma once
// The movement list: the bank movements the server offers the user, with their state. From it the
// user starts a new movement, opens one in the movement editor, applies or deletes one, or previews
// the pending movements.
#include "widgets/listwindow.h"

class frmMov_BancosTranData;

class frmMov_BancosTranCon : public ListWindow {
    Q_OBJECT
public:
    explicit frmMov_BancosTranCon(QWidget* parent = nullptr);

    // Refills the grid from the server.
    Q_INVOKABLE void GetMovBan();

    // Opens the movement editor as this list's child; the list is refilled when it closes.
    void openMovement(frmMov_BancosTranData* editor);

protected:
    void refill() override { GetMovBan(); }
    void onTool(const QString& key) override;

private:
    // Runs an apply or a delete, shows the server's refusal or refills the list.
    void sendAndRefill(const QString& command);
    QString listCommand_;
};
