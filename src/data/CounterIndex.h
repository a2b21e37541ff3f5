#pragma once

// Counter indexes of table Counters: which table's id each one hands out.
namespace mv::data {

enum CounterIndex : long {
    kCounterStates = 1,     // States.stateID
    kCounterPrimary = 2,    // Primary.primaryID
    kCounterAB = 3,         // AB.cID
    kCounterSecondary = 4,  // Secondary.secondaryID
    kCounterCountries = 5,  // Countries.countryID
    kCounterAppt = 6,       // Appt.cID
    kCounterNotePad = 7,    // NotePad.cID
    kCounterSecurity = 8,   // Security.id
    kCounterCalls = 9,      // Calls.cID
    kCounterDiary = 10,     // Diary.cID
    kCounterTodo = 11,      // Todo.cID
};

}  // namespace mv::data
