/*
 * Worksheet for one reconciliation, whose key comes from the window's tag. It lists the
 * reconciliation's bank movements, either all of them or those of one transaction type, with a
 * tick column: ticking or clearing a box sends the change to the database at once and repaints the
 * row. The initial balance is saved when its field is left or the window closes, and only when the
 * text differs from balanceShown_, the text last read from or accepted by the database. A
 * spreadsheet load matches numbers in column A and amounts in column B against movements of the
 * chosen type, and collects the unmatched numbers for a separate text window.
 */
#include "reconciliation/frmMov_ConciliacionesData.h"

#include "base/appcontext.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "lookups/zText.h"
#include "platform/spreadsheet/gridexport.h"
#include "platform/spreadsheet/xlsxcells.h"
#include "platform/spreadsheet/xlsxreader.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// Grid columns.
enum { kKey = 1, kState = 2, kType = 3, kNumber = 4, kDate = 5, kName = 6, kAmount = 7, kTick = 8, kRemarks = 9 };

// A spreadsheet load reads at most this many rows.
constexpr int kMaxRows = 100000;
// Mutable so tests can lower the load's limit through setRowLimitForTesting; zero or a negative
// value restores kMaxRows.
int rowLimit = kMaxRows;

// The state arrives either as a bool or as text; as text, only "S" counts as reconciled, so "N",
// "s" and null do not.
bool reconciledValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toString() == u"S";
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Space on a row of the grid ticks or clears its box, wherever the row's current cell is.
class SpaceTicks final : public QObject {
public:
    // The filter is parented to the grid, so it is deleted with the grid.
    SpaceTicks(DataGrid* grid, int column) : QObject(grid), grid_(grid), column_(column) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Only a bare Space is taken; with any modifier, or with no selected row, the key goes on
        // to the grid.
        if (k->key() != Qt::Key_Space || k->modifiers() != Qt::NoModifier || !grid_->hasSelectedRow())
            return false;
        const int row = grid_->currentRow();
        // Grid rows are counted from 1 and model rows from 0, hence row - 1.
        const QModelIndex i = grid_->model()->index(row - 1, column_);
        grid_->model()->setData(i, grid_->isChecked(row, column_) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        // Returning true keeps the grid from also handling the Space.
        return true;
    }

private:
    DataGrid* grid_;
    int column_;
};

} // namespace

frmMov_ConciliacionesData::frmMov_ConciliacionesData(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmMov_ConciliacionesData"));
    setWindowTitle(QStringLiteral("Conciliacion Bancaria"));

    IdBancoCuenta = new QLabel(this);
    IdBancoCuenta->setObjectName(QStringLiteral("IdBancoCuenta"));
    QFont strong = IdBancoCuenta->font();
    strong.setBold(true);
    IdBancoCuenta->setFont(strong);
    IdTipoTransaccion = new CodeCombo(this);
    IdTipoTransaccion->setObjectName(QStringLiteral("IdTipoTransaccion"));
    IdTipoTransaccion->setMinimumWidth(240);
    SaldoInicial = textField("SaldoInicial", 20, this);
    SaldoInicial->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SaldoInicial->setMaximumWidth(180);
    btBuscar = button("btBuscar", QStringLiteral("Buscar"), this);
    cGenerar = button("cGenerar", QStringLiteral("Cargar Excel"), this);
    cGenerar->setToolTip(QStringLiteral("Conciliar cargando un archivo de Excel"));
    cExportar = button("cExportar", QStringLiteral("Exportar Excel"), this);
    btRegresar = button("btRegresar", QStringLiteral("Salir"), this);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));

    auto* outer = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Cuenta:"), this), 0, 0);
    head->addWidget(IdBancoCuenta, 0, 1, 1, 4);
    auto* typeLabel = new QLabel(QStringLiteral("Transaccion:"), this);
    typeLabel->setBuddy(IdTipoTransaccion);
    auto* balanceLabel = new QLabel(QStringLiteral("Saldo Inicial:"), this);
    balanceLabel->setBuddy(SaldoInicial);
    head->addWidget(typeLabel, 1, 0);
    head->addWidget(IdTipoTransaccion, 1, 1);
    head->addWidget(btBuscar, 1, 2);
    head->addWidget(balanceLabel, 1, 3, Qt::AlignRight);
    head->addWidget(SaldoInicial, 1, 4);
    head->setColumnStretch(5, 1);
    outer->addLayout(head);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cGenerar);
    buttons->addWidget(cExportar);
    buttons->addStretch();
    buttons->addWidget(btRegresar);
    outer->addWidget(vsData, 1);
    outer->addLayout(buttons);
    resize(900, 560);

    setTabOrder(IdTipoTransaccion, btBuscar);
    setTabOrder(btBuscar, SaldoInicial);
    setTabOrder(SaldoInicial, vsData);
    setTabOrder(vsData, cGenerar);
    setTabOrder(cGenerar, cExportar);
    setTabOrder(cExportar, btRegresar);

    // Column 0 has no name. kKey and kState are hidden: kState keeps the "S"/"N" state that drives
    // the row colour, while kTick shows the box.
    vsData->setHeaders({QString(), QStringLiteral("IdMovBanco"), QStringLiteral("Estado"), QStringLiteral("Transaccion"), QStringLiteral("Numero"),
                        QStringLiteral("Fecha"), QStringLiteral("A Nombre de:"), QStringLiteral("Valor"), QStringLiteral("Conciliado"),
                        QStringLiteral("Observaciones")});
    vsData->setColumnHidden(kKey, true);
    vsData->setColumnHidden(kState, true);
    vsData->setColumnFormat(kDate, [](const QVariant& v) { return v.isNull() ? QString() : fmtDate(v.toDateTime()); });
    vsData->setColumnAlignment(kDate, Qt::AlignCenter);
    vsData->setColumnFormat(kAmount, [](const QVariant& v) { return v.isNull() ? QString() : fmtMoney(v.toDouble()); });
    vsData->setColumnAlignment(kAmount, Qt::AlignRight);
    vsData->setColumnCheckBox(kTick, true);
    // The tick column's text is "S" or "N", by the same test the row colouring uses.
    vsData->setColumnFormat(kTick, [](const QVariant& v) { return reconciledValue(v) ? QStringLiteral("S") : QStringLiteral("N"); });
    vsData->setColumnAlignment(kTick, Qt::AlignCenter);
    // Only the tick column can be edited.
    vsData->setEditableColumns({kTick});
    vsData->installEventFilter(new SpaceTicks(vsData, kTick));

    fillCombo(IdTipoTransaccion, QStringLiteral("Descripcion"), QStringLiteral("IdTipoTransaccion"),
              QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='03'"));
    vsData->clearData();
    vsData->fitColumns();

    useDecimalKeys(SaldoInicial);
    // the balance is kept to the ten-thousandth as typed: four decimals within 15 significant digits
    limitDigits(SaldoInicial, {11, 4});
    selectAllOnEntry(SaldoInicial);
    // Leaving the field saves the balance; closeEvent covers a window closed while the field still
    // holds a change.
    whenLeft(SaldoInicial, [this] { saveBalance(); });
    // Enter leaves a field (the balance is saved on leaving) or presses the focused button, Esc goes
    // back a field; the grid keeps its own keys
    useEnterEscNavigation(this, {vsData});

    connect(IdTipoTransaccion, &CodeCombo::picked, this, [this] { fillItems(); });
    connect(btBuscar, &QPushButton::clicked, this, &frmMov_ConciliacionesData::fillItems);
    connect(cGenerar, &QPushButton::clicked, this, &frmMov_ConciliacionesData::loadFromSpreadsheet);
    connect(cExportar, &QPushButton::clicked, this, &frmMov_ConciliacionesData::exportItems);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
    connect(vsData, &DataGrid::checkChanged, this, [this](int row, int, bool checked) { ticked(row, checked); });
}

void frmMov_ConciliacionesData::setRowLimitForTesting(int rows) { rowLimit = rows > 0 ? rows : kMaxRows; }

QString frmMov_ConciliacionesData::key() const { return sqlKey(tag()); }

void frmMov_ConciliacionesData::onFirstActivation() { IdTipoTransaccion->setFocus(Qt::OtherFocusReason); }

void frmMov_ConciliacionesData::onActivation()
{
    // Option '02' returns the account caption and the stored balance; if the command fails or
    // returns no row, the window keeps what it was showing.
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion = '02', @IdConciliacion=") + key());
    if (!rs || rs.eof())
        return;
    IdBancoCuenta->setText(rs.text(u"BancoCuenta"));
    // a balance being typed is not overwritten by coming back to the window
    if (SaldoInicial->hasFocus() && SaldoInicial->text() != balanceShown_)
        return;
    // The text is recorded exactly as shown, so saveBalance can tell a user's edit from the stored
    // value.
    balanceShown_ = fmtMoney(rs.number(u"SaldoInicial"));
    SaldoInicial->setText(balanceShown_);
}

void frmMov_ConciliacionesData::closeEvent(QCloseEvent* e)
{
    // a balance typed and not yet left is saved as leaving it would
    if (!programEnding() && SaldoInicial->text() != balanceShown_)
        saveBalance();
    Window::closeEvent(e);
}

// The balance goes to the database only when the user changed it, as typed (to the ten-thousandth);
// the field then shows it with two decimals. Leaving it unchanged sends nothing, so a balance kept
// with more decimals than the field shows is never rounded by passing through the field.
void frmMov_ConciliacionesData::saveBalance()
{
    // The test compares text, not numbers: retyping "1,000.00" as "1000" counts as a change and is
    // sent.
    const QString typed = SaldoInicial->text();
    if (typed == balanceShown_)
        return;
    const double balance = toNumber(typed);
    // A refused amount keeps focus in the field and sends nothing; balanceShown_ is left as it
    // was.
    if (const QString why = amountRefusal(balance); !why.isEmpty()) {
        showError(why);
        sendFocusTo(SaldoInicial);
        return;
    }
    // An empty field is left empty rather than reformatted.
    if (!typed.isEmpty())
        SaldoInicial->setText(fmtMoney(balance));
    // a refused balance stays as changed: leaving the field again sends it again
    if (runStatusCommand(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='02', @IdUsuario=") + sqlText(appContext().userId)
                         + QStringLiteral(", @IdConciliacion=") + key() + QStringLiteral(", @SaldoInicial=") + sqlNumber(balance)))
        balanceShown_ = SaldoInicial->text();
}

// A type tag that converts to zero lists every movement of the reconciliation (option '03'); any
// other type narrows the list to that type (option '04').
void frmMov_ConciliacionesData::fillItems()
{
    const QString type = IdTipoTransaccion->tag();
    const QString command = toNumber(type) != 0
        ? QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='04',@IdTipoTransaccion=") + sqlKey(type) + QStringLiteral(",@IdConciliacion=") + key()
        : QStringLiteral("Exec cdxGetBancosConciliaciones @Opcion='03',@IdConciliacion=") + key();
    // Conciliado fills both the hidden state column and the tick column, so the two start out in
    // agreement.
    fillGrid(vsData, command,
             {QStringLiteral("IdTabla"), QStringLiteral("Conciliado"), QStringLiteral("Transaccion"), QStringLiteral("Numero"), QStringLiteral("Fecha"),
              QStringLiteral("NombreChequeCuenta"), QStringLiteral("Valor"), QStringLiteral("Conciliado"), QStringLiteral("Observaciones")});
    // Rows already reconciled in the database are painted as reconciled.
    for (int r = 1; r <= vsData->dataRows(); ++r)
        if (reconciledValue(vsData->value(r, kState)))
            paintRow(r, true);
}

void frmMov_ConciliacionesData::paintRow(int row, bool reconciled)
{
    // An invalid QColor clears the row's colour.
    vsData->setRowColor(row, reconciled ? GridColors::reconciled : QColor());
    vsData->setValue(row, kState, reconciled ? QStringLiteral("S") : QStringLiteral("N"));
}

// A tick or a cleared box goes to the database at once; a refusal puts the box and the colour back.
void frmMov_ConciliacionesData::ticked(int row, bool checked)
{
    // The row is repainted before the command so the change shows at once; option '12' marks the
    // movement and option '13' unmarks it.
    paintRow(row, checked);
    const QString head = checked ? QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='12'") : QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='13'");
    if (runStatusCommand(head + QStringLiteral(",@IdTabla=") + sqlKey(vsData->text(row, kKey)) + QStringLiteral(",@IdConciliacion=") + key()
                         + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId)))
        return;
    // On a refusal both the box and the state column are put back, leaving the row as it was
    // before the click.
    vsData->setChecked(row, kTick, !checked);
    paintRow(row, !checked);
}

void frmMov_ConciliacionesData::showNotFound()
{
    if (notFound_.isEmpty())
        return;
    // The list is kept with CR LF line ends and shown with LF in the text box.
    const QString lines = QString(notFound_).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A list window that is still open is reused and brought forward, so a second load replaces
    // its text instead of opening another window.
    if (notFoundWindow_) {
        notFoundWindow_->Text1->setPlainText(lines);
        notFoundWindow_->raise();
        notFoundWindow_->activateWindow();
    } else {
        notFoundWindow_ = new zText(QStringLiteral("Transacciones no Encontradas"), lines);
        openChild(this, notFoundWindow_, WhileOpen::Enabled);
    }
    notFoundWindow_->Text1->setFocus();
}

void frmMov_ConciliacionesData::loadFromSpreadsheet()
{
    // Each load starts a fresh list of numbers not found and clears a list window that is still
    // open.
    notFound_.clear();
    if (notFoundWindow_)
        notFoundWindow_->Text1->clear();
    const QString type = IdTipoTransaccion->tag();
    // A type must be picked, because the load matches numbers within one transaction type.
    if (toNumber(type) == 0) {
        showError(QStringLiteral("Debe seleccionar una transaccion para poder conciliar por excel"));
        return;
    }
    // The grid is read before the load so it shows the reconciliation's current state.
    fillItems();
    messageBox(QStringLiteral("El archivo de Excel debe contener la informacion en la hoja 1\r"
                              "La columna A tomara el numero de transaccion y la B el valor\r"
                              "en cuanto el sistema encuentre una celda en blanco se detendra"),
               QStringLiteral("Info"), MsgIcon::Information);
    const QString path = openFileName(QString(), QStringLiteral("Excel Workbook (*.xlsx)"));
    if (path.isEmpty())
        return; // the dialog was cancelled: nothing to do

    // Whatever happens from here, the window comes back enabled, with the normal pointer and the
    // grid read again, and the numbers not found so far are shown.
    std::optional<BusyState> busy;
    std::optional<Progress> progress;
    // Every exit after a file is chosen passes through here. The progress window closes and the
    // window is enabled again, with the normal pointer, before any message box appears. The grid
    // is then read again and the unmatched numbers are shown.
    auto giveBack = [&](const QString& message, const QString& title, MsgIcon icon) {
        progress.reset();
        setEnabled(true);
        busy.reset();
        if (!message.isEmpty())
            messageBox(message, title, icon);
        fillItems();
        showNotFound();
    };
    XlsxReader sheet;
    QString error;
    // A workbook that cannot be opened is reported through giveBack while the window is still
    // enabled.
    if (!sheet.open(path, &error)) {
        giveBack(error, QStringLiteral("Error"), MsgIcon::Critical);
        return;
    }
    setEnabled(false);
    busy.emplace();
    // The progress total is capped at the sheet's last row, while the loop runs up to rowLimit and
    // ends at the first zero. For example, with a last row of 250 the bar counts to 250, and row
    // 251 is still read.
    const int rows = std::min(sheet.lastRow(), rowLimit);
    progress.emplace(QStringLiteral("Conciliando desde Excel"), rows, false, QStringLiteral("fila"));
    const QString user = sqlText(appContext().userId);
    for (int i = 1; i <= rowLimit; ++i) {
        qint64 number = 0;
        double amount = 0;
        // A cell in column A that cannot be read as a whole number, or one in column B that cannot
        // be read as a number, ends the load with the reader's error; rows already matched stay
        // reconciled in the database.
        if (!readCellWhole(sheet, i, 1, &number, &error) || !readCellNumber(sheet, i, 2, &amount, &error)) {
            giveBack(error, QStringLiteral("Error"), MsgIcon::Critical);
            return;
        }
        // an amount is taken as the database keeps it, to the ten-thousandth; one beyond what an
        // amount field takes stops the load at its cell
        if (const QString why = amountRefusal(amount); !why.isEmpty()) {
            giveBack(QStringLiteral("La celda %1: %2").arg(cellName(i, 2), why), QStringLiteral("Error"), MsgIcon::Critical);
            return;
        }
        amount = toAmount(amount);
        // A zero in either column ends the load as finished, which matches what the earlier
        // message tells the user about a blank cell.
        if (amount == 0 || number == 0) {
            giveBack(QStringLiteral("Conciliacion finalizada"), QStringLiteral("Info"), MsgIcon::Information);
            return;
        }
        // Option '05' reconciles the movement of the chosen type with this number and amount; the
        // number is sent quoted, through sqlKey.
        RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxSetBancosConciliaciones @Opcion='05',@IdTipoTransaccion=") + sqlKey(type)
                                      + QStringLiteral(",@Numero=") + sqlKey(QString::number(number)) + QStringLiteral(",@Valor=") + sqlNumber(amount)
                                      + QStringLiteral(",@IdUsuario=") + user + QStringLiteral(",@IdConciliacion=") + key());
        if (!rs) {
            giveBack(QString(), QString(), MsgIcon::Critical); // the failed call has shown its error
            return;
        }
        // A returned Error text, or no row at all, stops the load with that text or with a fixed
        // message.
        if (!rs.text(u"Error").isEmpty() || rs.eof()) {
            giveBack(rs.eof() ? QStringLiteral("La base de datos no devolvió el resultado de la operación.") : rs.text(u"Error"),
                     QStringLiteral("Error"), MsgIcon::Critical);
            return;
        }
        // A Concilia of zero means no movement matched; the number joins the list shown at the
        // end.
        if (rs.number(u"Concilia") == 0)
            notFound_ += QString::number(number) + QStringLiteral("\r\n");
        // The bar never goes past the total it was created with, even when the loop reads beyond
        // the last row.
        progress->setDone(std::min(i, rows));
    }
    // every row was read without a blank one
    giveBack(QStringLiteral("Conciliacion finalizada"), QString(), MsgIcon::Information);
}

void frmMov_ConciliacionesData::exportItems()
{
    // Exports the grid's contents under the name Conciliacion through exportGrid.
    exportGrid(*vsData, QStringLiteral("Conciliacion"), 1);
}
