#pragma once

#include <QDate>
#include <QDateTime>

#include "platform/core/Seam.h"

namespace mv::core {

// Every read of "now" and "today" goes through the current clock, so tests can fix the day.
class Clock : public Seam<Clock> {
public:
    virtual ~Clock();
    // Local time.
    virtual QDateTime Now() const;
    virtual QDate Today() const { return Now().date(); }

    static Clock& production();
};

// The system's own time.
class SystemClock final : public Clock {};

}  // namespace mv::core
