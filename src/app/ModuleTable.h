#pragma once

#include <array>

namespace mv::app {

// Menus of the resource bundle.
inline constexpr int kRecordMenu = 120;
inline constexpr int kLauncherMenu = 164;

struct ModuleInfo {
    int module;
    int command;  // the frame's command that opens it
    int menu;
};

inline constexpr std::array<ModuleInfo, 8> kModules{{
    {0, 32792, kLauncherMenu},
    {1, 33000, kRecordMenu},
    {2, 32794, kRecordMenu},
    {3, 32795, kRecordMenu},
    {5, 33007, kLauncherMenu},
    {6, 33062, kRecordMenu},
    {7, 33071, kRecordMenu},
    {8, 33086, kRecordMenu},
}};

inline constexpr int kViewTableSize = 14;

// The module a command opens, -1 for other commands.
constexpr int ModuleOfCommand(int command) {
    for (const ModuleInfo& m : kModules)
        if (m.command == command) return m.module;
    return -1;
}

constexpr int CommandOfModule(int module) {
    for (const ModuleInfo& m : kModules)
        if (m.module == module) return m.command;
    return 0;
}

// The modules with records, bar records and a category manager.
constexpr bool IsRecordModule(int module) {
    return module == 1 || module == 2 || module == 3 || module == 6 || module == 7 || module == 8;
}

}  // namespace mv::app
