#pragma once

#include <condition_variable>
#include <mutex>

namespace mv::core {

// Sleeps that a shut-down can cut short. Each owner of threads has its own: waking one
// stops only the threads it was given to.
class Sleeper {
public:
    virtual ~Sleeper();
    // False when woken for the shut-down before the time had passed.
    virtual bool SleepFor(int ms) = 0;
    // Wakes every sleeper now and later; from then on SleepFor returns false at once.
    virtual void WakeAll() = 0;
};

class InterruptibleSleeper : public Sleeper {
public:
    bool SleepFor(int ms) override;
    void WakeAll() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

}  // namespace mv::core
