/*
 * Exercises the login, the security view, the launcher, the reminder threads and the splash
 * against a real database file in a temporary folder, with scripted dialogs and recorded messages.
 * Before each test, init builds a fixture, a new database, a registry that names it and a command
 * router, and hangs them on the program's globals; teardown steps take them off again. A test that
 * needs special rows opens the database itself, writes them and closes it, so that the login then
 * opens the file by its own path. Results are read from the Security table, the message log and
 * the list of commands carried out. The last two tests run the whole application object.
 */
#include <sys/stat.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/CDataCentral.h"
#include "app/CLoginDlg.h"
#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CPIMDoc.h"
#include "app/CSecurityView.h"
#include "app/CSplash.h"
#include "app/CUserLogin.h"
#include "app/CategoryBarManagers.h"
#include "app/Credentials.h"
#include "app/WorkerThreads.h"
#include "data/CSecuritySet.h"
#include "data/CurrentIds.h"
#include "data/FileFormat.h"
#include "data/Schema.h"
#include "data/Seed.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "platform/gui/ResourceBundle.h"
#include "support/ClockFakes.h"
#include "support/OldFormat.h"
#include "support/OrdinaryUser.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"

using namespace mv::gui;

namespace {

// The command posted when the login ends the program. It arrives through the event loop, so tests
// wait for it in m_commands with QTRY_COMPARE rather than look for it straight after the dialog
// closes.
constexpr int ID_APP_EXIT = 57665;

// One Security row as it stands in the table. The password is the stored column: a credential
// string for an account, the plain marker SET for the row with id 0 once the first user exists.
struct Row {
    int id;
    QString name;
    QString password;
};

using mv::test::FixedClock;
using mv::test::InstantSleeper;
using mv::test::MaxRandom;
using mv::test::WatchedSleeper;

}  // namespace

// The test object outlives its tests, while the fixture is made in init and destroyed in cleanup.
// State kept here rather than in the fixture has to be set back by init, or one test's commands
// and counts would show up in the next.
class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<mv::test::ProgramFixture> m_fx;
    // These four point into m_fx and own nothing. They are set in init and dangle once cleanup has
    // destroyed the fixture, so they may be used only within a test.
    QTemporaryDir* m_dir = nullptr;
    Profile* m_profile = nullptr;
    ScriptedMessageService* m_msgs = nullptr;
    ScriptedDialogs* m_dialogs = nullptr;
    // The router keeps a plain pointer to m_appTarget, so the map must live as long as the router
    // can still deliver a command.
    std::unique_ptr<CommandRouter> m_router;
    std::unique_ptr<CommandMap> m_appTarget;
    std::unique_ptr<mv::db::Database> m_db;
    // Its loads list tells whether a login went through: twelve entries after a successful one,
    // none after a refused one.
    mv::test::FakeCategoryBarManagers m_managers;
    // Ids of the commands that reached a handler, in order of delivery. A command nobody handles
    // leaves no trace here; the router's commandDropped signal tells of it.
    QList<int> m_commands;

    QString dbPath() const { return m_dir->filePath(QStringLiteral("qorvel.mdb")); }
    QString registryPath() const { return m_dir->filePath(QStringLiteral("datasources.ini")); }

    // Makes the database reachable under the name the login looks up. Tests that need a missing
    // data source leave this entry alone and point UserLogin.RegistryPath at a file that does not
    // exist.
    void registerSource() {
        mv::db::DataSourceRegistry reg(registryPath());
        QVERIFY(reg.AddSource(QStringLiteral("QORVEL"),
                              QStringLiteral("Microsoft Access Driver (*.mdb)"), dbPath()));
    }

    // Reads through m_db, so the connection must be open: after openLogin, or between OpenFile and
    // Close. The rows come sorted by id, which puts the marker row (id 0) at index 0 and the first
    // user at index 1, whatever order they have in the table.
    QList<Row> securityRows() const {
        QList<Row> rows;
        for (const QVariantList& r : m_db->QueryRows(
                 QStringLiteral("SELECT [id], [name], [password] FROM [Security] ORDER BY [id]")))
            rows << Row{r[0].toInt(), r[1].toString(), r[2].toString()};
        return rows;
    }

    // Stores a credential made from the password, as the login expects; a plain password in that
    // column would never verify. It writes the Security row alone and leaves the id counter where
    // it was. m_db must be open.
    void addUser(int id, const QString& name, const QString& password) {
        m_db->Execute(
            QStringLiteral("INSERT INTO [Security] ([id], [name], [password]) VALUES (?, ?, ?)"),
            {id, name, mv::app::MakeCredential(password)});
    }

    // The connection opened through the login's own path, the Security set open on it.
    void openLogin(std::function<int(QDialog&)> script = {}) {
        // The script runs inside Open, while the dialog is being executed. The default one returns
        // the untouched result, 0, so the dialog ends without an attempt, the login stays pending
        // and the connection stays open; the test can then call UserLogin.Check directly.
        m_dialogs->onExec(
            QStringLiteral("179"), script ? script : [](QDialog& d) { return d.result(); });
        UserLogin.Open();
    }

    // Counts by id where the total would mislead, as when a test expects several kinds of message.
    // Each comparison adds 0 or 1.
    int messagesWithId(unsigned id) const {
        int n = 0;
        for (const auto& e : m_msgs->log()) n += e.id == id;
        return n;
    }

    // Types a pair into the dialog and presses OK.
    static void attempt(QDialog& d, const QString& name, const QString& password) {
        // The dialog's controls are found by their resource numbers: 1202 is the name, 1204 the
        // password, 1 OK and 2 Cancel. Both boxes are cleared first because a failed attempt
        // leaves its texts in place, and typing would append to them. The click is handled before
        // mouseClick returns, so the caller can read d.result() at once.
        auto* n = d.findChild<QLineEdit*>(QStringLiteral("1202"));
        auto* p = d.findChild<QLineEdit*>(QStringLiteral("1204"));
        n->clear();
        p->clear();
        QTest::keyClicks(n, name);
        QTest::keyClicks(p, password);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    }

    // Works on a new database only: there the first valid pair creates the user with id 1 and logs
    // it in. That also shows the first-user notice, and the log is cleared so that the calling
    // test counts its own messages from zero.
    void loginAsFirstUser(const QString& name, const QString& password) {
        openLogin();
        QVERIFY(UserLogin.Check(name, password));
        m_msgs->clear();
    }

private slots:
    void initTestCase() {
        // Test mode turns standard paths away from the user's own settings and data. The minimum
        // credential cost is a process-wide setting that keeps the many hashes in these tests
        // quick.
        QStandardPaths::setTestModeEnabled(true);
        mv::app::SetCredentialCost(mv::app::CredentialCost::Minimum);
        QVERIFY(ResourceBundle::load(QStringLiteral(MV_BUNDLE_DIR)));
    }

    void cleanupTestCase() { ResourceBundle::unload(); }

    // The order matters: the fixture comes first because the paths, the profile and the teardown
    // list belong to it, and the database file must exist before a test opens it. The file is only
    // made and registered here, not opened, since opening it is part of what the tests check.
    void init() {
        m_fx = std::make_unique<mv::test::ProgramFixture>();
        QVERIFY(m_fx->dir.isValid());
        m_fx->installDialogs();
        m_dir = &m_fx->dir;
        m_profile = &m_fx->profile;
        m_msgs = &m_fx->messages;
        m_dialogs = &m_fx->dialogs;
        m_commands.clear();
        m_router = std::make_unique<CommandRouter>();
        m_appTarget = std::make_unique<CommandMap>();
        // The launcher's modules 2 (32794) and 7 (33071) are left without a handler: not built.
        for (int id : {ID_APP_EXIT, 32792, 33000, 33062, 32795, 33086, 33007, 33012})
            m_appTarget->on(id, [this, id] { m_commands << id; });
        // Commands for the application end here and are only noted down, so a test sees what was
        // asked for without a module being opened.
        m_router->setApp(m_appTarget.get());
        CommandRouter::setInstance(m_router.get());
        // The global pointer is cleared before the router is destroyed, so that nothing can post
        // to a router that is gone.
        m_fx->teardown.add([this] {
            CommandRouter::setInstance(nullptr);
            m_router.reset();
        });
        // The fake is a member of the test object, so it is replaced by a fresh one; otherwise the
        // loads of the previous test would be added to this one's.
        m_managers = {};
        m_managers.everyModule = true;
        m_fx->installCategoryBarManagers(&m_managers);

        // A new file holds one Security row with id 0 whose name starts with NEW. That marker
        // makes the first valid pair create a user; once it reads SET, pairs are checked against
        // the accounts instead.
        mv::data::MakeDatabaseFile(dbPath());
        registerSource();
        m_db = std::make_unique<mv::db::Database>();
        CurrentDatabase = m_db.get();
        // Order of release: the login lets go of its Security set, which is open on this
        // connection, then the global pointer is cleared, and last the database is destroyed.
        m_fx->teardown.add([this] {
            UserLogin.Reset();
            CurrentDatabase = nullptr;
            m_db.reset();
        });
        UserLogin.RegistryPath = registryPath();
        // Stands in for switching off the driver's trace. 0 means success; a negative result makes
        // the login report a failure, as the trace test shows.
        UserLogin.TraceOff = [](mv::db::Database&) { return 0; };
    }

    void cleanup() { m_fx.reset(); }

    // ------------------------------------------------------------ credentials

    void credentialsVerifyOnlyTheirPassword() {
        // The same password is hashed twice. Since each string carries its own salt the two
        // differ, so stored credentials cannot be compared with each other; a password is checked
        // only through VerifyCredential.
        const QString a = mv::app::MakeCredential(QStringLiteral("s3cret"));
        const QString b = mv::app::MakeCredential(QStringLiteral("s3cret"));
        QVERIFY(a.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(a != b);  // a fresh salt every time
        // The length is measured in UTF-8 bytes, not in characters.
        QVERIFY(a.toUtf8().size() <= 255);
        QVERIFY(!a.contains(QStringLiteral("s3cret")));
        QVERIFY(mv::app::VerifyCredential(QStringLiteral("s3cret"), a));
        QVERIFY(mv::app::VerifyCredential(QStringLiteral("s3cret"), b));
        QVERIFY(!mv::app::VerifyCredential(QStringLiteral("S3cret"), a));
        QVERIFY(!mv::app::VerifyCredential(QString(), a));

        // Interactive strings verify under the test setting too.
        mv::app::SetCredentialCost(mv::app::CredentialCost::Interactive);
        // An Argon2 string carries its own cost parameters, so one made at the interactive cost
        // verifies whatever the current setting is.
        const QString strong = mv::app::MakeCredential(QStringLiteral("pw"));
        // The setting holds for the whole process and must go back before anything can fail and
        // leave the test; otherwise later tests would hash at the interactive cost.
        mv::app::SetCredentialCost(mv::app::CredentialCost::Minimum);
        QVERIFY(mv::app::VerifyCredential(QStringLiteral("pw"), strong));
    }

    void malformedCredentialsNeverVerify_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("credential");
        // The damaged rows below start from this valid credential for "pw", and each spoils it in
        // one way. A row can therefore fail only because of that damage, not because of a wrong
        // password.
        const QString good = mv::app::MakeCredential(QStringLiteral("pw"));
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plain text equal to the password")
            << QStringLiteral("pw") << QStringLiteral("pw");
        // The marker row holds SET in both columns. Were plain text ever compared, typing SET
        // twice would log in as that row.
        QTest::newRow("first-run marker") << QStringLiteral("SET") << QStringLiteral("SET");
        QTest::newRow("cut short") << QStringLiteral("pw") << good.left(good.size() - 1);
        QTest::newRow("garbage after prefix")
            << QStringLiteral("pw") << QStringLiteral("$argon2id$garbage");
        // Only the algorithm name changes; salt, parameters and hash stay as they were, so the
        // prefix itself has to be checked.
        QTest::newRow("other algorithm")
            << QStringLiteral("pw")
            << QString(good).replace(QStringLiteral("$argon2id$"), QStringLiteral("$argon2i$"));
        // Code that reads the credential as a C string stops at the NUL and sees a fully valid
        // one. The row demands that the whole string is judged.
        QTest::newRow("embedded NUL")
            << QStringLiteral("pw") << good + QChar(0) + QStringLiteral("x");
        QTest::newRow("very long") << QStringLiteral("pw") << good + QString(300, u'a');
    }

    void malformedCredentialsNeverVerify() {
        QFETCH(QString, password);
        QFETCH(QString, credential);
        QVERIFY(!mv::app::VerifyCredential(password, credential));
    }

    // ------------------------------------------------------------ login

    void firstLoginCreatesTheFirstUser_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("alice") << QStringLiteral("pw1");
        // Quotes, brackets and a comment sign would break or change a statement put together from
        // text; the name must come back from the table exactly as typed.
        QTest::newRow("quotes") << QStringLiteral("O'Brien \"the\" [x]")
                                << QStringLiteral("p'w\";--");
    }

    void firstLoginCreatesTheFirstUser() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        // Written before the login opens, because the connect string is built from it. The test
        // looks for it there later, and makes sure that it does not turn up in the statement log.
        m_profile->WriteProfileString(QStringLiteral("Settings"),
                                      QStringLiteral("DatabasePassword"),
                                      QStringLiteral("Db#Secret9"));
        openLogin([&](QDialog& d) {
            d.show();
            attempt(d, name, password);
            return d.result();
        });
        QCOMPARE(m_dialogs->asked(), QStringList{QStringLiteral("179")});
        QVERIFY(!UserLogin.LoginPending());
        QCOMPARE(UserLogin.GetLoginName(), name);
        QCOMPARE(UserLogin.UserId(), 1L);

        // The first login does two things to the table: the marker row's name and password become
        // SET, and the new user is added with id 1.
        const QList<Row> rows = securityRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, 0);
        QCOMPARE(rows[0].name, QStringLiteral("SET"));
        QCOMPARE(rows[0].password, QStringLiteral("SET"));
        QCOMPARE(rows[1].id, 1);
        QCOMPARE(rows[1].name, name);
        // After a login GetLoginPassword gives the stored credential, not the text that was typed.
        QCOMPARE(rows[1].password, UserLogin.GetLoginPassword());
        QVERIFY(rows[1].password.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(mv::app::VerifyCredential(password, rows[1].password));
        // The counter moved on: the next account gets id 2.
        QCOMPARE(
            m_db->QueryValue(QStringLiteral("SELECT [value] FROM [Counters] WHERE [index] = 8"))
                .toInt(),
            2);

        QCOMPARE(m_msgs->count(), 1);
        QCOMPARE(m_msgs->last().id, 51464u);
        QCOMPARE(m_msgs->last().flags, MB_OK | MB_ICONINFORMATION);
        QCOMPARE(m_managers.loads.size(), 12);
        QVERIFY(UserLogin.GetConnect().contains(QStringLiteral("MaxBufferSize=2048")));
        QVERIFY(UserLogin.GetConnect().contains(QStringLiteral("PWD=Db#Secret9;")));
        // An exit command would be posted, not run at once. Handling the waiting events first
        // gives it the chance to arrive, so that the empty list proves something.
        QCoreApplication::processEvents();
        QVERIFY(m_commands.isEmpty());
        // Neither password shows up in the statements run.
        for (const QString& s : m_db->StatementLog()) {
            // Every string contains the empty string, so an empty password would fail this check
            // on any statement; the condition leaves that case out.
            QVERIFY(!password.isEmpty() ? !s.contains(password) : true);
            QVERIFY(!s.contains(QStringLiteral("Db#Secret9")));
        }
    }

    void firstLoginRefusesAnEmptyNameOrPassword_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("Return in the empty dialog") << QString() << QString();
        QTest::newRow("no name") << QString() << QStringLiteral("pw1");
        QTest::newRow("no password") << QStringLiteral("alice") << QString();
    }

    void firstLoginRefusesAnEmptyNameOrPassword() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        // What the script sees is kept in locals and checked after openLogin, because QVERIFY and
        // QCOMPARE leave with a bare return, which a lambda that returns an int cannot do.
        QList<Row> whileOpen;
        bool stayedOpen = false;
        openLogin([&](QDialog& d) {
            d.show();
            auto* n = d.findChild<QLineEdit*>(QStringLiteral("1202"));
            auto* p = d.findChild<QLineEdit*>(QStringLiteral("1204"));
            // More refusals than the login allows failures: none of them counts as one.
            for (int i = 0; i < 5; ++i) {
                // The boxes are filled anew each round, so all five rounds submit the same pair.
                // Four counted failures would end the program; the dialog still being open after
                // five shows that none was counted.
                n->setText(name);
                p->setText(password);
                QTest::keyClick(n, Qt::Key_Return);
            }
            // A result of 0 alone would not do, since a cancelled dialog has it too; the dialog
            // must also still be visible.
            stayedOpen = d.isVisible() && d.result() == 0;
            whileOpen = securityRows();
            attempt(d, QStringLiteral("alice"), QStringLiteral("pw1"));
            return d.result();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(whileOpen.size(), 1);
        QVERIFY(whileOpen[0].name.startsWith(QStringLiteral("NEW")));
        QCOMPARE(messagesWithId(CUserLogin::kEmptyNameOrPassword), 5);
        QCOMPARE(messagesWithId(51463), 0);
        // The message must have a text in the resources, or the user would get an empty box.
        QVERIFY(!ResourceBundle::LoadString(CUserLogin::kEmptyNameOrPassword).isEmpty());
        // The first message is examined, not the last: creating the account afterwards adds its
        // own notice to the log.
        QCOMPARE(m_msgs->log().first().flags, MB_OK | MB_ICONSTOP);
        // The pair typed afterwards creates the account.
        QVERIFY(!UserLogin.LoginPending());
        QCOMPARE(UserLogin.GetLoginName(), QStringLiteral("alice"));
        QCOMPARE(securityRows().size(), 2);
    }

    // The answer must not tell which names exist: an unknown name costs a hash as well.
    void unknownNameStillVerifiesAPassword_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::newRow("unknown name")
            << QStringLiteral("mallory") << QStringLiteral("pw1") << false;
        QTest::newRow("known name, wrong password")
            << QStringLiteral("alice") << QStringLiteral("x") << false;
        QTest::newRow("right pair") << QStringLiteral("alice") << QStringLiteral("pw1") << true;
    }

    void unknownNameStillVerifiesAPassword() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        m_db->OpenFile(dbPath());
        // Makes the database look as if the first run were over. With the NEW marker in place,
        // Check would create a user from the pair instead of verifying it.
        m_db->Execute(QStringLiteral("UPDATE [Security] SET [name] = 'SET' WHERE [id] = 0"));
        addUser(1, QStringLiteral("alice"), QStringLiteral("pw1"));
        m_db->Close();
        openLogin();
        // The count runs on for the whole process, so the test compares it before and after. The
        // difference must be exactly 1 for each of the three rows, the unknown name included,
        // although no account offers a credential to verify there.
        const quint64 before = mv::app::CredentialVerifications();
        QCOMPARE(UserLogin.Check(name, password), ok);
        QCOMPARE(mv::app::CredentialVerifications() - before, quint64(1));
    }

    void firstRunFailureLeavesTheDatabaseAsItWas() {
        // The default script leaves the dialog without an attempt, so both calls of Check below
        // run on an open, still new database.
        openLogin();
        // Too long for the name column: refused, the marker written in the same step undone.
        QVERIFY(!UserLogin.Check(QString(300, u'n'), QStringLiteral("pw")));
        QVERIFY(UserLogin.LoginPending());
        QCOMPARE(m_msgs->count(), 1);
        // Only the icon bits are compared; the test leaves the buttons open.
        QCOMPARE(m_msgs->last().flags & MB_ICONMASK, MB_ICONSTOP);
        QVERIFY(!m_msgs->last().text.isEmpty());
        QCOMPARE(messagesWithId(51464), 0);
        const QList<Row> rows = securityRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, QStringLiteral("NEW"));
        // The category managers are loaded only after a login has succeeded, so a refused first
        // run must leave the list empty.
        QCOMPARE(m_managers.loads.size(), 0);

        // The database is still new: a sound pair now creates the user.
        QVERIFY(UserLogin.Check(QStringLiteral("bob"), QStringLiteral("pw")));
        QCOMPARE(securityRows().size(), 2);
        QCOMPARE(securityRows()[0].name, QStringLiteral("SET"));
    }

    void laterLogin_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("userId");
        QTest::newRow("right pair")
            << QStringLiteral("alice") << QStringLiteral("pw1") << true << 3;
        QTest::newRow("wrong password")
            << QStringLiteral("alice") << QStringLiteral("pw2") << false << 0;
        // Names are compared with case: "Alice" does not find "alice".
        QTest::newRow("name in another case")
            << QStringLiteral("Alice") << QStringLiteral("pw1") << false << 0;
        // Blanks count in the typed name but not at the end of the stored one: "alice " is refused
        // here, while the next row finds "bob" stored as "bob \t\r\n".
        QTest::newRow("typed with trailing blank")
            << QStringLiteral("alice ") << QStringLiteral("pw1") << false << 0;
        QTest::newRow("stored with trailing blanks")
            << QStringLiteral("bob") << QStringLiteral("pwb") << true << 4;
        QTest::newRow("sentinel marker")
            << QStringLiteral("SET") << QStringLiteral("SET") << false << 0;
        QTest::newRow("empty") << QString() << QString() << false << 0;
        // Two accounts are called alice, with ids 3 and 5. The password "other" fails on the
        // first, and the search must go on to the second, so the user id is 5 and not 3.
        QTest::newRow("same name, second account")
            << QStringLiteral("alice") << QStringLiteral("other") << true << 5;
        // The pair is right, but its row stands before the marker in the table. Only rows after
        // the marker count as accounts.
        QTest::newRow("row before the sentinel")
            << QStringLiteral("early") << QStringLiteral("pwe") << false << 0;
    }

    void laterLogin() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(int, userId);
        m_db->OpenFile(dbPath());
        // The table is emptied and refilled to fix the order of its rows: id 2, then the marker
        // with id 0, then 3, 4 and 5. The ids are out of order on purpose, since the login goes by
        // position, not by id.
        m_db->Execute(QStringLiteral("DELETE * FROM [Security]"));
        // Set order is table order: one row stands before the sentinel.
        addUser(2, QStringLiteral("early"), QStringLiteral("pwe"));
        // Written directly and not with addUser, which would turn the marker's password into a
        // credential.
        m_db->Execute(QStringLiteral(
            "INSERT INTO [Security] ([id], [name], [password]) VALUES (0, 'SET', 'SET')"));
        addUser(3, QStringLiteral("alice"), QStringLiteral("pw1"));
        addUser(4, QStringLiteral("bob \t\r\n"), QStringLiteral("pwb"));
        addUser(5, QStringLiteral("alice"), QStringLiteral("other"));
        m_db->Close();

        openLogin();
        QCOMPARE(UserLogin.Check(name, password), ok);
        QCOMPARE(UserLogin.LoginPending(), !ok);
        QCOMPARE(UserLogin.UserId(), long(userId));
        // Check itself says nothing about a wrong pair; counting failures and giving the final
        // message is the dialog's part.
        QCOMPARE(m_msgs->count(), 0);
        QCOMPARE(securityRows().size(), 5);
        if (ok) {
            QCOMPARE(UserLogin.GetLoginName(), name);
            QCOMPARE(m_managers.loads.size(), 12);
        }
    }

    // Without a marker row there is neither a login nor a first user: the right pair is refused,
    // and no row is added. The second half repeats this with a table that has no rows at all.
    void noSentinelNoLogin() {
        m_db->OpenFile(dbPath());
        m_db->Execute(QStringLiteral("DELETE * FROM [Security]"));
        addUser(3, QStringLiteral("alice"), QStringLiteral("pw1"));
        m_db->Close();
        openLogin();
        QVERIFY(!UserLogin.Check(QStringLiteral("alice"), QStringLiteral("pw1")));
        QVERIFY(!UserLogin.Check(QString(), QString()));
        QVERIFY(UserLogin.LoginPending());
        QCOMPARE(securityRows().size(), 1);

        m_db->Execute(QStringLiteral("DELETE * FROM [Security]"));
        // The login still holds the set it read earlier. It has to be reset and opened again to
        // see the emptied table.
        UserLogin.Reset();
        openLogin();
        QVERIFY(UserLogin.SecuritySet()->m_bEmpty);
        QVERIFY(!UserLogin.Check(QStringLiteral("anyone"), QString()));
        QCOMPARE(securityRows().size(), 0);
    }

    void fourthFailureEndsTheProgram() {
        int failuresBeforeFourth = -1;
        int messagesBeforeFourth = -1;
        bool openBeforeFourth = false;
        QString keptText;
        openLogin([&](QDialog& d) {
            d.show();
            auto& dlg = static_cast<CLoginDlg&>(d);
            // Creates alice while the dialog is open. Without an account the wrong pairs below
            // would themselves create the first user instead of failing. This call also gives the
            // one message counted before the fourth failure.
            UserLogin.Check(QStringLiteral("alice"), QStringLiteral("pw1"));
            for (int i = 0; i < 3; ++i)
                attempt(d, QStringLiteral("alice"), QStringLiteral("wrong"));
            // The state after three failures is noted before the last attempt, because the fourth
            // closes the dialog. Until then a failure brings no message and leaves the dialog
            // open.
            failuresBeforeFourth = dlg.FailureCount();
            messagesBeforeFourth = m_msgs->count();
            openBeforeFourth = d.isVisible() && d.result() == 0;
            keptText = d.findChild<QLineEdit*>(QStringLiteral("1202"))->text();
            attempt(d, QStringLiteral("alice"), QStringLiteral("wrong"));
            return d.result();
        });
        QCOMPARE(failuresBeforeFourth, 3);
        QCOMPARE(messagesBeforeFourth, 1);  // only the first-user notice
        QVERIFY(openBeforeFourth);
        QCOMPARE(keptText, QStringLiteral("alice"));  // the texts stay as typed
        QCOMPARE(m_msgs->last().id, 51463u);
        QCOMPARE(m_msgs->last().flags, MB_OK | MB_ICONSTOP);
        QVERIFY(m_commands.isEmpty());  // posted, not run
        QTRY_COMPARE(m_commands, QList<int>{ID_APP_EXIT});
    }

    void escapeCountsAsAnAttemptUnlessOnCancel() {
        m_db->OpenFile(dbPath());
        // Needed for the count: on a new database an empty pair is refused without counting as a
        // failure, while after the first run it counts.
        m_db->Execute(QStringLiteral("UPDATE [Security] SET [name] = 'SET' WHERE [id] = 0"));
        m_db->Close();
        int failuresAfterEsc = -1;
        int resultAfterEsc = -1;
        openLogin([&](QDialog& d) {
            d.show();
            auto& dlg = static_cast<CLoginDlg&>(d);
            auto* name = d.findChild<QLineEdit*>(QStringLiteral("1202"));
            if (d.focusWidget() != name) qWarning("the name box should have the focus");
            // With the focus in the name box, Escape submits the empty pair: the failure count
            // goes to 1 and the dialog stays open.
            QTest::keyClick(name, Qt::Key_Escape);
            failuresAfterEsc = dlg.FailureCount();
            resultAfterEsc = d.result();
            // With the focus on Cancel the same key cancels, and the exit command follows.
            d.findChild<QPushButton*>(QStringLiteral("2"))->setFocus();
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        QCOMPARE(failuresAfterEsc, 1);
        QCOMPARE(resultAfterEsc, 0);
        QCOMPARE(m_msgs->count(), 0);
        QTRY_COMPARE(m_commands, QList<int>{ID_APP_EXIT});
        QVERIFY(UserLogin.LoginPending());
    }

    // Cancel ends the program at once, without a message and without using up the allowed
    // failures.
    void cancelButtonEndsTheProgram() {
        int result = -1;
        openLogin([&](QDialog& d) {
            d.show();
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
            result = d.result();
            return d.result();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(m_msgs->count(), 0);
        QTRY_COMPARE(m_commands, QList<int>{ID_APP_EXIT});
        // Cancel on a new database creates nobody.
        QCOMPARE(securityRows().size(), 1);
        QCOMPARE(securityRows()[0].name, QStringLiteral("NEW"));
    }

    void unopenableDatabaseEndsTheProgram_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("no data source") << QStringLiteral("source");
        QTest::newRow("no database file") << QStringLiteral("file");
        QTest::newRow("not a database") << QStringLiteral("garbage");
    }

    void unopenableDatabaseEndsTheProgram() {
        QFETCH(QString, problem);
        // Gives the connect string a password, so that the checks below can show that the error
        // text reveals neither it nor the PWD part.
        m_profile->WriteProfileString(QStringLiteral("Settings"),
                                      QStringLiteral("DatabasePassword"),
                                      QStringLiteral("Db#Secret9"));
        if (problem == QLatin1String("source")) {
            UserLogin.RegistryPath = m_dir->filePath(QStringLiteral("none.ini"));
        } else {
            // The file goes in both remaining cases; for "garbage" one of the same name with 4096
            // equal bytes takes its place, which exists and can be read but is no database.
            QVERIFY(QFile::remove(dbPath()));
            if (problem == QLatin1String("garbage")) {
                QFile f(dbPath());
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(4096, 'x'));
            }
        }
        openLogin();
        // The failure comes before the dialog, so nobody is asked for a password that could not be
        // checked.
        QVERIFY(m_dialogs->asked().isEmpty());
        QCOMPARE(m_msgs->count(), 1);
        QCOMPARE(m_msgs->last().flags, MB_OK | MB_ICONSTOP);
        QVERIFY(!m_msgs->last().text.isEmpty());
        QVERIFY(!m_msgs->last().text.contains(QStringLiteral("Db#Secret9")));
        QVERIFY(!m_msgs->last().text.contains(QStringLiteral("PWD")));
        QVERIFY(UserLogin.LoginPending());
        QTRY_COMPARE(m_commands, QList<int>{ID_APP_EXIT});
        if (problem == QLatin1String("file"))
            QVERIFY(!QFile::exists(dbPath()));  // no empty file made in its place
    }

    void brokenFileEndsTheStart_data() {
        QTest::addColumn<QString>("kind");
        // The type must be the one QFETCH names, hence the u on each number. Each cause has its
        // own message, so a maintainer can tell the rows apart by id alone.
        QTest::addColumn<unsigned>("id");
        QTest::newRow("no data source") << "source" << 51530u;
        QTest::newRow("missing") << "missing" << 51531u;
        QTest::newRow("unreadable") << "unreadable" << 51532u;
        QTest::newRow("read-only file") << "read-only" << 51533u;
        QTest::newRow("read-only folder") << "read-only folder" << 51534u;
        QTest::newRow("random bytes") << "random" << 51535u;
        QTest::newRow("truncated") << "truncated" << 51536u;
        QTest::newRow("disk full") << "full" << 51537u;
        QTest::newRow("newer file") << "newer" << 51538u;
    }

    // Said before the login, with the file's name and what to do; the program ends with a
    // failure status and the file is as it was.
    void brokenFileEndsTheStart() {
        QFETCH(QString, kind);
        QFETCH(unsigned, id);
        // Gives an empty array when the file cannot be opened. In the "missing" case the
        // comparison at the end is therefore between two empty arrays, and QFile::exists tells the
        // rest.
        auto bytes = [this] {
            QFile f(dbPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        auto rewrite = [this](const QByteArray& data) {
            QFile f(dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(data);
        };
        // Modes for an ordinary file and folder; a row changes one of them at most. They are
        // applied further down, once the contents have been written and read.
        int fileMode = 0600, folderMode = 0700;
        if (kind == "source") {
            UserLogin.RegistryPath = m_dir->filePath(QStringLiteral("none.ini"));
        } else if (kind == "missing") {
            QVERIFY(QFile::remove(dbPath()));
        } else if (kind == "unreadable") {
            // Write permission without read permission: the file is there, but its contents cannot
            // be looked at.
            fileMode = 0200;
        } else if (kind == "read-only") {
            fileMode = 0400;
        } else if (kind == "read-only folder") {
            // The folder can be listed and entered but not written to. The file itself stays
            // writable, yet SQLite cannot create its journal beside it.
            folderMode = 0500;
        } else if (kind == "random") {
            QByteArray noise(8192, '\0');
            // Noise that is the same in every run: the bytes begin 7, 38, 69, and at i = 8 the sum
            // 255 wraps to 2.
            for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 31 + 7) % 253);
            rewrite(noise);
        } else if (kind == "truncated") {
            // Keeps the first 12288 bytes. The file still begins like a database but ends too
            // early, which must be told apart from random bytes.
            rewrite(bytes().left(3 * 4096));
        } else if (kind == "full") {
            // Reports 4096 free bytes, which counts as too little; the real disk is not filled.
            UserLogin.FreeSpace = [](const QString&) { return qint64(4096); };
        } else if (kind == "newer") {
            // A table this program does not know marks the file as a newer one. The test does not
            // touch the version number, so the tables themselves must be looked at.
            m_db->OpenFile(dbPath());
            m_db->Execute(QStringLiteral("CREATE TABLE [Tags] ([id] INTEGER, [name] TEXT)"));
            m_db->Close();
        }
        // Read before the modes change, since afterwards the "unreadable" file could not be opened
        // for the comparison.
        const QByteArray before = bytes();
        const QString file = QDir::toNativeSeparators(dbPath());
        QVERIFY(::chmod(QFile::encodeName(dbPath()).constData(), mode_t(fileMode)) == 0 ||
                kind == "missing");
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), mode_t(folderMode)) == 0);
        // The exit status is shared by the whole process; starting from 0 makes sure that a
        // failure seen later comes from this start.
        SetExitStatus(0);
        {
            // File modes do not hold back the superuser, so the permission rows would prove
            // nothing in a run as root. The login therefore runs within this scope, which ends
            // before the modes are put back.
            OrdinaryUserScope user(m_dir->path());
            QVERIFY(user.ok());
            openLogin();
        }
        ::chmod(QFile::encodeName(m_dir->path()).constData(), 0700);
        ::chmod(QFile::encodeName(dbPath()).constData(), 0600);
        // The probe is emptied again for the checks that follow. The modes are back too, so
        // bytes() can read the file and the temporary folder can be removed.
        UserLogin.FreeSpace = {};

        QVERIFY(m_dialogs->asked().isEmpty());
        QCOMPARE(m_msgs->count(), 1);
        const auto shown = m_msgs->last();
        QCOMPARE(shown.id, id);
        QCOMPARE(shown.flags, MB_OK | MB_ICONSTOP);
        // With no data source the program never learns which file was meant, so only this row has
        // no file name in its message.
        if (kind != "source") QVERIFY2(shown.text.contains(file), qPrintable(shown.text));
        // A placeholder left in the text would mean that the name was not filled in.
        QVERIFY(!shown.text.contains(QStringLiteral("%1")));
        QCOMPARE(ExitStatus(), kStartupFailed);
        QVERIFY(!m_db->IsOpen());
        QVERIFY(UserLogin.LoginPending());
        QTRY_COMPARE(m_commands, QList<int>{ID_APP_EXIT});
        // A start that fails must not change the file by a single byte, nor leave a journal next
        // to it.
        QCOMPARE(bytes(), before);
        QCOMPARE(QFile::exists(dbPath()), kind != "missing");
        QVERIFY(!QFile::exists(dbPath() + QStringLiteral("-journal")));
        SetExitStatus(0);
    }

    void oldFileIsUpgradedBeforeTheLogin() {
        QVERIFY(QFile::remove(dbPath()));
        // Replaces the new file from init with one in the old format. Creating the first user in
        // it also shows that the marker row came through the upgrade.
        MakeOldFormatFile(dbPath());
        loginAsFirstUser(QStringLiteral("ann"), QStringLiteral("pw"));
        QCOMPARE(m_dialogs->asked(), QStringList{QStringLiteral("179")});
        // The upgrade keeps the former file beside the new one, with the old version number, 0, in
        // its name.
        QVERIFY(QFile::exists(dbPath() + QStringLiteral(".v0.bak")));
        QCOMPARE(mv::data::FileVersion(*m_db), mv::data::kFileFormatVersion);
        QCOMPARE(securityRows().size(), 2);
        QCOMPARE(securityRows()[1].name, QStringLiteral("ann"));
    }

    // The file opened on a worker ahead of the login is what the login uses, as long as it was
    // opened for the same connection, connect string and registry; otherwise it is opened again.
    void preparedOpenIsTakenOnlyForTheSameSource_data() {
        QTest::addColumn<QString>("change");    // what changes between the start and the login
        QTest::addColumn<unsigned>("message");  // 0: the login dialog comes
        QTest::newRow("nothing") << QString() << 0u;
        // The probe is the one at the start: its answer is what the login reports.
        QTest::newRow("probe after the start") << QStringLiteral("probe") << 51537u;
        QTest::newRow("registry") << QStringLiteral("registry") << 51530u;
        // Prepared for another Database object, so the result is not taken. The login opens its
        // own connection and the dialog comes as usual.
        QTest::newRow("connection") << QStringLiteral("connection") << 0u;
    }

    void preparedOpenIsTakenOnlyForTheSameSource() {
        QFETCH(QString, change);
        QFETCH(unsigned, message);
        if (change == QLatin1String("probe"))
            UserLogin.FreeSpace = [](const QString&) { return qint64(4096); };
        mv::db::Database other;
        // Starts the opening ahead of the login. What is changed after this line is a change
        // between the start and the login, which is the point of the test.
        UserLogin.PrepareOpen(change == QLatin1String("connection") ? &other : m_db.get());
        UserLogin.FreeSpace = {};
        if (change == QLatin1String("registry"))
            UserLogin.RegistryPath = m_dir->filePath(QStringLiteral("none.ini"));
        openLogin();
        // In no row may the other connection be left open, not even when the file was prepared for
        // it.
        QVERIFY(!other.IsOpen());
        if (message) {
            QCOMPARE(m_msgs->count(), 1);
            QCOMPARE(m_msgs->last().id, message);
            QVERIFY(m_dialogs->asked().isEmpty());
            QVERIFY(!m_db->IsOpen());
            // The failed start has set the process-wide exit status; later tests expect it at 0.
            SetExitStatus(0);
            return;
        }
        QCOMPARE(m_msgs->count(), 0);
        QCOMPARE(m_dialogs->asked(), QStringList{QStringLiteral("179")});
        QVERIFY(m_db->IsOpen());
        QCOMPARE(m_db->FilePath(), QFileInfo(dbPath()).absoluteFilePath());
        // Opened once, and its log came along with the connection.
        QCOMPARE(m_db->StatementLog().count(QStringLiteral("PRAGMA user_version")), 1);
        QCOMPARE(securityRows().size(), 1);
    }

    void traceThatCannotBeSwitchedOffIsReportedOnce() {
        // A failure to switch the trace off is reported but does not end the start: the login
        // dialog still comes.
        UserLogin.TraceOff = [](mv::db::Database&) { return -1; };
        openLogin();
        QCOMPARE(m_msgs->count(), 1);
        QCOMPARE(m_msgs->last().text, QStringLiteral("SQLSetConnectAttr(SQL_TRACE_OFF) failed"));
        QCOMPARE(m_msgs->last().flags, MB_OK | MB_ICONINFORMATION);
        QCOMPARE(m_dialogs->asked(), QStringList{QStringLiteral("179")});
    }

    // ------------------------------------------------------------ security view

    void securityViewLayout() {
        CSecurityView view;
        loginAsFirstUser(QStringLiteral("alice"), QStringLiteral("pw1"));
        view.resize(400, 300);
        // Runs after the login because the view opens its record set here and needs the
        // connection.
        view.CreateView(5);
        view.Layout(600, 20);
        const auto labels = view.findChildren<QLabel*>(QStringLiteral("65535"));
        // The labels share one object name, so they are told apart by their order of creation;
        // index 3 is the heading "New Settings".
        QCOMPARE(labels.size(), 9);
        // L = 150, E = 300, g = 4, h = 20.
        QCOMPARE(labels[3]->geometry(), QRect(10, 2 + 3 * 24, 454, 20));
        QCOMPARE(labels[3]->text(), QStringLiteral("New Settings"));
        // A row takes h + g = 24. The heading at index 3 begins at 2 + 3 * 24 = 74 and spans both
        // columns, 150 + 4 + 300 = 454. This box lies two rows lower, at 122, and starts at x = 10
        // + 150 + 4 = 164.
        QCOMPARE(view.findChild<QLineEdit*>(QStringLiteral("1003"))->geometry(),
                 QRect(164, 74 + 48, 300, 20));
        QCOMPARE(view.findChild<QPushButton*>(QStringLiteral("32761"))->geometry(),
                 QRect(164, 146 + 2 * 24 + 28, 150, 20));
        // The odd box numbers are passwords and hide what is typed; the even ones are names.
        for (int id : {1001, 1003, 1005})
            QCOMPARE(view.findChild<QLineEdit*>(QString::number(id))->echoMode(),
                     QLineEdit::Password);
        QCOMPARE(view.findChild<QLineEdit*>(QStringLiteral("1000"))->echoMode(), QLineEdit::Normal);
        QVERIFY(view.OnGetRecordset() && view.OnGetRecordset()->IsOpen());
        QVERIFY(!view.IsEmpty());
        QCOMPARE(EditMode, EditNone);
    }

    void securityViewChecks_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("fields");  // the six boxes
        QTest::addColumn<unsigned>("message");    // 0: none
        QTest::addColumn<bool>("backToLauncher");
        QTest::addColumn<int>("editMode");
        const QString a = QStringLiteral("alice"), p = QStringLiteral("pw1");
        // Runs the same six cases for both buttons. The boxes are, in order, the current name and
        // password, the new name and password, and the two confirmations.
        for (int b : {CSecurityView::ID_ADD_NEW, CSecurityView::ID_UPDATE_LOGIN}) {
            const char* tag = b == CSecurityView::ID_ADD_NEW ? "add" : "update";
            // Each button sets its own edit mode at the start. Silent refusals and empty fields
            // leave that mode standing; a wrong current pair or a differing confirmation sets it
            // to EditNone.
            const int mode = b == CSecurityView::ID_ADD_NEW ? EditAdding : EditBrowsing;
            // An empty current password is no error to report: the view goes back to the launcher
            // without a word.
            QTest::addRow("%s: empty current password", tag)
                << b << QStringList{a, {}, "n", "q", "n", "q"} << 0u << true << mode;
            QTest::addRow("%s: wrong current password", tag)
                << b << QStringList{a, "nope", "n", "q", "n", "q"} << 51489u << true << EditNone;
            QTest::addRow("%s: current name in another case", tag)
                << b << QStringList{"Alice", p, "n", "q", "n", "q"} << 51489u << true << EditNone;
            // An empty new name or password is refused with a word, and the view stays.
            QTest::addRow("%s: empty confirmation", tag)
                << b << QStringList{a, p, "n", "q", "n", {}} << 61531u << false << mode;
            QTest::addRow("%s: empty new login", tag)
                << b << QStringList{a, p, {}, "q", {}, "q"} << 61531u << false << mode;
            // Only the case of the confirmed password differs, "q" against "Q". The view stays
            // open so that the user can type again.
            QTest::addRow("%s: confirmation differs", tag)
                << b << QStringList{a, p, "n", "q", "n", "Q"} << 51490u << false << EditNone;
        }
    }

    void securityViewChecks() {
        QFETCH(int, button);
        QFETCH(QStringList, fields);
        QFETCH(unsigned, message);
        QFETCH(bool, backToLauncher);
        QFETCH(int, editMode);
        loginAsFirstUser(QStringLiteral("alice"), QStringLiteral("pw1"));
        // Taken after the login, so that it includes the user just created and any later
        // difference is the view's doing.
        const QList<Row> before = securityRows();
        CSecurityView view;
        view.CreateView(5);
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(view.findChild<QLineEdit*>(QString::number(1000 + i)), fields[i]);
        QTest::mouseClick(view.findChild<QPushButton*>(QString::number(button)), Qt::LeftButton);
        QCOMPARE(m_msgs->count(), message ? 1 : 0);
        if (message) QCOMPARE(m_msgs->last().id, message);
        QCOMPARE(EditMode, editMode);
        // The way back to the launcher is a posted command. The events are handled in both cases,
        // so that an empty list really means that none was posted.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(m_commands, backToLauncher ? QList<int>{32792} : QList<int>{});
        QCOMPARE(securityRows().size(), before.size());
        // The row count would not show an overwritten account, so the user's credential is
        // compared as well.
        QCOMPARE(securityRows()[1].password, before[1].password);
    }

    void securityViewAddsALogin() {
        loginAsFirstUser(QStringLiteral("alice"), QStringLiteral("pw1"));
        CSecurityView view;
        view.CreateView(5);
        const QStringList fields{"alice", "pw1", "alice", "pw2", "alice", "pw2"};
        for (int i = 0; i < 6; ++i)
            QTest::keyClicks(view.findChild<QLineEdit*>(QString::number(1000 + i)), fields[i]);
        QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("32760")), Qt::LeftButton);
        QCOMPARE(m_msgs->count(), 1);
        QCOMPARE(m_msgs->last().id, 51488u);
        QCOMPARE(m_msgs->last().flags, MB_OK | MB_ICONINFORMATION);
        // Success does not end the adding mode; the view stays open and another login can be
        // entered.
        QCOMPARE(EditMode, EditAdding);
        // Two accounts may share a name; the new one has the next id and a credential.
        const QList<Row> rows = securityRows();
        QCOMPARE(rows.size(), 3);
        // The id comes from the counter, which the first login moved on to 2.
        QCOMPARE(rows[2].id, 2);
        QCOMPARE(rows[2].name, QStringLiteral("alice"));
        QVERIFY(rows[2].password != QStringLiteral("pw2"));
        QVERIFY(mv::app::VerifyCredential(QStringLiteral("pw2"), rows[2].password));
        QVERIFY(mv::app::VerifyCredential(QStringLiteral("pw1"), rows[1].password));
        // No password stays in the form once it has been used.
        for (int id : {1001, 1003, 1005})
            QVERIFY(view.findChild<QLineEdit*>(QString::number(id))->text().isEmpty());
        // Only the passwords are wiped. The names stay in their boxes.
        QCOMPARE(view.findChild<QLineEdit*>(QStringLiteral("1002"))->text(),
                 QStringLiteral("alice"));
    }

    void securityViewUpdatesOnlyTheLoggedInUser() {
        m_db->OpenFile(dbPath());
        m_db->Execute(QStringLiteral("UPDATE [Security] SET [name] = 'SET' WHERE [id] = 0"));
        // carol stands before alice, so an update that simply took the first account would hit the
        // wrong row. By id the rows are the marker, carol and alice at 0, 1 and 2.
        addUser(3, QStringLiteral("carol"), QStringLiteral("pwc"));
        addUser(4, QStringLiteral("alice"), QStringLiteral("pw1"));
        m_db->Close();
        openLogin();
        QVERIFY(UserLogin.Check(QStringLiteral("alice"), QStringLiteral("pw1")));
        CSecurityView view;
        view.CreateView(5);
        // Fills the form for each of the three updates. The boxes are cleared first because the
        // names of the previous round are still in them.
        auto fill = [&](const QStringList& f) {
            for (int i = 0; i < 6; ++i) {
                auto* e = view.findChild<QLineEdit*>(QString::number(1000 + i));
                e->clear();
                QTest::keyClicks(e, f[i]);
            }
            QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("32761")),
                              Qt::LeftButton);
        };
        fill({"alice", "pw1", "alicia", "new1", "alicia", "new1"});
        QCOMPARE(m_msgs->last().id, 51487u);
        for (int id : {1001, 1003, 1005})
            QVERIFY(view.findChild<QLineEdit*>(QString::number(id))->text().isEmpty());
        QList<Row> rows = securityRows();
        QCOMPARE(rows[1].name, QStringLiteral("carol"));
        QVERIFY(mv::app::VerifyCredential(QStringLiteral("pwc"), rows[1].password));
        QCOMPARE(rows[2].name, QStringLiteral("alicia"));
        QVERIFY(mv::app::VerifyCredential(QStringLiteral("new1"), rows[2].password));

        // Until the next start, the pair to confirm with is still the one used at login.
        m_msgs->clear();
        // The table now holds alicia and new1, yet this pair is refused: the view compares with
        // what UserLogin kept at the login.
        fill({"alicia", "new1", "x", "y", "x", "y"});
        QCOMPARE(m_msgs->last().id, 51489u);
        QTRY_COMPARE(m_commands, QList<int>{32792});
        // The old pair is accepted and changes the same row, although its stored name is now
        // "alicia". The row can therefore not be looked up by the login name.
        fill({"alice", "pw1", "al", "new2", "al", "new2"});
        QCOMPARE(m_msgs->last().id, 51487u);
        QCOMPARE(securityRows()[2].name, QStringLiteral("al"));
    }

    void securityViewReportsSuccessOnlyAfterTheWrite_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("add") << CSecurityView::ID_ADD_NEW;
        QTest::newRow("update") << CSecurityView::ID_UPDATE_LOGIN;
    }

    void securityViewReportsSuccessOnlyAfterTheWrite() {
        QFETCH(int, button);
        loginAsFirstUser(QStringLiteral("alice"), QStringLiteral("pw1"));
        const QList<Row> before = securityRows();
        CSecurityView view;
        view.CreateView(5);
        // 300 characters do not fit the name column. The current pair and the confirmations are
        // right, so the view gets past its own checks and it is the write that fails.
        const QString tooLong(300, u'z');
        const QStringList fields{"alice", "pw1", tooLong, "pw2", tooLong, "pw2"};
        for (int i = 0; i < 6; ++i)
            view.findChild<QLineEdit*>(QString::number(1000 + i))->setText(fields[i]);
        QTest::mouseClick(view.findChild<QPushButton*>(QString::number(button)), Qt::LeftButton);
        QCOMPARE(m_msgs->count(), 1);
        // Id 0 means a text passed directly, here the error of the write, and not a message from
        // the resources.
        QCOMPARE(m_msgs->last().id, 0u);
        QCOMPARE(m_msgs->last().flags, MB_OK);
        QVERIFY(!m_msgs->last().text.isEmpty());
        QCOMPARE(messagesWithId(51487) + messagesWithId(51488), 0);
        QCOMPARE(securityRows().size(), before.size());
        QCOMPARE(securityRows()[1].name, QStringLiteral("alice"));
    }

    void securityViewUpdateWithoutItsRowChangesNothing() {
        loginAsFirstUser(QStringLiteral("alice"), QStringLiteral("pw1"));
        // The row vanishes after the login. The current pair is still confirmed, because it is
        // held in memory, and the update then finds nothing to change.
        m_db->Execute(QStringLiteral("DELETE * FROM [Security] WHERE [id] = 1"));
        CSecurityView view;
        view.CreateView(5);
        const QStringList fields{"alice", "pw1", "b", "c", "b", "c"};
        for (int i = 0; i < 6; ++i)
            view.findChild<QLineEdit*>(QString::number(1000 + i))->setText(fields[i]);
        view.OnUpdateLogin();
        // Only the success notice is ruled out; the test does not settle whether some other
        // message appears.
        QCOMPARE(messagesWithId(51487), 0);
        QCOMPARE(securityRows().size(), 1);
        QCOMPARE(securityRows()[0].name, QStringLiteral("SET"));
    }

    void securityViewCancelGoesBack() {
        loginAsFirstUser(QStringLiteral("alice"), QStringLiteral("pw1"));
        CSecurityView view;
        view.CreateView(5);
        // Cancel needs no filled box: it posts the command for the launcher and gives no message.
        QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("10033")), Qt::LeftButton);
        QTRY_COMPARE(m_commands, QList<int>{32792});
        QCOMPARE(m_msgs->count(), 0);
    }

    // ------------------------------------------------------------ launcher

    void launcherLayout_data() {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QPoint>("addressBook");
        QTest::addColumn<QPoint>("help");
        // The gap between the columns equals the left margin. At 580 it is 8, and the right column
        // starts at 8 + 280 + 8 = 296; at 800 it is 81, which gives 81 + 280 + 81 = 442.
        QTest::newRow("580x480") << QSize(580, 480) << QPoint(8, 156) << QPoint(296, 405);
        QTest::newRow("smaller counts as 580x480")
            << QSize(300, 200) << QPoint(8, 156) << QPoint(296, 405);
        QTest::newRow("800x600") << QSize(800, 600) << QPoint(81, 216) << QPoint(442, 510);
    }

    void launcherLayout() {
        QFETCH(QSize, client);
        QFETCH(QPoint, addressBook);
        QFETCH(QPoint, help);
        CDataCentral view;
        view.OnInitialUpdate();
        // The size is passed in directly, so the layout can be checked without showing a window of
        // that size.
        view.LayoutButtons(client.width(), client.height());
        QCOMPARE(view.ButtonOf(1321)->pos(), addressBook);
        QCOMPARE(view.ButtonOf(1323)->pos(), help);
        QCOMPARE(view.ButtonOf(1321)->size(), QSize(280, 44));
        // Left column top to bottom, then the right one.
        QVERIFY(view.ButtonOf(1321)->y() < view.ButtonOf(1320)->y());
        QVERIFY(view.ButtonOf(1320)->y() < view.ButtonOf(1319)->y());
        QVERIFY(view.ButtonOf(1319)->y() < view.ButtonOf(1326)->y());
        // Buttons side by side share their height: this one stands in the right column, level with
        // 1320 in the left.
        QCOMPARE(view.ButtonOf(1324)->pos(), QPoint(help.x(), view.ButtonOf(1320)->y()));
        QVERIFY(!view.ButtonOf(1321)->icon().isNull());
        QVERIFY(view.IsEmpty());
    }

    void launcherButtonsPostTheirCommands_data() {
        QTest::addColumn<int>("control");
        QTest::addColumn<long>("entry");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("carriedOut");
        QTest::newRow("address book") << 1321 << 0L << 33000 << true;
        QTest::newRow("appointments") << 1320 << 0L << 32795 << true;
        QTest::newRow("things to do") << 1319 << 0L << 33086 << true;
        QTest::newRow("security") << 1326 << 0L << 33007 << true;
        // The same button gives two commands. With no current entry there are no communications to
        // show, so it leads to the address book, 33000; with entry 7 it gives 33062.
        QTest::newRow("communications, no entry") << 1322 << 0L << 33000 << true;
        QTest::newRow("communications of an entry") << 1322 << 7L << 33062 << true;
        QTest::newRow("help") << 1323 << 0L << 33012 << true;
        // The command is posted like any other, but no handler was registered for it in init, so
        // the router drops it.
        QTest::newRow("notepad not built") << 1324 << 0L << 32794 << false;
        QTest::newRow("diary not built") << 1325 << 0L << 33071 << false;
    }

    void launcherButtonsPostTheirCommands() {
        QFETCH(int, control);
        QFETCH(long, entry);
        QFETCH(int, command);
        QFETCH(bool, carriedOut);
        // A global that decides where the communications button leads. It is set for every row, so
        // nothing is carried over from the row before.
        CurrentEntryID = entry;
        CDataCentral view;
        view.OnInitialUpdate();
        // Has to be connected before the click, or a dropped command would go unnoticed.
        QSignalSpy dropped(m_router.get(), &CommandRouter::commandDropped);
        QTest::mouseClick(view.ButtonOf(control), Qt::LeftButton);
        QVERIFY(m_commands.isEmpty());  // after the click has returned
        QCoreApplication::processEvents();
        QCOMPARE(m_commands, carriedOut ? QList<int>{command} : QList<int>{});
        QCOMPARE(dropped.size(), carriedOut ? 0 : 1);
        if (!carriedOut) QCOMPARE(dropped.first().first().toInt(), command);
    }

    // ------------------------------------------------------------ threads

    void remindersFireForTodayNotYesterday_data() {
        // The offset is counted in days from the fixed date in the test, not from the day on which
        // the test runs.
        QTest::addColumn<bool>("appt");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<bool>("shown");
        QTest::newRow("to-do today") << false << 0 << true;
        QTest::newRow("to-do tomorrow") << false << 1 << true;
        QTest::newRow("to-do yesterday") << false << -1 << false;
        QTest::newRow("appointment today") << true << 0 << true;
        QTest::newRow("appointment yesterday") << true << -1 << false;
    }

    void remindersFireForTodayNotYesterday() {
        QFETCH(bool, appt);
        QFETCH(int, dayOffset);
        QFETCH(bool, shown);
        const QDate today(2026, 3, 5);
        m_db->OpenFile(dbPath());
        const QDateTime when(today.addDays(dayOffset), QTime(9, 0));
        if (appt)
            m_db->Execute(QStringLiteral("INSERT INTO [Appt] ([cID], [date]) VALUES (1, ?)"),
                          {when});
        else
            m_db->Execute(
                QStringLiteral(
                    "INSERT INTO [Todo] ([cID], [date], [title], [memo]) VALUES (1, ?, 't', 'm')"),
                {when});
        // Removes the insert from the log, so that the statements examined below are those of the
        // reminder thread.
        m_db->ClearStatementLog();

        auto random = std::make_shared<MaxRandom>();
        auto sleeper = std::make_shared<InstantSleeper>();
        ReminderThreads threads({std::make_shared<FixedClock>(today), random, sleeper});
        appt ? threads.StartApptReminder() : threads.StartTodoReminder();
        // Waits for the thread to finish. Before that, the recorded waits, the messages and the
        // statement log might still be changing.
        threads.Join();

        // The wait asked for is twice the random maximum: 20000 with 10000 for appointments, 10000
        // with 5000 for to-dos. The instant sleeper only notes it down, so the test does not take
        // that long.
        QCOMPARE(sleeper->asked, QList<int>{appt ? 20000 : 10000});
        QCOMPARE(random->maxima, QList<int>{appt ? 10000 : 5000});
        QCOMPARE(m_msgs->count(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(m_msgs->last().id, appt ? 59653u : 59654u);
            QCOMPARE(m_msgs->last().flags, MB_OK | MB_ICONEXCLAMATION);
            // Modeless, so that a reminder does not hold up the user's work.
            QVERIFY(m_msgs->last().modeless);
        }
        // The date stands in the query as month/day/year with no time, which means midnight. An
        // entry at 9:00 on 5 March is greater than that and is found; the same hour a day earlier
        // is not.
        const QString statements = m_db->StatementLog().join(u'\n');
        QVERIFY2(statements.contains(QStringLiteral("[date] > #3/5/2026# OR [date] = #3/5/2026#")),
                 qPrintable(statements));
    }

    void remindersStopAtShutDown() {
        m_db->OpenFile(dbPath());
        // An entry for the end of today, so both silence and an empty log below come from the
        // shut-down and not from a lack of things to report.
        m_db->Execute(
            QStringLiteral(
                "INSERT INTO [Todo] ([cID], [date], [title], [memo]) VALUES (1, ?, 't', 'm')"),
            {QDateTime(QDate::currentDate(), QTime(23, 59))});
        m_db->ClearStatementLog();
        auto sleeper = std::make_shared<WatchedSleeper>();
        ShellStartupServices services({nullptr, nullptr, sleeper});
        services.StartTodoReminder();
        services.StartApptReminder();
        // Both threads must be in their wait before the shut-down begins; otherwise it could come
        // before they have started, and the count of interrupted waits would vary.
        QTRY_COMPARE(sleeper->started.load(), 2);
        services.Shutdown();
        QCOMPARE(sleeper->interrupted.load(), 2);
        QCOMPARE(sleeper->completed.load(), 0);
        QCOMPARE(m_msgs->count(), 0);
        // An interrupted thread ends without touching the database, which may be closed soon
        // after.
        QVERIFY(m_db->StatementLog().isEmpty());
        // Nothing starts once the shut-down has begun.
        services.StartTodoReminder();
        QCOMPARE(sleeper->started.load(), 2);
    }

    void reminderWithoutConnectionShowsNothing() {
        // No login opened the connection.
        auto sleeper = std::make_shared<InstantSleeper>();
        // CurrentDatabase is set but was never opened. Both threads still go through their wait,
        // find no open connection and end without a message.
        ReminderThreads threads({nullptr, nullptr, sleeper});
        threads.StartTodoReminder();
        threads.StartApptReminder();
        threads.Join();
        QCOMPARE(sleeper->asked.size(), 2);
        QCOMPARE(m_msgs->count(), 0);

        // A database whose tables are missing: the sets cannot open.
        m_db->OpenFile(dbPath());
        // The connection is good this time, but the query must fail. A reminder is no place to
        // report that, so the thread ends quietly.
        m_db->Execute(QStringLiteral("DROP TABLE [Todo]"));
        ReminderThreads broken({nullptr, nullptr, std::make_shared<InstantSleeper>()});
        broken.StartTodoReminder();
        broken.Join();
        QCOMPARE(m_msgs->count(), 0);
    }

    void emptyHintShowsOnlyWhenAsked() {
        // Installs the services behind the hook that StartEmptyHint calls, so this must come
        // first.
        InstallShellStartup();
        // Through the views' own hook.
        StartEmptyHint(EmptyHintRecord{false});
        QCOMPARE(m_msgs->count(), 0);
        // One hint comes through the hook and one from calling the thread function directly.
        // Together with the silent record before them that makes two messages.
        StartEmptyHint(EmptyHintRecord{true});
        EmptyHintThreadProc(EmptyHintRecord{true});
        QCOMPARE(m_msgs->count(), 2);
        QCOMPARE(m_msgs->last().id, 51466u);
        QCOMPARE(m_msgs->last().flags, MB_OK | MB_ICONINFORMATION);
        QVERIFY(m_msgs->last().modeless);
    }

    void splashClosesAfterItsTime() {
        // The splash has no parent and deletes itself when its time is up. The QPointer turns null
        // at that moment, which is how the test sees the end without touching a deleted object.
        QPointer<CSplashDlg> splash = CSplashDlg::ShowFor(50);
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->geometry(), QRect(0, 0, 600, 450));
        QVERIFY(splash->HasPicture());
        QVERIFY(!splash->parent());
        QTRY_VERIFY(splash.isNull());
    }

    // ------------------------------------------------------------ the whole program

    void firstRunThenLoginWithAnAddedAccount() {
        ShellStartupServices& services = InstallShellStartup();
        services.SplashMs = 10;
        // The process id keeps the window class name apart from that of another run at the same
        // time.
        CMainFrame::SetWindowClassName(
            QStringLiteral("CMainFrame-login-test-%1").arg(QCoreApplication::applicationPid()));
        // A fresh installation folder: the shipped database, no data source yet.
        const QString install = m_dir->filePath(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(install));
        mv::data::MakeDatabaseFile(install + QStringLiteral("/qorvel.mdb"));
        // This registry does not exist yet and differs from the one init filled. The program has
        // to register the data source itself, from the installation path in the profile.
        const QString registry = m_dir->filePath(QStringLiteral("fresh.ini"));
        UserLogin.RegistryPath = registry;
        m_profile->WriteProfileString(QStringLiteral("7.6"), QStringLiteral("Path"), install);
        // Asks for the first-run set-up. The program must put it back to 0, which is checked after
        // the first run.
        m_profile->WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), 1);

        // The script holds these by reference, so changing them later makes the same script log in
        // as bob in the second run.
        QString typedName = QStringLiteral("alice"), typedPassword = QStringLiteral("pw1");
        m_dialogs->onExec(QStringLiteral("179"), [&](QDialog& d) {
            d.show();
            attempt(d, typedName, typedPassword);
            return d.result();
        });

        {
            // The block ends the first application object before the second is built. What the
            // second knows of bob must therefore come from the file.
            CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
            QVERIFY(app.InitInstance());
            QVERIFY(!UserLogin.LoginPending());
            QCOMPARE(messagesWithId(51464), 1);
            auto* launcher = dynamic_cast<CDataCentral*>(ActiveModuleView);
            QVERIFY(launcher);
            QVERIFY(launcher->isVisible());

            QTest::mouseClick(launcher->ButtonOf(1326), Qt::LeftButton);
            // The launcher's button posts its command, so the view changes only once events are
            // handled. The cast below relies on this check.
            QTRY_VERIFY(dynamic_cast<CSecurityView*>(ActiveModuleView));
            CSecurityView* security = static_cast<CSecurityView*>(ActiveModuleView);
            const QStringList fields{"alice", "pw1", "bob", "pw2", "bob", "pw2"};
            for (int i = 0; i < 6; ++i)
                QTest::keyClicks(security->findChild<QLineEdit*>(QString::number(1000 + i)),
                                 fields[i]);
            QTest::mouseClick(security->findChild<QPushButton*>(QStringLiteral("32760")),
                              Qt::LeftButton);
            QCOMPARE(m_msgs->last().id, 51488u);

            QTest::mouseClick(security->findChild<QPushButton*>(QStringLiteral("10033")),
                              Qt::LeftButton);
            // The same launcher object becomes active again; it was kept while the security view
            // was open.
            QTRY_COMPARE(ActiveModuleView, static_cast<CMVView*>(launcher));

            // The reminders stop before the document closes the connection.
            services.Shutdown();
            app.ExitInstance();
        }
        QCOMPARE(
            m_profile->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Initialize"), -1),
            0);

        // Forgets alice's login, so that the second start has to ask again.
        UserLogin.Reset();
        m_msgs->clear();
        typedName = QStringLiteral("bob");
        typedPassword = QStringLiteral("pw2");
        {
            CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
            QVERIFY(app.InitInstance());
            QVERIFY(!UserLogin.LoginPending());
            QCOMPARE(UserLogin.GetLoginName(), QStringLiteral("bob"));
            QCOMPARE(UserLogin.UserId(), 2L);
            // The first-user notice belongs to the first run alone; an ordinary login says
            // nothing.
            QCOMPARE(m_msgs->count(), 0);
            app.ExitInstance();
        }
    }

    void brokenFileEndsTheProgramWithAFailureStatus() {
        ShellStartupServices& services = InstallShellStartup();
        services.SplashMs = 10;
        CMainFrame::SetWindowClassName(
            QStringLiteral("CMainFrame-broken-test-%1").arg(QCoreApplication::applicationPid()));
        m_profile->WriteProfileString(QStringLiteral("7.6"), QStringLiteral("Path"), m_dir->path());
        {
            QFile f(dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(4096, 'x'));
        }
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registryPath()});
        // InitInstance succeeds although the database cannot be opened. The end comes through the
        // posted exit command, and the failure shows only in the value of ExitInstance.
        QVERIFY(app.InitInstance());
        QCOMPARE(m_msgs->count(), 1);
        QCOMPARE(m_msgs->last().id, 51535u);
        QVERIFY(m_dialogs->asked().isEmpty());
        // The window goes away once the exit command has been handled, hence the wait.
        QTRY_VERIFY(!app.MainFrame()->isVisible());
        services.Shutdown();
        QCOMPARE(app.ExitInstance(), kStartupFailed);
        // A later start that goes well ends with 0.
        UserLogin.Reset();
        m_msgs->clear();
        // The broken file must go first; a new one with the NEW marker takes its place, and the
        // pair typed below becomes its first user.
        QVERIFY(QFile::remove(dbPath()));
        mv::data::MakeDatabaseFile(dbPath());
        m_dialogs->onExec(QStringLiteral("179"), [](QDialog& d) {
            attempt(d, QStringLiteral("ann"), QStringLiteral("pw"));
            return d.result();
        });
        CPIMApp next(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registryPath()});
        QVERIFY(next.InitInstance());
        QVERIFY(!UserLogin.LoginPending());
        services.Shutdown();
        // The status of the failed start must not carry over into one that went well, even within
        // the same process.
        QCOMPARE(next.ExitInstance(), 0);
    }
};

// Runs the private slots in the order of their declaration; one with a partner ending in _data
// runs once for each row. The .moc file is included below because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
