#pragma once
// The company database's tables (version 1 of the schema, schema.sql) and the data of a new company.
#include <QDate>
#include <QString>
#include <QStringList>

namespace cdb {
class Ctx;

// The statements of schema.sql, in order, without comments.
const QStringList& baselineStatements();
// Every name schema.sql writes, as it writes it.
const QStringList& schemaIdentifiers();
// The tables of schema.sql in the order they are made (parents before the tables that refer to them).
QStringList baselineTables();

// The company itself: settings, module CB with its menu, currencies, the administrator.
void seedCompany(Ctx& c, const QString& companyName, const QString& adminPassword);
// The built-in logo (1 to 26) of a new company.
int logoForCompany(const QString& companyName);
// The demo company (demo.cpp): users, banks, accounts, chart of accounts, movements and their entries,
// reconciliations, transfers, reservations, receipts.
void seedDemo(Ctx& c, const QDate& today);
} // namespace cdb
