#pragma once
// The login window: user, password and company; authenticates against the
// company database and hands over to the main menu.
#include "base/inifile.h"
#include "widgets/window.h"

class QComboBox;
class RecordSet;
class QLabel;
class QLineEdit;
class QPushButton;
class frmMenu;

// The refusal in the authentication call's answer; empty when the user is accepted.
// An answer without a row is a refusal.
QString loginRefusal(const RecordSet& answer);

class fLogin : public Window {
    Q_OBJECT
public:
    explicit fLogin(QWidget* parent = nullptr);

    QLabel* Modulo;
    QLineEdit* tUsuario;
    QLineEdit* tClave;
    QComboBox* IdConexion;
    QPushButton* cLogIn;
    QPushButton* cEmpresas;
    QPushButton* cSalir;

    // Rebuilds the company list from the configuration file and selects the first entry.
    void CargarConexiones();
    // The six values of the selected company entry (empty when none is selected).
    CompanyEntry selectedEntry() const;

    // The main menu created by a successful login (null before).
    frmMenu* menu() const { return menu_; }

protected:
    void onActivation() override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void logIn();
    void authenticate();
    void openCompanies();
    QVector<CompanyEntry> entries_;
    frmMenu* menu_ = nullptr;
    bool inLogin_ = false;
    bool autoArmed_ = true;
};
