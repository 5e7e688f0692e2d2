// The ledger check: nothing on a fresh demo company, and each fault made by hand in the company is
// found by its key, through the library and through `caldora-companydb check`.
#include "support/fixtures.h"

#include "companydb/check.h"
#include "companydb/database.h"

#include <QProcess>

class LedgerCheck : public CompanyDbTest {
protected:
    // Opens the company at dbPath and runs the library check. If opening or checking fails, the
    // error text is recorded as a test failure and the empty report is still returned, so the
    // caller's expectations fail on missing findings instead of crashing.
    cdb::CheckReport check()
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::CheckReport report;
        if (!d || !cdb::checkCompany(*d, &report, &e))
            ADD_FAILURE() << e.toStdString();
        return report;
    }
    // Answers the first column of the first row as a 64-bit integer. A query that answers no rows
    // gives 0, which is why callers assert that an id they looked up is above zero.
    qint64 value(const QString& statement)
    {
        // The statement is text built by the caller and runs as it stands.
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? 0 : r.rows[0][0].toLongLong();
    }
    // The findings whose line holds `text`.
    static QStringList matching(const cdb::CheckReport& r, const QString& text) { return r.lines().filter(text); }

    // A transfer by notes of 1,000.00 between the quetzal accounts 1 and 3; answers its debit leg.
    qint64 quetzalTransfer()
    {
        // Saves a transfer with option '01' from account 1 to account 3, with Tasa and Factor 1 so
        // Total equals Valor. The empty status string is the save's success.
        EXPECT_EQ(statusOf(db(withParams("Exec cdxSetBancosTransferencias @Opcion='01'",
                                         {{"NumeroC", "7701"}, {"NumeroD", "7702"}, {"Fecha", "'" + isoToday() + "'"},
                                          {"Observaciones", "'Traslado de fondos'"}, {"IdBancoCuentaO", "1"}, {"IdBancoCuentaD", "3"},
                                          {"Valor", "1000"}, {"Tasa", "1"}, {"Factor", "1"}, {"Total", "1000"}, {"IdUsuario", "'demo'"}},
                                         QString()))),
                  "");
        // The leg on account 1 is the one carrying number 7702. This is 0 when the save made no
        // such movement.
        return value("SELECT IdTabla FROM BancosMovimientos WHERE IdBancoCuenta = 1 AND Numero = 7702");
    }
};

TEST_P(LedgerCheck, FindsNothingOnAFreshDemoCompany)
{
    const cdb::CheckReport r = check();
    // The report fills storage even when it has no findings.
    EXPECT_FALSE(r.storage.isEmpty());
    EXPECT_EQ(r.lines(), QStringList());
}

TEST_P(LedgerCheck, FindsAJournalLineChanged)
{
    // Takes the lowest non-automatic debit line of an applied ('R') movement that is not linked to
    // another movement, so a broken balance is reported for that single movement and not for a
    // transfer pair.
    const qint64 line = value("SELECT MIN(d.IdTabla) FROM BancosMovimientosDiario d JOIN BancosMovimientos m ON m.IdTabla = d.IdMovimiento "
                              "WHERE m.Estado = 'R' AND m.IdMovimientoRel IS NULL AND d.Automatica = 'N' AND d.Debe > 0");
    ASSERT_GT(line, 0);
    const qint64 movement = value(QString("SELECT IdMovimiento FROM BancosMovimientosDiario WHERE IdTabla = %1").arg(line));
    // Amounts are held in ten-thousandths, so +1 puts the debit side off by 0.0001.
    sql(QString("UPDATE BancosMovimientosDiario SET Debe = Debe + 1 WHERE IdTabla = %1").arg(line));
    const cdb::CheckReport r = check();
    // Findings are matched by their text, and exactly one line must name this movement.
    const QStringList found = matching(r, QString("movimiento %1: está aplicado y su partida no cuadra").arg(movement));
    EXPECT_EQ(found.size(), 1) << r.lines().join("\n").toStdString();
}

TEST_P(LedgerCheck, FindsACheckNumberRepeated)
{
    // Takes the check ('CHQ') movements of account 1 in id order; only the first two are used.
    const cdb::Result two = sql("SELECT m.IdTabla, m.Numero FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                "WHERE t.Codigo = 'CHQ' AND m.IdBancoCuenta = 1 ORDER BY m.IdTabla");
    ASSERT_GE(two.rows.size(), 2u);
    const qint64 number = two.rows[0][1].toLongLong();
    // Gives the second check the first one's number, so account 1 has two checks with one number.
    sql(QString("UPDATE BancosMovimientos SET Numero = %1 WHERE IdTabla = %2").arg(number).arg(two.rows[1][0].toLongLong()));
    const cdb::CheckReport r = check();
    // keys() identifies each finding by what it is about, here the account and the check number.
    EXPECT_TRUE(r.keys().contains(QString("cuenta 1, cheque No. %1").arg(number))) << r.lines().join("\n").toStdString();
    // the range now hands out that number to two movements
    EXPECT_TRUE(r.keys().contains(QString("correlativo 1, número %1").arg(number))) << r.lines().join("\n").toStdString();
}

TEST_P(LedgerCheck, FindsATransitLineChangedByACent)
{
    const qint64 out = quetzalTransfer();
    ASSERT_GT(out, 0);
    // The other leg is reached through the debit leg's IdMovimientoRel.
    const qint64 in = value(QString("SELECT IdMovimientoRel FROM BancosMovimientos WHERE IdTabla = %1").arg(out));
    // The pair's key lists the lower id first, whichever leg that is. For example, legs 40 and 41
    // give "transferencia 40 y 41".
    const QString pair = QString("transferencia %1 y %2").arg(std::min(out, in)).arg(std::max(out, in));
    // The fresh transfer must not already be reported, so the finding below comes from the edit.
    EXPECT_FALSE(check().keys().contains(pair));
    // a cent more on the debit leg's transit line, and the same on its bank line so the leg still balances
    sql(QString("UPDATE BancosMovimientosDiario SET Debe = Debe + 100 WHERE IdMovimiento = %1 AND Automatica = 'N'").arg(out));
    sql(QString("UPDATE BancosMovimientosDiario SET Haber = Haber + 100 WHERE IdMovimiento = %1 AND Automatica = 'S'").arg(out));
    const cdb::CheckReport r = check();
    const QStringList found = matching(r, pair + ": la cuenta de tránsito");
    ASSERT_EQ(found.size(), 1) << r.lines().join("\n").toStdString();
    // 100 ten-thousandths left on the transit account prints as 0.01.
    EXPECT_TRUE(found[0].contains("queda 0.01")) << found[0].toStdString();
    // The debit leg still balances on its own, so only the transit finding must appear and no
    // imbalance for the movement.
    EXPECT_TRUE(matching(r, QString("movimiento %1: está aplicado y su partida no cuadra").arg(out)).isEmpty());
}

TEST_P(LedgerCheck, FindsLinkedLegsThatDisagree)
{
    const qint64 out = quetzalTransfer();
    const qint64 in = value(QString("SELECT IdMovimientoRel FROM BancosMovimientos WHERE IdTabla = %1").arg(out));
    const QString pair = QString("transferencia %1 y %2").arg(std::min(out, in)).arg(std::max(out, in));
    // Voiding the credit leg and moving its date gives two disagreements at once, and each must be
    // reported exactly once.
    sql(QString("UPDATE BancosMovimientos SET Estado = 'A', Fecha = '2001-01-01' WHERE IdTabla = %1").arg(in));
    const cdb::CheckReport r = check();
    EXPECT_EQ(matching(r, pair + ": sus partes tienen fechas distintas").size(), 1) << r.lines().join("\n").toStdString();
    EXPECT_EQ(matching(r, pair + ": una parte está anulada y la otra no").size(), 1) << r.lines().join("\n").toStdString();
    // With the credit leg unlinked while the debit leg still points at it, the link is one-sided
    // and is reported on the debit leg.
    sql(QString("UPDATE BancosMovimientos SET IdMovimientoRel = NULL WHERE IdTabla = %1").arg(in));
    EXPECT_EQ(matching(check(), QString("movimiento %1: apunta al movimiento %2").arg(out).arg(in)).size(), 1);
}

TEST_P(LedgerCheck, FindsAMarkOnAVoidMovement)
{
    // A void ('A') movement that is not yet in any reconciliation.
    const qint64 voided = value("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE Estado = 'A' AND IdConciliacion IS NULL");
    ASSERT_GT(voided, 0);
    const qint64 account = value(QString("SELECT IdBancoCuenta FROM BancosMovimientos WHERE IdTabla = %1").arg(voided));
    // The latest reconciliation of that movement's account.
    const qint64 rec = value(QString("SELECT MAX(IdConciliacion) FROM BancosConciliaciones WHERE IdBancoCuenta = %1").arg(account));
    ASSERT_GT(rec, 0);
    // Only the detail table is written; the movement's own IdConciliacion stays empty.
    sql(QString("INSERT INTO BancosConciliacionesDet (IdConciliacion, IdMovimiento, IdUsuario) VALUES (%1, %2, 'demo')").arg(rec).arg(voided));
    const cdb::CheckReport r = check();
    EXPECT_EQ(matching(r, QString("movimiento %1: está anulado y marcado en una conciliación.").arg(voided)).size(), 1)
        << r.lines().join("\n").toStdString();
}

TEST_P(LedgerCheck, FindsMarksOutsideTheirReconciliation)
{
    // an applied movement of another account, and one dated after the period, marked in reconciliation 1
    const qint64 rec = 1;
    // The account that reconciliation 1 belongs to.
    const qint64 account = value("SELECT IdBancoCuenta FROM BancosConciliaciones WHERE IdConciliacion = 1");
    const qint64 other = value(QString("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE Estado = 'R' AND IdBancoCuenta <> %1 AND IdConciliacion IS NULL")
                                   .arg(account));
    // Takes the highest id of that account as the movement dated after the period.
    const qint64 later = value(QString("SELECT MAX(IdTabla) FROM BancosMovimientos WHERE Estado = 'R' AND IdBancoCuenta = %1 AND IdConciliacion IS NULL")
                                   .arg(account));
    ASSERT_GT(other, 0);
    ASSERT_GT(later, 0);
    for (const qint64 m : {other, later}) {
        sql(QString("INSERT INTO BancosConciliacionesDet (IdConciliacion, IdMovimiento, IdUsuario) VALUES (%1, %2, 'demo')").arg(rec).arg(m));
        // Both the detail row and the movement's own mark are set, so the only faults left are the
        // account and the date.
        sql(QString("UPDATE BancosMovimientos SET Conciliado = 'S', IdConciliacion = %1 WHERE IdTabla = %2").arg(rec).arg(m));
    }
    const cdb::CheckReport r = check();
    EXPECT_EQ(matching(r, QString("movimiento %1: es de la cuenta").arg(other)).size(), 1) << r.lines().join("\n").toStdString();
    EXPECT_EQ(matching(r, QString("movimiento %1: tiene fecha").arg(later)).size(), 1) << r.lines().join("\n").toStdString();
}

TEST_P(LedgerCheck, FindsAnAmountOfTenToTheThirteen)
{
    // A pending ('P') movement.
    const qint64 movement = value("SELECT MIN(IdTabla) FROM BancosMovimientos WHERE Estado = 'P'");
    const qint64 rec = value("SELECT MIN(IdConciliacion) FROM BancosConciliaciones");
    // 10^13 in ten-thousandths is 10^17.
    const qint64 tenToTheThirteen = 100000000000000000LL; // in ten-thousandths
    sql(QString("UPDATE BancosMovimientos SET Valor = %1 WHERE IdTabla = %2").arg(tenToTheThirteen).arg(movement));
    // The opening balance is checked too, here negative.
    sql(QString("UPDATE BancosConciliaciones SET SaldoInicial = %1 WHERE IdConciliacion = %2").arg(-tenToTheThirteen).arg(rec));
    const cdb::CheckReport r = check();
    EXPECT_EQ(matching(r, QString("movimiento %1: BancosMovimientos.Valor vale 10,000,000,000,000.0000").arg(movement)).size(), 1)
        << r.lines().join("\n").toStdString();
    EXPECT_EQ(matching(r, QString("conciliación %1: BancosConciliaciones.SaldoInicial vale -10,000,000,000,000.0000").arg(rec)).size(), 1)
        << r.lines().join("\n").toStdString();
    // 9,999,999,999,999.99 is what the fields allow; a ten-thousandth more is not
    sql(QString("UPDATE BancosMovimientos SET Valor = %1 WHERE IdTabla = %2").arg(cdb::kAmountLimit).arg(movement));
    EXPECT_TRUE(matching(check(), QString("movimiento %1: BancosMovimientos.Valor").arg(movement)).isEmpty());
    // kAmountLimit + 1 is 99,999,999,999,999,901 ten-thousandths, shown as 9,999,999,999,999.9901.
    // The check therefore works in ten-thousandths and not in cents.
    sql(QString("UPDATE BancosMovimientos SET Valor = %1 WHERE IdTabla = %2").arg(cdb::kAmountLimit + 1).arg(movement));
    EXPECT_EQ(matching(check(), QString("movimiento %1: BancosMovimientos.Valor vale 9,999,999,999,999.9901").arg(movement)).size(), 1);
}

TEST_P(LedgerCheck, FindsASumBeyondSixtyFourBitsWithoutWrapping)
{
    // two lines near the largest amount: their sum cannot be held, and is said so
    const qint64 movement = value("SELECT MIN(m.IdTabla) FROM BancosMovimientos m WHERE m.Estado = 'R' AND m.IdMovimientoRel IS NULL "
                                  "AND (SELECT COUNT(*) FROM BancosMovimientosDiario d WHERE d.IdMovimiento = m.IdTabla AND d.Debe > 0) = 2");
    ASSERT_GT(movement, 0);
    // Each value is just under the 64-bit maximum of 9,223,372,036,854,775,807. Their sum, about
    // 1.8 × 10^19, does not fit, and must be reported as out of range rather than wrapping to a
    // negative total.
    sql(QString("UPDATE BancosMovimientosDiario SET Debe = 9223372036854775000 WHERE IdMovimiento = %1 AND Debe > 0").arg(movement));
    const cdb::CheckReport r = check();
    EXPECT_EQ(matching(r, QString("movimiento %1: la suma del debe o del haber de su partida se sale del rango").arg(movement)).size(), 1)
        << r.lines().join("\n").toStdString();
}

TEST_P(LedgerCheck, FindsReceiptsSettledWrongly)
{
    const qint64 settled = value("SELECT MIN(IdRecibo) FROM CobrosRecibos WHERE Estado = 'L'");
    const qint64 pending = value("SELECT MIN(IdRecibo) FROM CobrosRecibos WHERE Estado = 'P'");
    // A debit ('D') transaction type, which is not a credit, used as a wrong settlement.
    const qint64 debit = value("SELECT MIN(m.IdTabla) FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                               "WHERE t.Tipo = 'D' AND m.Estado = 'R'");
    ASSERT_GT(settled, 0);
    // Settles an already settled ('L') receipt against the debit movement.
    sql(QString("UPDATE CobrosRecibos SET IdMovimiento = %1 WHERE IdRecibo = %2").arg(debit).arg(settled));
    // Marks a pending receipt as settled without giving it a movement.
    sql(QString("UPDATE CobrosRecibos SET Estado = 'L' WHERE IdRecibo = %1").arg(pending));
    const cdb::CheckReport r = check();
    EXPECT_EQ(matching(r, QString("recibo %1: está liquidado con el movimiento %2, que no es un crédito.").arg(settled).arg(debit)).size(), 1)
        << r.lines().join("\n").toStdString();
    EXPECT_EQ(matching(r, QString("recibo %1: está liquidado sin movimiento.").arg(pending)).size(), 1) << r.lines().join("\n").toStdString();
}

TEST_P(LedgerCheck, TheToolListsEachFindingAndEndsNonZero)
{
    const qint64 line = value("SELECT MIN(d.IdTabla) FROM BancosMovimientosDiario d JOIN BancosMovimientos m ON m.IdTabla = d.IdMovimiento "
                              "WHERE m.Estado = 'R' AND m.IdMovimientoRel IS NULL AND d.Automatica = 'N' AND d.Haber > 0");
    ASSERT_GT(line, 0);
    const qint64 movement = value(QString("SELECT IdMovimiento FROM BancosMovimientosDiario WHERE IdTabla = %1").arg(line));
    // Runs the tool as a separate process and answers its exit code, with standard output put in
    // output.
    auto run = [&](QString* output) {
        // Closes the database handles this process holds before the tool opens the same file.
        cdb::Database::closeAll();
        QProcess p;
        p.start(QStringLiteral(CALDORA_TOOL), {"check", dbPath});
        // Waits up to 120 seconds.
        EXPECT_TRUE(p.waitForFinished(120000));
        *output = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    // the demo's transfers between currencies aside (see FindsNothingOnAFreshDemoCompany), the
    // tool's list is the library's
    QString before;
    const int clean = run(&before);
    // Every line the library reports must also appear in the tool's output.
    const QStringList expected = check().lines();
    for (const QString& l : expected)
        EXPECT_TRUE(before.contains(l)) << l.toStdString();
    // Exit code 0 and the "sin hallazgos" text are required only when the library finds nothing.
    if (expected.isEmpty()) {
        EXPECT_EQ(clean, 0) << before.toStdString();
        EXPECT_TRUE(before.contains("sin hallazgos")) << before.toStdString();
    }
    // A cent more on one credit line unbalances that movement.
    sql(QString("UPDATE BancosMovimientosDiario SET Haber = Haber + 100 WHERE IdTabla = %1").arg(line));
    QString after;
    // With a finding, the tool ends with exit code 1.
    EXPECT_EQ(run(&after), 1);
    EXPECT_TRUE(after.contains(QString("movimiento %1: está aplicado y su partida no cuadra").arg(movement))) << after.toStdString();
}

BOTH_BACKENDS(LedgerCheck);
