/*
 * Runs Qt tests that build data files in a temporary directory, pass them to OpenDataFile and
 * check both the returned OpenOutcome and what is left on disk. Current files have to open without
 * a copy, version 0 files are upgraded with a backup beside them, and refused files have to stay
 * byte for byte the same. The usual pattern is to prepare the file, record its bytes or rows, open
 * it, then compare. Permission bits and reported free space are varied as well, so the refusals
 * that depend on the system are covered too.
 */
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "data/FileFormat.h"
#include "data/Schema.h"
#include "data/Seed.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "support/OldFormat.h"
#include "support/OrdinaryUser.h"

using mv::data::OpenFault;
using mv::data::OpenOutcome;
using mv::db::Database;

namespace {

// Returns an empty array when the path cannot be opened, which covers a missing file and a folder.
// Comparisons of such paths therefore compare empty with empty, and the directory listings carry
// the proof.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the file if needed and replaces all earlier content. A short write counts as failure,
// and writing an empty array succeeds because 0 equals 0.
bool writeBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The mask drops the file type bits and keeps the permission bits, so a regular file with st_mode
// 0100600 gives 0600. On failure the result is -1, which equals no real mode.
int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every table's rows with their rowids, in rowid order.
QMap<QString, QList<QVariantList>> snapshot(Database& db) {
    QMap<QString, QList<QVariantList>> out;
    // The rowid is selected first, so it becomes element 0 of each row and a renumbered row makes
    // two snapshots differ even when its columns are the same.
    for (const mv::data::TableDef& t : mv::data::Tables())
        out[t.name] =
            db.QueryRows(QStringLiteral("SELECT rowid, * FROM [%1] ORDER BY rowid").arg(t.name));
    return out;
}

// OpenDataFile is given a connect string, while the tests expect OpenOutcome::file to be the bare
// path. Comparing the two also shows that this prefix is taken off.
const QString kConnectPrefix = QStringLiteral("ODBC;DBQ=");

}  // namespace

// Each test gets its own temporary directory from init(), so tests can demand an exact list of
// files in it without seeing leftovers of another test.
class TestFileFormat : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString& name = QStringLiteral("qorvel.mdb")) const {
        return m_dir->filePath(name);
    }

    // Goes through the same entry point for every test that uses the default path. A probe is
    // passed only where a test has to dictate how much free space is reported.
    OpenOutcome open(Database& db, const mv::data::FreeSpaceProbe& probe = {}) {
        return mv::data::OpenDataFile(db, kConnectPrefix + path(), nullptr, probe);
    }

    // A file as earlier builds made it, with rows the user added and one removed, so that
    // the rowids have a gap.
    void makeOldFile(const QString& file) {
        MakeOldFormatFile(file, [](Database& db) {
            // The title has 213 characters, 223 bytes in UTF-8, so it fits a width of 255 by
            // either count. It mixes two-byte and three-byte letters to show that the upgrade
            // keeps text intact.
            const QString title = QStringLiteral("Zoë – 東京 Жук ") + QString(200, u'x');
            for (int id = 1; id <= 3; ++id)
                db.Execute(
                    QStringLiteral("INSERT INTO [NotePad] VALUES (?, '2024-05-0%1 10:00:00', "
                                   "?, ?)")
                        .arg(id),
                    {id, title, QStringLiteral("memo %1").arg(id)});
            db.Execute(QStringLiteral("DELETE FROM [NotePad] WHERE [cID] = 2"));
            db.Execute(
                QStringLiteral("INSERT INTO [AB] ([cID], [NameF], [Notes]) VALUES (5, ?, ?)"),
                {QStringLiteral("Åsa"), QString(300, u'n')});
        });
        Database db;
        db.OpenFile(file);
        QCOMPARE(mv::data::FileVersion(db), 0);
        // Proof that the file is of the old kind: 200 two-byte letters are refused.
        QVERIFY_THROWS_EXCEPTION(mv::db::DbError,
                                 db.Execute(QStringLiteral("UPDATE [NotePad] SET [title] = ?"),
                                            {QString(200, QChar(0x0416))}));
    }

private slots:
    // Qt Test calls this before each test function and each data row, so every row of a
    // data-driven test also starts with an empty directory.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void newFilesAreStampedAndPrivate() {
        // With this umask a file created in the ordinary way would get 0644. Finding 0600 below
        // therefore shows that the code sets the mode itself and does not inherit it from a strict
        // environment.
        const mode_t old = umask(022);
        mv::data::MakeDatabaseFile(path());
        QProcess mkdb;
        mkdb.start(QStringLiteral(MV_MKDB), {path(QStringLiteral("share/shipped.mdb"))});
        const bool ran = mkdb.waitForFinished(60000) && mkdb.exitCode() == 0;
        // The umask belongs to the whole process, so it is put back before the first check: a
        // failing QVERIFY2 returns at once and would leave it changed for later tests.
        umask(old);
        QVERIFY2(ran, mkdb.readAllStandardError().constData());
        for (const QString& file : {path(), path(QStringLiteral("share/shipped.mdb"))}) {
            QCOMPARE(modeOf(file), 0600);
            Database db;
            db.OpenFile(file, true);
            QCOMPARE(mv::data::FileVersion(db), mv::data::kFileFormatVersion);
        }
        // A file of this format opens as it is: nothing copied, nothing written.
        const QByteArray before = bytesOf(path());
        Database db;
        const OpenOutcome out = open(db);
        QVERIFY(out.ok());
        QVERIFY(db.IsOpen());
        QVERIFY(out.backup.isEmpty());
        db.Close();
        QCOMPARE(bytesOf(path()), before);
        // QDir::Files leaves out the share folder made above, so a backup or a journal left beside
        // the file would be the only possible extra entry.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"qorvel.mdb"});
    }

    void fileOfThisFormatGetsMissingIndexes() {
        // A file of this format made before the sort and lookup indexes were added.
        mv::data::MakeDatabaseFile(path());
        const QString named = QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = "
            "'ix_NotePad_date'");
        {
            Database db;
            db.OpenFile(path());
            // Shows that a new file has the index to begin with; otherwise the check after
            // reopening could not tell a restored index from one under another name.
            QCOMPARE(db.QueryValue(named).toInt(), 1);
            db.Execute(
                QStringLiteral("INSERT INTO [NotePad] VALUES (1, '2024-05-01 10:00:00', "
                               "'t', 'm')"));
            db.Execute(QStringLiteral("DROP INDEX [ix_NotePad_date]"));
            db.Execute(QStringLiteral("DROP INDEX [ix_Primary_Relation_dialog]"));
        }
        Database db;
        const OpenOutcome out = open(db);
        QVERIFY(out.ok());
        QVERIFY(out.backup.isEmpty());  // no upgrade, no copy
        QCOMPARE(mv::data::FileVersion(db), mv::data::kFileFormatVersion);
        QCOMPARE(db.QueryValue(named).toInt(), 1);
        QCOMPARE(db.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                              "'ix_Primary_Relation_dialog'"))
                     .toInt(),
                 1);
        // Column 3 of SQLite's query plan rows is the readable detail text. The value() calls give
        // an empty string if there is no row, so the check below fails with a message instead of
        // reading out of range.
        const QString plan =
            db.QueryRows(QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM [NotePad] ORDER BY "
                                        "[date]"))
                .value(0)
                .value(3)
                .toString();
        QVERIFY2(plan.contains(QStringLiteral("ix_NotePad_date")), qPrintable(plan));
        QCOMPARE(db.QueryValue(QStringLiteral("SELECT count(*) FROM [NotePad]")).toInt(), 1);
    }

    void oldFileIsUpgradedInPlace() {
        makeOldFile(path());
        const QByteArray oldBytes = bytesOf(path());
        QMap<QString, QList<QVariantList>> before;
        {
            Database db;
            db.OpenFile(path(), true);
            before = snapshot(db);
        }
        // Three rows were added and one deleted. Row 3 must keep its rowid: a rebuild that
        // numbered rows afresh would make it 2, and the snapshot comparison below would fail.
        QCOMPARE(before.value(QStringLiteral("NotePad")).size(), 2);

        Database db;
        const OpenOutcome out = open(db);
        QVERIFY2(out.ok(), qPrintable(out.detail));
        QCOMPARE(out.version, mv::data::kFileFormatVersion);
        QCOMPARE(out.backup, path(QStringLiteral("qorvel.mdb.v0.bak")));
        QCOMPARE(bytesOf(out.backup), oldBytes);
        QCOMPARE(modeOf(out.backup), 0600);

        QCOMPARE(mv::data::FileVersion(db), mv::data::kFileFormatVersion);
        QCOMPARE(mv::data::CheckSchema(db), QStringList());
        QCOMPARE(snapshot(db), before);
        // SQLite's length() counts characters for text but bytes for a BLOB, so the rebuilt width
        // check has to use the plain column with no BLOB in the table's definition.
        const QString sql =
            db
                .QueryValue(QStringLiteral(
                    "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Todo'"))
                .toString();
        QVERIFY2(sql.contains(QStringLiteral("length([title]) <= 255")), qPrintable(sql));
        QVERIFY(!sql.contains(QStringLiteral("BLOB")));
        QCOMPARE(db.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                              "'index' AND name = 'ix_NotePad_cID'"))
                     .toInt(),
                 1);
        // Widths now count characters: 255 Cyrillic letters fit, 256 do not.
        db.Execute(QStringLiteral("UPDATE [NotePad] SET [title] = ? WHERE [cID] = 1"),
                   {QString(255, QChar(0x0416))});
        QVERIFY_THROWS_EXCEPTION(mv::db::DbError,
                                 db.Execute(QStringLiteral("UPDATE [NotePad] SET [title] = ?"),
                                            {QString(256, QChar(0x0416))}));
        db.Close();

        // The next start finds the current format: no second copy.
        Database again;
        const OpenOutcome next = open(again);
        QVERIFY(next.ok());
        QVERIFY(next.backup.isEmpty());
        // With v0.bak already taken, a second copy would get this name, as
        // upgradeNeverOverwritesACopy shows.
        QVERIFY(!QFile::exists(path(QStringLiteral("qorvel.mdb.v0-2.bak"))));
    }

    void upgradeNeverOverwritesACopy() {
        makeOldFile(path());
        const QByteArray oldBytes = bytesOf(path());
        QVERIFY(writeBytes(path(QStringLiteral("qorvel.mdb.v0.bak")), "an earlier copy"));
        Database db;
        const OpenOutcome out = open(db);
        QVERIFY(out.ok());
        QCOMPARE(out.backup, path(QStringLiteral("qorvel.mdb.v0-2.bak")));
        QCOMPARE(bytesOf(out.backup), oldBytes);
        QCOMPARE(bytesOf(path(QStringLiteral("qorvel.mdb.v0.bak"))), QByteArray("an earlier copy"));
    }

    void upgradeWithoutRoomChangesNothing() {
        makeOldFile(path());
        const QByteArray oldBytes = bytesOf(path());
        // Room to start, not for a copy and the rebuilt tables.
        Database db;
        // The probe reports 1024 bytes above the minimum, so the refusal has to come from the
        // extra space the upgrade needs, whatever the real disk has free.
        const OpenOutcome out =
            open(db, [](const QString&) { return mv::data::kMinFreeBytes + 1024; });
        QCOMPARE(out.fault, OpenFault::DiskFull);
        QVERIFY(!db.IsOpen());
        QCOMPARE(bytesOf(path()), oldBytes);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"qorvel.mdb"});
    }

    // Faults are passed as int, which Qt Test can store and print without knowing the enum.
    void refusedFilesStayUnchanged_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        // This row relies on kFileFormatVersion being below 2; once the format reaches that
        // number, the fixture needs a higher one.
        QTest::newRow("newer version") << "version 2" << int(OpenFault::Newer);
        QTest::newRow("newer table") << "extra table" << int(OpenFault::Newer);
        QTest::newRow("newer column") << "extra column" << int(OpenFault::Newer);
        // A later build's table that this one cannot even open is still only a newer table.
        QTest::newRow("newer virtual table") << "virtual table" << int(OpenFault::Newer);
        QTest::newRow("another program's database") << "foreign" << int(OpenFault::NotADatabase);
        QTest::newRow("random bytes") << "random" << int(OpenFault::NotADatabase);
        QTest::newRow("empty file") << "empty" << int(OpenFault::NotADatabase);
        QTest::newRow("cut to half") << "half" << int(OpenFault::Damaged);
        QTest::newRow("cut inside the header") << "header" << int(OpenFault::Damaged);
        QTest::newRow("cut at a page") << "pages" << int(OpenFault::Damaged);
        QTest::newRow("a folder") << "folder" << int(OpenFault::Unreadable);
        QTest::newRow("missing") << "missing" << int(OpenFault::Missing);
        QTest::newRow("disk full") << "full" << int(OpenFault::DiskFull);
    }

    void refusedFilesStayUnchanged() {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        mv::data::MakeDatabaseFile(path());
        auto edit = [&](const QString& sql) {
            Database db;
            db.OpenFile(path());
            db.Execute(sql);
        };
        const QByteArray good = bytesOf(path());
        mv::data::FreeSpaceProbe probe;
        if (kind == "version 2") {
            edit(QStringLiteral("PRAGMA user_version = 2"));
        } else if (kind == "extra table") {
            edit(QStringLiteral("CREATE TABLE [Tags] ([id] INTEGER)"));
        } else if (kind == "virtual table") {
            Database db;
            db.OpenFile(path());
            db.Execute(QStringLiteral("PRAGMA writable_schema = ON"));
            db.Execute(
                QStringLiteral("INSERT INTO sqlite_master VALUES ('table', 'Index2', "
                               "'Index2', 0, 'CREATE VIRTUAL TABLE Index2 USING notbuiltin()')"));
        } else if (kind == "extra column") {
            edit(QStringLiteral("ALTER TABLE [Todo] ADD COLUMN [due] TEXT"));
        } else if (kind == "foreign") {
            QVERIFY(QFile::remove(path()));
            // SQLite takes a zero-length file as an empty database, so the next statement turns it
            // into a valid one. Its user_version is 0, the same as an old data file, so the
            // version alone cannot tell them apart.
            QVERIFY(writeBytes(path(), {}));
            edit(QStringLiteral("CREATE TABLE [Photos] ([id] INTEGER, [name] TEXT)"));
        } else if (kind == "random") {
            QByteArray noise(64 * 1024, '\0');
            // The formula gives the same bytes on every run. The first is 13, not the S that
            // starts SQLite's header text.
            for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
            QVERIFY(writeBytes(path(), noise));
        } else if (kind == "empty") {
            QVERIFY(writeBytes(path(), {}));
        } else if (kind == "half") {
            // The extra 100 bytes put the cut inside a page: a file of 40960 bytes keeps 20580,
            // which ends 100 bytes into its sixth 4096-byte page.
            QVERIFY(writeBytes(path(), good.left(good.size() / 2 + 100)));
        } else if (kind == "header") {
            // SQLite's header is 100 bytes long and its identifying text takes the first 16.
            // Keeping 60 leaves the file recognisable, hence Damaged and not NotADatabase.
            QVERIFY(writeBytes(path(), good.left(60)));
        } else if (kind == "pages") {
            // With 4096-byte pages the rest is still a whole number of pages, so the size looks
            // regular and the loss shows only against what the database says about itself.
            QVERIFY(writeBytes(path(), good.left(good.size() - 4096)));
        } else if (kind == "folder") {
            QVERIFY(QFile::remove(path()));
            QVERIFY(QDir().mkdir(path()));
        } else if (kind == "missing") {
            QVERIFY(QFile::remove(path()));
        } else if (kind == "full") {
            // The file itself is good and current here, so a full disk is refused even when no
            // upgrade is due.
            probe = [](const QString&) { return qint64(0); };
        }
        // Taken after the file was altered, so the comparison is with the damaged state that
        // OpenDataFile was given.
        const QByteArray before = bytesOf(path());
        const QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries);

        Database db;
        const OpenOutcome out = open(db, probe);
        QCOMPARE(int(out.fault), fault);
        QVERIFY(!db.IsOpen());
        QCOMPARE(out.file, path());
        QCOMPARE(bytesOf(path()), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries), entries);
        if (kind == "missing") QVERIFY(!QFile::exists(path()));
    }

    void permissionFaults_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fault");
        // Modes are octal. Mode 0200 allows writing but not reading; folder mode 0500 allows
        // listing and entering but not creating files, which SQLite needs for a journal beside the
        // database.
        QTest::newRow("unreadable file") << 0200 << 0700 << int(OpenFault::Unreadable);
        QTest::newRow("read-only file") << 0400 << 0700 << int(OpenFault::ReadOnly);
        QTest::newRow("read-only folder") << 0600 << 0500 << int(OpenFault::FolderReadOnly);
    }

    void permissionFaults() {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(int, fault);
        const QString folder = path(QStringLiteral("data"));
        QVERIFY(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/qorvel.mdb");
        mv::data::MakeDatabaseFile(file);
        const QByteArray before = bytesOf(file);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        // The results live outside the block so that the checks can wait until the modes are
        // restored. A failing check returns at once, and a locked folder could then not be cleaned
        // up.
        OpenOutcome out;
        bool closed = false;
        {
            // Root is not bound by permission bits, so the faults can appear only while the
            // process acts as an ordinary user.
            OrdinaryUserScope user(m_dir->path());
            QVERIFY(user.ok());
            Database db;
            out = mv::data::OpenDataFile(db, kConnectPrefix + file);
            closed = !db.IsOpen();
        }
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        ::chmod(QFile::encodeName(file).constData(), 0600);
        QCOMPARE(int(out.fault), fault);
        QVERIFY(closed);
        QCOMPARE(out.file, file);
        QCOMPARE(bytesOf(file), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"qorvel.mdb"});
    }
};

// Provides main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestFileFormat)
#include "tst_fileformat.moc"
