// Exchange rates: list by currency and dates, recording a rate.
#include "support/screens.h"
#include "companydb/clock.h"

#include "catalogs/catalogs.h"
#include "catalogs/frmCat_TasaCambio.h"
#include "catalogs/frmCat_TasaCambioAdd.h"
#include "widgets/combo.h"
#include "base/formats.h"

#include <QLabel>
#include <QPushButton>

// Fixture that opens the exchange-rate list as a child window before each test; the tests drive it
// through its widgets, then read back the commands it sent, the messages it showed and the
// BancosTasas table.
class ExchangeRates : public CompanyTest {
protected:
    frmCat_TasaCambio* list = nullptr;
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The static_cast assumes openTasasCambio returns this window type; nothing here checks
        // it.
        list = static_cast<frmCat_TasaCambio*>(openTasasCambio());
        openChild(nullptr, list);
        // The tests take the opening work as done by the time they start, such as the currency
        // query that OpensEmptyWithTheMonthSoFar expects to find recorded.
        settle();
    }
    // Looks the add dialog up by class name on every call, so it gives null once the dialog has
    // closed; the tests use that to tell whether a save closed it.
    frmCat_TasaCambioAdd* adder() { return static_cast<frmCat_TasaCambioAdd*>(findWindow("frmCat_TasaCambioAdd")); }
    frmCat_TasaCambioAdd* openAdder()
    {
        // A currency has to be chosen first, because Insert with no currency only shows a message,
        // as InsertNeedsACurrency checks.
        list->IdMoneda->chooseKey("USD");
        // Insert on the grid opens the dialog, and settle() runs before adder() looks for it.
        QTest::keyClick(list->vsData, Qt::Key_Insert);
        settle();
        return adder();
    }
    QVariant rateOf(const char* day)
    {
        // Reads the stored rate from the table rather than from the screen; `day` has to be in the
        // yyyy-MM-dd form the column is compared with.
        const cdb::Result r = sql(QStringLiteral("SELECT Tasa FROM BancosTasas WHERE IdMoneda = 'USD' AND FechaOperaciones = '%1'").arg(day));
        return r.rows.empty() ? QVariant() : r.rows[0][0];
    }
};

TEST_F(ExchangeRates, OpensEmptyWithTheMonthSoFar)
{
    const QDate today = cdb::today();
    EXPECT_EQ(list->windowTitle(), "Tasa de Cambio");
    // The start date is the first of the current month (a today of 17-03-yyyy gives 01-03-yyyy)
    // and the end date is today, both in dd-MM-yyyy.
    EXPECT_EQ(list->fInicial->text(), QDate(today.year(), today.month(), 1).toString("dd-MM-yyyy"));
    EXPECT_EQ(list->fFinal->text(), today.toString("dd-MM-yyyy"));
    EXPECT_EQ(list->fInicial->inputMask(), "99-99-9999;_");
    EXPECT_EQ(list->vsData->dataRows(), 0);
    // Opening sends only the currency query; no rates are fetched until a currency is chosen and
    // the filter applied.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetMonedas @Opcion='G'"}));
    EXPECT_EQ(list->IdMoneda->count(), 2); // not the company's own currency
    // No currency is preselected, so the tag that holds the chosen key starts empty.
    EXPECT_TRUE(list->IdMoneda->tag().isEmpty());
}

TEST_F(ExchangeRates, FilterNeedsACurrencyAndSendsTheDates)
{
    list->cAplicar->click();
    EXPECT_EQ(messages.texts(), QStringList({"Debe seleccionar una moneda"}));
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxGetBancosTasas").isEmpty());

    list->IdMoneda->chooseKey("USD");
    const QDate today = cdb::today();
    // The range runs from today minus 9 through today inclusive, and the grid is expected to hold
    // one row per day, 10 in all.
    list->fInicial->setText(today.addDays(-9).toString("dd-MM-yyyy"));
    list->fFinal->setText(today.toString("dd-MM-yyyy"));
    list->cAplicar->click();
    // Dates typed as dd-MM-yyyy go to the server as yyyy-MM-dd, under option '03'.
    EXPECT_EQ(sentTo(takeCommands(), "Exec cdxGetBancosTasas"),
              QStringList({"Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='USD', @FInicial='" + today.addDays(-9).toString("yyyy-MM-dd")
                           + "', @FFinal='" + today.toString("yyyy-MM-dd") + "'"}));
    ASSERT_EQ(list->vsData->dataRows(), 10);
    // Column 1 is hidden, so the visible data start with the date in column 2.
    EXPECT_TRUE(list->vsData->isColumnHidden(1));
    EXPECT_EQ(list->vsData->text(10, 2), fmtDate(today));
    // Only the length is compared, so the value may vary, but it must show eight decimals, like
    // 7.00000000.
    EXPECT_EQ(list->vsData->text(10, 3).size(), QString("7.00000000").size());
    EXPECT_EQ(list->vsData->text(10, 4), "admin");
    EXPECT_EQ(list->vsData->text(10, 6), "Activa");

    // a date field that holds no date is sent as it is, and the server refuses it
    messages.clear();
    list->fFinal->setText("31-02-2025");
    list->cAplicar->click();
    EXPECT_TRUE(sentTo(takeCommands(), "Exec cdxGetBancosTasas").value(0).endsWith("@FFinal='31-02-2025'"));
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("La fecha del parámetro @FFinal no es válida: '31-02-2025'.")}));
}

TEST_F(ExchangeRates, InsertNeedsACurrency)
{
    // Insert pressed in the date field, not only in the grid, also checks the currency first.
    QTest::keyClick(list->fInicial, Qt::Key_Insert);
    settle();
    EXPECT_EQ(messages.texts(), QStringList({"Debe seleccionar una moneda"}));
    EXPECT_EQ(adder(), nullptr);
    auto* a = openAdder();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->windowTitle(), "Nueva tasa de Cambio");
    EXPECT_EQ(a->IdMoneda->text(), QString::fromUtf8("Dólares de EE.UU."));
    EXPECT_EQ(a->tag(), "USD");
    // The date field starts blank and shows only its mask placeholders.
    EXPECT_EQ(a->Fecha->displayText(), "__-__-____");
    // The list stays disabled while the dialog is open and is enabled again on return.
    EXPECT_FALSE(list->isEnabled());
    a->btRegresar->click();
    settle();
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(ExchangeRates, NewRateChecksDateThenRate)
{
    // Each case fails one check. The date is checked before the rate, so the date cases carry a
    // valid rate and the rate cases a valid date.
    const struct {
        const char* date;
        const char* rate;
        const char* message;
    } cases[] = {{"", "7.5", "Ingrese una fecha Válida (DD-MM-YYYY)"},
                 {"31022001", "7.5", "Ingrese una fecha Válida (DD-MM-YYYY)"},
                 {"0101200", "7.5", "Ingrese una fecha Válida (DD-MM-YYYY)"},
                 {"01012001", "", "Ingrese una tasa mayor a Cero"},
                 {"01012001", "0.0", "Ingrese una tasa mayor a Cero"},
                 {"01012001", ".", "Ingrese una tasa mayor a Cero"}};
    auto* a = openAdder();
    ASSERT_NE(a, nullptr);
    // One dialog is reused for all the cases; after each refused save nothing has been sent and
    // the dialog is still open.
    for (const auto& c : cases) {
        typeInto(a, "Fecha", c.date);
        typeInto(a, "Tasa", c.rate);
        // Earlier messages and commands are cleared so each case sees only its own.
        messages.clear();
        takeCommands();
        clickSave(a);
        EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8(c.message)})) << c.date << " " << c.rate;
        EXPECT_TRUE(takeCommands().isEmpty());
        EXPECT_EQ(adder(), a);
    }
}

TEST_F(ExchangeRates, NewRateIsRecordedAndListed)
{
    // The range is set before the dialog opens, so the reload after the save queries January 2001
    // and finds the new row.
    list->fInicial->setText("01-01-2001");
    list->fFinal->setText("31-01-2001");
    auto* a = openAdder();
    typeInto(a, "Fecha", "15012001");
    // Of "7.5.a" the field keeps only "7.5": it refuses the second dot and the letter.
    QTest::keyClicks(a->Tasa, "7.5.a");
    EXPECT_EQ(a->Tasa->text(), "7.5");
    takeCommands();
    clickSave(a);
    ASSERT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // Saving first checks the date with option 04, then records the rate and the user with 05,
    // then reloads the list with 03 and the list's range.
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosTasas @Opcion='04', @IdMoneda='USD', @Fecha='2001-01-15'",
                                           "Exec cdxGetBancosTasas @Opcion='05', @IdMoneda='USD', @Fecha='2001-01-15', @IdUsuario='demo', @Tasa=7.5",
                                           "Exec cdxGetBancosTasas @Opcion='03', @IdMoneda='USD', @FInicial='2001-01-01', @FFinal='2001-01-31'"}));
    EXPECT_EQ(adder(), nullptr);
    EXPECT_TRUE(list->isEnabled());
    ASSERT_EQ(list->vsData->dataRows(), 1);
    // The stored 7.5 is shown with eight decimals.
    EXPECT_EQ(list->vsData->text(1, 3), "7.50000000");
    EXPECT_DOUBLE_EQ(rateOf("2001-01-15").toDouble(), 7.5);
}

TEST_F(ExchangeRates, ReplacingAsksFirst)
{
    // A rate of 7.1 already stored for this date makes the save ask before replacing it.
    sql("INSERT INTO BancosTasas (IdTabla, IdMoneda, FechaOperaciones, Tasa, IdUsuario, Fecha) VALUES (9001, 'USD', '2001-01-15', 7.1, 'admin', '2001-01-15T08:00:00')");
    const struct {
        MsgAnswer answer;
        double stored;
        bool stillOpen;
    } cases[] = {{MsgAnswer::No, 7.1, true}, {MsgAnswer::Yes, 7.25, false}};
    for (const auto& c : cases) {
        // The first case opens the dialog, and a later case reuses it while it is still open.
        auto* a = adder() ? adder() : openAdder();
        typeInto(a, "Fecha", "15012001");
        typeInto(a, "Tasa", "7.250");
        messages.clear();
        messages.answers = {c.answer};
        takeCommands();
        clickSave(a);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Ya existe una tasa para operaciones en esa fecha, desea cambiarla?");
        EXPECT_EQ(messages.shown[0].title, "Cambiar?");
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
        EXPECT_DOUBLE_EQ(rateOf("2001-01-15").toDouble(), c.stored);
        EXPECT_EQ(adder() != nullptr, c.stillOpen);
        // the rate goes as the number it reads, not as typed
        const QStringList sent = sentTo(takeCommands(), "Exec cdxGetBancosTasas @Opcion='05'");
        // Option 05 is sent only after a Yes.
        EXPECT_EQ(sent.size(), c.stillOpen ? 0 : 1);
        if (!sent.isEmpty()) {
            EXPECT_TRUE(sent[0].endsWith("@Tasa=7.25"));
        }
    }
    // Replacing updates the existing row, so there is still exactly one row for this currency and
    // date.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosTasas WHERE IdMoneda = 'USD' AND FechaOperaciones = '2001-01-15'").rows[0][0].toInt(), 1);
}
