/*
 * Timed sleeps on a condition variable, which WakeAll ends early for good.
 */
#include "platform/core/Sleeper.h"

#include <chrono>

namespace mv::core {

Sleeper::~Sleeper() = default;

bool InterruptibleSleeper::SleepFor(int ms) {
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void InterruptibleSleeper::WakeAll() {
    {
        // Set under the mutex, so a sleeper about to wait cannot miss it.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
}

}  // namespace mv::core
