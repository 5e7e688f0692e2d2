#pragma once
// The one clock of the program, the demo company, the company database and the tests: every
// "today" and "now" is read here, never from QDate::currentDate() or QDateTime::currentDateTime()
// directly. The suite is run at awkward dates by faking this process's clock (faketime), so
// nothing that follows this clock may assume what day it is.
#include <QDate>
#include <QDateTime>

namespace cdb {

// The local date and time of this workstation.
QDateTime clockNow();
// The local date of this workstation.
QDate today();

} // namespace cdb
