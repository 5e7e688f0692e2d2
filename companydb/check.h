#pragma once
// The ledger check: reads a whole company in one consistent state and lists every place where its
// money breaks the rules the procedures keep. It changes nothing. `caldora-companydb check` runs it;
// the tests run it after every sequence of money operations.
//
// What it verifies:
//   - every applied movement's entry balances in its stored amounts (the sums apply compares);
//   - each transfer leaves the transit account (Parametros CUENTA_TRANSITO) at zero to the cent in
//     the accounting currency, and its two legs agree: each points at the other, one debit and one
//     credit, the same date, both void or neither;
//   - no amount column holds an amount beyond 13 + 2 digits (10^13 units or more);
//   - a check number is used once per account, and each number of a check-number range once;
//   - no void movement is marked in a reconciliation;
//   - reconciliation marks lie only on applied movements of that reconciliation's account, dated up
//     to the end of its period, and the marks on the movement agree with the reconciliation's rows;
//   - a settled receipt names one applied credit movement, a pending one none;
//   - the storage's own check (SQLite: integrity and foreign keys; PostgreSQL: every constraint
//     validated).
// Sums are whole ten-thousandths in 64 bits; a sum beyond them is itself a finding.
#include <QString>
#include <QStringList>
#include <vector>

namespace cdb {

class Database;

struct CheckFinding {
    QString key;  // what it is about: "movimiento 1234", "transferencia 1200 y 1201", "cuenta 1, cheque No. 1005"
    QString text; // what is wrong, in Spanish
    QString line() const { return key + QStringLiteral(": ") + text; }
};

struct CheckReport {
    std::vector<CheckFinding> findings;
    QStringList storage; // what the storage's own check did, in words
    QStringList lines() const;
    // The keys of the findings, in order (tests look for them).
    QStringList keys() const;
};

// Checks the company. Returns false with a Spanish message in *error when it could not be read.
bool checkCompany(Database& db, CheckReport* report, QString* error);

} // namespace cdb
