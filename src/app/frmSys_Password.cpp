#include "app/frmSys_Password.h"

#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/fieldrules.h"
#include "core/messages.h"
#include "core/values.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSys_Password::frmSys_Password(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmSys_Password"));
    setWindowTitle(QStringLiteral("Cambiar Clave"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto field = [this](const char* name) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setMaxLength(20);
        f->setEchoMode(QLineEdit::Password);
        f->setMinimumWidth(200);
        selectAllOnEntry(f);
        return f;
    };
    cAnterior = field("cAnterior");
    cActual = field("cActual");
    cActual2 = field("cActual2");
    form->addRow(QStringLiteral("CLAVE ACTUAL:"), cAnterior);
    form->addRow(QStringLiteral("NUEVA CLAVE:"), cActual);
    form->addRow(QStringLiteral("VERIFICAR CLAVE:"), cActual2);
    v->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btActualizar = new QPushButton(QStringLiteral("Grabar"), this);
    btActualizar->setObjectName(QStringLiteral("btActualizar"));
    btRegresar = new QPushButton(QStringLiteral("Salir"), this);
    btRegresar->setObjectName(QStringLiteral("btRegresar"));
    for (QPushButton* b : {btActualizar, btRegresar})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btActualizar);
    buttons->addWidget(btRegresar);
    v->addLayout(buttons);
    useEnterEscNavigation(this);
    makeFixedDialog();
    connect(btActualizar, &QPushButton::clicked, this, &frmSys_Password::save);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

void frmSys_Password::save()
{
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
    if (!rs) {
        DbCommand::close();
        return;
    }
    const QVariant answer = rs.value(u"ERROR");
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
    if (appContext().mustChangePassword && !programEnding())
        endProgram(); // a required change was not made
    Window::closeEvent(e);
}
