#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <initializer_list>
#include <optional>

class QAction;
class QMenu;
class QTimer;

namespace mv::gui {

// Something on the command route: the active view, the frame or the application.
class CommandTarget {
public:
    virtual ~CommandTarget();
    // True when this target carries the command out; otherwise the route goes on.
    virtual bool handlesCommand(int id) const = 0;
    virtual void onCommand(int id) = 0;
    // The enable rule of this target; nullopt when it has none and the route goes on.
    virtual std::optional<bool> commandEnabled(int id) const;
    // The on/off state of a toggle command (bold, an alignment); nullopt when this target has
    // no rule for it and the route goes on.
    virtual std::optional<bool> commandChecked(int id) const;
};

// A target built from handler and rule tables; targets may derive from it or hold one.
class CommandMap : public CommandTarget {
public:
    void on(int id, std::function<void()> handler);
    void on(std::initializer_list<int> ids, const std::function<void(int)>& handler);
    void enableWhen(int id, std::function<bool()> rule);
    void enableWhen(std::initializer_list<int> ids, const std::function<bool(int)>& rule);
    void checkWhen(std::initializer_list<int> ids, const std::function<bool(int)>& rule);

    bool handlesCommand(int id) const override;
    void onCommand(int id) override;
    std::optional<bool> commandEnabled(int id) const override;
    std::optional<bool> commandChecked(int id) const override;

private:
    QHash<int, std::function<void()>> m_handlers;
    QHash<int, std::function<bool()>> m_rules;
    QHash<int, std::function<bool()>> m_checks;
};

// Routes commands view -> frame -> application. The first target with a rule decides whether
// a command is enabled; with no rule anywhere, it is enabled when some target handles it.
// Check rules work the same way: a command that has one on the route shows as a checkable
// action in that state, and unchecked once no target on the route has a rule for it.
// A command is carried out only while it is enabled, posted ones when they are delivered.
class CommandRouter : public QObject {
    Q_OBJECT
public:
    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    // The targets are not owned; clear a target before it goes away.
    void setView(CommandTarget* view);
    void setFrame(CommandTarget* frame);
    void setApp(CommandTarget* app);
    CommandTarget* view() const { return m_view; }

    bool isEnabled(int id) const;
    std::optional<bool> isChecked(int id) const;
    // Carries the command out now when it is enabled; false when it was dropped.
    // What a handler throws is shown through the message service.
    bool execute(int id);
    // Delivered through the event loop; checked again then.
    void post(int id);

    // The one action of a command, shared by menus and toolbars; triggering it executes the
    // command.
    QAction* action(int id);
    QAction* findAction(int id) const;
    // A further action of the command, owned by owner: for each menu entry of the command (a
    // menu lists only the actions it holds in its accessibility tree, so two menus cannot
    // share one) and for a second place of the command in one bar (one action added twice
    // moves, it does not copy). Triggering it executes the command; its enabled, checkable and
    // checked state follow the command's action.
    QAction* boundAction(int id, QObject* owner);
    // Brings every action's enabled and checked state in line with the rules.
    void updateActions();
    // Only the checked states: cheap enough for every cursor move.
    void updateChecks();
    // Updates the actions whenever the menu is about to show.
    void watchMenu(QMenu* menu);
    // Also updates them on a timer while the program is idle (toolbars have no show event).
    void startIdleUpdates(int intervalMs = 250);
    void stopIdleUpdates();

    // The program's router, for code that has no router at hand.
    static CommandRouter* instance();
    static void setInstance(CommandRouter* router);

signals:
    void commandExecuted(int id);
    void commandDropped(int id);

private:
    std::optional<bool> ruleOf(int id) const;
    void executeOnTrigger(QAction* a, int id);
    std::optional<bool> checkOf(int id) const;
    void applyCheck(int id, QAction* action);

    CommandTarget* m_view = nullptr;
    CommandTarget* m_frame = nullptr;
    CommandTarget* m_app = nullptr;
    QHash<int, QAction*> m_actions;
    // Commands whose check mark a rule has set: cleared when the rule is off the route.
    QSet<int> m_checkRuled;
    QTimer* m_idle = nullptr;
};

// Runs fn and shows the text of what it throws, so that no exception leaves a Qt event
// handler. Returns false when fn threw.
bool runGuarded(const std::function<void()>& fn);

}  // namespace mv::gui
