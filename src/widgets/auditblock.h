#pragma once
// The audit block of every editor: who created the record and when, who changed it last and when.
#include <QGroupBox>

class QLabel;
class RecordSet;

class AuditBlock : public QGroupBox {
    Q_OBJECT
public:
    explicit AuditBlock(QWidget* parent = nullptr);
    // Fills the four labels from the columns of the same names (dates in the timestamp format).
    void load(const RecordSet& rs);
    QLabel* IdUsuarioCrea;
    QLabel* FechaCrea;
    QLabel* IdUsuarioModifica;
    QLabel* FechaModifica;
};
