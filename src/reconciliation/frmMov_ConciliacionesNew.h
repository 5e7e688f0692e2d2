#pragma once
// A new reconciliation: one bank account and one period "MM-AAAA".
#include "widgets/editorwindow.h"

class CodeCombo;
class QLineEdit;

class frmMov_ConciliacionesNew : public EditorWindow {
    Q_OBJECT
public:
    explicit frmMov_ConciliacionesNew(QWidget* parent = nullptr);

    CodeCombo* IdBancoCuenta;
    QLineEdit* Periodo;

    // The period of the field as the reconciliation is created with it: "MM-YYYY" from the month
    // and year typed (a one-digit month gets its zero); empty when it is no month from 2000 to 2200.
    static QString normalisedPeriod(const QString& shown);

protected:
    void save() override;
};
