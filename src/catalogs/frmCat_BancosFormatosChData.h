#pragma once
// The check print format editor: the format's description and length, and where each of the six
// items of the check goes (X and Y in inches from the paper's edges, and its font size). It stays
// open after "Grabar"; a new format becomes a change of the format just created. "Imprimir" saves
// the items and prints the sample check with them (built-in values, never a movement).
#include "widgets/editorwindow.h"

class DataGrid;
class QLineEdit;

class frmCat_BancosFormatosChData : public EditorWindow {
    Q_OBJECT
public:
    frmCat_BancosFormatosChData(EditMode mode, const QString& code = QString(), QWidget* parent = nullptr);

    QLineEdit* IdFormato;
    QLineEdit* Descripcion;
    QLineEdit* Largo;
    DataGrid* vsData;
    QPushButton* cImprimir;

protected:
    void load() override;
    void save() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void readItems();
    void readAudit();
    // One call per item row; the refusals, if any, are shown together. True when all were saved.
    bool saveItems();
    void print();
    void cellEdited(int row, int column);

    bool creating_;
    bool saved_ = false;
};
