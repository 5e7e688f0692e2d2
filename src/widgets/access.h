#pragma once
#include <QString>

// The server's yes or no for an option code. A refusal shows its message unless silent.
// An answer without a readable ERROR counts as a refusal.
bool checkAccess(const QString& optionCode, const QString& userId, bool silent, const QString& special);
