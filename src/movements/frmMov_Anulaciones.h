#pragma once
// Voids: the movements of one account and transaction type, found by number or between two days,
// voided one at a time after a question. Void movements show in light red and are never voided
// again; the company database decides whether a void is allowed.
#include "widgets/window.h"

class CodeCombo;
class DataGrid;
class QDateEdit;
class QLineEdit;
class QPushButton;

class frmMov_Anulaciones : public Window {
    Q_OBJECT
public:
    explicit frmMov_Anulaciones(QWidget* parent = nullptr);

    CodeCombo* IdBancoCuenta;
    CodeCombo* IdTipoTransaccion;
    QDateEdit* fInicial;
    QDateEdit* fFinal;
    QLineEdit* Numero;
    QPushButton* btBuscar;
    QPushButton* cAnular;
    QPushButton* btRegresar;
    DataGrid* vsData;

    void search();
    void voidSelected();

private:
    void fill(const QString& command);
    // The search that filled the grid: its command, account and type. A void names the
    // movement by these, whatever the lists show by then.
    QString lastSearch_, searchedAccount_, searchedType_;
};
