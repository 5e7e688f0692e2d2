#pragma once
// What a session user may write: the menu option of the window that sends each writing procedure.
// See companydb/rights.cpp for the table and Login::sessionUser for when it applies.
#include "companydb/parser.h"

#include <QString>
#include <QStringList>

namespace cdb {

class Ctx;

// Before a writing call of a session user runs: a call that names no acting user gets
// @IdUsuario = the session user, so what it stamps is that user.
void actAs(const QString& sessionUser, Call& call);

// As a writing call of a session user starts (inside its transaction): refuses a call whose
// @IdUsuario names another user, and a user who holds none of the procedure's menu options.
void checkRights(Ctx& c, const QString& sessionUser);

// The menu options that allow a writing procedure (any one of them will do); empty when any user
// of the module may send it. Unknown to the table: nullptr (such a procedure, one a test adds, is
// checked for the user it names only).
const QStringList* menuOptionsFor(const QString& procedure, const QString& option);

} // namespace cdb
