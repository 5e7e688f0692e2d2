#pragma once
// Versions of the company database's schema. schema.sql is version 1; every later change is one
// step in upgrade.cpp. A new company runs every step; an older one runs the steps it lacks when it
// is opened, all in one transaction; a newer one is refused.
#include "companydb/procedure.h"

#include <functional>
#include <vector>

namespace cdb {

class Connection;

// The checks on a connection just made to a company before it is used: that it holds a company (a
// server that stops answering meanwhile is told as such), brought up to this program's schema.
// On failure returns false with a Spanish message in *error.
bool checkOpenedCompany(Connection& c, const QString& address, QString* error);

// What a step uses. Definitions are written with the schema's type names (AMOUNT, DATE, DATETIME,
// INTEGER ...) and read by each back-end in its own words.
class Upgrade {
public:
    Upgrade(Connection& connection, Ctx& ctx) : conn_(connection), ctx_(ctx) {}

    const Dialect& sql() const;
    // Reads and data changes in SQL that both back-ends run ('?' values bound in order).
    Ctx& ctx() { return ctx_; }
    int exec(const QString& statement, const QVariantList& binds = {}) { return ctx_.exec(statement, binds); }

    // CREATE TABLE / CREATE INDEX / DROP ... as written.
    void ddl(const QString& statement);
    // ALTER TABLE table ADD COLUMN definition ("NoNegociable CHAR(1) NOT NULL DEFAULT 'N'").
    void addColumn(const QString& table, const QString& definition);
    void dropColumn(const QString& table, const QString& column);
    // Gives a column a new type, turning each value with `convert` (an expression over the table's
    // columns, e.g. "CAST(Numero AS BIGINT)"; the column itself when empty). On the embedded file
    // the table is rebuilt with its keys, indexes and references. A column whose default does not
    // suit the new type needs its default given again: see `defaultValue`.
    void alterColumn(const QString& table, const QString& column, const QString& newType, const QString& convert = QString(),
                     const QString& defaultValue = QString());

    // A statement for one back-end only, where the two truly differ.
    void sqliteOnly(const QString& statement);
    void postgresOnly(const QString& statement);

    // The embedded file only: makes `table` again from `createStatement`, filling `columns` with
    // `expressions` over the old table; keys, indexes and references are kept.
    void rebuildSqliteTable(const QString& table, const QString& createStatement, const QStringList& columns,
                            const QStringList& expressions);

private:
    Connection& conn_;
    Ctx& ctx_;
};

struct UpgradeStep {
    int version;          // the version the step brings the schema to (2, 3, ...)
    QString what;         // one line: what changes
    std::function<void(Upgrade&)> apply;
};

// The steps after version 1, in order.
const std::vector<UpgradeStep>& upgradeSteps();
// The version this program writes and reads.
int currentSchemaVersion();
// Tests add steps of their own (they are kept until removed), or make the program work with an
// older version (its later steps left out; 0 for none). Clearing removes the tests' steps and the
// limit; the program's own steps stay.
void addUpgradeStepForTesting(UpgradeStep step);
void clearUpgradeStepsForTesting();
void limitSchemaVersionForTesting(int version);

// Brings an open company to the current version, or refuses a newer one (false, message in *error).
bool bringUpToDate(Connection& connection, QString* error);
// Version 1 and every step, for a new company, inside the caller's transaction.
void createCurrentSchema(Connection& connection, Ctx& ctx);
// The version recorded in the company (0 for a file made before versions were recorded; -1 when
// it cannot be read, with the reason in *error).
int recordedVersion(Connection& connection, QString* error = nullptr);

} // namespace cdb
