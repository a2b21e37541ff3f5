/*
 * Rewrites Access statements for SQLite in one pass from left to right, without parsing the SQL.
 * Quoted parts are copied whole, so nothing inside them is taken for a date or a DELETE. Outside
 * them, a '#' or a 'D' starts an attempt to match, and when it fails the character is copied and
 * the scan goes on.
 */
#include "platform/db/Dialect.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace mv::db {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Matches "DELETE" ws "*" ws "FROM" at position i (case-insensitive); returns the length.
int matchDeleteStar(const QString& s, int i) {
    static const QRegularExpression re(QStringLiteral("\\GDELETE\\s*\\*\\s*FROM\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    // The pattern does not look back, so the end of a longer word such as "xDELETE" is ruled out
    // here.
    if (i > 0 && isWordChar(s[i - 1])) return 0;
    auto m = re.match(s, i, QRegularExpression::NormalMatch,
                      QRegularExpression::AnchorAtOffsetMatchOption);
    return m.hasMatch() ? int(m.capturedLength()) : 0;
}

// Parses an Access date literal body "m/d/y" or "m/d/y h:m[:s]" (optionally AM/PM).
QString dateLiteral(const QString& body) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/"
                       "(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(body);
    if (!m.hasMatch()) return {};
    int month = m.captured(1).toInt(), day = m.captured(2).toInt(), year = m.captured(3).toInt();
    // Decided by the digits written: "29" gives 2029, "30" gives 1930, while "0029" stays the year
    // 29.
    if (m.captured(3).size() <= 2) year += (year < 30) ? 2000 : 1900;
    QDate d(year, month, day);
    if (!d.isValid()) return {};
    int h = 0, mi = 0, se = 0;
    if (!m.captured(4).isEmpty()) {
        h = m.captured(4).toInt();
        mi = m.captured(5).toInt();
        se = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
        const QString ampm = m.captured(7).toUpper();
        // 1:05 PM becomes 13:05 and 12:05 PM stays; 12:05 AM becomes 00:05.
        if (ampm == u"PM" && h < 12) h += 12;
        if (ampm == u"AM" && h == 12) h = 0;
    }
    QTime t(h, mi, se);
    if (!t.isValid()) return {};
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           t.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\'');
}

}  // namespace

QString TranslateAccess(const QString& s) {
    QString out;
    out.reserve(s.size() + 16);
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            // Copy a quoted literal or name as it stands; doubled quotes stay inside.
            const QChar close = (c == u'[') ? QChar(u']') : c;
            int j = i + 1;
            while (j < n) {
                if (s[j] == close) {
                    // In 'it''s' the pair is stepped over and the last quote ends the literal. A
                    // bracketed name ends at its first ']'.
                    if (close != u']' && j + 1 < n && s[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing character the rest of the text is copied unchanged.
            const int end = (j < n) ? j + 1 : n;
            out += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'#') {
            const int close = int(s.indexOf(u'#', i + 1));
            if (close > i) {
                const QString lit = dateLiteral(s.mid(i + 1, close - i - 1));
                if (!lit.isEmpty()) {
                    out += lit;
                    i = close + 1;
                    continue;
                }
            }
            // Only this '#' is passed over, so the next one can still open a date: in "a#b
            // #3/4/25#" the first pair holds no date, the second becomes '2025-03-04 00:00:00'.
            out += c;
            ++i;
            continue;
        }
        if (c == u'D' || c == u'd') {
            const int len = matchDeleteStar(s, i);
            if (len > 0) {
                out += QStringLiteral("DELETE FROM");
                i += len;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace mv::db
