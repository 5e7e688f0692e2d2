/*
 * Turns a company account-code format into a Qt input mask and reads codes back out of the masked
 * text. setAccountMask stores the format and also builds the mask from it, so code() and setCode
 * stay consistent with what the field shows. F1 and double-clicks are turned into lookup requests,
 * and setPicked announces codes written by the lookup.
 */
#include "lookups/accountcodefield.h"
#include "base/appcontext.h"
#include "widgets/fields.h"
#include "base/values.h"

#include <QKeyEvent>
#include <QMouseEvent>

QString accountInputMask(const QString& format)
{
    if (format.isEmpty())
        return QString();
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    QString mask;
    for (QChar ch : format) {
        // Each "#" becomes an optional alphanumeric position, and mask meta characters are escaped
        // so they show literally; for example, "9-##" gives "\9-nn;_".
        if (ch == u'#')
            mask += u'n';
        else if (meta.contains(ch))
            mask += QStringLiteral("\\") + ch;
        else
            mask += ch;
    }
    // The ";_" suffix makes empty positions display as "_", and code() later skips those
    // positions.
    return mask + QStringLiteral(";_");
}

AccountCodeField::AccountCodeField(const char* name, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QString::fromLatin1(name));
    caretToFirstBlankOnClick(this);
}

void AccountCodeField::setAccountMask(const QString& format)
{
    format_ = format;
    setInputMask(accountInputMask(format));
}

QString AccountCodeField::code() const
{
    const QString shown = displayText();
    if (format_.isEmpty())
        return shown.trimmed();
    QString code;
    // Only characters under "#" positions are kept, and blanks are dropped; for example, format
    // "#-##" with shown text "1-2_" gives "12".
    for (int i = 0; i < format_.size() && i < shown.size(); ++i)
        if (format_[i] == u'#' && shown[i] != u'_' && shown[i] != u' ')
            code += shown[i];
    return code;
}

void AccountCodeField::setCode(const QString& code)
{
    const QString shown = formatAccount(code, format_);
    // When there is no format (""), or the code does not fit it ("Error"), the raw code is written
    // so that nothing typed is lost.
    setText(shown.isEmpty() || shown == u"Error" ? code : shown);
}

void AccountCodeField::setPicked(const QString& shown)
{
    setText(shown);
    emit picked();
}

void AccountCodeField::keyPressEvent(QKeyEvent* e)
{
    // F1 is consumed here and never reaches the line edit.
    if (e->key() == Qt::Key_F1) {
        emit lookupRequested();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void AccountCodeField::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    // The base handler runs first, so its word selection happens before the owner opens the
    // lookup.
    emit lookupRequested();
}
