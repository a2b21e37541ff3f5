// The address book with many entries, in one run:
// - opening the view (the keyset under the category filter, the current entry shown) against
//   sqlite3 reading the same keys in the same order and that entry's row;
// - moving to the next entry against sqlite3 reading that one row;
// - adding and deleting an entry at 100,000 entries against the same at 1,000: the cost of
//   one change must not grow with the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/CAddressBookView.h"
#include "categories/CCategoryManager.h"
#include "common/NoteRows.h"
#include "common/RatioReporter.h"
#include "common/ViewBench.h"
#include "data/CurrentIds.h"
#include "data/Seed.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/LocalTime.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"

using mv::db::Database;

namespace {

constexpr int kModule = 1;
constexpr int kEntries = 100000;
constexpr int kFewEntries = 1000;

const char* const kFilter =
    "[cID] IN (SELECT Primary_Relation.ownerID FROM Primary_Relation WHERE [primaryID] = 1 AND "
    "[dialogID] = 1)";

// Entries 1000 .. 1000 + count - 1, their last names in an order of their own, each filed
// under the built-in primary 1 of module 1.
const mv::bench::FixtureFile& fixture(int entries) {
    return mv::bench::CachedFixture(entries, [](sqlite3* h, int count) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO AB ([cID], [NameF], [NameL], [Company], [City], [stateID], "
                           "[countryID], [EMAIL], [PH]) VALUES (?, 'Ann', ?, 'Acme', 'Leeds', 1, "
                           "187, 'ann@example.org', '555 0100')",
                           -1, &st, nullptr);
        for (int r = 0; r < count; ++r) {
            sqlite3_bind_int(st, 1, 1000 + r);
            const QByteArray last = QStringLiteral("Name %1")
                                        .arg((r * 7919) % 100003, 6, 10, QLatin1Char('0'))
                                        .toUtf8();
            sqlite3_bind_text(st, 2, last.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        InsertLinks(h, "INSERT INTO Primary_Relation VALUES (?, 1, 1)", count, 1000, 1);
        sqlite3_exec(h, "UPDATE Counters SET value = 10000000 WHERE [index] = 3", nullptr, nullptr,
                     nullptr);
    });
}

// The program's state around one open view, no entry shown yet.
struct Session : mv::bench::ViewSession {
    explicit Session(int entries) : ViewSession(fixture(entries).path, kModule) {
        CurrentEntryID = 0;
        EditMode = EditNone;
    }
    std::unique_ptr<CAddressBookView> open() { return ViewSession::open<CAddressBookView>(); }
};

// The view opened on the entry shown last time, half way down the sorted entries.
void BM_OpenAddressBook(benchmark::State& state) {
    const int entries = int(state.range(0));
    Session s(entries);
    const long current = 1000 + entries / 2;
    long shown = 0;
    for (auto _ : state) {
        CurrentEntryID = current;
        auto view = s.open();
        shown = view->Set()->m_cID;
        state.PauseTiming();
        ActiveModuleView = nullptr;
        view.reset();
        state.ResumeTiming();
    }
    if (shown != current) state.SkipWithError("the view did not show the current entry");
}

sqlite3* rawOpen(int entries) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture(entries).path.toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    return db;
}

void readRow(sqlite3* db, sqlite3_stmt* row, sqlite3_int64 key) {
    sqlite3_bind_int64(row, 1, key);
    if (sqlite3_step(row) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(row); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(row, c));
    sqlite3_reset(row);
    (void)db;
}

// sqlite3 reading the keys of the view's rows in its order, then the current entry's row.
void BM_RawOpenKeys(benchmark::State& state) {
    const int entries = int(state.range(0));
    sqlite3* db = rawOpen(entries);
    const QByteArray sql =
        mv::db::TranslateAccess(QStringLiteral("SELECT rowid, [cID] FROM [AB] WHERE (") +
                                QLatin1String(kFilter) +
                                QStringLiteral(") ORDER BY [NameL], [Company], rowid"))
            .toUtf8();
    const long current = 1000 + entries / 2;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        std::vector<sqlite3_int64> keys;
        sqlite3_int64 at = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            keys.push_back(sqlite3_column_int64(st, 0));
            if (sqlite3_column_int64(st, 1) == current) at = keys.back();
        }
        sqlite3_finalize(st);
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM AB WHERE rowid = ?", -1, &row, nullptr);
        readRow(db, row, at);
        sqlite3_finalize(row);
        benchmark::DoNotOptimize(keys.data());
    }
    sqlite3_close(db);
}

// One next-entry move, from the first entry on.
void BM_NextEntry(benchmark::State& state) {
    const int entries = int(state.range(0));
    Session s(entries);
    auto view = s.open();
    const int before = RecordPosition;
    int moves = 0;
    for (auto _ : state) {
        view->OnMove(ID_RECORD_NEXT);
        ++moves;
    }
    if (RecordPosition != before + moves) state.SkipWithError("the view did not move");
    ActiveModuleView = nullptr;
}

// sqlite3 reading one row by its key, a different row each time.
void BM_RawOneRow(benchmark::State& state) {
    const int entries = int(state.range(0));
    sqlite3* db = rawOpen(entries);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM AB WHERE rowid = ?", -1, &row, nullptr);
    sqlite3_int64 key = 1;
    for (auto _ : state) readRow(db, row, key++);
    sqlite3_finalize(row);
    sqlite3_close(db);
}

// New entry, a last name typed, saved: written with its id and link, placed and shown.
void BM_AddEntry(benchmark::State& state) {
    const int entries = int(state.range(0));
    Session s(entries);
    auto view = s.open();
    const long before = view->Set()->GetKeyCount();
    long added = 0;
    for (auto _ : state) {
        view->OnNewEntry();
        QLineEdit* last = view->Edit(AddressCtl::NameL);
        last->setText(QStringLiteral("Name 050000 new"));
        last->setModified(true);
        view->OnSaveCommand();
        ++added;
        state.PauseTiming();
        s.messages.clear();
        state.ResumeTiming();
    }
    if (view->Set()->GetKeyCount() != before + added || EditMode != EditNone ||
        view->Edit(AddressCtl::NameL)->text() != QStringLiteral("Name 050000 new"))
        state.SkipWithError("the new entries were not placed and shown");
    ActiveModuleView = nullptr;
}

// The shown entry deleted (the question answered OK), with its links and communications.
void BM_DeleteEntry(benchmark::State& state) {
    const int entries = int(state.range(0));
    Session s(entries);
    auto view = s.open();
    const long before = view->Set()->GetKeyCount();
    long deleted = 0;
    for (auto _ : state) {
        view->OnDeleteEntry();
        ++deleted;
        state.PauseTiming();
        s.messages.clear();
        state.ResumeTiming();
    }
    if (view->Set()->GetKeyCount() != before - deleted || view->IsEmpty())
        state.SkipWithError("the entries were not deleted");
    ActiveModuleView = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using mv::bench::RunName;
    mv::db::PinLocalTimeZone();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // MV_BENCH_SMALL: small sizes only, for CI.
    const int many = mv::bench::Size(kEntries, 2000);
    const int few = mv::bench::Size(kFewEntries, 100);
    std::vector<RatioReporter::Pair> pairs;
    // The reads first: the changes below add and remove entries.
    mv::bench::Register("BM_OpenAddressBook", BM_OpenAddressBook, many, 3);
    mv::bench::Register("BM_RawOpenKeys", BM_RawOpenKeys, many, 3);
    pairs.push_back(
        {RunName("BM_OpenAddressBook", many, 3), RunName("BM_RawOpenKeys", many, 3), 2.0});
    mv::bench::Register("BM_NextEntry", BM_NextEntry, many, 200);
    mv::bench::Register("BM_RawOneRow", BM_RawOneRow, many, 200);
    pairs.push_back({RunName("BM_NextEntry", many, 200), RunName("BM_RawOneRow", many, 200), 10.0});
    for (int n : {few, many}) {
        mv::bench::Register("BM_AddEntry", BM_AddEntry, n, 5);
        mv::bench::Register("BM_DeleteEntry", BM_DeleteEntry, n, 5);
    }
    pairs.push_back({RunName("BM_AddEntry", many, 5), RunName("BM_AddEntry", few, 5), 1.5});
    pairs.push_back({RunName("BM_DeleteEntry", many, 5), RunName("BM_DeleteEntry", few, 5), 1.5});
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
