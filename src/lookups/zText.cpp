/*
 * Shows a caption and a text in a fixed-size, unwrapped plain-text box with both scroll bars
 * always visible; the window is fixed at its laid-out size and has a close box.
 */
#include "lookups/zText.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

zText::zText(const QString& caption, const QString& text, QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("zText"));
    setWindowTitle(caption);
    auto* l = new QVBoxLayout(this);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFixedSize(360, 300);
    Text1->setPlainText(text);
    l->addWidget(Text1);
    makeFixedDialog();
}
