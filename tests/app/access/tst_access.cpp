// The program as a screen reader meets it: with each module open, in the login dialog and in
// every dialog, sheet page and window the user opens, every control a user can work has a name
// and is in the window's accessibility tree.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "addressbook/CAddressBookView.h"
#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CUserLogin.h"
#include "app/Credentials.h"
#include "app/WorkerThreads.h"
#include "calendar/CApptView.h"
#include "data/ModuleTable.h"
#include "data/Seed.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "platform/gui/ResourceBundle.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"
#include "ui/CMSFlexGrid.h"
#include "ui/CMVView.h"
#include "ui/CMsacal70.h"
#include "ui/RecordCommands.h"

using namespace mv::gui;

namespace {

bool interactive(const QWidget* w) {
    // A header is a part of its view: its sections are the view's header cells.
    if (qobject_cast<const QHeaderView*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QCalendarWidget*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// The objects a screen reader reaches from the window down, through the accessibility tree.
void collect(QAccessibleInterface* iface, QSet<QObject*>& seen, int depth = 0) {
    if (!iface || depth > 40) return;
    if (QObject* o = iface->object()) {
        if (seen.contains(o)) return;
        seen.insert(o);
    }
    for (int i = 0; i < iface->childCount(); ++i) collect(iface->child(i), seen, depth + 1);
}

QString describe(const QWidget* w) {
    QStringList path;
    for (const QWidget* p = w; p; p = p->parentWidget())
        path.prepend(QStringLiteral("%1(%2)").arg(QString::fromLatin1(p->metaObject()->className()),
                                                  p->objectName()));
    return path.join(QLatin1Char('/'));
}

// Every shown control of the window: named, and reached through the tree from the window.
QStringList faults(QWidget* window) {
    QStringList out;
    QSet<QObject*> reached;
    collect(QAccessible::queryAccessibleInterface(window), reached);
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* w : widgets) {
        if (!interactive(w) || !w->isVisibleTo(window)) continue;
        ++checked;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            out << QStringLiteral("no name: ") + describe(w);
        if (!reached.contains(w)) out << QStringLiteral("not in the tree: ") + describe(w);
    }
    if (checked == 0) out << QStringLiteral("no controls in ") + describe(window);
    return out;
}

void menusOf(const QList<QAction*>& actions, QList<QMenu*>& out) {
    for (QAction* a : actions)
        if (QMenu* m = a->menu()) {
            out << m;
            menusOf(m->actions(), out);
        }
}

// Each entry of every menu of the bar, by its own menu's tree.
QStringList menuFaults(QMenuBar* bar) {
    QStringList out;
    QList<QMenu*> menus;
    menusOf(bar->actions(), menus);
    if (menus.isEmpty()) out << QStringLiteral("no menus");
    for (QMenu* menu : menus) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* item = iface->child(i);
            if (!item || !item->parent() || item->parent()->object() != menu)
                out << QStringLiteral("entry %1 of %2 not under its menu")
                           .arg(i)
                           .arg(menu->title());
            else if (item->role() != QAccessible::Separator &&
                     item->text(QAccessible::Name).isEmpty())
                out << QStringLiteral("entry %1 of %2 has no name").arg(i).arg(menu->title());
        }
    }
    return out;
}

// Each page of every sheet in the window in turn (the window alone when it has none).
QStringList pageFaults(QWidget* window) {
    const QList<QTabWidget*> sheets = window->findChildren<QTabWidget*>();
    if (sheets.isEmpty()) return faults(window);
    QStringList out;
    for (QTabWidget* tabs : sheets) {
        if (!tabs->isVisibleTo(window)) continue;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString& f : faults(window))
                out << QStringLiteral("page %1: ").arg(tabs->tabText(i)) + f;
        }
    }
    return out;
}

void clickDay(CMsacal70* calendar, int day) {
    auto* table = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(table);
    QAbstractItemModel* model = table->model();
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (model->data(i).toInt() == day) {
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualRect(i).center());
                return;
            }
        }
    QFAIL("day not on the page");
}

// The commands a user gives, by the router.
constexpr int kAddressBook = 33000;
constexpr int kNotepad = 32794;
constexpr int kAppointments = 32795;
constexpr int kSecurity = 33007;
constexpr int kCommunications = 33062;
constexpr int kDiary = 33071;
constexpr int kToDo = 33086;
constexpr int kDateDialog = 32796;
constexpr int kOptionsSheet = 33127;
constexpr int kFilterSheet = 33065;
constexpr int kFilterSheetSecondary = 33066;
constexpr int kImport = 33136;
constexpr int kColorCommand = 33001;
constexpr int kAbout = 57664;
constexpr int kOpenReport = 32800;

}  // namespace

class TestAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        mv::app::SetCredentialCost(mv::app::CredentialCost::Minimum);
        QVERIFY(ResourceBundle::load(QStringLiteral(MV_BUNDLE_DIR)));
    }
    void cleanupTestCase() { ResourceBundle::unload(); }

    void everyControlNamedAndInTheTree();
};

void TestAccess::everyControlNamedAndInTheTree() {
    mv::test::ProgramFixture fixture;
    fixture.installDialogs();
    ScriptedDialogs& dialogs = fixture.dialogs;
    ShellStartupServices& services = InstallShellStartup();
    const QString registry = fixture.prepareFirstRun(QStringLiteral("CMainFrame-access-test"));

    QStringList loginFaults;
    dialogs.onExec(QStringLiteral("179"), [&](QDialog& d) {
        d.show();
        loginFaults = faults(&d);
        QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("1202")), QStringLiteral("alice"));
        QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("1204")), QStringLiteral("pw1"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        return d.result();
    });

    CPIMApp app(CPIMApp::Options{QStringLiteral(MV_BUNDLE_DIR), registry});
    QVERIFY(app.InitInstance());
    QVERIFY(!UserLogin.LoginPending());
    QVERIFY2(loginFaults.isEmpty(), qPrintable(loginFaults.join(QLatin1Char('\n'))));

    CMainFrame* frame = app.MainFrame();
    QVERIFY(frame);
    // Window and message titles carry the product's one name (the platform adds it to titles).
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Morvane"));
    // The launcher, every module that is built and every dialog, sheet and window a user
    // opens from them, each by its command. A step may first do what a user does before
    // (fill an entry in, pick a day); "opens" names the dialog (its objectName) or window the
    // command brings up, checked while it is shown; without one the frame is checked.
    ScriptedMessageService& messages = fixture.messages;
    QTemporaryDir mail;
    QVERIFY(mail.isValid());
    {
        QFile card(mail.filePath(QStringLiteral("Ada.vcf")));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.write(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Byrne;Ada\r\nFN:Ada Byrne\r\n"
            "EMAIL:ada@example.org\r\nEND:VCARD\r\n");
    }
    using Before = std::function<void()>;
    const struct {
        const char* name;
        int module;  // the module's command; 0 stays in the one open
        Before before;
        int command;  // 0: only the module is checked
        const char* opens;
    } steps[] = {
        {"launcher", 0, {}, 0, nullptr},
        {"date dialog", 0, {}, kDateDialog, "180"},
        {"about box", 0, {}, kAbout, "121"},
        {"address book with an entry", kAddressBook,
         [&] {
             auto* view = dynamic_cast<CAddressBookView*>(ActiveModuleView);
             QVERIFY(view);
             messages.setNextAnswer(IDOK);
             QVERIFY(app.Router().execute(RecordCmd::New));
             QTest::keyClicks(view->Edit(AddressCtl::NameF), QStringLiteral("Ada"));
             QTest::keyClicks(view->Edit(AddressCtl::NameL), QStringLiteral("Byrne"));
             QVERIFY(app.Router().execute(RecordCmd::Save));
             QCOMPARE(EditMode, EditNone);
         },
         0, nullptr},
        {"address book options", 0, {}, kOptionsSheet, "CVeyOptions"},
        {"filter sheet", 0, {}, kFilterSheet, "CFilterSheet"},
        {"filter sheet from its secondary page", 0, {}, kFilterSheetSecondary, "CFilterSheet"},
        {"colours", 0, {}, kColorCommand, "174"},
        {"contact and mail import", 0, [&] { dialogs.queueDirectory(mail.path()); }, kImport,
         "390"},
        {"report preview", 0,
         [&] { dialogs.queueFileName(QStringLiteral(MV_TEMPLATES "/nameaddr.rpt")); }, kOpenReport,
         "ReportPreview"},
        {"communications of the entry", kCommunications, {}, 0, nullptr},
        {"notepad", kNotepad, {}, 0, nullptr},
        {"appointments", kAppointments, {}, 0, nullptr},
        {"appointment text", 0,
         [&] {
             auto* view = dynamic_cast<CApptView*>(ActiveModuleView);
             QVERIFY(view);
             messages.setNextAnswer(IDOK);
             clickDay(view->Calendar(), 16);
             QCOMPARE(EditMode, EditAdding);
             CMSFlexGrid* g = view->Grid();
             g->scrollToItem(g->item(4, 1));
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                               g->visualItemRect(g->item(4, 1)).center());
         },
         0, "354"},
        {"security settings", kSecurity, {}, 0, nullptr},
        {"diary", kDiary, {}, 0, nullptr},
        {"to-do list", kToDo, {}, 0, nullptr},
    };

    // Every dialog is looked at while it is shown, each page of a sheet in turn, and then
    // cancelled; a category sheet's Add button opens the name entry, which is looked at too.
    QHash<QString, QStringList> dialogFaults;
    const std::function<int(QDialog&)> inspect = [&](QDialog& d) {
        QApplication::processEvents();
        QStringList& out = dialogFaults[d.objectName()];
        out << pageFaults(&d);
        if (d.objectName() == QLatin1String("CFilterSheet")) {
            auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("tabs"));
            tabs->setCurrentIndex(0);
            auto* add = tabs->currentWidget()->findChild<QPushButton*>(QStringLiteral("1313"));
            if (!add || !add->isEnabled())
                out << QStringLiteral("no Add button on the primary page");
            else
                QTest::mouseClick(add, Qt::LeftButton);
        }
        return int(QDialog::Rejected);
    };
    for (const auto& s : steps)
        if (s.opens) dialogs.onExec(QString::fromLatin1(s.opens), inspect);
    dialogs.onExec(QStringLiteral("165"), inspect);

    for (const auto& s : steps) {
        const QString step = QString::fromLatin1(s.name);
        if (s.module) {
            QVERIFY2(app.Router().execute(s.module), s.name);
            QTRY_VERIFY2(ActiveModuleView &&
                             ActiveModuleView->ModuleId == mv::data::ModuleOfCommand(s.module),
                         s.name);
        }
        QApplication::processEvents();
        const QStringList askedBefore = dialogs.asked();
        if (s.before) s.before();
        if (QTest::currentTestFailed()) QFAIL(s.name);
        if (s.command) QVERIFY2(app.Router().execute(s.command), s.name);
        QApplication::processEvents();
        const QStringList asked = dialogs.asked().mid(askedBefore.size());
        QStringList found;
        if (!s.opens) {
            found << faults(frame) << menuFaults(frame->menuBar());
            QVERIFY2(!frame->windowTitle().contains(QLatin1String("Tarnwick")),
                     qPrintable(frame->windowTitle()));
        } else if (asked.contains(QString::fromLatin1(s.opens))) {
            found << dialogFaults.take(QString::fromLatin1(s.opens));
        } else {
            // A window that stays open beside the frame (the about box, a report preview).
            QWidget* window = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String(s.opens)) window = w;
            QVERIFY2(window, qPrintable(step + QStringLiteral(": nothing opened")));
            found << pageFaults(window);
            window->close();
        }
        if (s.opens && QString::fromLatin1(s.opens) == QLatin1String("CFilterSheet")) {
            QVERIFY2(asked.contains(QStringLiteral("165")), s.name);
            found << dialogFaults.take(QStringLiteral("165"));
        }
        QVERIFY2(found.isEmpty(),
                 qPrintable(step + QStringLiteral(":\n") + found.join(QLatin1Char('\n'))));
    }
    // A module chosen from the open Modules menu by its letter: the menu that handled the key
    // is still there when its handler returns, and goes with the menus of the former module.
    // (From the launcher, whose menus a record module replaces.)
    QVERIFY(app.Router().execute(mv::data::CommandOfModule(mv::data::Module::Launcher)));
    QTRY_VERIFY(ActiveModuleView && ActiveModuleView->ModuleId == mv::data::Module::Launcher);
    QMenu* modulesMenu = nullptr;
    for (QAction* a : frame->menuBar()->actions())
        if (a->menu() && a->text() == QLatin1String("&Modules")) modulesMenu = a->menu();
    QVERIFY(modulesMenu);
    modulesMenu->popup(frame->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(modulesMenu));
    QPointer<QMenu> handler(modulesMenu);
    QTest::keyClick(modulesMenu, Qt::Key_N);
    QTRY_VERIFY(ActiveModuleView && ActiveModuleView->ModuleId == mv::data::Module::Notepad);
    QVERIFY(handler);
    QTRY_VERIFY(!handler);
    services.Shutdown();
    app.ExitInstance();
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
