#pragma once
// The transaction-type list; opens the type editor and the users who may operate a type.
#include "widgets/listwindow.h"

class frmCat_Transacciones : public ListWindow {
    Q_OBJECT
public:
    explicit frmCat_Transacciones(QWidget* parent = nullptr);
    // Refills the grid from the server.
    void GetTranBancos();

protected:
    void refill() override { GetTranBancos(); }
    void onTool(const QString& key) override;
};
