/*
 * Keeps one process-wide handler for database error texts, guarded by a mutex, and hands the texts
 * to it.
 */
#include "data/ErrorSink.h"

#include <QDebug>
#include <mutex>

namespace {

std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}

DriverErrorHandler& handler() {
    static DriverErrorHandler h;
    return h;
}

}  // namespace

DriverErrorHandler SetDriverErrorHandler(DriverErrorHandler h) {
    std::lock_guard lock(handlerMutex());
    DriverErrorHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void ShowDriverError(const QString& text, unsigned flags) {
    DriverErrorHandler h;
    {
        // Copied under the lock but called after it, so a handler may itself call
        // SetDriverErrorHandler without deadlock.
        std::lock_guard lock(handlerMutex());
        h = handler();
    }
    if (h)
        h(text, flags);
    else
        qWarning().noquote() << "database error:" << text;
}
