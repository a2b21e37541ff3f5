#pragma once

#include <array>
#include <cstddef>

// The program's modules, one row of traits each. Every layer from data/ up reads it, so a new
// module is added here once and every check follows.
namespace mv::data {

namespace Module {
inline constexpr int Launcher = 0;
inline constexpr int AddressBook = 1;
inline constexpr int Notepad = 2;
inline constexpr int Appointments = 3;
inline constexpr int Security = 5;
inline constexpr int Communications = 6;
inline constexpr int Diary = 7;
inline constexpr int ToDo = 8;
}  // namespace Module

// Menus of the resource bundle.
inline constexpr int kRecordMenu = 120;
inline constexpr int kLauncherMenu = 164;

// Slots of the application's view table, by module id.
inline constexpr int kViewTableSize = 14;

struct ModuleTraits {
    int module;
    int command;          // the frame's command that opens it
    bool hasCategories;   // a category manager and the category bar
    bool hasColors;       // its own Colors and Fonts rows
    bool isRecordModule;  // records, bar records of its own and the record menu
    bool plainRecords;    // records without rich text: no format bar, no format commands
};

inline constexpr std::array<ModuleTraits, 8> kModules{{
    // module, command, categories, colors, record module, plain records
    {Module::Launcher, 32792, false, false, false, false},
    {Module::AddressBook, 33000, true, true, true, true},
    {Module::Notepad, 32794, true, true, true, false},
    {Module::Appointments, 32795, true, true, true, true},
    {Module::Security, 33007, false, true, false, false},
    {Module::Communications, 33062, true, true, true, false},
    {Module::Diary, 33071, true, true, true, false},
    {Module::ToDo, 33086, true, true, true, false},
}};

// The row of a module id; null for an id that is no module.
constexpr const ModuleTraits* TraitsOf(int module) {
    for (const ModuleTraits& t : kModules)
        if (t.module == module) return &t;
    return nullptr;
}

// The module a command opens, -1 for other commands.
constexpr int ModuleOfCommand(int command) {
    for (const ModuleTraits& t : kModules)
        if (t.command == command) return t.module;
    return -1;
}

constexpr int CommandOfModule(int module) {
    const ModuleTraits* t = TraitsOf(module);
    return t ? t->command : 0;
}

constexpr bool IsRecordModule(int module) {
    const ModuleTraits* t = TraitsOf(module);
    return t && t->isRecordModule;
}

constexpr bool HasCategories(int module) {
    const ModuleTraits* t = TraitsOf(module);
    return t && t->hasCategories;
}

constexpr bool HasColors(int module) {
    const ModuleTraits* t = TraitsOf(module);
    return t && t->hasColors;
}

constexpr bool HasPlainRecords(int module) {
    const ModuleTraits* t = TraitsOf(module);
    return t && t->plainRecords;
}

// The menu the frame shows for a module: the launcher's for the modules without records.
constexpr int MenuOfModule(int module) {
    return IsRecordModule(module) ? kRecordMenu : kLauncherMenu;
}

// The module ids whose row has the trait, in table order.
template <bool ModuleTraits::*Trait>
constexpr auto ModulesWith() {
    constexpr std::size_t n = [] {
        std::size_t count = 0;
        for (const ModuleTraits& t : kModules) count += t.*Trait ? 1 : 0;
        return count;
    }();
    std::array<int, n> ids{};
    std::size_t i = 0;
    for (const ModuleTraits& t : kModules)
        if (t.*Trait) ids[i++] = t.module;
    return ids;
}

}  // namespace mv::data
