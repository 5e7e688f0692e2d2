/*
 * Registers, once for each family name, a set of procedure options that write a bank and then end
 * in one chosen way, and supplies a fixture that calls them from a second connection. Each option
 * is a lambda under the family's name, built from one shared bank writer. The fixture registers
 * the family before the base setup runs, opens the second connection only when a test first asks
 * for it, and closes it before the base teardown. seen() reads through that second connection with
 * the family's LISTA option.
 */
#include "support/testprocedures.h"

#include "companydb/clock.h"
#include "companydb/procedure.h"

#include <QSet>

void registerTestProcedures(const TestProcedureFamily& family)
{
    // Holds the names already registered for the whole process, so a later family with the same
    // name keeps the first family's refusal, codes, key and counter.
    static QSet<QString> done;
    if (done.contains(family.name))
        return;
    done.insert(family.name);
    cdb::Registry& r = cdb::procedures();
    const bool takesKey = family.takesKey;
    // The bank code comes from the call's @IdBanco. nextId runs only after the insert, and only
    // when the family takes keys.
    auto writeBank = [takesKey](cdb::Ctx& c) {
        c.exec("INSERT INTO Bancos (IdBanco, Banco, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?)",
               {c.text(u"IdBanco"), QStringLiteral("Banco de prueba"), QStringLiteral("demo"), cdb::Ctx::now()});
        if (takesKey)
            c.nextId("Bancos");
    };
    // These are copied into locals so the lambdas, captured by value, do not depend on the
    // caller's family. With codes "ZZ", like is "ZZ%", which matches ZZ1 and ZZAB; with empty
    // codes, "%" matches every bank.
    const QString p = family.name, refusal = family.refusal, like = family.codes + '%';
    // A null pointer means SERIALIZA keeps no count.
    int* const serializationRuns = family.serializationRuns;
    r.add(p, "GRABA", cdb::Access::Write, [=](cdb::Ctx& c) {
        writeBank(c);
        return cdb::textStatus(QString());
    });
    r.add(p, "RECHAZA", cdb::Access::Write, [=](cdb::Ctx& c) -> cdb::Result {
        writeBank(c);
        c.refuse(refusal);
    });
    r.add(p, "RESPONDE", cdb::Access::Write, [=](cdb::Ctx& c) { // the old way: a status row with the text
        writeBank(c);
        return cdb::textStatus("Rechazado por la fila de estado.");
    });
    r.add(p, "FALLA", cdb::Access::Write, [=](cdb::Ctx& c) -> cdb::Result {
        writeBank(c);
        throw cdb::Failure{"Falla a medio camino."};
    });
    r.add(p, "DUPLICA", cdb::Access::Write, [=](cdb::Ctx& c) { // a key the table already has: the database refuses
        writeBank(c);
        writeBank(c);
        return cdb::textStatus(QString());
    });
    r.add(p, "MONTO", cdb::Access::Write, [=](cdb::Ctx& c) { // a reader's refusal after a write
        writeBank(c);
        c.money(u"Valor");
        return cdb::textStatus(QString());
    });
    // The fourth argument gives the status row the columns Error, Corre and IdMovBanco.
    r.add(p, "COLUMNAS", cdb::Access::Write,
          [=](cdb::Ctx& c) -> cdb::Result {
              writeBank(c);
              c.refuse("Sin números.");
          },
          cdb::StatusRow{{"Error", "Corre", "IdMovBanco"}});
    r.add(p, "SERIALIZA", cdb::Access::Write, [=](cdb::Ctx& c) { // the server gives up the transaction
        if (serializationRuns)
            ++*serializationRuns;
        writeBank(c);
        c.scalar("SELECT falla_serializacion_unidad()");
        return cdb::textStatus(QString());
    });
    // This option is registered as a read even though it writes.
    r.add(p, "LEE_Y_GRABA", cdb::Access::Read, [=](cdb::Ctx& c) {
        writeBank(c);
        return cdb::textStatus(QString());
    });
    r.add(p, "LISTA", cdb::Access::Read, [=](cdb::Ctx& c) {
        return c.query("SELECT IdBanco FROM Bancos WHERE IdBanco LIKE ? ORDER BY IdBanco", {like});
    });
    r.add(p, "CUENTA", cdb::Access::Read, [=](cdb::Ctx& c) {
        return c.query("SELECT COUNT(*) AS Cuantos FROM Bancos WHERE IdBanco LIKE ?", {like});
    });
    // With two banks this returns three rows; the last one is (2, ""), padded with an empty text
    // to match the two columns.
    r.add(p, "LEE_DOS", cdb::Access::Read, [](cdb::Ctx& c) {
        cdb::Result r = c.query("SELECT IdBanco, Banco FROM Bancos ORDER BY IdBanco");
        r.rows.push_back({c.scalar("SELECT COUNT(*) FROM Bancos"), QString()});
        return r;
    });
    r.add(p, "SUMA", cdb::Access::Read, [](cdb::Ctx& c) {
        cdb::Result r = c.query("SELECT IdBancoCuenta, SUM(Total) AS Saldo, MAX(Fecha) AS Ultima, COUNT(*) AS Cuantos "
                                "FROM BancosMovimientos GROUP BY IdBancoCuenta ORDER BY IdBancoCuenta");
        // Tags the aggregate columns so readers take Saldo as an amount and Ultima as a date.
        r.setType(u"Saldo", cdb::ColumnType::Amount).setType(u"Ultima", cdb::ColumnType::Date);
        return r;
    });
}

// Registering twice for the same name does nothing, so each test can call this.
void TwoWorkstationsTest::SetUp()
{
    registerTestProcedures(family_);
    CompanyDbTest::SetUp();
}

void TwoWorkstationsTest::TearDown()
{
    // Closes the second connection before the base teardown, then sets the lock wait to 10000 for
    // whatever runs next.
    other.reset();
    cdb::Database::setLockWait(10000);
    CompanyDbTest::TearDown();
}

// Opens the second connection once and reuses it. If opening fails, the reason in e goes into the
// test failure.
cdb::Database& TwoWorkstationsTest::second()
{
    if (!other) {
        QString e;
        other = cdb::Database::openSeparate(dbPath, &e);
        EXPECT_TRUE(other) << e.toStdString();
    }
    return *other;
}

// Runs LISTA on the second connection and keeps the first column of each row. For example, banks
// ZZ1 and ZZ2 give {"ZZ1", "ZZ2"}.
QStringList TwoWorkstationsTest::seen()
{
    cdb::Result r;
    QString e;
    EXPECT_TRUE(second().execute("Exec " + family_.name + " @Opcion='LISTA'", &r, &e)) << e.toStdString();
    QStringList out;
    for (const auto& row : r.rows)
        out << row[0].toString();
    return out;
}
