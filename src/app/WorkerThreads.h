#pragma once

#include <QDate>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/StartupServices.h"
#include "journals/EmptyHint.h"

namespace mv::db {
class Database;
}

// The seams of the reminder threads: today's date, the random delay and the sleep.
namespace mv::app {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate Today() const = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number from 0 to max inclusive.
    virtual int Bounded(int max) = 0;
};

// Sleeps that the shut-down can cut short.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    // False when woken for the shut-down before the time had passed.
    virtual bool SleepFor(int ms) = 0;
    // Wakes every sleeper now and later; from then on SleepFor returns false at once.
    virtual void WakeAll() = 0;
};

class SystemClock : public Clock {
public:
    QDate Today() const override { return QDate::currentDate(); }
};

class SystemRandom : public RandomSource {
public:
    int Bounded(int max) override;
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

}  // namespace mv::app

// Shows string 51466 when the hint's flag is set. It gets a copy of the view's record: the
// view may be gone while the box is open. The box is modeless and never waits.
int EmptyHintThreadProc(EmptyHintRecord hint);

// The two reminders: after a random delay each looks for rows dated today or later and, when
// there are some, puts up a modeless box. They start once per run after the login and are
// woken and joined at shut-down, before the document closes the connection.
class ReminderThreads {
public:
    struct Seams {
        std::shared_ptr<mv::app::Clock> clock;
        std::shared_ptr<mv::app::RandomSource> random;
        std::shared_ptr<mv::app::Sleeper> sleeper;
    };

    // Null seams get the system's own.
    explicit ReminderThreads(Seams seams = {});
    ~ReminderThreads();
    ReminderThreads(const ReminderThreads&) = delete;
    ReminderThreads& operator=(const ReminderThreads&) = delete;

    void StartTodoReminder();
    void StartApptReminder();
    // Wakes the sleeping threads and waits for all of them; none touches the database after.
    void Stop();
    // Waits for the started threads to end by themselves.
    void Join();

    // The thread bodies, on the connection that was the document's when the thread started.
    int TodoReminderThreadProc(mv::db::Database* db);
    int ApptReminderThreadProc(mv::db::Database* db);

private:
    template <class Set>
    int Remind(mv::db::Database* db, int baseMs, const QString& select, unsigned message);
    void Start(int (ReminderThreads::*proc)(mv::db::Database*));

    Seams m_seams;
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stopping{false};
};

// The start-up parts of this program: the splash, the login and the reminders.
class ShellStartupServices : public IStartupServices {
public:
    explicit ShellStartupServices(ReminderThreads::Seams seams = {});
    ~ShellStartupServices() override;

    void StartSplash() override;
    bool LoginPending() const override;
    void OpenLogin() override;
    void StartTodoReminder() override;
    void StartApptReminder() override;
    // Stops and joins the reminders; the program calls it before the document closes.
    void Shutdown();

    ReminderThreads& Reminders() { return *m_reminders; }
    int SplashMs = 5000;

private:
    std::unique_ptr<ReminderThreads> m_reminders;
};

// Registers the launcher (module 0) and the security settings view (module 5), installs the
// start-up services (stopped when the event loop ends) and the views' empty-table hint. Call
// once before the application object starts. Returns the installed services.
ShellStartupServices& InstallShellStartup();
