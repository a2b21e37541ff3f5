/*
 * Runs the reminder threads and ties the start-up services to the splash, the login and those
 * threads. A reminder sleeps for a random delay, queries its table on the document's connection
 * and asks for a modeless box when a row is found. The threads hold a bare pointer to that
 * connection, so they must be stopped before the document closes it. InstallShellStartup puts the
 * services in place and arranges that stop for the end of the event loop.
 */
#include "app/WorkerThreads.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThreadPool>

#include "app/CDataCentral.h"
#include "app/CSecurityView.h"
#include "app/CSplash.h"
#include "app/CUserLogin.h"
#include "app/ModuleViews.h"
#include "data/CApptSet.h"
#include "data/CToDoSet.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"
#include "ui/StringIds.h"

using namespace mv::gui;

namespace {
constexpr unsigned kApptsDue = 59653;
constexpr unsigned kTodosDue = 59654;
}  // namespace

int EmptyHintThreadProc(EmptyHintRecord hint) {
    // The box is queued to the user-interface thread and shown modeless, so nothing waits
    // for it and no thread of its own is needed.
    if (hint.show)
        MessageService::current().showIdModeless(IDS_TABLE_EMPTY, MB_OK | MB_ICONINFORMATION);
    return 0;
}

ReminderThreads::ReminderThreads(Seams seams) : m_seams(std::move(seams)) {
    // The sleeper is settled here because Stop must wake the very object the threads sleep on; a
    // null clock or random source is resolved later, in Remind.
    if (!m_seams.sleeper) m_seams.sleeper = std::make_shared<mv::core::InterruptibleSleeper>();
}

ReminderThreads::~ReminderThreads() { Stop(); }

void ReminderThreads::Start(int (ReminderThreads::*proc)(mv::db::Database*)) {
    std::lock_guard lock(m_mutex);
    // Tested under the lock Stop sets it under, so a thread is either in the list Stop takes or
    // never started. The flag is not cleared again: after Stop this object starts no more
    // reminders.
    if (m_stopping) return;
    // Read here, on the user-interface thread that owns it; the document outlives the thread.
    mv::db::Database* db = CurrentDatabase;
    m_threads.emplace_back([this, proc, db] { (this->*proc)(db); });
}

void ReminderThreads::StartTodoReminder() { Start(&ReminderThreads::TodoReminderThreadProc); }

void ReminderThreads::StartApptReminder() { Start(&ReminderThreads::ApptReminderThreadProc); }

void ReminderThreads::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Taking the list out lets the joins run without holding the mutex. A second Stop finds it
        // empty and has nothing to join.
        threads.swap(m_threads);
    }
    // The flag is already set, so a thread whose sleep ends now sees it before it touches the
    // database.
    m_seams.sleeper->WakeAll();
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

// Unlike Stop, leaves m_stopping alone and wakes nobody: the threads sleep their full delay, and
// more can be started afterwards.
void ReminderThreads::Join() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

template <class Set>
int ReminderThreads::Remind(mv::db::Database* db, int baseMs, const QString& select,
                            unsigned message) {
    // The day the thread started, even when the delay runs past midnight.
    const QDate today = (m_seams.clock ? *m_seams.clock : mv::core::Clock::current()).Today();
    mv::core::RandomSource& random =
        m_seams.random ? *m_seams.random : mv::core::RandomSource::current();
    // The draw is added to the base: a base of 5000 and a draw of 1200 give a sleep of 6200 ms.
    const int delay = baseMs + random.Bounded(baseMs);
    if (!m_seams.sleeper->SleepFor(delay) || m_stopping) return 0;
    // No login opened the connection: the program is ending, and there is nothing to remind of.
    if (!db || !db->IsOpen()) return 0;
    Set set(db);
    // Month comes first, and each arg call fills both places of its marker: 5 March 2024 gives
    // "[date] > #3/5/2024# OR [date] = #3/5/2024#".
    set.m_strFilter = QStringLiteral("[date] > #%1/%2/%3# OR [date] = #%1/%2/%3#")
                          .arg(today.month())
                          .arg(today.day())
                          .arg(today.year());
    try {
        set.Open(mv::db::RecordSet::dynaset, select);
    } catch (const mv::db::DbError&) {
        // A set that cannot be opened has nothing to remind of; the user is told nothing.
        return 0;
    }
    // One matching row is enough, so no row is read or counted. The set is closed before the box
    // is requested.
    const bool due = !set.IsEOF();
    set.Close();
    // Stop may have begun during the query; no box is put up then.
    if (due && !m_stopping)
        MessageService::current().showIdModeless(message, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int ReminderThreads::TodoReminderThreadProc(mv::db::Database* db) {
    return Remind<CToDoSet>(db, 5000, QStringLiteral("SELECT * FROM [Todo]"), kTodosDue);
}

int ReminderThreads::ApptReminderThreadProc(mv::db::Database* db) {
    return Remind<CApptSet>(db, 10000, QStringLiteral("SELECT * FROM [Appt]"), kApptsDue);
}

ShellStartupServices::ShellStartupServices(ReminderThreads::Seams seams)
    : m_reminders(std::make_unique<ReminderThreads>(std::move(seams))) {}

ShellStartupServices::~ShellStartupServices() { Shutdown(); }

void ShellStartupServices::StartSplash() { SplashThreadProc(SplashMs); }

bool ShellStartupServices::LoginPending() const { return UserLogin.LoginPending(); }

void ShellStartupServices::PrepareLogin() {
    // After a login there is no dialog ahead that could use the prepared file.
    if (UserLogin.LoginPending()) UserLogin.PrepareOpen(CurrentDatabase);
}

void ShellStartupServices::OpenLogin() { UserLogin.Open(); }

void ShellStartupServices::StartTodoReminder() { m_reminders->StartTodoReminder(); }

void ShellStartupServices::StartApptReminder() { m_reminders->StartApptReminder(); }

void ShellStartupServices::Shutdown() { m_reminders->Stop(); }

ShellStartupServices& InstallShellStartup() {
    // Static because the seam keeps only a pointer it does not own; the object must outlive every
    // use through it.
    static ShellStartupServices services;
    // When these come before RegisterBuiltInViews, that function finds modules 0 and 5 taken and
    // leaves them.
    RegisterModuleView(0, [] { return new CDataCentral; });
    RegisterModuleView(5, [] { return new CSecurityView; });
    SetStartupServices(&services);
    SetEmptyHintStarter([](EmptyHintRecord record) { EmptyHintThreadProc(record); });
    // The event loop ends before the application closes its document.
    static bool connected = false;
    // Without an application object nothing is connected and the flag stays false, so a later call
    // can still connect; once connected, repeated calls add no second handler.
    if (QCoreApplication* app = QCoreApplication::instance(); app && !connected) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { services.Shutdown(); });
        connected = true;
    }
    return services;
}

void ConnectSessionBusEarly() {
    // The returned object is dropped on purpose: Qt keeps the session connection open and shared,
    // so later callers get the same one.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}
