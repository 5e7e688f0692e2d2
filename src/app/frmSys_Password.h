#pragma once
// The password change of the logged-in user.
#include "widgets/editorwindow.h"

class QLineEdit;

class frmSys_Password : public EditorWindow {
    Q_OBJECT
public:
    explicit frmSys_Password(QWidget* parent = nullptr);
    QLineEdit* cAnterior;
    QLineEdit* cActual;
    QLineEdit* cActual2;

protected:
    void save() override;
    void closeEvent(QCloseEvent* e) override;
};
