/*
 * Lets the logged-in user change their own password. The constructor builds three password fields
 * (current, new, repeat), and save() checks them locally before calling the stored procedure
 * cdxSetUsuarios with option '02'. The procedure's ERROR column decides the outcome: null or zero
 * means the current password was refused. Any other value clears mustChangePassword and closes the
 * window. closeEvent reads that flag, so a forced change that was never made ends the program.
 */
#include "app/frmSys_Password.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QCloseEvent>
#include <QLineEdit>

frmSys_Password::frmSys_Password(QWidget* parent)
    : EditorWindow("frmSys_Password", QStringLiteral("Cambiar Clave"), EditMode::New, QString(), parent)
{
    // Typed capitals fold to lower case as in the login's password field, so that a new
    // password can always be typed again there.
    auto field = [this](const char* name) {
        QLineEdit* f = passwordField(name, 20, this);
        f->setMinimumWidth(200);
        useLowerCaseKeys(f);
        selectAllOnEntry(f);
        return f;
    };
    cAnterior = field("cAnterior");
    cActual = field("cActual");
    cActual2 = field("cActual2");
    addField(QStringLiteral("CLAVE ACTUAL:"), cAnterior);
    addField(QStringLiteral("NUEVA CLAVE:"), cActual);
    addField(QStringLiteral("VERIFICAR CLAVE:"), cActual2);
    useEnterEscNavigation(this);
    finish(false);
}

void frmSys_Password::save()
{
    // Both sides are trimmed before comparing, so "abc " and "abc" count as the same password and
    // are refused.
    if (cActual->text().trimmed() == cAnterior->text().trimmed()) {
        showError(QStringLiteral("La clave no puede ser la misma que la actual"));
        return;
    }
    if (cActual2->text().trimmed() != cActual->text().trimmed()) {
        messageBox(QStringLiteral("LA NUEVA CLAVE NO CONCUERDA"), QString(), MsgIcon::None, MsgButtons::Ok);
        return;
    }
    if (!DbCommand::open())
        return;
    RecordSet rs = DbCommand::execute(QStringLiteral("Exec cdxSetUsuarios @IDUSUARIO=") + sqlText(appContext().userId)
                                      + QStringLiteral(", @CLAVE=") + sqlText(cAnterior->text()) + QStringLiteral(", @NUEVA=")
                                      + sqlText(cActual->text().trimmed()) + QStringLiteral(", @OPCION='02'"));
    // A failed execute has already been reported by the command layer. The connection opened above
    // must still be popped, or the connection stack stays one deep too many.
    if (!rs) {
        DbCommand::close();
        return;
    }
    const QVariant answer = rs.value(u"ERROR");
    // The answer is copied out before the record set and connection are closed.
    rs.close();
    DbCommand::close();
    if (answer.isNull() || toNumber(answer) == 0) {
        showError(QStringLiteral("CLAVE ACTUAL INVALIDA"));
        return;
    }
    appContext().mustChangePassword = false;
    close();
}

void frmSys_Password::closeEvent(QCloseEvent* e)
{
    // After a successful save the flag is already false here, so close() at the end of save()
    // passes straight through. programEnding() keeps an ending already under way from being
    // started again.
    if (appContext().mustChangePassword && !programEnding())
        endProgram(); // a required change was not made
    Window::closeEvent(e);
}
