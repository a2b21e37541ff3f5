#pragma once

#include "platform/core/Seam.h"

// What start-up and the frame's first activation hand to parts built elsewhere: the splash,
// the login and the reminder threads. The default does nothing; the parts install their own.
class IStartupServices : public mv::core::Seam<IStartupServices> {
public:
    virtual ~IStartupServices() = default;

    // The default that does nothing.
    static IStartupServices& production();

    // Shows the splash on a thread of its own; returns at once.
    virtual void StartSplash() {}
    // True while no login has succeeded yet.
    virtual bool LoginPending() const { return false; }
    // The document exists: the login may start its work on the database file now.
    virtual void PrepareLogin() {}
    // Opens the database and runs the login dialog modally.
    virtual void OpenLogin() {}
    virtual void StartTodoReminder() {}
    virtual void StartApptReminder() {}
};

// IStartupServices::setCurrent and current(). Not owned; null restores the default.
void SetStartupServices(IStartupServices* services);
IStartupServices& StartupServices();
