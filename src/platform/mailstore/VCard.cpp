/*
 * Finds the vCards in a block of bytes and turns a card into a contact item. SplitCards gives the
 * byte range of each card; ReadCard takes the bytes of one card, joins its folded lines, parses
 * each into a property and maps the known ones to property ids. The work stays in raw bytes until
 * the transfer encoding is undone and the charset decoded, and escapes are removed only after
 * that, on text. For most fields the first value that is not empty wins.
 */
#include "platform/mailstore/VCard.h"

#include <QCoreApplication>

#include "platform/mailstore/Charset.h"

namespace mv::mailstore {

namespace {

bool startsWithNoCase(QByteArrayView line, QByteArrayView word) {
    return line.size() >= word.size() &&
           line.first(word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

QByteArrayView trimEnd(QByteArrayView line) {
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n')) line.chop(1);
    return line;
}

struct Property {
    QByteArray name;                          // upper case, group removed
    std::vector<QByteArray> types;            // TYPE values and bare parameters, upper case
    QByteArray encoding, charset, valueType;  // upper case
    QByteArray value;                         // raw bytes after the colon
};

// The first colon not inside a quoted parameter value.
qsizetype valueColon(const QByteArray& line) {
    // In X;P="a:b":c the colon between a and b is passed over and the one before c is returned. A
    // quote that is never closed hides the colons after it, which gives -1.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return i;
    }
    return -1;
}

// Only the part before the colon is searched, so a value that merely mentions the encoding does
// not count.
bool isQuotedPrintable(const QByteArray& line) {
    const qsizetype colon = valueColon(line);
    const QByteArray head = (colon < 0 ? line : line.left(colon)).toUpper();
    return head.contains("QUOTED-PRINTABLE");
}

// Logical lines: a line that begins with a blank continues the one before (the blank is the
// fold's own); a quoted-printable value continues after a soft break ("=" at the end), and
// a line without a colon after such a value is taken as its continuation, as writers that
// broke a value without the soft break expect.
std::vector<QByteArray> unfold(QByteArrayView card) {
    std::vector<QByteArray> lines;
    // True while the last logical line is quoted-printable and may still take more physical lines;
    // it stays set after a join, so a value can run over many lines.
    bool qpOpen = false;
    qsizetype at = 0;
    while (at < card.size()) {
        qsizetype nl = card.indexOf('\n', at);
        if (nl < 0) nl = card.size();
        QByteArrayView line = trimEnd(card.sliced(at, nl - at));
        at = nl + 1;
        // Tested before the quoted-printable rule, and it applies to properties of either kind.
        if (!lines.empty() && !line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
            lines.back().append(line.sliced(1));
            continue;
        }
        if (!lines.empty() && qpOpen) {
            QByteArray& last = lines.back();
            const bool soft = last.endsWith('=');
            // After a soft break the next line is joined even if it has a colon: "ab=" and "c:d"
            // become "abc:d". Without one, a colon marks the line as a new property.
            if (soft || (!line.isEmpty() && !line.contains(':'))) {
                if (soft) last.chop(1);
                last.append(line);
                continue;
            }
        }
        // An empty line closes the value, so a later line without a colon is not glued to it.
        if (line.trimmed().isEmpty()) {
            qpOpen = false;
            continue;
        }
        lines.emplace_back(line.toByteArray());
        qpOpen = isQuotedPrintable(lines.back());
    }
    return lines;
}

// A line without a colon gives a Property with an empty name, which ReadCard skips.
Property parseLine(const QByteArray& line) {
    Property p;
    const qsizetype colon = valueColon(line);
    if (colon < 0) return p;
    p.value = line.mid(colon + 1);
    const QByteArray head = line.left(colon);
    // Parameters split at semicolons outside quotes.
    std::vector<QByteArray> parts;
    QByteArray cur;
    bool quoted = false;
    for (char c : head) {
        // The quotes stay in the part and come off later, when the parameter's value is read.
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    parts.push_back(cur);
    QByteArray name = parts[0].trimmed().toUpper();
    // A group prefix ends at the last dot: "item1.TEL" becomes "TEL".
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
    p.name = name;
    for (size_t i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        // Parameters without a key, as in TEL;HOME;FAX, are either a known encoding or taken as a
        // type.
        if (eq < 0) {
            const QByteArray bare = param.toUpper();
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT")
                p.encoding = bare;
            else
                p.types.push_back(bare);
            continue;
        }
        const QByteArray key = param.left(eq).trimmed().toUpper();
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        if (key == "ENCODING") {
            p.encoding = value.toUpper();
        } else if (key == "CHARSET") {
            p.charset = value;
        } else if (key == "VALUE") {
            p.valueType = value.toUpper();
        } else if (key == "TYPE") {
            // The outer quotes are already gone, so TYPE="work,fax" gives the two types WORK and
            // FAX.
            for (const QByteArray& t : value.split(',')) p.types.push_back(t.trimmed().toUpper());
        }
    }
    return p;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // "=41" becomes 4 * 16 + 1 = 65, the letter A. An equals sign without two hex digits after
        // it is kept as it stands, so damaged input loses no text.
        if (c == '=' && i + 2 < in.size()) {
            const int hi = hexValue(in[i + 1]);
            const int lo = hexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        if (c == '=' && i == in.size() - 1) break;  // a soft break at the very end
        out.append(c);
    }
    return out;
}

// The value as text: quoted-printable first, then the charset.
QString valueText(const Property& p) {
    QByteArray bytes = p.value;
    if (p.encoding == "QUOTED-PRINTABLE") bytes = decodeQuotedPrintable(bytes);
    return DecodeCharset(bytes, p.charset);
}

// Splits at unescaped semicolons (structured values) and removes the escapes.
QStringList components(const QString& text) {
    // Splitting and unescaping share one pass, because once the escapes are gone an escaped
    // semicolon looks like a separator. The text a\;b;c gives "a;b" and "c". Empty parts keep
    // their place, and empty text gives one empty part, so the list is never empty.
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            if (n == u'n' || n == u'N')
                cur.append(u'\n');
            else
                cur.append(n);
        } else if (c == u';') {
            out.append(cur);
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    out.append(cur);
    return out;
}

// For values that are a single text: the same escapes as in components, but a bare semicolon stays
// in the text.
QString unescaped(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            out.append(n == u'n' || n == u'N' ? QChar(u'\n') : n);
        } else {
            out.append(c);
        }
    }
    return out;
}

// The comparison is exact and the stored types are upper case, so type must be given in upper
// case.
bool hasType(const Property& p, const char* type) {
    for (const QByteArray& t : p.types)
        if (t == type) return true;
    return false;
}

QString joinNonEmpty(const QStringList& parts, const QString& sep) {
    QStringList kept;
    for (const QString& s : parts)
        if (!s.trimmed().isEmpty()) kept.append(s.trimmed());
    return kept.join(sep);
}

// An empty value does not take the slot, so a later property can still fill it.
void setOnce(Item& item, int id, const QString& value) {
    if (!item.text.contains(id) && !value.isEmpty()) item.text.insert(id, value);
}

QString tr(const char* text) { return QCoreApplication::translate("mv::mailstore", text); }

}  // namespace

// Spans are offsets into data, and bytes outside a card are left out. The last value of a span is
// true when the card had no END line of its own: it then runs to the next BEGIN or to the end of
// the data. An END without an open card is ignored.
std::vector<CardSpan> SplitCards(QByteArrayView data) {
    std::vector<CardSpan> spans;
    qsizetype at = 0;
    qsizetype open = -1;
    while (at < data.size()) {
        qsizetype nl = data.indexOf('\n', at);
        if (nl < 0) nl = data.size();
        const QByteArrayView line = trimEnd(data.sliced(at, nl - at)).trimmed();
        if (startsWithNoCase(line, "BEGIN:VCARD")) {
            if (open >= 0) spans.push_back({open, at, true});
            open = at;
        } else if (startsWithNoCase(line, "END:VCARD") && open >= 0) {
            // The span takes in the line break after END. When the data stops right there, nl + 1
            // would be one past the size: for 21 bytes without a final break it is 22, and qMin
            // brings it back to 21.
            spans.push_back({open, qMin(nl + 1, data.size()), false});
            open = -1;
        }
        at = nl + 1;
    }
    if (open >= 0) spans.push_back({open, data.size(), true});
    return spans;
}

// Properties may come in any order, so the name parts, the formatted name and the notes are
// collected in the loop and settled after it.
Item ReadCard(QByteArrayView card) {
    Item item;
    item.kind = ItemKind::Contact;
    QString formatted;
    QStringList name;
    bool firstTel = true;
    QStringList notes;
    for (const QByteArray& line : unfold(card)) {
        const Property p = parseLine(line);
        if (p.name.isEmpty() || p.name == "BEGIN" || p.name == "END" || p.name == "VERSION")
            continue;
        if (p.encoding == "B" || p.encoding == "BASE64") continue;  // photos, sounds, keys
        const QString text = valueText(p);
        if (p.name == "FN") {
            if (formatted.isEmpty()) formatted = unescaped(text).trimmed();
        } else if (p.name == "N") {
            // The first N line wins even when it is empty, since components returns at least one
            // part.
            if (name.isEmpty()) name = components(text);
        } else if (p.name == "ORG") {
            // Only the first part, the organisation itself, is kept; the units after it are
            // dropped.
            setOnce(item, prop::CompanyName, components(text).value(0).trimmed());
        } else if (p.name == "TITLE") {
            setOnce(item, prop::JobTitle, unescaped(text).trimmed());
        } else if (p.name == "EMAIL") {
            setOnce(item, prop::Email1Address, unescaped(text).trimmed());
        } else if (p.name == "URL") {
            setOnce(item, prop::BusinessHomePage, unescaped(text).trimmed());
        } else if (p.name == "NOTE") {
            notes.append(unescaped(text));
        } else if (p.name == "TEL") {
            QString number = unescaped(text).trimmed();
            // A number may be written as a URI; the four characters of "tel:" are cut off.
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            // The first number is stored twice, as the primary one and under its own type below.
            // If it is empty, no later number becomes the primary one.
            if (firstTel) setOnce(item, prop::PrimaryTelephoneNumber, number);
            firstTel = false;
            const bool fax = hasType(p, "FAX");
            const bool home = hasType(p, "HOME");
            const bool work = hasType(p, "WORK");
            // The order decides when a number has several types: pager and car come before fax,
            // and fax before the plain home and work numbers. TEL;WORK;FAX is thus a business fax
            // and not the company's main number.
            if (hasType(p, "PAGER"))
                setOnce(item, prop::PagerNumber, number);
            else if (hasType(p, "CAR"))
                setOnce(item, prop::CarTelephoneNumber, number);
            else if (fax && home)
                setOnce(item, prop::HomeFaxNumber, number);
            else if (fax && work)
                setOnce(item, prop::BusinessFaxNumber, number);
            else if (fax)
                setOnce(item, prop::OtherFaxNumber, number);
            else if (home)
                setOnce(item, prop::HomeTelephoneNumber, number);
            else if (work)
                setOnce(item, prop::CompanyMainTelephoneNumber, number);
            else
                setOnce(item, prop::OtherTelephoneNumber, number);
        } else if (p.name == "ADR") {
            // post office box; extended; street; locality; region; postal code; country
            const QStringList a = components(text);
            // Parts that the value lacks read as empty and drop out of the joins. For ";;1 Main
            // St;Town;;12345;Land" the street is "1 Main St", the place "Town, 12345", and the
            // whole is those two on separate lines; the country is stored apart.
            const QString street = joinNonEmpty({a.value(0), a.value(1), a.value(2)}, "\n");
            const QString place = joinNonEmpty(
                {a.value(3), joinNonEmpty({a.value(4), a.value(5)}, QStringLiteral(" "))},
                QStringLiteral(", "));
            const QString whole = joinNonEmpty({street, place}, QStringLiteral("\n"));
            const QString country = a.value(6).trimmed();
            // An address marked both WORK and HOME counts as a business address only.
            if (hasType(p, "WORK")) {
                // A second address of the same kind is skipped whole, so its country or postal
                // code cannot end up beside the first one's street. The first takes the slot even
                // when its text is empty.
                if (item.text.contains(prop::BusinessAddress)) continue;
                item.text.insert(prop::BusinessAddress, whole);
                setOnce(item, prop::BusinessAddressCountry, country);
                setOnce(item, prop::BusinessAddressPostalCode, a.value(5).trimmed());
            } else if (hasType(p, "HOME")) {
                if (item.text.contains(prop::HomeAddress)) continue;
                item.text.insert(prop::HomeAddress, whole);
                setOnce(item, prop::HomeAddressCity, a.value(3).trimmed());
                setOnce(item, prop::HomeAddressCountry, country);
            } else {
                if (item.text.contains(prop::MailingAddress)) continue;
                item.text.insert(prop::MailingAddress, whole);
                setOnce(item, prop::MailingAddressCountry, country);
            }
        }
    }
    // N: family; given; additional; prefixes; suffixes.
    setOnce(item, prop::FirstName, name.value(1).trimmed());
    setOnce(item, prop::MiddleName, name.value(2).trimmed());
    // Without FN the name is put together in reading order: "Doe;Jane;;Dr.;" gives "Dr. Jane Doe".
    if (formatted.isEmpty())
        formatted = joinNonEmpty(
            {name.value(3), name.value(1), name.value(2), name.value(0), name.value(4)},
            QStringLiteral(" "));
    setOnce(item, prop::FullName, formatted);
    // Unlike the other fields, repeated NOTE lines are all kept, one below the other.
    if (!notes.isEmpty()) item.text.insert(prop::Body, notes.join(QLatin1Char('\n')));
    // A card with only a company is a valid contact and gets no note.
    if (formatted.isEmpty() && !item.text.contains(prop::CompanyName))
        item.note = tr("This card has no name.");
    return item;
}

}  // namespace mv::mailstore
