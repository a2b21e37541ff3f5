#pragma once

#include <QString>

// The shared connect string, which every record set but the counters set offers as its
// default connection. Set by the login; it holds the database password, so it is never
// logged or shown.
extern QString ConnectString;

// The user connect string of the logged-in user (the login controller's copy); the counters
// set offers it. Set by the login.
extern QString UserConnectString;
