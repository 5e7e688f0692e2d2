// Transfers between accounts: the lists, rate, factor and total, the order of the checks of
// "Grabar", the exact commands of both paths, the check printed at once, the hand-back of a
// number taken for a refused check, and what the company database holds afterwards.
#include "app/frmMenu.h"
#include "companydb/clock.h"
#include "app/screens.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "movements/frmMov_BancosTransferencias.h"
#include "platform/readers.h"
#include "support/screens.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {


void type(QLineEdit* field, const QString& text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

// Moves the focus into a field, types, and leaves it for the next one, as the user does.
void typeAndLeave(QLineEdit* field, const QString& text, QWidget* next)
{
    field->setFocus();
    settle();
    type(field, text);
    next->setFocus();
    settle();
}

QString today() { return cdb::today().toString(Qt::ISODate); }

} // namespace

class Transfers : public CompanyTest {
protected:
    QPointer<frmMov_BancosTransferencias> w;
    void SetUp() override
    {
        CompanyTest::SetUp();
        open();
    }
    void open()
    {
        if (w)
            w->close();
        settle();
        w = new frmMov_BancosTransferencias;
        openChild(nullptr, w);
        settle();
    }
    void grabar()
    {
        w->btActualizar->click();
        settle();
    }
    QVariant value(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }
    // A check transfer of 1,000.00 from quetzales (account 1) to dollars (account 5) at factor 7.8,
    // on range 1, into a PDF file.
    void fillCheck(const QString& pdf)
    {
        pick(w->IdBancoCuentaO, "1");
        pick(w->IdBancoCuentaD, "5");
        typeAndLeave(w->Valor, "1000", w->Tasa);
        typeAndLeave(w->Factor, "7.8", w->chkCheque);
        w->chkCheque->setChecked(true);
        type(w->NombreChequeCuenta, "Distribuidora La Ceiba, S.A.");
        type(w->Descripcion, "Traslado de fondos a dolares");
        pick(w->Correlativo, "1");
        w->prnCheques->setCurrentText(frmMov_BancosTransferencias::pdfPrinterEntry());
        messages.files.push_back(pdf);
    }
    qint64 nextOfRange() { return value("SELECT Actual FROM BancosCorrelativos WHERE IdTabla = 1").toLongLong(); }
};

TEST_F(Transfers, OpensWithBothAccountListsFromOneCallAndThePrinters)
{
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='11'"}));
    EXPECT_EQ(w->windowTitle(), "Transferencias Bancarias");
    ASSERT_EQ(w->IdBancoCuentaO->count(), 5);
    ASSERT_EQ(w->IdBancoCuentaD->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w->IdBancoCuentaD->itemText(i), w->IdBancoCuentaO->itemText(i));
        EXPECT_EQ(w->IdBancoCuentaD->keyAt(i), w->IdBancoCuentaO->keyAt(i));
    }
    EXPECT_EQ(w->IdBancoCuentaO->itemText(0), "Banco de Desarrollo Rural - 3-445-00987-0 GTQ");
    EXPECT_TRUE(w->IdBancoCuentaO->tag().isEmpty());
    EXPECT_EQ(w->Fecha->date(), cdb::today());
    EXPECT_EQ(w->Fecha->displayFormat(), "dd-MMM-yyyy");
    // the printers and a PDF file; no stray entry
    QStringList printers;
    for (int i = 0; i < w->prnCheques->count(); ++i)
        printers << w->prnCheques->itemText(i);
    EXPECT_EQ(printers, installedPrinters() << frmMov_BancosTransferencias::pdfPrinterEntry());
    EXPECT_FALSE(printers.contains("Combo1"));
    EXPECT_TRUE(w->prnCheques->isEditable());
    EXPECT_TRUE(w->Total->isReadOnly());

    // the origin brings its ranges
    pick(w->IdBancoCuentaO, "1");
    EXPECT_EQ(w->IdBancoCuentaO->tag(), "1");
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosCatalogo @Opcion='07', @IdTabla=1"}));
    ASSERT_EQ(w->Correlativo->count(), 1);
    EXPECT_EQ(w->Correlativo->itemText(0), "Chequera Q 2026 (Cheque Banco Industrial del Norte)");
    pick(w->IdBancoCuentaD, "2");
    EXPECT_EQ(w->IdBancoCuentaD->tag(), "2");
    EXPECT_TRUE(takeCommands().isEmpty());

    // the labels of the two numbers follow "Emite Cheque"
    EXPECT_EQ(w->lblDebito->text(), QString::fromUtf8("Numero de Débito:"));
    w->chkCheque->click();
    EXPECT_EQ(w->lblDebito->text(), "Numero de Cheque:");
    EXPECT_EQ(w->lblCredito->text(), "Numero de Deposito:");
    w->chkCheque->click();
    EXPECT_EQ(w->lblCredito->text(), QString::fromUtf8("Numero de Crédito:"));

    // the menu opens it for BM08
    registerScreens();
    ASSERT_TRUE(frmMenu::screens().contains("BM08"));
    std::unique_ptr<Window> fromMenu(frmMenu::screens().value("BM08")());
    EXPECT_EQ(fromMenu->objectName(), "frmMov_BancosTransferencias");
}

TEST_F(Transfers, RateFactorAndTotalFollowEachOtherOnLeavingEachField)
{
    const struct {
        const char* valor;
        const char* valorShown;
        const char* field; // the one typed: "Tasa" or "Factor"
        const char* typed;
        const char* tasa;
        const char* factor;
        const char* total;
        bool tasaLocked, factorLocked;
    } cases[] = {
        {"1000", "1,000.00", "Factor", "7.8", "0.12820513", "7.80000000", "128.21", true, false}, // from the shown, rounded rate
        {"1000", "1,000.00", "Tasa", "0.128", "0.12800000", "7.81250000", "128.00", false, true},
        {"1234.5", "1,234.50", "Tasa", "7.75", "7.75000000", "0.12903226", "9,567.38", false, true},
        {"2500", "2,500.00", "Factor", "1", "1.00000000", "1.00000000", "2,500.00", true, false},
        {"1000", "1,000.00", "Factor", "0", "", "0.00000000", "0.00", false, false}, // left at 0: nothing locked
        {"", "0.00", "Tasa", "abc", "0.00000000", "", "0.00", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        open();
        auto* typed = child<QLineEdit>(w, c.field);
        typeAndLeave(w->Valor, QString::fromLatin1(c.valor), typed);
        typeAndLeave(typed, QString::fromLatin1(c.typed), w->chkCheque);
        EXPECT_EQ(w->Valor->text(), c.valorShown);
        EXPECT_EQ(w->Tasa->text(), c.tasa);
        EXPECT_EQ(w->Factor->text(), c.factor);
        EXPECT_EQ(w->Total->text(), c.total);
        EXPECT_EQ(w->Tasa->isReadOnly(), c.tasaLocked);
        EXPECT_EQ(w->Factor->isReadOnly(), c.factorLocked);
    }
    // the factor typed first locks the rate until the factor is left at 0 again
    open();
    typeAndLeave(w->Valor, "1000", w->Factor);
    typeAndLeave(w->Factor, "7.8", w->chkCheque);
    EXPECT_TRUE(w->Tasa->isReadOnly());
    typeAndLeave(w->Factor, "0", w->chkCheque);
    EXPECT_FALSE(w->Tasa->isReadOnly());
    typeAndLeave(w->Tasa, "0.125", w->chkCheque);
    EXPECT_EQ(w->Factor->text(), "8.00000000");
    EXPECT_TRUE(w->Factor->isReadOnly());
    EXPECT_EQ(w->Total->text(), "125.00");
}

// Another account makes the rate, factor and total meaningless. A save between two quetzal accounts
// that stops writes 1 into rate and factor; picking a dollar destination afterwards must not send
// that 1 as the rate.
TEST_F(Transfers, ChangingEitherAccountClearsRateFactorAndTotal)
{
    pick(w->IdBancoCuentaO, "1");
    pick(w->IdBancoCuentaD, "3");
    typeAndLeave(w->Valor, "1000", w->Tasa);
    grabar(); // no numbers typed: it stops after writing the rate of one currency
    EXPECT_EQ(messages.texts(), QStringList({"Ingrese un numero Valido"}));
    EXPECT_EQ(w->Tasa->text(), "1.00000000");
    EXPECT_EQ(w->Factor->text(), "1.00000000");
    EXPECT_EQ(w->Total->text(), "1,000.00");

    pick(w->IdBancoCuentaD, "2"); // dollars
    EXPECT_EQ(w->Tasa->text(), "");
    EXPECT_EQ(w->Factor->text(), "");
    EXPECT_EQ(w->Total->text(), "");
    EXPECT_EQ(w->Valor->text(), "1,000.00");
    type(w->NumeroD, "66101");
    type(w->NumeroC, "66102");
    messages.clear();
    takeCommands();
    grabar();
    EXPECT_EQ(messages.texts(), QStringList({"Ingrese una tasa valida"}));
    EXPECT_TRUE(takeCommands().isEmpty());

    // the factor typed locks the rate; the same destination picked again changes nothing
    typeAndLeave(w->Factor, "7.8", w->chkCheque);
    EXPECT_TRUE(w->Tasa->isReadOnly());
    pick(w->IdBancoCuentaD, "2");
    EXPECT_EQ(w->Tasa->text(), "0.12820513");
    EXPECT_EQ(w->Total->text(), "128.21");
    // another origin clears them and unlocks both
    pick(w->IdBancoCuentaO, "3");
    EXPECT_EQ(w->Tasa->text(), "");
    EXPECT_EQ(w->Factor->text(), "");
    EXPECT_EQ(w->Total->text(), "");
    EXPECT_FALSE(w->Tasa->isReadOnly());
    EXPECT_FALSE(w->Factor->isReadOnly());
    EXPECT_TRUE(w->Total->isReadOnly());
    takeCommands();
    typeAndLeave(w->Factor, "7.8", w->chkCheque);
    messages.clear();
    grabar();
    EXPECT_EQ(messages.texts(), QStringList({"Transferencia efectuada exitosamente"}));
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosTransferencias @Opcion='01',@NumeroC=66102,@NumeroD=66101,@Fecha='" + today()
                                           + "',@Observaciones='',@IdBancoCuentaO=3,@IdBancoCuentaD=2,@Valor=1000,@Tasa=0.12820513,@Factor=7.8,"
                                             "@Total=128.21,@IdUsuario='demo'"}));
}

// "Grabar" checks in this order and sends nothing until every check passes.
TEST_F(Transfers, GrabarChecksInOrderBeforeSendingAnything)
{
    struct Row {
        const char* origin;
        const char* destination;
        const char* valor;
        const char* tasa;
        bool cheque;
        const char* numeroD;
        const char* numeroC;
        const char* payee;
        const char* description;
        bool range;
        const char* message; // "" = sent
    };
    const std::vector<Row> rows = {
        {"", "", "1000", "", false, "1", "2", "", "", false, "Debe seleccionar una cuenta origen"},
        {"1", "", "1000", "", false, "1", "2", "", "", false, "Debe seleccionar una cuenta destino"},
        {"1", "1", "1000", "", false, "1", "2", "", "", false, "La cuenta origen y la cuenta destino deben ser distintas"},
        {"1", "2", "1000", "", false, "1", "2", "", "", false, "Ingrese una tasa valida"},       // quetzales to dollars
        {"1", "3", "", "", false, "1", "2", "", "", false, "Ingrese un valor valido"},           // quetzales to quetzales
        {"1", "2", "", "7.8", false, "1", "2", "", "", false, "Ingrese un valor valido"},
        {"1", "3", "1000", "", false, "0", "2", "", "", false, "Ingrese un numero Valido"},
        {"1", "3", "1000", "", false, "1", "", "", "", false, "Ingrese un numero Valido"},
        {"1", "3", "1000", "", true, "", "", "  ", "Traslado", true, "Escriba un nombre valido para emision de cheques"},
        {"1", "3", "1000", "", true, "", "", "Ana", " 12345 ", true, "Ingrese una descripcion valida"},
        {"1", "3", "1000", "", true, "", "", "Ana", "Traslado", false, "Debe seleccionar el correlativo del cheque"},
    };
    auto fill = [&](const Row& r) {
        if (*r.origin)
            pick(w->IdBancoCuentaO, r.origin);
        if (*r.destination)
            pick(w->IdBancoCuentaD, r.destination);
        typeAndLeave(w->Valor, r.valor, w->Tasa);
        typeAndLeave(w->Tasa, r.tasa, w->chkCheque);
        w->chkCheque->setChecked(r.cheque);
        type(w->NumeroD, r.numeroD);
        type(w->NumeroC, r.numeroC);
        type(w->NombreChequeCuenta, r.payee);
        type(w->Descripcion, r.description);
        if (r.range)
            pick(w->Correlativo, "1");
    };
    runSaveTable(
        rows, [&] { open(); return w.data(); }, [&](QWidget*, const Row& r) { fill(r); }, "Exec cdx");

    // five characters of description do for notes; with the same currency rate and factor are 1
    // and the total is the value
    open();
    fill({"1", "3", "1000", "", false, "66001", "66002", "", "12345", false, ""});
    takeCommands();
    messages.clear();
    grabar();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosTransferencias @Opcion='01',@NumeroC=66002,@NumeroD=66001,@Fecha='" + today()
                                           + "',@Observaciones='12345',@IdBancoCuentaO=1,@IdBancoCuentaD=3,@Valor=1000,@Tasa=1,@Factor=1,@Total=1000,"
                                             "@IdUsuario='demo'"}));
    EXPECT_EQ(messages.texts(), QStringList({"Transferencia efectuada exitosamente"}));
    EXPECT_EQ(messages.shown[0].title, "Exito");
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

TEST_F(Transfers, ByNotesSendsOneCallAndTheTwoLegsAreApplied)
{
    pick(w->IdBancoCuentaO, "1");
    pick(w->IdBancoCuentaD, "2");
    typeAndLeave(w->Valor, "1000", w->Factor);
    typeAndLeave(w->Factor, "7.8", w->chkCheque);
    type(w->NumeroD, "0077001"); // the server reads it as 77001
    type(w->NumeroC, "77002");
    type(w->Descripcion, "Traslado de O'Brien");
    takeCommands();
    grabar();
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxSetBancosTransferencias @Opcion='01',@NumeroC=77002,@NumeroD=0077001,@Fecha='" + today()
                                           + "',@Observaciones='Traslado de O''Brien',@IdBancoCuentaO=1,@IdBancoCuentaD=2,@Valor=1000,"
                                             "@Tasa=0.12820513,@Factor=7.8,@Total=128.21,@IdUsuario='demo'"}));
    EXPECT_EQ(messages.texts(), QStringList({"Transferencia efectuada exitosamente"}));
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    const cdb::Result legs = sql("SELECT IdBancoCuenta, Numero, Valor, Total, Estado, Observaciones FROM BancosMovimientos "
                                 "WHERE Numero IN (77001, 77002) ORDER BY IdTabla");
    EXPECT_EQ(legs.rows, std::vector<QVariantList>({{1LL, 77001LL, 10000000LL, 10000000LL, "R", "Traslado de O'Brien"},
                                                    {2LL, 77002LL, 1282100LL, 1282100LL, "R", "Traslado de O'Brien"}}));
}

TEST_F(Transfers, ByCheckTakesTheRangesNumberAndPrintsTheCheckAtOnce)
{
    REQUIRE_PDFTOTEXT();
    const QString pdf = dir.filePath("cheque.pdf");
    fillCheck(pdf);
    w->chkDeposito->setChecked(true);
    const qint64 number = nextOfRange();
    takeCommands();
    grabar();
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const qint64 id = value(QStringLiteral("SELECT IdTabla FROM BancosMovimientos WHERE IdTipoTransaccion = 2 AND Numero = %1").arg(number)).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(takeCommands(),
              QStringList({"Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1",
                           QStringLiteral("Exec cdxSetBancosTransferencias @Opcion='02',@NumeroC=0,@NumeroD=%1,@Fecha='").arg(number) + today()
                               + "',@IdBancoCuentaO=1,@IdBancoCuentaD=5,@Valor=1000,@Tasa=0.12820513,@Factor=7.8,@Total=128.21,@IdUsuario='demo',"
                                 "@NombreChequeCuenta='Distribuidora La Ceiba, S.A.',@Observaciones='Traslado de fondos a dolares',@Deposito='M'",
                           "Exec cdxGetBancosMovimientos @Opcion='08', @IdTabla=1",
                           QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='07', @IdTabla=%1").arg(id), "SELECT GETDATE() AS FECHA"}));
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_EQ(messages.fileRequests[0].filter, "Documentos PDF (*.pdf)");
    // the check of layout 1, the range's format: number, amount and words at their places
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QString::number(number))) << text.toStdString();
    EXPECT_TRUE(text.contains("***UN MIL CON 00/100***")) << text.toStdString();
    EXPECT_TRUE(text.contains("Distribuidora La Ceiba, S.A.")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("NO +NEGOCIABLE"))) << text.toStdString(); // wide letters
    EXPECT_TRUE(text.contains(QStringLiteral("%1(demo)").arg(id))) << text.toStdString();
    // the deposit leg records how it was deposited
    EXPECT_EQ(value(QStringLiteral("SELECT Deposito FROM BancosMovimientos WHERE IdMovimientoRel = %1").arg(id)), "M");
}

TEST_F(Transfers, ATypedCheckNumberIsSentAsItIsAndNeverTakenFromTheRange)
{
    REQUIRE_PDFTOTEXT();
    fillCheck(dir.filePath("cheque1234.pdf"));
    type(w->NumeroD, "1234");
    type(w->NumeroC, "98");
    takeCommands();
    grabar();
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const QStringList sent = takeCommands();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent[0].startsWith("Exec cdxSetBancosTransferencias @Opcion='02',@NumeroC=98,@NumeroD=1234,")) << sent[0].toStdString();
    for (const QString& c : sent)
        EXPECT_FALSE(c.startsWith("Exec cdxGetBancosCatalogo")) << c.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE IdCorrelativo = 1 AND Numero = 1234").toLongLong(), 1);
    ASSERT_TRUE(QFile::exists(dir.filePath("cheque1234.pdf")));
    checkPdfStructure(dir.filePath("cheque1234.pdf"));
}

// The number drawn and the refused transfer are one unit of work: the refusal undoes the draw with
// it, so no hand-back is sent and the range gives the same number again; nothing was lost.
TEST_F(Transfers, ARefusedCheckUndoesItsDrawSendsNoHandBackAndKeepsTheWindow)
{
    sql("UPDATE BancosCuentas SET IdCuenta = NULL WHERE IdTabla = 5"); // the server refuses the destination
    fillCheck(dir.filePath("no.pdf"));
    const qint64 number = nextOfRange();
    const int undoneBefore = UnitOfWork::undoneForMessages();
    takeCommands();
    grabar();
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("La cuenta destino (Banco del Pacífico - 300-008811-9 USD) no tiene cuenta contable; "
                                                               "asígnesela en el catálogo de cuentas.")}));
    EXPECT_EQ(UnitOfWork::undoneForMessages(), undoneBefore); // the unit had ended before the message
    EXPECT_EQ(takeCommands(),
              QStringList({"Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1",
                           QStringLiteral("Exec cdxSetBancosTransferencias @Opcion='02',@NumeroC=0,@NumeroD=%1,@Fecha='").arg(number) + today()
                               + "',@IdBancoCuentaO=1,@IdBancoCuentaD=5,@Valor=1000,@Tasa=0.12820513,@Factor=7.8,@Total=128.21,@IdUsuario='demo',"
                                 "@NombreChequeCuenta='Distribuidora La Ceiba, S.A.',@Observaciones='Traslado de fondos a dolares',@Deposito='A'"}));
    // the draw was undone: the range stands where it stood, the number neither used nor handed back
    EXPECT_EQ(nextOfRange(), number);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE IdCorrelativo = 1 AND Numero = %1").arg(number)).toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosCorrelativosDevueltos WHERE IdCorrelativo = 1").toInt(), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->NombreChequeCuenta->text(), "Distribuidora La Ceiba, S.A.");
    EXPECT_FALSE(QFile::exists(dir.filePath("no.pdf")));
    // the number goes out again
    EXPECT_EQ(db("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1").first(u"Corre").toLongLong(), number);

    // a typed number is not the range's to take back
    messages.clear();
    type(w->NumeroD, "1500");
    messages.files.push_back(dir.filePath("no.pdf"));
    grabar();
    EXPECT_EQ(messages.shown.size(), 1u);
    for (const QString& c : takeCommands())
        EXPECT_FALSE(c.startsWith("Exec cdxGetBancosCatalogo")) << c.toStdString();

    // no file chosen for the PDF: nothing is sent
    messages.clear();
    grabar();
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Transfers, ASavedCheckThatCouldNotBePrintedIsToldAndTheTransferStays)
{
    const struct {
        const char* setup;
        const char* pdf;
        const char* reason;
    } cases[] = {
        {"UPDATE BancosCorrelativos SET IdFormato = 14 WHERE IdTabla = 1", "cheque.pdf",
         "el correlativo no tiene uno de los seis formatos fijos de cheque (tiene el formato 14)."},
        {"UPDATE BancosCorrelativos SET IdFormato = 1 WHERE IdTabla = 1", "/no/such/folder/cheque.pdf", "No se pudo escribir el archivo PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdf);
        sql(c.setup);
        open();
        fillCheck(QString::fromLatin1(c.pdf).startsWith('/') ? QString::fromLatin1(c.pdf) : dir.filePath(c.pdf));
        const qint64 number = nextOfRange();
        messages.clear();
        grabar();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("La transferencia quedó grabada, pero el cheque No. %1 no se imprimió: ").arg(number) + c.reason))
            << messages.last().toStdString();
        EXPECT_EQ(messages.shown[0].title, "Error");
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        EXPECT_EQ(value(QStringLiteral("SELECT Estado FROM BancosMovimientos WHERE IdTipoTransaccion = 2 AND Numero = %1").arg(number)), "R");
    }
}

// The focus starts on the first number and Tab follows the fields as they stand; the total, which
// nobody types, is left out.
TEST_F(Transfers, TabFollowsTheFields)
{
    settle();
    EXPECT_EQ(QApplication::focusWidget(), w->NumeroD);
    EXPECT_EQ(tabWalk(w, 16), QStringList({"NumeroD", "NumeroC", "Fecha", "chkDeposito", "IdBancoCuentaO", "IdBancoCuentaD", "Valor", "Tasa",
                                           "Factor", "chkCheque", "NombreChequeCuenta", "Correlativo", "Descripcion", "prnCheques", "btActualizar",
                                           "btRegresar"}));
}
