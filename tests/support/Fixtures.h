#pragma once

#include <QTemporaryDir>

#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/Profile.h"
#include "support/FakeFrame.h"
#include "support/Teardown.h"
#include "support/TestDatabase.h"

namespace mv::test {

// What a view test stands on: a database made by the shipped schema and seed code as
// CurrentDatabase, a fake frame as the frame host, scripted message boxes and dialogs, and the
// program-wide state as at load. Installed in that order, undone in reverse.
class ViewFixture : public TestDatabase {
public:
    ViewFixture();
    ~ViewFixture() override;

    FakeFrame frame;
    mv::gui::ScriptedMessageService messages;
    mv::gui::ScriptedDialogs dialogs;
    // Further undo steps of the test's own; they run before the fixture's.
    Teardown teardown;
};

// What a test of the whole program stands on: a temporary folder with the profile in it
// (profile.ini, installed as the current one) and scripted message boxes. The database file,
// the data sources and the application object are the test's own.
class SessionFixture {
public:
    SessionFixture();
    virtual ~SessionFixture();

    // Scripted dialogs in place of modal ones, until teardown.
    void installDialogs();

    QTemporaryDir dir;
    mv::gui::Profile profile;
    mv::gui::ScriptedMessageService messages;
    mv::gui::ScriptedDialogs dialogs;
    Teardown teardown;
};

}  // namespace mv::test
