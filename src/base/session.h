#pragma once
// What the program reads of the company for its session, through the command layer: the company's
// settings into the application context, and the server's clock.
#include <QDateTime>

// Reads SYSDATA into the context (name, currency, logo, account-code format) and stamps the user's
// last login.
void loadCompanySettings();

// The database server's current date and time ("SELECT GETDATE() AS FECHA"); invalid when the call fails.
QDateTime serverNow();
