#pragma once
// The companies this workstation offers at login: add, change, delete, reorder.
// Nothing is written until the list closes, and only when something changed.
#include "base/inifile.h"
#include "widgets/editorwindow.h"
#include "widgets/listwindow.h"

class fLogin;

class frmCat_Conexiones : public ListWindow {
    Q_OBJECT
public:
    explicit frmCat_Conexiones(fLogin* login);

    bool changed() const { return changed_; }

    // Called by the detail window's "Grabar".
    void applyDetail(EditMode mode, int row, const CompanyEntry& entry, const QString& number);

protected:
    void onTool(const QString& key) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void renumber();
    void move(int delta);
    CompanyEntry rowEntry(int row) const;
    fLogin* login_;
    bool changed_ = false;
};
