#pragma once
// The bank editor: a new bank, or the name of an existing one.
#include "core/catalogwindow.h"

#include <QPointer>

class QLineEdit;
class frmCat_BancosCon;

class frmCat_BancosData : public CatalogEditor {
    Q_OBJECT
public:
    explicit frmCat_BancosData(frmCat_BancosCon* list);

    QLineEdit* IdBanco;
    QLineEdit* Banco;

protected:
    void load() override;
    void save() override;

private:
    QPointer<frmCat_BancosCon> list_;
};
