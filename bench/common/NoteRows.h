#pragma once
// Benchmark fixtures: many notes and their category links, written straight through sqlite3.
#include <sqlite3.h>

#include <QString>

// Notes 1000 .. 1000 + count - 1, dated over a year, each with the given stored memo.
inline void InsertNotes(sqlite3* h, int count, const char* memo) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO NotePad VALUES (?, ?, ?, ?)", -1, &st, nullptr);
    for (int r = 0; r < count; ++r) {
        sqlite3_bind_int(st, 1, 1000 + r);
        const QByteArray date = QStringLiteral("2026-%1-%2 10:%3:00")
                                    .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                                    .arg(r % 60, 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, "A note title", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, memo, -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// Runs one insert with a single '?' (the owner id) for each id first, first + stride, ...
inline void InsertLinks(sqlite3* h, const char* insert, int count, int first, int stride) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, insert, -1, &st, nullptr);
    for (int r = 0; r < count; ++r) {
        sqlite3_bind_int(st, 1, first + stride * r);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}
