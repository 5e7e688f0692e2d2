#pragma once
// The check-number ranges of one account (the list's tag holds the account's key).
#include "core/catalogwindow.h"

class frmCat_BancosCuentasCorrelativosCon : public CatalogList {
    Q_OBJECT
public:
    explicit frmCat_BancosCuentasCorrelativosCon(QWidget* parent = nullptr);
    // Refills the grid from the server.
    void GetCCCor();
    // The account number, handed to the editor's Cuenta (set by the account list).
    QString accountNumber;

protected:
    void onFirstActivation() override { GetCCCor(); }
    void onTool(const QString& key) override;
};
