#pragma once

#include <span>

#include "categories/CCategoryManager.h"

class ICategoryBar;

namespace mv::test {

class Teardown;

// As the frame reloads them after a login: the bar (may be null) handed to the managers, every
// manager's current categories back to 0, then Init and Load for each module in that order,
// on CurrentDatabase. At teardown the managers' context and the bar are taken away again.
void LoadCategoryManagers(Teardown& teardown, ICategoryBar* bar = nullptr,
                          std::span<const int> modules = kCategoryModules);

}  // namespace mv::test
