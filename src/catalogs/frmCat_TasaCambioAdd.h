#pragma once
// Records the rate of one operation date for a currency (the window's tag holds the currency
// code), replacing the date's rate after a confirmation.
#include "widgets/editorwindow.h"

class QLabel;
class QLineEdit;

class frmCat_TasaCambioAdd : public EditorWindow {
    Q_OBJECT
public:
    frmCat_TasaCambioAdd(const QString& currencyCode, const QString& currencyName);

    QLabel* IdMoneda;
    QLineEdit* Fecha;
    QLineEdit* Tasa;

protected:
    void save() override;
};
