/*
 * Supplies the system's local time and the one shared default clock.
 */
#include "platform/core/Clock.h"

namespace mv::core {

Clock::~Clock() = default;

QDateTime Clock::Now() const { return QDateTime::currentDateTime(); }

Clock& Clock::production() {
    static SystemClock clock;
    return clock;
}

}  // namespace mv::core
