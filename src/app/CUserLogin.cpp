#include "app/CUserLogin.h"

#include <thread>

#include "app/CLoginDlg.h"
#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/Credentials.h"
#include "app/OpenFaultMessages.h"
#include "data/CCounterSet.h"
#include "data/CSecuritySet.h"
#include "data/Connect.h"
#include "data/FileFormat.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "ui/AppState.h"

using namespace mv::gui;
using mv::db::DbError;

CUserLogin UserLogin;

namespace {

constexpr unsigned kFailedFourTimes = 51463;
constexpr unsigned kFirstUserCreated = 51464;

// Access pads and keeps what it is given; the comparison ignores what trails a stored name.
QString TrimTrailing(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 &&
           (s[n - 1] == u' ' || s[n - 1] == u'\t' || s[n - 1] == u'\r' || s[n - 1] == u'\n'))
        --n;
    return s.left(n);
}

// Thrown inside the first-run transaction when no id could be had (already reported).
struct NoIdGiven {};

// The shared connect string, formatted with the database password.
QString SharedConnectString() {
    return QStringLiteral("ODBC;DSN=QORVEL;FIL=MS Access;UID=admin;PWD=%1;")
        .arg(DatabasePassword());
}

void ShowStop(const QString& text) { MessageService::current().show(0, text, MB_OK | MB_ICONSTOP); }

// A start-up that cannot go on ends the program with a failure status.
void EndAtStart() {
    SetExitStatus(kStartupFailed);
    PostAppExit();
}

}  // namespace

QString DatabasePassword() {
    return Profile::current().GetProfileString(QStringLiteral("Settings"),
                                               QStringLiteral("DatabasePassword"));
}

void PostAppExit() {
    if (CommandRouter* router = CommandRouter::instance()) router->post(CUserLogin::ID_APP_EXIT);
}

// A file opened on a worker for the document's connection, ahead of the login.
struct CUserLogin::Prepared {
    mv::db::Database* target = nullptr;
    QString connect;
    QString registryPath;
    mv::db::Database db;
    mv::data::OpenOutcome outcome;
    std::thread worker;
};

CUserLogin::CUserLogin() : TraceOff([](mv::db::Database&) { return 0; }) {}

CUserLogin::~CUserLogin() {
    DropPrepared();
    CloseSets();
}

void CUserLogin::PrepareOpen(mv::db::Database* db) {
    DropPrepared();
    if (!db) return;
    auto p = std::make_unique<Prepared>();
    p->target = db;
    p->connect = SharedConnectString();
    p->registryPath = RegistryPath;
    Prepared* work = p.get();
    p->worker = std::thread([work, probe = FreeSpace] {
        const mv::db::DataSourceRegistry registry(work->registryPath);
        work->outcome = mv::data::OpenDataFile(work->db, work->connect, &registry, probe);
    });
    m_prepared = std::move(p);
}

bool CUserLogin::TakePrepared(mv::db::Database& db, const QString& connect,
                              mv::data::OpenOutcome& out) {
    if (!m_prepared) return false;
    m_prepared->worker.join();
    const std::unique_ptr<Prepared> p = std::move(m_prepared);
    if (p->target != &db || p->connect != connect || p->registryPath != RegistryPath) {
        p->db.Close();
        return false;
    }
    out = p->outcome;
    // As the work done here would leave it: open on the file, or closed.
    if (out.ok())
        db.TakeConnection(p->db);
    else
        db.Close();
    return true;
}

void CUserLogin::DropPrepared() {
    if (!m_prepared) return;
    m_prepared->worker.join();
    m_prepared.reset();
}

void CUserLogin::CloseSets() {
    for (mv::db::RecordSet* set : {static_cast<mv::db::RecordSet*>(m_security),
                                   static_cast<mv::db::RecordSet*>(m_counters)}) {
        if (set && set->IsOpen()) set->Close();
    }
    delete m_security;
    m_security = nullptr;
    delete m_counters;
    m_counters = nullptr;
}

void CUserLogin::Reset() {
    DropPrepared();
    CloseSets();
    m_userId = 0;
    m_connect.clear();
    m_loginName.clear();
    m_credential.clear();
    m_loginPending = true;
}

void CUserLogin::Open() {
    ConnectString = SharedConnectString();
    mv::db::Database* db = CurrentDatabase;
    if (!db) {
        DropPrepared();
        PostAppExit();
        return;
    }
    CloseSets();
    m_security = new CSecuritySet(db);
    // The file is looked at before the login, so that a file that cannot be used is said now
    // and not at the first save. No login can follow: say which file, what to do, and end.
    const QString connect = m_security->GetDefaultConnect();
    mv::data::OpenOutcome opened;
    if (!TakePrepared(*db, connect, opened)) {
        const mv::db::DataSourceRegistry registry(RegistryPath);
        opened = mv::data::OpenDataFile(*db, connect, &registry, FreeSpace);
    }
    if (!opened.ok()) {
        ShowOpenFault(opened);
        EndAtStart();
        return;
    }
    if (TraceOff && TraceOff(*db) == -1)
        MessageService::current().show(0, QStringLiteral("SQLSetConnectAttr(SQL_TRACE_OFF) failed"),
                                       MB_OK | MB_ICONINFORMATION);
    try {
        m_security->Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Security]"));
    } catch (const DbError& e) {
        ShowStop(e.text());
        EndAtStart();
        return;
    }
    m_security->m_bEmpty = m_security->IsEOF();

    CLoginDlg dlg(*this);
    Dialogs::current().exec(dlg);
}

bool CUserLogin::Check(const QString& name, const QString& password) {
    m_refusedEmpty = false;
    if (!m_security || !m_security->IsOpen()) return false;
    CSecuritySet& set = *m_security;
    set.MoveFirst();
    while (!set.IsEOF() && set.m_id != 0) set.MoveNext();
    if (set.IsEOF()) return false;
    if (set.m_name.left(3) == QLatin1String("NEW")) {
        // The first account must not be open to anyone: no empty name or password.
        if (name.isEmpty() || password.isEmpty()) {
            m_refusedEmpty = true;
            MessageService::current().showId(kEmptyNameOrPassword, MB_OK | MB_ICONSTOP);
            return false;
        }
        return CreateFirstUser(name, password);
    }

    bool nameFound = false;
    for (set.MoveNext(); !set.IsEOF(); set.MoveNext()) {
        const QString stored = TrimTrailing(set.m_name);
        if (stored != name) continue;
        nameFound = true;
        if (!mv::app::VerifyCredential(password, set.m_password)) continue;
        SetConnect();
        m_userId = set.m_id;
        m_loginName = stored;
        m_credential = set.m_password;
        ReloadCategoryManagers();
        return true;
    }
    // An unknown name takes as long to refuse as a wrong password.
    if (!nameFound) mv::app::VerifyDummyCredential(password);
    return false;
}

bool CUserLogin::CreateFirstUser(const QString& name, const QString& password) {
    const QString credential = mv::app::MakeCredential(password);
    if (credential.isEmpty()) {
        ShowStop(QStringLiteral("The password could not be secured."));
        return false;
    }
    mv::db::Database* db = m_security->m_pDatabase;
    CSecuritySet& set = *m_security;
    long id = CCounterSet::kNoId;
    bool created = false;
    m_counters = new CCounterSet(db);
    try {
        m_counters->Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
        // The marker and the new user are written together or not at all: a half-done first
        // run would leave a database that nobody can log in to.
        db->Transaction([&] {
            id = m_counters->GetNextId(SecurityCounter, true);
            if (id == CCounterSet::kNoId) throw NoIdGiven{};
            set.Edit();
            set.m_name = QString::fromLatin1(FirstRunMarker);
            set.m_password = QString::fromLatin1(FirstRunMarker);
            set.Update();
            set.AddNew();
            set.m_id = qint32(id);
            set.m_name = name;
            set.m_password = credential;
            set.Update();
        });
        created = true;
    } catch (const DbError& e) {
        ShowStop(e.text());
    } catch (const NoIdGiven&) {
        // GetNextId has said why.
    }
    if (m_counters->IsOpen()) m_counters->Close();
    delete m_counters;
    m_counters = nullptr;

    // After a rollback the set's members and keyset no longer match the table.
    set.Requery();
    if (!created) return false;

    SetConnect();
    m_userId = id;
    m_loginName = name;
    m_credential = credential;
    ReloadCategoryManagers();
    MessageService::current().showId(kFirstUserCreated, MB_OK | MB_ICONINFORMATION);
    return true;
}

void CUserLogin::SetConnect() {
    m_loginPending = false;
    m_connect = QStringLiteral("ODBC;DSN=QORVEL;FIL=MS Access;MaxBufferSize=2048;PWD=%1;UID=admin;")
                    .arg(DatabasePassword());
    UserConnectString = m_connect;
}

void CUserLogin::ReportFailure(bool show) {
    if (show) MessageService::current().showId(kFailedFourTimes, MB_OK | MB_ICONSTOP);
}
