#pragma once
// The list window: a tool bar Toolbar1 over a grid vsData. Catalogue lists, the movement list,
// the reconciliation list and the company list are list windows.
//
// Writing one:
//
//     class frmCat_BancosCon : public ListWindow {
//     public:
//         frmCat_BancosCon()
//             : ListWindow("frmCat_BancosCon", "Catalogo de Bancos",
//                          {{"Nuevo", "N", "Agregar Registro", ToolPicture::New},
//                           {"Modificar", "M", "Modificar Registro", ToolPicture::Modify, NeedsRow | Opens},
//                           {"Salir", "S", "Menu Principal", ToolPicture::Close, Closes}})
//         {
//             vsData->setHeaders({"", "Codigo", "Banco"});
//             GetBancosCat();
//         }
//         void GetBancosCat() { fillGrid(vsData, "Exec cdxGetBancosCatalogo @Opcion='01'", {"Codigo", "Banco"}); fitToColumns(); }
//     protected:
//         void refill() override { GetBancosCat(); }
//         void onTool(const QString& key) override
//         {
//             if (key == u"N") openEditor(new frmCat_BancosData(EditMode::New));
//             else if (key == u"M") openEditor(new frmCat_BancosData(EditMode::Modify, vsData->text(vsData->currentRow(), 1)));
//         }
//     };
//
// The base dispatches the tool bar on the key: a tool marked NeedsRow does nothing unless the
// grid has a selected data row; a tool marked Closes closes the window; every other press
// reaches onTool. A double click or Enter on a data row runs the tool marked Opens, as pressing
// it does. After a refill the grid keeps the row the user picked (by its key) or has none: a
// NeedsRow tool never acts on a row the user did not pick. openEditor sets the new-record flag
// of the context from the editor's mode, opens it as a child (the list is disabled until it
// closes) and refills the list when the editor says it saved. A window of the list's own (a child list) opens with openChild.
#include "widgets/window.h"

#include <QString>
#include <initializer_list>

class DataGrid;
class EditorWindow;
class QAction;
class QToolBar;
class QVBoxLayout;

// The picture of a tool-bar button, by what the button does.
enum class ToolPicture { New, Modify, Delete, Open, Users, Up, Down, Print, Export, Apply, Close };

class ListWindow : public Window {
    Q_OBJECT
public:
    // Opens: the tool a double click or Enter on a row runs (the list's "Modificar").
    enum ToolFlag { NeedsRow = 1, Closes = 2, Opens = 4 };
    struct Tool {
        const char* caption;
        const char* key;
        const char* tooltip;
        ToolPicture picture;
        int flags = 0;
    };
    ListWindow(const char* name, const QString& caption, std::initializer_list<Tool> tools, QWidget* parent = nullptr);

    QToolBar* Toolbar1;
    DataGrid* vsData;
    QAction* tool(const QString& key) const;

    // Runs a tool-bar button by its key, as pressing it does.
    void runTool(const QString& key);

protected:
    // A tool-bar button was pressed and its rule allows it.
    virtual void onTool(const QString& key) = 0;
    // The list's refill operation; runs when one of its editors saved.
    virtual void refill() {}
    // Opens an editor of this list (see above).
    void openEditor(EditorWindow* editor);
    // Widens the window, within the screen, so that the grid shows all its columns.
    void fitToColumns();

    QVBoxLayout* body;

private:
    QList<Tool> tools_;
};
