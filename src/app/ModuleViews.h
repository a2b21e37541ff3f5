#pragma once

#include <functional>

class CMVView;

// The view class of each module, as a factory that makes a new, windowless view object.
// A module without one has no view yet: its command has no handler and stays disabled.
using ModuleViewFactory = std::function<CMVView*()>;

// Replaces the module's factory; an empty one removes it.
void RegisterModuleView(int module, ModuleViewFactory factory);
ModuleViewFactory ModuleView(int module);
bool HasModuleView(int module);
// Registers the views this program is built with for the modules that have none yet
// (called before the frame is made).
void RegisterBuiltInViews();
