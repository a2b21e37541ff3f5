#include "support/DataFakes.h"

#include "data/CurrentIds.h"

namespace mv::test {

DriverErrorRecorder::DriverErrorRecorder()
    : m_previous(SetDriverErrorHandler([this](const QString& t, unsigned f) {
          shown.append({t, f});
      })) {}

DriverErrorRecorder::~DriverErrorRecorder() { SetDriverErrorHandler(m_previous); }

void ResetCurrentIds() {
    CurrentApptID = CurrentNotepadID = CurrentCallID = CurrentDiaryID = CurrentToDoID =
        CurrentEntryID = 0;
}

}  // namespace mv::test
