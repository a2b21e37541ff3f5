// libFuzzer target for platform/gui's launcher checks: what the user types into an address
// book's web-page and mail fields reaches Launcher::openUrl and Launcher::sendMailTo, and from
// there the opener's command line. Run by scripts/ci/fuzz.sh; by hand:
//
//   build-fuzz/fuzz/launcher_fuzz -max_total_time=60 <work corpus> fuzz/corpus/launcher_fuzz
//
// Besides the sanitizers' findings, it stops when
// - an address openUrl starts reaches the opener with a scheme outside the allowed ones (read as
//   the opener reads it: the text before the first ':'), as an option ('-'), with white space or
//   control characters, without a host where one is needed, or not allowed on a second look;
// - a mail address reaches the opener as anything but one mailto URL whose address is all there
//   is: no query (no extra header such as ?attach= or &bcc=), no fragment, and the address
//   itself when decoded.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/gui/Launcher.h"

using mv::gui::Launcher;
using mv::gui::LauncherSettings;
using mv::gui::RecordingLauncher;

namespace {

void fail(const char* what, const QString& input, const QString& arg) {
    std::fprintf(stderr, "launcher_fuzz: %s\n--- typed\n%s\n--- opener's argument\n%s\n", what,
                 qPrintable(input.left(4000)), qPrintable(arg.left(4000)));
    std::abort();
}

const QStringList kAllowed{QStringLiteral("http"), QStringLiteral("https"),
                           QStringLiteral("ftp"),  QStringLiteral("ftps"),
                           QStringLiteral("sftp"), QStringLiteral("mailto")};

// Prefixes that get mutations to the interesting places quickly.
const char* const kPrefixes[] = {"",        "http://", "HTTPS://",    "ftp://", "sftp://",
                                 "mailto:", "file:/",  "javascript:", " -",     "\t http://"};

// The one argument the opener got, or fails when it got another number.
QString onlyArgument(const RecordingLauncher& l, const QString& typed) {
    if (l.starts().size() != 1 || l.starts()[0].args.size() != 1)
        fail("the opener did not get exactly one argument", typed, QString());
    return l.starts()[0].args[0];
}

void checkUrl(RecordingLauncher& l, const QString& typed) {
    l.clear();
    const bool allowed = Launcher::isAllowedUrl(typed);
    const Launcher::Result r = l.openUrl(typed);
    if (!allowed) {
        if (r != Launcher::Result::Refused || !l.starts().isEmpty())
            fail("a refused address was opened", typed, QString());
        return;
    }
    if (r != Launcher::Result::Started) fail("an allowed address was not opened", typed, QString());
    const QString arg = onlyArgument(l, typed);
    if (arg.startsWith(u'-')) fail("the opener's argument reads as an option", typed, arg);
    for (QChar c : arg) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            fail("the opener's argument is not fully encoded", typed, arg);
    }
    const qsizetype colon = arg.indexOf(u':');
    const QString scheme = colon < 0 ? QString() : arg.left(colon).toLower();
    if (!kAllowed.contains(scheme)) fail("the opener got a scheme that is not allowed", typed, arg);
    const QUrl url(arg, QUrl::StrictMode);
    if (!url.isValid()) fail("the opener's argument is not a valid URL", typed, arg);
    if (scheme != u"mailto" && url.host().isEmpty())
        fail("a web address without a host", typed, arg);
    if (scheme == u"mailto" && (url.hasQuery() || url.hasFragment()))
        fail("an opened mail address carries a query or fragment", typed, arg);
    if (!Launcher::isAllowedUrl(arg))
        fail("the opened address is refused on a second look", typed, arg);
}

void checkMail(RecordingLauncher& l, const QString& typed) {
    l.clear();
    const Launcher::Result r = l.sendMailTo(typed);
    const QString address = typed.trimmed();
    if (address.isEmpty()) {
        if (r != Launcher::Result::Refused || !l.starts().isEmpty())
            fail("mail to an empty address", typed, QString());
        return;
    }
    if (r != Launcher::Result::Started) fail("mail to an address was not sent", typed, QString());
    const QString arg = onlyArgument(l, typed);
    if (!arg.startsWith(QLatin1String("mailto:"))) fail("not a mailto URL", typed, arg);
    // Nothing but the address, percent-encoded: no '?', '&', '#', ',' or white space survives.
    for (QChar c : arg.mid(7)) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_' || u == '~' ||
                           u == '@' || u == '%';
        if (!plain) fail("the mailto URL carries more than the address", typed, arg);
    }
    const QUrl url(arg, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"mailto" || url.hasQuery() || url.hasFragment())
        fail("the mailto URL has a query or fragment, or is not valid", typed, arg);
    // What the mail program reads back is the address (as UTF-8 carries it).
    const QString decoded = QUrl::fromPercentEncoding(arg.mid(7).toLatin1());
    if (decoded != QString::fromUtf8(address.toUtf8()))
        fail("the mailto URL does not decode to the address", typed, arg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte: UTF-8 or one character per byte (bit 0), and a prefix (the rest).
    const std::uint8_t mode = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    const QString body = (mode & 1) ? QString::fromUtf8(bytes, n) : QString::fromLatin1(bytes, n);
    const QString typed = QString::fromLatin1(kPrefixes[(mode >> 1) % std::size(kPrefixes)]) + body;

    LauncherSettings settings;
    settings.programFolders = {QStringLiteral("/fuzz/bin")};
    settings.opener = {QStringLiteral("xdg-open")};
    RecordingLauncher launcher(settings);  // every program counts as installed
    checkUrl(launcher, typed);
    checkMail(launcher, typed);
    return 0;
}
