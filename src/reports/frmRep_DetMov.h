#pragma once
// The movement detail report's selector: an account, optionally a transaction type, two dates and
// the order (by date or by number). "Imprimir" shows the report; the window stays open for the
// next one.
#include "widgets/window.h"

class CodeCombo;
class QComboBox;
class QDateEdit;
class QPushButton;

class frmRep_DetMov : public Window {
    Q_OBJECT
public:
    explicit frmRep_DetMov(QWidget* parent = nullptr);

    CodeCombo* IdBancoCuenta;
    CodeCombo* IdTipoTransaccion;
    QDateEdit* FechaInicial;
    QDateEdit* FechaFinal;
    QComboBox* Orden;
    QPushButton* cImprimir;
    QPushButton* cSalida;

    // The report's data call for the choices on the screen.
    QString reportCommand() const;

public slots:
    void imprimir();
};
