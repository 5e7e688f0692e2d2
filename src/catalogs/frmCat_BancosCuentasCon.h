#pragma once
// The accounts of one bank (the list's tag holds the bank code); opens the account editor
// and the check-number ranges of an account.
#include "core/catalogwindow.h"

class frmCat_BancosCuentasCon : public CatalogList {
    Q_OBJECT
public:
    explicit frmCat_BancosCuentasCon(QWidget* parent = nullptr);
    // Refills the grid from the server.
    void LoadDataCuentas();

protected:
    void onFirstActivation() override { LoadDataCuentas(); }
    void onTool(const QString& key) override;
};
