/*
 * Builds an editor window's layout as fields are added, and runs its saves with the version of the
 * record read. The constructor sets up an outer vertical layout holding a field grid. addField,
 * addWide and addAcross place widgets into target_, which addSection points at a group box's grid
 * until endSection; rows_ keeps a next-row counter for each grid. Every added widget goes into
 * order_, which finish uses to chain the tab order once the buttons and the optional audit block
 * are placed. saveRecord adds owner()'s version to the command and either keeps the version the
 * answer returns or shows the refusal, offering a reread when Modificado is "S".
 */
#include "widgets/editorwindow.h"
#include "widgets/auditblock.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EditorWindow::EditorWindow(const char* name, const QString& caption, EditMode mode, const QString& key, QWidget* parent)
    : Window(parent), mode_(mode)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setTag(key);
    outer_ = new QVBoxLayout(this);
    fields_ = new QGridLayout;
    // Fields added before any section land in the top grid.
    target_ = fields_;
    outer_->addLayout(fields_);
    buttons_ = new QHBoxLayout;
    btActualizar = new QPushButton(QStringLiteral("Grabar"), this);
    btActualizar->setObjectName(QStringLiteral("btActualizar"));
    btRegresar = new QPushButton(QStringLiteral("Salir"), this);
    btRegresar->setObjectName(QStringLiteral("btRegresar"));
    // The lambda calls save at click time, so the subclass override runs rather than the pure
    // virtual.
    connect(btActualizar, &QPushButton::clicked, this, [this] { save(); });
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

void EditorWindow::onFirstActivation()
{
    if (!isNew())
        load();
    // Runs after load so that fields load locks or disables are skipped.
    focusFirstField();
}

void EditorWindow::focusFirstField()
{
    for (QWidget* w : order_) {
        // A locked field has ClickFocus, which lacks the TabFocus bit, so it fails this test.
        if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QLabel* EditorWindow::addField(const QString& label, QWidget* field, int columnSpan)
{
    return addField(new QLabel(label, this), field, columnSpan);
}

QLabel* EditorWindow::addField(QLabel* l, QWidget* field, int columnSpan)
{
    l->setBuddy(field);
    // QHash operator[] gives 0 for a grid not seen before, and the reference writes the increment
    // back into the hash.
    int& row = rows_[target_];
    target_->addWidget(l, row, 0);
    target_->addWidget(field, row, 1, 1, columnSpan);
    ++row;
    order_ << field;
    return l;
}

void EditorWindow::addWide(QWidget* widget)
{
    int& row = rows_[target_];
    target_->addWidget(widget, row++, 1);
    order_ << widget;
}

void EditorWindow::addAcross(QWidget* widget)
{
    int& row = rows_[target_];
    // A span of -1 stretches the widget to the grid's last column.
    target_->addWidget(widget, row++, 0, 1, -1);
    order_ << widget;
}

QGroupBox* EditorWindow::addSection(const QString& title, bool beside)
{
    auto* box = new QGroupBox(title, this);
    auto* g = new QGridLayout(box);
    g->setAlignment(Qt::AlignTop);
    int& row = rows_[fields_];
    // sectionRow_ stays -1 until a first section exists, so a leading beside section gets a row of
    // its own. Example: section A takes row r, columns 0–1; a beside section B then takes row r,
    // columns 2–3.
    if (beside && sectionRow_ >= 0) {
        // sections side by side share the row; each takes one column pair of the fields' grid
        sectionColumn_ += 2;
        fields_->addWidget(box, sectionRow_, sectionColumn_, 1, 2);
    } else {
        sectionRow_ = row++;
        sectionColumn_ = 0;
        fields_->addWidget(box, sectionRow_, 0, 1, 2);
    }
    // The section's grid starts its own row count at 0 in rows_.
    target_ = g;
    return box;
}

void EditorWindow::endSection() { target_ = fields_; }

void EditorWindow::addBody(QWidget* widget, int stretch)
{
    outer_->addWidget(widget, stretch);
    order_ << widget;
}

QPushButton* EditorWindow::addButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    extraButtons_ << b;
    return b;
}

void EditorWindow::finish(bool withAudit, bool fixedSize)
{
    // The leading stretch pushes all the buttons to the right edge.
    buttons_->addStretch();
    for (QPushButton* b : extraButtons_)
        buttons_->addWidget(b);
    buttons_->addWidget(btActualizar);
    buttons_->addWidget(btRegresar);
    outer_->addLayout(buttons_);
    if (withAudit) {
        audit = new AuditBlock(this);
        outer_->addWidget(audit);
    }
    // Runs last so that the buttons and body widgets are already in place to be chained.
    chainTabOrder();
    if (fixedSize)
        makeFixedDialog();
}

// Tab follows the fields as they were added, then the buttons. A field made of several
// controls (a pair of option buttons) contributes each of them in its place.
void EditorWindow::chainTabOrder()
{
    QList<QWidget*> chain;
    auto take = [&chain](QWidget* w) {
        if (w->focusPolicy() != Qt::NoFocus) {
            chain << w;
            return;
        }
        // Used for a container that takes no focus itself; focusable children without a focus
        // proxy join in findChildren order.
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->focusPolicy() != Qt::NoFocus && !c->focusProxy())
                chain << c;
    };
    for (QWidget* w : order_)
        take(w);
    for (QPushButton* b : extraButtons_)
        chain << b;
    chain << btActualizar << btRegresar;
    // Links each entry to the next, so Tab walks the list from first to last.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

bool EditorWindow::sendSave(const QString& command) { return runStatusCommand(command); }

void EditorWindow::readVersion(const RecordSet& rs)
{
    const QVariant v = rs.value(u"Version");
    // A null Version clears the stored version, so withVersion then sends commands unchanged; the
    // version is written to owner() so editors sharing it stay in step.
    owner()->version_ = v.isNull() ? QString() : QString::number(v.toLongLong());
}

QString EditorWindow::withVersion(const QString& command) const
{
    const QString v = version();
    // Example: "cmd @a=1" with version "7" becomes "cmd @a=1,@Version=7".
    return v.isEmpty() ? command : command + QStringLiteral(",@Version=") + v;
}

void EditorWindow::keepVersion(const RecordSet& answer)
{
    // With no row or a null Version, the previous version is kept.
    if (!answer.eof() && !answer.isNull(u"Version"))
        owner()->version_ = QString::number(answer.value(u"Version").toLongLong());
}

bool EditorWindow::changedSinceRead(const RecordSet& answer) { return !answer.eof() && answer.text(u"Modificado") == u"S"; }

void EditorWindow::offerReread(const QString& refusal)
{
    // someone else saved the record since this editor read it: what is on the screen would undo that
    if (!askYesNo(refusal + QStringLiteral("\n\nDesea volver a leer los datos grabados?"), QStringLiteral("Modificado")))
        return;
    EditorWindow* owner = this->owner();
    owner->reread();
    // An editor that saves with another's version closes once the owner has reread.
    if (owner != this)
        close();
}

bool EditorWindow::saveRecord(const QString& command, RecordSet* answer)
{
    RecordSet rs = runStatus(withVersion(command));
    if (!rs)
        return false;
    const QString error = rs.text(u"Error");
    if (!error.isEmpty()) {
        // Modificado "S" marks a version conflict, as opposed to an ordinary refusal.
        if (changedSinceRead(rs))
            offerReread(error);
        else
            showError(error);
        return false;
    }
    keepVersion(rs);
    // The caller's answer is written only on success.
    if (answer)
        *answer = rs;
    return true;
}

void EditorWindow::rereadAudit(const QString& readCommand)
{
    RecordSet rs = DbCommand::run(readCommand);
    // With no row, both the audit block and the version stay as they were.
    if (!rs || rs.eof())
        return;
    if (audit)
        audit->load(rs);
    readVersion(rs);
}

void EditorWindow::savedAndClose()
{
    // Emitted before close, so the opener refills while this window still exists.
    emit saved();
    close();
}

QWidget* EditorWindow::lastField() const
{
    // Walks order_ backwards; only top-level added widgets are tested, not the children of a
    // composite field.
    for (auto it = order_.crbegin(); it != order_.crend(); ++it) {
        QWidget* w = *it;
        if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

void EditorWindow::setEnterAdvances()
{
    useEnterToAdvance(
        this,
        [this](QWidget* typedIn) {
            QWidget* last = lastField();
            // Typing inside a child of a composite last field also counts as the last field, so
            // Enter there presses btActualizar.
            return last && (typedIn == last || last->isAncestorOf(typedIn));
        },
        btActualizar);
}
