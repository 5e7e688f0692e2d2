// The command layer's unit of work: the calls of one record in one transaction, a nested open that
// joins it, and no message ever shown while it holds the company's write lock.
#include "support/testprocedures.h"

#include "companydb/clock.h"
#include "companydb/database.h"
#include "companydb/procedure.h"
#include "base/dbcommand.h"

#include <functional>

namespace {

// The test's seam, and at every message whether another workstation could write at that moment.
class WatchingSeam final : public MessageSeam {
public:
    WatchingSeam(TestMessages& inner, std::function<bool()> probe) : inner_(inner), probe_(std::move(probe)) {}
    MsgAnswer message(const MessageShown& m) override
    {
        othersCouldWrite.push_back(probe_());
        return inner_.message(m);
    }
    QString fileName(const FileDialogRequest& r) override
    {
        othersCouldWrite.push_back(probe_());
        return inner_.fileName(r);
    }
    std::vector<bool> othersCouldWrite;

private:
    TestMessages& inner_;
    std::function<bool()> probe_;
};

QString grabar(const QString& code) { return "Exec cdxPruebaUnidadCliente @Opcion='GRABA', @IdBanco='" + code + "'"; }

} // namespace

class UnitOfWorkTest : public TwoWorkstationsTest {
protected:
    UnitOfWorkTest() : TwoWorkstationsTest({.name = "cdxPruebaUnidadCliente", .codes = "X", .takesKey = false}) {}
    void SetUp() override
    {
        TwoWorkstationsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        seam = std::make_unique<WatchingSeam>(messages, [this] { return otherWrites(); });
        setMessageSeam(seam.get());
    }
    void TearDown() override
    {
        setMessageSeam(&messages);
        TwoWorkstationsTest::TearDown();
    }
    // Another workstation tries to write a bank of its own.
    bool otherWrites()
    {
        cdb::Database::setLockWait(200);
        cdb::Result r;
        QString e;
        const bool ok = second().execute(grabar(QStringLiteral("W%1").arg(++probes)), &r, &e) && r.first(u"Error").toString().isEmpty();
        cdb::Database::setLockWait(10000);
        return ok;
    }
    static QString status(const RecordSet& rs) { return rs ? rs.text(u"Error") : QStringLiteral("<falló>"); }

    std::unique_ptr<WatchingSeam> seam;
    int probes = 0;
};

TEST_P(UnitOfWorkTest, TheCallsOfOneRecordAreKeptInOneCommit)
{
    takeCommands();
    {
        UnitOfWork unit;
        ASSERT_TRUE(unit);
        EXPECT_TRUE(unit.transactional());
        EXPECT_TRUE(UnitOfWork::active());
        EXPECT_EQ(status(DbCommand::run(grabar("X1"))), "");
        // an operation that opens its own connection inside the unit joins it
        ASSERT_TRUE(DbCommand::open());
        EXPECT_EQ(status(DbCommand::execute(grabar("X2"))), "");
        DbCommand::close();
        EXPECT_EQ(status(DbCommand::run("Exec cdxPruebaUnidadCliente @Opcion='RECHAZA', @IdBanco='X3'")), "No se puede.");
        EXPECT_EQ(seen(), QStringList());
        EXPECT_TRUE(unit.commit());
        EXPECT_FALSE(UnitOfWork::active());
    }
    EXPECT_EQ(seen(), QStringList({"X1", "X2"}));
    EXPECT_EQ(takeCommands(), QStringList({grabar("X1"), grabar("X2"), "Exec cdxPruebaUnidadCliente @Opcion='RECHAZA', @IdBanco='X3'"}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(DbCommand::openConnections(), 0);
}

TEST_P(UnitOfWorkTest, AUnitThatEndsWithoutCommitLeavesNothing)
{
    {
        UnitOfWork unit;
        EXPECT_EQ(status(DbCommand::run(grabar("X1"))), "");
        {
            UnitOfWork inner; // a part of the outer unit
            EXPECT_EQ(status(DbCommand::run(grabar("X2"))), "");
            inner.rollback();
        }
        {
            UnitOfWork inner;
            EXPECT_EQ(status(DbCommand::run(grabar("X3"))), "");
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_EQ(seen(), QStringList());
    }
    EXPECT_EQ(seen(), QStringList());
    {
        UnitOfWork unit;
        EXPECT_EQ(status(DbCommand::run(grabar("X1"))), "");
        {
            UnitOfWork inner;
            EXPECT_EQ(status(DbCommand::run(grabar("X2"))), "");
        }
        {
            UnitOfWork inner;
            EXPECT_EQ(status(DbCommand::run(grabar("X3"))), "");
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(unit.commit());
    }
    EXPECT_EQ(seen(), QStringList({"X1", "X3"}));
    EXPECT_TRUE(messages.shown.empty());
}

// A failed call's error is kept until the unit has ended: when it is shown, the company's write lock
// is free and another workstation can write.
TEST_P(UnitOfWorkTest, AFailedCallIsShownOnlyAfterTheUnitEnded)
{
    {
        UnitOfWork unit;
        EXPECT_EQ(status(DbCommand::run(grabar("X1"))), "");
        EXPECT_FALSE(DbCommand::run("Exec cdxPruebaUnidadCliente @Opcion='FALLA', @IdBanco='X2'"));
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_TRUE(unit.commit()); // the caller decides: the rest is kept
    }
    EXPECT_EQ(messages.texts(), QStringList({"Falla a medio camino."}));
    EXPECT_EQ(seam->othersCouldWrite, std::vector<bool>({true}));
    EXPECT_EQ(seen(), QStringList({"X1"}));
    EXPECT_EQ(UnitOfWork::undoneForMessages(), 0);
}

// A message asked for while a unit is open ends the unit first, undoing it: no box ever waits for a
// click while this workstation holds the write lock, and nothing more is sent in the undone unit.
TEST_P(UnitOfWorkTest, AMessageEndsTheOpenUnitBeforeItWaits)
{
    const int before = UnitOfWork::undoneForMessages();
    takeCommands();
    {
        UnitOfWork unit;
        EXPECT_EQ(status(DbCommand::run(grabar("X1"))), "");
        showError("Revise el documento.");
        EXPECT_EQ(seam->othersCouldWrite, std::vector<bool>({true}));
        EXPECT_FALSE(DbCommand::run(grabar("X2")));
        EXPECT_FALSE(unit.commit());
    }
    EXPECT_EQ(UnitOfWork::undoneForMessages(), before + 1);
    EXPECT_EQ(messages.texts(), QStringList({"Revise el documento.",
                                             QString::fromUtf8("La operación se deshizo antes de terminar y no quedó grabada; no se envió nada más.")}));
    EXPECT_EQ(seen(), QStringList());
    // the next operation is a call of its own again
    EXPECT_EQ(status(DbCommand::run(grabar("X3"))), "");
    EXPECT_EQ(seen(), QStringList({"X3"}));
    EXPECT_EQ(DbCommand::openConnections(), 0);
}

BOTH_BACKENDS(UnitOfWorkTest);
