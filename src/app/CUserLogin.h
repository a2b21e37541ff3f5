#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "data/FileFormat.h"

class CCounterSet;
class CSecuritySet;

namespace mv::db {
class Database;
}

// The database password: a setting ("Settings"/"DatabasePassword" of the profile), never a
// text of the program. It and the connect strings made from it are never shown or logged.
QString DatabasePassword();

// The login controller: builds the connect strings, opens the document's connection, runs the
// login dialog, checks a name and password against table Security, creates the first user on
// a new database and keeps the logged-in user until the program ends.
class CUserLogin {
public:
    // The sentinel's name and password once the first user exists: never a login, never
    // "NEW...", never a credential.
    static constexpr const char* FirstRunMarker = "SET";
    static constexpr long SecurityCounter = 8;
    static constexpr int ID_APP_EXIT = 57665;
    // The first login and the security view refuse an empty name or password with this.
    static constexpr unsigned kEmptyNameOrPassword = 61531;

    CUserLogin();
    ~CUserLogin();
    CUserLogin(const CUserLogin&) = delete;
    CUserLogin& operator=(const CUserLogin&) = delete;

    // Opens the document's connection and runs the login dialog modally; returns when it has
    // closed. A database file that cannot be used (missing, damaged, read-only, of a newer
    // format, ...) is reported with its name and what to do, and the program ends with a
    // failure status (the exit command is posted). A file of an older format is upgraded.
    void Open();
    // Starts on a worker what Open does to the file before the dialog (look at it, open it
    // for db, check or upgrade its format), so that the login finds it done. Open takes that
    // result when the connect string and the registry are still the ones it was made with,
    // and does the work itself otherwise. The free-space probe is the one set now.
    void PrepareOpen(mv::db::Database* db);
    // TRUE when the pair logs in, including the creation of the first user.
    bool Check(const QString& name, const QString& password);
    // True when the last Check refused an empty name or password of the first account (it
    // has said so): no failed attempt.
    bool RefusedEmpty() const { return m_refusedEmpty; }
    // Clears login pending and makes the user connect string.
    void SetConnect();
    // show: tells the user that the login failed four times.
    void ReportFailure(bool show);

    QString GetConnect() const { return m_connect; }
    QString GetLoginName() const { return m_loginName; }
    // The logged-in user's credential (not the password).
    QString GetLoginPassword() const { return m_credential; }
    long UserId() const { return m_userId; }
    bool LoginPending() const { return m_loginPending; }
    CSecuritySet* SecuritySet() const { return m_security; }

    // Back to the state at construction (the sets closed and deleted); for a program run
    // that starts over on another document.
    void Reset();

    // The data-source registry the connection is looked up in; empty: the user's default one.
    QString RegistryPath;
    // Switches tracing off on the connection; returns -1 when that failed. SQLite keeps no
    // trace, so the default succeeds.
    std::function<int(mv::db::Database&)> TraceOff;
    // Free space beside the database file; empty: the file system's own figure.
    mv::data::FreeSpaceProbe FreeSpace;

private:
    struct Prepared;

    bool CreateFirstUser(const QString& name, const QString& password);
    void CloseSets();
    // Waits for the prepared open and gives its outcome, db then holding its connection,
    // when it was made for db and connect; false when there is none to take (or it was made
    // for something else, and is dropped).
    bool TakePrepared(mv::db::Database& db, const QString& connect, mv::data::OpenOutcome& out);
    // Waits for the prepared open and closes what it opened.
    void DropPrepared();

    long m_userId = 0;
    QString m_connect;
    QString m_loginName;
    QString m_credential;
    bool m_loginPending = true;
    bool m_refusedEmpty = false;
    CSecuritySet* m_security = nullptr;
    CCounterSet* m_counters = nullptr;
    std::unique_ptr<Prepared> m_prepared;
};

// The one login controller of the program.
extern CUserLogin UserLogin;

// Posts the exit command to the main window (ends the program).
void PostAppExit();
