#pragma once
// The bank-account editor: a new account of the list's bank, or a change of one.
#include "core/catalogwindow.h"

#include <QPointer>

class AccountCodeField;
class CodeCombo;
class QLabel;
class QLineEdit;
class frmCat_BancosCuentasCon;

class frmCat_BancosCuentasData : public CatalogEditor {
    Q_OBJECT
public:
    explicit frmCat_BancosCuentasData(frmCat_BancosCuentasCon* list);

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
    QPointer<frmCat_BancosCuentasCon> list_;
    QString bank_;
};
