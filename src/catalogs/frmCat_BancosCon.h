#pragma once
// The bank list: banks with their code and name; opens the bank editor and the accounts of a bank.
#include "widgets/listwindow.h"

class frmCat_BancosCon : public ListWindow {
    Q_OBJECT
public:
    explicit frmCat_BancosCon(QWidget* parent = nullptr);
    // Refills the grid from the server.
    void GetBancosCat();

protected:
    void refill() override { GetBancosCat(); }
    void onTool(const QString& key) override;
};
