#pragma once

namespace mv::test {

// The program-wide state of ui/AppState.h, the current ids, the colour scheme and the format
// bar's choice as they are when the program loads: no active view, no database, no edit.
void ResetAppState();

}  // namespace mv::test
