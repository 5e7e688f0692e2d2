#pragma once
// The two-column drop-down list: column 0 shown, column 1 the hidden key.
// Like every list of the program it carries a tag: screens copy the key of the
// line the user picks into it and send the tag in their commands. It is a list, not a text
// box: typing picks the line that starts with what was typed, and a click anywhere opens it.
// It can also show a free text that is no line of the list (a value read with the record).
#include <QComboBox>

class CodeCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CodeCombo(QWidget* parent = nullptr);

    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // Empties the list, its free text and its tag.
    void reset();
    void addEntry(const QString& shown, const QString& key);
    QString keyAt(int index) const;
    // Shows a text without choosing a line (as a list whose text is set directly).
    void setShownText(const QString& text);
    QString shownText() const;
    // Chooses the line with this key, if any; the tag follows.
    bool chooseKey(const QString& key);

signals:
    // The user picked a line; its key is already the tag.
    void picked(const QString& key);

protected:
    void paintEvent(QPaintEvent* e) override;
    // A blank is typed like any other character ("Banco I" picks "Banco Industrial"); the list
    // opens on a click, F4 or Alt+Down.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString tag_;
    QString freeText_;
};

// Fills the list from one command: shown column and key column of every row.
void fillCombo(CodeCombo* list, const QString& shownColumn, const QString& keyColumn, const QString& commandText);

// A row of the company's parameter table ("" when there is none or its value is null).
QString readParameter(const QString& name);
