// The movement editor: the header by kind and currency, the bank value, "Grabar", and the journal
// lines with their sums, keys and hand-overs to the journal line editor.
#include "helpers.h"

#include "widgets/auditblock.h"
#include "base/session.h"
#include "base/values.h"
#include "lookups/accountcodefield.h"
#include "lookups/zPartidasDet.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

class MovementEditor : public MovementTest {
protected:
    zPartidasDet* lineEditor() { return static_cast<zPartidasDet*>(findWindow("zPartidasDet")); }
    void key(frmMov_BancosTranData* e, int row, int k)
    {
        e->vsData->setFocus();
        e->vsData->setCurrentRow(row);
        settle();
        QTest::keyClick(e->vsData, Qt::Key(k));
        settle();
    }
};

TEST_F(MovementEditor, LoadsTheMovementAndTypesTheAmountsOfItsKind)
{
    const struct {
        int type, account;
        const char* currency;
        bool breakdownTyped, rateTyped;
        const char* tasa;
        const char* tasaConta;
    } cases[] = {
        {DEP, GTQ_ACCOUNT, "GTQ", true, false, "1.00000000", "1"},
        {CHQ, GTQ_ACCOUNT, "GTQ", false, false, "1.00000000", "1"},
        {DEP, GTQ_ACCOUNT, "USD", true, true, "0.00000000", "0"}, // the account in the base currency books at the rate
        {CHQ, USD_ACCOUNT, "USD", false, false, "1.00000000", nullptr}, // as the server has it
    };
    int number = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.account << " " << c.currency);
        const qint64 id = create(c.type, c.account, c.currency, ++number);
        auto* e = openEditor(id);
        EXPECT_EQ(e->windowTitle(), "Movimientos Bancarios");
        EXPECT_EQ(e->Numero->text(), QString::number(number));
        EXPECT_EQ(e->Fecha->text(), "05-mar-2025");
        EXPECT_EQ(e->IdMoneda->tag(), c.currency);
        EXPECT_EQ(e->IdBancoCuenta->tag(), QString::number(c.account));
        EXPECT_TRUE(e->IdBancoCuenta->text().endsWith(c.account == GTQ_ACCOUNT ? " GTQ" : " USD"));
        EXPECT_EQ(e->movementKind, c.type == DEP ? "C" : "D");
        for (QLineEdit* f : {e->vEfectivo, e->vChequesPropios, e->vChequesOtrosLocal, e->vChequesOtrosExt})
            EXPECT_EQ(f->isReadOnly(), !c.breakdownTyped) << f->objectName().toStdString();
        EXPECT_EQ(e->Valor->isReadOnly(), c.breakdownTyped);
        EXPECT_TRUE(e->ValorBanco->isReadOnly());
        EXPECT_EQ(e->Tasa->isReadOnly(), !c.rateTyped);
        EXPECT_EQ(e->Tasa->text(), c.tasa);
        const QString held = sql(QString("SELECT TasaConta FROM BancosMovimientos WHERE IdTabla=%1").arg(id)).rows[0][0].toString();
        EXPECT_EQ(e->TasaConta->text(), c.tasaConta ? QString(c.tasaConta) : held);
        EXPECT_EQ(e->vEfectivo->text(), "0.00");
        EXPECT_EQ(e->audit->IdUsuarioCrea->text(), "demo");
        EXPECT_EQ(e->vsData->dataRows(), 0); // no lines yet: no blank row, no totals row
        e->close();
        settle();
    }
}

TEST_F(MovementEditor, FocusStartsOnTheFirstTypedFieldAndTabFollowsTheFields)
{
    sql("DELETE FROM MenuPermisos WHERE IdMenu = 'BX02'");
    auto* e = openEditor(create(DEP, GTQ_ACCOUNT, "USD", 5101));
    EXPECT_EQ(QApplication::focusWidget(), e->TipoConcilia);
    EXPECT_EQ(tabWalk(e, 14), QStringList({"TipoConcilia", "Tasa", "TasaConta", "vEfectivo", "vChequesPropios", "vChequesOtrosLocal",
                                           "vChequesOtrosExt", "Observaciones", "vsData", "btActualizar", "btRegresar", "TipoConcilia",
                                           "Tasa", "TasaConta"}));
}

TEST_F(MovementEditor, ACreditSumsItsBreakdownAndConvertsItAtTheRate)
{
    auto* e = openEditor(create(DEP, GTQ_ACCOUNT, "GTQ", 5201));
    typeAndLeave(e->vEfectivo, "100", e->vChequesPropios);
    typeAndLeave(e->vChequesPropios, "50", e->vChequesOtrosLocal);
    EXPECT_EQ(e->Valor->text(), "150.00");
    EXPECT_EQ(e->ValorBanco->text(), "150.00");
    EXPECT_EQ(e->vChequesPropios->text(), "50.00");
    EXPECT_TRUE(messages.shown.empty());

    // a deposit in dollars on an account in quetzales: leaving the rate without one asks for it
    auto* usd = openEditor(create(DEP, GTQ_ACCOUNT, "USD", 5202));
    EXPECT_EQ(QApplication::focusWidget(), usd->Tasa);
    leave(usd->Tasa, usd->vEfectivo);
    EXPECT_EQ(messages.texts(), QStringList({"Debe ingresar una tasa de cambio"}));
    EXPECT_EQ(QApplication::focusWidget(), usd->Tasa);
    usd->close();
    messages.clear();
    // an amount typed before the rate: the sum goes on, the message shows, the focus goes to the rate
    sql("DELETE FROM MenuPermisos WHERE IdMenu = 'BX02'"); // the focus starts on the reconciliation type
    usd = openEditor(create(DEP, GTQ_ACCOUNT, "USD", 5203));
    EXPECT_EQ(QApplication::focusWidget(), usd->TipoConcilia);
    typeAndLeave(usd->vEfectivo, "1000", usd->vChequesPropios);
    EXPECT_EQ(messages.texts(), QStringList({"Debe ingresar una tasa de cambio"}));
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(QApplication::focusWidget(), usd->Tasa);
    EXPECT_EQ(messages.shown.size(), 1u); // the field the focus passed through checked nothing
    EXPECT_EQ(usd->Valor->text(), "1,000.00");
    EXPECT_EQ(usd->ValorBanco->text(), "0.00");
    messages.clear();
    typeAndLeave(usd->Tasa, "7.8", usd->vChequesOtrosExt);
    EXPECT_EQ(usd->Tasa->text(), "7.80000000");
    EXPECT_EQ(usd->ValorBanco->text(), "7,800.00");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MovementEditor, ADebitWithoutItsRateKeepsTheBankValueAndAsksForTheRate)
{
    // a check in dollars on a dollar account has its rate; take it away as a foreign-currency debit would be
    const qint64 id = create(4, GTQ_ACCOUNT, "USD", 5301); // a debit note in dollars on the quetzal account
    auto* e = openEditor(id);
    ASSERT_EQ(e->movementKind, "D");
    typeAndLeave(e->Valor, "250", e->Observaciones);
    EXPECT_EQ(e->Valor->text(), "250.00");
    EXPECT_EQ(messages.texts(), QStringList({"Debe ingresar una tasa de cambio"}));
    EXPECT_EQ(QApplication::focusWidget(), e->Tasa);
    EXPECT_EQ(e->ValorBanco->text(), "0.00");
}

TEST_F(MovementEditor, GrabarChecksThenSavesTheHeader)
{
    struct Row {
        int type, account;
        const char* currency;
        const char* cash;      // a credit's cash
        const char* value;     // a debit's value
        const char* tasa;      // "" = as loaded
        const char* tasaConta; // "" = as loaded
        const char* message;   // "" = saved; "*" = the server's refusal
        const char* sent;      // the header save, %1 the movement's id
    };
    const std::vector<Row> rows = {
        // the missing rate stops "Grabar": the bank value would be a stale one
        {4, GTQ_ACCOUNT, "USD", "", "250", "", "", "Debe ingresar una tasa de cambio", ""},
        {DEP, GTQ_ACCOUNT, "GTQ", "", "", "", "", "El valor no puede ser cero", ""},
        {DEP, GTQ_ACCOUNT, "USD", "100", "", "7.8", "", "",
         "Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=100,@vChequePropio=0,@vChequeOtrosLocal=0,"
         "@vChequeOtrosExt=0,@Valor=100,@Total=780,@Tasa=7.8,@TasaConta=7.8,@ValorLocal=780,@IdUsuario='demo',"
         "@Observaciones='Depósito de O''Brien',@Tipo='C',@TipoConcilia=2"},
        {CHQ, GTQ_ACCOUNT, "GTQ", "", "1234.5", "", "", "",
         "Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=0,@vChequePropio=0,@vChequeOtrosLocal=0,"
         "@vChequeOtrosExt=0,@Valor=1234.5,@Total=1234.5,@Tasa=1,@TasaConta=1,@ValorLocal=1234.5,@IdUsuario='demo',"
         "@Observaciones='Depósito de O''Brien',@Tipo='D',@TipoConcilia=2"},
        {CHQ, USD_ACCOUNT, "USD", "", "100", "", "0", "*", ""},
    };
    int number = 5400;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << number - 5400);
        const qint64 id = create(r.type, r.account, r.currency, ++number);
        auto* e = openEditor(id);
        if (*r.tasa)
            typeAndLeave(e->Tasa, r.tasa, e->Observaciones);
        if (*r.cash)
            typeAndLeave(e->vEfectivo, r.cash, e->Observaciones);
        if (*r.value)
            typeAndLeave(e->Valor, r.value, e->Observaciones);
        if (*r.tasaConta)
            typeAndLeave(e->TasaConta, r.tasaConta, e->Observaciones);
        e->Observaciones->setPlainText(QString::fromUtf8("Depósito de O'Brien"));
        messages.clear();
        takeCommands();
        clickSave(e);
        const QStringList sent = sentTo(takeCommands(), "Exec cdxSetBancosMovimientos");
        if (QString(r.message) == "*") {
            ASSERT_EQ(sent.size(), 1);
            const QString refusal = status(sent[0]);
            EXPECT_FALSE(refusal.isEmpty());
            EXPECT_EQ(messages.texts(), QStringList({refusal}));
            EXPECT_FALSE(e->savedFlag);
        } else if (*r.message) {
            EXPECT_EQ(messages.texts(), QStringList({r.message}));
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_FALSE(e->savedFlag);
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
            EXPECT_EQ(sent, QStringList({QString::fromUtf8(r.sent).arg(id)}));
            EXPECT_TRUE(e->savedFlag);
            // saved: the lines are read again, the bank's own line among them
            EXPECT_EQ(e->vsData->dataRows(), 3);
        }
        EXPECT_TRUE(e->isVisible());
        e->close();
        settle();
    }
}

// "BX02" holders record accounts receivable only: the list shows it and cannot change.
TEST_F(MovementEditor, ReconciliationTypeFollowsTheBX02Right)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", 5501);
    saveHeader(id, "C", 10, 1, 1);
    auto* holder = openEditor(id);
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxPermisos"), QStringList({"Exec cdxPermisos @USUARIO='demo', @IDMENU='BX02', @Especial=''"}));
    EXPECT_EQ(holder->TipoConcilia->shownText(), "Cuenta por Cobrar");
    EXPECT_EQ(holder->TipoConcilia->tag(), "2");
    EXPECT_FALSE(holder->TipoConcilia->isEnabled());
    clickSave(holder);
    EXPECT_EQ(sql(QString("SELECT TipoConcilia FROM BancosMovimientos WHERE IdTabla=%1").arg(id)).rows[0][0].toInt(), 2);
    holder->close();

    sql("DELETE FROM MenuPermisos WHERE IdMenu = 'BX02'");
    auto* other = openEditor(id); // stored with 2: shown so
    EXPECT_EQ(other->TipoConcilia->shownText(), "Cuenta por Cobrar");
    EXPECT_TRUE(other->TipoConcilia->isEnabled());
    other->close();
    sql(QString("UPDATE BancosMovimientos SET TipoConcilia = 1 WHERE IdTabla=%1").arg(id));
    auto* plain = openEditor(id);
    EXPECT_EQ(plain->TipoConcilia->shownText(), "Estandar");
    EXPECT_EQ(plain->TipoConcilia->tag(), "1");
    pick(plain->TipoConcilia, "2");
    EXPECT_EQ(plain->TipoConcilia->tag(), "2");
}

TEST_F(MovementEditor, JournalLinesWithTheirSumsInTheAccountingCurrency)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "USD", 5601);
    saveHeader(id, "C", 150, 7.8, 7.8);
    addLine(id, "4101001", 0, 100, "01", "200");
    addLine(id, "5101002", 0, 50, "01", "100", "A2");
    auto* e = openEditor(id);
    DataGrid* g = e->vsData;
    ASSERT_EQ(g->dataRows(), 5);
    for (int c = 1; c <= 7; ++c)
        EXPECT_TRUE(g->isColumnHidden(c)) << c;
    EXPECT_EQ(row(g, 1, 8, 13), QStringList({"1-1-01-002", "Banco Industrial del Norte - Monetaria Q", "", "150.00", "1,170.00", "0.00"}));
    EXPECT_EQ(row(g, 2, 2, 13), QStringList({"01", "Oficinas Centrales", "200", "Ventas", "", "", "4-1-01-001", "Ventas Locales",
                                              "Oficinas Centrales / Ventas", "100.00", "0.00", "780.00"}));
    EXPECT_EQ(row(g, 3, 6, 7), QStringList({"A2", QString::fromUtf8("Tesorería")}));
    EXPECT_EQ(g->text(4, 1), "0");
    EXPECT_EQ(row(g, 4, 8, 13), QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(g->text(5, 1), "0");
    EXPECT_EQ(row(g, 5, 9, 13), QStringList({"Sumas..: ", "", "", "1,170.00", "1,170.00"}));
    EXPECT_TRUE(g->rowBold(5));
    EXPECT_FALSE(g->rowBold(2));
    for (int c : {11, 12, 13})
        EXPECT_EQ(g->model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(MovementEditor, EnterOpensALineInTheTransactionsCurrency)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "USD", 5701);
    saveHeader(id, "C", 100, 7.8, 7.8);
    const qint64 line = addLine(id, "5101002", 0, 100, "01", "100", "A2");
    auto* e = openEditor(id);
    // the blank row and the totals row open nothing
    for (int r : {3, 4}) {
        key(e, r, Qt::Key_Return);
        EXPECT_EQ(lineEditor(), nullptr) << r;
    }
    takeCommands();
    key(e, 2, Qt::Key_Return);
    zPartidasDet* z = lineEditor();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Haber->text(), "100.00"); // 780.00 in the grid ÷ 7.8
    EXPECT_EQ(z->Debe->text(), "0.00");
    EXPECT_EQ(z->IdCuenta->text(), "5-1-01-002");
    EXPECT_EQ(z->Cuenta->text(), "Sueldos y Salarios");
    EXPECT_EQ(z->fSql->text(), QString("Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='04'").arg(line));
    EXPECT_EQ(appContext().returnWindow2, e);
    EXPECT_FALSE(e->isEnabled());
    // the caller's branch, cost centre and section stay, although their lists are filled after
    EXPECT_EQ(QStringList({z->IdSucursal->tag(), z->IdCentroCosto->tag(), z->IdSeccion->tag()}), QStringList({"01", "100", "A2"}));
    EXPECT_EQ(QStringList({z->IdSucursal->shownText(), z->IdCentroCosto->shownText(), z->IdSeccion->shownText()}),
              QStringList({"Oficinas Centrales", QString::fromUtf8("Administración"), QString::fromUtf8("Tesorería")}));
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetContaSucursales @Opcion='03'",
                                           "Exec cdxGetContaCentroCosto @Opcion='03', @IdSucursal='01'",
                                           "Exec cdxGetContaSecciones @Opcion = '03', @IdSucursal='01', @IdCentroCosto='100'"}));

    // changed to 120: saved in the transaction's currency, the editor reloads and is back
    typeAndLeave(z->Haber, "120", z->Debe);
    takeCommands();
    clickSave(z);
    EXPECT_EQ(takeCommands(), QStringList({QString("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='5101002'"),
                                           QString("Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='04',@IdCuenta='5101002',"
                                                   "@IdSucursal='01',@IdCentroCosto='100',@IdSeccion='A2',@Debe=0,@Haber=120")
                                               .arg(line),
                                           QString("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=%1").arg(id)}));
    EXPECT_EQ(lineEditor(), nullptr);
    EXPECT_TRUE(e->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), e->vsData); // back where Enter was pressed
    EXPECT_EQ(e->vsData->text(2, 13), "936.00");
}

// A movement whose accounting rate is 0 cannot have its lines converted back: it says so.
TEST_F(MovementEditor, AZeroAccountingRateNeverDivides)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "USD", 5801);
    saveHeader(id, "C", 100, 7.8, 7.8);
    addLine(id, "4101002", 0, 100);
    sql(QString("UPDATE BancosMovimientos SET TasaConta = 0 WHERE IdTabla=%1").arg(id));
    auto* e = openEditor(id);
    key(e, 2, Qt::Key_Return);
    EXPECT_EQ(lineEditor(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().startsWith("La tasa contable del movimiento es cero")) << messages.last().toStdString();
    EXPECT_TRUE(e->isEnabled());
}

// At an accounting rate below 1 the grid's amount divided back by the rate lands a cent or more
// away: the line opens with the amount it was kept with, to the ten-thousandth, and saving it
// unchanged changes nothing.
TEST_F(MovementEditor, ALineReopenedAtARateBelowOneSavesUnchangedAndTheEntryApplies)
{
    const struct {
        double amount;
        const char* shown;
        const char* sent;
        qint64 stored;
    } cases[] = {{123.45, "123.45", "123.45", 1234500}, {12.3456, "12.3456", "12.3456", 123456}, {1000, "1,000.00", "1000", 10000000}};
    int number = 5810;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const qint64 id = create(DEP, GTQ_ACCOUNT, "USD", ++number);
        saveHeader(id, "C", c.amount, 0.39, 0.39);
        const qint64 line = addLine(id, "4101002", 0, c.amount);
        auto* e = openEditor(id);
        ASSERT_EQ(e->vsData->dataRows(), 4);
        key(e, 2, Qt::Key_Return);
        zPartidasDet* z = lineEditor();
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->Haber->text(), c.shown);
        EXPECT_EQ(z->Debe->text(), "0.00");
        // passing through the amount rewrites it as it was
        z->Haber->setFocus();
        settle();
        z->Debe->setFocus();
        settle();
        EXPECT_EQ(z->Haber->text(), c.shown);
        takeCommands();
        clickSave(z);
        EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosMovimientos"),
                  QStringList({QString("Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='04',@IdCuenta='4101002',@IdSucursal='',"
                                       "@IdCentroCosto='',@IdSeccion='',@Debe=0,@Haber=%2")
                                   .arg(line)
                                   .arg(c.sent)}));
        EXPECT_EQ(sql(QString("SELECT Debe, Haber FROM BancosMovimientosDiario WHERE IdTabla=%1").arg(line)).rows[0],
                  QVariantList({0, c.stored}));
        // the bank's own line on the debit side opens the same way
        key(e, 1, Qt::Key_Return);
        z = lineEditor();
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->Debe->text(), c.shown);
        EXPECT_EQ(z->Haber->text(), "0.00");
        z->close();
        settle();
        EXPECT_EQ(status(QString("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1,@IdUsuario='demo'").arg(id)), "");
        EXPECT_TRUE(messages.shown.empty()) << messages.texts().join("|").toStdString();
        e->close();
        settle();
    }
}

// Four breakdown fields at 13 digits and 2 decimals add up to more than an amount takes: the sum
// is refused on the screen, and what the screen shows is always what is sent.
TEST_F(MovementEditor, ABreakdownBeyondWhatAnAmountTakesIsRefusedOnTheScreen)
{
    const struct {
        const char* fields[4];
        const char* valor; // the value shown afterwards, and sent when saved
        bool refused;
    } cases[] = {
        {{"9999999999999.99", "0", "0", "0"}, "9,999,999,999,999.99", false},
        {{"5000000000000", "4999999999999.99", "0", "0"}, "9,999,999,999,999.99", false},
        {{"5000000000000", "5000000000000", "0", "0"}, "9,999,999,999,999.99", true},
        {{"9999999999999.99", "9999999999999.99", "9999999999999.99", "9999999999999.99"}, "9,999,999,999,999.99", true},
        {{"0.01", "0.02", "0.03", "0.04"}, "0.10", false},
    };
    int number = 5820;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields[1]);
        const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", ++number);
        auto* e = openEditor(id);
        messages.clear();
        QLineEdit* f[] = {e->vEfectivo, e->vChequesPropios, e->vChequesOtrosLocal, e->vChequesOtrosExt};
        int refusedAt = -1;
        for (int i = 0; i < 4 && refusedAt < 0; ++i) {
            typeAndLeave(f[i], c.fields[i], i < 3 ? static_cast<QWidget*>(f[i + 1]) : e->Observaciones);
            if (!messages.shown.empty())
                refusedAt = i;
        }
        if (c.refused) {
            EXPECT_EQ(messages.texts().value(0), QString::fromUtf8("El valor de la transacción no puede pasar de 9,999,999,999,999.99"));
            EXPECT_EQ(messages.shown[0].title, "Error");
            ASSERT_GE(refusedAt, 0);
            EXPECT_EQ(QApplication::focusWidget(), f[refusedAt]) << refusedAt;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.texts().join("|").toStdString();
        }
        // "Grabar" sends what the fields show, or refuses with the same words
        messages.clear();
        takeCommands();
        clickSave(e);
        const QStringList saves = sentTo(takeCommands(), "Exec cdxSetBancosMovimientos @Opcion='02'");
        if (c.refused) {
            EXPECT_TRUE(saves.isEmpty());
            EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("El valor de la transacción no puede pasar de 9,999,999,999,999.99")}));
        } else {
            ASSERT_EQ(saves.size(), 1);
            EXPECT_EQ(e->Valor->text(), c.valor);
            EXPECT_TRUE(saves[0].contains(",@Valor=" + sqlNumber(toNumber(QString::fromLatin1(c.valor))) + ",")) << saves[0].toStdString();
            // kept to the cent as shown: the shown digits without their commas and point are the cents
            const qint64 cents = QString(c.valor).remove(',').remove('.').toLongLong();
            EXPECT_EQ(sql(QString("SELECT Valor FROM BancosMovimientos WHERE IdTabla=%1").arg(id)).rows[0][0].toLongLong(), cents * 100);
        }
        e->close();
        settle();
    }
}

// A debit's value at the limit converted at a rate passes what the bank value takes: refused.
TEST_F(MovementEditor, ABankValueBeyondWhatAnAmountTakesIsRefused)
{
    const qint64 id = create(4, GTQ_ACCOUNT, "USD", 5831); // a debit note in dollars on the quetzal account
    auto* e = openEditor(id);
    typeAndLeave(e->Tasa, "7.8", e->Valor);
    typeAndLeave(e->Valor, "9999999999999.99", e->Observaciones);
    EXPECT_TRUE(e->ValorBanco->text().startsWith("77,999,999,999,999.9")) << e->ValorBanco->text().toStdString();
    messages.clear();
    takeCommands();
    clickSave(e);
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxSetBancosMovimientos @Opcion='02'").isEmpty());
    EXPECT_EQ(messages.texts(), QStringList({"El valor en banco no puede pasar de 9,999,999,999,999.99"}));
}

TEST_F(MovementEditor, DeleteRemovesALineThenSavesAndReloads)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", 5901);
    saveHeader(id, "C", 300, 1, 1);
    const qint64 line = addLine(id, "4101002", 0, 300);
    auto* e = openEditor(id);
    ASSERT_EQ(e->vsData->dataRows(), 4);
    // the blank row and the totals row are no lines: nothing is sent
    for (int r : {3, 4}) {
        takeCommands();
        key(e, r, Qt::Key_Delete);
        EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxSetBancosMovimientos").isEmpty()) << r;
    }
    // the bank's own line: the server's refusal, unchanged, and nothing more
    key(e, 1, Qt::Key_Delete);
    const QString refusal = status(QString("Exec cdxSetBancosMovimientos @Opcion='06', @IdTabla=%1").arg(e->vsData->text(1, 1)));
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList({refusal}));
    messages.clear();
    takeCommands();
    key(e, 2, Qt::Key_Delete);
    const QStringList sent = takeCommands();
    ASSERT_GE(sent.size(), 4);
    EXPECT_EQ(sent[0], QString("Exec cdxSetBancosMovimientos @Opcion='06', @IdTabla=%1").arg(line));
    EXPECT_TRUE(sent[1].startsWith(QString("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,").arg(id)));
    // the lines after the save, the audit block the save changed, the lines after the delete
    EXPECT_EQ(sentTo(sent, "Exec cdxGetBancosMovimientos"),
              QStringList({QString("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=%1").arg(id),
                           QString("Exec cdxGetBancosMovimientos @Opcion='02',@IdTabla=%1").arg(id),
                           QString("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=%1").arg(id)}));
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_EQ(e->vsData->dataRows(), 3); // the bank's line, the blank row, the sums
}

TEST_F(MovementEditor, InsertSavesTheHeaderFirstThenOpensAnEmptyLine)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", 6001);
    auto* e = openEditor(id);
    // a header the rules refuse: no line editor
    key(e, 0, Qt::Key_Insert);
    EXPECT_EQ(messages.texts(), QStringList({"El valor no puede ser cero"}));
    EXPECT_EQ(lineEditor(), nullptr);
    messages.clear();

    typeAndLeave(e->vEfectivo, "500", e->vChequesPropios);
    takeCommands();
    key(e, 0, Qt::Key_Insert);
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxSetBancosMovimientos").size(), 1);
    zPartidasDet* z = lineEditor();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->fSql->text(), QString("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1").arg(id));
    EXPECT_EQ(z->IdCuenta->code(), "");
    EXPECT_EQ(z->Debe->text(), "");
    EXPECT_EQ(z->IdSucursal->tag(), "");
    EXPECT_FALSE(e->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), z->IdCuenta);

    // a line picked through the lookup with branch, cost centre and section completes the entry
    QTest::keyClick(z->IdCuenta, Qt::Key_F1);
    settle();
    auto* lookup = findWindow("zCuentasConta");
    ASSERT_NE(lookup, nullptr);
    auto* grid = child<DataGrid>(lookup, "vsData");
    int r = 1;
    while (r <= grid->dataRows() && grid->text(r, 1) != "4-1-01-001")
        ++r;
    ASSERT_LE(r, grid->dataRows());
    grid->setCurrentRow(r);
    emit grid->rowActivated(r);
    settle();
    EXPECT_EQ(z->Cuenta->text(), "Ventas Locales");
    pick(z->IdSucursal, "01");
    pick(z->IdCentroCosto, "200");
    pick(z->IdSeccion, "V1");
    typeAndLeave(z->Haber, "500", z->Debe);
    messages.clear();
    clickSave(z);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_EQ(lineEditor(), nullptr);
    EXPECT_TRUE(e->isEnabled());
    ASSERT_EQ(e->vsData->dataRows(), 4);
    EXPECT_EQ(row(e->vsData, 4, 12, 13), QStringList({"500.00", "500.00"}));
    EXPECT_EQ(status(QString("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1,@IdUsuario='demo'").arg(id)), "");
}

// A company whose settings hold no account-code format still sees and changes its journal lines:
// codes show and are sent as they are, in the grid, the line editor and the lookup.
TEST_F(MovementEditor, ACompanyWithoutAnAccountFormatKeepsItsLines)
{
    sql("UPDATE SYSDATA SET ContaFormatoCuentas = NULL");
    loadCompanySettings();
    ASSERT_EQ(appContext().accountMask, "");
    const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", 6101);
    saveHeader(id, "C", 300, 1, 1);
    const qint64 line = addLine(id, "5101002", 0, 300, "01", "100", "A2");
    auto* e = openEditor(id);
    EXPECT_EQ(e->vsData->text(1, 8), "1101002");
    EXPECT_EQ(e->vsData->text(2, 8), "5101002");

    // a line opened for a change shows its code and saves it unchanged
    key(e, 2, Qt::Key_Return);
    zPartidasDet* z = lineEditor();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->IdCuenta->text(), "5101002");
    typeAndLeave(z->Haber, "250", z->Debe);
    messages.clear();
    takeCommands();
    clickSave(z);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_EQ(takeCommands().mid(0, 2), QStringList({QString("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='5101002'"),
                                                     QString("Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='04',@IdCuenta='5101002',"
                                                             "@IdSucursal='01',@IdCentroCosto='100',@IdSeccion='A2',@Debe=0,@Haber=250")
                                                         .arg(line)}));
    EXPECT_EQ(lineEditor(), nullptr);

    // a new line: the lookup lists plain codes, and the one picked is sent as it is
    key(e, 0, Qt::Key_Insert);
    z = lineEditor();
    ASSERT_NE(z, nullptr);
    QTest::keyClick(z->IdCuenta, Qt::Key_F1);
    settle();
    auto* lookup = findWindow("zCuentasConta");
    ASSERT_NE(lookup, nullptr);
    auto* grid = child<DataGrid>(lookup, "vsData");
    int r = 1;
    while (r <= grid->dataRows() && grid->text(r, 1) != "4101002")
        ++r;
    ASSERT_LE(r, grid->dataRows());
    grid->setCurrentRow(r);
    emit grid->rowActivated(r);
    settle();
    EXPECT_EQ(z->IdCuenta->text(), "4101002");
    EXPECT_FALSE(z->Cuenta->text().isEmpty());
    typeAndLeave(z->Debe, "50", z->Haber);
    messages.clear();
    takeCommands();
    clickSave(z);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const QStringList saved = sentTo(takeCommands(), QString("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1").arg(id));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].contains(",@IdCuenta='4101002',")) << saved[0].toStdString();
    EXPECT_EQ(lineEditor(), nullptr);
    EXPECT_EQ(sql(QString("SELECT COUNT(*) FROM BancosMovimientosDiario WHERE IdMovimiento = %1 AND IdCuenta = '4101002'").arg(id)).rows[0][0].toInt(),
              1);
}

// The remarks box shows its 500 characters whole: no scrolling to read them.
TEST_F(MovementEditor, TheRemarksBoxShowsItsFiveHundredCharacters)
{
    auto* e = openEditor(create(DEP, GTQ_ACCOUNT, "GTQ", 5301));
    QString remarks;
    while (remarks.size() < 500)
        remarks += QString::fromUtf8("Depósito de la cobranza semanal, ruta Mazatenango y Retalhuleu; ");
    remarks.truncate(500);
    e->Observaciones->setPlainText(remarks);
    settle();
    EXPECT_EQ(e->Observaciones->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(e->Observaciones->horizontalScrollBar()->maximum(), 0);
}

// Only a pending movement changes: an applied or void one opens with its state shown, every field
// locked, no "Grabar", and the journal keys sending nothing.
TEST_F(MovementEditor, AnAppliedOrVoidMovementOpensToBeRead)
{
    const struct {
        const char* after; // what is done to the movement before it opens
        const char* state;
        bool readOnly;
    } cases[] = {
        {"", "Pendiente", false},
        {"Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla={id},@IdUsuario='demo'", "Aplicado", true},
        {"Exec cdxSetBancosMovimientos @Opcion='10', @IdBancoCuenta=1,@IdTipoTransaccion=1,@Numero={number},@IdUsuario='demo'", "Anulado", true},
    };
    int number = 6300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", ++number);
        saveHeader(id, "C", 300, 1, 1);
        const qint64 line = addLine(id, "4101002", 0, 300);
        if (*c.after)
            ASSERT_EQ(status(QString::fromUtf8(c.after).replace("{id}", QString::number(id)).replace("{number}", QString::number(number))), "");
        auto* e = openEditor(id);
        EXPECT_EQ(e->Estado->text(), c.state);
        EXPECT_EQ(e->readOnly(), c.readOnly);
        for (QLineEdit* f : e->findChildren<QLineEdit*>())
            if (f->window() == e && f->objectName() != "ValorBanco" && !f->objectName().isEmpty())
                EXPECT_EQ(f->isReadOnly(), c.readOnly || (f == e->Valor || f == e->Tasa)) << f->objectName().toStdString();
        EXPECT_EQ(e->Observaciones->isReadOnly(), c.readOnly);
        EXPECT_EQ(e->btActualizar->isVisibleTo(e), !c.readOnly);
        EXPECT_EQ(e->btActualizar->isEnabled(), !c.readOnly);
        bool keysNoteShown = false;
        for (QLabel* l : e->findChildren<QLabel*>())
            keysNoteShown |= l->text().startsWith("[Ins]") && l->isVisibleTo(e);
        EXPECT_EQ(keysNoteShown, !c.readOnly);
        if (c.readOnly) {
            EXPECT_FALSE(e->TipoConcilia->isEnabled());
            ASSERT_EQ(e->vsData->dataRows(), 4);
            takeCommands();
            key(e, 2, Qt::Key_Return);
            key(e, 2, Qt::Key_Insert);
            key(e, 2, Qt::Key_Delete);
            EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxSetBancosMovimientos").isEmpty());
            EXPECT_EQ(lineEditor(), nullptr);
            EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
            EXPECT_EQ(sql(QString("SELECT COUNT(*) FROM BancosMovimientosDiario WHERE IdTabla=%1").arg(line)).rows[0][0].toLongLong(), 1);
        }
        e->close();
        settle();
    }
}

// A movement in dollars on a quetzal account created on a day with a recorded rate starts at it:
// the editor shows it and converts at it as at a typed rate.
TEST_F(MovementEditor, ANewForeignMovementStartsAtTheDaysRate)
{
    sql("INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Estado) VALUES (90001, 'USD', '2025-03-05', 7.8, 'demo', 'Activa')");
    sql("DELETE FROM MenuPermisos WHERE IdMenu = 'BX02'");
    auto* e = openEditor(create(DEP, GTQ_ACCOUNT, "USD", 6401));
    EXPECT_EQ(e->Tasa->text(), "7.80000000");
    EXPECT_EQ(e->TasaConta->text(), "7.8");
    EXPECT_FALSE(e->Tasa->isReadOnly()); // still the clerk's to change
    typeAndLeave(e->vEfectivo, "100", e->vChequesPropios);
    EXPECT_EQ(e->Valor->text(), "100.00");
    EXPECT_EQ(e->ValorBanco->text(), "780.00");
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
}

// Two workstations on one movement: the editor saves with the version it read and keeps the one each
// save gives back (the header before an Insert, then the line, never refuse each other). A save over
// another workstation's change is refused naming who made it; the editor offers to read it again,
// and then shows what is stored. The journal-line editor saves with its movement's version.
TEST_F(MovementEditor, ASaveOverAnotherWorkstationsChangeOffersToReadItAgain)
{
    const qint64 id = create(DEP, GTQ_ACCOUNT, "GTQ", 5311);
    saveHeader(id, "C", 300, 1, 1);
    addLine(id, "4101002", 0, 300);
    auto* e = openEditor(id);
    const auto versionNow = [&] {
        return sql(QString("SELECT Version FROM BancosMovimientos WHERE IdTabla=%1").arg(id)).rows[0][0].toLongLong();
    };
    const auto openSecondLine = [&] {
        e->vsData->setFocus();
        e->vsData->setCurrentRow(2);
        settle();
        QTest::keyClick(e->vsData, Qt::Key_Return);
        settle();
        return lineEditor();
    };
    const qint64 read = versionNow();
    EXPECT_EQ(e->version(), QString::number(read));

    // the header, then a line: each call sends what the one before gave back
    takeCommands();
    clickSave(e);
    zPartidasDet* z = openSecondLine();
    ASSERT_NE(z, nullptr);
    messages.clear();
    clickSave(z);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const QStringList sent = sentTo(takeCommandsAsSent(), "Exec cdxSetBancosMovimientos");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].endsWith(QString(",@Version=%1").arg(read))) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].endsWith(QString(",@Version=%1").arg(read + 1))) << sent[1].toStdString();
    EXPECT_EQ(versionNow(), read + 2);
    EXPECT_EQ(e->version(), QString::number(read + 2));

    // another workstation saves the header meanwhile
    ASSERT_EQ(status(QString("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=1200,@vChequePropio=0,"
                             "@vChequeOtrosLocal=0,@vChequeOtrosExt=0,@Valor=1200,@Total=1200,@Tasa=1,@TasaConta=1,@ValorLocal=0,"
                             "@IdUsuario='mlopez',@Observaciones='',@Tipo='C',@TipoConcilia=1")
                         .arg(id)),
              "");
    const QString when =
        sql(QString("SELECT FechaVersion FROM BancosMovimientos WHERE IdTabla=%1").arg(id)).rows[0][0].toDateTime().toString("dd/MM/yyyy HH:mm");
    typeAndLeave(e->vEfectivo, "1500", e->vChequesPropios);
    messages.answers.push_back(MsgAnswer::Yes);
    clickSave(e);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QString::fromUtf8("El movimiento fue modificado por mlopez el %1 después de que usted lo abrió.\n\n"
                                "Desea volver a leer los datos grabados?")
                  .arg(when));
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(e->savedFlag);
    EXPECT_EQ(e->vEfectivo->text(), "1,200.00"); // read again: what mlopez saved
    EXPECT_EQ(e->version(), QString::number(versionNow()));
    EXPECT_EQ(e->audit->IdUsuarioModifica->text(), "mlopez");
    EXPECT_EQ(sql(QString("SELECT Valor FROM BancosMovimientos WHERE IdTabla=%1").arg(id)).rows[0][0].toLongLong(), 12000000);

    // saved over what it now shows: the audit block follows the save
    messages.clear();
    typeAndLeave(e->vEfectivo, "1500", e->vChequesPropios);
    clickSave(e);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    EXPECT_TRUE(e->savedFlag);
    EXPECT_EQ(e->audit->IdUsuarioModifica->text(), "demo");

    // a line saved over another workstation's change: the movement is read again and the line editor closes
    ASSERT_EQ(status(QString("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=1500,@vChequePropio=0,"
                             "@vChequeOtrosLocal=0,@vChequeOtrosExt=0,@Valor=1500,@Total=1500,@Tasa=1,@TasaConta=1,@ValorLocal=0,"
                             "@IdUsuario='mlopez',@Observaciones='otra',@Tipo='C',@TipoConcilia=1")
                         .arg(id)),
              "");
    z = openSecondLine();
    ASSERT_NE(z, nullptr);
    messages.clear();
    messages.answers.push_back(MsgAnswer::Yes);
    clickSave(z);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("El movimiento fue modificado por mlopez")) << messages.shown[0].text.toStdString();
    settle();
    EXPECT_EQ(lineEditor(), nullptr);
    EXPECT_EQ(e->Observaciones->toPlainText(), "otra");
    EXPECT_EQ(e->version(), QString::number(versionNow()));
}
