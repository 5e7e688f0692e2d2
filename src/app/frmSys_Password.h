#pragma once
// The password change of the logged-in user.
#include "core/window.h"

class QLineEdit;
class QPushButton;

class frmSys_Password : public Window {
    Q_OBJECT
public:
    explicit frmSys_Password(QWidget* parent = nullptr);
    QLineEdit* cAnterior;
    QLineEdit* cActual;
    QLineEdit* cActual2;
    QPushButton* btActualizar;
    QPushButton* btRegresar;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void save();
};
