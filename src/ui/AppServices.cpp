/*
 * Provides the standard application services by passing each request to the current message
 * service or launcher. The three launching methods share one helper, which turns the launcher's
 * result into 0 or 1 and shows a message on failure.
 */
#include "ui/AppServices.h"

#include "platform/gui/Launcher.h"
#include "platform/gui/MessageService.h"
#include "ui/StringIds.h"

namespace mv::ui {

using mv::gui::Launcher;

namespace {

int reportUnlessStarted(Launcher::Result result, AppServices& services) {
    if (result == Launcher::Result::Started) return 0;
    // Goes through the virtual MessageBoxId, so a subclass that overrides it also receives the
    // launch failures.
    services.MessageBoxId(
        result == Launcher::Result::Refused ? IDS_LAUNCH_REFUSED : IDS_CANNOT_OPEN,
        mv::gui::MB_OK | mv::gui::MB_ICONSTOP);
    return 1;
}

}  // namespace

AppServices::~AppServices() = default;

AppServices& AppServices::production() {
    // Built on the first call and shared by all later callers.
    static StandardAppServices services;
    return services;
}

int StandardAppServices::MessageBoxId(unsigned id, unsigned flags) {
    return mv::gui::MessageService::current().showId(id, flags);
}

int StandardAppServices::ShellOpen(const QString& target) {
    return reportUnlessStarted(Launcher::current().openUrl(target), *this);
}

int StandardAppServices::ShellOpenFile(const QString& path) {
    return reportUnlessStarted(Launcher::current().openFile(path), *this);
}

int StandardAppServices::SendMailTo(const QString& address) {
    return reportUnlessStarted(Launcher::current().sendMailTo(address), *this);
}

}  // namespace mv::ui
