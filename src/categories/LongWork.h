#pragma once

#include <QString>
#include <cstddef>
#include <functional>

class QWidget;

namespace mv::db {
class Database;
}

namespace mv::categories {

// Work on many rows as one transaction. step(i) runs for i = 0 .. n-1; once the work has taken
// longer than a moment a progress dialog (window-modal on parent) shows how far it is, and the
// program keeps handling its events between steps. Its Cancel button stops the work.
// True when every step ran and the transaction was committed. False when a step failed (it has
// said why), the user cancelled, or the commit failed (shown): then nothing was changed.
bool RunAsOneTransaction(mv::db::Database& db, QWidget* parent, const QString& label, size_t n,
                         const std::function<bool(size_t)>& step);

// How long the work runs before the progress dialog shows, in milliseconds (400 at load).
void SetLongWorkMoment(int ms);
int LongWorkMoment();

}  // namespace mv::categories
