#pragma once

#include "platform/core/Seam.h"

// The frame's way to the category managers of the record modules (1, 2, 3, 6, 7, 8): the
// category bar's lists belong to the active module's manager.
class ICategoryBarManagers : public mv::core::Seam<ICategoryBarManagers> {
public:
    virtual ~ICategoryBarManagers() = default;

    // The program's own managers.
    static ICategoryBarManagers& production();

    virtual bool HasManager(int module) const = 0;
    virtual int CurrentPrimaryIndex(int module) const = 0;
    virtual int CurrentSecondaryIndex(int module) const = 0;
    virtual void SelectPrimaryByIndex(int module, int index) = 0;
    virtual void SelectSecondaryByIndex(int module, int index) = 0;
    // Refills the secondary list for the manager's current primary.
    virtual void RefreshSecondary(int module) = 0;
    virtual void Init(int module) = 0;
    virtual void Load(int module) = 0;
};

// ICategoryBarManagers::setCurrent and current(). Not owned; null restores the program's own
// managers (tests install a fake).
void SetCategoryBarManagers(ICategoryBarManagers* managers);
ICategoryBarManagers* CategoryBarManagers();
