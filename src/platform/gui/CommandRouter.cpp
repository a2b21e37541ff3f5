/*
 * Routes numeric commands to the view, the frame or the application, in that order, and keeps the
 * actions that trigger them in step. CommandMap holds handlers and rules by command id;
 * CommandRouter asks its targets for them. A trigger goes through execute, which checks the
 * command again, runs its handler under runGuarded and schedules a refresh of the actions.
 */
#include "platform/gui/CommandRouter.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QtDebug>
#include <exception>

#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"

namespace mv::gui {

namespace {
// The message shown when a handler throws something without a text.
constexpr int IDS_UNEXPECTED_ERROR = 61500;

QPointer<CommandRouter> g_instance;
}  // namespace

CommandTarget::~CommandTarget() = default;

// No value means the target has no say on the command, so the router asks the next one.
std::optional<bool> CommandTarget::commandEnabled(int) const { return std::nullopt; }

std::optional<bool> CommandTarget::commandChecked(int) const { return std::nullopt; }

void CommandMap::on(int id, std::function<void()> handler) {
    m_handlers.insert(id, std::move(handler));
}

void CommandMap::on(std::initializer_list<int> ids, const std::function<void(int)>& handler) {
    // Each id gets its own closure with copies of the handler and the id, so neither the list nor
    // the caller's function has to outlive this call.
    for (int id : ids) m_handlers.insert(id, [handler, id] { handler(id); });
}

void CommandMap::enableWhen(int id, std::function<bool()> rule) {
    m_rules.insert(id, std::move(rule));
}

void CommandMap::enableWhen(std::initializer_list<int> ids, const std::function<bool(int)>& rule) {
    for (int id : ids) m_rules.insert(id, [rule, id] { return rule(id); });
}

void CommandMap::checkWhen(std::initializer_list<int> ids, const std::function<bool(int)>& rule) {
    for (int id : ids) m_checks.insert(id, [rule, id] { return rule(id); });
}

bool CommandMap::handlesCommand(int id) const { return m_handlers.contains(id); }

void CommandMap::onCommand(int id) {
    const auto it = m_handlers.constFind(id);
    if (it != m_handlers.constEnd() && *it) (*it)();
}

std::optional<bool> CommandMap::commandEnabled(int id) const {
    const auto it = m_rules.constFind(id);
    // An empty function counts as no rule; calling it would throw.
    if (it == m_rules.constEnd() || !*it) return std::nullopt;
    return (*it)();
}

std::optional<bool> CommandMap::commandChecked(int id) const {
    const auto it = m_checks.constFind(id);
    if (it == m_checks.constEnd() || !*it) return std::nullopt;
    return (*it)();
}

// Runs fn and turns anything it throws into a message box and a false result, so that no exception
// travels up into Qt's event loop.
bool runGuarded(const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        QString text = QString::fromUtf8(e.what());
        if (text.isEmpty()) text = ResourceBundle::LoadString(IDS_UNEXPECTED_ERROR);
        MessageService::current().showText(text, MB_OK | MB_ICONSTOP);
    } catch (...) {
        MessageService::current().showId(IDS_UNEXPECTED_ERROR, MB_OK | MB_ICONSTOP);
    }
    return false;
}

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

CommandRouter::~CommandRouter() {
    if (g_instance == this) g_instance = nullptr;
}

void CommandRouter::setView(CommandTarget* view) { m_view = view; }
void CommandRouter::setFrame(CommandTarget* frame) { m_frame = frame; }
void CommandRouter::setApp(CommandTarget* app) { m_app = app; }

// The first target with an opinion decides, even when it says false: a view that answers false
// hides a true from the frame. A rule that throws ends the search too.
std::optional<bool> CommandRouter::ruleOf(int id) const {
    for (CommandTarget* t : {m_view, m_frame, m_app}) {
        if (!t) continue;
        std::optional<bool> r;
        try {
            r = t->commandEnabled(id);
        } catch (const std::exception& e) {
            // A rule that cannot be evaluated leaves its command disabled; no box on every update.
            qWarning("enable rule of command %d failed: %s", id, e.what());
            return false;
        } catch (...) {
            qWarning("enable rule of command %d failed", id);
            return false;
        }
        if (r) return r;
    }
    return std::nullopt;
}

std::optional<bool> CommandRouter::checkOf(int id) const {
    for (CommandTarget* t : {m_view, m_frame, m_app}) {
        if (!t) continue;
        std::optional<bool> r;
        try {
            r = t->commandChecked(id);
        } catch (...) {
            qWarning("check rule of command %d failed", id);
            return false;
        }
        if (r) return r;
    }
    return std::nullopt;
}

std::optional<bool> CommandRouter::isChecked(int id) const { return checkOf(id); }

// m_checkRuled remembers which actions got their check mark from a rule. When no target has a rule
// for the id any more, the mark is cleared once; an action that never had a rule keeps whatever
// state others gave it.
void CommandRouter::applyCheck(int id, QAction* a) {
    if (const std::optional<bool> on = checkOf(id)) {
        m_checkRuled.insert(id);
        a->setCheckable(true);
        // setChecked emits toggled but not triggered, so a refresh does not execute the command.
        if (a->isChecked() != *on) a->setChecked(*on);
    } else if (m_checkRuled.remove(id)) {
        a->setChecked(false);
    }
}

// A rule takes precedence; without one, a command is enabled exactly when some target handles it.
bool CommandRouter::isEnabled(int id) const {
    if (auto r = ruleOf(id)) return *r;
    for (CommandTarget* t : {m_view, m_frame, m_app})
        if (t && t->handlesCommand(id)) return true;
    return false;
}

bool CommandRouter::execute(int id) {
    // Checked again here because an action's state may date from before the last change, and post
    // comes here without an action.
    if (!isEnabled(id)) {
        emit commandDropped(id);
        return false;
    }
    CommandTarget* handler = nullptr;
    // The handler is looked up apart from the rule, so the view may decide whether a command is
    // enabled while the application carries it out.
    for (CommandTarget* t : {m_view, m_frame, m_app}) {
        if (t && t->handlesCommand(id)) {
            handler = t;
            break;
        }
    }
    if (!handler) {
        // A rule enabled it but nobody carries it out.
        emit commandDropped(id);
        return false;
    }
    runGuarded([handler, id] { handler->onCommand(id); });
    emit commandExecuted(id);
    // The command has likely changed what is enabled.
    QTimer::singleShot(0, this, &CommandRouter::updateActions);
    return true;
}

// Runs the command once control is back in the event loop; whether it is enabled is decided then,
// not at the time of posting.
void CommandRouter::post(int id) {
    QMetaObject::invokeMethod(
        this, [this, id] { execute(id); }, Qt::QueuedConnection);
}

// Gives one shared action per id, created on first request and owned by the router. It starts with
// its current enabled and checked state, so it need not wait for the next update.
QAction* CommandRouter::action(int id) {
    if (QAction* a = m_actions.value(id)) return a;
    auto* a = new QAction(this);
    a->setObjectName(QString::number(id));
    a->setData(id);
    executeOnTrigger(a, id);
    m_actions.insert(id, a);
    a->setEnabled(isEnabled(id));
    applyCheck(id, a);
    return a;
}

QAction* CommandRouter::findAction(int id) const { return m_actions.value(id); }

// Makes a second action for the same command, owned by owner. Its texts are copied once and may
// then differ from the main action's, while the enabled and checked states keep following it.
QAction* CommandRouter::boundAction(int id, QObject* owner) {
    QAction* main = action(id);
    auto* a = new QAction(owner);
    a->setObjectName(main->objectName());
    a->setData(id);
    a->setText(main->text());
    a->setToolTip(main->toolTip());
    a->setStatusTip(main->statusTip());
    auto follow = [main, a] {
        a->setEnabled(main->isEnabled());
        a->setCheckable(main->isCheckable());
        if (a->isChecked() != main->isChecked()) {
            // Keeps the copied state from being announced as a toggle of this action.
            const QSignalBlocker block(a);
            a->setChecked(main->isChecked());
        }
    };
    follow();
    connect(main, &QAction::changed, a, follow);
    connect(main, &QAction::toggled, a, follow);
    executeOnTrigger(a, id);
    return a;
}

void CommandRouter::executeOnTrigger(QAction* a, int id) {
    connect(a, &QAction::triggered, this, [this, a, id](bool checked) {
        // Qt flips a checkable action before it reports the trigger; the check mark belongs to
        // the handler (it reads the previous state), so undo the flip first.
        if (a->isCheckable()) {
            const QSignalBlocker block(a);
            // checked is the state after the flip: a click on an unchecked action passes true, so
            // false is put back before the handler runs.
            a->setChecked(!checked);
        }
        execute(id);
    });
}

void CommandRouter::updateActions() {
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        it.value()->setEnabled(isEnabled(it.key()));
        applyCheck(it.key(), it.value());
    }
}

void CommandRouter::updateChecks() {
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) applyCheck(it.key(), it.value());
}

void CommandRouter::watchMenu(QMenu* menu) {
    // aboutToShow comes before the menu appears, so its entries are current when the user sees
    // them.
    connect(menu, &QMenu::aboutToShow, this, &CommandRouter::updateActions);
}

void CommandRouter::startIdleUpdates(int intervalMs) {
    // The timer is created and connected only once; a later call just restarts it with the new
    // interval.
    if (!m_idle) {
        m_idle = new QTimer(this);
        connect(m_idle, &QTimer::timeout, this, &CommandRouter::updateActions);
    }
    m_idle->start(intervalMs);
}

void CommandRouter::stopIdleUpdates() {
    if (m_idle) m_idle->stop();
}

CommandRouter* CommandRouter::instance() { return g_instance; }

// The pointer does not own the router; it becomes null when the router is destroyed.
void CommandRouter::setInstance(CommandRouter* router) { g_instance = router; }

}  // namespace mv::gui
