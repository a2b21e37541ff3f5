// The program as a screen reader meets it: with each module open, and in the login dialog,
// every control a user can work has a name and is in the window's accessibility tree.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "app/CMainFrame.h"
#include "app/CPIMApp.h"
#include "app/CUserLogin.h"
#include "app/Credentials.h"
#include "app/WorkerThreads.h"
#include "data/Seed.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "platform/gui/ResourceBundle.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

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
    // The launcher, then every module that is built, by its command.
    const struct {
        const char* name;
        int command;
        int module;
    } modules[] = {
        {"launcher", 0, 0},
        {"notepad", 32794, 2},
        {"security settings", 33007, 5},
    };
    for (const auto& m : modules) {
        if (m.command) {
            QVERIFY(app.Router().execute(m.command));
            QTRY_VERIFY(ActiveModuleView && ActiveModuleView->ModuleId == m.module);
        }
        QApplication::processEvents();
        QStringList found = faults(frame);
        found << menuFaults(frame->menuBar());
        QVERIFY2(!frame->windowTitle().contains(QLatin1String("Tarnwick")),
                 qPrintable(frame->windowTitle()));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1:\n").arg(QLatin1String(m.name)) +
                                             found.join(QLatin1Char('\n'))));
    }
    services.Shutdown();
    app.ExitInstance();
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
