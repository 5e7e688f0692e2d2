/*
 * Keeps one program-wide clock function; now() calls it, or gives an invalid date-time when none
 * is set.
 */
#include "platform/report/reportclock.h"

namespace rpt {

namespace {
Clock current = nullptr;
}

Clock setClock(Clock clock)
{
    Clock previous = current;
    current = clock;
    return previous;
}

QDateTime now() { return current ? current() : QDateTime(); }

} // namespace rpt
