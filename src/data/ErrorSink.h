#pragma once

#include <QString>
#include <functional>

// How the data layer shows a database error to the user without depending on the user
// interface: the application installs a handler that puts up a message box; tests install
// one that records. Flags are message-box flags (buttons & 0xF, icon & 0xF0).
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbIconStop = 0x10;

using DriverErrorHandler = std::function<void(const QString& text, unsigned flags)>;

// Installs the handler (an empty one restores the default, which writes to the debug log).
// Returns the previous handler.
DriverErrorHandler SetDriverErrorHandler(DriverErrorHandler handler);

// Shows a driver's error text as it comes.
void ShowDriverError(const QString& text, unsigned flags);
