#pragma once
// The check-number ranges of one account (the list's tag holds the account's key).
#include "widgets/listwindow.h"

class frmCat_BancosCuentasCorrelativosCon : public ListWindow {
    Q_OBJECT
public:
    // The account's key and number (the number is handed to the editor's Cuenta).
    frmCat_BancosCuentasCorrelativosCon(const QString& accountKey, const QString& accountNumber, QWidget* parent = nullptr);
    // Refills the grid from the server.
    void GetCCCor();

protected:
    void onFirstActivation() override { GetCCCor(); }
    void refill() override { GetCCCor(); }
    void onTool(const QString& key) override;

private:
    QString accountNumber_;
};
