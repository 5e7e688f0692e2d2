#pragma once
// One company entry of the workstation's list.
#include "core/catalogwindow.h"

class QCheckBox;
class QLineEdit;
class frmCat_Conexiones;

class frmCat_ConexionesData : public CatalogEditor {
    Q_OBJECT
public:
    // mode "N" new, "M" change of list row `row`.
    frmCat_ConexionesData(frmCat_Conexiones* list, const QString& mode, int row);

    QLineEdit* Correlativo;
    QLineEdit* Descripcion;
    QLineEdit* Servidor;
    QLineEdit* WS1;
    QLineEdit* WS2;
    QCheckBox* WebService;

protected:
    void save() override;

private:
    frmCat_Conexiones* list_;
    QString mode_;
    int row_;
};
