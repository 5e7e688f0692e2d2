#pragma once
// The movement editor: one bank movement with its fixed keys, the amounts the user enters by kind,
// the exchange and accounting rates, the reconciliation type and the remarks, and below them the
// movement's accounting entry (its journal lines with their sums). Insert adds a line, Enter
// changes the current one and Delete removes it; lines are entered in zPartidasDet.
#include "widgets/editorwindow.h"

class CodeCombo;
class DataGrid;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TagLabel;
class zPartidasDet;

class frmMov_BancosTranData : public EditorWindow {
    Q_OBJECT
public:
    // `movementId` is the movement's internal id; empty when the opener instead writes the account
    // (tag of IdBancoCuenta), the transaction type (tag of IdTipoTransaccion) and the number
    // (text of Numero) of a movement it has just created.
    explicit frmMov_BancosTranData(const QString& movementId, QWidget* parent = nullptr);

    TagLabel* IdTipoTransaccion;
    TagLabel* IdBancoCuenta;
    QLabel* Numero;
    QLabel* Fecha;
    TagLabel* IdMoneda;
    // The movement's state in words: "Pendiente", "Aplicado", "Anulado".
    QLabel* Estado;
    CodeCombo* TipoConcilia;
    QLineEdit* Tasa;
    QLineEdit* TasaConta;
    QLineEdit* vEfectivo;
    QLineEdit* vChequesPropios;
    QLineEdit* vChequesOtrosLocal;
    QLineEdit* vChequesOtrosExt;
    QLineEdit* Valor;
    QLineEdit* ValorBanco;
    QPlainTextEdit* Observaciones;
    DataGrid* vsData;

    QString movementKind;    // "C" credit, "D" debit
    QString accountCurrency; // the bank account's currency
    bool savedFlag = false;  // set by a successful "Grabar"

    // An applied or void movement is shown, not changed: every field locked, no "Grabar", no
    // line added, changed or removed.
    bool readOnly() const { return readOnly_; }

    // Reloads the journal lines with their sums (the line editor calls it by this name).
    Q_INVOKABLE void GetDiarioDet();

protected:
    void load() override;
    void save() override;

private:
    bool rateMissing() const;
    // The rate test: shows the message and sends the focus to Tasa when the rate is missing.
    bool rateGiven();
    // The credit recomputation; false, with the value left as it was, when the breakdown's sum
    // passes what an amount takes.
    bool creditRecompute();
    // Leaving Valor; false when it showed the missing-rate message.
    bool leaveValor();
    void leaveTasa();
    void accountingRate();
    void changeLine(int row);
    void insertLine();
    void deleteLine();
    void openLine(zPartidasDet* line);
    bool lineRow(int row) const;
    void showState(const QString& letter);

    bool readOnly_ = false;
    QLabel* keysNote_ = nullptr;
};
