#pragma once
// Passwords are kept only as salted PBKDF2-SHA256 hashes.
#include <QString>

namespace cdb {
QString hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QString& stored);
}
