#pragma once
// What the screen tests share: driving windows as the user does (tool bars, fields, lists) and
// reading what they sent.
#include "support/fixtures.h"

#include "widgets/combo.h"
#include "widgets/listwindow.h"
#include "widgets/grid.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

// Presses a tool bar button of a list by its key.
inline void press(QWidget* list, const char* key)
{
    auto* bar = child<QToolBar>(list, "Toolbar1");
    for (QAction* a : bar->actions())
        if (a->objectName() == QLatin1String(key)) {
            a->trigger();
            settle();
            return;
        }
    ADD_FAILURE() << "no tool bar key " << key;
}

inline void selectRow(QWidget* list, int row)
{
    child<DataGrid>(list, "vsData")->setCurrentRow(row);
}

// The tool bar as (caption, key, tooltip) rows.
inline QStringList toolbarOf(QWidget* list)
{
    QStringList l;
    for (QAction* a : child<QToolBar>(list, "Toolbar1")->actions())
        l << a->text() + u'|' + a->objectName() + u'|' + a->toolTip();
    return l;
}

inline void typeInto(QWidget* window, const char* name, const QString& text)
{
    auto* e = child<QLineEdit>(window, name);
    e->clear();
    QTest::keyClicks(e, text);
}

inline void clickSave(QWidget* editor)
{
    child<QAbstractButton>(editor, "btActualizar")->click();
    settle();
}

// The texts sent that start with the given procedure call.
inline QStringList sentTo(const QStringList& commands, const QString& start)
{
    QStringList l;
    for (const QString& c : commands)
        if (c.startsWith(start))
            l << c;
    return l;
}

// Picks the line with this key in a drop-down list, as the user does.
inline void pick(CodeCombo* list, const QString& key)
{
    const int i = list->findData(key);
    ASSERT_GE(i, 0) << "no line " << key.toStdString();
    list->setCurrentIndex(i);
    emit list->activated(i);
    settle();
}
