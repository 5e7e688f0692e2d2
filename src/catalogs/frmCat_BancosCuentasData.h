#pragma once
// The bank-account editor: a new account of a bank, or a change of one (the account's key).
#include "widgets/editorwindow.h"

class AccountCodeField;
class CodeCombo;
class QLabel;
class QLineEdit;

class frmCat_BancosCuentasData : public EditorWindow {
    Q_OBJECT
public:
    frmCat_BancosCuentasData(const QString& bankCode, EditMode mode, const QString& accountKey = QString());

    QLineEdit* Cuenta;
    QLineEdit* Descripcion;
    CodeCombo* IdMoneda;
    AccountCodeField* IdCuenta;
    QLabel* CuentaConta;
    QLineEdit* Transferencias;
    QLineEdit* Comision;
    AccountCodeField* IdCuentaCHR;
    QLabel* CuentaCHR;
    QLineEdit* CobroCHR;
    QLineEdit* CuentaSAP;

    // Asks the server for the ledger account in `field`; the label shows its name or
    // "Cuenta Invalida". True when the account is valid.
    bool checkLedgerAccount(AccountCodeField* field, QLabel* name);

protected:
    void load() override;
    void save() override;

private:
    QString bank_;
};
