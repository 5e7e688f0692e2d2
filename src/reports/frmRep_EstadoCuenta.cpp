/*
 * Runs the account statement window: one account and a range of days, checked by choicesValid,
 * then either previewed as arEstadoCuenta or written into a workbook. Both paths build their
 * server call with statementCall, using option '05' for the preview and '26' for the export. The
 * export asks for a file name and reads every row in one call, with the connection open only for
 * that call. It then checks that the rows fit in one sheet and hands them to writeStatementBook,
 * whose progress callback drives the label and the bar on the window.
 */
#include "reports/frmRep_EstadoCuenta.h"
#include "companydb/clock.h"

#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "platform/spreadsheet/xlsxwriter.h"
#include "reports/arEstadoCuenta.h"
#include "reportparts/queryparts.h"
#include "reports/statementbook.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// The label's text while no export runs, and again after an export fails.
const QString kNoProgress = QStringLiteral("x de xxxxx");
} // namespace

frmRep_EstadoCuenta::frmRep_EstadoCuenta(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmRep_EstadoCuenta"));
    setWindowTitle(QStringLiteral("Estado de Cuenta"));
    IdBancoCuenta = new CodeCombo(this);
    IdBancoCuenta->setObjectName(QStringLiteral("IdBancoCuenta"));
    IdBancoCuenta->setMinimumWidth(420);
    FechaInicial = datePicker("FechaInicial", this);
    FechaFinal = datePicker("FechaFinal", this);
    lblExport = new QLabel(kNoProgress, this);
    lblExport->setObjectName(QStringLiteral("lblExport"));
    // Wide enough for the largest count a sheet can hold, so the label keeps one width as the
    // numbers grow.
    lblExport->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("1,048,572 de 1,048,572")));
    pbExp = new QProgressBar(this);
    pbExp->setObjectName(QStringLiteral("pbExp"));
    // A range of 0 to 1 with value 0 draws an empty bar; a range of 0 to 0 would make QProgressBar
    // draw a busy indicator.
    pbExp->setRange(0, 1);
    pbExp->setValue(0);
    pbExp->setTextVisible(false);
    cImprimir = pushButton("cImprimir", QStringLiteral("Imprimir"), this);
    cExcel = pushButton("cExcel", QStringLiteral("Exportar"), this);
    cSalida = pushButton("cSalida", QStringLiteral("Salida"), this);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Banco y Cuenta:"), this), 0, 0);
    g->addWidget(IdBancoCuenta, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Fecha Inicial:"), this), 1, 0);
    g->addWidget(FechaInicial, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha Final:"), this), 1, 2, Qt::AlignRight);
    g->addWidget(FechaFinal, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Avance Export."), this), 2, 0);
    g->addWidget(pbExp, 2, 1, 1, 2);
    g->addWidget(lblExport, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cImprimir);
    buttons->addWidget(cExcel);
    buttons->addWidget(cSalida);
    g->addLayout(buttons, 3, 0, 1, 4);
    setTabOrder(IdBancoCuenta, FechaInicial);
    setTabOrder(FechaInicial, FechaFinal);
    setTabOrder(FechaFinal, cImprimir);
    setTabOrder(cImprimir, cExcel);
    setTabOrder(cExcel, cSalida);
    makeFixedDialog();

    fillCombo(IdBancoCuenta, QStringLiteral("BancoCuenta"), QStringLiteral("IdBancoCuenta"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='11'"));
    const QDate today = cdb::today();
    // Same defaults as the detail report: the first of the month to today.
    FechaInicial->setDate(QDate(today.year(), today.month(), 1));
    FechaFinal->setDate(today);
    IdBancoCuenta->setFocus();

    connect(cImprimir, &QPushButton::clicked, this, &frmRep_EstadoCuenta::print);
    connect(cExcel, &QPushButton::clicked, this, &frmRep_EstadoCuenta::exportBook);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

bool frmRep_EstadoCuenta::choicesValid()
{
    // Equal dates pass, so a range of a single day is accepted.
    if (FechaFinal->date() < FechaInicial->date()) {
        showError(QStringLiteral("La fecha final debe ser mayor o igual a la inicial"));
        return false;
    }
    // Unlike the detail report, this check is on an empty tag, not on a number of 0.
    if (IdBancoCuenta->tag().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar una cuenta"));
        return false;
    }
    return true;
}

QString frmRep_EstadoCuenta::statementCall(const char* option) const
{
    // the days travel as 'yyyy-MM-dd', whatever the workstation's own date form
    return QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='%1', @Fecha_Inicial=").arg(QLatin1String(option))
        + sqlText(fmtSqlDate(FechaInicial->date())) + QStringLiteral(", @Fecha_Final=") + sqlText(fmtSqlDate(FechaFinal->date()))
        + QStringLiteral(", @IdBancoCuenta=") + sqlNumber(toNumber(IdBancoCuenta->tag()));
}

void frmRep_EstadoCuenta::print()
{
    if (!choicesValid())
        return;
    const QString range = QStringLiteral("Fecha Inicial: ") + shortDate(FechaInicial->date()) + QStringLiteral("  Fecha Final: ")
                        + shortDate(FechaFinal->date());
    // The preview gets the '05' call, the range line and the account exactly as the list shows it.
    previewEstadoCuenta(arEstadoCuenta(statementCall("05"), range, IdBancoCuenta->shownText()));
}

void frmRep_EstadoCuenta::showProgress(int done, int total)
{
    lblExport->setText(Progress::text(done, total));
    // The maximum is at least 1: with a total of 0 the range would be 0 to 0, which draws as a
    // busy indicator instead of an empty bar.
    pbExp->setRange(0, std::max(1, total));
    pbExp->setValue(done);
    // repaint paints at once, because the export writes every row on this thread without returning
    // to the event loop.
    repaint();
}

void frmRep_EstadoCuenta::exportBook()
{
    if (!choicesValid())
        return;
    const QString chosen = saveFileName(QStringLiteral("Exportar Estado de Cuenta"), QStringLiteral("Excel 2007 Workbook (*.xlsx)"),
                                        QStringLiteral("Estado de Cuenta "));
    if (chosen.isEmpty())
        return;
    const QString path = xlsx::withXlsxExtension(chosen);

    BusyState busy;
    // The connection is closed right after the single read, before the file is written. A failed
    // open or an empty result ends the export with no message from this method.
    if (!DbCommand::open())
        return;
    RecordSet rows = DbCommand::execute(statementCall("26"));
    DbCommand::close();
    if (!rows)
        return;
    // The count is clamped to INT_MAX so the cast cannot wrap; any count that large is refused by
    // the next check anyway.
    const int total = int(std::min<std::size_t>(rows.rowCount(), INT_MAX));
    // Checked before the file is touched, so a statement too long for one sheet creates no file at
    // all.
    if (const QString tooLong = statementTooLong(rows.rowCount()); !tooLong.isEmpty()) {
        showError(tooLong);
        return;
    }
    // Clears the bar left by an earlier export before the new total is shown.
    pbExp->reset();
    showProgress(0, total);
    // the window shows where the export stands about a hundred times, and at its end
    const int step = std::max(1, total / 100);
    StatementTitles titles{IdBancoCuenta->shownText(), shortDate(FechaInicial->date()), shortDate(FechaFinal->date())};
    QString error;
    const bool ok = writeStatementBook(path, titles, rows, [&](int done, int all) {
        // The last row always updates, even when the total is not a multiple of the step (for
        // example 25,010 rows with a step of 250).
        if (done % step == 0 || done == all)
            showProgress(done, all);
    }, &error);
    // The rows are closed whether the book was written or not.
    rows.close();
    if (!ok) {
        // On a failure the bar empties to its 0-to-1 range and the label goes back to its idle
        // text before the error is shown.
        showProgress(0, 0);
        lblExport->setText(kNoProgress);
        showError(error);
        return;
    }
    // Success is reported only after writeStatementBook has also closed the workbook.
    messageBox(QStringLiteral("Archivo Generado"), QStringLiteral("Info"), MsgIcon::Information);
}
