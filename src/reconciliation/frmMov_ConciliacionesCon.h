#pragma once
// The reconciliation list: the reconciliations of a bank and account, and their lifecycle: new,
// work on (the worksheet), close and reopen (right "BX00"), delete and print.
#include "widgets/listwindow.h"

class CodeCombo;

class frmMov_ConciliacionesCon : public ListWindow {
    Q_OBJECT
public:
    explicit frmMov_ConciliacionesCon(QWidget* parent = nullptr);

    CodeCombo* IdBanco;
    CodeCombo* IdCuenta;

    // Refills the grid with the reconciliations of the chosen bank and account.
    void GetConBan();

protected:
    void onTool(const QString& key) override;
    void onFirstActivation() override;
    void refill() override { GetConBan(); }

private:
    void changeState(const QString& head, const QString& from, const QString& question);
    QString rowKey() const;
    QString rowState() const;
    QString rowName() const;
};
