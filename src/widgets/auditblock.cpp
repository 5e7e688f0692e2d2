/*
 * A group box of four read-only value labels for a record's audit fields, in two columns: the
 * creator on the left and the last modifier on the right, each with the user above the date. load
 * copies four columns of a record into them, with the dates formatted by fmtTimestamp.
 */
#include "widgets/auditblock.h"
#include "base/dbcommand.h"
#include "base/formats.h"

#include <QGridLayout>
#include <QLabel>

// Each value sits in a sunken panel whose text can be selected and copied but not edited; the
// minimum width keeps an empty panel visible.
static QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(170);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

AuditBlock::AuditBlock(QWidget* parent) : QGroupBox(QStringLiteral("Informacion de Auditoria"), parent)
{
    setObjectName(QStringLiteral("Auditoria"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Generado Por:"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Ultima Modificación:"), this), 0, 1);
    IdUsuarioCrea = valueLabel("IdUsuarioCrea", this);
    FechaCrea = valueLabel("FechaCrea", this);
    IdUsuarioModifica = valueLabel("IdUsuarioModifica", this);
    FechaModifica = valueLabel("FechaModifica", this);
    // Row 1 holds the users and row 2 the dates, under the captions of row 0.
    g->addWidget(IdUsuarioCrea, 1, 0);
    g->addWidget(IdUsuarioModifica, 1, 1);
    g->addWidget(FechaCrea, 2, 0);
    g->addWidget(FechaModifica, 2, 1);
}

void AuditBlock::load(const RecordSet& rs)
{
    // Each label reads the column of its own name, so every editor fills the block the same way.
    IdUsuarioCrea->setText(rs.text(u"IdUsuarioCrea"));
    IdUsuarioModifica->setText(rs.text(u"IdUsuarioModifica"));
    FechaCrea->setText(fmtTimestamp(rs.dateTime(u"FechaCrea")));
    FechaModifica->setText(fmtTimestamp(rs.dateTime(u"FechaModifica")));
}
