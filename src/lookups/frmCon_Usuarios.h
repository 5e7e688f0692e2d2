#pragma once
// The user picker: lists the users who may receive an access and grants it to the one picked.
#include "widgets/window.h"

class DataGrid;

class frmCon_Usuarios : public Window {
    Q_OBJECT
public:
    explicit frmCon_Usuarios(QWidget* parent = nullptr);
    DataGrid* vsData;

protected:
    void onActivation() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void pick(int row);
};
