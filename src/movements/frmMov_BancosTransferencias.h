#pragma once
// Transfers between the company's own accounts ("BM08"): by debit and credit notes, whose numbers
// the user types, or by a check drawn on the origin account and printed at once on one of the six
// fixed layouts. For accounts in different currencies the user gives the rate or its inverse, the
// factor; the total in the destination's currency follows from the rate.
#include "widgets/editorwindow.h"
#include "platform/printing/printing.h"

class CodeCombo;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

class frmMov_BancosTransferencias : public EditorWindow {
    Q_OBJECT
public:
    explicit frmMov_BancosTransferencias(QWidget* parent = nullptr);

    QLineEdit* NumeroD;
    QLineEdit* NumeroC;
    QLabel* lblDebito;
    QLabel* lblCredito;
    QDateEdit* Fecha;
    QCheckBox* chkDeposito;
    CodeCombo* IdBancoCuentaO;
    CodeCombo* IdBancoCuentaD;
    QLineEdit* Valor;
    QLineEdit* Tasa;
    QLineEdit* Factor;
    QLineEdit* Total;
    QCheckBox* chkCheque;
    QLineEdit* NombreChequeCuenta;
    CodeCombo* Correlativo;
    QLineEdit* Descripcion;
    QComboBox* prnCheques;

    // The line of the printer list that prints the check into a PDF file (asked for when saving).
    static QString pdfPrinterEntry();
    // The last word of an account's shown text: its currency.
    static QString currencyWord(const QString& accountText);

protected:
    void save() override;

private:
    void originPicked();
    // Either account changed: rate, factor and total are cleared and both rate fields typeable.
    void accountPicked(QString* previous, const QString& key);
    void chequeClicked();
    void valorLeft();
    void tasaLeft();
    void factorLeft();
    void computeTotal();
    void saveByNotes();
    void saveByCheck();
    // Where the check goes: the chosen printer, or a PDF file asked for now. False when the user
    // gave no file.
    bool checkTarget(PrintTarget* target);

    QString origin_, destination_; // the accounts last picked
};
