/*
 * Puts the program-wide variables back to their load values by assigning them one after another,
 * so a test does not inherit what an earlier one left. Pointers are only dropped: the view and the
 * database they named are not closed or deleted here.
 */
#include "support/AppStateReset.h"

#include "support/DataFakes.h"
#include "ui/AppState.h"
#include "ui/ColorScheme.h"

namespace mv::test {

void ResetAppState() {
    EditMode = EditNone;
    RecordPosition = 0;
    ActiveModuleView = nullptr;
    CurrentDatabase = nullptr;
    ResetCurrentIds();
    OwnerName.clear();
    // Looping over addresses clears the globals themselves, not copies.
    for (QString* title : {&CurrentNotepadTitle, &CurrentApptTitle, &CurrentCallTitle,
                           &CurrentDiaryTitle, &CurrentToDoTitle})
        title->clear();
    for (QDateTime* date : {&CurrentNotepadDate, &CurrentApptDate, &CurrentCallDate,
                            &CurrentDiaryDate, &CurrentToDoDate, &SavedRecordDate, &ScratchTime})
        *date = QDateTime();
    SavedRecordID = 0;
    ScratchTimeT = 0;
    for (QString* sort : {&NotepadSort, &ApptSort, &CallSort, &DiarySort, &ToDoSort}) sort->clear();
    NotepadListStyle = ApptListStyle = CallListStyle = DiaryListStyle = ToDoListStyle = 0;
    FontBarFace.clear();
    FontBarSize = 0;
    ColorScheme = ColorSchemeValues{};
}

}  // namespace mv::test
