#pragma once
// The exchange-rate list: the rates of one currency between two dates; Insert records a new rate.
#include "widgets/window.h"

class CodeCombo;
class DataGrid;
class QLineEdit;
class QPushButton;

class frmCat_TasaCambio : public Window {
    Q_OBJECT
public:
    explicit frmCat_TasaCambio(QWidget* parent = nullptr);

    CodeCombo* IdMoneda;
    QLineEdit* fInicial;
    QLineEdit* fFinal;
    QPushButton* cAplicar;
    DataGrid* vsData;

    // Refills the grid with the rates of the chosen currency between the two dates.
    void GetTasasBC();

private:
    void newRate();
};
