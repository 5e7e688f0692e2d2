/*
 * The main menu shows the groups read from the database plus a fixed Favoritos group, the options
 * of the current group or of a search, and five status panels whose date and time refresh every
 * second. Choosing a group loads its options on the next turn of the event loop. A left click or
 * Enter on an option checks access and opens the screen found in screens() while the menu hides. A
 * right click offers adding or removing a favourite. listShows_ holds the group whose options are
 * shown and is empty after a search; openingClickAt_ carries a click's screen position into
 * openOption so that a SecondClickGuard can drop the second click of a double-click.
 */
#include "app/frmMenu.h"
#include "companydb/clock.h"
#include "widgets/access.h"
#include "app/frmSys_Password.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "base/values.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStyleHints>
#include <QKeyEvent>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// IdRole holds a group's IdMenu in the group list and an option's IdTabla in the option list;
// MenuRole holds the option's IdMenu, which is the code checked for access and looked up in
// screens().
enum Role { IdRole = Qt::UserRole, MenuRole = Qt::UserRole + 1 };

QTreeWidget* makeList(QWidget* parent, const char* name)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setColumnCount(1);
    l->setHeaderHidden(true);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setIconSize(QSize(18, 18));
    l->setStyleSheet(QStringLiteral("QTreeWidget::item { padding: 3px 2px; }"));
    return l;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

frmMenu::frmMenu(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Caldora Bancos ®"));
    // Closing does not delete the menu; the login keeps a pointer to it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* grid = new QGridLayout;
    lvMenu = makeList(this, "lvMenu");
    lvOpciones = makeList(this, "lvOpciones");
    Consulta = new QLineEdit(this);
    Consulta->setObjectName(QStringLiteral("Consulta"));
    Consulta->setToolTip(QStringLiteral("Ingrese su consulta y presione Enter"));
    Consulta->setPlaceholderText(QStringLiteral("Buscar opción..."));
    Consulta->setClearButtonEnabled(true);
    selectAllOnEntry(Consulta);
    pLogo = new QLabel(this);
    pLogo->setObjectName(QStringLiteral("pLogo"));
    pLogo->setFixedSize(170, 130);
    pLogo->setAlignment(Qt::AlignCenter);

    lvMenu->setFixedWidth(220);
    lvOpciones->setMinimumSize(340, 300);
    grid->addWidget(heading(QStringLiteral("MENU"), this), 0, 0);
    grid->addWidget(lvMenu, 1, 0, 2, 1);
    grid->addWidget(pLogo, 3, 0, Qt::AlignCenter);
    grid->addWidget(heading(QStringLiteral("OPCIONES"), this), 0, 1);
    grid->addWidget(Consulta, 1, 1);
    grid->addWidget(lvOpciones, 2, 1, 2, 1);
    grid->setColumnStretch(1, 1);

    SBMain = new QStatusBar(this);
    SBMain->setObjectName(QStringLiteral("SBMain"));
    SBMain->setSizeGripEnabled(false);
    const QStringList designTexts{QStringLiteral("Usuario"), QStringLiteral("Base de Datos"), QStringLiteral("Version del Modulo"),
                                  QString(), QString()};
    for (int i = 0; i < 5; ++i) {
        auto* p = new QLabel(designTexts[i], SBMain);
        p->setObjectName(QStringLiteral("SBMain%1").arg(i + 1));
        p->setContentsMargins(6, 1, 6, 1);
        p->setFrameShape(QFrame::StyledPanel);
        p->setFrameShadow(QFrame::Sunken);
        panels_ << p;
        // The user and database panels stretch, while the version, date and time panels keep their
        // natural width.
        SBMain->addPermanentWidget(p, i < 2 ? 1 : 0);
    }

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    body->setLayout(grid);
    grid->setContentsMargins(12, 12, 12, 8);
    v->addWidget(body);
    v->addWidget(SBMain);

    mnMain = new QMenu(QStringLiteral("Opciones"), this);
    mnMain->setObjectName(QStringLiteral("mnMain(0)"));
    mnFavAdd = mnMain->addAction(QStringLiteral("Agregar a Favoritos"));
    mnFavAdd->setObjectName(QStringLiteral("mnFav(0)"));
    mnFavRemove = mnMain->addAction(QStringLiteral("Eliminar de Favoritos"));
    mnFavRemove->setObjectName(QStringLiteral("mnFav(1)"));
    connect(mnFavAdd, &QAction::triggered, this, &frmMenu::addFavourite);
    connect(mnFavRemove, &QAction::triggered, this, &frmMenu::removeFavourite);

    // fixed border, no maximise box
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    v->setSizeConstraint(QLayout::SetFixedSize);

    // The options shown are those of the group under the cursor, whether it got there by a
    // click or by the arrow keys; a click on the current group reads its options again.
    connect(lvMenu, &QTreeWidget::currentItemChanged, this, &frmMenu::loadCurrentGroupSoon);
    // A click on another group emits both signals; loadCurrentGroupSoon merges them into a single
    // load.
    connect(lvMenu, &QTreeWidget::itemClicked, this, &frmMenu::loadCurrentGroupSoon);
    // Mouse releases reach the filter through the viewport, and key presses through the list
    // itself.
    lvOpciones->viewport()->installEventFilter(this);
    lvOpciones->installEventFilter(this);
    // Tab goes as the eye does: the groups, the search box, the options
    setTabOrder(lvMenu, Consulta);
    setTabOrder(Consulta, lvOpciones);
    connect(Consulta, &QLineEdit::returnPressed, this, &frmMenu::search);

    // the status bar keeps its date and time current
    auto* clock = new QTimer(this);
    auto tick = [this] {
        setPanel(4, cdb::today().toString(QStringLiteral("dd/MM/yyyy")));
        setPanel(5, fmtTime(cdb::clockNow().time(), false));
    };
    connect(clock, &QTimer::timeout, this, tick);
    // Calling tick once at once fills the date and time panels before the first second has passed.
    tick();
    clock->start(1000);

    loadGroups();
}

void frmMenu::setPanel(int panel, const QString& text)
{
    // Panels are numbered 1 to 5; any other number is ignored.
    if (panel >= 1 && panel <= panels_.size())
        panels_[panel - 1]->setText(text);
}

QString frmMenu::panel(int panel) const { return panel >= 1 && panel <= panels_.size() ? panels_[panel - 1]->text() : QString(); }

void frmMenu::onActivation()
{
    const AppContext& c = appContext();
    // The logo is read from the context again on every activation.
    pLogo->setPixmap(c.logo(c.logoIndex));
}

void frmMenu::closeEvent(QCloseEvent* e)
{
    e->accept();
    // Closing the menu ends the whole program.
    endProgram();
}

void frmMenu::loadGroups()
{
    lvMenu->clear();
    // When the database does not open, only Favoritos is listed.
    if (DbCommand::open()) {
        RecordSet rs = DbCommand::execute(QStringLiteral("Exec cdxGetMenu @Opcion = 'A', @IdModulo = 'CB'"));
        for (; !rs.eof(); rs.moveNext()) {
            auto* item = new QTreeWidgetItem(lvMenu, {rs.text(u"Nombre")});
            item->setData(0, IdRole, rs.text(u"IdMenu"));
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        }
        DbCommand::close();
    }
    // Favoritos always comes last, with id "FV", which loadOptions passes on as the group and the
    // favourite actions check.
    auto* fav = new QTreeWidgetItem(lvMenu, {QStringLiteral("Favoritos")});
    fav->setData(0, IdRole, QStringLiteral("FV"));
    fav->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
}

void frmMenu::addOptionRow(const QString& idTabla, const QString& idMenu, const QString& name)
{
    auto* item = new QTreeWidgetItem(lvOpciones, {name});
    item->setData(0, IdRole, idTabla);
    item->setData(0, MenuRole, idMenu);
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
}

void frmMenu::loadCurrentGroupSoon()
{
    // While a load is pending, further requests are dropped; the zero-delay timer runs after both
    // signals of a click have been handled.
    if (loadPending_)
        return;
    loadPending_ = true;
    QTimer::singleShot(0, this, [this] {
        loadPending_ = false;
        // The current item is read when the timer fires, so the load uses the group under the
        // cursor at that moment.
        if (QTreeWidgetItem* g = lvMenu->currentItem())
            loadOptions(g->data(0, IdRole).toString());
    });
}

void frmMenu::loadOptions(const QString& group)
{
    // listShows_ is set before the query, so the right-click menu knows the group even when the
    // database does not open.
    listShows_ = group;
    lvOpciones->clear();
    if (DbCommand::open()) {
        RecordSet rs = DbCommand::execute(QStringLiteral("Exec cdxGetMenu @Opcion = 'B', @IdPadre = ") + sqlText(group)
                                          + QStringLiteral(", @IdUsuario=") + sqlText(appContext().userId)
                                          + QStringLiteral(", @IdModulo = 'CB'"));
        for (; !rs.eof(); rs.moveNext())
            addOptionRow(rs.text(u"IdTabla"), rs.text(u"IdMenu"), rs.text(u"Nombre"));
        DbCommand::close();
    }
    // The BA group ends with the password-change row, whose code ZZZ is the one key in screens().
    if (group == u"BA")
        addOptionRow(QStringLiteral("0"), QStringLiteral("ZZZ"), QStringLiteral("Cambiar Clave de Acceso"));
}

void frmMenu::search()
{
    // the options shown are no group's any more
    listShows_.clear();
    {
        // Blocking signals keeps the cleared selection from starting a group load that would
        // replace the search results.
        const QSignalBlocker block(lvMenu);
        lvMenu->setCurrentItem(nullptr);
        lvMenu->clearSelection();
    }
    lvOpciones->clear();
    if (!DbCommand::open())
        return;
    RecordSet rs = DbCommand::execute(QStringLiteral("Exec cdxGetMenu @Opcion = 'C', @Consulta = ") + sqlText(Consulta->text())
                                      + QStringLiteral(", @IdModulo = ") + sqlText(appContext().moduleCode));
    for (; !rs.eof(); rs.moveNext())
        addOptionRow(rs.text(u"IdTabla"), rs.text(u"IdMenu"), rs.text(u"Nombre"));
    DbCommand::close();
}

bool frmMenu::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lvOpciones->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        const QPoint at = m->position().toPoint();
        const Qt::MouseButton button = m->button();
        const QPoint global = m->globalPosition().toPoint();
        // after the list has selected the row under the pointer
        QTimer::singleShot(0, this, [this, button, at, global] {
            // openingClickAt_ is set only while optionClicked runs, so only mouse clicks arm the
            // guard in openOption; Enter never does.
            openingClickAt_ = global;
            optionClicked(button, at);
            openingClickAt_.reset();
        });
    }
    if (watched == lvOpciones && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter opens the current option as a click does
            QTreeWidgetItem* item = lvOpciones->currentItem();
            // Enter with no current item passes an empty point, and optionClicked returns anyway
            // because there is no current item.
            const QPoint at = item ? lvOpciones->visualItemRect(item).center() : QPoint();
            optionClicked(Qt::LeftButton, at);
            // Returning true consumes the key, so the list does not handle Enter as well.
            return true;
        }
    }
    return Window::eventFilter(watched, e);
}

void frmMenu::optionClicked(Qt::MouseButton button, const QPoint& at)
{
    if (lvOpciones->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = lvOpciones->currentItem();
    if (!item)
        return;
    if (button == Qt::RightButton) {
        // only the favourites group lists favourites: search results are options
        const bool favourites = listShows_ == u"FV";
        mnFavAdd->setEnabled(!favourites);
        mnFavRemove->setEnabled(favourites);
        mnMain->popup(lvOpciones->viewport()->mapToGlobal(at));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    const QString code = item->data(0, MenuRole).toString();
    const bool granted = checkAccess(code, appContext().userId, false, QString());
    // ZZZ, the password change, opens even when access is refused.
    if (!granted && code != u"ZZZ")
        return;
    openOption(code);
}

namespace {

// A user who double-clicks an option opens its screen with the first click; the second would land
// in that screen, where the pointer is (a grid row opened, a button pressed). For the double-click
// time after the screen opens, a press at that spot in another window is dropped with its release.
class SecondClickGuard final : public QObject {
public:
    SecondClickGuard(QWidget* menu, QPoint at) : QObject(menu), menu_(menu), at_(at)
    {
        // The guard is a child of the menu and filters the whole application's events.
        qApp->installEventFilter(this);
        // After the double-click interval the guard is deleted, unless a dropped press is still
        // waiting for its release, which then deletes it.
        QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this, [this] {
            expired_ = true;
            if (!dropping_)
                deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Clicks in the menu's own window always pass through.
        if (!w || w->window() == menu_)
            return false;
        // A release is dropped only when its press was dropped, so no window ever sees a release
        // without its press.
        if (t == QEvent::MouseButtonRelease) {
            if (!dropping_)
                return false;
            dropping_ = false;
            if (expired_)
                deleteLater();
            return true;
        }
        // After the interval no new press is dropped, though a pending release is still consumed.
        if (expired_)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        // With a double-click distance of 5, a press 3 px right and 1 px down from the opening
        // click (Manhattan length 4) is dropped.
        if ((at - at_).manhattanLength() > QGuiApplication::styleHints()->mouseDoubleClickDistance())
            return false;
        dropping_ = true;
        return true;
    }

private:
    QWidget* menu_;
    QPoint at_;
    bool expired_ = false;
    bool dropping_ = false;
};

} // namespace

QHash<QString, frmMenu::Opener>& frmMenu::screens()
{
    // The table is built once, on the first call, and maps an option code to a function that
    // creates that option's screen.
    static QHash<QString, Opener> table = [] {
        QHash<QString, Opener> t;
        t.insert(QStringLiteral("ZZZ"), [] { return static_cast<Window*>(new frmSys_Password); });
        return t;
    }();
    return table;
}

void frmMenu::openOption(const QString& code)
{
    // The menu hides first; a code not in the table shows it again through returnToWindow.
    hide();
    const auto it = screens().constFind(code);
    Window* screen = it != screens().cend() ? (*it)() : nullptr;
    if (!screen) {
        returnToWindow(this); // nothing (more) to open for this code
        return;
    }
    // Every screen of the menu shows the menu again when it closes.
    openChild(this, screen, WhileOpen::Hidden);
    if (openingClickAt_)
        new SecondClickGuard(this, *openingClickAt_);
}

void frmMenu::addFavourite()
{
    QTreeWidgetItem* item = lvOpciones->currentItem();
    if (!item || !DbCommand::open())
        return;
    DbCommand::execute(QStringLiteral("Exec cdxSetMenu @Opcion='A', @IdUsuario=") + sqlText(appContext().userId) + QStringLiteral(", @IdTabla=")
                       + sqlKey(item->data(0, IdRole).toString()));
    DbCommand::close();
}

void frmMenu::removeFavourite()
{
    QTreeWidgetItem* item = lvOpciones->currentItem();
    if (!item || listShows_ != u"FV")
        return;
    const QString id = item->data(0, IdRole).toString();
    // The row leaves the list before the database is asked to remove it.
    delete item;
    if (!DbCommand::open())
        return;
    // the user travels with the key: nobody can remove another user's favourite
    DbCommand::execute(QStringLiteral("Exec cdxSetMenu @Opcion='B', @IdTabla=") + sqlKey(id) + QStringLiteral(", @IdUsuario=")
                       + sqlText(appContext().userId));
    DbCommand::close();
}
