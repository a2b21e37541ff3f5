#pragma once

#include <functional>

// Delivers a broadcast code to the active view.
using BroadcastFn = std::function<void(int code)>;

// The user chose an entry in one of the category bar's lists (QComboBox::activated) while
// module activeModule is shown. Updates the module's manager from the lists' selections (a
// new primary resets the secondary to "All Records Select" and refills the secondary list)
// and broadcasts 6; nothing is requeried. Returns false, with no broadcast, when the
// selection is the current one or the module has no manager.
bool ApplyCategoryListChange(int activeModule, const BroadcastFn& broadcast);
// The same for ActiveModuleView, which receives the broadcast.
bool ApplyCategoryListChange();

// A show button of the category bar: forgets the module's current record, then broadcasts 11.
void ApplyShowCategory(int activeModule, const BroadcastFn& broadcast);
// The same for ActiveModuleView.
void ApplyShowCategory();

// Sets the current record id of a module to 0 (modules without one: nothing).
void ClearCurrentRecordId(int moduleId);
