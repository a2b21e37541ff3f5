#include "app/ModuleViews.h"

#include <QHash>

#include "ui/CMVView.h"

namespace {

QHash<int, ModuleViewFactory>& Factories()
{
    static QHash<int, ModuleViewFactory> f;
    return f;
}

// The launcher's place until its own view is built: an empty pane.
class CLauncherPane : public CMVView {
public:
    CLauncherPane() : CMVView(153) {}
    bool IsEmpty() override { return true; }
};

} // namespace

void RegisterModuleView(int module, ModuleViewFactory factory)
{
    if (factory)
        Factories().insert(module, std::move(factory));
    else
        Factories().remove(module);
}

ModuleViewFactory ModuleView(int module)
{
    return Factories().value(module);
}

bool HasModuleView(int module)
{
    return Factories().contains(module);
}

void RegisterBuiltInViews()
{
    if (!HasModuleView(0))
        RegisterModuleView(0, [] { return new CLauncherPane; });
}
