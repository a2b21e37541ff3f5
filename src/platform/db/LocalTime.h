#pragma once

namespace mv::db {

// Dates are stored as local time, and every row read converts them. Without TZ set, the C
// library looks at the zone file again on each conversion; naming it once in TZ keeps the
// same zone and makes a conversion cheap. Call once at program start, before any thread runs.
void PinLocalTimeZone();

}  // namespace mv::db
