#include "movements/frmMov_BancosTranData.h"
#include "widgets/access.h"
#include "base/appcontext.h"
#include "widgets/auditblock.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "lookups/accountcodefield.h"
#include "lookups/zPartidasDet.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Journal grid columns.
enum { cId = 1, cIdSucursal, cSucursal, cIdCentroCosto, cCentroCosto, cIdSeccion, cSeccion, cCodigo, cCuenta, cCentroDeCosto, cValor, cDebe, cHaber };

void valueLook(QLabel* l)
{
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(120);
}

QLineEdit* amountField(const char* name, QWidget* parent, DigitLimit limit = kAmountDigits)
{
    QLineEdit* e = textField(name, 25, parent);
    e->setAlignment(Qt::AlignRight);
    useDecimalKeys(e);
    limitDigits(e, limit);
    selectAllOnEntry(e);
    return e;
}

QString money(const QVariant& v) { return v.isNull() ? QString() : fmtMoney(v.toDouble()); }

const QString kValueTooLarge = QStringLiteral("El valor de la transacción no puede pasar de 9,999,999,999,999.99");
const QString kBankValueTooLarge = QStringLiteral("El valor en banco no puede pasar de 9,999,999,999,999.99");

// The sum of the four breakdown fields to the cent (they show two decimals), or nothing when it
// passes what an amount takes: the value shown must be the value sent, in 15 digits at most.
std::optional<double> breakdownSum(std::initializer_list<const QLineEdit*> fields)
{
    qint64 cents = 0;
    for (const QLineEdit* f : fields) {
        const double v = toNumber(f->text());
        if (!amountRefusal(v).isEmpty())
            return std::nullopt;
        cents += std::llround(v * 100);
    }
    if (cents > 999999999999999LL || cents < -999999999999999LL)
        return std::nullopt;
    return double(cents) / 100;
}

} // namespace

frmMov_BancosTranData::frmMov_BancosTranData(const QString& movementId, QWidget* parent)
    : EditorWindow("frmMov_BancosTranData", QStringLiteral("Movimientos Bancarios"), EditMode::Modify, movementId, parent)
{
    IdTipoTransaccion = new TagLabel("IdTipoTransaccion", this);
    IdBancoCuenta = new TagLabel("IdBancoCuenta", this);
    Numero = new QLabel(this);
    Numero->setObjectName(QStringLiteral("Numero"));
    Fecha = new QLabel(this);
    Fecha->setObjectName(QStringLiteral("Fecha"));
    IdMoneda = new TagLabel("IdMoneda", this);
    Estado = new QLabel(this);
    Estado->setObjectName(QStringLiteral("Estado"));
    for (QLabel* l : {static_cast<QLabel*>(IdTipoTransaccion), static_cast<QLabel*>(IdBancoCuenta), Numero, Fecha, static_cast<QLabel*>(IdMoneda), Estado})
        valueLook(l);
    IdBancoCuenta->setMinimumWidth(330);
    TipoConcilia = new CodeCombo(this);
    TipoConcilia->setObjectName(QStringLiteral("TipoConcilia"));
    Tasa = amountField("Tasa", this, kRateDigits);
    TasaConta = amountField("TasaConta", this, kRateDigits);
    vEfectivo = amountField("vEfectivo", this);
    vChequesPropios = amountField("vChequesPropios", this);
    vChequesOtrosLocal = amountField("vChequesOtrosLocal", this);
    vChequesOtrosExt = amountField("vChequesOtrosExt", this);
    Valor = amountField("Valor", this);
    ValorBanco = amountField("ValorBanco", this);
    lockField(ValorBanco);
    Observaciones = new QPlainTextEdit(this);
    Observaciones->setObjectName(QStringLiteral("Observaciones"));
    Observaciones->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Observaciones->setTabChangesFocus(true);
    // its 500 characters read whole, without scrolling: 80 to a line, seven lines
    Observaciones->setMinimumWidth(Observaciones->fontMetrics().averageCharWidth() * 80 + 40);
    Observaciones->setFixedHeight(Observaciones->fontMetrics().lineSpacing() * 7 + 12);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setMinimumSize(760, 190);

    addSection(QString());
    addField(QStringLiteral("Transaccion:"), IdTipoTransaccion);
    addField(QStringLiteral("Banco y Cuenta:"), IdBancoCuenta);
    addField(QStringLiteral("Numero:"), Numero);
    addField(QStringLiteral("Fecha:"), Fecha);
    addField(QStringLiteral("Moneda:"), IdMoneda);
    addField(QStringLiteral("Estado:"), Estado);
    addField(QStringLiteral("Tipo Conciliacion:"), TipoConcilia);
    addField(QStringLiteral("Tasa:"), Tasa);
    addField(QStringLiteral("Tasa Contable:"), TasaConta);
    addSection(QString(), true);
    addField(QStringLiteral("Efectivo:"), vEfectivo);
    addField(QStringLiteral("Cheques Propios:"), vChequesPropios);
    addField(QStringLiteral("Cheques Ajenos:"), vChequesOtrosLocal);
    addField(QStringLiteral("Cheques Intl:"), vChequesOtrosExt);
    addField(QStringLiteral("Valor Transacción:"), Valor);
    addField(QStringLiteral("Valor en Banco:"), ValorBanco);
    endSection();
    addField(QStringLiteral("Observaciones:"), Observaciones, 3);
    auto* note = new QLabel(QStringLiteral("Los valores del debe y haber deben ingresarse en la moneda de la transacción!"), this);
    note->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    addBody(note);
    keysNote_ = new QLabel(QStringLiteral("[Ins] - Agregar Linea    [Enter] Modificar Linea     [Del] Eliminar Linea"), this);
    addBody(keysNote_);
    addBody(vsData, 1);
    finish();

    vsData->setHeaders({QString(), QStringLiteral("IdTabla"), QStringLiteral("IdSucursal"), QStringLiteral("Sucursal"),
                        QStringLiteral("IdCentroCosto"), QStringLiteral("Centro de Costo"), QStringLiteral("IdSeccion"),
                        QStringLiteral("Seccion"), QStringLiteral("Codigo"), QStringLiteral("Cuenta"), QStringLiteral("Centro de Costo"),
                        QStringLiteral("Valor"), QStringLiteral("Debe"), QStringLiteral("Haber")});
    for (int c = cId; c <= cSeccion; ++c)
        vsData->setColumnHidden(c, true);
    vsData->setColumnFormat(cCodigo, [](const QVariant& v) { return v.isNull() || v.toString().isEmpty() ? QString() : shownAccount(v.toString()); });
    for (int c : {cValor, cDebe, cHaber}) {
        vsData->setColumnFormat(c, money);
        vsData->setColumnAlignment(c, Qt::AlignRight);
    }

    // Enter reaches the grid (a line to change); elsewhere it moves to the next field
    useEnterEscNavigation(this, {vsData});
    for (QLineEdit* f : {vEfectivo, vChequesPropios, vChequesOtrosLocal, vChequesOtrosExt})
        whenLeft(f, [this, f] {
            f->setText(fmtMoney(toNumber(f->text())));
            // a sum beyond an amount is refused here, or by "Grabar" when it is pressed
            if (movementKind == u"C" && !creditRecompute() && QApplication::focusWidget() != btActualizar) {
                showError(kValueTooLarge);
                sendFocusTo(f);
            }
        }, btRegresar);
    whenLeft(Valor, [this] {
        // "Grabar" runs the same step itself
        if (QApplication::focusWidget() != btActualizar)
            leaveValor();
    }, btRegresar);
    whenLeft(Tasa, [this] { leaveTasa(); }, btRegresar);
    connect(vsData, &DataGrid::rowActivated, this, &frmMov_BancosTranData::changeLine);
    connect(vsData, &DataGrid::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Insert)
            insertLine();
        else if (key == Qt::Key_Delete)
            deleteLine();
    });

    // Window load: the reconciliation types; a holder of "BX02" records accounts receivable only
    TipoConcilia->addEntry(QStringLiteral("Estandar"), QStringLiteral("1"));
    TipoConcilia->addEntry(QStringLiteral("Cuenta por Cobrar"), QStringLiteral("2"));
    if (checkAccess(QStringLiteral("BX02"), appContext().userId, true, QString())) {
        TipoConcilia->chooseKey(QStringLiteral("2"));
        TipoConcilia->setEnabled(false);
    } else {
        TipoConcilia->chooseKey(QStringLiteral("1"));
    }
}

void frmMov_BancosTranData::load()
{
    QString command = QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02'");
    if (toNumber(tag()) != 0)
        command += QStringLiteral(",@IdTabla=") + sqlKey(tag());
    else
        command += QStringLiteral(",@IdBancoCuenta=") + sqlKey(IdBancoCuenta->tag()) + QStringLiteral(",@IdTipoTransaccion=")
            + sqlKey(IdTipoTransaccion->tag()) + QStringLiteral(",@Numero=") + sqlKey(Numero->text());
    RecordSet rs = DbCommand::run(command);
    if (!rs) {
        close(); // the failed call has said why; there is nothing to show
        return;
    }
    if (rs.eof()) {
        // deleted (or never found) meanwhile: the list shows what there is now
        showError(QStringLiteral("El movimiento ya no existe."));
        close();
        return;
    }
    setTag(rs.text(u"IdTabla"));
    IdTipoTransaccion->setText(rs.text(u"Transaccion"));
    IdTipoTransaccion->setTag(rs.text(u"IdTipoTransaccion"));
    IdBancoCuenta->setText(rs.text(u"BancoCuenta"));
    IdBancoCuenta->setTag(rs.text(u"IdBancoCuenta"));
    Numero->setText(rs.text(u"Numero"));
    Fecha->setText(fmtDate(rs.dateTime(u"Fecha")));
    IdMoneda->setText(rs.text(u"Moneda"));
    IdMoneda->setTag(rs.text(u"IdMoneda"));
    Tasa->setText(fmtRate8(rs.number(u"Tasa")));
    vEfectivo->setText(fmtMoney(rs.number(u"vEfectivo")));
    vChequesPropios->setText(fmtMoney(rs.number(u"vChequePropio")));
    vChequesOtrosLocal->setText(fmtMoney(rs.number(u"vChequeOtrosLocal")));
    vChequesOtrosExt->setText(fmtMoney(rs.number(u"vChequeOtrosExt")));
    Valor->setText(fmtMoney(rs.number(u"Valor")));
    ValorBanco->setText(fmtMoney(rs.number(u"Total")));
    Observaciones->setPlainText(rs.text(u"Observaciones"));
    movementKind = rs.text(u"Tipo");
    TasaConta->setText(rs.isNull(u"TasaConta") ? QString() : sqlNumber(rs.number(u"TasaConta")));
    accountCurrency = rs.text(u"IdMonedaCta");
    audit->load(rs);
    readVersion(rs);
    if (rs.number(u"TipoConcilia") == 2)
        TipoConcilia->chooseKey(QStringLiteral("2"));
    const QString state = rs.text(u"Estado").trimmed();
    rs.close();

    // which amounts are typed: a debit its value, a credit its breakdown (the value is their sum)
    const bool debit = movementKind == u"D";
    for (QLineEdit* f : {vEfectivo, vChequesPropios, vChequesOtrosLocal, vChequesOtrosExt})
        lockField(f, debit);
    lockField(Valor, !debit);
    if (IdMoneda->tag() == accountCurrency) {
        Tasa->setText(QStringLiteral("1.00000000"));
        lockField(Tasa);
    }
    accountingRate();
    showState(state);
    GetDiarioDet();
}

// Only a pending movement changes; an applied or void one opens to be read. A database that does
// not answer the state leaves the movement to its own refusals.
void frmMov_BancosTranData::showState(const QString& letter)
{
    static const QHash<QString, QString> words = {{QStringLiteral("P"), QStringLiteral("Pendiente")},
                                                  {QStringLiteral("R"), QStringLiteral("Aplicado")},
                                                  {QStringLiteral("A"), QStringLiteral("Anulado")}};
    Estado->setText(words.value(letter, letter));
    readOnly_ = !letter.isEmpty() && letter != u"P";
    if (!readOnly_)
        return;
    QPalette p = Estado->palette();
    p.setColor(QPalette::WindowText, letter == u"A" ? QColor(0xa0, 0, 0) : QColor(0, 0x60, 0));
    Estado->setPalette(p);
    QFont bold = Estado->font();
    bold.setBold(true);
    Estado->setFont(bold);
    for (QLineEdit* f : {Tasa, TasaConta, vEfectivo, vChequesPropios, vChequesOtrosLocal, vChequesOtrosExt, Valor, ValorBanco})
        lockField(f);
    Observaciones->setReadOnly(true);
    TipoConcilia->setEnabled(false);
    btActualizar->setEnabled(false);
    btActualizar->hide();
    keysNote_->hide(); // the keys change nothing here
}

bool frmMov_BancosTranData::rateMissing() const { return toNumber(Tasa->text()) == 0 && IdMoneda->tag() != accountCurrency; }

bool frmMov_BancosTranData::rateGiven()
{
    if (!rateMissing())
        return true;
    showError(QStringLiteral("Debe ingresar una tasa de cambio"));
    sendFocusTo(Tasa);
    return false;
}

bool frmMov_BancosTranData::creditRecompute()
{
    rateGiven(); // the sums go on without the rate
    const std::optional<double> sum = breakdownSum({vEfectivo, vChequesPropios, vChequesOtrosLocal, vChequesOtrosExt});
    if (!sum)
        return false; // the value keeps the last sum it could show
    Valor->setText(fmtMoney(*sum));
    ValorBanco->setText(fmtMoney(toNumber(Valor->text()) * toNumber(Tasa->text())));
    return true;
}

bool frmMov_BancosTranData::leaveValor()
{
    Valor->setText(fmtMoney(toNumber(Valor->text())));
    if (movementKind != u"D")
        return true;
    if (!rateGiven())
        return false; // the bank value keeps what it had
    ValorBanco->setText(fmtMoney(toNumber(Valor->text()) * toNumber(Tasa->text())));
    return true;
}

void frmMov_BancosTranData::leaveTasa()
{
    Tasa->setText(fmtRate8(toNumber(Tasa->text())));
    if (movementKind == u"C")
        creditRecompute();
    ValorBanco->setText(fmtMoney(toNumber(Valor->text()) * toNumber(Tasa->text())));
}

// The accounting rate follows from the currencies: an account in the company's currency books at
// the exchange rate, a transaction in the company's currency at 1.
void frmMov_BancosTranData::accountingRate()
{
    const QString base = appContext().salesCurrency;
    if (accountCurrency == base)
        TasaConta->setText(sqlNumber(toNumber(Tasa->text())));
    if (IdMoneda->tag() == base)
        TasaConta->setText(QStringLiteral("1"));
}

void frmMov_BancosTranData::save()
{
    savedFlag = false;
    // the value sent is the value shown, within what an amount takes
    if (movementKind != u"D" && !breakdownSum({vEfectivo, vChequesPropios, vChequesOtrosLocal, vChequesOtrosExt})) {
        showError(kValueTooLarge);
        return;
    }
    // a missing rate stops here: the bank value would be a stale one
    if (!leaveValor())
        return;
    if (!amountRefusal(toNumber(Valor->text())).isEmpty()) {
        showError(kValueTooLarge);
        if (movementKind == u"D")
            Valor->setFocus();
        return;
    }
    if (toNumber(ValorBanco->text()) == 0) {
        showError(QStringLiteral("El valor no puede ser cero"));
        return;
    }
    if (!amountRefusal(toNumber(ValorBanco->text())).isEmpty()) {
        showError(kBankValueTooLarge);
        return;
    }
    accountingRate();
    const auto number = [](const QLineEdit* f) { return sqlNumber(toNumber(f->text())); };
    const QString command = QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02'")
        + QStringLiteral(",@IdTabla=") + sqlNumber(toNumber(tag()))
        + QStringLiteral(",@vEfectivo=") + number(vEfectivo)
        + QStringLiteral(",@vChequePropio=") + number(vChequesPropios)
        + QStringLiteral(",@vChequeOtrosLocal=") + number(vChequesOtrosLocal)
        + QStringLiteral(",@vChequeOtrosExt=") + number(vChequesOtrosExt)
        + QStringLiteral(",@Valor=") + number(Valor)
        + QStringLiteral(",@Total=") + number(ValorBanco)
        + QStringLiteral(",@Tasa=") + number(Tasa)
        + QStringLiteral(",@TasaConta=") + number(TasaConta)
        + QStringLiteral(",@ValorLocal=") + sqlNumber(toNumber(Valor->text()) * toNumber(TasaConta->text()))
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId)
        + QStringLiteral(",@Observaciones=") + sqlText(Observaciones->toPlainText())
        + QStringLiteral(",@Tipo=") + sqlText(movementKind)
        + QStringLiteral(",@TipoConcilia=") + sqlNumber(toNumber(TipoConcilia->tag()));
    if (!saveRecord(command))
        return;
    savedFlag = true;
    GetDiarioDet();
    rereadAudit(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02',@IdTabla=") + sqlKey(tag()));
}

void frmMov_BancosTranData::GetDiarioDet()
{
    fillGrid(vsData, QStringLiteral("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=") + sqlKey(tag()),
             {QStringLiteral("IdTabla"), QStringLiteral("IdSucursal"), QStringLiteral("Sucursal"), QStringLiteral("IdCentroCosto"),
              QStringLiteral("CentroCosto"), QStringLiteral("IdSeccion"), QStringLiteral("Seccion"), QStringLiteral("IdCuenta"),
              QStringLiteral("Cuenta"), QStringLiteral("CentroDeCosto"), QStringLiteral("Valor"), QStringLiteral("Debe"),
              QStringLiteral("Haber")});
    const int lines = vsData->dataRows();
    if (lines == 0)
        return;
    // sums in ten-thousandths, as the amounts are kept
    qint64 debe = 0, haber = 0;
    for (int r = 1; r <= lines; ++r) {
        debe += std::llround(vsData->value(r, cDebe).toDouble() * 10000);
        haber += std::llround(vsData->value(r, cHaber).toDouble() * 10000);
    }
    QVariantList blank{0};
    QVariantList totals{0, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("Sumas..: "), {}, {}, double(debe) / 10000, double(haber) / 10000};
    vsData->addRow(blank);
    vsData->addRow(totals);
    vsData->setRowBold(vsData->dataRows());
    vsData->fitColumns();
    // the amounts always show: the names give way when the lines are wide
    int over = -vsData->viewport()->width();
    for (int c = 0; c < vsData->columns(); ++c)
        if (!vsData->isColumnHidden(c))
            over += vsData->columnWidth(c);
    for (int c : {cCentroDeCosto, cCuenta}) {
        const int cut = std::min(over, vsData->columnWidth(c) - 120);
        if (cut > 0) {
            vsData->setColumnWidth(c, vsData->columnWidth(c) - cut);
            over -= cut;
        }
    }
}

// A line of the entry (not the blank row or the totals row, whose column 1 reads 0).
bool frmMov_BancosTranData::lineRow(int row) const
{
    return row >= 1 && vsData->dataRows() >= 1 && toNumber(vsData->text(row, cId)) != 0;
}

void frmMov_BancosTranData::changeLine(int row)
{
    if (readOnly_ || !lineRow(row))
        return;
    // The grid shows the accounting currency; the line editor takes the transaction's currency. The
    // line opens with its amount as kept (column Valor), never the accounting amount divided back
    // by the rate, which at a rate below 1 comes back a cent away and unbalances the entry; to the
    // ten-thousandth when it was kept with more than two decimals. Its side
    // is the one its accounting amount stands on; at an accounting rate of 0 neither shows it.
    const double kept = vsData->value(row, cValor).toDouble();
    const bool debit = vsData->value(row, cDebe).toDouble() != 0;
    if (!debit && vsData->value(row, cHaber).toDouble() == 0) {
        showError(QStringLiteral("La tasa contable del movimiento es cero: ingrésela y grabe el movimiento antes de modificar sus lineas."));
        return;
    }
    auto* line = new zPartidasDet;
    line->IdSucursal->setTag(vsData->text(row, cIdSucursal));
    line->IdSucursal->setShownText(vsData->text(row, cSucursal));
    line->IdCentroCosto->setTag(vsData->text(row, cIdCentroCosto));
    line->IdCentroCosto->setShownText(vsData->text(row, cCentroCosto));
    line->IdSeccion->setTag(vsData->text(row, cIdSeccion));
    line->IdSeccion->setShownText(vsData->text(row, cSeccion));
    line->IdCuenta->setText(vsData->text(row, cCodigo));
    line->Cuenta->setText(vsData->text(row, cCuenta));
    line->Debe->setText(debit ? formatNumber(kept, QStringLiteral("##,##0.00##")) : fmtMoney(0));
    line->Haber->setText(debit ? fmtMoney(0) : formatNumber(kept, QStringLiteral("##,##0.00##")));
    line->fSql->setText(QStringLiteral("Exec cdxSetBancosMovimientos @IdTabla=") + sqlKey(vsData->text(row, cId)) + QStringLiteral(",@Opcion='04'"));
    openLine(line);
}

void frmMov_BancosTranData::insertLine()
{
    if (readOnly_)
        return;
    // the header is saved first, so a line is never added to a movement the server refuses
    save();
    if (!savedFlag)
        return;
    auto* line = new zPartidasDet;
    line->fSql->setText(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=") + sqlNumber(toNumber(tag())));
    openLine(line);
}

void frmMov_BancosTranData::deleteLine()
{
    const int row = vsData->currentRow();
    if (readOnly_ || !lineRow(row))
        return; // the blank row and the totals row are no lines
    if (!saveRecord(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='06', @IdTabla=") + sqlKey(vsData->text(row, cId))))
        return;
    save();
    GetDiarioDet();
}

void frmMov_BancosTranData::openLine(zPartidasDet* line)
{
    appContext().returnWindow2 = this;
    line->shareVersion(this); // the lines and the header are one record
    openChild(this, line);
}
