// Units of work: several calls in one transaction with one commit at the end, a refused call undoing
// only its own part, a unit inside a unit, the write lock held for the unit, and check numbers that
// only the workstation that drew them can hand back.
#include "support/testprocedures.h"

#include "companydb/clock.h"
#include "companydb/database.h"
#include "companydb/procedure.h"

namespace {

int serializationRuns = 0;

} // namespace

class Units : public TwoWorkstationsTest {
protected:
    Units() : TwoWorkstationsTest({.name = "cdxPruebaUnidad", .codes = "U", .serializationRuns = &serializationRuns}) {}
    void SetUp() override
    {
        TwoWorkstationsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString e;
        mine = cdb::Database::open(dbPath, &e);
        ASSERT_TRUE(mine) << e.toStdString();
    }
    void TearDown() override
    {
        if (mine)
            while (mine->inUnit())
                mine->rollbackUnit();
        mine.reset();
        TwoWorkstationsTest::TearDown();
    }
    // Runs a call on a connection: its status, or "!" and the failure's text.
    static QString run(cdb::Database& d, const QString& text)
    {
        cdb::Result r;
        QString e;
        if (!d.execute(text, &r, &e))
            return "!" + e;
        return r.first(u"Error").toString();
    }
    QString bank(const char* option, const QString& code) { return run(*mine, QStringLiteral("Exec cdxPruebaUnidad @Opcion='%1', @IdBanco='%2'").arg(option, code)); }
    qint64 counter() { return sql("SELECT COALESCE(MAX(Ultimo), 0) FROM Correlativos WHERE Tabla = 'Bancos'").rows[0][0].toLongLong(); }

    std::shared_ptr<cdb::Database> mine;
};

TEST_P(Units, TheCallsOfAUnitAreKeptTogetherAtItsCommit)
{
    QString e;
    ASSERT_TRUE(mine->beginUnit(&e)) << e.toStdString();
    EXPECT_TRUE(mine->inUnit());
    EXPECT_EQ(bank("GRABA", "U1"), "");
    EXPECT_EQ(bank("GRABA", "U2"), "");
    // inside the unit its own calls see what it wrote; no one else does yet
    cdb::Result r;
    ASSERT_TRUE(mine->execute("Exec cdxPruebaUnidad @Opcion='CUENTA'", &r, &e));
    EXPECT_EQ(r.first(u"Cuantos").toInt(), 2);
    EXPECT_EQ(seen(), QStringList());
    ASSERT_TRUE(mine->commitUnit(&e)) << e.toStdString();
    EXPECT_FALSE(mine->inUnit());
    EXPECT_EQ(seen(), QStringList({"U1", "U2"}));
}

TEST_P(Units, ARollbackUndoesEveryCallAndTheKeysTaken)
{
    const qint64 before = counter();
    QString e;
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U1"), "");
    EXPECT_EQ(bank("GRABA", "U2"), "");
    mine->rollbackUnit();
    EXPECT_FALSE(mine->inUnit());
    EXPECT_EQ(seen(), QStringList());
    EXPECT_EQ(counter(), before);
    // calls after the unit are each their own transaction again
    EXPECT_EQ(bank("GRABA", "U3"), "");
    EXPECT_EQ(seen(), QStringList({"U3"}));
}

TEST_P(Units, ARefusedCallUndoesOnlyItsOwnPartAndTheUnitDecides)
{
    const qint64 before = counter();
    QString e;
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U1"), "");
    EXPECT_EQ(bank("RECHAZA", "U2"), "No se puede.");
    EXPECT_EQ(bank("RESPONDE", "U3"), "Rechazado por la fila de estado.");
    EXPECT_EQ(bank("FALLA", "U4"), "!Falla a medio camino.");
    const QString duplicated = bank("DUPLICA", "U5");
    EXPECT_TRUE(duplicated.startsWith("!")) << duplicated.toStdString(); // the database refused the second row: the call failed
    EXPECT_EQ(bank("GRABA", "U6"), "");
    ASSERT_TRUE(mine->commitUnit(&e)) << e.toStdString();
    EXPECT_EQ(seen(), QStringList({"U1", "U6"}));
    EXPECT_EQ(counter(), before + 2); // the keys the refused calls took went back with them
}

TEST_P(Units, AUnitInsideAUnitIsAPartOfIt)
{
    QString e;
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U1"), "");
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U2"), "");
    mine->rollbackUnit(); // only the inner part
    EXPECT_TRUE(mine->inUnit());
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U3"), "");
    ASSERT_TRUE(mine->commitUnit(&e)); // kept for the outer commit, not yet durable
    EXPECT_EQ(seen(), QStringList());
    ASSERT_TRUE(mine->commitUnit(&e));
    EXPECT_EQ(seen(), QStringList({"U1", "U3"}));

    // an inner part kept is still undone with the outer unit
    ASSERT_TRUE(mine->beginUnit(&e));
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U4"), "");
    ASSERT_TRUE(mine->commitUnit(&e));
    mine->rollbackUnit();
    EXPECT_EQ(seen(), QStringList({"U1", "U3"}));
}

TEST_P(Units, AnotherWorkstationWritesOnlyAfterTheUnitEnds)
{
    cdb::Database::setLockWait(300);
    QString e;
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U1"), "");
    // the unit holds the company's write lock: the other writer waits its time and gives up
    const QString waited = run(second(), "Exec cdxPruebaUnidad @Opcion='GRABA', @IdBanco='U2'");
    EXPECT_TRUE(waited.startsWith("!La base de datos de la empresa está ocupada")) << waited.toStdString();
    // a reader is never held up
    EXPECT_EQ(seen(), QStringList());
    ASSERT_TRUE(mine->commitUnit(&e));
    EXPECT_EQ(run(second(), "Exec cdxPruebaUnidad @Opcion='GRABA', @IdBanco='U2'"), "");
    EXPECT_EQ(seen(), QStringList({"U1", "U2"}));
}

TEST_P(Units, ANumberDrawnInAnUndoneUnitGoesOutAgain)
{
    const QString draw = "Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1";
    const QString handBack = "Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=1";
    QString e;
    ASSERT_TRUE(mine->beginUnit(&e));
    cdb::Result r;
    ASSERT_TRUE(mine->execute(draw, &r, &e));
    const qint64 number = r.first(u"Corre").toLongLong();
    ASSERT_GT(number, 0);
    mine->rollbackUnit();
    // nothing to hand back: the draw was undone with the unit
    EXPECT_EQ(run(*mine, handBack), QString::fromUtf8("No hay un número entregado que devolver."));
    ASSERT_TRUE(mine->execute(draw, &r, &e));
    EXPECT_EQ(r.first(u"Corre").toLongLong(), number);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosCorrelativosDevueltos WHERE IdCorrelativo = 1").rows[0][0].toInt(), 0);
}

// Two workstations draw from one range: each hands back only its own number, so no number goes to
// two clerks and none is lost.
TEST_P(Units, AHandBackReturnsOnlyTheNumberThisWorkstationDrew)
{
    const QString draw = "Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=1";
    const QString handBack = "Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=1";
    cdb::Result r;
    QString e;
    ASSERT_TRUE(mine->execute(draw, &r, &e));
    const qint64 first = r.first(u"Corre").toLongLong();
    ASSERT_TRUE(second().execute(draw, &r, &e));
    const qint64 theirs = r.first(u"Corre").toLongLong();
    ASSERT_EQ(theirs, first + 1);
    // the range's last number is the other workstation's: this one hands back its own
    EXPECT_EQ(run(*mine, handBack), "");
    auto returned = [&] {
        QList<qint64> out;
        for (const auto& row : sql("SELECT Numero FROM BancosCorrelativosDevueltos WHERE IdCorrelativo = 1 ORDER BY Numero").rows)
            out << row[0].toLongLong();
        return out;
    };
    EXPECT_EQ(returned(), QList<qint64>({first}));
    EXPECT_EQ(run(*mine, handBack), QString::fromUtf8("No hay un número entregado que devolver."));
    EXPECT_EQ(returned(), QList<qint64>({first}));
    // the other workstation's number is still its own, used and not handed out again
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE IdCorrelativo = 1 AND Numero = %1").arg(theirs)).rows[0][0].toInt(), 1);
    ASSERT_TRUE(mine->execute(draw, &r, &e));
    EXPECT_EQ(r.first(u"Corre").toLongLong(), first); // the handed-back number goes out first
    ASSERT_TRUE(mine->execute(draw, &r, &e));
    EXPECT_EQ(r.first(u"Corre").toLongLong(), theirs + 1);
    // and the other hands back its own
    EXPECT_EQ(run(second(), handBack), "");
    EXPECT_EQ(returned(), QList<qint64>({theirs}));
}

// A serialization failure gives up the whole transaction on PostgreSQL: a unit is not run again call
// by call (a call run again would see another state than the calls before it). The whole unit is
// undone at once, its later calls and its commit fail with the reason, and nothing of it is kept.
TEST_P(Units, ASerializationFailureUndoesTheWholeUnit)
{
    if (!onPostgres())
        GTEST_SKIP() << "the embedded file has one writer at a time and no serialization failures";
    sql("CREATE FUNCTION falla_serializacion_unidad() RETURNS INTEGER AS $$ BEGIN RAISE EXCEPTION 'conflicto' USING ERRCODE = '40001'; END $$ "
        "LANGUAGE plpgsql");
    const qint64 before = counter();
    QString e;
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U1"), "");
    serializationRuns = 0;
    const QString failed = bank("SERIALIZA", "U2");
    EXPECT_EQ(serializationRuns, 1); // not run again
    EXPECT_TRUE(failed.startsWith(QString::fromUtf8("!La base de datos de la empresa está muy ocupada: la operación se deshizo completa y no quedó "
                                                    "grabada. Intente de nuevo.")))
        << failed.toStdString();
    EXPECT_EQ(bank("GRABA", "U3"), failed); // nothing more runs in it
    EXPECT_FALSE(mine->commitUnit(&e));
    EXPECT_EQ("!" + e, failed);
    EXPECT_FALSE(mine->inUnit());
    EXPECT_EQ(seen(), QStringList());
    EXPECT_EQ(counter(), before);
    // the connection goes on: the next unit runs
    ASSERT_TRUE(mine->beginUnit(&e));
    EXPECT_EQ(bank("GRABA", "U4"), "");
    ASSERT_TRUE(mine->commitUnit(&e));
    EXPECT_EQ(seen(), QStringList({"U4"}));
}

BOTH_BACKENDS(Units);
