/*
 * Implements CodeCombo, a non-editable combo box whose lines each carry a key as item data, and
 * keeps a tag beside the current index. A pick by the user (activated) copies that line's key into
 * the tag and emits picked. Changes made in code (chooseKey, setShownText, addEntry) block signals
 * so they never look like a pick. With no line chosen, the painted text comes from freeText_, so a
 * value that is no line of the list can still be shown.
 */
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "base/values.h"

#include <QKeyEvent>
#include <QStylePainter>

CodeCombo::CodeCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // activated fires only on a user action, so index changes made in code never move the tag.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        freeText_.clear();
        tag_ = keyAt(index);
        emit picked(tag_);
    });
}

void CodeCombo::reset()
{
    clear();
    // With the index at -1, the tag and the free text are emptied too, so nothing from the
    // previous contents remains.
    setCurrentIndex(-1);
    freeText_.clear();
    tag_.clear();
    update();
}

void CodeCombo::addEntry(const QString& shown, const QString& key)
{
    const QSignalBlocker block(this);
    const int current = currentIndex();
    addItem(shown, key);
    setCurrentIndex(current); // adding a line chooses nothing
}

QString CodeCombo::keyAt(int index) const { return index < 0 ? QString() : itemData(index).toString(); }

void CodeCombo::setShownText(const QString& text)
{
    const QSignalBlocker block(this);
    // Index -1 makes paintEvent draw freeText_ instead of a line; the tag is left as it was.
    setCurrentIndex(-1);
    freeText_ = text;
    update();
}

QString CodeCombo::shownText() const { return currentIndex() >= 0 ? currentText() : freeText_; }

void CodeCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // For index -1 Qt would paint an empty label; the free text is painted in its place.
    if (currentIndex() < 0)
        opt.currentText = freeText_;
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void CodeCombo::keyPressEvent(QKeyEvent* e)
{
    // Only a bare Space (also from the keypad) is rewritten; Ctrl+Space and the like go through
    // unchanged.
    if (e->key() == Qt::Key_Space && !(e->modifiers() & ~Qt::KeypadModifier)) {
        // the list's own handling opens the popup on a blank; as a key of no meaning it searches
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral(" "), e->isAutoRepeat());
        QComboBox::keyPressEvent(&typed);
        // The original event counts as accepted only if the base class accepted the substitute.
        e->setAccepted(typed.isAccepted());
        return;
    }
    QComboBox::keyPressEvent(e);
}

bool CodeCombo::chooseKey(const QString& key)
{
    // findData compares the key with each line's item data; with duplicate keys the first line
    // wins.
    const int i = findData(key);
    if (i < 0)
        return false;
    // Signals are blocked so that choosing from code emits no index change.
    const QSignalBlocker block(this);
    setCurrentIndex(i);
    freeText_.clear();
    tag_ = key;
    return true;
}

void fillCombo(CodeCombo* list, const QString& shownColumn, const QString& keyColumn, const QString& commandText)
{
    // The reset comes first, so a refill never keeps lines or a tag from the last fill.
    list->reset();
    RecordSet rs = DbCommand::run(commandText);
    {
        // Lines are added with signals blocked, and the index is cleared once at the end instead
        // of after every line.
        const QSignalBlocker block(list);
        for (; !rs.eof(); rs.moveNext())
            list->addItem(rs.text(shownColumn), rs.text(keyColumn));
        list->setCurrentIndex(-1);
    }
    // An empty free text leaves the list blank until the user picks a line.
    list->setShownText(QString());
}

QString readParameter(const QString& name)
{
    RecordSet rs = DbCommand::run(QStringLiteral("Select Valor From Parametros Where Parametro=") + sqlText(name));
    // A missing row gives an empty string.
    return rs.eof() ? QString() : rs.text(u"Valor");
}
