// The number fields of the screens take no more digits than the company database holds and the
// number they are sent as carries: typed, the extra digits stop; pasted, a text with too many is
// refused whole. What a field shows is what is stored.
#include "helpers.h"

#include "catalogs/frmCat_BancosCuentasCorrelativosData.h"
#include "catalogs/frmCat_BancosCuentasData.h"
#include "catalogs/frmCat_TasaCambioAdd.h"
#include "lookups/accountcodefield.h"
#include "lookups/zPartidasDet.h"
#include "movements/frmMov_BancosTranNew.h"
#include "movements/frmMov_BancosTransferencias.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <functional>

class NumberFields : public MovementTest {};

TEST_F(NumberFields, EveryAmountRateAndNumberFieldStopsAtWhatItsValueHolds)
{
    // Two movements are created, one in USD and one in GTQ, so the two editors below have
    // movements to open.
    const QString credit = QString::number(create(DEP, GTQ_ACCOUNT, "USD", 6601));
    const QString debit = QString::number(create(CHQ, GTQ_ACCOUNT, "GTQ", 6602));
    using Open = std::function<Window*()>;
    const Open account = [] { return new frmCat_BancosCuentasData("BIN", EditMode::New); };
    const Open range = [] { return new frmCat_BancosCuentasCorrelativosData("1", EditMode::New); };
    const Open rate = [] { return new frmCat_TasaCambioAdd("USD", QString::fromUtf8("Dólares")); };
    const Open fresh = [] { return new frmMov_BancosTranNew; };
    const Open creditEditor = [&] { return new frmMov_BancosTranData(credit); };
    const Open debitEditor = [&] { return new frmMov_BancosTranData(debit); };
    const Open line = [] { return new zPartidasDet; };
    const Open transfer = [] { return new frmMov_BancosTransferencias; };
    // Twenty integer digits and nine decimals, more than any field here takes.
    const QString tooMany = "99999999999999999999.999999999";
    const struct {
        const Open* open;
        const char* field;
        const char* typed;  // what stays of `tooMany` typed
        const char* pasted; // the largest value the field takes, pasted whole
    } rows[] = {
        {&account, "Comision", "9999999999999.99", "9,999,999,999,999.99"},
        {&account, "CobroCHR", "9999999999999.99", "9999999999999.99"},
        {&account, "CuentaSAP", "999999999999999", "000000000000001"},
        {&range, "Inicial", "999999999999999", "999,999,999,999,999"},
        {&range, "Final", "999999999999999", "999999999999999"},
        {&range, "Actual", "999999999999999", "999999999999999"},
        {&rate, "Tasa", "9999999.9999999", "9999999.9999999"}, // its 15 characters
        {&fresh, "Numero", "999999999999999999", "000000000000000007"},
        {&creditEditor, "Tasa", "9999999.99999999", "9,999,999.99999999"},
        {&creditEditor, "TasaConta", "9999999.99999999", "9999999.99999999"},
        {&creditEditor, "vEfectivo", "9999999999999.99", "9999999999999.99"},
        {&creditEditor, "vChequesPropios", "9999999999999.99", "9999999999999.99"},
        {&creditEditor, "vChequesOtrosLocal", "9999999999999.99", "9999999999999.99"},
        {&creditEditor, "vChequesOtrosExt", "9999999999999.99", "9999999999999.99"},
        {&debitEditor, "Valor", "9999999999999.99", "9999999999999.99"},
        {&line, "Debe", "9999999999999.99", "9999999999999.99"},
        {&line, "Haber", "9999999999999.99", "9999999999999.99"},
        {&transfer, "NumeroD", "999999999999999999", "999999999999999999"},
        {&transfer, "NumeroC", "999999999999999999", "999999999999999999"},
        {&transfer, "Valor", "9999999999999.99", "9999999999999.99"}, // within its 18 characters
        {&transfer, "Tasa", "9999999.99999999", "9999999.99999999"},
        {&transfer, "Factor", "9999999.99999999", "9999999.99999999"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        // Held in a QPointer, so that if the window is deleted, the check before close sees null
        // instead of a dangling pointer.
        QPointer<Window> window = (*row.open)();
        openChild(nullptr, window.data());
        settle();
        auto* f = child<QLineEdit>(window, row.field);
        ASSERT_TRUE(f);
        ASSERT_FALSE(f->isReadOnly());
        f->setFocus();
        f->clear();
        QTest::keyClicks(f, tooMany);
        EXPECT_EQ(f->text(), row.typed);
        const QString largest = QString::fromUtf8(row.pasted);
        // One extra digit at the end or at the front makes a paste too long, and it is refused,
        // leaving the field empty. The largest value itself is kept exactly.
        for (const QString& paste : {largest + u'9', u'9' + largest, largest}) {
            f->clear();
            QApplication::clipboard()->setText(paste);
            QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(f->text(), paste == largest ? largest : QString()) << paste.toStdString();
        }
        f->clear();
        if (window)
            window->close();
        settle();
    }
}

// The largest amounts typed reach the company database as typed, to the cent.
TEST_F(NumberFields, TheLargestAmountsTypedAreStoredExactly)
{
    auto* e = new frmCat_BancosCuentasData("BIN", EditMode::New);
    openChild(nullptr, e);
    settle();
    typeInto(e, "Cuenta", "900-77");
    typeInto(e, "Descripcion", "Cuenta grande");
    e->IdMoneda->chooseKey("GTQ");
    e->IdCuenta->setCode("1101002");
    // Of the twenty nines, Comision keeps thirteen. Leaving the field formats them as
    // "9,999,999,999,999.00".
    typeAndLeave(e->Comision, "99999999999999999999", e->CobroCHR);
    // The third decimal is dropped on typing, so leaving shows "9,999,999,999,999.99".
    typeAndLeave(e->CobroCHR, "9999999999999.999", e->CuentaSAP);
    EXPECT_EQ(e->Comision->text(), "9,999,999,999,999.00");
    EXPECT_EQ(e->CobroCHR->text(), "9,999,999,999,999.99");
    takeCommands();
    clickSave(e);
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const QStringList saves = sentTo(takeCommands(), "Exec cdxSetBancosCatalogo");
    ASSERT_EQ(saves.size(), 1);
    // The amounts are sent without separators or trailing zero decimals.
    EXPECT_TRUE(saves[0].contains(",@Comision=9999999999999,")) << saves[0].toStdString();
    EXPECT_TRUE(saves[0].contains(",@CobroCHR=9999999999999.99,")) << saves[0].toStdString();
    // The database stores amounts times 10000: 9999999999999 becomes 99999999999990000, and
    // 9999999999999.99 becomes 99999999999999900.
    EXPECT_EQ(sql("SELECT Comision_Transf, CobroCHR FROM BancosCuentas WHERE Cuenta = '900-77'").rows,
              std::vector<QVariantList>({{99999999999990000LL, 99999999999999900LL}}));

    // a check of the largest value at the largest rate the movement editor takes
    const qint64 id = create(CHQ, GTQ_ACCOUNT, "GTQ", 6603);
    auto* m = openEditor(id);
    // Leaving Valor updates ValorBanco from the typed value.
    typeAndLeave(m->Valor, "9999999999999.99", m->Observaciones);
    EXPECT_EQ(m->ValorBanco->text(), "9,999,999,999,999.99");
    takeCommands();
    m->btActualizar->click();
    settle();
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    const QStringList header = sentTo(takeCommands(), "Exec cdxSetBancosMovimientos @Opcion='02'");
    ASSERT_EQ(header.size(), 1);
    // For this GTQ movement the rate is sent as 1, so Total equals Valor.
    EXPECT_TRUE(header[0].contains(",@Valor=9999999999999.99,@Total=9999999999999.99,@Tasa=1,")) << header[0].toStdString();
    // Valor and Total are stored with the same 10000 scaling as the account amounts above.
    EXPECT_EQ(sql(QString("SELECT Valor, Total FROM BancosMovimientos WHERE IdTabla = %1").arg(id)).rows,
              std::vector<QVariantList>({{99999999999999900LL, 99999999999999900LL}}));
}
