#pragma once
// The editor window: labelled fields (optionally in sections), an optional detail grid, the
// buttons "Grabar" (btActualizar), "Salir" (btRegresar) and any extra buttons, and the audit
// block. Catalogue editors, the movement editor, the journal-line editor, the password change
// and the company detail are editor windows.
//
// Writing one:
//
//     class frmCat_BancosData : public EditorWindow {
//     public:
//         frmCat_BancosData(EditMode mode, const QString& code = {})
//             : EditorWindow("frmCat_BancosData", "Bancos", mode, code)
//         {
//             IdBanco = textField("IdBanco", 3, this);
//             Banco = textField("Banco", 50, this);
//             addField("Código:", IdBanco);
//             addField("Descripción:", Banco);
//             finish();                       // buttons, audit block, tab order, fixed size
//         }
//     protected:
//         void load() override { ... }        // modify mode: read once, on the first activation
//         void save() override
//         {
//             if (...) { showError("..."); return; }
//             if (sendSave(command)) savedAndClose();
//         }
//     };
//
// The mode and the key come from the opener, in the constructor. The focus starts on the first
// field that takes it (locked fields do not), and Tab follows the order in which the fields were
// added: sections and the detail grid in their place, then the extra buttons, "Grabar", "Salir".
// savedAndClose tells the opener (the signal saved(), which a list connects to its refill) and
// closes. "Salir" closes without saving and without checking the field being left.
#include "widgets/window.h"

#include <QPointer>
#include <QString>

class AuditBlock;
class RecordSet;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

enum class EditMode { New, Modify };

class EditorWindow : public Window {
    Q_OBJECT
public:
    EditorWindow(const char* name, const QString& caption, EditMode mode, const QString& key = QString(), QWidget* parent = nullptr);

    EditMode mode() const { return mode_; }
    bool isNew() const { return mode_ == EditMode::New; }
    // The key of the record being changed (also the window's tag).
    QString key() const { return tag(); }

    QPushButton* btActualizar;
    QPushButton* btRegresar;
    AuditBlock* audit = nullptr;

    // Runs a writing command. True when its status row says Error is empty; otherwise the refusal
    // is shown as it came and false is returned (a failed call has shown its error). Lists use it
    // for their own writing calls (apply, delete) too.
    static bool sendSave(const QString& command);

    // --- the version of the record shown ------------------------------------------------------
    // The company database gives every record an editor changes a version: the reading call answers
    // it (column Version) and each save answers the next one. A save sends the version its editor
    // read, and is refused when another workstation changed the record since. A SQL Server company
    // answers no version: its editors send the command texts as they are.
    QString version() const { return owner()->version_; }
    // Takes the version from the record just read.
    void readVersion(const RecordSet& rs);
    // Saves with `owner`'s version instead of a version of its own (the journal-line editor saves
    // the lines of its movement, whose header and lines share one version).
    void shareVersion(EditorWindow* owner) { owner_ = owner; }
    // Runs a writing call on the record this editor shows: `command` with the version read added
    // (",@Version=n"), keeping the version its answer gives back, so the editor may save again. True
    // when saved. A refusal is shown as it came; when someone changed the record since it was read,
    // the editor offers to read it again (see reread()).
    bool saveRecord(const QString& command, RecordSet* answer = nullptr);
    // The parts of saveRecord, for an editor that sends its saves itself (a format's items, whose
    // refusals are shown together): the command with the version, the version an answer gives back,
    // whether a refusal says the record changed since it was read, and the offer to read it again.
    QString withVersion(const QString& command) const;
    void keepVersion(const RecordSet& answer);
    static bool changedSinceRead(const RecordSet& answer);
    void offerReread(const QString& refusal);

signals:
    // The record was saved; the opener refills what it shows.
    void saved();

protected:
    // Reads the record being changed; called once, on the first activation in modify mode.
    virtual void load() {}
    // Reads the record again because another workstation changed it: load() unless the editor says
    // otherwise. An editor that saves with another's version asks that one to read again, and closes.
    virtual void reread() { load(); }
    // Reads the audit block (and the version) again after a save, with the editor's reading call.
    void rereadAudit(const QString& readCommand);
    virtual void save() = 0;
    void onFirstActivation() override;

    // A labelled row of fields: the label, then the field over `columnSpan` columns.
    QLabel* addField(const QString& label, QWidget* field, int columnSpan = 1);
    // The same with a label of the window's own (one it names or keeps a tag in).
    QLabel* addField(QLabel* label, QWidget* field, int columnSpan = 1);
    // A widget under the fields' column (a name shown beneath a code).
    void addWide(QWidget* widget);
    // A widget across the labels and the fields (a heading).
    void addAcross(QWidget* widget);
    // A framed section; the fields added next go into it until endSection(). With `beside` it
    // stands to the right of the section before it, on the same row.
    QGroupBox* addSection(const QString& title, bool beside = false);
    void endSection();
    // A widget across the whole window below the fields (a detail grid).
    void addBody(QWidget* widget, int stretch = 0);
    // A button beside "Grabar" and "Salir", before them.
    QPushButton* addButton(const char* name, const QString& caption);
    // Buttons, audit block (when wanted), tab order and fixed size; the end of the constructor.
    void finish(bool withAudit = true, bool fixedSize = true);

    // Enter moves to the next field and, on the last field that takes the focus, presses
    // "Grabar" (for an entry typed through without the mouse). Called after finish().
    void setEnterAdvances();
    // The last field that takes the focus now (enabled, shown, in the tab order); null when none.
    QWidget* lastField() const;

    // Tells the opener the record was saved, then closes.
    void savedAndClose();
    // Puts the focus on the first field that takes it.
    void focusFirstField();

private:
    void chainTabOrder();
    // whose version this editor saves with: its own unless shared (gone: its own again)
    EditorWindow* owner() const { return owner_ ? owner_.data() : const_cast<EditorWindow*>(this); }
    QPointer<EditorWindow> owner_;
    QString version_;
    EditMode mode_;
    QVBoxLayout* outer_;
    QGridLayout* fields_;
    QGridLayout* target_;
    QHBoxLayout* buttons_;
    QList<QWidget*> order_;
    QList<QPushButton*> extraButtons_;
    QHash<QGridLayout*, int> rows_;
    int sectionRow_ = -1;
    int sectionColumn_ = 0;
};
