#pragma once
// A new movement: its transaction type, bank account, number, date and currency. The server
// creates it; the movement editor then opens on it for its amounts and accounting entry.
#include "widgets/editorwindow.h"

class CodeCombo;
class QDateEdit;
class QLineEdit;
class frmMov_BancosTranData;

class frmMov_BancosTranNew : public EditorWindow {
    Q_OBJECT
public:
    explicit frmMov_BancosTranNew(QWidget* parent = nullptr);

    CodeCombo* IdTipoTransaccion;
    CodeCombo* IdBancoCuenta;
    QLineEdit* Numero;
    QDateEdit* Fecha;
    CodeCombo* IdMoneda;

    // Set by a successful "Grabar".
    bool createdMark() const { return created_; }

signals:
    // The movement was created and this window closed: the editor, not shown yet, holds the
    // account, the type and the number to find the movement by. The opener shows it.
    void created(frmMov_BancosTranData* editor);

protected:
    void save() override;

private:
    bool created_ = false;
};
