#pragma once
// The transaction-type editor: code, description and credit or debit.
#include "core/catalogwindow.h"

#include <QPointer>

class CodeCombo;
class QLineEdit;
class frmCat_Transacciones;

class frmCat_TransaccionesData : public CatalogEditor {
    Q_OBJECT
public:
    explicit frmCat_TransaccionesData(frmCat_Transacciones* list);

    QLineEdit* Codigo;
    QLineEdit* Descripcion;
    CodeCombo* Tipo;

protected:
    void onActivation() override;
    void load() override;
    void save() override;

private:
    QPointer<frmCat_Transacciones> list_;
};
