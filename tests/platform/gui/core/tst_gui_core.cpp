/*
 * Qt Test suite for the GUI core: command routing with its menus, toolbars and shortcuts, message
 * boxes, dialogs, stored settings, starting outside programs, the single-instance socket and the
 * resource bundle. Small recording targets and scripted services take the place of the real frame
 * and the user, so a test drives an input through the code and then compares a log. Some state is
 * process-wide: the current message service, the registered bundle, the icon theme and the
 * environment. A test that changes one of these has to put it back before it ends, because the
 * slots run one after another in a single process and later ones read menus, strings and icons
 * from the same bundle.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QResource>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/gui/CommandRouter.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Launcher.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MenuBuilder.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "platform/gui/ResourceBundle.h"
#include "platform/gui/SingleInstance.h"

using namespace mv::gui;

namespace {

// A target that records what it carried out.
struct Target : CommandMap {
    // Ids in the order they were carried out, repeats kept. Comparing the whole list with the
    // expected one therefore notices a second run and a wrong command as well as a missing one.
    QList<int> ran;
    // The handler captures this, so a Target has to stay in place and outlive the calls that may
    // reach it. The tests declare their targets before the router for that reason: locals are
    // destroyed in reverse order, so the router goes first.
    void handle(int id) {
        on(id, [this, id] { ran.append(id); });
    }
};

// Every command entry of the menu data, with the Qt menu that shows it.
void collectEntries(QMenu* menu, const QList<MenuItem>& items,
                    QList<std::pair<QMenu*, MenuItem>>& out) {
    // Walks the built menu and the data in step, so index i must mean the same entry in both. The
    // sizes are compared first because one missing separator would shift every later pair. A
    // failing macro records the failure and returns from this call alone; the caller goes on with
    // what out holds by then.
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].kind == MenuItem::Kind::Popup) {
            QVERIFY(actions[i]->menu());
            collectEntries(actions[i]->menu(), items[i].items, out);
        } else if (items[i].kind == MenuItem::Kind::Command) {
            // Pairs the entry with the popup that holds it directly, not with the top-level menu,
            // so that entryOf can find it later without searching submenus.
            out.append({menu, items[i]});
        }
    }
}

// Finds a command's own entry in this one menu by the id kept in the action's data. Separators and
// submenu titles are passed over, since data that was never set reads as 0 and says nothing about
// a command. The result is null when the command is not here, so a caller checks it or already
// knows the entry exists.
QAction* entryOf(QMenu* menu, int command) {
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator() && a->data().toInt() == command) return a;
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots by itself in the order declared here. A slot whose name ends in
// _data is not a test: it fills the rows for the slot it is named after, which then runs once per
// row. initTestCase and cleanupTestCase run once, around all the others. A new test has to be
// declared in this section, or it is not run.
class TestGuiCore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void routingOrder_data();
    void routingOrder();
    void enableRules_data();
    void enableRules();
    void actionsFollowRules();
    void menuEntriesOwnTheirActions_data();
    void menuEntriesOwnTheirActions();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();
    void postedCommandCheckedOnDelivery();
    void checkRulesFollowTheRoute();
    void throwingHandlerShowsText();

    void scriptedMessages();
    void defaultAnswers_data();
    void defaultAnswers();
    void qtMessageBoxPlainTextAndResult();
    void modelessFromWorkerThread();

    void scriptedDialogs();

    void profileValues_data();
    void profileValues();

    void launcherRefuses_data();
    void launcherRefuses();
    void launcherOpensAndMails();
    void launcherProgramFolders();

    void singleInstanceRaisesFirst();
    void singleInstanceClearsStaleSocket();
    void singleInstanceRaiseRequestExact_data();
    void singleInstanceRaiseRequestExact();
    void singleInstanceSocketIsPrivate_data();
    void singleInstanceSocketIsPrivate();

    void bundleLocate();
    void bundleContents();
    void bundlePreloadGivesSamePictures();
    void bundlePreloadGivesSameLayouts();
    void namedIconsFallBackOnTheBundle();
    void userIconThemeComesFirst();
    void stringTableFormat();

private:
    // The current message service for the whole run, so a box raised through
    // MessageService::current() is logged instead of waiting for a user. The log carries over from
    // one test to the next, so a test that counts its entries clears it first.
    ScriptedMessageService m_messages;
};

void TestGuiCore::initTestCase() {
    MessageService::setCurrent(&m_messages);
    // If this fails, Qt Test runs none of the tests, which is wanted here: nearly every menu,
    // string and icon check would fail for the same reason. The path doubles as the failure text,
    // so the report names the file.
    QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
}

void TestGuiCore::cleanupTestCase() {
    // The service is a member of this test object, so it is taken out of use before the object is
    // destroyed and a dangling pointer would be left.
    MessageService::setCurrent(nullptr);
    ResourceBundle::unload();
}

// Each row tells which of the three targets handle the command and which single one has to run.
// The order under test is view, frame, app, and a target further along may run only if those
// before it do not handle the command.
void TestGuiCore::routingOrder_data() {
    QTest::addColumn<bool>("view");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("app");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all handle: view first") << true << true << true << "view";
    QTest::newRow("view passes: frame") << false << true << true << "frame";
    QTest::newRow("only app") << false << false << true << "app";
    QTest::newRow("view and app: view") << true << false << true << "view";
    QTest::newRow("nobody: dropped") << false << false << false << "";
}

// The names of all targets that ran are joined into one word, so two of them running shows up:
// view and frame together would give "viewframe", which no row expects. isEnabled and execute are
// held to the same answer, since no target here has an enable rule.
void TestGuiCore::routingOrder() {
    QFETCH(bool, view);
    QFETCH(bool, frame);
    QFETCH(bool, app);
    QFETCH(QString, expected);
    Target v, f, a;
    if (view) v.handle(33000);
    if (frame) f.handle(33000);
    if (app) a.handle(33000);
    CommandRouter r;
    r.setView(&v);
    r.setFrame(&f);
    r.setApp(&a);
    QCOMPARE(r.isEnabled(33000), !expected.isEmpty());
    QCOMPARE(r.execute(33000), !expected.isEmpty());
    QString who;
    if (!v.ran.isEmpty()) who += "view";
    if (!f.ran.isEmpty()) who += "frame";
    if (!a.ran.isEmpty()) who += "app";
    QCOMPARE(who, expected);
}

// The rows keep two questions apart: whose rule decides, and who carries the command out. In the
// second row the handler sits in the view and the rule in the frame, and the rule still blocks it.
// In the last row a rule says yes though nobody handles the command, so it counts as enabled but
// nothing runs.
void TestGuiCore::enableRules_data() {
    // Rules: -1 none, 0 false, 1 true. Handler: which target carries the command out.
    QTest::addColumn<int>("viewRule");
    QTest::addColumn<int>("frameRule");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("ran");
    QTest::newRow("no rule, handler: enabled") << -1 << -1 << "frame" << true << true;
    QTest::newRow("frame rule off over view handler") << -1 << 0 << "view" << false << false;
    QTest::newRow("view rule on beats frame rule off") << 1 << 0 << "frame" << true << true;
    QTest::newRow("view rule off beats frame rule on") << 0 << 1 << "frame" << false << false;
    QTest::newRow("rule on, nobody handles") << -1 << 1 << "" << true << false;
}

void TestGuiCore::enableRules() {
    QFETCH(int, viewRule);
    QFETCH(int, frameRule);
    QFETCH(QString, handler);
    QFETCH(bool, enabled);
    QFETCH(bool, ran);
    Target v, f;
    // A value of -1 registers no rule at all, which is not the same as a rule that answers false:
    // without a rule, having a handler is enough to enable the command.
    if (viewRule >= 0) v.enableWhen(32796, [viewRule] { return viewRule == 1; });
    if (frameRule >= 0) f.enableWhen(32796, [frameRule] { return frameRule == 1; });
    if (handler == "view") v.handle(32796);
    if (handler == "frame") f.handle(32796);
    CommandRouter r;
    r.setView(&v);
    r.setFrame(&f);
    QCOMPARE(r.isEnabled(32796), enabled);
    // execute tells whether a handler ran, so it may differ from isEnabled just above, as in the
    // row with a rule and no handler. Adding up both logs afterwards catches a command that ran on
    // both targets or twice on one.
    QCOMPARE(r.execute(32796), ran);
    QCOMPARE(v.ran.size() + f.ran.size(), ran ? 1 : 0);
}

// Follows command 33065 through its toolbar button, its menu entry and the router. Rules are
// asked, not watched: changing the flag behind a rule alters no action until an update, and the
// test reaches that update in two ways, by a menu about to open and by the idle updates.
void TestGuiCore::actionsFollowRules() {
    Target frame;
    bool adding = false;
    frame.handle(33065);
    frame.enableWhen(33065, [&] { return !adding; });
    frame.handle(59392);
    CommandRouter r;
    r.setFrame(&frame);

    QMenuBar bar;
    QToolBar tools;
    const auto menu = ResourceBundle::menu(120);
    const auto toolbar = ResourceBundle::toolbar(159);
    QVERIFY(menu && toolbar);
    populateMenuBar(&bar, *menu, r);
    populateToolBar(&tools, *toolbar, r, 159);

    // The toolbar button is the command's shared action; the menu entry has its own.
    QAction* a = r.findAction(33065);
    QVERIFY(a);
    QVERIFY(tools.actions().contains(a));
    QVERIFY(!a->icon().isNull());
    QVERIFY(a->isEnabled());
    QVERIFY(r.findAction(59392)->isCheckable());
    // A command nobody handles shows disabled.
    QVERIFY(!r.findAction(33127)->isEnabled());

    adding = true;
    QVERIFY(a->isEnabled());  // not until the next update
    QMenu* tools_menu = nullptr;
    QAction* entry = nullptr;
    // Searches only the entries directly inside the top-level menus, so the command has to stay at
    // that level for the test to find it. tools_menu keeps the menu because its aboutToShow signal
    // is needed next.
    for (QAction* top : bar.actions())
        if (top->menu())
            for (QAction* e : top->menu()->actions())
                if (e->data().toInt() == 33065) tools_menu = top->menu(), entry = e;
    QVERIFY(tools_menu);
    QVERIFY(entry != a);
    QVERIFY(entry->isEnabled());
    // The signal is emitted by hand, so no menu has to open. The update it sets off covers the
    // shared action on the toolbar as well as the entry in this menu, which the next two checks
    // show.
    emit tools_menu->aboutToShow();
    QVERIFY(!a->isEnabled());
    QVERIFY(!entry->isEnabled());

    adding = false;
    // No menu opens this time, so the refresh has to come out of the event loop, which QTRY_VERIFY
    // keeps running until the action turns on. The updates are stopped afterwards because the next
    // step needs an action that still shows an outdated state.
    r.startIdleUpdates(10);
    QTRY_VERIFY(a->isEnabled());
    r.stopIdleUpdates();

    // A trigger that races a state change is checked again.
    adding = true;
    // The flag changed after the last update, so the action still looks enabled and Qt lets the
    // trigger through; only the router's own question to the rule holds the handler back. Once the
    // flag is down the same trigger runs, and the log holds that one run alone.
    a->trigger();
    QVERIFY(frame.ran.isEmpty());
    adding = false;
    a->trigger();
    QCOMPARE(frame.ran, QList<int>{33065});

    // A checkable command's mark is the handler's to set, not Qt's to flip.
    QAction* bar59392 = r.findAction(59392);
    // Qt flips a checkable action on its own before it reports the trigger. The handler at this
    // point only records the id, so an unmarked action afterwards means the router has undone the
    // flip.
    bar59392->trigger();
    QVERIFY(!bar59392->isChecked());
    // This handler works from the mark it finds. It has to find false, the state before Qt's flip,
    // and so sets true. Had the flip still stood when the handler ran, it would have found true
    // and set false, and the last check would fail.
    frame.on(59392, [&] { bar59392->setChecked(!bar59392->isChecked()); });
    bar59392->trigger();
    QVERIFY(bar59392->isChecked());
}

// The row picks the bar under examination; the menu of the other row becomes the second bar built
// from the same router.
void TestGuiCore::menuEntriesOwnTheirActions_data() {
    QTest::addColumn<int>("menuId");
    QTest::newRow("record menu") << 120;
    QTest::newRow("launcher menu") << 164;
}

// Both menu bars are built from one router, as the frame does: a command on both still shows
// in each menu's accessibility tree, and each entry follows the command's rule and mark.
void TestGuiCore::menuEntriesOwnTheirActions() {
    QFETCH(int, menuId);
    Target frame;
    bool allowed = true;
    const auto record = ResourceBundle::menu(120);
    const auto launcher = ResourceBundle::menu(164);
    QVERIFY(record && launcher);
    CommandRouter r;
    r.setFrame(&frame);
    QMenuBar other, bar;
    // The other bar is filled first, so a command found in both menus has already been through the
    // router when the examined bar is built. An entry shared between the bars would then belong to
    // the wrong menu, and the parent checks below would notice.
    populateMenuBar(&other, menuId == 120 ? *launcher : *record, r);
    populateMenuBar(&bar, menuId == 120 ? *record : *launcher, r);
    const MenuData& data = menuId == 120 ? *record : *launcher;

    QList<std::pair<QMenu*, MenuItem>> entries;
    const QList<QAction*> tops = bar.actions();
    QCOMPARE(tops.size(), data.items.size());
    // The top-level actions and the data items are matched by index. Each of them has to be a
    // popup, since its menu is handed on without a check.
    for (int i = 0; i < tops.size(); ++i)
        collectEntries(tops[i]->menu(), data.items[i].items, entries);
    QVERIFY(!entries.isEmpty());
    for (const auto& [menu, item] : entries) {
        // The targets are filled only after both bars exist. That works because the router asks
        // its targets again at every update, so the updateActions call after this loop is what
        // turns the entries on.
        frame.handle(item.command);
        frame.enableWhen(item.command, [&] { return allowed; });
    }
    r.updateActions();
    // The other bar's menus are read first, as a screen reader may.
    for (QMenu* m : other.findChildren<QMenu*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m);
        QVERIFY(iface);
        for (int i = 0; i < iface->childCount(); ++i)
            QVERIFY(iface->child(i) && iface->child(i)->parent()->object() == m);
    }

    for (const auto& [menu, item] : entries) {
        const QString what = QStringLiteral("%1 in menu %2").arg(item.command).arg(menuId);
        QAction* a = entryOf(menu, item.command);
        QVERIFY2(a, qPrintable(what));
        // Having the menu as parent means the entry is deleted along with it. The list of
        // associated objects then has to hold that menu and nothing else: an action added to a
        // toolbar or to a second menu would list that one as well.
        QVERIFY2(a->parent() == menu, qPrintable(what));
        QCOMPARE(a->associatedObjects(), QList<QObject*>{menu});
        QCOMPARE(a->text(), item.text);
        QCOMPARE(a->shortcut(), QKeySequence(item.shortcut));
        QVERIFY(a != r.findAction(item.command));
        QVERIFY2(a->isEnabled(), qPrintable(what));
        // A screen reader finds the entry under this menu, not under the other bar's.
        QAccessibleInterface* menuIface = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(menuIface);
        // Qt numbers the children of an accessible menu as actions() does, separators included, so
        // the action's index serves as the child's index. The comparison of the two objects below
        // confirms the match.
        const int index = int(menu->actions().indexOf(a));
        QAccessibleInterface* entryIface = menuIface->child(index);
        QVERIFY2(entryIface, qPrintable(what));
        QCOMPARE(entryIface->object(), a);
        QVERIFY2(entryIface->parent() && entryIface->parent()->object() == menu, qPrintable(what));
        QVERIFY2(!entryIface->text(QAccessible::Name).isEmpty(), qPrintable(what));
    }

    // The rule turns off every copy in both bars at the next update.
    allowed = false;
    r.updateActions();
    for (const auto& [menu, item] : entries) QVERIFY(!entryOf(menu, item.command)->isEnabled());
    // The loop can demand this of every entry in the other bar. Commands that both bars hold are
    // switched off by the rule, and the rest have no handler at all, which disables them too.
    for (QMenu* m : other.findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (!a->menu() && !a->isSeparator()) QVERIFY(!a->isEnabled());
    // A disabled entry carries nothing out, even when triggered.
    entryOf(entries.first().first, entries.first().second.command)->trigger();
    QVERIFY(frame.ran.isEmpty());

    allowed = true;
    r.updateActions();
    // The trigger on the disabled entry left the log empty, so the single id expected here comes
    // from this trigger alone.
    const int command = entries.last().second.command;
    entryOf(entries.last().first, command)->trigger();
    QCOMPARE(frame.ran, QList<int>{command});

    // A mark set on the command shows on each of its entries.
    if (menuId == 120) {
        QAction* shared = r.findAction(59392);
        QVERIFY(shared->isCheckable());
        QMenu* view = nullptr;
        for (const auto& [menu, item] : entries)
            if (item.command == 59392) view = menu;
        QVERIFY(view);
        QAction* entry = entryOf(view, 59392);
        QVERIFY(entry->isCheckable());
        // The mark travels from the shared action to the entry at once, in both directions of
        // change, with no updateActions call in between.
        shared->setChecked(true);
        QVERIFY(entry->isChecked());
        shared->setChecked(false);
        QVERIFY(!entry->isChecked());
        // The handler sets the mark; triggering the entry does not flip it on its own.
        frame.ran.clear();
        // The handler registered in the loop further up only records the id and sets no mark. An
        // entry that stays unmarked therefore shows that Qt's own flip on trigger was taken back.
        entry->trigger();
        QCOMPARE(frame.ran, QList<int>{59392});
        QVERIFY(!entry->isChecked());
    }
}

// The table rows press each key while a button has the focus, so the focused widget does not
// compete for it. The rows after the table change the focus or the expected outcome: Delete
// belongs to the list alone, Ctrl+Home stays with a text field that has the focus, and Ctrl+PgDown
// runs its command even from there.
void TestGuiCore::shortcutsRunTheirCommands_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("focus");  // "list", "edit" or "button"
    QTest::addColumn<bool>("runs");
    const struct {
        const char* name;
        QKeySequence keys;
        int command;
    } table[] = {
        {"new", QKeySequence(QStringLiteral("Ctrl+N")), 32780},
        {"save", QKeySequence(QStringLiteral("Ctrl+S")), 33061},
        {"find", QKeySequence(QStringLiteral("Ctrl+F")), 57636},
        {"print note", QKeySequence(QStringLiteral("Ctrl+P")), 33032},
        {"help", QKeySequence(QStringLiteral("F1")), 33012},
        {"exit", QKeySequence(QStringLiteral("Ctrl+Q")), 57665},
        {"bold", QKeySequence(QStringLiteral("Ctrl+B")), 33099},
        {"italic", QKeySequence(QStringLiteral("Ctrl+I")), 33100},
        {"underline", QKeySequence(QStringLiteral("Ctrl+U")), 33101},
        {"first", QKeySequence(QStringLiteral("Ctrl+Home")), 59648},
        {"previous", QKeySequence(QStringLiteral("Ctrl+PgUp")), 59651},
        {"next", QKeySequence(QStringLiteral("Ctrl+PgDown")), 59650},
        {"last", QKeySequence(QStringLiteral("Ctrl+End")), 59649},
    };
    for (const auto& row : table)
        QTest::newRow(row.name) << row.keys << row.command << QStringLiteral("button") << true;
    QTest::newRow("delete in the list")
        << QKeySequence(Qt::Key_Delete) << 32781 << QStringLiteral("list") << true;
    QTest::newRow("delete in a text field")
        << QKeySequence(Qt::Key_Delete) << 32781 << QStringLiteral("edit") << false;
    QTest::newRow("delete on a button")
        << QKeySequence(Qt::Key_Delete) << 32781 << QStringLiteral("button") << false;
    // Inside a text field these keys move the cursor; the record moves stay with the list.
    QTest::newRow("first from a text field")
        << QKeySequence(QStringLiteral("Ctrl+Home")) << 59648 << QStringLiteral("edit") << false;
    QTest::newRow("next from a text field")
        << QKeySequence(QStringLiteral("Ctrl+PgDown")) << 59650 << QStringLiteral("edit") << true;
}

// Each key of the record menu, pressed in a window that shows it: the command runs through the
// router while its rule allows it, and not at all while the rule forbids it.
void TestGuiCore::shortcutsRunTheirCommands() {
    QFETCH(QKeySequence, keys);
    QFETCH(int, command);
    QFETCH(QString, focus);
    QFETCH(bool, runs);
    const auto data = ResourceBundle::menu(120);
    QVERIFY(data);
    Target frame;
    bool allowed = true;
    // Every command of the menu is handled, so a key that reached the wrong one shows.
    CommandRouter r;
    r.setFrame(&frame);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The bar has to be part of the window. With Qt's usual shortcut context a key is matched only
    // against actions in the active window, which is also why the window is shown and waited for
    // before any key is sent.
    auto* bar = new QMenuBar(&window);
    layout->setMenuBar(bar);
    auto* list = new ListView(&window);
    auto* edit = new QLineEdit(QStringLiteral("abc"), &window);
    auto* button = new QPushButton(QStringLiteral("x"), &window);
    layout->addWidget(list);
    layout->addWidget(edit);
    layout->addWidget(button);
    populateMenuBar(bar, *data, r);
    for (QAction* top : bar->actions())
        for (QMenu* m : QList<QMenu*>{top->menu()} + top->menu()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (!a->menu() && !a->isSeparator()) {
                    const int id = a->data().toInt();
                    // The module print commands share Ctrl+P; at most one is ever enabled.
                    const bool sameKey = id != command && a->shortcut() == keys;
                    frame.handle(id);
                    // allowed is captured by reference so that the test can change it later; the
                    // others are copied because they end with this pass of the loop. Commands on
                    // other keys stay enabled, so a key that goes astray leaves its id in the log.
                    frame.enableWhen(id, [&allowed, id, command, sameKey] {
                        return !sameKey && (id != command || allowed);
                    });
                }
    r.updateActions();
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* target = button;
    // The keys go to the view inside the ListView, not to the ListView itself, so that inner view
    // is the one that has to hold the focus.
    if (focus == QLatin1String("list")) target = list->activeView();
    if (focus == QLatin1String("edit")) target = edit;
    target->setFocus();
    // With the cursor in front of the first letter, Delete in the text field turns "abc" into
    // "bc". The check after the key press uses this to show that the key reached the field, beyond
    // the command merely not having run.
    edit->setCursorPosition(0);
    QVERIFY(target->hasFocus());

    QTest::keySequence(target, keys);
    QCOMPARE(frame.ran, runs ? QList<int>{command} : QList<int>{});
    if (focus == QLatin1String("edit") && keys == QKeySequence(Qt::Key_Delete))
        QCOMPARE(edit->text(), QStringLiteral("bc"));

    // With its rule against it, the key does nothing.
    frame.ran.clear();
    allowed = false;
    r.updateActions();
    QTest::keySequence(target, keys);
    QVERIFY(frame.ran.isEmpty());
    // Not even while the actions still show the state before the rule changed.
    allowed = true;
    // The actions are refreshed while the command is allowed, and the flag is dropped without
    // another update. The shortcut is still live for Qt, so the key gets as far as the router, and
    // only the rule asked at that moment stops the command.
    r.updateActions();
    allowed = false;
    QTest::keySequence(target, keys);
    QVERIFY(frame.ran.isEmpty());
}

// Compares two kinds of mark: 33099 has a check rule on the view, while 59392 has none and is
// marked by hand. Only the first may change when the router updates.
void TestGuiCore::checkRulesFollowTheRoute() {
    Target view, frame;
    bool bold = true;
    view.handle(33099);
    view.checkWhen({33099}, [&](int) { return bold; });
    frame.handle(59392);
    CommandRouter r;
    r.setFrame(&frame);
    r.setView(&view);

    // No menu or toolbar has been built, so the router has no action for this command yet. The one
    // that action() returns is already checkable and marked by its rule, without any update.
    QAction* a = r.action(33099);
    QVERIFY(a->isCheckable());
    QVERIFY(a->isChecked());
    QCOMPARE(r.isChecked(33099), std::optional<bool>(true));
    bold = false;
    // updateChecks and updateActions both have to bring the mark up to date. Each is tried on a
    // different change, from on to off here and back on below.
    r.updateChecks();
    QVERIFY(!a->isChecked());
    bold = true;
    r.updateActions();
    QVERIFY(a->isChecked());

    // Triggering leaves the mark to the rule: the handler ran, the mark is what the rule says.
    a->trigger();
    QCOMPARE(view.ran, QList<int>{33099});
    QVERIFY(a->isChecked());

    // Off the route, the rule's mark goes; a mark a handler sets is never touched.
    QAction* own = r.action(59392);
    own->setCheckable(true);
    own->setChecked(true);
    // With the view gone, nobody on the route has a check rule for 33099. isChecked then answers
    // nullopt, meaning that no rule speaks for the command, which is a different answer from
    // false.
    r.setView(nullptr);
    r.updateActions();
    QVERIFY(!a->isChecked());
    QVERIFY(own->isChecked());
    QCOMPARE(r.isChecked(33099), std::nullopt);
}

void TestGuiCore::postedCommandCheckedOnDelivery() {
    Target frame;
    int active = 0;
    frame.handle(33000);
    // The rule is asked when the command is delivered, not when it is posted. At the first post
    // active is 0 and would allow it; active is 1 when the event loop runs, so the command is
    // dropped and reported once through the signal.
    frame.enableWhen(33000, [&] { return active != 1; });
    CommandRouter r;
    r.setFrame(&frame);
    QSignalSpy dropped(&r, &CommandRouter::commandDropped);

    r.post(33000);
    QVERIFY(frame.ran.isEmpty());  // not before the event loop delivers it
    active = 1;                    // the module became active meanwhile
    QCoreApplication::processEvents();
    QVERIFY(frame.ran.isEmpty());
    QCOMPARE(dropped.count(), 1);

    active = 0;
    // One id in the log after this post also shows that the command dropped earlier was not kept
    // and delivered late.
    r.post(33000);
    QTRY_COMPARE(frame.ran, QList<int>{33000});
}

void TestGuiCore::throwingHandlerShowsText() {
    // This test works on the service shared by the whole run, so entries of earlier tests are
    // cleared before the counting starts.
    m_messages.clear();
    Target view;
    view.on(33061, [] { throw std::runtime_error("disk <b>full</b>"); });
    // An int carries no text to show, unlike the runtime_error above, so the box has to fall back
    // on string 61500 from the bundle.
    view.on(32781, [] { throw 42; });
    CommandRouter r;
    r.setView(&view);

    // A handler that throws still counts as found: execute answers true and the exception does not
    // leave the router. The exception's text reaches the box as it was written, tags included.
    QVERIFY(r.execute(33061));
    QCOMPARE(m_messages.count(), 1);
    QCOMPARE(m_messages.last().text, QStringLiteral("disk <b>full</b>"));
    QCOMPARE(m_messages.last().flags, MB_OK | MB_ICONSTOP);

    // Through the event loop as well, and a throw without a text still explains itself.
    r.post(32781);
    QTRY_COMPARE(m_messages.count(), 2);
    QCOMPARE(m_messages.last().id, 61500u);
    QVERIFY(!m_messages.last().text.isEmpty());
    QCOMPARE(m_messages.last().text, ResourceBundle::LoadString(61500));

    // A throwing rule leaves its command disabled without a box.
    view.enableWhen(33061, []() -> bool { throw std::runtime_error("rule"); });
    QVERIFY(!r.isEnabled(33061));
    QCOMPARE(m_messages.count(), 2);
}

void TestGuiCore::scriptedMessages() {
    ScriptedMessageService s;
    // The scope makes s the current service for this test only, which keeps its answers and log
    // apart from the shared one. It is declared after s so that it ends first, while s still
    // exists.
    MessageServiceScope scope(&s);
    // Answers are used in the order they were queued: the first box gets IDNO and the second
    // IDCANCEL. The third finds the queue empty and gets the answer of its default button, IDOK.
    s.setNextAnswer(IDNO);
    s.setNextAnswer(IDCANCEL);
    QCOMPARE(MessageService::current().showId(61500, MB_YESNO | MB_ICONQUESTION), IDNO);
    QCOMPARE(MessageService::current().showText(QStringLiteral("Delete %1?"), MB_OKCANCEL),
             IDCANCEL);
    QCOMPARE(MessageService::current().showText(QStringLiteral("Done"), MB_OK), IDOK);
    QCOMPARE(s.pendingAnswers(), 0);
    const auto log = s.log();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].id, 61500u);
    QCOMPARE(log[0].text, ResourceBundle::LoadString(61500));
    QCOMPARE(log[0].flags, MB_YESNO | MB_ICONQUESTION);
    // A box shown by text alone is logged with id 0. Its %1 stays as written, as nothing is filled
    // in on the way.
    QCOMPARE(log[1].id, 0u);
    QCOMPARE(log[1].text, QStringLiteral("Delete %1?"));
}

// With nothing queued, the answer is that of the default button, which the MB_DEFBUTTON flag picks
// by position: yes/no with MB_DEFBUTTON2 gives the second button, IDNO. An OK/Cancel box has two
// buttons, so MB_DEFBUTTON3 points past the end and the first one counts, giving IDOK.
void TestGuiCore::defaultAnswers_data() {
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << (MB_OK | MB_ICONSTOP) << IDOK;
    QTest::newRow("system-modal exclamation") << 0x1030u << IDOK;
    QTest::newRow("yes/no") << MB_YESNO << IDYES;
    QTest::newRow("yes/no, second default") << (MB_YESNO | MB_DEFBUTTON2) << IDNO;
    QTest::newRow("yes/no/cancel, third default") << (MB_YESNOCANCEL | MB_DEFBUTTON3) << IDCANCEL;
    QTest::newRow("retry/cancel") << MB_RETRYCANCEL << IDRETRY;
    QTest::newRow("default beyond the buttons") << (MB_OKCANCEL | MB_DEFBUTTON3) << IDOK;
}

void TestGuiCore::defaultAnswers() {
    QFETCH(unsigned, flags);
    QFETCH(int, answer);
    ScriptedMessageService s;
    QCOMPARE(s.show(0, QStringLiteral("x"), flags), answer);
}

void TestGuiCore::qtMessageBoxPlainTextAndResult() {
    QtMessageService qt;
    QString seenText;
    Qt::TextFormat seenFormat = Qt::AutoText;
    int buttonCount = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // show runs its own event loop and returns only when the box closes, so the timer is set
    // beforehand and fires inside that loop. What the checks need is copied out while the box
    // exists, and the click on No is what lets show return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenText = box->text();
        seenFormat = box->textFormat();
        buttonCount = int(box->buttons().size());
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    const int result =
        qt.show(0, QStringLiteral("<b>x</b> %1"), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    QCOMPARE(result, IDNO);
    QCOMPARE(seenText, QStringLiteral("<b>x</b> %1"));
    QCOMPARE(seenFormat, Qt::PlainText);
    QCOMPARE(buttonCount, 3);
    QCOMPARE(icon, QMessageBox::Warning);

    // Escape on an OK/Cancel box answers Cancel.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(qt.show(0, QStringLiteral("y"), MB_OKCANCEL), IDCANCEL);
}

void TestGuiCore::modelessFromWorkerThread() {
    QtMessageService qt;
    // Widgets may be used only on the GUI thread, so the box cannot be made inside this call. The
    // GUI thread is blocked in join meanwhile, which means showModeless has to hand the work over
    // and return; waiting for the box there would hang both threads.
    std::thread worker([&] {
        qt.showModeless(0, QStringLiteral("Reminder: <call>"), MB_OK | MB_ICONINFORMATION);
    });
    worker.join();
    QMessageBox* found = nullptr;
    // The box appears only once the GUI thread runs its event loop, which QTRY_VERIFY does between
    // tries. The lambda looks through the top-level widgets afresh each time and picks the box by
    // its exact text.
    QTRY_VERIFY([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w);
                b && b->text() == QStringLiteral("Reminder: <call>"))
                found = b;
        return found != nullptr;
    }());
    QVERIFY(!found->isModal());
    QCOMPARE(found->thread(), QThread::currentThread());
    found->close();  // deletes itself

    // The scripted service records modeless boxes from any thread too.
    ScriptedMessageService s;
    // Recording needs no event loop, so the entry is there as soon as the thread has been joined.
    std::thread w2([&] { s.showModeless(51000, QStringLiteral("due"), MB_OK); });
    w2.join();
    QCOMPARE(s.count(), 1);
    QVERIFY(s.last().modeless);
}

void TestGuiCore::scriptedDialogs() {
    ScriptedDialogs d;
    DialogsScope scope(&d);
    // The script is found by the dialog's object name and stands in for the user: it fills in the
    // child widgets, also found by name, and returns the result. The dialog must not become
    // visible, which is checked further down.
    d.onExec(QStringLiteral("login"), [](QDialog& dlg) {
        dlg.findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QStringLiteral("anna"));
        dlg.accept();
        return dlg.result();
    });
    QDialog login;
    login.setObjectName(QStringLiteral("login"));
    auto* edit = new QLineEdit(&login);
    edit->setObjectName(QStringLiteral("1001"));
    QCOMPARE(Dialogs::current().exec(login), int(QDialog::Accepted));
    QCOMPARE(edit->text(), QStringLiteral("anna"));
    QVERIFY(!login.isVisible());

    QDialog other;
    // No script matches this dialog, so it counts as rejected. It has no object name either, and
    // the log below lists it under its class name, QDialog.
    QCOMPARE(Dialogs::current().exec(other), int(QDialog::Rejected));

    d.queueColor(QColor(Qt::red));
    QCOMPARE(Dialogs::current().chooseColor(Qt::blue, nullptr),
             std::optional<QColor>(QColor(Qt::red)));
    QCOMPARE(d.lastInitialColor(), QColor(Qt::blue));
    QVERIFY(!Dialogs::current().chooseColor(Qt::blue, nullptr));  // nothing queued: cancelled
    QCOMPARE(d.asked(), (QStringList{"login", "QDialog", "color", "color"}));
}

// A stored value counts only if the whole text is a number: "12abc" gives the default 7, not 12.
// Missing, empty and non-numeric values all end at that default too.
void TestGuiCore::profileValues_data() {
    QTest::addColumn<QString>("stored");  // null: no value
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QString() << 7;
    QTest::newRow("number") << "42" << 42;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("not a number") << "abc" << 7;
    QTest::newRow("number then text") << "12abc" << 7;
    QTest::newRow("empty") << "" << 7;
}

void TestGuiCore::profileValues() {
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath("profile.ini");
    {
        // One Profile writes and is destroyed before a second one reads, so the values have to
        // come from the file and not from the memory of the first.
        Profile p(ini);
        // isNull, not isEmpty, decides whether to write. The row "missing" has to leave the key
        // out, while the row "empty" has to store a value without text.
        if (!stored.isNull()) p.WriteProfileString("Settings", "x", stored);
        p.WriteProfileString("7.6", "Path", "/opt/morvane/");
        p.sync();
    }
    Profile p(ini);
    QCOMPARE(p.GetProfileInt("Settings", "x", 7), expected);
    QCOMPARE(p.GetProfileString("Initialization", "ClassName", "None"), QStringLiteral("None"));
    QCOMPARE(p.GetProfileString("7.6", "Path", "c:\\Program Files\\Morvane"),
             QStringLiteral("/opt/morvane/"));
    QVERIFY(p.WriteProfileInt("Settings", "Initialize", 0));
    QCOMPARE(p.GetProfileInt("Settings", "Initialize", 1), 0);
}

// The rows fall into groups: schemes that are not accepted, text that a program would read as an
// option, addresses with no scheme or no host, and mail addresses that carry more than the
// address. The drive path belongs to the first group, since its "c:" reads as a scheme.
void TestGuiCore::launcherRefuses_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("file from data") << "file:///etc/passwd";
    QTest::newRow("option") << "--help";
    QTest::newRow("option with scheme-like text") << "-http://x";
    QTest::newRow("no scheme") << "www.example.com";
    QTest::newRow("drive path") << "c:\\windows\\calc.exe";
    QTest::newRow("data url") << "data:text/html,<script>";
    QTest::newRow("web without host") << "http:foo";
    QTest::newRow("empty") << "";
    QTest::newRow("mailto with a query") << "mailto:x@example.org?attach=/etc/passwd";
    QTest::newRow("mailto with an encoded query") << "mailto:x@example.org%3F?body=x";
    QTest::newRow("mailto with a fragment") << "mailto:x@example.org#x";
}

void TestGuiCore::launcherRefuses() {
    QFETCH(QString, target);
    RecordingLauncher l;
    QCOMPARE(l.openUrl(target), Launcher::Result::Refused);
    // A refusal is decided before any program is chosen, so not even an attempt may be on record.
    QVERIFY(l.starts().isEmpty());
}

void TestGuiCore::launcherOpensAndMails() {
    RecordingLauncher l;
    QCOMPARE(l.openUrl("http://example.com/a b?q=1"), Launcher::Result::Started);
    // The scheme is accepted in capitals too, so its case must not decide whether an address
    // opens.
    QCOMPARE(l.openUrl("FTP://ftp.example.org/pub"), Launcher::Result::Started);
    QCOMPARE(l.openUrl("mailto:x@example.org"), Launcher::Result::Started);
    // sendMailTo takes its argument as a plain address and encodes whatever has a meaning in a
    // URL. The "?subject=x" becomes "%3Fsubject%3Dx" and stays part of the address instead of
    // adding a query, and "&" becomes "%26".
    QCOMPARE(l.sendMailTo("a b&c@example.org?subject=x"), Launcher::Result::Started);
    QCOMPARE(l.openFile("-qorvel.rtf"), Launcher::Result::Started);
    QCOMPARE(l.starts().size(), 5);
    // Each target is handed over as exactly one argument, so a space or a leading dash cannot
    // split it in two or turn it into an option.
    for (const auto& s : l.starts()) {
        QCOMPARE(s.program, QStringLiteral("/usr/bin/xdg-open"));
        QCOMPARE(s.args.size(), 1);
    }
    QCOMPARE(l.starts()[0].args[0], QStringLiteral("http://example.com/a%20b?q=1"));
    QCOMPARE(l.starts()[2].args[0], QStringLiteral("mailto:x@example.org"));
    QCOMPARE(l.starts()[3].args[0], QStringLiteral("mailto:a%20b%26c@example.org%3Fsubject%3Dx"));
    // A file the program names opens by its absolute path, never as an option.
    QVERIFY(l.starts()[4].args[0].startsWith(u'/'));
    QVERIFY(l.starts()[4].args[0].endsWith(QStringLiteral("/-qorvel.rtf")));
}

void TestGuiCore::launcherProgramFolders() {
    RecordingLauncher l;
    // Only in the second folder, and only the second candidate.
    l.setInstalled({"/bin/galculator", "/usr/bin/abiword", "/bin/abiword"});
    QCOMPARE(l.startCalculator(), Launcher::Result::Started);
    QCOMPARE(l.starts().last().program, QStringLiteral("/bin/galculator"));
    QVERIFY(l.starts().last().args.isEmpty());
    // abiword stands in both folders, and the copy in /usr/bin is taken because that folder is
    // searched before /bin.
    QCOMPARE(l.startWordProcessor("/srv/m/qorvel.rtf"), Launcher::Result::Started);
    QCOMPARE(l.starts().last().program, QStringLiteral("/usr/bin/abiword"));
    QCOMPARE(l.starts().last().args, QStringList{"/srv/m/qorvel.rtf"});

    // Programs that are there but will not start: every candidate is tried, then failure.
    l.clear();
    // clear drops the recorded starts but leaves the installed programs as they were. A failed
    // attempt is recorded as well, and abiword gives one attempt although it is in two folders:
    // once found, a candidate is not tried again from the next folder.
    l.setStartsSucceed(false);
    QCOMPARE(l.startWordProcessor("/srv/m/qorvel.rtf"), Launcher::Result::Failed);
    QCOMPARE(l.starts().size(), 1);  // only abiword is installed
    l.setInstalled({"/nowhere"});
    // The address itself is acceptable, so a missing opener gives Failed and not Refused.
    QCOMPARE(l.openUrl("https://example.com"), Launcher::Result::Failed);

    // Settings replace the defaults.
    QTemporaryDir dir;
    Profile p(dir.filePath("p.ini"));
    // Folders are separated by colons, and the program setting is split at its space into the
    // program and its own arguments. The file to open is added after these, giving "--writer" and
    // then the path below. No calculator is set here, so that list keeps its default.
    p.WriteProfileString("Launcher", "ProgramFolders", "/opt/tools:/usr/local/bin");
    p.WriteProfileString("Launcher", "WordProcessor", "libreoffice --writer");
    const LauncherSettings s = LauncherSettings::fromProfile(p);
    QCOMPARE(s.programFolders, (QStringList{"/opt/tools", "/usr/local/bin"}));
    QCOMPARE(s.wordProcessors, (QList<QStringList>{{"libreoffice", "--writer"}}));
    QCOMPARE(s.calculators.first(), QStringList{"gnome-calculator"});
    RecordingLauncher l2(s);
    l2.setInstalled({"/usr/local/bin/libreoffice"});
    QCOMPARE(l2.startWordProcessor("/d/qorvel.rtf"), Launcher::Result::Started);
    QCOMPARE(l2.starts().last().program, QStringLiteral("/usr/local/bin/libreoffice"));
    QCOMPARE(l2.starts().last().args, (QStringList{"--writer", "/d/qorvel.rtf"}));
}

void TestGuiCore::singleInstanceRaisesFirst() {
    // The process id in the name keeps two test runs on one machine from taking each other for the
    // running instance.
    const QString cls = QStringLiteral("MorvaneTest%1").arg(QCoreApplication::applicationPid());
    // The name carries the user id, so two users on one machine get different names. A slash must
    // not survive in it, because the name becomes a file name inside a folder.
    QVERIFY(SingleInstance::serverName(cls).contains(QString::number(::getuid())));
    QVERIFY(SingleInstance::serverName(cls).endsWith(cls));
    QVERIFY(!SingleInstance::serverName("../x/y").contains(u'/'));

    {
        SingleInstance first(cls);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QVERIFY(first.claim());
        QVERIFY(first.isListening());

        // The second claim fails and at the same time asks the first instance to raise itself.
        // Both live in this thread, so the first reads the request only when the event loop runs,
        // which is why the count is polled.
        SingleInstance second(cls);
        QVERIFY(!second.claim());  // must end
        QVERIFY(!second.isListening());
        QTRY_COMPARE(raised.count(), 1);

        // Another class is another program.
        SingleInstance other(cls + "B");
        QVERIFY(other.claim());
    }
    // Once the first is gone a new start runs.
    SingleInstance again(cls);
    QVERIFY(again.claim());
}

void TestGuiCore::singleInstanceClearsStaleSocket() {
    const QString cls = QStringLiteral("MorvaneStale%1").arg(QCoreApplication::applicationPid());
    // Where the socket file lives: a server that is gone again leaves the name free.
    QString path;
    {
        // Listening for a moment under the same name gives the full path of the socket file. The
        // server removes the file when it goes out of scope, and the check after the block makes
        // sure of it, since bind fails on a path that exists.
        QLocalServer probe;
        QVERIFY(probe.listen(SingleInstance(cls).serverName()));
        path = probe.fullServerName();
    }
    QVERIFY(!QFile::exists(path));
    // What a program that crashed leaves behind: a bound socket file nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Strictly smaller leaves room for the closing zero byte, which the zeroed address already
    // holds behind the copied path.
    QVERIFY(size_t(native.size()) < sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(path));

    SingleInstance next(cls);
    QVERIFY(next.claim());  // nobody answered: this start runs and listens
    QVERIFY(next.isListening());
    QSignalSpy raised(&next, &SingleInstance::raiseRequested);
    // Another object asks for the raise without listening itself. That the request arrives shows
    // the new server really sits at the path where the old file was.
    QVERIFY(SingleInstance(cls).raiseRunning());
    QTRY_COMPARE(raised.count(), 1);
}

// Only the word raise followed by one line feed counts, and it has to be everything the connection
// sends. A correct request with something after it is turned down as a whole, so the row with two
// requests raises nothing.
void TestGuiCore::singleInstanceRaiseRequestExact_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("raises");
    QTest::newRow("the request") << QByteArray("raise\n") << true;
    QTest::newRow("no line end") << QByteArray("raise") << false;
    QTest::newRow("longer word") << QByteArray("raisex\n") << false;
    QTest::newRow("space before") << QByteArray(" raise\n") << false;
    QTest::newRow("carriage return") << QByteArray("raise\r\n") << false;
    QTest::newRow("bytes after the line") << QByteArray("raise\nx") << false;
    QTest::newRow("two requests") << QByteArray("raise\nraise\n") << false;
    QTest::newRow("upper case") << QByteArray("RAISE\n") << false;
    QTest::newRow("over long") << QByteArray(100, 'r') + "\n" << false;
}

void TestGuiCore::singleInstanceRaiseRequestExact() {
    QFETCH(QByteArray, request);
    QFETCH(bool, raises);
    const QString cls = QStringLiteral("MorvaneExact%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(cls);
    QVERIFY(first.listen());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    // Each call uses a connection of its own and closes it, since the end of a connection marks
    // the end of a request. Connecting and writing succeed before the server in this same thread
    // has had a turn, because the system queues both.
    const auto send = [&](const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(first.serverName());
        QVERIFY(socket.waitForConnected(1000));
        socket.write(bytes);
        QVERIFY(socket.waitForBytesWritten(1000));
        socket.disconnectFromServer();
    };
    send(request);
    // A proper request after it marks when the first has been read.
    send(QByteArrayLiteral("raise\n"));
    // The second request is a proper one, so the count reaches 2 if the row's request raises and 1
    // if it does not. QTRY_COMPARE stops at the first match, so the count is compared again after
    // a short wait to catch one raise too many.
    QTRY_COMPARE(raised.count(), raises ? 2 : 1);
    QTest::qWait(50);
    QCOMPARE(raised.count(), raises ? 2 : 1);
}

// The socket goes into the runtime folder only if that folder is private, and otherwise into a
// folder of the user's own under the temporary one. If that folder exists with mode 0777 it is
// used after its rights are narrowed to 0700. A symlink or a file in its place is not replaced, so
// listening has to fail.
void TestGuiCore::singleInstanceSocketIsPrivate_data() {
    QTest::addColumn<QString>("runtime");   // XDG_RUNTIME_DIR: "private", "open", "unset"
    QTest::addColumn<QString>("fallback");  // what stands where the own folder goes
    QTest::addColumn<bool>("inRuntime");
    QTest::addColumn<bool>("listens");
    QTest::newRow("the user's runtime folder") << "private"
                                               << "none" << true << true;
    QTest::newRow("no runtime folder") << "unset"
                                       << "none" << false << true;
    QTest::newRow("a runtime folder others can enter") << "open"
                                                       << "none" << false << true;
    QTest::newRow("own folder left too open") << "unset"
                                              << "open" << false << true;
    QTest::newRow("own folder is a symlink") << "unset"
                                             << "symlink" << false << false;
    QTest::newRow("own folder is a file") << "unset"
                                          << "file" << false << false;
}

void TestGuiCore::singleInstanceSocketIsPrivate() {
    QFETCH(QString, runtime);
    QFETCH(QString, fallback);
    QFETCH(bool, inRuntime);
    QFETCH(bool, listens);
    QTemporaryDir dir;
    const QString xdg = dir.filePath("run");
    const QString tmp = dir.filePath("tmp");
    QVERIFY(QDir().mkpath(xdg) && QDir().mkpath(tmp));
    // Mode 0755 lets other users into the folder, which must be enough for it to be passed over;
    // 0700 is the private case.
    QVERIFY(::chmod(QFile::encodeName(xdg), runtime == "open" ? 0755 : 0700) == 0);
    const QByteArray oldXdg = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // The guard puts the environment back however the test ends, also after a failed check or the
    // early return further down. qgetenv gives a null array for a variable that is not set, so
    // such a variable is unset again and not left with an empty value.
    auto restore = qScopeGuard([&] {
        oldXdg.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldXdg);
        oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
    });
    if (runtime == "unset")
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(xdg));
    qputenv("TMPDIR", QFile::encodeName(tmp));

    // Has to spell the folder exactly as SingleInstance does, with the user id at the end. With
    // another name, the obstacles set up below would stand where nobody looks.
    const QString own = tmp + QStringLiteral("/morvane-%1").arg(::getuid());
    const QString elsewhere = dir.filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    if (fallback == "open") {
        QVERIFY(QDir().mkpath(own));
        // The rights are set in a separate step because the process umask may have taken some away
        // when the folder was made.
        QVERIFY(::chmod(QFile::encodeName(own), 0777) == 0);
    } else if (fallback == "symlink") {
        QVERIFY(QFile::link(elsewhere, own));
    } else if (fallback == "file") {
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    const QString cls = QStringLiteral("MorvanePrivate%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(cls);
    QCOMPARE(first.listen(), listens);
    // Never a socket in a folder that is not the user's own.
    QVERIFY(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot));
    if (!listens) {
        // With no server running there is nobody to ask, so the request has to report failure as
        // well.
        QVERIFY(!SingleInstance(cls).raiseRunning(100));
        return;
    }
    const QString folder = inRuntime ? xdg : own;
    // The member function gives the full path, while the static one gives only the name within the
    // folder.
    QCOMPARE(first.serverName(), folder + u'/' + SingleInstance::serverName(cls));
    struct stat st {};
    // lstat looks at the entry itself and does not follow a link, so a symlink to a proper folder
    // would not pass the S_ISDIR check.
    QCOMPARE(::lstat(QFile::encodeName(folder), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    QCOMPARE(::lstat(QFile::encodeName(first.serverName()), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    // The mask keeps the bits of group and others, and all of them have to be off. The owner's own
    // bits are left open.
    QCOMPARE(st.st_mode & 0077, mode_t(0));
    // The same user is answered.
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QVERIFY(SingleInstance(cls).raiseRunning());
    QTRY_COMPARE(raised.count(), 1);
}

void TestGuiCore::bundleLocate() {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    const QString share = dir.filePath("share/morvane");
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(share));
    // Goes through the search order one step at a time: no file gives an empty path, a file in
    // share/morvane beside the program folder is found, and a file in the program folder itself
    // then comes before that one.
    QCOMPARE(ResourceBundle::locate(bin), QString());
    QVERIFY(QFile::copy(MV_RES_BUNDLE, share + "/mvres.rcc"));
    QCOMPARE(ResourceBundle::locate(bin), QFileInfo(share + "/mvres.rcc").absoluteFilePath());
    QVERIFY(QFile::copy(MV_RES_BUNDLE, bin + "/mvres.rcc"));
    QCOMPARE(ResourceBundle::locate(bin), QFileInfo(bin + "/mvres.rcc").absoluteFilePath());

    QTemporaryDir empty;
    // A failed load also drops the bundle that was registered before it, so strings come back
    // empty afterwards. A file that exists but is no bundle fails in the same way as a missing
    // one.
    QVERIFY(!ResourceBundle::load(empty.path()));
    QVERIFY(!ResourceBundle::isLoaded());
    QVERIFY(ResourceBundle::LoadString(61500).isEmpty());
    QFile bad(empty.filePath("mvres.rcc"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a bundle");
    bad.close();
    QVERIFY(!ResourceBundle::load(empty.path()));

    QVERIFY(ResourceBundle::load(bin));
    QVERIFY(!ResourceBundle::LoadString(61500).isEmpty());
    // The bundle loaded from bin is a copy in a temporary folder that disappears with this test,
    // so the usual file is registered again for the tests that follow.
    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
}

void TestGuiCore::bundleContents() {
    QVERIFY(ResourceBundle::hasString(61500));
    QVERIFY(!ResourceBundle::hasString(1));
    QVERIFY(ResourceBundle::LoadString(1).isEmpty());
    // Every engineer adds a string file; two files must never claim one id.
    QCOMPARE(ResourceBundle::duplicateStringIds(), QList<int>());

    for (int id : {120, 164}) QVERIFY2(ResourceBundle::menu(id), qPrintable(QString::number(id)));
    QVERIFY(!ResourceBundle::menu(999));
    // Toolbars keep the positions the frame addresses, and each button has its image.
    const QList<QPair<int, int>> bars{{350, 32}, {184, 18}, {159, 6}, {384, 20}};
    for (const auto& [id, positions] : bars) {
        const auto bar = ResourceBundle::toolbar(id);
        QVERIFY2(bar, qPrintable(QString::number(id)));
        QCOMPARE(bar->buttons.size(), positions);
        for (const ToolbarButton& b : bar->buttons)
            if (b.kind == ToolbarButton::Kind::Button)
                QVERIFY2(!ResourceBundle::toolbarImage(id, b.image).isNull(),
                         qPrintable(QStringLiteral("%1/%2").arg(id).arg(b.image)));
    }
    QCOMPARE(ResourceBundle::toolbar(350)->buttons[31].command, 57664);
    // Asking for an image that the toolbar does not have gives a null picture.
    QVERIFY(ResourceBundle::toolbarImage(350, 23).isNull());
    QCOMPARE(ResourceBundle::bitmap(214).size(), QSize(800, 600));
    for (int id : {129, 120, 170, 171, 172, 173, 363, 364, 365, 366, 367, 368, 369, 388, 392, 395})
        QVERIFY2(!ResourceBundle::icon(id).isNull(), qPrintable(QString::number(id)));
}

void TestGuiCore::bundlePreloadGivesSamePictures() {
    // A fresh registration drops what earlier tests loaded, so the preloaded path is the one used.
    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
    const QList<int> ids{214, 129, 363, 388, 350};
    ResourceBundle::preload(ids);
    for (int id : ids) {
        const QByteArray raw = ResourceBundle::data(QStringLiteral("images/%1.png").arg(id));
        QVERIFY2(!raw.isEmpty(), qPrintable(QString::number(id)));
        // What a picture loaded the ordinary way becomes once it is a pixmap.
        const QImage plain = QPixmap::fromImage(QImage::fromData(raw)).toImage();
        const QImage preloaded = ResourceBundle::bitmap(id).toImage();
        QCOMPARE(preloaded.size(), plain.size());
        QCOMPARE(preloaded.format(), plain.format());
        QVERIFY2(preloaded == plain, qPrintable(QString::number(id)));
    }
    // The launcher's background is also kept as raw pixels, stored as they are: read without
    // decoding (the comparison above holds it to the PNG).
    const QResource raw(QStringLiteral(":/mvres/images/214.raw"));
    QVERIFY(raw.isValid());
    QCOMPARE(raw.compressionAlgorithm(), QResource::NoCompression);
    // 800 by 600 pixels at 4 bytes each make 1,920,000 bytes, and 20 more bring the file to
    // 1,920,020. Another picture size or pixel width would change the total.
    QCOMPARE(raw.size(), 20 + 800 * 600 * 4);
    // Unloading while nothing is left to decode, and again right after a preload, is safe.
    ResourceBundle::preload({214, 364});
    ResourceBundle::unload();
    QVERIFY(!ResourceBundle::isLoaded());
    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
}

void TestGuiCore::bundlePreloadGivesSameLayouts() {
    // Everything a menu or toolbar holds, in order, as text.
    const auto menuText = [](const std::optional<MenuData>& m) {
        QStringList out;
        // A lambda cannot call itself by name, so it receives itself as the argument self. The
        // bracket opened by each entry is closed only after its children, which makes an entry
        // that moved into or out of a submenu change the text even if the order stays the same.
        const auto walk = [&](const auto& self, const QList<MenuItem>& items) -> void {
            for (const MenuItem& i : items) {
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 (")
                           .arg(int(i.kind))
                           .arg(i.command)
                           .arg(i.text, i.shortcut, i.icon)
                           .arg(i.listShortcut)
                           .arg(i.checkable);
                self(self, i.items);
                out << QStringLiteral(")");
            }
        };
        // A menu that does not exist gives an empty list. Id 999 can therefore stand in the same
        // loops as the real ones and has to come out missing on both paths.
        if (m) {
            out << QString::number(m->id);
            walk(walk, m->items);
        }
        return out;
    };
    const auto toolbarText = [](const std::optional<ToolbarData>& t) {
        QStringList out;
        if (t) out << QString::number(t->id);
        for (const ToolbarButton& b : t ? t->buttons : QList<ToolbarButton>{})
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(int(b.kind))
                       .arg(b.command)
                       .arg(b.image)
                       .arg(b.width)
                       .arg(b.tip, b.icon);
        return out;
    };
    const QList<int> menus{120, 164, 999}, toolbars{350, 184, 159, 384, 999};
    QMap<int, QStringList> plainMenus, plainToolbars;
    // The reference is parsed straight from the bundle's files, past whatever menu() and toolbar()
    // keep. It is taken before the fresh registration, so the preloaded layouts are compared with
    // something that did not come from them.
    for (int id : menus)
        plainMenus[id] = menuText(ResourceBundle::parseMenu(
            ResourceBundle::data(QStringLiteral("menus/%1.json").arg(id))));
    for (int id : toolbars)
        plainToolbars[id] = toolbarText(ResourceBundle::parseToolbar(
            ResourceBundle::data(QStringLiteral("toolbars/%1.json").arg(id))));
    QVERIFY(!plainMenus[120].isEmpty() && !plainToolbars[350].isEmpty());

    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
    ResourceBundle::preloadLayouts(menus, toolbars);
    // Asked twice: the second answer is the kept one.
    for (int round = 0; round < 2; ++round) {
        for (int id : menus) QCOMPARE(menuText(ResourceBundle::menu(id)), plainMenus[id]);
        for (int id : toolbars)
            QCOMPARE(toolbarText(ResourceBundle::toolbar(id)), plainToolbars[id]);
    }
    QVERIFY(!ResourceBundle::menu(999));
    QVERIFY(!ResourceBundle::toolbar(999));
    // Unloading right after a preload is safe; the bundle read afresh gives the same.
    ResourceBundle::preloadLayouts({120}, {350});
    ResourceBundle::unload();
    QVERIFY(!ResourceBundle::menu(120));
    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
    QCOMPARE(menuText(ResourceBundle::menu(120)), plainMenus[120]);

    // The string table read on a worker is the one read in place, duplicates and all.
    const QList<int> ids{61500, 51460, 1, 51491};
    QStringList plainStrings;
    for (int id : ids) plainStrings << ResourceBundle::LoadString(id);
    const QList<int> plainDuplicates = ResourceBundle::duplicateStringIds();
    QVERIFY(!plainStrings[0].isEmpty());
    // The first round uses the table that the worker read. The second unloads the bundle before
    // anyone asks for a string, so a result still on its way must not bring the old strings back.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
        ResourceBundle::preloadStrings();
        // Twice: the second start finds one under way and starts none.
        ResourceBundle::preloadStrings();
        if (round == 1) {
            // Unloaded before it was taken: nothing is left of the old bundle.
            ResourceBundle::unload();
            QVERIFY(ResourceBundle::LoadString(61500).isEmpty());
            continue;
        }
        QStringList preloaded;
        for (int id : ids) preloaded << ResourceBundle::LoadString(id);
        QCOMPARE(preloaded, plainStrings);
        QCOMPARE(ResourceBundle::duplicateStringIds(), plainDuplicates);
    }
    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
}

namespace {

// Every icon name that the menus and toolbars of the bundle use.
QStringList namedIcons() {
    QStringList names;
    const auto walk = [&](const auto& self, const QList<MenuItem>& items) -> void {
        for (const MenuItem& item : items) {
            if (!item.icon.isEmpty()) names << item.icon;
            self(self, item.items);
        }
    };
    // A menu or toolbar that cannot be read is skipped here without a word, because bundleContents
    // is the test that demands them.
    for (int id : {120, 164})
        if (const auto menu = ResourceBundle::menu(id)) walk(walk, menu->items);
    for (int id : {350, 184, 159, 384})
        if (const auto bar = ResourceBundle::toolbar(id))
            for (const ToolbarButton& b : bar->buttons)
                if (!b.icon.isEmpty()) names << b.icon;
    names.removeDuplicates();
    return names;
}

// Pictures in one format, so that equal pixels compare equal.
QImage argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Sets the user's icon theme for one test and puts the old one back.
struct ThemeScope {
    QString name = QIcon::themeName();
    QStringList paths = QIcon::themeSearchPaths();
    ~ThemeScope() {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(name);
    }
};

}  // namespace

void TestGuiCore::namedIconsFallBackOnTheBundle() {
    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
    const QStringList names = namedIcons();
    // The commands that have a standard icon name carry it, in menus and toolbars alike.
    for (const char* n : {"document-save", "edit-find", "go-first", "go-last", "format-text-bold",
                          "format-justify-center", "help-contents", "application-exit",
                          "x-office-address-book", "x-office-calendar"})
        QVERIFY2(names.contains(QLatin1String(n)), n);

    // A desktop without an icon theme shows the bundled icons, at the sizes menus and
    // toolbars ask for.
    ThemeScope scope;
    // No theme has this name, so each icon found below has to come from the bundle. It is set
    // after the bundle is registered, because registering can change the theme name itself.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    const QString dir = QStringLiteral(":/mvres/icons/%1/").arg(ResourceBundle::FallbackIconTheme);
    for (const QString& name : names) {
        const QIcon icon = ResourceBundle::themeIcon(name);
        QVERIFY2(!icon.isNull(), qPrintable(name));
        for (int size : {16, 24}) {
            // The size fills both places of %1, so 16 gives "16x16/" followed by the icon name.
            // Comparing with the file itself shows that the size asked for is there and was not
            // scaled from another one.
            const QImage file(dir + QStringLiteral("%1x%1/%2.png").arg(size).arg(name));
            QVERIFY2(!file.isNull(), qPrintable(QStringLiteral("%1 %2").arg(name).arg(size)));
            QCOMPARE(argb(icon.pixmap(size).toImage()), argb(file));
        }
    }
    QVERIFY(ResourceBundle::themeIcon(QStringLiteral("no-such-icon-anywhere")).isNull());
    QVERIFY(ResourceBundle::themeIcon(QString()).isNull());

    // A named button takes the theme icon; one without a name keeps its cell of the strip.
    CommandRouter r;
    QToolBar bar;
    populateToolBar(&bar, *ResourceBundle::toolbar(350), r, 350);
    QCOMPARE(argb(r.findAction(33061)->icon().pixmap(16).toImage()),
             argb(QImage(dir + QStringLiteral("16x16/document-save.png"))));
    const QImage cell = ResourceBundle::toolbarImage(350, 6).toImage();  // Things To Do
    // The pixmap is asked for at the cell's own size, so no scaling comes between it and the
    // strip.
    QCOMPARE(argb(r.findAction(33086)->icon().pixmap(cell.size()).toImage()), argb(cell));
}

void TestGuiCore::userIconThemeComesFirst() {
    ThemeScope scope;
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QString theme = themes.filePath(QStringLiteral("usertheme"));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/actions")));
    // Qt takes a folder as an icon theme only if it has an index.theme that lists its picture
    // folders, so the smallest valid one is written here. It is closed before use so that its text
    // is on disk.
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=User\nDirectories=16x16/actions\n\n"
        "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    // A plain red square cannot be mistaken for the bundled picture, so the comparison further
    // down tells which of the two themes answered.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(theme + QStringLiteral("/16x16/actions/document-save.png")));

    // A desktop without a theme of its own (hicolor) gets the bundled one as its theme.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
    QCOMPARE(QIcon::themeName(), QLatin1String(ResourceBundle::FallbackIconTheme));
    // A name is looked up once for a theme: the same icon comes back.
    const QIcon bundled = ResourceBundle::themeIcon(QStringLiteral("document-save"));
    // Equal cache keys mean the very same icon, not merely an equal picture, so the second call
    // did not build a new one.
    QCOMPARE(ResourceBundle::themeIcon(QStringLiteral("document-save")).cacheKey(),
             bundled.cacheKey());
    const QString save = QStringLiteral(":/mvres/icons/%1/16x16/document-save.png")
                             .arg(ResourceBundle::FallbackIconTheme);
    QCOMPARE(argb(bundled.pixmap(16).toImage()), argb(QImage(save)));

    // The user's own theme stays the theme.
    QIcon::setThemeSearchPaths(QStringList{themes.path()} + QIcon::themeSearchPaths());
    QIcon::setThemeName(QStringLiteral("usertheme"));
    QVERIFY(ResourceBundle::registerFile(MV_RES_BUNDLE));
    QCOMPARE(QIcon::themeName(), QStringLiteral("usertheme"));
    QCOMPARE(argb(ResourceBundle::themeIcon(QStringLiteral("document-save")).pixmap(16).toImage()),
             argb(red));
    // What the user's theme lacks comes from the bundle.
    const QString cut = QStringLiteral(":/mvres/icons/%1/16x16/edit-cut.png")
                            .arg(ResourceBundle::FallbackIconTheme);
    QCOMPARE(argb(ResourceBundle::themeIcon(QStringLiteral("edit-cut")).pixmap(16).toImage()),
             argb(QImage(cut)));
}

void TestGuiCore::stringTableFormat() {
    QList<int> dups;
    const auto t = ResourceBundle::parseStrings(
        "# comment\r\n51460\tThe program could not be started.\r\n\n"
        "59671\tAddress Book\\tOwner\\nline \\\\ end\n"
        "no tab here\n"
        "x\tnot a number\n"
        "51460\tagain\n"
        "51491\t\n",
        &dups);
    // Three entries remain: 51460, 59671 and 51491, the last with an empty text that still counts
    // as present. The comment, the blank line, the line without a tab and the one whose id is not
    // a number are skipped. The carriage return is not part of the text.
    QCOMPARE(t.size(), 3);
    QCOMPARE(t.value(51460), QStringLiteral("The program could not be started."));
    QCOMPARE(t.value(59671), QStringLiteral("Address Book\tOwner\nline \\ end"));
    QVERIFY(t.contains(51491));
    // The first text of a repeated id is kept and the id is noted once, as bundleContents relies
    // on to find ids claimed twice.
    QCOMPARE(dups, QList<int>{51460});

    // One entry that is neither a command nor a popup makes the whole menu fail, so a menu is not
    // shown with a part missing.
    QVERIFY(!ResourceBundle::parseMenu(
        "{\"id\":1,\"items\":[{\"text\":\"x\"}]}"));  // an entry without command
    QVERIFY(!ResourceBundle::parseToolbar("not json"));
}

// Provides main with a QApplication, which the widgets in these tests need. The class with
// Q_OBJECT is declared in a .cpp file, so the moc output has to be included at the end, after the
// full declaration.
QTEST_MAIN(TestGuiCore)
#include "tst_gui_core.moc"
