#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/core/Seam.h"

namespace mv::gui {

class Profile;

// Where programs are looked for and which ones serve as calculator, word processor and opener.
struct LauncherSettings {
    QStringList programFolders{QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
    // Each a program and its leading arguments; the first one found in the folders is used.
    QList<QStringList> calculators{{QStringLiteral("gnome-calculator")},
                                   {QStringLiteral("galculator")},
                                   {QStringLiteral("kcalc")},
                                   {QStringLiteral("xcalc")}};
    QList<QStringList> wordProcessors{{QStringLiteral("libreoffice"), QStringLiteral("--writer")},
                                      {QStringLiteral("abiword")},
                                      {QStringLiteral("xdg-open")}};
    QStringList opener{QStringLiteral("xdg-open")};

    // Section "Launcher": "ProgramFolders" (separated by ':'), "Calculator", "WordProcessor"
    // and "Opener" (a program with its arguments). A value that is set replaces the defaults.
    static LauncherSettings fromProfile(const Profile& profile);
};

// Starts programs without waiting, always with an argument list and never through a shell.
class Launcher : public mv::core::Seam<Launcher> {
public:
    enum class Result {
        Started,
        Refused,  // the target is not one the program opens
        Failed,   // no program could be started
    };

    explicit Launcher(LauncherSettings settings = {});
    virtual ~Launcher();

    const LauncherSettings& settings() const { return m_settings; }
    void setSettings(LauncherSettings s) { m_settings = std::move(s); }

    // A web, FTP or mail address (http, https, ftp, ftps, sftp, mailto); anything else,
    // file: included, is refused.
    Result openUrl(const QString& target);
    // A file the program itself names (the help document).
    Result openFile(const QString& path);
    // The mail form for an address, as a mailto URL with the address percent-encoded.
    Result sendMailTo(const QString& address);
    Result startCalculator();
    Result startWordProcessor(const QString& document);

    // The first folder holding an executable of that name; empty when none does.
    // A name with a '/' is taken as it stands.
    QString findProgram(const QString& name) const;

    static bool isAllowedUrl(const QString& target);
    static QString mailtoUrl(const QString& address);

    // A ProcessLauncher with the profile's settings; current() and setCurrent() come from the
    // seam.
    static Launcher& production();

protected:
    // Starts program (a full path) detached with args; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& args) = 0;
    // Whether path is a program that can be started. The test launcher overrides it.
    virtual bool isExecutable(const QString& path) const;

private:
    Result startFirst(const QList<QStringList>& candidates, const QStringList& extraArgs);

    LauncherSettings m_settings;
};

class ProcessLauncher : public Launcher {
public:
    using Launcher::Launcher;

protected:
    bool startDetached(const QString& program, const QStringList& args) override;
};

// Records every start; the programs it "has" and whether starts succeed are set by the test.
class RecordingLauncher : public Launcher {
public:
    struct Start {
        QString program;
        QStringList args;
    };

    using Launcher::Launcher;

    // Full paths that count as installed; empty means every path does.
    void setInstalled(const QStringList& paths) { m_installed = paths; }
    void setStartsSucceed(bool ok) { m_succeed = ok; }
    const QList<Start>& starts() const { return m_starts; }
    void clear() { m_starts.clear(); }

protected:
    bool startDetached(const QString& program, const QStringList& args) override;
    bool isExecutable(const QString& path) const override;

private:
    QStringList m_installed;
    bool m_succeed = true;
    QList<Start> m_starts;
};

using LauncherScope = mv::core::SeamScope<Launcher>;

}  // namespace mv::gui
