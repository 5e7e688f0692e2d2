#pragma once
#include <QSqlDatabase>
#include <QString>

namespace cdb {
bool createSchema(QSqlDatabase& db, QString* error);
// The company itself: settings, module CB with its menu, currencies, the administrator.
bool seedCompany(QSqlDatabase& db, const QString& companyName, const QString& adminPassword, QString* error);
// The built-in logo (1 to 26) of a new company.
int logoForCompany(const QString& companyName);
// The demo company's data: users, banks, accounts, chart of accounts, movements ...
bool seedDemo(QSqlDatabase& db, QString* error);
}
