// libFuzzer target for platform/db's Access-dialect translation (TranslateAccess): every
// statement and filter a record set runs goes through it, filters built from what the user typed
// included. Run by scripts/ci/fuzz.sh; by hand:
//
//   build-fuzz/fuzz/dialect_fuzz -max_total_time=60 <work corpus> fuzz/corpus/dialect_fuzz
//
// Besides the sanitizers' findings, it stops on a broken property of the translation:
// - a second pass changes nothing (what it writes is already SQLite's dialect);
// - a statement with neither '#' nor '*' passes unchanged (only date literals and DELETE * FROM
//   are rewritten);
// - string literals and quoted names pass unchanged: a statement put together from plain pieces
//   and well-formed literals translates as the pieces do one by one, the literals as they stand.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/db/Dialect.h"

namespace {

void fail(const char* what, const QString& input, const QString& a, const QString& b) {
    std::fprintf(stderr, "dialect_fuzz: %s\n--- input\n%s\n--- got\n%s\n--- expected\n%s\n", what,
                 qPrintable(input.left(4000)), qPrintable(a.left(4000)), qPrintable(b.left(4000)));
    std::abort();
}

// The bytes as text: Latin-1 (one character per byte), UTF-8, or UTF-16 code units as they
// come (lone surrogates included, which QRegularExpression must survive).
QString textOf(std::uint8_t how, const char* bytes, qsizetype n) {
    switch (how % 3) {
        case 0:
            return QString::fromLatin1(bytes, n);
        case 1:
            return QString::fromUtf8(bytes, n);
        default:
            return QString(reinterpret_cast<const QChar*>(bytes), n / 2);
    }
}

// Pieces separated by '\x01': even ones plain (their quote and bracket characters dropped),
// odd ones the content of a literal, quoted by its first character's choice of ' " ` [ and
// made well-formed (the closing quote doubled; no ']' in a bracketed name, which has no escape).
// Returns the statement and, in expected, what it must translate to.
QString assemble(const QString& text, bool openEnd, QString& expected) {
    const QStringList pieces = text.split(QChar(1));
    QString sql;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        QString p = pieces[k];
        if (k % 2 == 0) {
            p.remove(u'\'').remove(u'"').remove(u'`').remove(u'[');
            sql += p;
            expected += mv::db::TranslateAccess(p);
            continue;
        }
        static const char16_t opens[] = {u'\'', u'"', u'`', u'['};
        const QChar open = opens[p.isEmpty() ? 0 : p[0].unicode() % 4];
        const QChar close = open == u'[' ? QChar(u']') : open;
        if (open == u'[')
            p.remove(close);
        else
            p.replace(close, QString(2, close));
        QString literal = open + p;
        // The last piece may stay open: an unterminated literal runs to the end.
        if (!(openEnd && k == pieces.size() - 1)) literal += close;
        sql += literal;
        expected += literal;
    }
    return sql;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte: how the bytes become text (bits 0-1), whether they are taken as pieces
    // and literals (bit 2), and whether the last literal stays open (bit 3).
    const std::uint8_t mode = data[0];
    const QString text =
        textOf(mode & 3, reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    QString sql = text, expected;
    const bool pieces = mode & 4;
    if (pieces) sql = assemble(text, mode & 8, expected);

    const QString out = mv::db::TranslateAccess(sql);
    if (pieces && out != expected)
        fail("a literal or a piece translated differently", sql, out, expected);
    if (!sql.contains(u'#') && !sql.contains(u'*') && out != sql)
        fail("changed a statement with nothing to translate", sql, out, sql);
    const QString again = mv::db::TranslateAccess(out);
    if (again != out) fail("a second pass changed the translation", sql, again, out);
    return 0;
}
