/*
 * The company entries from the configuration file appear in a grid whose column 1 holds each row's
 * position from 1, followed by name, server, WS1, WS2 and a WebService check box. Nueva and
 * Modificar open a frmCat_ConexionesData window, which returns its entry through applyDetail;
 * Eliminar, Subir and Bajar work on the grid directly and renumber it. Each change sets changed_,
 * and only closeEvent writes the grid back to the file in row order and then reloads the login's
 * company list.
 */
#include "app/frmCat_Conexiones.h"
#include "app/fLogin.h"
#include "app/frmCat_ConexionesData.h"

#include "base/appcontext.h"
#include "widgets/grid.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>

frmCat_Conexiones::frmCat_Conexiones(fLogin* login)
    : ListWindow("frmCat_Conexiones", QStringLiteral("Empresas"),
                 {{"Nueva", "N", "Agregar Conexion", ToolPicture::New},
                  {"Modificar", "M", "Modificar Conexion", ToolPicture::Modify, NeedsRow | Opens},
                  {"Eliminar", "E", "Eliminar Conexion", ToolPicture::Delete, NeedsRow},
                  {"Subir", "U", "Subir Prioriodad", ToolPicture::Up, NeedsRow},
                  {"Bajar", "B", "Bajar Prioridad", ToolPicture::Down, NeedsRow},
                  {"Regresar", "S", "Regresar", ToolPicture::Close, Closes}}),
      login_(login)
{
    // The first header is blank; the six values that addRow receives fill columns 1 to 6, which
    // rowEntry reads back.
    vsData->setHeaders({QString(), QStringLiteral("#"), QStringLiteral("Empresa"), QStringLiteral("Servidor"), QStringLiteral("WS1"),
                        QStringLiteral("WS2"), QStringLiteral("WebService")});
    // Column 6 holds webService as a bool, and only the text "1" shows as checked.
    vsData->setColumnCheckBox(6);
    vsData->setFixedSize(720, 300);
    makeFixedDialog();
    load();
}

void frmCat_Conexiones::load()
{
    changed_ = false;
    const QString path = appContext().configPath;
    vsData->clearData();
    const QVector<CompanyEntry> entries = readCompanyEntries(path);
    for (int i = 0; i < entries.size(); ++i) {
        const CompanyEntry& e = entries[i];
        // The number is the file position, so the first entry, which the login selects by default,
        // is #1.
        vsData->addRow({i + 1, e.name, e.server, e.ws1, e.ws2, e.webService == u"1"});
    }
    vsData->fitColumns();
}

CompanyEntry frmCat_Conexiones::rowEntry(int row) const
{
    // Each entry written back gets the fixed third value "CaldoraOne", and the check box becomes
    // "1" or "0".
    return CompanyEntry{vsData->text(row, 2), vsData->text(row, 3), QStringLiteral("CaldoraOne"), vsData->text(row, 4), vsData->text(row, 5),
                        vsData->value(row, 6).toBool() ? QStringLiteral("1") : QStringLiteral("0")};
}

void frmCat_Conexiones::onTool(const QString& key)
{
    if (key == u"N") {
        // The new entry's number follows the last row: three rows give "4", and an empty grid
        // gives "1".
        const QString number = vsData->dataRows() == 0 ? QStringLiteral("1") : QString::number(vsData->dataRows() + 1);
        // Row 0 stands for a new entry; applyDetail does not use the row in New mode.
        auto* d = new frmCat_ConexionesData(this, EditMode::New, 0);
        d->Correlativo->setText(number);
        openChild(this, d);
    } else if (key == u"M") {
        const int row = vsData->currentRow();
        auto* d = new frmCat_ConexionesData(this, EditMode::Modify, row);
        d->Correlativo->setText(vsData->text(row, 1));
        d->Descripcion->setText(vsData->text(row, 2));
        d->Servidor->setText(vsData->text(row, 3));
        d->WS1->setText(vsData->text(row, 4));
        d->WS2->setText(vsData->text(row, 5));
        d->WebService->setChecked(vsData->value(row, 6).toBool());
        openChild(this, d);
    } else if (key == u"E") {
        const int row = vsData->currentRow();
        // The question names the entry; answering No leaves the grid and changed_ untouched.
        if (!askYesNo(QStringLiteral("Desea eliminar la conexion [") + vsData->text(row, 2) + QStringLiteral("]?"), QStringLiteral("Eliminar?")))
            return;
        vsData->removeDataRow(row);
        // Renumbering closes the gap, so deleting row 2 of four leaves rows numbered 1, 2 and 3.
        renumber();
        changed_ = true;
    } else if (key == u"U") {
        move(-1);
    } else if (key == u"B") {
        move(+1);
    }
}

void frmCat_Conexiones::renumber()
{
    // After this the number in column 1 always matches the row's position, which is also its order
    // in the written file.
    for (int r = 1; r <= vsData->dataRows(); ++r)
        vsData->setValue(r, 1, r);
}

void frmCat_Conexiones::move(int delta)
{
    const int row = vsData->currentRow();
    if (!vsData->hasSelectedRow())
        return;
    const int target = row + delta;
    // Subir on the first row and Bajar on the last row do nothing.
    if (target < 1 || target > vsData->dataRows())
        return;
    vsData->swapDataRows(row, target);
    renumber();
    // The selection follows the moved entry, so pressing Subir again keeps moving the same entry.
    vsData->setCurrentRow(target);
    changed_ = true;
}

void frmCat_Conexiones::applyDetail(EditMode mode, int row, const CompanyEntry& e, const QString& number)
{
    if (mode == EditMode::New) {
        // A new row goes to the end with the number the detail window received when it opened.
        vsData->addRow({number, e.name, e.server, e.ws1, e.ws2, e.webService == u"1"});
    } else {
        vsData->setValue(row, 2, e.name);
        vsData->setValue(row, 3, e.server);
        vsData->setValue(row, 4, e.ws1);
        vsData->setValue(row, 5, e.ws2);
        vsData->setValue(row, 6, e.webService == u"1");
    }
    vsData->fitColumns();
    changed_ = true;
}

void frmCat_Conexiones::closeEvent(QCloseEvent* e)
{
    if (!openChildren().isEmpty() && !programEnding()) {
        Window::closeEvent(e); // the detail window stays in front; nothing is saved yet
        return;
    }
    // The grid's rows, read top to bottom, become the file's entries in that order.
    if (changed_ && !programEnding()) { // ending the program saves nothing
        QVector<CompanyEntry> entries;
        for (int r = 1; r <= vsData->dataRows(); ++r)
            entries << rowEntry(r);
        writeCompanyEntries(appContext().configPath, entries);
        if (login_)
            login_->CargarConexiones();
    }
    Window::closeEvent(e); // enables and focuses the login
    if (login_ && !programEnding())
        login_->CargarConexiones();
}
