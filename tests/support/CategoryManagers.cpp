/*
 * Readies the category managers for a test and queues the undo steps on the caller's teardown as
 * it goes; each listed module gets Init and then Load.
 */
#include "support/CategoryManagers.h"

#include "categories/CCategoryManager.h"
#include "data/CategoryContext.h"
#include "support/Teardown.h"

namespace mv::test {

void LoadCategoryManagers(Teardown& teardown, ICategoryBar* bar, std::span<const int> modules) {
    if (bar) {
        SetCategoryBar(bar);
        teardown.add([] { SetCategoryBar(nullptr); });
    }
    teardown.add([] { SetCategoryContext(nullptr); });
    // Every manager is reset, even those whose module is not listed.
    for (CCategoryManager& m : CategoryManagers) {
        m.CurrentPrimaryID = m.CurrentSecondaryID = 0;
        m.CurrentPrimaryIndex = m.CurrentSecondaryIndex = 0;
    }
    for (int module : modules) {
        CategoryManagerForModule(module)->Init(module);
        CategoryManagerForModule(module)->Load();
    }
}

}  // namespace mv::test
