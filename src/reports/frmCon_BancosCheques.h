#pragma once
// The document query: bank documents found by number or by part of the payee's name, narrowed
// to one account and one type when chosen. From the result: new remarks for a document, its
// printed record with the entry (arMovBanco), or the result copied into a new workbook.
#include "widgets/window.h"

class CodeCombo;
class DataGrid;
class QLineEdit;
class QPushButton;

class frmCon_BancosCheques : public Window {
    Q_OBJECT
public:
    explicit frmCon_BancosCheques(QWidget* parent = nullptr);

    CodeCombo* IdBancoCuenta;
    CodeCombo* IdTipoTransaccion;
    QLineEdit* Nombre;
    QLineEdit* Numero;
    QPushButton* btBuscar;
    QPushButton* cImprimir;
    QPushButton* cGenerar;
    QPushButton* cModificar;
    QPushButton* btRegresar;
    DataGrid* vsData;

    void search();
    void changeRemarks();
    void printDocument();
    void exportResult();
};
