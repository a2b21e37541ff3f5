/*
 * Records driver errors through a handler swapped in for the recorder's lifetime, and sets the
 * current ids together.
 */
#include "support/DataFakes.h"

#include "data/CurrentIds.h"

namespace mv::test {

// The handler captures this, so it must be uninstalled before the object goes.
DriverErrorRecorder::DriverErrorRecorder()
    : m_previous(SetDriverErrorHandler([this](const QString& t, unsigned f) {
          shown.append({t, f});
      })) {}

DriverErrorRecorder::~DriverErrorRecorder() { SetDriverErrorHandler(m_previous); }

void SetCurrentIds(long id) {
    CurrentApptID = CurrentNotepadID = CurrentCallID = CurrentDiaryID = CurrentToDoID =
        CurrentEntryID = id;
}

}  // namespace mv::test
