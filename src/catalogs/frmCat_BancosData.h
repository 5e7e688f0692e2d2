#pragma once
// The bank editor: a new bank, or the name of an existing one (its code is the key).
#include "widgets/editorwindow.h"

class QLineEdit;

class frmCat_BancosData : public EditorWindow {
    Q_OBJECT
public:
    explicit frmCat_BancosData(EditMode mode, const QString& code = QString());

    QLineEdit* IdBanco;
    QLineEdit* Banco;

protected:
    void load() override;
    void save() override;
};
