/*
 * Every date and time here comes from the local clock, and today() takes its date from clockNow().
 */
#include "companydb/clock.h"

namespace cdb {

QDateTime clockNow() { return QDateTime::currentDateTime(); }

QDate today() { return clockNow().date(); }

} // namespace cdb
