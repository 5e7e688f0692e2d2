#pragma once
// The reconciliation worksheet: the statement's balance, the candidates of one reconciliation
// with a tick for each one the statement shows, the bulk mark from a spreadsheet of numbers and
// amounts, and the grid into a new workbook. Every change goes to the database at once.
#include "widgets/window.h"

#include "lookups/zText.h"

#include <QPointer>

class CodeCombo;
class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;

class frmMov_ConciliacionesData : public Window {
    Q_OBJECT
public:
    // The reconciliation's key comes in the tag, set by the list before the window is shown.
    explicit frmMov_ConciliacionesData(QWidget* parent = nullptr);

    QLabel* IdBancoCuenta;
    CodeCombo* IdTipoTransaccion;
    QLineEdit* SaldoInicial;
    QPushButton* btBuscar;
    QPushButton* cGenerar;
    QPushButton* cExportar;
    QPushButton* btRegresar;
    DataGrid* vsData;

    // Lists the candidates, of the chosen transaction type or of all.
    void fillItems();
    // "Cargar Excel": marks the movements of a spreadsheet's numbers and amounts.
    void loadFromSpreadsheet();
    // "Exportar Excel": the grid into a new workbook, opened on the desktop.
    void exportItems();

    // The numbers the last spreadsheet load did not find, one per line ("\r\n" after each).
    QString notFound() const { return notFound_; }
    // The window that shows them, while it is open.
    zText* notFoundWindow() const { return notFoundWindow_; }

    // A spreadsheet load reads at most 100,000 rows; tests make the bound smaller (0 puts it back).
    static void setRowLimitForTesting(int rows);

protected:
    void onFirstActivation() override;
    void onActivation() override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString key() const;
    void saveBalance();
    void ticked(int row, bool checked);
    void paintRow(int row, bool reconciled);
    void showNotFound();

    QString notFound_;
    QPointer<zText> notFoundWindow_;
    QString balanceShown_; // the balance as last read or sent
};
