#pragma once
// The check-number range editor: a new range of an account, or a change of one (the range's key).
#include "widgets/editorwindow.h"

class CodeCombo;
class QLineEdit;
class QRadioButton;

class frmCat_BancosCuentasCorrelativosData : public EditorWindow {
    Q_OBJECT
public:
    frmCat_BancosCuentasCorrelativosData(const QString& accountKey, EditMode mode, const QString& rangeKey = QString());

    QLineEdit* Cuenta;
    QLineEdit* Descripcion;
    QLineEdit* Inicial;
    QLineEdit* Final;
    QLineEdit* Actual;
    CodeCombo* IdFormato;
    QRadioButton* oActivo;
    QRadioButton* oInactivo;

protected:
    void load() override;
    void save() override;

private:
    QString account_;
};
