#pragma once
// The check-number range editor: a new range of the list's account, or a change of one.
#include "core/catalogwindow.h"

#include <QPointer>

class CodeCombo;
class QLineEdit;
class QRadioButton;
class frmCat_BancosCuentasCorrelativosCon;

class frmCat_BancosCuentasCorrelativosData : public CatalogEditor {
    Q_OBJECT
public:
    explicit frmCat_BancosCuentasCorrelativosData(frmCat_BancosCuentasCorrelativosCon* list);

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
    QPointer<frmCat_BancosCuentasCorrelativosCon> list_;
    QString account_;
};
