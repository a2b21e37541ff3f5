/*
 * Builds the surroundings of a test by resetting the program-wide state, then installing each fake
 * and queueing its removal right after. The reset comes first because it would otherwise clear the
 * database just set.
 */
#include "support/Fixtures.h"

#include "support/AppStateReset.h"
#include "ui/AppState.h"

using namespace mv::gui;

namespace mv::test {

ViewFixture::ViewFixture() {
    ResetAppState();
    CurrentDatabase = &db;
    teardown.add([] { CurrentDatabase = nullptr; });
    SetFrameHost(&frame);
    teardown.add([] { SetFrameHost(nullptr); });
    MessageService::setCurrent(&messages);
    teardown.add([] { MessageService::setCurrent(nullptr); });
    Dialogs::setCurrent(&dialogs);
    teardown.add([] { Dialogs::setCurrent(nullptr); });
    // The test's views are gone by then; none stays the active one.
    teardown.add([] { ActiveModuleView = nullptr; });
}

// Run in the body, while the fakes being uninstalled are still alive.
ViewFixture::~ViewFixture() { teardown.run(); }

// dir is declared before profile, so the folder exists when the path is formed.
SessionFixture::SessionFixture() : profile(dir.filePath(QStringLiteral("profile.ini"))) {
    ResetAppState();
    Profile::setCurrent(&profile);
    teardown.add([] { Profile::setCurrent(nullptr); });
    MessageService::setCurrent(&messages);
    teardown.add([] { MessageService::setCurrent(nullptr); });
}

SessionFixture::~SessionFixture() { teardown.run(); }

void SessionFixture::installDialogs() {
    Dialogs::setCurrent(&dialogs);
    teardown.add([] { Dialogs::setCurrent(nullptr); });
}

}  // namespace mv::test
