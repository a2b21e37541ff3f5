#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <atomic>
#include <mutex>

#include "platform/core/Clock.h"
#include "platform/core/RandomSource.h"
#include "platform/core/Sleeper.h"

// Test implementations of the clock, random source and sleeper seams.
namespace mv::test {

class FixedClock : public mv::core::Clock {
public:
    explicit FixedClock(QDate d) : day(d) {}
    QDate Today() const override { return day; }
    QDate day;
};

// A fixed moment: the views' "now" (a new record's day and time of day) and its day.
class FixedTimeClock : public mv::core::Clock {
public:
    explicit FixedTimeClock(QDateTime t) : now(std::move(t)) {}
    QDateTime Now() const override { return now; }
    QDateTime now;
};

// Always the largest value asked for, remembering the bounds.
class MaxRandom : public mv::core::RandomSource {
public:
    int Bounded(int max) override {
        maxima << max;
        return max;
    }
    QList<int> maxima;
};

// Returns at once, remembering the delays asked for.
class InstantSleeper : public mv::core::Sleeper {
public:
    bool SleepFor(int ms) override {
        std::lock_guard lock(mutex);
        asked << ms;
        return true;
    }
    void WakeAll() override {}
    std::mutex mutex;
    QList<int> asked;
};

// The real sleeper, telling whether the sleeps were cut short.
class WatchedSleeper : public mv::core::InterruptibleSleeper {
public:
    bool SleepFor(int ms) override {
        ++started;
        const bool full = InterruptibleSleeper::SleepFor(ms);
        (full ? completed : interrupted)++;
        return full;
    }
    std::atomic<int> started{0}, completed{0}, interrupted{0};
};

}  // namespace mv::test
