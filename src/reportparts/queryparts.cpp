/*
 * Small helpers shared by the query windows: date and document-number text for commands, two key
 * filters, a button factory, and a routine that grows a grid's window to fit its columns. Each
 * filter is parented to the widget it watches, so it is deleted with that widget.
 */
#include "reportparts/queryparts.h"

#include "widgets/combo.h"
#include "widgets/grid.h"
#include "base/formats.h"
#include "base/values.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

QString shortDate(const QDate& date) { return displayLocale().toString(date, QLocale::ShortFormat); }

QString documentNumberText(const QString& typed)
{
    const QString t = typed.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(t).hasMatch())
        return sqlNumber(toNumber(t));
    qsizetype lead = 0;
    // The loop stops one character short of the end, so an all-zero number keeps one digit: "000"
    // gives "0" and "00450" gives "450".
    while (lead < t.size() - 1 && t[lead] == u'0')
        ++lead;
    return t.mid(lead);
}

namespace {
class NoChoiceKeys final : public QObject {
public:
    explicit NoChoiceKeys(CodeCombo* list) : QObject(list), list_(list) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Delete && key != Qt::Key_Backspace)
            return false;
        // Clearing both the tag and the shown text leaves the list with no choice. Returning true
        // keeps the key from reaching the combo.
        list_->setTag(QString());
        list_->setShownText(QString());
        return true;
    }

private:
    CodeCombo* list_;
};


class EnterRuns final : public QObject {
public:
    EnterRuns(QWidget* field, std::function<void()> action) : QObject(field), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The Enter event is consumed after the action runs, so the field never sees it.
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};
} // namespace

void allowNoChoice(CodeCombo* list) { list->installEventFilter(new NoChoiceKeys(list)); }

QPushButton* pushButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(true);
    return b;
}

void runOnEnter(QWidget* field, std::function<void()> action) { field->installEventFilter(new EnterRuns(field, std::move(action))); }

void widenToColumns(DataGrid* grid)
{
    QWidget* window = grid->window();
    // A window that is not yet on a screen has no area, so the grid then widens to its full fitted
    // width.
    const QRect area = window->screen() ? window->screen()->availableGeometry() : QRect();
    int wanted = grid->fittedWidth();
    if (area.isValid())
        wanted = std::min(wanted, area.width() - (window->width() - grid->width()) - 20);
    // The grid is never narrowed: one that is already wide enough is left as it is.
    if (wanted <= grid->width())
        return;
    grid->setMinimumWidth(wanted);
    window->adjustSize();
    if (area.isValid() && window->frameGeometry().right() > area.right())
        window->move(std::max(area.left(), area.right() - window->frameGeometry().width()), window->y());
}
