#pragma once

#include <QString>

#include "data/ModuleTable.h"

namespace mv::db {
class Database;
}

namespace mv::data {

inline constexpr long kUnitedStatesCountryId = 187;
// The sentinel's name while no user exists yet; the first login replaces it.
inline constexpr const char* kSentinelName = "NEW";
// Module ids that have Colors and Fonts rows.
inline constexpr auto kStyledModules = ModulesWith<&ModuleTraits::hasColors>();

// The value each counter starts at: one above every id seeded into its table.
long CounterStartValue(long index);

// Writes the rows a new database holds into freshly made tables. Throws DbError.
void SeedDatabase(mv::db::Database& db);

// Makes a new database file at path with the tables and the seed rows. Refuses (throws
// DbError) when the file exists already.
void MakeDatabaseFile(const QString& path);

}  // namespace mv::data
