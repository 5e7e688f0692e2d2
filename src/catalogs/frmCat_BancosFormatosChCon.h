#pragma once
// The list of check print formats ("BC03"): new and change open the editor; formats are never
// deleted here.
#include "widgets/listwindow.h"

class frmCat_BancosFormatosChCon : public ListWindow {
    Q_OBJECT
public:
    explicit frmCat_BancosFormatosChCon(QWidget* parent = nullptr);
    void GetFormatosBancos();

protected:
    void refill() override { GetFormatosBancos(); }
    void onTool(const QString& key) override;
};
