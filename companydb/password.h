#pragma once
// Passwords are kept only as salted PBKDF2-SHA256 hashes.
#include <QString>

namespace cdb {
QString hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QString& stored);
// The work of checking a password, spent for a user that does not exist, so that the time of an
// answer does not tell which user names exist.
void spendPasswordWork(const QString& password);
}
