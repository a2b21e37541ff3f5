#pragma once

#include <QString>

#include "platform/core/Seam.h"

namespace mv::ui {

// What every module asks of the application: a message box by string id, and handing a web
// or FTP address, a file or a mail address on to the desktop. The application object
// implements it and installs itself; the views call AppServices::current().
class AppServices : public mv::core::Seam<AppServices> {
public:
    virtual ~AppServices();

    // The bundle's string with that id in a message box with those flags; the button pressed.
    virtual int MessageBoxId(unsigned id, unsigned flags) = 0;
    // 0 when the web or FTP address was handed on, 1 when it was not (reported with 51460).
    virtual int ShellOpen(const QString& target) = 0;
    // The same for a file the program itself names (the help document).
    virtual int ShellOpenFile(const QString& path) = 0;
    // The mail form for an address; 0 or 1 as ShellOpen.
    virtual int SendMailTo(const QString& address) = 0;

    // StandardAppServices, for code that runs without an application object.
    static AppServices& production();
};

// The services on the message and launcher seams.
class StandardAppServices : public AppServices {
public:
    int MessageBoxId(unsigned id, unsigned flags) override;
    int ShellOpen(const QString& target) override;
    int ShellOpenFile(const QString& path) override;
    int SendMailTo(const QString& address) override;
};

}  // namespace mv::ui
