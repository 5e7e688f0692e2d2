#pragma once
// The transaction-type editor: code, description and credit or debit (the type's key as its tag).
#include "widgets/editorwindow.h"

class CodeCombo;
class QLineEdit;

class frmCat_TransaccionesData : public EditorWindow {
    Q_OBJECT
public:
    explicit frmCat_TransaccionesData(EditMode mode, const QString& typeKey = QString());

    QLineEdit* Codigo;
    QLineEdit* Descripcion;
    CodeCombo* Tipo;

protected:
    void onActivation() override;
    void load() override;
    void save() override;
};
