#pragma once
// What the benchmarks of a record view share: a fixture file for each size, the program's
// state around one open view, sqlite3 reading a view's keys as the reference, and the names
// under which the runs are registered and paired.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "categories/CCategoryManager.h"
#include "data/Seed.h"
#include "platform/db/Database.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"

namespace mv::bench {

// A database file as the program makes it, then filled by sqlite3 itself in one transaction:
// the fastest way in, and no part of what is measured.
struct FixtureFile {
    QTemporaryDir dir;
    QString path;
    explicit FixtureFile(const std::function<void(sqlite3*)>& fill) {
        path = dir.filePath(QStringLiteral("qorvel.mdb"));
        mv::data::MakeDatabaseFile(path);
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        fill(h);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
};

// One fixture for each size, made when first asked for: each caller (each fill) has its own.
template <class Fill>
const FixtureFile& CachedFixture(int size, Fill fill) {
    static std::map<int, std::unique_ptr<FixtureFile>> made;
    auto& f = made[size];
    if (!f) f = std::make_unique<FixtureFile>([&](sqlite3* h) { fill(h, size); });
    return *f;
}

// The program's state around one open view of a module: the database, the module's category
// manager on primary 1, every question answered with its default button (OK).
struct ViewSession {
    mv::db::Database db;
    mv::gui::ScriptedMessageService messages;
    mv::gui::MessageServiceScope scope{&messages};
    CCategoryManager* manager = nullptr;
    int module;

    ViewSession(const QString& path, int moduleId) : module(moduleId) {
        db.OpenFile(path);
        CurrentDatabase = &db;
        manager = CategoryManagerForModule(module);
        manager->Init(module);
        manager->Load();
        manager->CurrentPrimaryID = 1;
        manager->CurrentSecondaryID = 0;
    }
    ~ViewSession() {
        ActiveModuleView = nullptr;
        CurrentDatabase = nullptr;
    }
    ViewSession(const ViewSession&) = delete;
    ViewSession& operator=(const ViewSession&) = delete;

    template <class View>
    std::unique_ptr<View> open() {
        auto view = std::make_unique<View>();
        ActiveModuleView = view.get();
        view->CreateView(module);
        return view;
    }
};

// sqlite3 reading the rowids that sql gives, in its order, once an iteration.
inline void RawKeys(benchmark::State& state, const QString& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                    nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        std::vector<sqlite3_int64> keys;
        while (sqlite3_step(st) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(keys.data());
    }
    sqlite3_close(db);
}

// The name a run registered with Register has, as the ratio pairs name it.
inline std::string RunName(const char* bench, int n, int iterations, int repeats = 3,
                           bool manualTime = false) {
    return std::string(bench) + "/" + std::to_string(n) +
           "/iterations:" + std::to_string(iterations) + "/repeats:" + std::to_string(repeats) +
           (manualTime ? "/manual_time" : "");
}

// A run of fn on n records, in milliseconds, repeats times.
inline benchmark::internal::Benchmark* Register(const char* name, void (*fn)(benchmark::State&),
                                                int n, int iterations, int repeats = 3) {
    return benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations)
        ->Arg(n)
        ->Repetitions(repeats);
}

}  // namespace mv::bench
