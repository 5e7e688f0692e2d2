#pragma once
// One company entry of the workstation's list.
#include "widgets/editorwindow.h"

class QCheckBox;
class QLineEdit;
class frmCat_Conexiones;

class frmCat_ConexionesData : public EditorWindow {
    Q_OBJECT
public:
    // A new entry, or a change of list row `row`.
    frmCat_ConexionesData(frmCat_Conexiones* list, EditMode mode, int row);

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
    int row_;
};
