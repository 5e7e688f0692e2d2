#pragma once
// The list-and-editor pattern of the catalogue screens.
//
// A list (CatalogList) is a window with the tool bar Toolbar1, whose actions carry their
// key as objectName, and the grid vsData; it dispatches the tool bar on the key. It opens
// its editor or a child list with openChild: the list is disabled while the child is open
// and enabled and focused again when the child closes.
//
// An editor (CatalogEditor) takes its mode from appContext().isNewRecord when it is
// created, reads the record once on its first activation in modify mode, shows the audit
// block, and saves with one command whose status row it reads: an empty Error is success,
// any other text is shown unchanged and the editor stays open.
#include "core/window.h"

#include <QString>
#include <functional>
#include <initializer_list>

class AuditBlock;
class DataGrid;
class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QVBoxLayout;

class CatalogList : public Window {
    Q_OBJECT
public:
    struct Tool {
        const char* caption;
        const char* key;
        const char* tooltip;
    };
    CatalogList(const char* name, const QString& caption, std::initializer_list<Tool> tools, QWidget* parent = nullptr);

    QToolBar* Toolbar1;
    DataGrid* vsData;
    QAction* tool(const QString& key) const;

protected:
    // A tool bar button was pressed.
    virtual void onTool(const QString& key) = 0;
    QVBoxLayout* body;
};

class CatalogEditor : public Window {
    Q_OBJECT
public:
    CatalogEditor(const char* name, const QString& caption, QWidget* parent = nullptr);

    bool isNew() const { return isNew_; }
    QPushButton* btActualizar;
    QPushButton* btRegresar;
    AuditBlock* audit = nullptr;

protected:
    // Reads the record being changed; called once, on the first activation in modify mode.
    virtual void load() {}
    virtual void save() = 0;
    void onFirstActivation() override;

    // A labelled row of the field grid.
    QLabel* addField(const QString& label, QWidget* field, int columnSpan = 1);
    void addWide(QWidget* widget);
    // Buttons, audit block (when wanted) and fixed size; called at the end of the constructor.
    void finish(bool withAudit = true);

    // Runs a save command. True when its status row says Error is empty; otherwise the
    // refusal is shown as it came and false is returned (a failed call has shown its error).
    static bool saved(const QString& command);

    QGridLayout* fields;

private:
    bool isNew_;
    int row_ = 0;
};

// A text box with its name and length limit.
QLineEdit* textField(const char* name, int maxLength, QWidget* parent);

// Calls `left` when the field loses the focus to another widget of its window, except to
// `exempt` (a "Salir" button leaves without validating). A change of window does not count.
void whenLeft(QWidget* field, std::function<void()> left, QWidget* exempt = nullptr);

// Calls `handler` when the key is released anywhere in the window (the window sees it first).
void onKeyRelease(QWidget* window, int key, std::function<void()> handler);
