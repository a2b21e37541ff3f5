#pragma once

// The cID of each module's current row, 0 when there is none. Program-wide; the views set
// them, the table statements read them.
extern long CurrentApptID;
extern long CurrentNotepadID;
extern long CurrentCallID;
extern long CurrentDiaryID;
extern long CurrentToDoID;
extern long CurrentEntryID;
