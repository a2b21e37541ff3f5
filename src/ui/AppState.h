#pragma once

#include <QDateTime>
#include <QString>

#include "data/CurrentIds.h"

namespace mv::db {
class Database;
}

class CMVView;

// The program-wide state every view shares. A module view is built anew at every opening of
// its module, so whatever must outlive one visit lives here. The current ids themselves are
// in data/CurrentIds.h.

// EditMode values. 3 never occurs.
inline constexpr int EditNone = 0;      // no record shown (empty set, or after broadcast 6)
inline constexpr int EditAdding = 1;    // a new record is being added
inline constexpr int EditBrowsing = 2;  // the shown record is held for editing
inline constexpr int EditFind = 4;      // the find dialog is open

extern int EditMode;
// 1-based position of the shown row in the active view's set; 0 at load.
extern int RecordPosition;
// The view in the frame's pane. Every lookup of the active module uses its ModuleId.
extern CMVView* ActiveModuleView;

// The document's one connection, on which every record set is built. The document sets it
// when it is made and clears it when it goes.
extern mv::db::Database* CurrentDatabase;

// Display name of the current address-book entry (kept with CurrentEntryID).
extern QString OwnerName;

extern QString CurrentNotepadTitle;
extern QString CurrentApptTitle;
extern QString CurrentCallTitle;
extern QString CurrentDiaryTitle;
extern QString CurrentToDoTitle;

// The day each calendar shows; given to a new or saved record.
extern QDateTime CurrentNotepadDate;
extern QDateTime CurrentApptDate;
extern QDateTime CurrentCallDate;
extern QDateTime CurrentDiaryDate;
extern QDateTime CurrentToDoDate;

// The current id when a new record was started, restored when the addition is dropped.
extern long SavedRecordID;
// Date of the last saved record; restored into the module date when an add is cancelled.
extern QDateTime SavedRecordDate;

// The current time, read just before use.
extern qint64 ScratchTimeT;
extern QDateTime ScratchTime;

// Sort clauses of the calendar modules' sets ("[date]" at every opening of a view).
extern QString NotepadSort;
extern QString ApptSort;
extern QString CallSort;
extern QString DiarySort;
extern QString ToDoSort;

// List view styles: 0 icons, 1 details, 2 small icons, 3 list. 0 at load, 1 after start-up.
extern int NotepadListStyle;
extern int ApptListStyle;
extern int CallListStyle;
extern int DiaryListStyle;
extern int ToDoListStyle;

// The format toolbar's last choice: font name, and the size last applied (0: none yet).
extern QString FontBarFace;
extern int FontBarSize;

// Start-up: takes one instant into ScratchTimeT, ScratchTime, SavedRecordDate and the five
// module dates.
void SetStartTime(const QDateTime& now);
// Start-up, after the login: list styles 1, titles and OwnerName empty, current ids 0.
void ResetModuleState();
