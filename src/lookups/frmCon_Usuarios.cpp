/*
 * Lists users from the query in appContext().userListQuery. Activating a row runs
 * appContext().accessGrantCommand for that user's code and then closes the window. On close, the
 * window returns to appContext().returnWindow2 instead of the opener recorded by openChild.
 */
#include "lookups/frmCon_Usuarios.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "widgets/grid.h"
#include "base/values.h"

#include <QCloseEvent>
#include <QVBoxLayout>

frmCon_Usuarios::frmCon_Usuarios(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmCon_Usuarios"));
    setWindowTitle(QStringLiteral("Consulta de Usuarios"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setHeaders({QString(), QStringLiteral("Codigo"), QStringLiteral("Nombre")});
    vsData->setFixedSize(440, 300);
    v->addWidget(vsData);
    makeFixedDialog();
    connect(vsData, &DataGrid::rowActivated, this, &frmCon_Usuarios::pick);
    connect(vsData, &DataGrid::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Escape)
            close();
    });
}

void frmCon_Usuarios::onActivation()
{
    AppContext& c = appContext();
    // The grid is refilled at every activation, and once it is filled the shared query goes back
    // to its saved value, if one was saved.
    fillGrid(vsData, c.userListQuery, {QStringLiteral("IdUsuario"), QStringLiteral("Nombre")});
    if (!c.userListQuerySaved.isEmpty())
        c.userListQuery = c.userListQuerySaved;
}

void frmCon_Usuarios::pick(int row)
{
    // Row 0 is never a data row, so it and an empty grid are ignored.
    if (row < 1 || vsData->dataRows() < 1)
        return;
    // Column 1 holds the user code; for user 7 the command ends with " , @IDUSUARIO='7'".
    DbCommand::run(appContext().accessGrantCommand + QStringLiteral(" , @IDUSUARIO=") + sqlText(vsData->text(row, 1)));
    close();
}

void frmCon_Usuarios::closeEvent(QCloseEvent* e)
{
    // The access list sets returnWindow2 to itself before opening this picker, so closing it
    // re-enables that list, whose activation then reloads the holders.
    setReturnTo(qobject_cast<QWidget*>(appContext().returnWindow2.data()));
    Window::closeEvent(e);
}
