/*
 * Runs a caller's steps inside one database transaction while a progress dialog reports them and
 * can cancel them. An exception leaving the transaction body is the only way work is abandoned, so
 * a failed step, a cancel and a database error share one exit.
 */
#include "categories/LongWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/gui/MessageService.h"

namespace mv::categories {

namespace {

int g_moment = 400;

// Thrown for a failed step or a cancel; caught without a message, since the step has already
// reported its failure.
struct Stopped {};

// Events are handled about this often while the work runs, in milliseconds.
constexpr qint64 kEventInterval = 30;

}  // namespace

void SetLongWorkMoment(int ms) { g_moment = ms; }

int LongWorkMoment() { return g_moment; }

bool RunAsOneTransaction(mv::db::Database& db, QWidget* parent, const QString& label, size_t n,
                         const std::function<bool(size_t)>& step) {
    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, int(n), parent);
    progress.setObjectName(QStringLiteral("progress"));
    progress.setAccessibleName(label);
    progress.setWindowTitle(QStringLiteral("Morvane"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    // With auto reset on, reaching n would reset the dialog and clear its cancelled state before
    // the final check reads it.
    progress.setAutoReset(false);
    progress.setMinimumDuration(g_moment);
    progress.setValue(0);
    QElapsedTimer clock;
    clock.start();
    qint64 lastEvents = 0;
    try {
        db.Transaction([&] {
            for (size_t i = 0; i < n; ++i) {
                if (!step(i)) throw Stopped{};
                // If events last ran at 30 ms, a step ending at 45 ms goes straight on, and one
                // ending at 62 ms updates the dialog.
                if (clock.elapsed() - lastEvents < kEventInterval) continue;
                lastEvents = clock.elapsed();
                // Shows the dialog once the moment has passed; a modal one handles events.
                progress.setValue(int(i + 1));
                if (!progress.isVisible()) QCoreApplication::processEvents();
                if (progress.wasCanceled()) throw Stopped{};
            }
            progress.setValue(int(n));
            // A Cancel up to the commit still stops it.
            if (progress.wasCanceled()) throw Stopped{};
        });
        return true;
    } catch (const Stopped&) {
    } catch (const mv::db::DbError& e) {
        mv::gui::MessageService::current().showText(e.text(),
                                                    mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
    }
    return false;
}

}  // namespace mv::categories
