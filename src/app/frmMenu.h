#pragma once
// The main menu: option groups and options the server grants, favourites,
// search, and the dispatch from an option code to its screen.
#include "widgets/window.h"

#include <optional>
#include <QHash>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

class frmMenu : public Window {
    Q_OBJECT
public:
    explicit frmMenu(QWidget* parent = nullptr);

    QTreeWidget* lvMenu;
    QTreeWidget* lvOpciones;
    QLineEdit* Consulta;
    QLabel* pLogo;
    QStatusBar* SBMain;
    QMenu* mnMain;
    QAction* mnFavAdd;    // mnFav(0)
    QAction* mnFavRemove; // mnFav(1)

    // Status-bar panels 1 to 5.
    void setPanel(int panel, const QString& text);
    QString panel(int panel) const;

    // Opens what an option code names, as a click on the option does after the access check.
    void openOption(const QString& code);

    // The screens of the option codes; each opener creates its window (not shown yet), or
    // does its work and returns null.
    using Opener = std::function<Window*()>;
    static QHash<QString, Opener>& screens();

protected:
    void onActivation() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void loadGroups();
    void loadOptions(const QString& group);
    void loadCurrentGroupSoon();
    void search();
    void optionClicked(Qt::MouseButton button, const QPoint& at);
    void addOptionRow(const QString& idTabla, const QString& idMenu, const QString& name);
    void addFavourite();
    void removeFavourite();
    QList<QLabel*> panels_;
    // What lvOpciones shows: a group's id, or empty for the results of a search.
    QString listShows_;
    bool loadPending_ = false;
    // Where (on the screen) the click that opens an option was let go; none when Enter opens it.
    std::optional<QPoint> openingClickAt_;
};
