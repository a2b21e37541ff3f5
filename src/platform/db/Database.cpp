/*
 * Runs Access-dialect statements over one SQLite connection, one thread at a time. Opening
 * resolves and tests the file before the handle is stored; after that each text is translated,
 * prepared, bound and stepped under the recursive lock, so these methods may call each other.
 * Record sets register here, borrow prepared statements and give them back, and are detached
 * before the connection goes. Failures leave as DbError with SQLite's message, which has to be
 * copied before another call on the handle replaces it.
 */
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFileInfo>
#include <cstring>
#include <utility>

#include "platform/db/Dialect.h"
#include "platform/db/FileCheck.h"
#include "platform/db/RecordSet.h"

namespace mv::db {

namespace {

constexpr int kLogLimit = 2000;

// Finalizes on every way out, so a DbError thrown after the prepare leaks no statement. Finalizing
// null does nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

unsigned char foldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Whether the needle (already folded when fold) occurs in the UTF-8 text. Folding touches
// single bytes below 0x80 only, which never occur inside a multi-byte sequence.
bool holds(const unsigned char* text, int size, const unsigned char* pat, int n, bool fold) {
    if (!text || n == 0 || size < n) return false;
    if (!fold) return memmem(text, size_t(size), pat, size_t(n)) != nullptr;
    // Candidates by memchr for each case of the first byte, then the rest folded.
    const unsigned char lo = pat[0];
    const unsigned char up = lo >= 'a' && lo <= 'z' ? lo - 32 : lo;
    // One past the last place a match can start: with size 5 and n 3 that is text + 3, so starts 0
    // to 2 are tried and at[k] stays inside the text.
    const unsigned char* end = text + size - n + 1;
    const unsigned char* nextLo =
        static_cast<const unsigned char*>(std::memchr(text, lo, size_t(end - text)));
    const unsigned char* nextUp =
        up == lo ? nullptr
                 : static_cast<const unsigned char*>(std::memchr(text, up, size_t(end - text)));
    // The nearer candidate is tested and then only its own pointer moves on. For needle "ab" in
    // "xAb", nextLo is null and nextUp stands at 1; the 'b' matches and the result is true.
    while (nextLo || nextUp) {
        const bool takeLo = nextLo && (!nextUp || nextLo < nextUp);
        const unsigned char* at = takeLo ? nextLo : nextUp;
        int k = 1;
        while (k < n && foldAscii(at[k]) == pat[k]) ++k;
        if (k == n) return true;
        const unsigned char c = takeLo ? lo : up;
        const unsigned char* next =
            at + 1 < end
                ? static_cast<const unsigned char*>(std::memchr(at + 1, c, size_t(end - at - 1)))
                : nullptr;
        (takeLo ? nextLo : nextUp) = next;
    }
    return false;
}

// mv_holds(text, needle, fold): 1 when text holds needle as it is (no pattern). fold non-zero:
// the letters A to Z in text count as a to z, and the caller gives the needle folded so;
// nothing else is folded. NULL holds nothing.
void holdsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Text before bytes: the first call may convert the value to UTF-8, and the length must be
    // that of the converted form.
    const unsigned char* needle = sqlite3_value_text(argv[1]);
    const int n = sqlite3_value_bytes(argv[1]);
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    sqlite3_result_int(ctx, holds(text, size, needle, n, sqlite3_value_int(argv[2]) != 0));
}

}  // namespace

Database::Database() = default;

Database::~Database() { Close(); }

void Database::Open(const QString& connect, const DataSourceRegistry* registry) {
    OpenFile(ConnectFile(connect, registry));
}

// An open connection is closed before the new path is looked at, so a failed call leaves the
// object closed, not on its former file. The handle is stored only once the tests have passed.
void Database::OpenFile(const QString& path, bool readOnly) {
    std::lock_guard lock(m_mutex);
    if (m_db) Close();
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        throw DbError(QStringLiteral("The database file %1 does not exist.").arg(path));
    if (!fi.isFile()) throw DbError(QStringLiteral("%1 is not a database file.").arg(path));
    int flags = SQLITE_OPEN_FULLMUTEX | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(fi.absoluteFilePath()).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db))
                                : QStringLiteral("Cannot open %1.").arg(path);
        // SQLite can hand back a handle even when opening fails; it must be closed too, after its
        // message is copied.
        sqlite3_close(db);
        throw DbError(text, rc);
    }
    // From here on codes may carry a detail in their upper bits, which ClassifyDriverError masks
    // away.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    // Reading the schema tells a database from any other file.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw DbError(text, rc);
    }
    sqlite3_exec(db, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    // The plain-text search of the record sets (RecordSet::KeysWithText).
    sqlite3_create_function_v2(db, "mv_holds", 3,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               holdsFunction, nullptr, nullptr, nullptr);
    m_db = db;
    m_path = fi.absoluteFilePath();
    // SQLite falls back to reading only when a file asked for read-write is write-protected, so
    // the connection is asked as well.
    m_readOnly = readOnly || sqlite3_db_readonly(db, "main") == 1;
}

bool Database::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

// The order matters: sets are detached while the handle is still valid, and a statement given to
// KeepStatement meanwhile is finalized by the loop after it. The path and the read-only flag stay
// as they were. Calling this on a closed object does no harm.
void Database::Close() {
    std::lock_guard lock(m_mutex);
    // Copy: a set removes itself while being detached.
    const auto sets = m_sets;
    for (RecordSet* rs : sets) rs->DetachFromDatabase();
    m_sets.clear();
    for (sqlite3_stmt* st : std::as_const(m_statements)) sqlite3_finalize(st);
    m_statements.clear();
    if (m_db) {
        // Unlike sqlite3_close, the v2 form does not refuse while a statement is still
        // unfinalized; the connection is freed with the last of them.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Both locks are taken together, so two threads taking over in opposite directions cannot
// deadlock. Prepared statements belong to their handle and therefore move with it. Without the
// test for self, Close would destroy the very connection to be taken.
void Database::TakeConnection(Database& other) {
    if (&other == this) return;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    Close();
    m_db = std::exchange(other.m_db, nullptr);
    m_path = std::exchange(other.m_path, QString());
    m_readOnly = std::exchange(other.m_readOnly, false);
    m_statements = std::exchange(other.m_statements, {});
    m_log += std::exchange(other.m_log, {});
    // The oldest entries go first: 1500 own and 800 taken make 2300, so the first 300 are dropped.
    if (m_log.size() > kLogLimit) m_log.remove(0, m_log.size() - kLogLimit);
}

// The statement leaves the cache and the caller owns it until KeepStatement, so two sets never
// step the same one. Null means that none is kept under exactly this text and the caller has to
// prepare its own.
sqlite3_stmt* Database::TakeStatement(const QByteArray& sql) {
    std::lock_guard lock(m_mutex);
    const auto it = m_statements.find(sql);
    if (it == m_statements.end()) return nullptr;
    sqlite3_stmt* st = it.value();
    m_statements.erase(it);
    return st;
}

void Database::KeepStatement(sqlite3_stmt* st) {
    if (!st) return;
    // Enough for the sets of a few views; past that a statement is simply finalized.
    constexpr qsizetype kKept = 64;
    std::lock_guard lock(m_mutex);
    // A reset ends the statement's read but keeps its bound values, so these are cleared
    // separately; the next user starts with all parameters null.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!m_db || m_statements.size() >= kKept) {
        sqlite3_finalize(st);
        return;
    }
    m_statements.insert(QByteArray(sqlite3_sql(st)), st);
}

QString Database::FilePath() const { return m_path; }

bool Database::IsReadOnly() const { return m_readOnly; }

// Call it directly after the failing call, with the lock held. The message is copied before the
// throw unwinds the caller's Stmt, whose finalize also uses the connection.
void Database::fail(int rc) const {
    const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                              : QStringLiteral("The database is not open.");
    throw DbError(text, rc);
}

void Database::LogStatement(const QString& accessSql) const {
    std::lock_guard lock(m_mutex);
    m_log.append(accessSql);
    if (m_log.size() > kLogLimit) m_log.remove(0, m_log.size() - kLogLimit);
}

QStringList Database::StatementLog() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

void Database::ClearStatementLog() {
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

QString Database::LastDriverText() const {
    std::lock_guard lock(m_mutex);
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

void Database::ExecuteSQL(const QString& accessSql) { Execute(accessSql, {}); }

namespace {

// Binds params in order; SQLite counts from 1, hence i + 1. A value beyond the last placeholder
// fails with a range error and throws, while placeholders without a value stay null. Types not
// listed are bound as their text.
void bindAll(sqlite3_stmt* st, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int idx = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st, idx);
        } else {
            switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Long:
                case QMetaType::LongLong:
                case QMetaType::Short:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(st, idx, v.toLongLong());
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(st, idx, v.toDouble());
                    break;
                case QMetaType::QDateTime: {
                    const QByteArray t = v.toDateTime().toString(kDateTimeFormat).toUtf8();
                    // The byte array dies at the end of this case, so SQLite must make its own
                    // copy.
                    rc = sqlite3_bind_text(st, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const QByteArray t = v.toString().toUtf8();
                    rc = sqlite3_bind_text(st, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
        }
        if (rc != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errstr(rc)), rc);
    }
}

// SQLite's column pointers hold only until the next step, so the value is copied out here.
QVariant columnValue(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(st, col)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st, col));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                  sqlite3_column_bytes(st, col)));
    }
}

}  // namespace

// Runs each statement of the text in turn, preparing one only after the one before has finished,
// so a later statement can use a table an earlier one created. Only the first gets params. Outside
// a Transaction, statements already done stay done when a later one fails. The text is logged
// before it runs, so failed ones appear too.
void Database::Execute(const QString& accessSql, const QVariantList& params) {
    std::lock_guard lock(m_mutex);
    LogStatement(accessSql);
    if (!m_db) fail(SQLITE_MISUSE);
    const QByteArray sql = TranslateAccess(accessSql).toUtf8();
    const char* tail = sql.constData();
    const char* end = tail + sql.size();
    bool first = true;
    while (tail < end) {
        Stmt st;
        int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &st.s, &tail);
        if (rc != SQLITE_OK) fail(rc);
        if (!st.s) break;  // only white space or a comment left
        if (first) bindAll(st.s, params);
        first = false;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(rc);
    }
}

QList<QVariantList> Database::QueryRows(const QString& accessSql, const QVariantList& params) {
    std::lock_guard lock(m_mutex);
    LogStatement(accessSql);
    if (!m_db) fail(SQLITE_MISUSE);
    const QByteArray sql = TranslateAccess(accessSql).toUtf8();
    Stmt st;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st.s, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    QList<QVariantList> rows;
    if (!st.s) return rows;
    bindAll(st.s, params);
    const int cols = sqlite3_column_count(st.s);
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c) row.append(columnValue(st.s, c));
        rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE) fail(rc);
    return rows;
}

namespace {

// Prepares a statement that only reads; anything else throws with a readable text.
sqlite3_stmt* prepareReadOnly(sqlite3* db, const QString& accessSql) {
    const QString translated = TranslateAccess(accessSql);
    const QString refused = QStringLiteral("A report query may only read: one SELECT statement.");
    // The prefix test is needed beside sqlite3_stmt_readonly, which also says yes to statements
    // such as BEGIN. A query starting with WITH or a comment is refused as well.
    if (!translated.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        throw DbError(refused);
    const QByteArray sql = translated.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, &tail);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        throw DbError(text, rc);
    }
    // A second statement after the first one is refused, not silently dropped.
    const QByteArray rest = tail ? QByteArray(tail).trimmed() : QByteArray();
    // A lone closing semicolon passes; "SELECT 1; SELECT 2" leaves a rest and is refused, as is a
    // trailing comment.
    if (!st || !sqlite3_stmt_readonly(st) || (!rest.isEmpty() && rest != ";")) {
        sqlite3_finalize(st);
        throw DbError(refused);
    }
    return st;
}

}  // namespace

// Preparing needs the open connection, since an unknown table or column also fails here, with the
// driver's text instead of the refusal.
void Database::CheckReadOnly(const QString& accessSql) {
    std::lock_guard lock(m_mutex);
    if (!m_db) fail(SQLITE_MISUSE);
    sqlite3_finalize(prepareReadOnly(m_db, accessSql));
}

// The column names arrive before the first step, so also for an empty result. Callbacks run with
// the lock held and the statement open: other threads wait meanwhile. The row list is reused, so a
// callback must copy what it wants to keep. When a later step fails, earlier rows have already
// been delivered.
void Database::QueryReadOnly(const QString& accessSql,
                             const std::function<void(const QStringList&)>& onColumns,
                             const std::function<void(const QVariantList&)>& onRow) {
    std::lock_guard lock(m_mutex);
    LogStatement(accessSql);
    if (!m_db) fail(SQLITE_MISUSE);
    Stmt st;
    st.s = prepareReadOnly(m_db, accessSql);
    int rc = SQLITE_OK;
    const int cols = sqlite3_column_count(st.s);
    QStringList names;
    names.reserve(cols);
    for (int c = 0; c < cols; ++c) names.append(QString::fromUtf8(sqlite3_column_name(st.s, c)));
    onColumns(names);
    QVariantList row;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        row.clear();
        row.reserve(cols);
        for (int c = 0; c < cols; ++c) row.append(columnValue(st.s, c));
        onRow(row);
    }
    if (rc != SQLITE_DONE) fail(rc);
}

// Reads the whole result and keeps one value. An invalid result means either no row or a null in
// the first column.
QVariant Database::QueryValue(const QString& accessSql, const QVariantList& params) {
    const auto rows = QueryRows(accessSql, params);
    if (rows.isEmpty() || rows.first().isEmpty()) return {};
    return rows.first().first();
}

// BEGIN IMMEDIATE takes the write lock before fn runs, so a conflict with another writer shows up
// before any work is done. A nested call undoes only its own step on a throw; when the outer fn
// catches it, the outer work goes on and its COMMIT decides what is stored.
void Database::Transaction(const std::function<void()>& fn) {
    std::lock_guard lock(m_mutex);
    if (!m_db) fail(SQLITE_MISUSE);
    // Inside an outer transaction a savepoint keeps the step undoable on its own.
    const bool nested = sqlite3_get_autocommit(m_db) == 0;
    const char* begin = nested ? "SAVEPOINT mv_step" : "BEGIN IMMEDIATE";
    const char* commit = nested ? "RELEASE mv_step" : "COMMIT";
    // ROLLBACK TO undoes the changes but leaves the savepoint standing, so it must be released
    // too. With equal names SQLite picks the innermost, which is the one of this call.
    const char* rollback = nested ? "ROLLBACK TO mv_step; RELEASE mv_step" : "ROLLBACK";
    int rc = sqlite3_exec(m_db, begin, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    try {
        fn();
    } catch (...) {
        sqlite3_exec(m_db, rollback, nullptr, nullptr, nullptr);
        throw;
    }
    rc = sqlite3_exec(m_db, commit, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A failed COMMIT can leave the transaction open, so it is rolled back; the message is
        // copied first because the rollback would replace it.
        const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_exec(m_db, rollback, nullptr, nullptr, nullptr);
        throw DbError(text, rc);
    }
}

void Database::Attach(RecordSet* rs) {
    std::lock_guard lock(m_mutex);
    m_sets.insert(rs);
}

// Erasing a set that is not registered does nothing, so a set may call this again after Close has
// cleared the list.
void Database::Detach(RecordSet* rs) {
    std::lock_guard lock(m_mutex);
    m_sets.erase(rs);
}

}  // namespace mv::db
