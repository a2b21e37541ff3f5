/*
 * Defines the current-row ids, which start at 0 for no row.
 */
#include "data/CurrentIds.h"

long CurrentApptID = 0;
long CurrentNotepadID = 0;
long CurrentCallID = 0;
long CurrentDiaryID = 0;
long CurrentToDoID = 0;
long CurrentEntryID = 0;
