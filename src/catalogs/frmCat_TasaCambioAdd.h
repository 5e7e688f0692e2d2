#pragma once
// Records the rate of one operation date for the list's currency (the window's tag holds
// the currency code), replacing the date's rate after a confirmation.
#include "core/window.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class frmCat_TasaCambio;

class frmCat_TasaCambioAdd : public Window {
    Q_OBJECT
public:
    explicit frmCat_TasaCambioAdd(frmCat_TasaCambio* list);

    QLabel* IdMoneda;
    QLineEdit* Fecha;
    QLineEdit* Tasa;
    QPushButton* btActualizar;
    QPushButton* btRegresar;

private:
    void save();
    QPointer<frmCat_TasaCambio> list_;
};
