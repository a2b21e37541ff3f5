#pragma once

#include <QString>

namespace mv::db {

// Turns a statement written in the Access dialect into SQLite's:
//   "DELETE * FROM"             -> "DELETE FROM"
//   #m/d/y#  and  #m/d/y h:m:s# -> 'YYYY-MM-DD 00:00:00' / 'YYYY-MM-DD hh:mm:ss'
// String literals ('...' and "..."), bracketed and back-quoted names pass unchanged.
// A '#' that does not open a valid date literal is left as it is.
QString TranslateAccess(const QString& accessSql);

// The stored form of date/time values: 'YYYY-MM-DD HH:MM:SS', local time.
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

}  // namespace mv::db
