#pragma once

#include <functional>

// The record a record view hands to the empty-table hint each time it enters its empty
// state. The hint is given a copy: the view may be gone while the hint's box is open.
struct EmptyHintRecord {
    bool show = false;
};

// Starts the hint for one entry into an empty state. The program installs the real hint
// (a worker that shows the table-is-empty notice); with none installed nothing is shown.
using EmptyHintStarter = std::function<void(EmptyHintRecord)>;

// Returns the previous starter; an empty one removes it.
EmptyHintStarter SetEmptyHintStarter(EmptyHintStarter starter);
void StartEmptyHint(const EmptyHintRecord& record);
