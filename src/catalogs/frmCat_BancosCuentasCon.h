#pragma once
// The accounts of one bank (the list's tag holds the bank code); opens the account editor
// and the check-number ranges of an account.
#include "widgets/listwindow.h"

class frmCat_BancosCuentasCon : public ListWindow {
    Q_OBJECT
public:
    explicit frmCat_BancosCuentasCon(const QString& bankCode, QWidget* parent = nullptr);
    // Refills the grid from the server.
    void LoadDataCuentas();

protected:
    void onFirstActivation() override { LoadDataCuentas(); }
    void refill() override { LoadDataCuentas(); }
    void onTool(const QString& key) override;
};
