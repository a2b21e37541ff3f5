/*
 * Defines the shared state of the views and the two start-up functions that fill it. SetStartTime
 * gives every date the same starting instant; ResetModuleState sets the list styles and empties
 * the titles, owner name and current ids, but leaves dates, sort clauses and font choice alone.
 */
#include "ui/AppState.h"

int EditMode = EditNone;
int RecordPosition = 0;
CMVView* ActiveModuleView = nullptr;
mv::db::Database* CurrentDatabase = nullptr;

QString OwnerName;
QString CurrentNotepadTitle;
QString CurrentApptTitle;
QString CurrentCallTitle;
QString CurrentDiaryTitle;
QString CurrentToDoTitle;

QDateTime CurrentNotepadDate;
QDateTime CurrentApptDate;
QDateTime CurrentCallDate;
QDateTime CurrentDiaryDate;
QDateTime CurrentToDoDate;

long SavedRecordID = 0;
QDateTime SavedRecordDate;

qint64 ScratchTimeT = 0;
QDateTime ScratchTime;

QString NotepadSort;
QString ApptSort;
QString CallSort;
QString DiarySort;
QString ToDoSort;

int NotepadListStyle = 0;
int ApptListStyle = 0;
int CallListStyle = 0;
int DiaryListStyle = 0;
int ToDoListStyle = 0;

QString FontBarFace;
int FontBarSize = 0;

void SetStartTime(const QDateTime& now) {
    // Whole seconds only: at 12:00:00.750 this drops the .750, which ScratchTime keeps.
    ScratchTimeT = now.toSecsSinceEpoch();
    ScratchTime = now;
    SavedRecordDate = now;
    CurrentNotepadDate = now;
    CurrentApptDate = now;
    CurrentDiaryDate = now;
    CurrentCallDate = now;
    CurrentToDoDate = now;
}

void ResetModuleState() {
    NotepadListStyle = ApptListStyle = CallListStyle = DiaryListStyle = ToDoListStyle = 1;
    OwnerName.clear();
    CurrentToDoTitle.clear();
    CurrentCallTitle.clear();
    CurrentDiaryTitle.clear();
    CurrentApptTitle.clear();
    CurrentNotepadTitle.clear();
    CurrentToDoID = CurrentCallID = CurrentDiaryID = CurrentApptID = CurrentNotepadID = 0;
    // Cleared together with OwnerName, which names this entry.
    CurrentEntryID = 0;
}
