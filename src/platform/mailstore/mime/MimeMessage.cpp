// The mail reader module: the one part of the program that uses GMime, loaded when the first
// message is read (MailReader.cpp).
#include <QCoreApplication>
#include <QRegularExpression>

#include "platform/mailstore/MimeModule.h"
// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
#include <mutex>

#include "platform/mailstore/Charset.h"

namespace mv::mailstore {

namespace {

// Runs its setup once per process, even when several threads read their first message together.
// The charset fallback goes into GMime's default options, which are the ones readMessage gets by
// passing null options to the parser.
void initGMime() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        // Raw 8-bit headers: UTF-8 when they are, else the usual Western charset.
        static const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
        // The list ends in a null pointer, and its order matters: UTF-8 comes first because stray
        // Western bytes seldom form valid UTF-8, while windows-1252 would accept nearly all input.
        g_mime_parser_options_set_fallback_charsets(g_mime_parser_options_get_default(), fallback);
    });
}

QString tr(const char* text) { return QCoreApplication::translate("mv::mailstore", text); }

// GMime's getters return null for a missing header or name, so a null pointer becomes a null
// QString here and callers need only test isEmpty().
QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Display names (else addresses) of a list, joined as the mail program joins recipients.
QString names(InternetAddressList* list, bool firstOnly) {
    if (!list) return {};
    QStringList out;
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        QString name = fromUtf8(internet_address_get_name(a)).trimmed();
        // Only a mailbox has a single address to fall back on; a group without a name goes on to
        // the next step.
        if (name.isEmpty() && INTERNET_ADDRESS_IS_MAILBOX(a))
            name = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
        // Last resort: the entry written out as header text. That string belongs to the caller,
        // hence the g_free.
        if (name.isEmpty()) {
            char* s = internet_address_to_string(a, nullptr, FALSE);
            name = fromUtf8(s);
            g_free(s);
        }
        if (!name.isEmpty()) out.append(name);
        // Tests out rather than i, so blank entries at the front are passed over until one yields
        // a name.
        if (firstOnly && !out.isEmpty()) break;
    }
    return out.join(QStringLiteral("; "));
}

// Goes by the disposition alone, so a text part marked inline, or with no disposition at all, can
// still be the body.
bool isAttachment(GMimeObject* part) {
    if (GMIME_IS_PART(part) && g_mime_part_is_attachment(GMIME_PART(part))) return true;
    const char* disposition = g_mime_object_get_disposition(part);
    return disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
}

// The text of a text part, decoded. Without a charset, UTF-8 when valid, else Windows-1252.
QString partText(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    GMimeStream* mem = g_mime_stream_mem_new();
    // Writing the wrapper out undoes the transfer encoding (base64, quoted-printable), so raw
    // holds the text's bytes, still in the part's own charset.
    g_mime_data_wrapper_write_to_stream(content, mem);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    // This constructor makes a deep copy, which is needed because the byte array belongs to mem
    // and goes away with the unref below.
    const QByteArray raw(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
    g_object_unref(mem);
    const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    return DecodeCharset(raw, charset ? QByteArray(charset) : QByteArray());
}

// Borrowed pointers into the message's part tree, valid only until readMessage releases the
// message. A plain part ends the search; html keeps the first HTML part in case no plain one turns
// up.
struct BodySearch {
    GMimePart* plain = nullptr;
    GMimePart* html = nullptr;
};

// Walks the part tree depth first, in message order. For an HTML part followed by a plain one,
// html is set first, the walk goes on, then plain is set and stops it; readMessage then uses the
// plain part.
void findBody(GMimeObject* object, BodySearch& found) {
    if (found.plain) return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multi = GMIME_MULTIPART(object);
        const int n = g_mime_multipart_get_count(multi);
        for (int i = 0; i < n && !found.plain; ++i)
            findBody(g_mime_multipart_get_part(multi, i), found);
        return;
    }
    // A forwarded message inside is an attachment of this one, not its text.
    if (GMIME_IS_MESSAGE_PART(object) || !GMIME_IS_PART(object) || isAttachment(object)) return;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    const char* media = type ? g_mime_content_type_get_media_type(type) : nullptr;
    // A bare "Content-Type: text" (no subtype) is text too, though GMime does not read it so.
    const char* header = g_mime_object_get_header(object, "Content-Type");
    while (header && g_ascii_isspace(*header)) ++header;
    // Compares four letters only, so "text/html" passes here as well as "text"; the subtype test
    // below still tells HTML from the rest.
    const bool bareText = header && g_ascii_strncasecmp(header, "text", 4) == 0;
    if (!bareText && (!media || g_ascii_strcasecmp(media, "text") != 0)) return;
    const char* sub = g_mime_content_type_get_media_subtype(type);
    // Any text but HTML reads as plain text (a bare "text" type among them).
    if (!sub || g_ascii_strcasecmp(sub, "html") != 0)
        found.plain = GMIME_PART(object);
    else if (!found.html)
        found.html = GMIME_PART(object);
}

// Numeric references are decoded in one pass that copies the text between matches, then the named
// ones are replaced. For example "A&#x42;&lt;" becomes "AB&lt;" and then "AB<".
QString decodeEntities(QString text) {
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
    QString out;
    qsizetype last = 0;
    auto it = numeric.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        bool ok = false;
        // The optional x picks the base: "&#x41;" and "&#65;" both give 65, "A". Hex digits
        // without the x, as in "&#1F;", fail the base 10 conversion.
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        if (ok && code > 0 && code < 0x110000)
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        // Moves past the match even when its code was rejected, so a reference to zero or beyond
        // Unicode's range vanishes from the output.
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // Must stay the last replacement: "&amp;lt;" has to end as the literal "&lt;", and decoding
    // the ampersand earlier would turn it into "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

// HTML as the plain text a reader sees: no head, styles or scripts, breaks for line and block
// ends, no tags, entities decoded.
QString htmlToText(QString html) {
    // The backreference makes the closing tag match the opening one, and \b keeps "<header>" from
    // being taken for "<head>".
    static const QRegularExpression hidden(
        QStringLiteral("<(head|style|script)\\b.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression breaks(QStringLiteral("<(br|/p|/div|/tr|/h[1-6]|/li)\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spaces(QStringLiteral("[ \\t\\r\\n]+"));
    // Comments go first; otherwise a "<style>" inside one could pair with a later "</style>" and
    // take the visible text between them along.
    html.remove(comment);
    html.remove(hidden);
    // Line ends in the source are only white space in HTML, so they are flattened before the
    // breaks put in the real ones. "<p>Hi</p>\n<p>Bye</p>" becomes "<p>Hi</p> <p>Bye</p>", then
    // "Hi" and "Bye" on two lines.
    html.replace(spaces, QStringLiteral(" "));
    html.replace(breaks, QStringLiteral("\n"));
    html.remove(tags);
    // Entities are decoded only after the tags are gone, so an escaped "&lt;b&gt;" survives as the
    // visible text "<b>".
    QStringList lines = decodeEntities(html).split(u'\n');
    for (QString& l : lines) l = l.trimmed();
    return lines.join(u'\n').trimmed();
}

// bytes: the message, or only its header block when headersOnly.
void readMessage(const QByteArray& bytes, bool headersOnly, Item& item) {
    initGMime();
    item.kind = ItemKind::Mail;
    GMimeStream* stream =
        g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
    GMimeMessage* msg = g_mime_parser_construct_message(parser, nullptr);
    // Drops the local references only; the message holds what it still needs of the stream.
    g_object_unref(parser);
    g_object_unref(stream);
    if (!msg) {
        item.note = tr("This file is not a mail message that could be read.");
        return;
    }
    // These three keys are inserted even when the header is missing, with an empty text.
    item.text.insert(prop::Subject, fromUtf8(g_mime_message_get_subject(msg)).trimmed());
    item.text.insert(prop::SenderName, names(g_mime_message_get_from(msg), true));
    item.text.insert(prop::To, names(g_mime_message_get_to(msg), false));
    if (GDateTime* date = g_mime_message_get_date(msg))
        item.receivedTime = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)).toLocalTime();
    // All four must be missing before the note is set, and reading still goes on to the body.
    if (item.get(prop::Subject).isEmpty() && item.get(prop::SenderName).isEmpty() &&
        item.get(prop::To).isEmpty() && !item.receivedTime.isValid())
        item.note =
            tr("This file does not look like a mail message: it has no subject, sender, "
               "recipient or date.");
    // A headers-only read leaves Body untouched, while a full read inserts it even when no text
    // part was found.
    if (!headersOnly) {
        BodySearch found;
        if (GMimeObject* body = g_mime_message_get_mime_part(msg)) findBody(body, found);
        if (found.plain)
            item.text.insert(prop::Body, partText(found.plain));
        else if (found.html)
            item.text.insert(prop::Body, htmlToText(partText(found.html)));
        else
            item.text.insert(prop::Body, QString());
    }
    // Comes last because the parts in found, and the strings GMime returned, belong to the
    // message.
    g_object_unref(msg);
}

}  // namespace

}  // namespace mv::mailstore

// C linkage keeps the exported name unmangled, so it can be looked up by that name at run time.
// The parameters are still C++ types, so caller and module must agree on Qt and on the layout of
// Item.
extern "C" Q_DECL_EXPORT void mv_mailstore_read_message(const QByteArray& bytes, bool headersOnly,
                                                        mv::mailstore::Item& item) {
    mv::mailstore::readMessage(bytes, headersOnly, item);
}
