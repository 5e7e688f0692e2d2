// Several workstations at once, as separate processes of the company database's tool: numbers are
// handed out once, writers wait for each other, and what was answered survives a killed process.
#include "support/fixtures.h"

#include "companydb/database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <csignal>
#include <memory>

class Processes : public CompanyDbTest {
protected:
    // A range of many numbers on account 1: its key.
    qint64 bigRange()
    {
        EXPECT_EQ(db("Exec cdxSetBancosCatalogo @Opcion='05', @IdBancoCuenta=1, @Descripcion='Carga', @Inicial=100000, @Final=999999, "
                     "@Actual=100000, @IdFormato=1, @Estado='A', @IdUsuario='demo'")
                      .first(u"Error")
                      .toString(),
                  "");
        cdb::Database::closeAll(); // the processes start from what is on the disk
        return sql("SELECT IdTabla FROM BancosCorrelativos WHERE Descripcion = 'Carga'").rows[0][0].toLongLong();
    }
    std::unique_ptr<QProcess> tool(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(CALDORA_TOOL), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    // The answer rows a tool printed (the header left out).
    static QStringList rows(const QByteArray& out)
    {
        QStringList lines = QString::fromUtf8(out).split(u'\n');
        lines.removeLast(); // after the last line's end, or a line cut short
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }
};

TEST_P(Processes, FourWorkstationsDrawCheckNumbersAndNoneRepeats)
{
    const qint64 range = bigRange();
    const QString draw = QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=%1").arg(range);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(tool({"exec", "--repeat", "500", dbPath, draw}));
    QSet<qint64> numbers;
    int answers = 0;
    int tookTurns = 0; // workstations whose numbers are not one block: they really drew at the same time
    for (auto& w : workers) {
        qint64 previous = -1;
        bool gap = false;
        ASSERT_TRUE(w->waitForFinished(300000));
        EXPECT_EQ(w->exitCode(), 0);
        EXPECT_EQ(w->readAllStandardError(), QByteArray()); // no call failed
        for (const QString& line : rows(w->readAllStandardOutput())) {
            const QStringList cells = line.split(u'\t');
            ASSERT_EQ(cells.size(), 2) << line.toStdString();
            EXPECT_EQ(cells[0], "") << line.toStdString();
            const qint64 n = cells[1].toLongLong();
            gap = gap || (previous >= 0 && n != previous + 1);
            previous = n;
            numbers.insert(n);
            ++answers;
        }
        tookTurns += gap ? 1 : 0;
    }
    EXPECT_GE(tookTurns, 2);
    EXPECT_EQ(answers, 2000);
    EXPECT_EQ(numbers.size(), 2000); // every number handed out once
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 100000);
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 101999);
    EXPECT_EQ(sql(QString("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE IdCorrelativo = %1").arg(range)).rows[0][0].toInt(), 2000);
}

TEST_P(Processes, TwoWorkstationsSavingDifferentBanksBothSucceed)
{
    cdb::Database::closeAll();
    auto a = tool({"exec", "--repeat", "150", dbPath, "Exec cdxSetBancosCatalogo @Opcion='02', @IdBanco='BIN', @Banco='Banco A', @IdUsuario='demo'"});
    auto b = tool({"exec", "--repeat", "150", dbPath, "Exec cdxSetBancosCatalogo @Opcion='02', @IdBanco='BPA', @Banco='Banco B', @IdUsuario='mlopez'"});
    for (auto* p : {a.get(), b.get()}) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0);
        EXPECT_EQ(p->readAllStandardError(), QByteArray());
        const QStringList answers = rows(p->readAllStandardOutput());
        EXPECT_EQ(answers.size(), 150);
        EXPECT_EQ(answers.filter(QRegularExpression("^\\S")).size(), 0); // every Error empty (then the bank's version)
    }
    EXPECT_EQ(sql("SELECT Banco, IdUsuarioModifica FROM Bancos WHERE IdBanco IN ('BIN', 'BPA') ORDER BY IdBanco").rows,
              std::vector<QVariantList>({{"Banco A", "demo"}, {"Banco B", "mlopez"}}));
}

// A process that records numbers is killed mid-way: every number it had been answered is kept.
TEST_P(Processes, WhatWasAnsweredSurvivesAKilledProcess)
{
    const qint64 range = bigRange();
    auto w = tool({"exec", "--repeat", "100000", dbPath, QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=%1").arg(range)});
    QByteArray out;
    while (rows(out).size() < 300 && w->state() == QProcess::Running) {
        w->waitForReadyRead(10000);
        out += w->readAllStandardOutput();
    }
    ::kill(pid_t(w->processId()), SIGKILL);
    ASSERT_TRUE(w->waitForFinished(10000));
    EXPECT_EQ(w->exitStatus(), QProcess::CrashExit);
    out += w->readAllStandardOutput();
    const QStringList answered = rows(out); // a line cut by the kill was not answered whole
    ASSERT_GE(answered.size(), 300);
    cdb::Database::closeAll();
    QSet<qint64> kept;
    for (const auto& row : sql(QString("SELECT Numero FROM BancosCorrelativosUsados WHERE IdCorrelativo = %1").arg(range)).rows)
        kept.insert(row[0].toLongLong());
    for (const QString& line : answered)
        EXPECT_TRUE(kept.contains(line.split(u'\t').value(1).toLongLong())) << line.toStdString();
}

BOTH_BACKENDS(Processes);
