#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/StartupServices.h"
#include "journals/EmptyHint.h"
#include "platform/core/Clock.h"
#include "platform/core/RandomSource.h"
#include "platform/core/Sleeper.h"

namespace mv::db {
class Database;
}

// Shows string 51466 when the hint's flag is set. It gets a copy of the view's record: the
// view may be gone while the box is open. The box is modeless and never waits.
int EmptyHintThreadProc(EmptyHintRecord hint);

// The two reminders: after a random delay each looks for rows dated today or later and, when
// there are some, puts up a modeless box. They start once per run after the login and are
// woken and joined at shut-down, before the document closes the connection.
class ReminderThreads {
public:
    // The day, the delay and the sleep of these threads.
    struct Seams {
        std::shared_ptr<mv::core::Clock> clock;
        std::shared_ptr<mv::core::RandomSource> random;
        std::shared_ptr<mv::core::Sleeper> sleeper;
    };

    // A null clock or random source is the installed one; a null sleeper is one of their own.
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
    void PrepareLogin() override;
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

// Starts connecting to the session bus on a worker. The accessibility bridge connects when the
// first window is shown and waits for the connection (without a bus, for the attempt to launch
// one); begun at once, the splash and the frame are built meanwhile. Call after the
// application object is made.
void ConnectSessionBusEarly();
