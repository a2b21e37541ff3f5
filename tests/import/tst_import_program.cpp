// The whole program on a fresh installation folder: a contact imported from a vCard of the
// corpus through the address book's import command, a mail message imported into the notepad
// through the notepad's, and both found again after a restart.
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include "addressbook/CAddressBookView.h"
#include "app/CDataCentral.h"
#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CUserLogin.h"
#include "app/Credentials.h"
#include "app/ModuleViews.h"
#include "app/WorkerThreads.h"
#include "data/CPIMSet.h"
#include "data/CurrentIds.h"
#include "import/COutlookImportDlg.h"
#include "journals/CNotepadView.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"
#include "ui/CRichText.h"
#include "ui/ImportDialog.h"

using namespace mv::gui;

namespace {

// The first two ids switch the active module view. The third is the same for both modules: it runs
// the import of whichever view is active, so each import below switches views first.
constexpr int kAddressBookCommand = 33000;
constexpr int kNotepadCommand = 32794;
constexpr int kImportCommand = 33136;

// Descends one level per name in path and takes the first child whose column 0 equals it. A
// missing name ends the walk with null, and so does an empty path.
QTreeWidgetItem* find(QTreeWidget* tree, const QStringList& path) {
    QTreeWidgetItem* at = nullptr;
    for (const QString& name : path) {
        QTreeWidgetItem* next = nullptr;
        const int n = at ? at->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem* c = at ? at->child(i) : tree->topLevelItem(i);
            if (c->text(0) == name) next = c;
        }
        at = next;
        if (!at) return nullptr;
    }
    return at;
}

// The dialog's script: the folder chosen, the row whose first column is `row`, imported.
ScriptedDialogs::Script importRow(QStringList folder, QString row, bool* done) {
    // The script runs later, when the dialog is executed, so folder and row are captured by value.
    // The flag behind done belongs to the caller and must outlive the script.
    return [folder, row, done](QDialog& d) {
        auto& dlg = static_cast<COutlookImportDlg&>(d);
        // Each early return leaves *done false, which is how the test tells a script that gave up
        // from one that reached the import.
        if (!dlg.OnInitDialog()) return int(QDialog::Rejected);
        auto* tree = dlg.findChild<QTreeWidget*>("1353");
        QTreeWidgetItem* item = find(tree, folder);
        if (!item) return int(QDialog::Rejected);
        tree->setCurrentItem(item);
        auto* list = dlg.findChild<ListView*>("1351");
        // With duplicate texts the last matching row wins. The flag set afterwards reports only
        // that OnImport returned; the message id and the stored names checked by the test show
        // what was imported.
        for (int r = 0; r < list->itemCount(); ++r)
            if (list->itemText(r, 0) == row) dlg.OutlookSelectedRow = r;
        dlg.OnImport();
        *done = true;
        return int(QDialog::Accepted);
    };
}

template <class View>
View* switchTo(CPIMApp& app, int command) {
    // The wait looks for a view of the requested type, so a view of another module that is still
    // active does not end it. After five seconds the caller gets null.
    app.Router().execute(command);
    // The module command is delivered later; the switch happens then.
    if (!QTest::qWaitFor([] { return dynamic_cast<View*>(ActiveModuleView) != nullptr; }, 5000))
        return nullptr;
    return dynamic_cast<View*>(ActiveModuleView);
}

}  // namespace

class TestImportProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Test mode moves Qt's standard writable locations to separate test folders, away from the
        // user's own data.
        QStandardPaths::setTestModeEnabled(true);
        mv::app::SetCredentialCost(mv::app::CredentialCost::Minimum);
        QVERIFY(ResourceBundle::load(QStringLiteral(MV_BUNDLE_DIR)));
    }
    void cleanupTestCase() { ResourceBundle::unload(); }
    void importedRowsSurviveARestart();
};

void TestImportProgram::importedRowsSurviveARestart() {
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ShellStartupServices& services = InstallShellStartup();
    // Both runs get this same registry name and share the fixture, so the second run starts from
    // what the first one left.
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-import-test"));
    fixture.answerLogin(QStringLiteral("alice"), QStringLiteral("pw1"));
    // cleanPath folds the trailing "/..": a corpus at tests/import gives tests as the root, so the
    // paths the scripts walk begin with "import".
    fixture.profile.WriteProfileString("Import", "Root",
                                       QDir::cleanPath(QStringLiteral(MV_IMPORT_CORPUS "/..")));

    long contactId = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        QVERIFY(!UserLogin.LoginPending());

        QVERIFY(switchTo<CAddressBookView>(app, kAddressBookCommand));
        bool done = false;
        // The script must be registered before the command: the dialog runs inside execute, and
        // done is checked right after it.
        fixture.dialogs.onExec("390", importRow({"import", "vcard"}, u"安藤 ロイド"_qs, &done));
        QVERIFY(app.Router().execute(kImportCommand));
        QVERIFY(done);
        QCOMPARE(fixture.messages.last().id, 59699u);
        contactId = CurrentEntryID;
        QVERIFY(contactId > 0);
        // The name parts are joined with a space and the company follows a comma; the restart
        // check finds 安藤 ロイド and グーグル again as separate fields.
        QCOMPARE(OwnerName, u"ロイド 安藤 ロイド, グーグル"_qs);

        CNotepadView* notepad = switchTo<CNotepadView>(app, kNotepadCommand);
        QVERIFY(notepad);
        done = false;
        fixture.dialogs.onExec("390",
                               importRow({"import", "mail", "maildir"}, u"Motörhead"_qs, &done));
        QVERIFY(app.Router().execute(kImportCommand));
        QVERIFY(done);
        QCOMPARE(fixture.messages.last().id, 59699u);
        // Broadcast 11 requeried the view: the note is in its list.
        QCOMPARE(notepad->List()->itemCount(), 1);
        QCOMPARE(notepad->List()->itemText(0, 0), u"Motörhead"_qs);
        services.Shutdown();
        app.ExitInstance();
    }

    // These globals outlive the app object. Without the reset the second run would begin with
    // values left in memory by the first.
    UserLogin.Reset();
    CurrentNotepadID = 0;
    {
        CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
        QVERIFY(app.InitInstance());
        CNotepadView* notepad = switchTo<CNotepadView>(app, kNotepadCommand);
        QVERIFY(notepad);
        QCOMPARE(notepad->List()->itemCount(), 1);
        QCOMPARE(notepad->TitleEdit()->text(), u"Motörhead"_qs);
        QVERIFY(notepad->Body()->toPlainText().startsWith(
            u"Microsoft Outlook Import\nFrom: Mü\nTo: Helmut Kröger"_qs));
        // The contact, through the data layer.
        CPIMSet set(CurrentDatabase);
        // The filter has to be set before Open, so that the set holds just the imported contact.
        set.m_strFilter = QStringLiteral("[cID] = %1").arg(contactId);
        QVERIFY(set.Open());
        QVERIFY(!set.IsEOF());
        QCOMPARE(set.m_NameL, u"安藤 ロイド"_qs);
        QCOMPARE(set.m_Company, u"グーグル"_qs);
        services.Shutdown();
        app.ExitInstance();
    }
}

QTEST_MAIN(TestImportProgram)
#include "tst_import_program.moc"
