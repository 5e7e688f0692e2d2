#pragma once
// Procedures that exist only for the tests of how calls run: a family of them under one name, each
// option writing a bank (the @IdBanco it is given) and then ending as its name says.
#include "support/fixtures.h"

#include "companydb/database.h"

#include <QString>
#include <QStringList>
#include <memory>

struct TestProcedureFamily {
    QString name;                     // the procedure the tests call ("cdxPruebaUnidad")
    QString refusal = "No se puede."; // what RECHAZA refuses with
    QString codes;                    // LISTA and CUENTA: only the banks whose code starts with this
    bool takesKey = true;             // each bank written also takes the next key of Bancos
    int* serializationRuns = nullptr; // where SERIALIZA counts its runs
};

// Registers the family, once for each name, before the first call. Its options:
//   GRABA        writes, answers an empty status
//   RECHAZA      writes, then refuses with `refusal`
//   RESPONDE     writes, then answers the old way: a status row with "Rechazado por la fila de estado."
//   FALLA        writes, then fails half way ("Falla a medio camino.")
//   DUPLICA      writes the same bank twice: the database refuses the second
//   MONTO        writes, then reads @Valor as an amount (a reader's refusal after a write)
//   COLUMNAS     writes, then refuses ("Sin números."); its status row has the columns Error, Corre and IdMovBanco
//   SERIALIZA    writes, then runs falla_serializacion_unidad() (the test makes it give up the transaction)
//   LEE_Y_GRABA  a reading call that writes
//   LISTA        reading: the codes of the banks, in order
//   CUENTA       reading: how many banks there are (Cuantos)
//   LEE_DOS      reading, in two statements: the banks (IdBanco, Banco), then a row with their count
//   SUMA         reading: balance (an amount), last date and count of the movements of each account
void registerTestProcedures(const TestProcedureFamily& family);

// A test on both back-ends with a family of test procedures and a second workstation: a connection of
// its own to the test's company, opened the first time it is asked for.
class TwoWorkstationsTest : public CompanyDbTest {
protected:
    explicit TwoWorkstationsTest(TestProcedureFamily family) : family_(std::move(family)) {}
    void SetUp() override;
    void TearDown() override;
    cdb::Database& second();
    // The banks the second workstation sees, by code (LISTA: a reading call, never held up by a writer).
    QStringList seen();

    std::shared_ptr<cdb::Database> other;

private:
    TestProcedureFamily family_;
};
