// The import dialog against the raw libraries doing the same work, in one run: listing a
// folder of .eml messages against GMime parsing the same files, and importing contacts one
// by one from a vCard folder against sqlite3 inserting the same rows one statement each.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "common/RatioReporter.h"
#include "data/Schema.h"
#include "data/Seed.h"
#include "import/COutlookImportDlg.h"
#include "import/MailStoreSource.h"
#include "platform/db/Database.h"
#include "platform/db/LocalTime.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MessageService.h"
#include "platform/mailstore/FolderStore.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

namespace {

const int kMessages = mv::bench::Size(10000, 300);
// Every import is a committed write: a small run takes few.
const int kContacts = mv::bench::Size(10000, 100);
// 10000 contacts make 100 files, the 100 of a small run just one.
constexpr int kCardsPerFile = 100;

// The input of both mail benchmarks and of the contact import, on disk under root/store.
// RootSource opens root, so store is the store the dialog shows, with mail and cards as its
// folders. The temporary folder goes when the static object is destroyed at exit.
struct Files {
    QTemporaryDir dir;
    QString mailFolder, cardFolder;
    QStringList mailFiles;
    Files() {
        mailFolder = dir.filePath("root/store/mail");
        cardFolder = dir.filePath("root/store/cards");
        QDir().mkpath(mailFolder);
        QDir().mkpath(cardFolder);
        for (int i = 0; i < kMessages; ++i) {
            // Padded to six digits, so message 42 is 000042.eml and order by name equals order by
            // number.
            const QString path = mailFolder + QStringLiteral("/%1.eml").arg(i, 6, 10, QChar('0'));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            // arg replaces every %1 with the message number. The sender and the subject are
            // encoded words in two character sets, so reading the headers includes decoding them.
            f.write(QStringLiteral("From: =?UTF-8?Q?J=C3=B6rg_Sender_%1?= <j%1@example.org>\r\n"
                                   "To: Anna <a@example.org>, Bert <b@example.org>\r\n"
                                   "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_number_%1?=\r\n"
                                   "Date: Tue, 1 Feb 2000 10:00:00 +0100\r\nMIME-Version: 1.0\r\n"
                                   "Content-Type: multipart/alternative; boundary=BB\r\n\r\n"
                                   "--BB\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                   "Content-Transfer-Encoding: quoted-printable\r\n\r\n")
                        .arg(i)
                        .toUtf8());
            for (int l = 0; l < 30; ++l)
                f.write("A line of the message text, =C3=A4 and more.\r\n");
            f.write("--BB\r\nContent-Type: text/html\r\n\r\n<p>the same as HTML</p>\r\n--BB--\r\n");
            // BM_GMimeParsesMail walks this list, so it reads exactly the files the dialog finds
            // in the folder.
            mailFiles << path;
        }
        // Starts a file only while contacts are left: 250 contacts would give files 0, 1 and 2.
        for (int file = 0; file * kCardsPerFile < kContacts; ++file) {
            QFile f(cardFolder + QStringLiteral("/%1.vcf").arg(file));
            f.open(QIODevice::WriteOnly);
            // The second condition cuts the last file short: with 250 contacts, file 2 would stop
            // after 50 cards.
            for (int c = 0; c < kCardsPerFile && file * kCardsPerFile + c < kContacts; ++c) {
                // Numbered across the files, so card 5 of file 3 is contact 305 and no two cards
                // are alike.
                const int n = file * kCardsPerFile + c;
                f.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Müller%1;Jörg;;;\r\n"
                                       "FN:Jörg Müller%1\r\nORG:Firma %1\r\nTITLE:Chef\r\n"
                                       "EMAIL;TYPE=INTERNET:j%1@example.org\r\n"
                                       "TEL;TYPE=HOME:+49 30 %1\r\nTEL;TYPE=WORK,FAX:+49 30 9%1\r\n"
                                       "ADR;TYPE=WORK:;;Hauptstr. %1;Berlin;;10115;Germany\r\n"
                                       "NOTE:Notiz %1\r\nEND:VCARD\r\n")
                            .arg(n)
                            .toUtf8());
            }
        }
    }
};

Files& files() {
    // main makes the first call, before any benchmark runs.
    static Files f;
    return f;
}

// Hands the dialog the generated folder, whatever parent widget and flag it passes in.
struct RootSource : mv::import::MailStoreSource {
    std::unique_ptr<mv::mailstore::MailStore> open(QWidget*, bool) override {
        return mv::mailstore::FolderStore::open(files().dir.filePath("root"));
    }
};

// The least view that can stand as ActiveModuleView during the import.
struct AddressBook : CMVView {
    AddressBook() : CMVView(0) { ModuleId = 1; }
    bool IsEmpty() override { return false; }
};

// Looks only at the direct children of the first store and returns null when none has the name.
// OnInitDialog must have run, since the tree and its first item are used without a check.
QTreeWidgetItem* folderItem(COutlookImportDlg& dlg, const QString& name) {
    QTreeWidgetItem* store = dlg.findChild<QTreeWidget*>("1353")->topLevelItem(0);
    for (int i = 0; i < store->childCount(); ++i)
        if (store->child(i)->text(0) == name) return store->child(i);
    return nullptr;
}

void BM_DialogListsMail(benchmark::State& state) {
    RootSource source;
    // Declared before the dialog, so it is destroyed after it and the source stays in place for
    // the dialog's whole life.
    mv::core::SeamScope<mv::import::MailStoreSource> scope(&source);
    COutlookImportDlg dlg;
    dlg.progressDelay = 1 << 30;
    dlg.OnInitDialog();
    QTreeWidgetItem* folder = folderItem(dlg, "mail");
    for (auto _ : state) {
        // Only selecting the folder and counting the rows is timed; the dialog is set up once
        // before the loop.
        dlg.OnFolderSelected(folder);
        benchmark::DoNotOptimize(dlg.findChild<mv::gui::ListView*>("1351")->itemCount());
    }
    // A listing that is fast because it is incomplete must not count as a result.
    if (dlg.findChild<mv::gui::ListView*>("1351")->itemCount() != kMessages)
        state.SkipWithError("the dialog did not list every message");
}

void BM_GMimeParsesMail(benchmark::State& state) {
    // Needed before any other GMime call, and kept out of the timed loop.
    g_mime_init();
    for (auto _ : state) {
        long n = 0;
        for (const QString& path : files().mailFiles) {
            GMimeStream* stream = g_mime_stream_file_open(path.toUtf8().constData(), "r", nullptr);
            GMimeParser* parser = g_mime_parser_new_with_stream(stream);
            GMimeMessage* msg = g_mime_parser_construct_message(parser, nullptr);
            // Null when no message could be constructed; such a file adds nothing to n.
            if (msg) {
                // The subject belongs to the message, so it is read before the message is
                // released.
                n += long(qstrlen(g_mime_message_get_subject(msg)));
                g_object_unref(msg);
            }
            // The parser holds a reference of its own to the stream, so both have to be released
            // here or each file would leak its stream.
            g_object_unref(parser);
            g_object_unref(stream);
        }
        benchmark::DoNotOptimize(n);
    }
}

// A fresh database for each iteration, so that both import benchmarks start from the same state
// and no contacts pile up.
struct Db {
    QTemporaryDir dir;
    QString path;
    Db() {
        path = dir.filePath("qorvel.mdb");
        mv::data::MakeDatabaseFile(path);
    }
};

void BM_DialogImportsContacts(benchmark::State& state) {
    RootSource source;
    mv::core::SeamScope<mv::import::MailStoreSource> scope(&source);
    mv::gui::ScriptedMessageService messages;  // answers every box with its default, OK
    mv::core::SeamScope<mv::gui::MessageService> messageScope(&messages);
    AddressBook view;
    // A bare pointer to a local: it is cleared after the loop, before view goes out of scope.
    ActiveModuleView = &view;
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before database, so the connection is closed before the folder with its file is
        // removed.
        Db db;
        mv::db::Database database;
        database.OpenFile(db.path);
        CurrentDatabase = &database;
        {
            // The inner block ends the dialog while CurrentDatabase still points at an open
            // database.
            COutlookImportDlg dlg;
            dlg.progressDelay = 1 << 30;
            dlg.OnInitDialog();
            dlg.OnFolderSelected(folderItem(dlg, "cards"));
            // The clock runs for OnImportAll alone; making the database, opening the dialog and
            // selecting the folder are paused.
            state.ResumeTiming();
            dlg.OnImportAll();
            state.PauseTiming();
        }
        // Checked with the clock stopped: an import that lost or doubled contacts is reported as
        // an error instead of a time.
        const QVariant rows = database.QueryValue("SELECT COUNT(*) FROM [AB] WHERE [cID] > 0");
        if (rows.toInt() != kContacts) state.SkipWithError("not every contact was imported");
        // Cleared before database is destroyed at the end of the iteration, so the global does not
        // dangle.
        CurrentDatabase = nullptr;
        state.ResumeTiming();
    }
    ActiveModuleView = nullptr;
    // Contacts over all iterations divided by the measured time: 10000 in 4 seconds show as 2500.
    state.counters["contacts_per_second"] = benchmark::Counter(
        double(kContacts) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SqliteInsertsContacts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Db db;
        sqlite3* h = nullptr;
        sqlite3_open_v2(db.path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        QString ins = QStringLiteral("INSERT INTO AB VALUES (?");
        // 35 placeholders in all, one for each column of AB, as in the bind loop below.
        for (int i = 1; i < 35; ++i) ins += QStringLiteral(", ?");
        ins += u')';
        state.ResumeTiming();
        // One statement, its own transaction, per row, as the dialog's one per item.
        sqlite3_stmt* st = nullptr;
        // Prepared once and reused for every row. No BEGIN is issued, so sqlite3 commits at each
        // step.
        sqlite3_prepare_v2(h, ins.toUtf8().constData(), -1, &st, nullptr);
        for (int r = 0; r < kContacts; ++r) {
            sqlite3_bind_int(st, 1, 1000 + r);
            for (int c = 2; c <= 35; ++c) {
                if (c == 9 || c == 11)
                    sqlite3_bind_int(st, c, 0);
                else
                    sqlite3_bind_text(st, c, "Jörg Müller", -1, SQLITE_STATIC);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // Stopped again, so closing the connection is not timed.
        state.PauseTiming();
        sqlite3_close(h);
        state.ResumeTiming();
    }
    state.counters["contacts_per_second"] = benchmark::Counter(
        double(kContacts) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_DialogListsMail)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_GMimeParsesMail)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
// Wall-clock time, because CPU time would leave out the waiting for the disk at each commit.
// UseRealTime also adds "/real_time" to the name, which the pair in main has to carry.
BENCHMARK(BM_DialogImportsContacts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK(BM_SqliteInsertsContacts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

int main(int argc, char** argv) {
    mv::db::PinLocalTimeZone();  // as the program does
    // Must come before QApplication, which picks its platform plugin when it is constructed. A
    // value that is already set wins, so the dialog can still be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Writes all the messages and cards now, outside every measurement.
    files();
    // The listing has a target of 1.5 and the import 2.0: 6 seconds against 3 for sqlite3 is
    // exactly 2.0.
    RatioReporter reporter({{"BM_DialogListsMail/iterations:1/repeats:3",
                             "BM_GMimeParsesMail/iterations:1/repeats:3", 1.5},
                            // Each item is its own transaction with its id and links, as each
                            // raw insert is its own statement.
                            {"BM_DialogImportsContacts/iterations:1/repeats:3/real_time",
                             "BM_SqliteInsertsContacts/iterations:1/repeats:3/real_time", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.exitCode();
}
