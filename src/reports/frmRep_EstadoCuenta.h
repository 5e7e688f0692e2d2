#pragma once
// The account statement of one account between two days: previewed as the report arEstadoCuenta
// ("Imprimir"), or written into a workbook ("Exportar") with its progress on the window.
#include "widgets/window.h"

class CodeCombo;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

class frmRep_EstadoCuenta : public Window {
    Q_OBJECT
public:
    explicit frmRep_EstadoCuenta(QWidget* parent = nullptr);

    CodeCombo* IdBancoCuenta;
    QDateEdit* FechaInicial;
    QDateEdit* FechaFinal;
    QLabel* lblExport;
    QProgressBar* pbExp;
    QPushButton* cImprimir;
    QPushButton* cExcel;
    QPushButton* cSalida;

    void print();
    void exportBook();

private:
    // The account and the dates pass the checks "Imprimir" makes (the message shown when not).
    bool choicesValid();
    // The statement call of an option ('05' report, '26' workbook) for the chosen account and days.
    QString statementCall(const char* option) const;
    void showProgress(int done, int total);
};
