#pragma once

namespace mv::data {
struct OpenOutcome;
}

// Tells the user why the database file could not be opened: which file and what to do. The
// text comes from the string table (ids 51530 to 51541), in a stop box.
void ShowOpenFault(const mv::data::OpenOutcome& outcome);
