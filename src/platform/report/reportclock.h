#pragma once
// The clock the reports read "now" from: a PDF's creation date, the day in the file name a
// preview proposes. The engine keeps no clock of its own; the program hands it the one clock
// everything else follows once, at start, before any report is run. Until then "now" is
// unknown (an invalid date-time) and what would carry it goes without.
#include <QDateTime>

namespace rpt {

using Clock = QDateTime (*)();

// Sets the clock (null: none); returns the previous one.
Clock setClock(Clock clock);
// The local date and time by that clock; invalid when none was set.
QDateTime now();

} // namespace rpt
