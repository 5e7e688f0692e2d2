/*
 * Records a transfer between two of the company's bank accounts, either by debit and credit notes
 * or by a check drawn on the origin account and printed at once. The constructor builds the fields
 * and fills both account lists from one catalogue call. It also fills the printer list. Picking an
 * account clears the rate, factor and total, and picking the origin also reloads its check ranges.
 * Leaving Valor, Tasa or Factor rewrites the field and recomputes Total as Valor × Tasa. save()
 * validates the accounts and amounts and then hands off to saveByNotes or to saveByCheck.
 * saveByCheck draws or takes the check number, saves and reads the print layout inside one
 * UnitOfWork, commits, and only then prints.
 */
#include "movements/frmMov_BancosTransferencias.h"

#include "checks/fixedcheck.h"
#include "base/appcontext.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The two number fields' labels: chequeClicked swaps the debit and credit pair for the check and
// deposit pair and back.
const QString kDebit = QStringLiteral("Numero de Débito:");
const QString kCredit = QStringLiteral("Numero de Crédito:");
const QString kCheck = QStringLiteral("Numero de Cheque:");
const QString kDeposit = QStringLiteral("Numero de Deposito:");

// A document number: 1 to 18 digits, typed or pasted.
QLineEdit* numberField(const char* name, QWidget* parent)
{
    QLineEdit* f = textField(name, kDocumentNumberDigits, parent);
    f->setAlignment(Qt::AlignRight);
    useDigitKeys(f);
    limitToDigits(f, kDocumentNumberDigits);
    return f;
}

// Rate and factor pass kRateDigits; amounts take kAmountDigits. The 18-character length bounds the
// whole text, and the limit bounds the digits typed or pasted into it.
QLineEdit* amountField(const char* name, QWidget* parent, DigitLimit limit = kAmountDigits)
{
    QLineEdit* f = textField(name, 18, parent);
    f->setAlignment(Qt::AlignRight);
    useDecimalKeys(f);
    limitDigits(f, limit); // typed and pasted within its 18 characters
    selectAllOnEntry(f);
    return f;
}

// Writes a formatted amount; a formatted text never loses its last characters to the field's limit.
void setFormatted(QLineEdit* field, const QString& text)
{
    // QLineEdit::setText cuts a text longer than maxLength, so the limit is raised first. For
    // example, a 20-character formatted amount in an 18-character field raises the limit to 20 and
    // keeps every character.
    if (text.size() > field->maxLength())
        field->setMaxLength(int(text.size()));
    field->setText(text);
}

// Used for the origin, destination and range lists, each at least 420 wide.
CodeCombo* list(const char* name, QWidget* parent, int width)
{
    auto* c = new CodeCombo(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(width);
    return c;
}

} // namespace

// checkTarget compares the trimmed current text of prnCheques with this exact entry, so both must
// stay identical.
QString frmMov_BancosTransferencias::pdfPrinterEntry() { return QStringLiteral("Archivo PDF…"); }

// Example: "Cuenta 1234 USD" gives "USD". An empty or all-blank text gives an empty string, so two
// such texts compare as the same currency in save().
QString frmMov_BancosTransferencias::currencyWord(const QString& accountText)
{
    const QStringList words = accountText.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

frmMov_BancosTransferencias::frmMov_BancosTransferencias(QWidget* parent)
    : EditorWindow("frmMov_BancosTransferencias", QStringLiteral("Transferencias Bancarias"), EditMode::New, QString(), parent)
{
    NumeroD = numberField("NumeroD", this);
    NumeroC = numberField("NumeroC", this);
    Fecha = datePicker("Fecha", this);
    chkDeposito = new QCheckBox(QStringLiteral("Deposito Manual"), this);
    chkDeposito->setObjectName(QStringLiteral("chkDeposito"));
    IdBancoCuentaO = list("IdBancoCuentaO", this, 420);
    IdBancoCuentaD = list("IdBancoCuentaD", this, 420);
    Valor = amountField("Valor", this);
    Tasa = amountField("Tasa", this, kRateDigits);
    Factor = amountField("Factor", this, kRateDigits);
    Total = amountField("Total", this);
    // Total is only ever written by computeTotal, save() or setFormatted, never typed.
    lockField(Total);
    chkCheque = new QCheckBox(QStringLiteral("Emite Cheque"), this);
    chkCheque->setObjectName(QStringLiteral("chkCheque"));
    NombreChequeCuenta = textField("NombreChequeCuenta", 150, this);
    Correlativo = list("Correlativo", this, 420);
    Descripcion = textField("Descripcion", 500, this);
    prnCheques = new QComboBox(this);
    prnCheques->setObjectName(QStringLiteral("prnCheques"));
    // Editable so a printer name can be typed; NoInsert keeps typed names out of the list.
    // checkTarget reads the current text as typed or chosen.
    prnCheques->setEditable(true);
    prnCheques->setInsertPolicy(QComboBox::NoInsert);

    // addField returns the label, kept so that chequeClicked can rename it.
    lblDebito = addField(kDebit, NumeroD);
    lblDebito->setObjectName(QStringLiteral("lblDebito"));
    lblCredito = addField(kCredit, NumeroC);
    lblCredito->setObjectName(QStringLiteral("lblCredito"));
    addField(QStringLiteral("Fecha:"), Fecha);
    addWide(chkDeposito);
    addField(QStringLiteral("Banco y Cuenta Origen:"), IdBancoCuentaO);
    addField(QStringLiteral("Banco y Cuenta Destino:"), IdBancoCuentaD);
    addField(QStringLiteral("Valor en moneda origen:"), Valor);
    addField(QStringLiteral("Tasa de Cambio:"), Tasa);
    addField(QStringLiteral("Factor:"), Factor);
    addField(QStringLiteral("Total:"), Total);
    addField(QStringLiteral("Emite Cheque:"), chkCheque);
    addField(QStringLiteral("A nombre de:"), NombreChequeCuenta);
    addField(QStringLiteral("Correlativo (Formato):"), Correlativo);
    addField(QStringLiteral("Descripcion Ch/Dp:"), Descripcion);
    addField(QStringLiteral("Impresora:"), prnCheques);
    finish(false);
    useEnterEscNavigation(this);

    // accountPicked runs before originPicked, so the rate fields are cleared before the origin's
    // check ranges are reloaded.
    connect(IdBancoCuentaO, &CodeCombo::picked, this, [this](const QString& key) {
        accountPicked(&origin_, key);
        originPicked();
    });
    connect(IdBancoCuentaD, &CodeCombo::picked, this, [this](const QString& key) { accountPicked(&destination_, key); });
    connect(chkCheque, &QCheckBox::toggled, this, [this] { chequeClicked(); });
    whenLeft(Valor, [this] { valorLeft(); }, btRegresar);
    whenLeft(Tasa, [this] { tasaLeft(); }, btRegresar);
    whenLeft(Factor, [this] { factorLeft(); }, btRegresar);

    // both account lists from one call
    fillCombo(IdBancoCuentaO, QStringLiteral("BancoCuenta"), QStringLiteral("IdBancoCuenta"), QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='11'"));
    // The destination list is emptied and then copied item by item from the origin list, so both
    // hold the same texts and keys from a single query.
    IdBancoCuentaD->reset();
    for (int i = 0; i < IdBancoCuentaO->count(); ++i)
        IdBancoCuentaD->addEntry(IdBancoCuentaO->itemText(i), IdBancoCuentaO->keyAt(i));
    // Leaves the destination showing no account until one is picked.
    IdBancoCuentaD->setShownText(QString());

    // the workstation's printers, the current one chosen; and a PDF file instead of a printer
    prnCheques->addItems(installedPrinters());
    prnCheques->addItem(pdfPrinterEntry());
    const QString current = currentPrinterName();
    // With no current printer the last entry, the PDF file, is chosen. A current name that is not
    // in the list makes findText return -1, which std::max turns into 0, the first printer.
    prnCheques->setCurrentIndex(current.isEmpty() ? prnCheques->count() - 1 : std::max(0, prnCheques->findText(current)));
}

void frmMov_BancosTransferencias::originPicked()
{
    // The check ranges belong to the origin account, keyed by its tag, because the check is drawn
    // on the origin.
    fillCombo(Correlativo, QStringLiteral("Descripcion"), QStringLiteral("IdTabla"),
              QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='07', @IdTabla=") + sqlKey(IdBancoCuentaO->tag()));
}

// Another account makes the rate, factor and total typed or written for the one before meaningless:
// a rate of 1 written for two accounts of one currency must never be sent for two currencies.
void frmMov_BancosTransferencias::accountPicked(QString* previous, const QString& key)
{
    // previous points at origin_ or destination_, so each list compares only with its own last
    // pick. Picking the same account again keeps whatever rate was typed.
    if (key == *previous)
        return;
    *previous = key;
    Tasa->clear();
    Factor->clear();
    Total->clear();
    // Unlocks both fields in case tasaLeft or factorLeft had locked one of them.
    lockField(Tasa, false);
    lockField(Factor, false);
}

void frmMov_BancosTransferencias::chequeClicked()
{
    // Only the labels change; NumeroD still holds the number that saveByCheck sends as @NumeroD
    // and uses in the PDF file name.
    const bool check = chkCheque->isChecked();
    lblDebito->setText(check ? kCheck : kDebit);
    lblCredito->setText(check ? kDeposit : kCredit);
}

void frmMov_BancosTransferencias::computeTotal()
{
    // Computed from the texts as shown, so a rate rounded by fmtRate8 is the rate used. Example:
    // Valor 100 and Tasa 7.5 give fmtMoney(750).
    setFormatted(Total, fmtMoney(toNumber(Valor->text()) * toNumber(Tasa->text())));
}

void frmMov_BancosTransferencias::valorLeft()
{
    // Rewrites the typed value in money format before the total is computed from it.
    setFormatted(Valor, fmtMoney(toNumber(Valor->text())));
    computeTotal();
}

// Whichever of rate and factor is typed first defines the other and locks it; leaving the typed one
// at 0 unlocks the other. The total always follows the rate as shown.
void frmMov_BancosTransferencias::tasaLeft()
{
    // Example: typing 4 into an unlocked Tasa writes Factor as fmtRate8(0.25) and locks Factor.
    // When Tasa is read-only, because factorLeft locked it, only the total is recomputed. Zero or
    // a negative value unlocks Factor instead.
    const double tasa = toNumber(Tasa->text());
    setFormatted(Tasa, fmtRate8(tasa));
    if (tasa > 0 && !Tasa->isReadOnly()) {
        setFormatted(Factor, fmtRate8(1.0 / tasa));
        lockField(Factor);
    } else {
        lockField(Factor, false);
    }
    computeTotal();
}

void frmMov_BancosTransferencias::factorLeft()
{
    // Example: typing 3 writes Tasa as fmtRate8(1/3), about 0.33333333, and locks Tasa. The total
    // then comes from that eight-decimal text, not from the exact inverse.
    const double factor = toNumber(Factor->text());
    setFormatted(Factor, fmtRate8(factor));
    if (factor > 0 && !Factor->isReadOnly()) {
        // the rate as shown, so the total is computed from the rounded rate
        setFormatted(Tasa, fmtRate8(1.0 / factor));
        lockField(Tasa);
    } else {
        lockField(Tasa, false);
    }
    computeTotal();
}

void frmMov_BancosTransferencias::save()
{
    // The checks run in this order: origin chosen, destination chosen, the two accounts distinct,
    // a rate for different currencies, and non-zero amounts. The first check that fails shows its
    // message and stops the save.
    if (IdBancoCuentaO->tag().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar una cuenta origen"));
        return;
    }
    if (IdBancoCuentaD->tag().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar una cuenta destino"));
        return;
    }
    if (IdBancoCuentaO->tag() == IdBancoCuentaD->tag()) {
        showError(QStringLiteral("La cuenta origen y la cuenta destino deben ser distintas"));
        return;
    }
    // Currencies are compared by the last word of each account's shown text.
    const QString from = currencyWord(IdBancoCuentaO->shownText());
    const QString to = currencyWord(IdBancoCuentaD->shownText());
    if (from != to) {
        if (toNumber(Tasa->text()) == 0) {
            showError(QStringLiteral("Ingrese una tasa valida"));
            return;
        }
    } else {
        // With one currency the rate and factor are forced to 1, whatever was typed, and Total
        // becomes Valor's text as it stands.
        setFormatted(Tasa, QStringLiteral("1.00000000"));
        setFormatted(Factor, QStringLiteral("1.00000000"));
        setFormatted(Total, Valor->text());
    }
    // Runs after the same-currency branch, so Total has been written by then in either case.
    if (toNumber(Valor->text()) == 0 || toNumber(Total->text()) == 0) {
        showError(QStringLiteral("Ingrese un valor valido"));
        return;
    }
    // The check box alone decides between the check path and the notes path.
    if (chkCheque->isChecked())
        saveByCheck();
    else
        saveByNotes();
}

void frmMov_BancosTransferencias::saveByNotes()
{
    // In the notes path both note numbers must be non-zero; the check path asks for neither.
    if (toNumber(NumeroC->text()) == 0 || toNumber(NumeroD->text()) == 0) {
        showError(QStringLiteral("Ingrese un numero Valido"));
        return;
    }
    // The command is built as text; each value goes through sqlKey, sqlText or sqlNumber, and the
    // amounts are sent as toNumber parses them.
    const QString command = QStringLiteral("Exec cdxSetBancosTransferencias @Opcion='01'")
        + QStringLiteral(",@NumeroC=") + sqlKey(NumeroC->text())
        + QStringLiteral(",@NumeroD=") + sqlKey(NumeroD->text())
        + QStringLiteral(",@Fecha=") + sqlText(fmtSqlDate(Fecha->date()))
        + QStringLiteral(",@Observaciones=") + sqlText(Descripcion->text())
        + QStringLiteral(",@IdBancoCuentaO=") + sqlKey(IdBancoCuentaO->tag())
        + QStringLiteral(",@IdBancoCuentaD=") + sqlKey(IdBancoCuentaD->tag())
        + QStringLiteral(",@Valor=") + sqlNumber(toNumber(Valor->text()))
        + QStringLiteral(",@Tasa=") + sqlNumber(toNumber(Tasa->text()))
        + QStringLiteral(",@Factor=") + sqlNumber(toNumber(Factor->text()))
        + QStringLiteral(",@Total=") + sqlNumber(toNumber(Total->text()))
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId);
    if (!sendSave(command))
        return; // refused: every entry stays as typed
    messageBox(QStringLiteral("Transferencia efectuada exitosamente"), QStringLiteral("Exito"), MsgIcon::Information);
    // Closes only after a confirmed save.
    close();
}

bool frmMov_BancosTransferencias::checkTarget(PrintTarget* target)
{
    // Trimmed, so a typed PDF entry with blanks around it still selects the file.
    const QString printer = prnCheques->currentText().trimmed();
    if (printer != pdfPrinterEntry()) {
        *target = PrintTarget::printer(printer);
        return true;
    }
    // Example: NumeroD "1234" suggests "Cheque 1234.pdf". When the number will be drawn from the
    // range, NumeroD is empty and the name is "Cheque.pdf".
    const QString suggested = NumeroD->text().isEmpty() ? QStringLiteral("Cheque.pdf") : QStringLiteral("Cheque %1.pdf").arg(NumeroD->text());
    const QString file = saveFileName(QStringLiteral("Imprimir el cheque en un archivo PDF"), QStringLiteral("Documentos PDF (*.pdf)"), suggested);
    // A cancelled dialog returns false, and saveByCheck stops before touching the database.
    if (file.isEmpty())
        return false;
    *target = PrintTarget::pdf(file);
    return true;
}

void frmMov_BancosTransferencias::saveByCheck()
{
    if (NombreChequeCuenta->text().trimmed().isEmpty()) {
        showError(QStringLiteral("Escriba un nombre valido para emision de cheques"));
        return;
    }
    // The description must have more than 5 characters after trimming: "Pago" fails and "Pago X"
    // passes.
    if (Descripcion->text().trimmed().size() <= 5) {
        showError(QStringLiteral("Ingrese una descripcion valida"));
        return;
    }
    // the range's format says how the check prints
    const QString range = Correlativo->tag();
    if (range.isEmpty()) {
        showError(QStringLiteral("Debe seleccionar el correlativo del cheque"));
        return;
    }
    // The target is settled before the unit starts, so cancelling the file dialog leaves nothing
    // to undo.
    PrintTarget target;
    if (!checkTarget(&target))
        return; // no file chosen: nothing is sent

    // The check number the range gives and the transfer that uses it are one unit of work: a refused
    // transfer undoes the draw with it, so the number goes out again and nothing is handed back. On a
    // company whose procedures commit one by one the drawn number is handed back instead.
    QString number;
    // These values are set inside the unit and used after it closes, to print once the commit has
    // succeeded.
    bool fromRange = false;
    QString refusal;
    qint64 check = 0;
    int layout = 0;
    double length = 0;
    {
        // A unit that did not start ends the save here.
        UnitOfWork unit;
        if (!unit)
            return;
        // A typed non-zero number is used as it is; only an empty or zero NumeroD draws the next
        // number from the range.
        if (toNumber(NumeroD->text()) != 0) {
            number = sqlKey(NumeroD->text());
        } else {
            RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=") + sqlKey(range));
            if (!rs)
                return; // the failure is shown once the unit is undone
            const QString error = rs.text(u"Error");
            // An Error text or an empty result rolls the unit back before the message is shown.
            if (!error.isEmpty() || rs.eof()) {
                unit.rollback();
                showError(error.isEmpty() ? QStringLiteral("El correlativo no entregó un número de cheque.") : error);
                return;
            }
            // Corre is the drawn number; fromRange marks it as one to hand back if the transfer is
            // refused.
            number = sqlKey(rs.text(u"Corre"));
            fromRange = true;
        }

        const QString command = QStringLiteral("Exec cdxSetBancosTransferencias @Opcion='02'")
            + QStringLiteral(",@NumeroC=") + sqlKey(NumeroC->text())
            + QStringLiteral(",@NumeroD=") + number
            + QStringLiteral(",@Fecha=") + sqlText(fmtSqlDate(Fecha->date()))
            + QStringLiteral(",@IdBancoCuentaO=") + sqlKey(IdBancoCuentaO->tag())
            + QStringLiteral(",@IdBancoCuentaD=") + sqlKey(IdBancoCuentaD->tag())
            + QStringLiteral(",@Valor=") + sqlNumber(toNumber(Valor->text()))
            + QStringLiteral(",@Tasa=") + sqlNumber(toNumber(Tasa->text()))
            + QStringLiteral(",@Factor=") + sqlNumber(toNumber(Factor->text()))
            + QStringLiteral(",@Total=") + sqlNumber(toNumber(Total->text()))
            + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId)
            + QStringLiteral(",@NombreChequeCuenta=") + sqlText(NombreChequeCuenta->text())
            + QStringLiteral(",@Observaciones=") + sqlText(Descripcion->text())
            + QStringLiteral(",@Deposito=") + sqlText(chkDeposito->isChecked() ? QStringLiteral("M") : QStringLiteral("A"));
        // open, execute and close bracket both option-02 and option-08 calls; a failed open leaves
        // the unit to end without a commit.
        if (!DbCommand::open())
            return;
        RecordSet rs = DbCommand::execute(command);
        // Error is read only from a valid result.
        const QString error = rs ? rs.text(u"Error") : QString();
        if (!rs || !error.isEmpty() || rs.eof()) {
            if (rs)
                refusal = error.isEmpty() ? QStringLiteral("La base de datos no devolvió el resultado de la operación.") : error;
            rs.close();
            // a number the range handed out for a check that was not made goes back to it: undone with
            // the unit, or handed back where each call commits by itself
            const bool handBack = fromRange && !unit.transactional();
            DbCommand::close();
            unit.rollback();
            if (handBack)
                DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=") + sqlKey(range));
            if (!refusal.isEmpty())
                showError(refusal);
            return;
        }
        // IdMovBanco identifies the saved movement and is what printFixedCheck receives.
        check = rs.value(u"IdMovBanco").toLongLong();
        rs.close();
        // The range's print format: a missing row gives 0 for both layout and length.
        RecordSet format = DbCommand::execute(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='08', @IdTabla=") + sqlKey(range));
        layout = format && !format.eof() ? int(format.number(u"IdFormato")) : 0;
        length = format && !format.eof() ? format.number(u"Largo") : 0;
        format.close();
        DbCommand::close();
        // A failed commit returns before printing, so no check is printed for a transfer that was
        // not kept.
        if (!unit.commit())
            return; // nothing was kept; the reason is shown
    }

    // the transfer is saved whatever happens to its check
    if (!fixedLayout(layout)) {
        // Only layouts that fixedLayout accepts can print. Any other layout leaves the transfer
        // saved and reports both the number and the layout.
        showError(QStringLiteral("La transferencia quedó grabada, pero el cheque No. %1 no se imprimió: el correlativo no tiene uno de los seis "
                                 "formatos fijos de cheque (tiene el formato %2).")
                      .arg(number)
                      .arg(layout));
    } else {
        QString printError;
        // printFixedCheck receives the layout, the movement id, the form length and the target
        // chosen before saving, and reports in printError why nothing printed.
        if (!printFixedCheck(layout, check, length, target, &printError))
            showError(QStringLiteral("La transferencia quedó grabada, pero el cheque No. %1 no se imprimió: %2").arg(number, printError));
    }
    // The window closes whether or not the check printed, since the transfer is already committed.
    close();
}
