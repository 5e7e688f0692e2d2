#pragma once
// The access list: the users who hold an access, withdrawing it from one of them,
// and the user picker to grant it. The opener hands over, before showing it:
// appContext().accessListQuery, accessRevokeCommand, accessGrantCommand,
// userListQuery (its previous value kept in userListQuerySaved) and returnWindow;
// the caption and the texts of lTitulo, lId and lDesc.
#include "widgets/window.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class frmPermisosCon : public Window {
    Q_OBJECT
public:
    explicit frmPermisosCon(QWidget* parent = nullptr);

    QLabel* lTitulo;
    QLabel* lId;
    QLabel* lDesc;
    QTreeWidget* lvData;
    QPushButton* cNuevo;
    QPushButton* cEliminar;
    QPushButton* cSalida;

    // Refills the list of holders.
    void loadHolders();

protected:
    void onActivation() override;
    void closeEvent(QCloseEvent* e) override;
};
