/*
 * Builds the movement detail report's selector and turns its choices into one call of
 * cdxRepBancosMovimientos. The constructor lays out the controls, fills both lists from the server
 * and wires the buttons. imprimir checks the account, writes the heading lines from the shown
 * texts and dates, and hands the text from reportCommand to the report preview. Nothing clears the
 * choices after a report, so the same selection can be printed again with other dates or another
 * order.
 */
#include "reports/frmRep_DetMov.h"
#include "companydb/clock.h"

#include "widgets/combo.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "reports/arDetalleMovimientos.h"
#include "reportparts/queryparts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

frmRep_DetMov::frmRep_DetMov(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmRep_DetMov"));
    setWindowTitle(QStringLiteral("Detalle de Movimientos"));

    IdBancoCuenta = new CodeCombo(this);
    IdBancoCuenta->setObjectName(QStringLiteral("IdBancoCuenta"));
    IdBancoCuenta->setMinimumWidth(380);
    IdTipoTransaccion = new CodeCombo(this);
    IdTipoTransaccion->setObjectName(QStringLiteral("IdTipoTransaccion"));
    IdTipoTransaccion->setToolTip(QStringLiteral("Supr o Retroceso: todas las transacciones"));
    allowNoChoice(IdTipoTransaccion); // the type is optional: Delete or Backspace goes back to every type
    const QDate today = cdb::today();
    FechaInicial = datePicker("FechaInicial", this);
    // The range starts on the first day of the current month and ends today: on the 17th it runs
    // from the 1st to the 17th.
    FechaInicial->setDate(QDate(today.year(), today.month(), 1));
    FechaFinal = datePicker("FechaFinal", this);
    FechaFinal->setDate(today);
    Orden = new QComboBox(this);
    Orden->setObjectName(QStringLiteral("Orden"));
    Orden->addItems({QStringLiteral("F - Por Fecha"), QStringLiteral("N - Por Numero")});
    // Index 0 is "F - Por Fecha", so a new window orders by date.
    Orden->setCurrentIndex(0);
    cImprimir = pushButton("cImprimir", QStringLiteral("Imprimir"), this);
    cSalida = pushButton("cSalida", QStringLiteral("Salida"), this);

    auto* g = new QGridLayout(this);
    // Puts a caption, with the control as its buddy, in column 0 and the control from column 1
    // over `span` columns. The default of 3 fills columns 1 to 3; a span of 1 leaves columns 2 and
    // 3 free for a second caption and control on the same row.
    auto row = [&](int r, const QString& caption, QWidget* w, int span = 3) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        g->addWidget(l, r, 0);
        g->addWidget(w, r, 1, 1, span);
    };
    row(0, QStringLiteral("Banco y Cuenta:"), IdBancoCuenta);
    row(1, QStringLiteral("Transacción:"), IdTipoTransaccion);
    row(2, QStringLiteral("Fecha Inicial:"), FechaInicial, 1);
    // The end date shares row 2 with the start date: its caption sits in column 2, pressed to the
    // right, and the picker in column 3.
    g->addWidget(new QLabel(QStringLiteral("Fecha Final:"), this), 2, 2, Qt::AlignRight);
    g->addWidget(FechaFinal, 2, 3);
    row(3, QStringLiteral("Orden:"), Orden, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cImprimir);
    buttons->addWidget(cSalida);
    g->addLayout(buttons, 4, 0, 1, 4);
    // Columns 1 and 3 hold the controls and take any extra width, while the captions keep their
    // own size.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    setTabOrder(IdBancoCuenta, IdTipoTransaccion);
    setTabOrder(IdTipoTransaccion, FechaInicial);
    setTabOrder(FechaInicial, FechaFinal);
    setTabOrder(FechaFinal, Orden);
    setTabOrder(Orden, cImprimir);
    setTabOrder(cImprimir, cSalida);
    makeFixedDialog();

    connect(cImprimir, &QPushButton::clicked, this, &frmRep_DetMov::imprimir);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);

    // fillCombo resets each list, leaving no line chosen and an empty tag, so imprimir refuses to
    // run until the user picks an account.
    fillCombo(IdBancoCuenta, QStringLiteral("BancoCuenta"), QStringLiteral("IdBancoCuenta"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='11'"));
    fillCombo(IdTipoTransaccion, QStringLiteral("Descripcion"), QStringLiteral("IdTipoTransaccion"),
              QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='03'"));
    IdBancoCuenta->setFocus();
}

QString frmRep_DetMov::reportCommand() const
{
    // The option follows the first letter of the chosen order: 'F' (by date) sends '02', and
    // anything else ('N') sends '01'.
    const QString option = Orden->currentText().startsWith(u'F') ? QStringLiteral("02") : QStringLiteral("01");
    // dates as 'yyyy-MM-dd', whatever the workstation's short-date form: the server reads no other
    return QStringLiteral("Exec cdxRepBancosMovimientos @Opcion='") + option + QStringLiteral("', @FInicial=")
        + sqlText(fmtSqlDate(FechaInicial->date())) + QStringLiteral(", @FFinal=") + sqlText(fmtSqlDate(FechaFinal->date()))
        + QStringLiteral(", @IdBancoCuenta=") + sqlNumber(toNumber(IdBancoCuenta->tag())) + QStringLiteral(",@IdTipoTransaccion=")
        + sqlNumber(toNumber(IdTipoTransaccion->tag()));
}

void frmRep_DetMov::imprimir()
{
    // A tag that reads as the number 0 stops the report here, before any call is made.
    if (toNumber(IdBancoCuenta->tag()) == 0) {
        showError(QStringLiteral("Debe seleccionar una cuenta bancaria"));
        return;
    }
    reports::DetalleHeadings h;
    // The heading shows the range in the short date form, while the call itself sends the dates as
    // 'yyyy-MM-dd'.
    h.line2 = QStringLiteral("Fecha Inicial: ") + shortDate(FechaInicial->date()) + QStringLiteral("  Fecha Final: ") + shortDate(FechaFinal->date());
    h.line3 = IdBancoCuenta->shownText();
    // With no type chosen (empty tag) the fourth heading line stays empty instead of repeating a
    // stale text.
    h.line4 = IdTipoTransaccion->tag().isEmpty() ? QString() : IdTipoTransaccion->shownText();
    reports::previewDetalleMovimientos(reportCommand(), h);
}
