/*
 * Shows one table as a movable current row whose columns are copied into variables bound by the
 * caller. An ordered list of rowids, the keyset, is read first; the Move methods change the
 * position in it, and settle loads the row there from a batch cache, refilled when needed. Edit or
 * AddNew must come before Update, which writes the bound variables to the table. Deleted rows stay
 * in the keyset and are only marked, so a row index and a keyset position can differ. The caches
 * carry the connection's change counter and are read again once it moves.
 */
#include "platform/db/RecordSet.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/db/Dialect.h"

namespace mv::db {

namespace {

// Rows per read statement. The IN list has this many placeholders, and spare ones are bound to
// null, which matches no row, so one prepared statement serves shorter batches too.
constexpr int kBatch = 64;
constexpr qint64 kBatchBytes = 8 * 1024 * 1024;
constexpr qint64 kKeysetCacheBytes = 16 * 1024 * 1024;

// 'YYYY-MM-DD HH:MM:SS' (or just the date) without going through the slow generic parser.
QDateTime parseStoredDateTime(const char* p, int n) {
    auto num = [p](int at, int len) {
        int v = 0;
        for (int i = 0; i < len; ++i) {
            const char c = p[at + i];
            if (c < '0' || c > '9') return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    // The length is tested first, so p[4] and p[7] are not touched in a shorter text. Whatever is
    // not laid out as a date goes to Qt's parser, and comes back invalid if that fails too.
    if (n < 10 || p[4] != '-' || p[7] != '-') {
        return QDateTime::fromString(QString::fromUtf8(p, n), QString::fromLatin1(kDateTimeFormat));
    }
    const QDate d(num(0, 4), num(5, 2), num(8, 2));
    QTime t(0, 0, 0);
    // With 10 to 18 characters the clock part is not read and the time stays midnight. The
    // characters at 10, 13 and 16 are not looked at, so a T between date and time is read like a
    // space.
    if (n >= 19) t = QTime(num(11, 2), num(14, 2), num(17, 2));
    if (!d.isValid() || !t.isValid()) return {};
    return QDateTime(d, t);
}

QString stripBrackets(QString s) {
    s = s.trimmed();
    if (s.size() >= 2 &&
        ((s.front() == u'[' && s.back() == u']') || (s.front() == u'`' && s.back() == u'`')))
        s = s.mid(1, s.size() - 2);
    return s;
}

// The table of a plain "SELECT * FROM table" in ASCII, as selectTable() below reads it; null
// when the text is anything else. The first record set opened would otherwise compile the
// pattern on the user-interface thread at start-up.
std::optional<QStringView> plainSelectTable(QStringView sql) {
    auto space = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    auto word = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    };
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto skipSpace = [&] {
        const qsizetype from = i;
        while (i < n && space(sql[i])) ++i;
        return i > from;
    };
    auto keyword = [&](QLatin1String k) {
        if (n - i < k.size() || sql.mid(i, k.size()).compare(k, Qt::CaseInsensitive) != 0)
            return false;
        i += k.size();
        return true;
    };
    skipSpace();
    if (!keyword(QLatin1String("SELECT")) || !skipSpace() || i >= n || sql[i] != u'*')
        return std::nullopt;
    ++i;
    if (!skipSpace() || !keyword(QLatin1String("FROM")) || !skipSpace() || i >= n)
        return std::nullopt;
    const qsizetype from = i;
    if (sql[i] == u'[') {
        while (++i < n && sql[i] != u']') {
        }
        if (i >= n || i == from + 1) return std::nullopt;
        ++i;
    } else {
        while (i < n && word(sql[i])) ++i;
        if (i == from) return std::nullopt;
    }
    const QStringView table = sql.mid(from, i - from);
    skipSpace();
    if (i < n && sql[i] == u';') ++i;
    skipSpace();
    if (i != n) return std::nullopt;
    return table;
}

// The table a "SELECT * FROM table" names; null when the text is not one.
std::optional<QString> selectTable(const QString& sql) {
    // Text the scan turns down still gets the pattern, for instance a name in backticks. The scan
    // may therefore refuse too much, but must not accept what the pattern would refuse.
    if (const std::optional<QStringView> t = plainSelectTable(sql)) return t->toString();
    static const QRegularExpression selectAll(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+(\\[[^\\]]+\\]|`[^`]+`|\\w+)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = selectAll.match(sql);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

}  // namespace

qsizetype TextWidth(QStringView text) {
    // A surrogate pair is one character; a lone surrogate is stored as one (U+FFFD).
    qsizetype n = text.size();
    // Each valid pair takes one off the count of UTF-16 units and is skipped whole: a letter and
    // one surrogate pair are 3 units and give 2.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    }
    return n;
}

RecordSet::RecordSet(Database* db) : m_pDatabase(db), m_db(db) {}

RecordSet::~RecordSet() { Close(); }

// Keeps the address, not the value: the variable must outlive the open set, since moves write to
// it and Update reads it. Bind before Open, which builds the column list from these calls in their
// order. Statements put rowid first, so field i is result column i + 1.
void RecordSet::BindLong(const char* column, qint32* member) {
    m_fields.push_back({QString::fromLatin1(column), FieldType::Long, member, 0});
}

void RecordSet::BindDateTime(const char* column, QDateTime* member) {
    m_fields.push_back({QString::fromLatin1(column), FieldType::DateTime, member, 0});
}

void RecordSet::BindText(const char* column, QString* member, int maxChars) {
    m_fields.push_back({QString::fromLatin1(column), FieldType::Text, member, maxChars});
}

// An invalid date-time stands for NULL and becomes an invalid variant. Numbers and texts have no
// such state here: a NULL that was read as 0 or empty text is compared as 0 or empty text.
QVariant RecordSet::memberValue(const Field& f) const {
    switch (f.type) {
        case FieldType::Long:
            return QVariant(*static_cast<qint32*>(f.member));
        case FieldType::DateTime: {
            const QDateTime& dt = *static_cast<QDateTime*>(f.member);
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        case FieldType::Text:
            return QVariant(*static_cast<QString*>(f.member));
    }
    return {};
}

void RecordSet::setMember(const Field& f, const QVariant& v) {
    switch (f.type) {
        case FieldType::Long:
            *static_cast<qint32*>(f.member) = v.isValid() ? v.toInt() : 0;
            break;
        case FieldType::DateTime:
            *static_cast<QDateTime*>(f.member) = v.isValid() ? v.toDateTime() : QDateTime();
            break;
        case FieldType::Text:
            *static_cast<QString*>(f.member) = v.isValid() ? v.toString() : QString();
            break;
    }
}

void RecordSet::clearMembers() {
    for (const Field& f : m_fields) setMember(f, QVariant());
}

void RecordSet::snapshotMembers(std::vector<QVariant>& out) const {
    out.clear();
    out.reserve(m_fields.size());
    for (const Field& f : m_fields) out.push_back(memberValue(f));
}

void RecordSet::restoreMembers(const std::vector<QVariant>& in) {
    for (size_t i = 0; i < m_fields.size() && i < in.size(); ++i) setMember(m_fields[i], in[i]);
}

void RecordSet::checkWidths(bool onlyChanged) const {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field& f = m_fields[i];
        if (f.type != FieldType::Text || f.maxChars <= 0) continue;
        const QString& s = *static_cast<QString*>(f.member);
        // A stored text that is already too long may stay if it was not edited, so the other
        // columns of such a row can still be changed.
        if (onlyChanged && i < m_saved.size() && m_saved[i].toString() == s) continue;
        const qsizetype chars = TextWidth(s);
        if (chars > f.maxChars)
            throw DbError(QStringLiteral("The text for [%1] is %2 characters long; the column "
                                         "holds at most %3.")
                              .arg(f.column)
                              .arg(chars)
                              .arg(f.maxChars));
    }
}

// The sql text can name only this set's own table and serves as a check; the statements are built
// from GetDefaultSQL, m_strFilter and m_strSort. An open set is closed first. Afterwards the set
// is on its first live row or, with m_bKeysWhenUsed, has no keys until a method calls ensureKeys.
bool RecordSet::Open(int openType, const QString& sql, int /*options*/) {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (m_open) Close();
    m_nDefaultType = openType;
    m_table = stripBrackets(GetDefaultSQL());
    if (!sql.isEmpty()) {
        const std::optional<QString> table = selectTable(sql);
        if (!table || stripBrackets(*table).compare(m_table, Qt::CaseInsensitive))
            throw DbError(
                QStringLiteral("This record set opens only its own table [%1].").arg(m_table));
    }
    QStringList cols;
    for (const Field& f : m_fields) cols << QLatin1Char('[') + f.column + QLatin1Char(']');
    m_columnList = cols.join(QStringLiteral(", "));
    m_nFields = int(m_fields.size());

    m_keysPending = false;
    if (m_bKeysWhenUsed) {
        buildKeyset(true, false);
        m_keysPending = true;
    } else {
        buildKeyset();  // throws before the set counts as open
    }

    QString marks = QStringLiteral("?");
    for (int i = 1; i < kBatch; ++i) marks += QStringLiteral(",?");
    const QByteArray read =
        (QStringLiteral("SELECT rowid, ") + m_columnList + QStringLiteral(" FROM [") + m_table +
         QStringLiteral("] WHERE rowid IN (") + marks + u')')
            .toUtf8();
    m_readStmt = DatabaseAccess::TakeStatement(*m_db, read);
    int rc = m_readStmt ? SQLITE_OK
                        : sqlite3_prepare_v3(DatabaseAccess::Handle(*m_db), read.constData(),
                                             int(read.size()), SQLITE_PREPARE_PERSISTENT,
                                             &m_readStmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = DatabaseAccess::LastDriverText(*m_db);
        closeStatements();
        throw DbError(text, rc);
    }
    m_open = true;
    DatabaseAccess::Attach(*m_db, this);
    m_pos = -1;
    // The highest number of live rows reached so far: settle raises it as rows are visited, and
    // deletions lower it.
    m_highWater = 0;
    if (!m_keysPending) settleOnFirst();
    return true;
}

// Const because tests such as IsEOF call it too. Callers that hold the lock take it here a second
// time, so the mutex has to be re-entrant. The flag is cleared only after buildKeyset has
// returned: if that throws, the next use tries again.
void RecordSet::ensureKeys() const {
    if (!m_keysPending) return;
    auto* self = const_cast<RecordSet*>(this);
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    self->buildKeyset(false);  // Open logged the statement
    self->m_keysPending = false;
    self->m_pos = -1;
    self->m_highWater = 0;
    self->settleOnFirst();
}

void RecordSet::buildKeyset(bool log, bool run) {
    if (!m_db->IsOpen()) throw DbError(QStringLiteral("The database is not open."));
    QString where;
    if (!m_strFilter.trimmed().isEmpty()) where = QStringLiteral(" WHERE (") + m_strFilter + u')';
    QString order = QStringLiteral(" ORDER BY ");
    if (!m_strSort.trimmed().isEmpty()) order += m_strSort + QStringLiteral(", ");
    // With rowid as the last key the order of ties is fixed, so running the query twice gives the
    // same sequence; the second pass below and compareKeys depend on it.
    order += QStringLiteral("rowid");

    m_lastSql = QStringLiteral("SELECT * FROM [") + m_table + u']' + where;
    if (!m_strSort.trimmed().isEmpty()) m_lastSql += QStringLiteral(" ORDER BY ") + m_strSort;
    if (log) DatabaseAccess::LogStatement(*m_db, m_lastSql);
    if (!run) return;

    // One pass gives the keyset and, as far as they fit, the rows themselves: a view that
    // lists every row then reads nothing twice. Past that size only keys are taken (for a
    // plain scan by reading the keys alone again: no column is decoded), and the other rows
    // come in batches as the set moves.
    auto prepare = [this](const QString& access) {
        const QByteArray sql = TranslateAccess(access).toUtf8();
        sqlite3_stmt* st = DatabaseAccess::TakeStatement(*m_db, sql);
        if (st) return st;
        const int rc = sqlite3_prepare_v2(DatabaseAccess::Handle(*m_db), sql.constData(),
                                          int(sql.size()), &st, nullptr);
        if (rc != SQLITE_OK) throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
        return st;
    };
    auto failWith = [this](sqlite3_stmt* st, int rc) {
        const QString text = DatabaseAccess::LastDriverText(*m_db);
        sqlite3_finalize(st);
        throw DbError(text, rc);
    };
    const QString from = QStringLiteral(" FROM [") + m_table + u']' + where + order;
    sqlite3_stmt* st =
        prepare(m_bKeysOnly ? QStringLiteral("SELECT rowid") + from
                            : QStringLiteral("SELECT rowid, ") + m_columnList + from);
    const long long stamp = sqlite3_total_changes64(DatabaseAccess::Handle(*m_db));
    std::vector<qint64> keys;
    std::vector<std::vector<Cell>> rows;
    qint64 bytes = 0;
    bool complete = true;
    bool caching = !m_bKeysOnly;
    // A plain scan is cheaper to run again for its keys; a filtered or sorted one is not.
    const bool rerunForKeys = where.isEmpty() && m_strSort.trimmed().isEmpty();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        keys.push_back(sqlite3_column_int64(st, 0));
        if (!caching) continue;
        rows.emplace_back();
        bytes += readCells(st, rows.back()) + qint64(m_fields.size() * sizeof(Cell));
        if (bytes > kKeysetCacheBytes) {
            // The row that went over the limit is kept. A filtered or sorted scan goes on for keys
            // alone, and rows then covers just the first part of keys.
            caching = false;
            if (rerunForKeys) {
                complete = false;
                break;
            }
        }
    }
    // After the break rc is still SQLITE_ROW, so it can be judged only for a pass that ran to its
    // own end.
    if (complete && rc != SQLITE_DONE) failWith(st, rc);
    DatabaseAccess::KeepStatement(*m_db, st);
    if (!complete) {
        // Same filter and order (rowid breaks ties), under the same lock: the keys read so
        // far are the first ones of this pass.
        st = prepare(QStringLiteral("SELECT rowid") + from);
        std::vector<qint64> all;
        all.reserve(keys.size() * 4);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) all.push_back(sqlite3_column_int64(st, 0));
        if (rc != SQLITE_DONE) failWith(st, rc);
        DatabaseAccess::KeepStatement(*m_db, st);
        // The cached rows belong to keys by position alone, so they are dropped unless the second
        // pass begins with the same keys.
        if (all.size() < keys.size() || !std::equal(keys.begin(), keys.end(), all.begin()))
            rows.clear();
        keys = std::move(all);
    }
    // The errors of this method are thrown above this line, so a failed query leaves the former
    // keyset in place. From here on nothing is marked deleted, and the row cache starts at
    // position 0 with all its slots read; for a large table it covers only the first positions.
    m_keys = std::move(keys);
    m_deleted.assign(m_keys.size(), 0);
    m_deletedCount = 0;
    m_deletedAt.clear();
    m_peekStamp = -1;
    m_batchStart = 0;
    m_batchState.assign(rows.size(), 1);
    m_batchRows = std::move(rows);
    m_batchStamp = stamp;
}

// Fills one cell per field from result column 1 onward, column 0 being the rowid, and returns the
// UTF-8 bytes of the Text fields for the callers' limits. A NULL leaves the old contents of a
// reused cell in place, so null has to be tested first, as applyCached does.
qint64 RecordSet::readCells(sqlite3_stmt* st, std::vector<Cell>& vals) const {
    const size_t cols = m_fields.size();
    if (vals.size() != cols) vals.resize(cols);
    qint64 bytes = 0;
    for (size_t i = 0; i < cols; ++i) {
        const int col = int(i) + 1;
        Cell& cell = vals[i];
        // The type is asked for before the value: once SQLite has converted a value, its column
        // type is no longer defined.
        cell.null = sqlite3_column_type(st, col) == SQLITE_NULL;
        if (cell.null) continue;
        switch (m_fields[i].type) {
            case FieldType::Long:
                cell.number = static_cast<qint32>(sqlite3_column_int64(st, col));
                break;
            case FieldType::DateTime: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
                cell.when = parseStoredDateTime(t, sqlite3_column_bytes(st, col));
                break;
            }
            case FieldType::Text: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
                const int len = sqlite3_column_bytes(st, col);
                bytes += len;
                cell.text = QString::fromUtf8(t, len);
                break;
            }
        }
    }
    return bytes;
}

// Empties the caches along with the statements. The two read statements go back to the database
// for reuse; the compare and peek statements are tied to this set's sort and peek columns and are
// finalized.
void RecordSet::closeStatements() {
    m_batchStamp = -1;
    m_batchState.clear();
    m_batchRows.clear();
    m_peekStamp = -1;
    m_peekRows.clear();
    m_compareSort.clear();
    DatabaseAccess::KeepStatement(*m_db, m_readStmt);
    m_readStmt = nullptr;
    DatabaseAccess::KeepStatement(*m_db, m_readOneStmt);
    m_readOneStmt = nullptr;
    for (sqlite3_stmt** st : {&m_compareStmt, &m_peekStmt}) {
        if (*st) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
    }
}

void RecordSet::Close() {
    if (!m_open && !m_readStmt) return;
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    closeStatements();
    m_open = false;
    m_keysPending = false;
    m_keys.clear();
    m_deleted.clear();
    m_deletedAt.clear();
    m_deletedCount = 0;
    m_editState = noEditMode;
    DatabaseAccess::Detach(*m_db, this);
}

// The teardown of Close without the lock and without Detach. Afterwards m_open is false and
// m_readStmt null, so a later Close, also the one in the destructor, returns at once and does not
// use the database.
void RecordSet::DetachFromDatabase() {
    closeStatements();
    m_open = false;
    m_keysPending = false;
    m_keys.clear();
    m_deleted.clear();
    m_deletedAt.clear();
    m_deletedCount = 0;
    m_editState = noEditMode;
}

// Reads the keyset again with the present filter and sort and goes to the first row. If the query
// fails, the result is false with a text in m_lastError, and the keyset and position stay as they
// were. A pending edit is dropped before the query runs.
bool RecordSet::Requery() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    m_lastError.clear();
    if (!m_open) {
        m_lastError = QStringLiteral("The record set is not open.");
        return false;
    }
    dropPending();
    m_keysPending = false;
    std::vector<qint64> oldKeys = m_keys;
    std::vector<char> oldDeleted = m_deleted;
    std::vector<long> oldDeletedAt = m_deletedAt;
    const long oldDeletedCount = m_deletedCount;
    try {
        buildKeyset();
    } catch (const DbError& e) {
        m_keys = std::move(oldKeys);
        m_deleted = std::move(oldDeleted);
        m_deletedAt = std::move(oldDeletedAt);
        m_deletedCount = oldDeletedCount;
        m_lastError = e.text();
        return false;
    }
    m_pos = -1;
    m_highWater = 0;
    settleOnFirst();
    return true;
}

// An empty set is at its beginning and its end at once. Otherwise m_pos is -1 before the first
// row, and the size of the keyset or more after the last.
bool RecordSet::IsBOF() const {
    ensureKeys();
    return m_keys.empty() || m_pos < 0;
}

bool RecordSet::IsEOF() const {
    ensureKeys();
    return m_keys.empty() || m_pos >= long(m_keys.size());
}

bool RecordSet::IsDeleted() const { return !IsBOF() && !IsEOF() && m_deleted[size_t(m_pos)]; }

// With m_bKeysOnly no row is cached yet, so the first read is limited to one row instead of a
// whole batch. The hint is cleared afterwards because an empty set never gets to fillBatch, which
// would have used it up, and a later move would then read a single row.
void RecordSet::settleOnFirst() {
    m_nextBatchRows = m_bKeysOnly ? 1 : 0;
    settle(+1);
    m_nextBatchRows = 0;
}

sqlite3_stmt* RecordSet::oneRowStatement() {
    if (m_readOneStmt) return m_readOneStmt;
    const QByteArray sql =
        (QStringLiteral("SELECT rowid, ") + m_columnList + QStringLiteral(" FROM [") + m_table +
         QStringLiteral("] WHERE rowid = ?"))
            .toUtf8();
    m_readOneStmt = DatabaseAccess::TakeStatement(*m_db, sql);
    if (m_readOneStmt) return m_readOneStmt;
    const int rc =
        sqlite3_prepare_v3(DatabaseAccess::Handle(*m_db), sql.constData(), int(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &m_readOneStmt, nullptr);
    if (rc != SQLITE_OK) {
        m_readOneStmt = nullptr;
        throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
    }
    return m_readOneStmt;
}

// Reads rows into the batch cache: from m_pos onward when moving forward, back from it otherwise.
// m_pos must be inside the keyset. A slot's state is 0 for not read, 1 for read and 2 for no
// longer in the table.
bool RecordSet::fillBatch(int direction) {
    const long n = long(m_keys.size());
    const long rows = m_nextBatchRows > 0 ? std::min<long>(m_nextBatchRows, kBatch) : kBatch;
    m_nextBatchRows = 0;
    // Going back from position 100 the batch is 37 to 100; from position 10 it starts at 0 and
    // runs to 63 or the end of the set.
    long start = direction > 0 ? m_pos : std::max(0L, m_pos - rows + 1);
    const long end = std::min(n, start + rows);
    // One row (the first after Open, the last of the set) has a statement of its own: the
    // batch's list of keys costs more than the row.
    sqlite3_stmt* read = end - start == 1 ? oneRowStatement() : m_readStmt;
    m_batchStart = start;
    m_batchState.assign(size_t(end - start), 0);
    // The row buffers are kept from batch to batch; only their cells are overwritten.
    if (m_batchRows.size() != size_t(kBatch)) m_batchRows.resize(size_t(kBatch));
    m_batchStamp = sqlite3_total_changes64(DatabaseAccess::Handle(*m_db));
    sqlite3_reset(read);
    if (read == m_readStmt) {
        // Every placeholder is bound each time, since bindings survive sqlite3_reset: a shorter
        // batch would otherwise fetch keys left from the one before.
        for (int i = 0; i < kBatch; ++i) {
            if (start + i < end)
                sqlite3_bind_int64(read, i + 1, m_keys[size_t(start + i)]);
            else
                sqlite3_bind_null(read, i + 1);
        }
    } else {
        sqlite3_bind_int64(read, 1, m_keys[size_t(start)]);
    }
    // Rows come back in rowid order; walk a sorted copy of the wanted ids alongside.
    m_batchOrder.clear();
    for (long i = start; i < end; ++i)
        m_batchOrder.emplace_back(m_keys[size_t(i)], size_t(i - start));
    // With keys 9, 4, 7 from position 20 the pairs become (4, 1), (7, 2), (9, 0), so row 4 lands
    // in slot 1, which is position 21.
    std::sort(m_batchOrder.begin(), m_batchOrder.end());
    size_t cursor = 0;
    qint64 bytes = 0;
    bool complete = true;
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(read, 0);
        while (cursor < m_batchOrder.size() && m_batchOrder[cursor].first < rowid) ++cursor;
        if (cursor == m_batchOrder.size() || m_batchOrder[cursor].first != rowid) continue;
        const size_t slot = m_batchOrder[cursor].second;
        bytes += readCells(read, m_batchRows[slot]);
        m_batchState[slot] = 1;
        // Very long memos: stop once the wanted row is in, the rest is read later.
        if (bytes > kBatchBytes && m_batchState[size_t(m_pos - start)] == 1) {
            complete = false;
            break;
        }
    }
    sqlite3_reset(read);
    if (complete && rc != SQLITE_DONE) {
        m_batchStamp = -1;
        throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
    }
    // A wanted key that gave no row has left the table, but only a full read can tell; after an
    // early stop the slots at 0 are merely unread.
    if (complete)
        for (char& st : m_batchState)
            if (st == 0) st = 2;
    return true;
}

void RecordSet::applyCached(size_t slot) {
    const std::vector<Cell>& vals = m_batchRows[slot];
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field& f = m_fields[i];
        const Cell& c = vals[i];
        switch (f.type) {
            case FieldType::Long:
                *static_cast<qint32*>(f.member) = c.null ? 0 : c.number;
                break;
            case FieldType::DateTime:
                *static_cast<QDateTime*>(f.member) = c.null ? QDateTime() : c.when;
                break;
            case FieldType::Text:
                if (c.null)
                    static_cast<QString*>(f.member)->clear();
                else
                    *static_cast<QString*>(f.member) = c.text;
                break;
        }
    }
}

// Loads the row at m_pos, or returns false if it has left the table. The first round may meet a
// stale stamp, a position outside the batch or an unread slot, and fills a batch; the second then
// finds the slot at 1 or 2. The stamp -1 matches no counter, which is how other methods void the
// batch.
bool RecordSet::loadCurrent(int direction) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool fresh = m_batchStamp == sqlite3_total_changes64(DatabaseAccess::Handle(*m_db));
        const long slot = m_pos - m_batchStart;
        if (fresh && slot >= 0 && slot < long(m_batchState.size()) &&
            m_batchState[size_t(slot)] != 0) {
            if (m_batchState[size_t(slot)] == 2) return false;
            applyCached(size_t(slot));
            return true;
        }
        fillBatch(direction);
    }
    return false;
}

// Moves in direction (+1/-1) from m_pos until a row that still exists is loaded, or the set
// runs past its end. Rows deleted through this set or by another statement are skipped.
void RecordSet::settle(int direction) {
    const long n = long(m_keys.size());
    if (m_pos < 0 && direction < 0) return;
    if (m_pos >= n && direction > 0) return;
    if (m_pos < 0) m_pos = 0;
    while (m_pos >= 0 && m_pos < n) {
        if (!m_deleted[size_t(m_pos)] && loadCurrent(direction)) {
            // The rank among live rows, counted from 1: at position 5 with positions 1 and 3
            // deleted it is 5 + 1 - 2 = 4.
            const long rank = m_pos + 1 - deletedBefore(m_pos);
            if (rank > m_highWater) m_highWater = rank;
            return;
        }
        m_pos += direction;
    }
}

// Moving away from an unsaved change discards it: the variables get back the values saved by Edit
// or AddNew.
void RecordSet::dropPending() {
    if (m_editState != noEditMode) {
        restoreMembers(m_saved);
        m_editState = noEditMode;
    }
}

void RecordSet::MoveFirst() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    dropPending();
    // A set whose keys are not read yet is on its first row once they are.
    if (m_keysPending) return;
    m_pos = 0;
    settle(+1);
}

void RecordSet::MoveNext() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    dropPending();
    ensureKeys();
    if (IsEOF()) return;
    // A step from the last row leaves m_pos at the size of the keyset, where settle returns at
    // once and IsEOF holds; the variables keep the last row's values.
    ++m_pos;
    settle(+1);
}

void RecordSet::MovePrev() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    dropPending();
    ensureKeys();
    if (IsBOF()) return;
    --m_pos;
    settle(-1);
}

void RecordSet::MoveLast() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    dropPending();
    ensureKeys();
    m_pos = long(m_keys.size()) - 1;
    settle(-1);
    if (!IsBOF() && !IsEOF()) {
        // Every row up to the last has now been counted.
        CountAllRows();
    }
}

void RecordSet::Move(long rows) {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    dropPending();
    ensureKeys();
    if (rows == 0) {
        // Move(0) reads the current row again if the table has changed; if the row is gone, the
        // set goes on to the next one.
        if (!IsBOF() && !IsEOF() && !loadCurrent()) settle(+1);
        return;
    }
    const long n = long(m_keys.size());
    const int dir = rows > 0 ? 1 : -1;
    // The destination by row index: live rows are counted through the deleted positions,
    // never stepped over one by one. A deleted current row counts as none.
    long target;
    // The target is an index over live rows, from 0. Before the first row, Move(1) gives 0, the
    // first row; past the end, Move(-1) gives the count minus 1, the last one.
    if (m_pos < 0) {
        if (dir < 0) return;
        target = rows - 1;
    } else if (m_pos >= n) {
        if (dir > 0) return;
        target = GetKeyCount() + rows;
    } else {
        const long before = m_pos - deletedBefore(m_pos);
        // Say position 2 of 5 is current and deleted, so before is 2. Move(1) gives 2 + 1 - 1 = 2,
        // which is position 3; Move(-1) gives 1, which is position 1. Without the 1 taken off,
        // going forward would jump over position 3.
        target = before + rows - (dir > 0 && m_deleted[size_t(m_pos)] ? 1 : 0);
    }
    if (target < 0) {
        m_pos = -1;
        return;
    }
    if (target >= GetKeyCount()) {
        m_pos = n;
        return;
    }
    m_pos = positionOfRow(target);
    settle(dir);
}

// Counts the deleted positions below pos, pos itself left out. The binary search needs m_deletedAt
// sorted: with {2, 5}, position 5 gives 1 and position 6 gives 2.
long RecordSet::deletedBefore(long pos) const {
    if (m_deletedAt.empty()) return 0;
    return long(std::lower_bound(m_deletedAt.begin(), m_deletedAt.end(), pos) -
                m_deletedAt.begin());
}

// Turns a live row index into a keyset position, the reverse of subtracting deletedBefore. An
// index out of range gives -1 or the size of the keyset.
long RecordSet::positionOfRow(long row) const {
    if (row < 0) return -1;
    if (row >= GetKeyCount()) return long(m_keys.size());
    if (m_deletedAt.empty()) return row;
    // The least position with row + 1 live positions up to and including it.
    long lo = row, hi = row + m_deletedCount;
    // The position is at least row and at most row plus the number of deleted ones. With {1, 2}
    // deleted, row 1 is searched from 1 to 3: mid 2 has 3 - 2 = 1 live position, too few, so the
    // result is 3.
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        if (mid + 1 - deletedBefore(mid + 1) >= row + 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void RecordSet::CountAllRows() {
    if (GetKeyCount() > m_highWater) m_highWater = GetKeyCount();
}

// Voids both caches. They are addressed by position or row index, so after a change in the keyset
// a slot could answer for the wrong row even if the change counter has not moved since it was
// filled.
void RecordSet::keysetChanged() {
    m_batchStamp = -1;
    m_peekStamp = -1;
}

// Gives the index of the row whose column equals value, or -1 if the set is closed, the column is
// not bound or no live row matches. The table is searched without the filter, so the hits still
// have to be found in the keyset.
long RecordSet::FindRow(const char* column, qint64 value) {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (!m_open) return -1;
    ensureKeys();
    const auto bound = std::find_if(m_fields.begin(), m_fields.end(), [column](const Field& f) {
        return f.column == QLatin1String(column);
    });
    if (bound == m_fields.end()) return -1;
    const QByteArray sql = (QStringLiteral("SELECT rowid FROM [") + m_table +
                            QStringLiteral("] WHERE [") + bound->column + QStringLiteral("] = ?"))
                               .toUtf8();
    // A view looks its shown record up at every opening: the statement is kept between uses.
    sqlite3_stmt* st = DatabaseAccess::TakeStatement(*m_db, sql);
    int rc = SQLITE_OK;
    if (!st) {
        rc = sqlite3_prepare_v2(DatabaseAccess::Handle(*m_db), sql.constData(), int(sql.size()),
                                &st, nullptr);
        if (rc != SQLITE_OK) throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
    }
    sqlite3_bind_int64(st, 1, value);
    std::vector<qint64> rowids;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) rowids.push_back(sqlite3_column_int64(st, 0));
    if (rc != SQLITE_DONE) {
        const QString text = DatabaseAccess::LastDriverText(*m_db);
        sqlite3_finalize(st);
        throw DbError(text, rc);
    }
    DatabaseAccess::KeepStatement(*m_db, st);
    if (rowids.empty()) return -1;
    // Goes from the end, so that of several matches the last one in the set's order wins.
    for (long pos = long(m_keys.size()) - 1; pos >= 0; --pos) {
        if (m_deleted[size_t(pos)]) continue;
        if (std::find(rowids.begin(), rowids.end(), m_keys[size_t(pos)]) != rowids.end())
            return pos - deletedBefore(pos);
    }
    return -1;
}

// Searches from the given row, itself included, to the end of the set without wrapping. keys holds
// rowids, such as KeysWithText gives. The loop runs over keyset positions, so deleted ones are
// passed over and the hit is turned back into a row index.
long RecordSet::NextRowWithKey(long from, int direction, const QSet<qint64>& keys) const {
    if (!m_open || keys.isEmpty() || from < 0 || from >= GetKeyCount()) return -1;
    const long step = direction < 0 ? -1 : 1;
    for (long pos = positionOfRow(from); pos >= 0 && pos < long(m_keys.size()); pos += step) {
        if (m_deleted[size_t(pos)]) continue;
        if (keys.contains(m_keys[size_t(pos)])) return pos - deletedBefore(pos);
    }
    return -1;
}

// Gives the rowids of the table rows where at least one of the columns holds the text. The filter
// plays no part, so the result can hold keys outside the set; NextRowWithKey walks the keyset
// alone and does not meet them. One column that is not bound makes the whole result empty.
QSet<qint64> RecordSet::KeysWithText(const QStringList& columns, const QString& text,
                                     bool matchCase) const {
    QSet<qint64> keys;
    if (!m_open || columns.isEmpty() || text.isEmpty()) return keys;
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    // The comparison runs inside the scan (the connection's mv_holds), so only the rows that
    // hold the text come back; the text itself is a bound value.
    QString sql = QStringLiteral("SELECT rowid FROM [") + m_table + QStringLiteral("] WHERE ");
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString& c = columns[i];
        const bool bound = std::any_of(m_fields.begin(), m_fields.end(),
                                       [&c](const Field& f) { return f.column == c; });
        if (!bound) return keys;
        if (i > 0) sql += QStringLiteral(" OR ");
        sql += QStringLiteral("mv_holds([") + c + QStringLiteral("], ?1, ?2)");
    }
    QByteArray needle = text.toUtf8();
    // Only A to Z are folded; in UTF-8 the bytes of characters beyond ASCII lie above that range
    // and stay as they are.
    if (!matchCase)
        for (char& c : needle)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(DatabaseAccess::Handle(*m_db), utf8.constData(), int(utf8.size()),
                                &st, nullptr);
    if (rc != SQLITE_OK) throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
    // With SQLITE_STATIC SQLite does not copy the bytes, so needle must stay unchanged until the
    // statement is finalized.
    sqlite3_bind_text(st, 1, needle.constData(), int(needle.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, matchCase ? 0 : 1);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) keys.insert(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
    return keys;
}

// Gives one integer for each live row, in the set's order. A row gone from the table adds nothing,
// so the result can be shorter than the row count and its indexes then no longer match; a NULL
// comes back as 0.
std::vector<qint64> RecordSet::ColumnOfRows(const char* column) const {
    std::vector<qint64> out;
    if (!m_open) return out;
    ensureKeys();
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    const QString name = QString::fromLatin1(column);
    const bool bound = std::any_of(m_fields.begin(), m_fields.end(),
                                   [&name](const Field& f) { return f.column == name; });
    if (!bound) return out;
    const QByteArray sql = (QStringLiteral("SELECT [") + name + QStringLiteral("] FROM [") +
                            m_table + QStringLiteral("] WHERE rowid = ?"))
                               .toUtf8();
    sqlite3* h = DatabaseAccess::Handle(*m_db);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
    out.reserve(m_keys.size() - size_t(m_deletedCount));
    for (size_t pos = 0; pos < m_keys.size(); ++pos) {
        if (m_deleted[pos]) continue;
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, m_keys[pos]);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            out.push_back(sqlite3_column_int64(st, 0));
        } else if (rc != SQLITE_DONE) {
            const QString text = DatabaseAccess::LastDriverText(*m_db);
            sqlite3_finalize(st);
            throw DbError(text, rc);
        }
    }
    sqlite3_finalize(st);
    return out;
}

// The value belongs to the connection, not to this set: an insert through another set on the same
// database changes it. m_lastAdded holds the key from this set's own insert.
qint64 RecordSet::LastInsertedKey() const {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    return m_db->IsOpen() ? sqlite3_last_insert_rowid(DatabaseAccess::Handle(*m_db)) : 0;
}

// True if the row exists and meets m_strFilter. With an empty filter it tests existence alone,
// which AddToKeyset and DropCurrentIfGone make use of.
bool RecordSet::passesFilter(qint64 key) {
    QString access =
        QStringLiteral("SELECT 1 FROM [") + m_table + QStringLiteral("] WHERE rowid = ?");
    // The parentheses keep an OR in the filter from escaping the rowid test: rowid = ? AND a OR b
    // would accept other rows.
    if (!m_strFilter.trimmed().isEmpty()) access += QStringLiteral(" AND (") + m_strFilter + u')';
    const QByteArray sql = TranslateAccess(access).toUtf8();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(DatabaseAccess::Handle(*m_db), sql.constData(), int(sql.size()),
                                &st, nullptr);
    if (rc != SQLITE_OK) throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
    sqlite3_bind_int64(st, 1, key);
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
    return rc == SQLITE_ROW;
}

// The sort is a list of column names, each with ASC or DESC; a sort of any other form gives
// no statement, and the caller then has to requery.
int RecordSet::compareKeys(qint64 a, qint64 b) {
    // The statement is compiled once per sort text. The result is negative if a sorts before b,
    // positive if after, and 2 if no statement can be made; callers must test for 2 before the
    // sign.
    if (m_compareSort != m_strSort || !m_compareStmt) {
        if (m_compareStmt) sqlite3_finalize(m_compareStmt);
        m_compareStmt = nullptr;
        m_compareSort = m_strSort;
        static const QRegularExpression term(
            QStringLiteral("^\\s*(\\[[^\\]]+\\]|\\w+)(?:\\s+(ASC|DESC))?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList cases;
        for (const QString& t : m_strSort.split(u',')) {
            const auto m = term.match(t);
            if (!m.hasMatch()) return 2;
            const QString col = u'[' + stripBrackets(m.captured(1)) + u']';
            const bool desc =
                m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            const QString x = QStringLiteral("x.") + col, y = QStringLiteral("y.") + col;
            // Each sort term gives one column of -1, 0 or 1. IS makes two NULLs equal, and a NULL
            // comes before any value, or after it with DESC, as SQLite orders them. For 3 against
            // 5 the result is -1, with DESC 1.
            cases << QStringLiteral(
                         "CASE WHEN %1 IS %2 THEN 0 WHEN %1 IS NULL THEN %3 WHEN %2 IS "
                         "NULL THEN %4 WHEN %1 < %2 THEN %3 ELSE %4 END")
                         .arg(x, y, desc ? QStringLiteral("1") : QStringLiteral("-1"),
                              desc ? QStringLiteral("-1") : QStringLiteral("1"));
        }
        const QByteArray sql = (QStringLiteral("SELECT ") + cases.join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM [%1] AS x, [%1] AS y WHERE x.rowid = ?1 "
                                               "AND y.rowid = ?2")
                                    .arg(m_table))
                                   .toUtf8();
        const int rc =
            sqlite3_prepare_v3(DatabaseAccess::Handle(*m_db), sql.constData(), int(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &m_compareStmt, nullptr);
        if (rc != SQLITE_OK) {
            m_compareStmt = nullptr;
            return 2;
        }
    }
    sqlite3_reset(m_compareStmt);
    sqlite3_bind_int64(m_compareStmt, 1, a);
    sqlite3_bind_int64(m_compareStmt, 2, b);
    int result = 0;
    if (sqlite3_step(m_compareStmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(m_compareStmt) && result == 0; ++c)
            result = sqlite3_column_int(m_compareStmt, c);
    }
    sqlite3_reset(m_compareStmt);
    // The same tie break as the rowid at the end of the keyset's ORDER BY.
    if (result == 0) result = a < b ? -1 : (a > b ? 1 : 0);
    return result;
}

// Puts a row already in the table where a requery would have it, without reading the set again.
// Gives its row index, or -1 if nothing was added: the set is closed or its keys are not read, the
// key is present already, the row is missing or outside the filter, or compareKeys cannot handle
// the sort.
long RecordSet::AddToKeyset(qint64 key, bool checkFilter) {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (!m_open) return -1;
    if (m_keysPending) return -1;  // the keys, once read, have the row
    if (std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end()) return -1;
    if (checkFilter) {
        if (!passesFilter(key)) return -1;
    } else {
        const QString filter = m_strFilter;
        m_strFilter.clear();
        const bool there = passesFilter(key);
        m_strFilter = filter;
        if (!there) return -1;
    }
    // The first position whose row sorts after the new one.
    long lo = 0, hi = long(m_keys.size());
    if (m_strSort.trimmed().isEmpty()) {
        // Without a sort the keys ascend by rowid, so a binary search on the keys is enough; a
        // rowid above all others lands at the end.
        lo = long(std::upper_bound(m_keys.begin(), m_keys.end(), key) - m_keys.begin());
    } else {
        while (lo < hi) {
            const long mid = lo + (hi - lo) / 2;
            const int c = compareKeys(key, m_keys[size_t(mid)]);
            if (c == 2) return -1;
            if (c < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
    }
    const long pos = lo;
    // Taken before the insertion, which changes the count: a set whose rows had all been counted
    // stays fully counted.
    const bool complete = m_highWater >= GetKeyCount();
    // Both vectors grow at the same place. Deleted positions at or after it move up by one, which
    // leaves m_deletedAt sorted, and so does m_pos, which keeps the current row current.
    m_keys.insert(m_keys.begin() + pos, key);
    m_deleted.insert(m_deleted.begin() + pos, 0);
    for (long& d : m_deletedAt)
        if (d >= pos) ++d;
    if (m_pos >= pos) ++m_pos;
    const long row = pos - deletedBefore(pos);
    // With 10 rows of which 4 are counted, a new row at index 2 makes it 5 and one at index 7
    // leaves 4; with all 10 counted it becomes 11 wherever the row goes.
    if (complete || row < m_highWater) ++m_highWater;
    keysetChanged();
    return row;
}

// For a current row that another statement has deleted: marks it as Delete would, without running
// a DELETE. Gives its former row index, or -1 if it still exists or there is no current row. A
// pending edit of the vanished row is dropped.
long RecordSet::DropCurrentIfGone() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (!m_open || IsBOF() || IsEOF() || IsDeleted()) return -1;
    const QString filter = m_strFilter;
    m_strFilter.clear();
    const bool there = passesFilter(m_keys[size_t(m_pos)]);
    m_strFilter = filter;
    if (there) return -1;
    dropPending();
    const long row = m_pos - deletedBefore(m_pos);
    m_deleted[size_t(m_pos)] = 1;
    // Inserting at deletedBefore keeps m_deletedAt sorted, which the binary search in that method
    // depends on.
    m_deletedAt.insert(m_deletedAt.begin() + deletedBefore(m_pos), m_pos);
    ++m_deletedCount;
    if (m_highWater > 0) --m_highWater;
    keysetChanged();
    return row;
}

// Sets which bound columns PeekRow returns, in the order given here. Names match without regard to
// case; one that is not bound is left out, which shifts the later ones. The statement holds the
// old column list, so it is dropped and the window voided.
void RecordSet::SetPeekColumns(const QStringList& columns) {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    m_peekFields.clear();
    for (const QString& c : columns)
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].column.compare(c, Qt::CaseInsensitive) == 0)
                m_peekFields.push_back(int(i));
    if (m_peekStmt) sqlite3_finalize(m_peekStmt);
    m_peekStmt = nullptr;
    m_peekStamp = -1;
}

// Reads a row by index through a window of its own, apart from the current row. Null means that
// there is no such row or that it has left the table. The pointer leads into m_peekRows and is
// good only until another window is read or the set closes.
const std::vector<QVariant>* RecordSet::PeekRow(long row) {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (!m_open || row < 0 || row >= GetKeyCount()) return nullptr;
    sqlite3* h = DatabaseAccess::Handle(*m_db);
    const bool fresh = m_peekStamp == sqlite3_total_changes64(h);
    if (!fresh || row < m_peekFirst || row >= m_peekFirst + long(m_peekRows.size())) {
        if (!m_peekStmt) {
            QStringList cols;
            for (int f : m_peekFields) cols << u'[' + m_fields[size_t(f)].column + u']';
            QString marks = QStringLiteral("?");
            for (int i = 1; i < kBatch; ++i) marks += QStringLiteral(",?");
            const QByteArray sql =
                (QStringLiteral("SELECT rowid") +
                 (cols.isEmpty() ? QString()
                                 : QStringLiteral(", ") + cols.join(QStringLiteral(", "))) +
                 QStringLiteral(" FROM [") + m_table + QStringLiteral("] WHERE rowid IN (") +
                 marks + u')')
                    .toUtf8();
            const int rc = sqlite3_prepare_v3(h, sql.constData(), int(sql.size()),
                                              SQLITE_PREPARE_PERSISTENT, &m_peekStmt, nullptr);
            if (rc != SQLITE_OK) {
                m_peekStmt = nullptr;
                throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
            }
        }
        // Windows on fixed boundaries: scrolling reads each window once.
        const long first = row - row % kBatch;
        // Row 130 of 150 gives first 128 and count 22; row 127 belongs to the window from 64.
        const long count = std::min<long>(kBatch, GetKeyCount() - first);
        m_peekFirst = first;
        m_peekRows.assign(size_t(count), {});
        m_peekState.assign(size_t(count), 2);
        m_batchOrder.clear();
        sqlite3_reset(m_peekStmt);
        long pos = positionOfRow(first);
        // The window counts live rows, so deleted positions between them are stepped over; count
        // keeps the walk from running past the end of the keyset.
        for (long i = 0; i < kBatch; ++i) {
            if (i < count) {
                while (m_deleted[size_t(pos)]) ++pos;
                sqlite3_bind_int64(m_peekStmt, int(i) + 1, m_keys[size_t(pos)]);
                m_batchOrder.emplace_back(m_keys[size_t(pos)], size_t(i));
                ++pos;
            } else {
                sqlite3_bind_null(m_peekStmt, int(i) + 1);
            }
        }
        std::sort(m_batchOrder.begin(), m_batchOrder.end());
        m_peekStamp = sqlite3_total_changes64(h);
        size_t cursor = 0;
        int rc;
        while ((rc = sqlite3_step(m_peekStmt)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(m_peekStmt, 0);
            while (cursor < m_batchOrder.size() && m_batchOrder[cursor].first < rowid) ++cursor;
            if (cursor == m_batchOrder.size() || m_batchOrder[cursor].first != rowid) continue;
            const size_t slot = m_batchOrder[cursor].second;
            std::vector<QVariant>& values = m_peekRows[slot];
            values.resize(m_peekFields.size());
            for (size_t c = 0; c < m_peekFields.size(); ++c) {
                const int col = int(c) + 1;
                if (sqlite3_column_type(m_peekStmt, col) == SQLITE_NULL) {
                    values[c] = QVariant();
                    continue;
                }
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_peekStmt, col));
                const int len = sqlite3_column_bytes(m_peekStmt, col);
                switch (m_fields[size_t(m_peekFields[c])].type) {
                    case FieldType::Long:
                        values[c] = QVariant(qint32(sqlite3_column_int64(m_peekStmt, col)));
                        break;
                    case FieldType::DateTime:
                        values[c] = QVariant(parseStoredDateTime(t, len));
                        break;
                    case FieldType::Text:
                        values[c] = QVariant(QString::fromUtf8(t, len));
                        break;
                }
            }
            m_peekState[slot] = 1;
        }
        sqlite3_reset(m_peekStmt);
        if (rc != SQLITE_DONE) {
            m_peekStamp = -1;
            throw DbError(DatabaseAccess::LastDriverText(*m_db), rc);
        }
    }
    const size_t slot = size_t(row - m_peekFirst);
    return m_peekState[slot] == 1 ? &m_peekRows[slot] : nullptr;
}

// Starts a new record: the current values are saved, for CancelUpdate or a move to bring back, and
// the variables are emptied. An edit begun before is dropped first, so that m_saved gets the
// values from before that edit.
void RecordSet::AddNew() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (!m_open) throw DbError(QStringLiteral("The record set is not open."));
    ensureKeys();
    dropPending();
    snapshotMembers(m_saved);
    clearMembers();
    m_editState = addnew;
}

void RecordSet::Edit() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (!m_open) throw DbError(QStringLiteral("The record set is not open."));
    ensureKeys();
    if (m_editState != noEditMode) return;  // the edited values stay
    if (IsBOF() || IsEOF() || IsDeleted()) throw DbError(QStringLiteral("No current record."));
    snapshotMembers(m_saved);
    m_editState = edit;
}

// Writes the pending change: all bound columns for a new row, only the changed ones for an edit.
// False means that an edit changed nothing and no statement ran. A new row does not enter the
// keyset here; AddToKeyset or Requery does that.
bool RecordSet::Update() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (!m_open) throw DbError(QStringLiteral("The record set is not open."));
    ensureKeys();
    if (m_editState == noEditMode)
        throw DbError(QStringLiteral("Update was called without Edit or AddNew."));
    QVariantList params;
    QString access;
    if (m_editState == addnew) {
        checkWidths(false);
        QStringList marks;
        for (const Field& f : m_fields) {
            params << memberValue(f);
            marks << QStringLiteral("?");
        }
        access = QStringLiteral("INSERT INTO [") + m_table + QStringLiteral("] (") + m_columnList +
                 QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
    } else {
        checkWidths(true);
        QStringList sets;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const QVariant now = memberValue(m_fields[i]);
            const QVariant& before = m_saved[i];
            // Validity is compared first, so a date set from NULL or to NULL counts as a change.
            const bool same =
                (now.isValid() == before.isValid()) && (!now.isValid() || now == before);
            if (same) continue;
            sets << QLatin1Char('[') + m_fields[i].column + QStringLiteral("] = ?");
            // params and sets grow together, as placeholders are filled by position; the rowid for
            // the WHERE goes in last.
            params << now;
        }
        if (sets.isEmpty()) {
            m_editState = noEditMode;
            return false;
        }
        params << QVariant(qlonglong(m_keys[size_t(m_pos)]));
        access = QStringLiteral("UPDATE [") + m_table + QStringLiteral("] SET ") +
                 sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
    }
    m_db->Execute(access, params);  // throws; the pending change stays for the caller to cancel
    if (m_editState == addnew) {
        m_lastAdded = sqlite3_last_insert_rowid(DatabaseAccess::Handle(*m_db));
        // The set goes back to the row that was current before AddNew.
        m_editState = noEditMode;
        restoreMembers(m_saved);
        // The insert moved the change counter, so this reads the current row afresh through a new
        // batch.
        if (!IsBOF() && !IsEOF() && !m_deleted[size_t(m_pos)]) loadCurrent();
    } else {
        m_editState = noEditMode;
    }
    return true;
}

void RecordSet::CancelUpdate() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    dropPending();
}

// Deletes the current row. Its position stays in the keyset, marked; m_pos stays on it and the
// variables keep their values. IsDeleted is then true until the set moves, and an Edit or a second
// Delete before that throws.
void RecordSet::Delete() {
    std::lock_guard lock(DatabaseAccess::Mutex(*m_db));
    if (!m_open) throw DbError(QStringLiteral("The record set is not open."));
    if (IsBOF() || IsEOF() || IsDeleted()) throw DbError(QStringLiteral("No current record."));
    dropPending();
    m_db->Execute(QStringLiteral("DELETE FROM [") + m_table + QStringLiteral("] WHERE rowid = ?"),
                  {QVariant(qlonglong(m_keys[size_t(m_pos)]))});
    m_deleted[size_t(m_pos)] = 1;
    m_deletedAt.insert(m_deletedAt.begin() + deletedBefore(m_pos), m_pos);
    ++m_deletedCount;
    keysetChanged();
    // The current row has been counted (it was visited); as the framework's does, the count
    // drops with it.
    if (m_highWater > 0) --m_highWater;
}

}  // namespace mv::db
