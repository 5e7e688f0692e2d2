/*
 * Lists the users who hold an access, using the query, commands and return window that the opener
 * places in appContext(). The list is reloaded at every activation. This covers the return from
 * the user picker, so a grant made there shows at once. "Eliminar" runs the revoke command for the
 * selected user and reloads the list. "Nuevo" points returnWindow2 at this window and opens the
 * picker as a child. The window has no close box, and its closeEvent lets only "Salida" or the end
 * of the program close it.
 */
#include "lookups/frmPermisosCon.h"
#include "lookups/frmCon_Usuarios.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/values.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmPermisosCon::frmPermisosCon(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmPermisosCon"));
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("•  Permisos"), this);
    title->setObjectName(QStringLiteral("lCatalogos(1)"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    v->addWidget(title);

    lvData = new QTreeWidget(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    lvData->setHeaderLabels({QStringLiteral("CODIGO"), QStringLiteral("USUARIO")});
    lvData->setRootIsDecorated(false);
    lvData->setSortingEnabled(true);
    // The list is sorted by user name (column 1), and a click on a header re-sorts it.
    lvData->sortByColumn(1, Qt::AscendingOrder);
    lvData->setMinimumSize(420, 260);
    lvData->header()->resizeSection(0, 120);
    v->addWidget(lvData);

    auto* band = new QFrame(this);
    band->setFrameShape(QFrame::StyledPanel);
    auto* b = new QHBoxLayout(band);
    lTitulo = new QLabel(band);
    lTitulo->setObjectName(QStringLiteral("lTitulo"));
    lId = new QLabel(band);
    lId->setObjectName(QStringLiteral("lId"));
    lDesc = new QLabel(band);
    lDesc->setObjectName(QStringLiteral("lDesc"));
    QFont bold = lTitulo->font();
    bold.setBold(true);
    lTitulo->setFont(bold);
    b->addWidget(lTitulo);
    b->addWidget(lId);
    b->addWidget(lDesc, 1);
    v->addWidget(band);

    auto* buttons = new QHBoxLayout;
    cNuevo = new QPushButton(QStringLiteral("Nuevo"), this);
    cNuevo->setObjectName(QStringLiteral("cNuevo"));
    cNuevo->setToolTip(QStringLiteral("Agregar Sub Familia"));
    cEliminar = new QPushButton(QStringLiteral("Eliminar"), this);
    cEliminar->setObjectName(QStringLiteral("cEliminar"));
    cSalida = new QPushButton(QStringLiteral("Salida"), this);
    cSalida->setObjectName(QStringLiteral("cSalida"));
    buttons->addWidget(cNuevo);
    buttons->addWidget(cEliminar);
    buttons->addStretch();
    buttons->addWidget(cSalida);
    v->addLayout(buttons);

    // With no close box, closeEvent relies on the "closingBySalida" property that the "Salida"
    // button sets.
    makeFixedDialog(false); // closes only through "Salida"

    connect(cSalida, &QPushButton::clicked, this, [this] {
        // The property is set before close() so that closeEvent accepts this close.
        setProperty("closingBySalida", true);
        close();
    });
    connect(cEliminar, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = lvData->currentItem();
        // With no current item there is no user to revoke, so nothing is run.
        if (lvData->topLevelItemCount() == 0 || !item)
            return;
        // Column 0 holds the user code that is passed to the revoke command.
        DbCommand::run(appContext().accessRevokeCommand + QStringLiteral(",@IDUSUARIO=") + sqlText(item->text(0)));
        loadHolders();
    });
    connect(cNuevo, &QPushButton::clicked, this, [this] {
        // The picker reads returnWindow2 in its closeEvent, so it must be set before the picker
        // opens.
        appContext().returnWindow2 = this;
        auto* picker = new frmCon_Usuarios;
        openChild(this, picker);
    });
}

void frmPermisosCon::loadHolders()
{
    // If the connection cannot be opened, the list keeps the items it had.
    if (!DbCommand::open())
        return;
    RecordSet rs = DbCommand::execute(appContext().accessListQuery);
    lvData->clear();
    for (; !rs.eof(); rs.moveNext()) {
        // Rows without a user are left out of the list.
        if (rs.isNull(u"IDUSUARIO"))
            continue;
        new QTreeWidgetItem(lvData, {rs.text(u"IDUSUARIO"), rs.text(u"NOMBRE")});
    }
    rs.close();
    DbCommand::close();
}

void frmPermisosCon::onActivation() { loadHolders(); }

void frmPermisosCon::closeEvent(QCloseEvent* e)
{
    // no close box: only "Salida" (or the end of the program) closes the list
    if (!property("closingBySalida").toBool() && !programEnding()) {
        e->ignore();
        return;
    }
    // The opener recorded by openChild is replaced by appContext().returnWindow, which the caller
    // of this list provides.
    setReturnTo(qobject_cast<QWidget*>(appContext().returnWindow.data()));
    Window::closeEvent(e);
}
