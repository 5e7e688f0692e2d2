#include "catalogs/frmCat_TasaCambioAdd.h"
#include "catalogs/frmCat_TasaCambio.h"
#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/fieldrules.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/values.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmCat_TasaCambioAdd::frmCat_TasaCambioAdd(frmCat_TasaCambio* list) : Window(), list_(list)
{
    setObjectName(QStringLiteral("frmCat_TasaCambioAdd"));
    setWindowTitle(QStringLiteral("Nueva tasa de Cambio"));
    auto* g = new QGridLayout(this);
    IdMoneda = new QLabel(QStringLiteral("MONEDA"), this);
    IdMoneda->setObjectName(QStringLiteral("IdMoneda"));
    Fecha = dateField("Fecha", this);
    Fecha->setText(QString());
    Tasa = new QLineEdit(this);
    Tasa->setObjectName(QStringLiteral("Tasa"));
    Tasa->setMaxLength(15);
    Tasa->setAlignment(Qt::AlignCenter);
    btActualizar = new QPushButton(QStringLiteral("Grabar"), this);
    btActualizar->setObjectName(QStringLiteral("btActualizar"));
    btRegresar = new QPushButton(QStringLiteral("Salir"), this);
    btRegresar->setObjectName(QStringLiteral("btRegresar"));
    g->addWidget(IdMoneda, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Para operación de movimientos de fecha"), this), 1, 0);
    g->addWidget(Fecha, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tasa"), this), 2, 0);
    g->addWidget(Tasa, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btActualizar);
    buttons->addWidget(btRegresar);
    g->addLayout(buttons, 3, 0, 1, 2);
    makeFixedDialog();

    useEnterEscNavigation(this);
    selectAllOnEntry(Fecha);
    useDecimalKeys(Tasa);
    connect(btActualizar, &QPushButton::clicked, this, &frmCat_TasaCambioAdd::save);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

void frmCat_TasaCambioAdd::save()
{
    const QDate day = parseDayMonthYear(Fecha->text());
    if (!day.isValid()) {
        showError(QStringLiteral("Ingrese una fecha Válida (DD-MM-YYYY)"));
        Fecha->setFocus();
        return;
    }
    const double rate = toNumber(Tasa->text());
    if (rate == 0) {
        showError(QStringLiteral("Ingrese una tasa mayor a Cero"));
        return;
    }
    const QString currency = sqlText(tag());
    const QString date = sqlText(fmtSqlDate(day));
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosTasas @Opcion='04', @IdMoneda=") + currency + QStringLiteral(", @Fecha=") + date);
    if (!rs)
        return;
    if (rs.number(u"Error") == 1
        && messageBox(QStringLiteral("Ya existe una tasa para operaciones en esa fecha, desea cambiarla?"), QStringLiteral("Cambiar?"),
                      MsgIcon::Question, MsgButtons::YesNo)
            == MsgAnswer::No)
        return;
    // the rate travels as the number read from the field, never as raw typed text
    if (!DbCommand::run(QStringLiteral("Exec cdxGetBancosTasas @Opcion='05', @IdMoneda=") + currency + QStringLiteral(", @Fecha=") + date
                        + QStringLiteral(", @IdUsuario=") + sqlText(appContext().userId) + QStringLiteral(", @Tasa=") + sqlNumber(rate)))
        return;
    if (list_)
        list_->GetTasasBC();
    close();
}
