/*
 * The login window takes a user, a password and a company chosen from the entries in Caldo.ini in
 * the program folder. Ingresar checks the fields, opens the company database and asks the user
 * procedure for a verdict. When the answer carries no Error text, the context receives the user,
 * server and company, the company settings load and the version check runs. After that the one
 * frmMenu, created on the first accepted login and kept in menu_, is shown and this window closes.
 * inLogin_ stops a second login from starting inside a running one, and autoArmed_ lets the
 * command-line login run once each time the window comes back to the front.
 */
#include "app/fLogin.h"
#include "app/frmCat_Conexiones.h"
#include "app/frmMenu.h"
#include "app/startup.h"

#include "base/appcontext.h"
#include "base/session.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString loginRefusal(const RecordSet& answer)
{
    // The fixed text makes the no-row case a non-empty refusal, so authenticate never takes an
    // empty answer for an accepted user.
    if (answer.eof())
        return QStringLiteral("La base de datos de la empresa no respondió a la autenticación.");
    return answer.text(u"Error");
}

fLogin::fLogin(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("fLogin"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Modulo = new QLabel(QStringLiteral("Caldora Bancos ®"), this);
    Modulo->setObjectName(QStringLiteral("Modulo"));
    Modulo->setAlignment(Qt::AlignCenter);
    Modulo->setMinimumHeight(64);
    QFont big = Modulo->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    Modulo->setFont(big);
    // The selector names the object, so the gradient and white text apply to this banner label
    // only.
    Modulo->setStyleSheet(QStringLiteral("QLabel#Modulo { color: white; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                         "stop:0 #1f4e79, stop:1 #2e75b6); }"));
    outer->addWidget(Modulo);
    auto* v = new QVBoxLayout;
    v->setContentsMargins(24, 18, 24, 18);
    v->setSpacing(12);
    outer->addLayout(v);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tUsuario = new QLineEdit(this);
    tUsuario->setObjectName(QStringLiteral("tUsuario"));
    tUsuario->setMaxLength(20);
    // Both the user field and the password field accept at most 20 characters.
    tClave = passwordField("tClave", 20, this);
    IdConexion = new QComboBox(this);
    IdConexion->setObjectName(QStringLiteral("IdConexion"));
    IdConexion->setMinimumWidth(260);
    form->addRow(QStringLiteral("Usuario:"), tUsuario);
    form->addRow(QStringLiteral("Contraseña:"), tClave);
    form->addRow(QStringLiteral("Empresa:"), IdConexion);
    v->addLayout(form);

    auto* buttons = new QHBoxLayout;
    cLogIn = new QPushButton(QStringLiteral("Ingresar"), this);
    cLogIn->setObjectName(QStringLiteral("cLogIn"));
    // Neither default nor auto-default, so Ingresar is never pressed just because Enter is typed
    // in the window.
    cLogIn->setDefault(false);
    cLogIn->setAutoDefault(false);
    cEmpresas = new QPushButton(QStringLiteral("Administrar Empresas"), this);
    cEmpresas->setObjectName(QStringLiteral("cEmpresas"));
    cEmpresas->setAutoDefault(false);
    cSalir = new QPushButton(QStringLiteral("Salir"), this);
    cSalir->setObjectName(QStringLiteral("cSalir"));
    cSalir->setAutoDefault(false);
    buttons->addWidget(cLogIn);
    buttons->addWidget(cEmpresas);
    buttons->addStretch();
    buttons->addWidget(cSalir);
    v->addLayout(buttons);

    for (QLineEdit* f : {tUsuario, tClave}) {
        useLowerCaseKeys(f);
        selectAllOnEntry(f);
    }
    useEnterEscNavigation(this);

    connect(cLogIn, &QPushButton::clicked, this, &fLogin::logIn);
    connect(cEmpresas, &QPushButton::clicked, this, &fLogin::openCompanies);
    connect(cSalir, &QPushButton::clicked, this, [] { endProgram(); });

    // a fixed-size tool window without a task-bar button
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // SetFixedSize sizes the window to its layout's size hint and keeps it there.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // mustChangePassword starts false and becomes true only when an accepted user's answer holds
    // ResetPassword 1.
    CargarConexiones();
    appContext().mustChangePassword = false;
}

void fLogin::CargarConexiones()
{
    AppContext& c = appContext();
    // The path is kept in the context, so frmCat_Conexiones reads and writes the same file this
    // list comes from.
    c.configPath = QDir(programFolder()).filePath(QStringLiteral("Caldo.ini"));
    entries_ = readCompanyEntries(c.configPath);
    IdConexion->clear();
    for (const CompanyEntry& e : entries_)
        IdConexion->addItem(e.name);
    // With no entries, no company is selected, and selectedEntry then gives a default-constructed
    // entry.
    IdConexion->setCurrentIndex(entries_.isEmpty() ? -1 : 0);
}

CompanyEntry fLogin::selectedEntry() const
{
    const int i = IdConexion->currentIndex();
    // An index of -1, or one past the end of entries_, gives a default-constructed CompanyEntry
    // instead of reading out of range.
    return i >= 0 && i < entries_.size() ? entries_[i] : CompanyEntry{};
}

// The command-line login runs again whenever the user brings the window back to the
// front, but not on the return from the message box that a refused attempt showed.
bool fLogin::event(QEvent* e)
{
    // logIn keeps inLogin_ true while its message box is open, so the deactivation that the box
    // causes does not re-arm the automatic login.
    if (e->type() == QEvent::WindowDeactivate && !inLogin_)
        autoArmed_ = true;
    return Window::event(e);
}

void fLogin::onActivation()
{
    const AppContext& c = appContext();
    // Disarming before logging in means that further activations do nothing until the window has
    // been deactivated outside a login.
    if (!c.autoLogin || inLogin_ || !autoArmed_)
        return;
    autoArmed_ = false;
    tUsuario->setText(c.argUser);
    tClave->setText(c.argPassword);
    bool ok = false;
    // argCompany is a 0-based position in the list: "1" selects the second entry, while "x", or
    // "7" when there are five entries, selects none.
    const int position = c.argCompany.toInt(&ok);
    IdConexion->setCurrentIndex(ok && position >= 0 && position < IdConexion->count() ? position : -1);
    logIn();
}

void fLogin::logIn()
{
    // A click or an activation that arrives while this login's message box is open is ignored.
    if (inLogin_)
        return;
    inLogin_ = true;
    if (tUsuario->text().isEmpty()) {
        showError(QStringLiteral("Ingrese codigo de usuario"));
        tUsuario->setFocus();
    } else if (tClave->text().isEmpty()) {
        showError(QStringLiteral("Ingrese su contraseña"));
        tUsuario->setFocus();
    } else if (toNumber(selectedEntry().webService) != 0) {
        showError(QStringLiteral("No implementado"));
    } else {
        authenticate();
    }
    // The flag is cleared after every branch, including the one in which authenticate has already
    // shown the menu.
    inLogin_ = false;
}

void fLogin::authenticate()
{
    AppContext& c = appContext();
    const CompanyEntry entry = selectedEntry();
    c.connectionString = connectionStringFor(entry.server);
    if (!DbCommand::open(QStringLiteral("S"), 10))
        return;
    RecordSet rs = DbCommand::execute(QStringLiteral("Exec cdxGetUsuarios @Opcion='03', @IdUsuario=") + sqlText(tUsuario->text())
                                      + QStringLiteral(", @Contrasena=") + sqlText(tClave->text()) + QStringLiteral(", @Modulo=")
                                      + sqlText(c.moduleCode));
    // A failed query closes the connection and returns without showing anything here.
    if (!rs) {
        DbCommand::close();
        return;
    }
    const QString refusal = loginRefusal(rs);
    // On a refusal the message is shown, the record set and the connection are closed, and the
    // window stays open for another attempt.
    if (!refusal.isEmpty()) {
        showError(refusal);
        rs.close();
        DbCommand::close();
        return;
    }
    c.userName = rs.text(u"Usuario");
    // The menu is created only on the first accepted login; any later login reuses the same one.
    if (!menu_)
        menu_ = new frmMenu; // its first use loads the option groups
    menu_->setPanel(1, rs.text(u"Usuario"));
    c.userId = tUsuario->text();
    menu_->setPanel(2, entry.name);
    c.server = entry.server;
    c.companyName = entry.name;
    // A null ResetPassword, or any value other than 1, leaves the flag as the constructor set it.
    if (!rs.isNull(u"ResetPassword") && rs.number(u"ResetPassword") == 1)
        c.mustChangePassword = true;
    // The record set and the connection are both closed before the settings load and the version
    // check run.
    rs.close();
    DbCommand::close();

    loadCompanySettings();
    // The check receives the typed user, the password and the company's position; when it returns
    // false, the menu stays hidden and this window stays open.
    if (!versionCheck(tUsuario->text(), tClave->text(), IdConexion->currentIndex()))
        return;
    menu_->setPanel(1, c.userName);
    menu_->setPanel(2, entry.name);
    menu_->setPanel(3, c.programVersion);
    menu_->show();
    menu_->activateWindow();
    // The menu is shown before this close, so closeEvent finds it visible and does not end the
    // program.
    close();
}

// Closed by its close box before anyone logged in: the program ends with it.
void fLogin::closeEvent(QCloseEvent* e)
{
    Window::closeEvent(e);
    // The program ends only when the close was accepted, no menu is visible (so not after a
    // successful login) and the program is not already ending.
    if (e->isAccepted() && !(menu_ && menu_->isVisible()) && !programEnding())
        endProgram();
}

void fLogin::openCompanies()
{
    // The list receives this window so that it can reload the company list once its changes are
    // saved.
    auto* list = new frmCat_Conexiones(this);
    openChild(this, list);
}
