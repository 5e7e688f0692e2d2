#pragma once
// The journal line editor: adds a line to a movement's accounting entry or changes one. A line
// names a ledger account, the branch, cost centre and section it is booked to (which of them the
// account requires, the server says), and a debit or a credit in the transaction's currency.
// The caller hands in the first half of the write command (fSql); the editor appends the line's
// values, runs it, and asks the window in AppContext.returnWindow2 to reload its lines.
#include "widgets/editorwindow.h"

class AccountCodeField;
class CodeCombo;
class QLabel;
class QLineEdit;
class TagLabel;

class zPartidasDet : public EditorWindow {
    Q_OBJECT
public:
    explicit zPartidasDet(QWidget* parent = nullptr);

    AccountCodeField* IdCuenta;
    QLabel* Cuenta;
    CodeCombo* IdSucursal;
    CodeCombo* IdCentroCosto;
    CodeCombo* IdSeccion;
    // Their tags hold the account's requirement flags ("S": must be given).
    TagLabel* lSucursal;
    TagLabel* lCentroCosto;
    TagLabel* lSeccion;
    QLineEdit* Debe;
    QLineEdit* Haber;
    QLabel* fSql; // hidden: the command prefix

    // Asks the server for the account in IdCuenta: its name and flags, or "Cuenta Invalida".
    bool checkAccount();

protected:
    void onFirstActivation() override;
    void save() override;

private:
    void fillCostCentres();
    void fillSections();
    static void amountLeft(QLineEdit* left, QLineEdit* other);
};
