/*
 * Opens addresses and files and starts helper programs as detached processes. Each public request
 * first checks its target, then hands a list of candidate commands to startFirst(), which finds
 * each program in the configured folders and stops at the first one that starts. The two virtual
 * methods, isExecutable() and startDetached(), are the only contact with the system, so
 * RecordingLauncher replaces just these and the rest of the logic runs unchanged in tests.
 */
#include "platform/gui/Launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/gui/Profile.h"

namespace mv::gui {

namespace {
const QStringList kAllowedSchemes{QStringLiteral("http"), QStringLiteral("https"),
                                  QStringLiteral("ftp"),  QStringLiteral("ftps"),
                                  QStringLiteral("sftp"), QStringLiteral("mailto")};

// Splits at spaces but keeps double-quoted parts together: "/opt/my tools/calc" -x, with the
// quotes, gives two items. No shell expansion takes place.
QStringList commandOf(const QString& text) { return QProcess::splitCommand(text); }
}  // namespace

LauncherSettings LauncherSettings::fromProfile(const Profile& profile) {
    LauncherSettings s;
    const QString section = QStringLiteral("Launcher");
    const QString folders = profile.GetProfileString(section, QStringLiteral("ProgramFolders"));
    // Empty parts are dropped, so "/opt/bin::/usr/bin" gives two folders. A blank value keeps the
    // default folders.
    if (!folders.trimmed().isEmpty()) s.programFolders = folders.split(u':', Qt::SkipEmptyParts);
    const QStringList calc =
        commandOf(profile.GetProfileString(section, QStringLiteral("Calculator")));
    // The configured command becomes the sole candidate; the default programs are no longer tried
    // after it.
    if (!calc.isEmpty()) s.calculators = {calc};
    const QStringList word =
        commandOf(profile.GetProfileString(section, QStringLiteral("WordProcessor")));
    if (!word.isEmpty()) s.wordProcessors = {word};
    const QStringList opener =
        commandOf(profile.GetProfileString(section, QStringLiteral("Opener")));
    if (!opener.isEmpty()) s.opener = opener;
    return s;
}

Launcher::Launcher(LauncherSettings settings) : m_settings(std::move(settings)) {}

Launcher::~Launcher() = default;

bool Launcher::isExecutable(const QString& path) const {
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

QString Launcher::findProgram(const QString& name) const {
    if (name.isEmpty()) return {};
    // A name with a slash skips the folder search, but the file must still be executable.
    if (name.contains(u'/')) return isExecutable(name) ? name : QString();
    for (const QString& folder : m_settings.programFolders) {
        const QString path = QDir(folder).filePath(name);
        if (isExecutable(path)) return path;
    }
    return {};
}

Launcher::Result Launcher::startFirst(const QList<QStringList>& candidates,
                                      const QStringList& extraArgs) {
    // The first candidate that can be started wins; like the original's second folder, a
    // program that is there but will not start lets the next one try.
    for (const QStringList& c : candidates) {
        if (c.isEmpty()) continue;
        const QString program = findProgram(c.first());
        if (program.isEmpty()) continue;
        // The candidate's own arguments come first: {"libreoffice", "--writer"} with a document
        // runs the program with "--writer" and then the document's path.
        if (startDetached(program, c.mid(1) + extraArgs)) return Result::Started;
    }
    return Result::Failed;
}

bool Launcher::isAllowedUrl(const QString& target) {
    const QString t = target.trimmed();
    // A leading '-' could be read by the opener as an option instead of an address.
    if (t.isEmpty() || t.startsWith(u'-')) return false;
    const QUrl url(t, QUrl::TolerantMode);
    if (!url.isValid()) return false;
    // Text without a scheme, such as a bare host name, has an empty scheme here and is refused.
    if (!kAllowedSchemes.contains(url.scheme().toLower())) return false;
    // A mail address carries no query: "?attach=" or "?body=" from stored data would reach
    // the mail program as more than an address.
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        return !url.hasQuery() && !url.hasFragment() && !t.contains(u'?');
    // A web or FTP address needs a host; "http:foo" opens nothing sensible.
    return !url.host().isEmpty();
}

QString Launcher::mailtoUrl(const QString& address) {
    // '@' stays readable while the other reserved characters are encoded: "a?b@c" becomes
    // "a%3Fb@c", so nothing in an address can begin a query.
    return QStringLiteral("mailto:") +
           QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@"));
}

Launcher::Result Launcher::openUrl(const QString& target) {
    if (!isAllowedUrl(target)) return Result::Refused;
    const QUrl url(target.trimmed(), QUrl::TolerantMode);
    // Fully encoded, the address is one plain ASCII argument, with spaces and accented letters as
    // percent codes.
    return startFirst({m_settings.opener}, {url.toString(QUrl::FullyEncoded)});
}

Launcher::Result Launcher::openFile(const QString& path) {
    if (path.isEmpty()) return Result::Refused;
    // An absolute path never reads as an option of the opener.
    return startFirst({m_settings.opener}, {QFileInfo(path).absoluteFilePath()});
}

Launcher::Result Launcher::sendMailTo(const QString& address) {
    if (address.trimmed().isEmpty()) return Result::Refused;
    return startFirst({m_settings.opener}, {mailtoUrl(address)});
}

Launcher::Result Launcher::startCalculator() { return startFirst(m_settings.calculators, {}); }

Launcher::Result Launcher::startWordProcessor(const QString& document) {
    QStringList args;
    if (!document.isEmpty()) args.append(QFileInfo(document).absoluteFilePath());
    return startFirst(m_settings.wordProcessors, args);
}

Launcher& Launcher::production() {
    // The profile is read once, at the first call; later changes to it need setSettings() to take
    // effect here.
    static ProcessLauncher launcher(LauncherSettings::fromProfile(Profile::current()));
    return launcher;
}

bool ProcessLauncher::startDetached(const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
}

bool RecordingLauncher::startDetached(const QString& program, const QStringList& args) {
    // Recorded even when the start is to fail. startFirst() then goes on, so one request can leave
    // several records: with default settings and every path installed, startWordProcessor() leaves
    // three.
    m_starts.append({program, args});
    return m_succeed;
}

bool RecordingLauncher::isExecutable(const QString& path) const {
    // With no list set every path exists, so findProgram() answers with the first configured
    // folder.
    return m_installed.isEmpty() || m_installed.contains(path);
}

}  // namespace mv::gui
