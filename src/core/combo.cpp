/*
 * A combo whose items carry a hidden key; its text is read-only and it is filled from the rows of
 * a query. Only a user's activation sets the remembered tag and emits picked. Filling,
 * setShownText and chooseKey block signals, so changes made by code stay silent.
 */
#include "core/combo.h"
#include "core/dbcommand.h"
#include "core/values.h"

#include <QLineEdit>

CodeCombo::CodeCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setReadOnly(true);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        tag_ = keyAt(index);
        emit picked(tag_);
    });
}

void CodeCombo::reset()
{
    clear();
    setCurrentIndex(-1);
    setEditText(QString());
    tag_.clear();
}

void CodeCombo::addEntry(const QString& shown, const QString& key)
{
    // Each added entry clears the selection again, so a filled list shows nothing chosen until the
    // user or chooseKey picks an item.
    const QSignalBlocker block(this);
    addItem(shown, key);
    setCurrentIndex(-1);
    setEditText(QString());
}

QString CodeCombo::keyAt(int index) const { return index < 0 ? QString() : itemData(index).toString(); }

void CodeCombo::setShownText(const QString& text)
{
    const QSignalBlocker block(this);
    setCurrentIndex(-1);
    setEditText(text);
}

QString CodeCombo::shownText() const { return currentText(); }

bool CodeCombo::chooseKey(const QString& key)
{
    // When the key is absent, the current selection and the tag are left as they were.
    const int i = findData(key);
    if (i < 0)
        return false;
    const QSignalBlocker block(this);
    setCurrentIndex(i);
    tag_ = key;
    return true;
}

void fillCombo(CodeCombo* list, const QString& shownColumn, const QString& keyColumn, const QString& commandText)
{
    list->reset();
    RecordSet rs = DbCommand::run(commandText);
    for (; !rs.eof(); rs.moveNext())
        list->addEntry(rs.text(shownColumn), rs.text(keyColumn));
    list->setShownText(QString());
}

QString readParameter(const QString& name)
{
    RecordSet rs = DbCommand::run(QStringLiteral("Select Valor From Parametros Where Parametro=") + sqlText(name));
    return rs.eof() ? QString() : rs.text(u"Valor");
}
