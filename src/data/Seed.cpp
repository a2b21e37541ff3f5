/*
 * Builds a new database file in three steps: an empty file readable by its owner alone, then the
 * tables from CreateSchema, then the starting rows. The order matters, since seeding inserts into
 * tables that must already exist and be empty. Ids are fixed by position in the seed arrays, and
 * the counters are started just past them, so the array lengths tie the lookup rows and
 * CounterStartValue together. A failure while building the tables or rows deletes the file, so no
 * half-made database is left at the path.
 */
#include "data/Seed.h"

#include <QFile>
#include <QFileInfo>
#include <iterator>

#include "data/CounterIndex.h"
#include "data/Schema.h"
#include "data/SeedTables.h"
#include "platform/db/Database.h"

namespace mv::data {

namespace {

// Seeded ids run from 1 to the array length, so each count is also the highest id in its table. A
// row added to an array moves the counter start along with it.
constexpr long kCountryCount = long(std::size(seed::kCountries));
constexpr long kStateCount = long(std::size(seed::kStates));

// Components run from 0 to 255. The packed form below puts red in the low byte, so {0, 0, 128}
// becomes 128 << 16 = 8388608 and white becomes 16777215.
struct Rgb {
    int r, g, b;
};

// The whole-colour form kept in the calendar columns.
constexpr long whole(Rgb c) { return c.r | (c.g << 8) | (c.b << 16); }

// One row each of Colors and Fonts is made per entry. The tint serves twice, as the dialog
// background and as the background of static text.
struct Scheme {
    int module;
    Rgb dlgBg;
};

// Plain background with a light tint per module; dark text on light fields throughout.
constexpr Scheme kSchemes[] = {
    {1, {232, 236, 244}}, {2, {244, 240, 228}}, {3, {232, 242, 234}}, {5, {236, 236, 236}},
    {6, {240, 234, 242}}, {7, {242, 236, 230}}, {8, {234, 240, 242}},
};

}  // namespace

// States and countries fill ids 1 to count after their built-in row 0, so the next free id is
// count + 1; fifty seeded rows would give 51. Counters whose tables get no seed rows fall to the
// default of 1, which keeps 0 free for built-in rows.
long CounterStartValue(long index) {
    switch (index) {
        case kCounterStates:
            return kStateCount + 1;
        case kCounterPrimary:
            return 3;  // 0, 1 and 2 are built in
        case kCounterCountries:
            return kCountryCount + 1;
        case kCounterSecurity:
            return 1;  // 0 is the sentinel
        default:
            return 1;
    }
}

// Everything goes in as one transaction, so an error in a late insert does not leave the earlier
// rows behind. The inserts use fixed ids, so the function is meant to run once per file.
void SeedDatabase(mv::db::Database& db) {
    // Country ids are array position plus one, so id 187 is element 186. The build stops if the
    // array becomes too short to reach it.
    static_assert(kUnitedStatesCountryId <= kCountryCount);
    db.Transaction([&] {
        // The position is the counter's number: labels[0] names counter 1 and labels[10] names
        // counter 11. Reordering the list would put names on the wrong counters.
        static const char* const labels[] = {"States",         "Primary Categories",
                                             "Address Book",   "Secondary Categories",
                                             "Countries",      "Appointments",
                                             "Notepad",        "Users",
                                             "Communications", "Diary",
                                             "Things To Do"};
        for (long i = 1; i <= 11; ++i) {
            db.Execute(QStringLiteral("INSERT INTO [Counters] ([index], [name], [value]) "
                                      "VALUES (?, ?, ?)"),
                       {qlonglong(i), QString::fromLatin1(labels[i - 1]),
                        qlonglong(CounterStartValue(i))});
        }

        // Row 0 holds the sentinel, which is why the counter for this table starts at 1.
        db.Execute(QStringLiteral("INSERT INTO [Security] ([id], [name], [password]) "
                                  "VALUES (0, ?, '')"),
                   {QString::fromLatin1(kSentinelName)});

        // Built-in primaries, shared by every module whatever their dialogID.
        const char* const primaries[] = {"All Records", "Default", "Internet Favorites"};
        // These take ids 0, 1 and 2; a fourth built-in needs the start value 3 in
        // CounterStartValue raised as well.
        for (int id = 0; id < 3; ++id) {
            db.Execute(QStringLiteral("INSERT INTO [Primary] ([primaryID], [dialogID], [nName]) "
                                      "VALUES (?, 0, ?)"),
                       {id, QString::fromLatin1(primaries[id])});
        }

        const Rgb black{0, 0, 0}, white{255, 255, 255};
        for (const Scheme& s : kSchemes) {
            // The insert below names no columns, so these 25 values must stay in the table's
            // column order and match its column count.
            const QVariantList v = {s.module,
                                    4,  // cID, plain background
                                    s.dlgBg.r,
                                    s.dlgBg.g,
                                    s.dlgBg.b,
                                    black.r,
                                    black.g,
                                    black.b,  // control
                                    white.r,
                                    white.g,
                                    white.b,
                                    black.r,
                                    black.g,
                                    black.b,  // edit
                                    s.dlgBg.r,
                                    s.dlgBg.g,
                                    s.dlgBg.b,
                                    32,
                                    32,
                                    32,  // static
                                    qlonglong(whole(white)),
                                    qlonglong(whole(black)),
                                    qlonglong(whole(black)),
                                    qlonglong(whole({160, 160, 160})),
                                    qlonglong(whole({0, 0, 128}))};
            // One placeholder per value keeps the statement in step with the list above when a
            // value is added.
            QStringList marks;
            for (int i = 0; i < v.size(); ++i) marks << QStringLiteral("?");
            db.Execute(QStringLiteral("INSERT INTO [Colors] VALUES (%1)")
                           .arg(marks.join(QStringLiteral(", "))),
                       v);
            // cID, Height, Width, Escapement, Orientation, Weight, Italic, ULine, SOut,
            // CharSet, OutPrecision, ClipPrecision, Quality, PitchFamily, Face
            db.Execute(QStringLiteral("INSERT INTO [Fonts] VALUES "
                                      "(?, -13, 0, 0, 0, 400, 0, 0, 0, 1, 4, 0, 2, 4, ?)"),
                       {s.module, QStringLiteral("DejaVu Sans")});
        }

        // Row 0 with an empty name keeps entries without a country or state in inner joins.
        db.Execute(QStringLiteral("INSERT INTO [Countries] VALUES (0, '', '', 0)"));
        // Array element 0 becomes id 1, because row 0 is taken by the empty entry. Reordering the
        // array would change ids that other code relies on, such as the one for the United States.
        for (long i = 0; i < kCountryCount; ++i) {
            const auto& c = seed::kCountries[i];
            db.Execute(QStringLiteral("INSERT INTO [Countries] VALUES (?, ?, ?, ?)"),
                       {qlonglong(i + 1), QString::fromLatin1(c.abbreviation),
                        QString::fromUtf8(c.name), c.number});
        }
        db.Execute(QStringLiteral("INSERT INTO [States] VALUES (0, '', '')"));
        // Same numbering as the countries: id is position plus one, after the empty row 0.
        for (long i = 0; i < kStateCount; ++i) {
            const auto& s = seed::kStates[i];
            db.Execute(QStringLiteral("INSERT INTO [States] VALUES (?, ?, ?)"),
                       {qlonglong(i + 1), QString::fromUtf8(s.name), QString::fromLatin1(s.code)});
        }
    });
}

// The path must be free. The inner block closes the empty file before SQLite opens it.
void MakeDatabaseFile(const QString& path) {
    if (QFileInfo::exists(path))
        throw mv::db::DbError(QStringLiteral("%1 exists already.").arg(path));
    {
        // SQLite takes an empty file for an empty database; the connection never creates one.
        // It will hold every note and stored password: for the user alone, whatever the umask.
        QFile f(path);
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // NewOnly makes the creation itself fail if a file has appeared since the check above, so
        // an existing file is not overwritten.
        if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly, ownerOnly))
            throw mv::db::DbError(
                QStringLiteral("Cannot create %1: %2").arg(path, f.errorString()));
        // The mode given to open() is still cut down by the umask; this call sets the exact
        // owner-only mode before any data is written.
        if (!f.setPermissions(ownerOnly)) {
            f.remove();
            throw mv::db::DbError(
                QStringLiteral("Cannot make %1 private: %2").arg(path, f.errorString()));
        }
    }
    // Tables and rows are two separate transactions, so a failed seeding would leave a file with
    // empty tables. The connection is a local of this block and is destroyed before the handler
    // removes the file; the caller then gets the original exception.
    try {
        mv::db::Database db;
        db.OpenFile(path);
        CreateSchema(db);
        SeedDatabase(db);
        db.Close();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

}  // namespace mv::data
