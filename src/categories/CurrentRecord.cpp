/*
 * Maps a module id to the string id of its title and the id and text of its current record, read
 * from shared globals at the moment of the call. Unlisted modules get the struct's defaults: title
 * 0, id 0, empty text.
 */
#include "categories/CurrentRecord.h"

#include "data/CurrentIds.h"
#include "data/ModuleTable.h"
#include "ui/AppState.h"

using namespace mv::data;

CurrentRecord CurrentRecordOf(int moduleId) {
    switch (moduleId) {
        case Module::AddressBook:
            return {59663, CurrentEntryID, OwnerName};
        case Module::Notepad:
            return {59666, CurrentNotepadID, CurrentNotepadTitle};
        case Module::Appointments:
            return {59665, CurrentApptID, CurrentApptTitle};
        // A communication is named by its owner.
        case Module::Communications:
            return {59667, CurrentCallID, OwnerName};
        case Module::Diary:
            return {59668, CurrentDiaryID, CurrentDiaryTitle};
        case Module::ToDo:
            return {59664, CurrentToDoID, CurrentToDoTitle};
        default:
            return {};
    }
}
