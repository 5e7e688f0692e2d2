#pragma once
// Reserve release: every pending reservation, one row per movement; Enter on a row releases it.
#include "widgets/window.h"

class DataGrid;
class QLabel;

class frmMov_BancosLiberaReserva : public Window {
    Q_OBJECT
public:
    explicit frmMov_BancosLiberaReserva(QWidget* parent = nullptr);

    QLabel* Label1;
    DataGrid* vsData;

    // Refills the list from the server.
    void fill();

private:
    void release();
};
