// The print-engine wrapper and the module report sequence, against the recording engine.
#include <QtTest>

#include "platform/gui/MessageService.h"
#include "platform/reportengine/RecordingPrintEngine.h"
#include "reports/CReportEngine.h"
#include "reports/ReportSequence.h"
#include "support/Fixtures.h"

using namespace mv::gui;
using mv::reportengine::JobHandle;
using mv::reportengine::RecordingPrintEngine;

namespace {

// Stands in for the application: it notes the path asked for and hands out a fixed handle and
// result without touching the print engine. That is why the module report tests record no call
// that opens the engine or a job.
struct FakeHost : mv::reports::ReportHost {
    int openResult = 0;
    JobHandle handle = 1;
    QStringList opened;
    QString password = QStringLiteral("db-secret");
    int OpenReportJob(JobHandle& job, const QString& path) override {
        opened << path;
        job = handle;
        return openResult;
    }
    QString ReportFolder() const override { return QStringLiteral("/inst"); }
    QString ReportPassword() const override { return password; }
    // The corners are inclusive, so this is 800 by 600 at 100, 100. The expected preview window of
    // 120 120 780 580 is that corner plus 20 and that size less 20.
    QRect MainWindowRect() const override { return QRect(QPoint(100, 100), QPoint(899, 699)); }
};

const QString kQuery = QStringLiteral("SELECT * FROM `Appt` Appt WHERE Appt.`cID` = 4");

}  // namespace

// The recorder writes each engine call as its entry point number and arguments, so "10 1" is entry
// point 10 on job 1. A test scripts outcomes in results under the same number, one value per call.
// As used here, 6 opens the engine, 7 closes it, 9 opens a job and 10 closes one.
class TestReports : public QObject {
    Q_OBJECT

    RecordingPrintEngine* fake = nullptr;
    std::unique_ptr<mv::test::SessionFixture> session;
    std::unique_ptr<mv::reportengine::PrintEngineScope> scope;

    QStringList boxes() const {
        QStringList out;
        for (const auto& e : session->messages.log())
            out << QStringLiteral("%1 %2 0x%3").arg(e.id).arg(e.text).arg(e.flags, 0, 16);
        return out;
    }

private slots:
    void init() {
        fake = new RecordingPrintEngine;
        session = std::make_unique<mv::test::SessionFixture>();
        scope = std::make_unique<mv::reportengine::PrintEngineScope>(fake);
    }
    // The scope goes first, so the fake stops being the current engine before it is deleted; the
    // scope does not own it.
    void cleanup() {
        scope.reset();
        session.reset();
        delete fake;
    }

    void openAndCloseMakeNoCallTwice() {
        CReportEngine engine(false);
        // 1 means an engine object is registered but closed; 0 is open and 2, in a later test, is
        // no engine object at all.
        QCOMPARE(IsReportEngineClosed(), 1);
        QCOMPARE(engine.Close(), 1);
        QVERIFY(fake->calls.isEmpty());
        QVERIFY(engine.Open());
        QVERIFY(engine.Open());
        QCOMPARE(fake->calls, QStringList{QStringLiteral("6")});
        QCOMPARE(IsReportEngineClosed(), 0);
        // A 0 from entry point 6 is a failed open, and the wrapper must stay marked closed.
        fake->results[6] = {0};
        CReportEngine second(false);
        QVERIFY(!second.Open());
        QCOMPARE(second.ClosedFlag(), 1);
    }

    void closeEndsEveryJobOldestFirstThenTheEngine() {
        CReportEngine engine(true);
        for (int i = 0; i < 3; ++i) QVERIFY(engine.OpenJob(QStringLiteral("r%1.rpt").arg(i)));
        QCOMPARE(engine.GetJobCount(), 3);
        fake->calls.clear();
        // Close passes on what entry point 7 returns, so an odd value such as 42 proves it is not
        // a fixed 1.
        fake->results[7] = {42};
        QCOMPARE(engine.Close(), 42);
        QCOMPARE(fake->calls, (QStringList{"10 1", "10 2", "10 3", "7"}));
        QCOMPARE(engine.GetJobCount(), 0);
        QCOMPARE(IsReportEngineClosed(), 1);
    }

    void closeEndsEvenWhenAnotherEngineIsRegistered() {
        // The jobs' destructors look in the newest engine's list; closing the older one must
        // still end (it unlinks each job itself) and close its print jobs.
        auto older = std::make_unique<CReportEngine>(true);
        older->OpenJob(QStringLiteral("a.rpt"));
        older->OpenJob(QStringLiteral("b.rpt"));
        CReportEngine newer(false);
        QCOMPARE(GetReportEngine(), &newer);
        fake->calls.clear();
        older->Close();
        QCOMPARE(fake->calls, (QStringList{"10 1", "10 2", "7"}));
        QCOMPARE(older->GetJobCount(), 0);
        // Destroying the older engine must leave the newer one's registration alone.
        older.reset();
        QCOMPARE(GetReportEngine(), &newer);
    }

    void jobsAndHandles() {
        QCOMPARE(IsReportEngineClosed(), 2);
        CReportEngine engine(true);
        // The first open gets 0, which is a failure and yields no job. The second gets -3, and a
        // negative handle still makes a usable job here.
        fake->results[9] = {0, -3};
        QVERIFY(!engine.OpenJob(QStringLiteral("x.rpt")));
        CReportJob* negative = engine.OpenJob(QStringLiteral("y.rpt"));
        QVERIFY(negative);
        QCOMPARE(negative->Handle(), JobHandle(-3));
        // A job not in the list: removing changes nothing, deleting still closes it.
        auto* stray = new CReportJob(9);
        engine.RemoveJob(stray);
        QCOMPARE(engine.GetJobCount(), 1);
        fake->calls.clear();
        DeleteReportJob(stray);
        DeleteReportJob(nullptr);
        QCOMPARE(fake->calls, QStringList{QStringLiteral("10 9")});
        QCOMPARE(engine.GetJobCount(), 1);

        fake->calls.clear();
        QCOMPARE(negative->Start(), 1);
        QCOMPARE(
            negative->OutputToWindow(QStringLiteral("T"), 50, 50, 550, 500, 0x800F0000, nullptr),
            1);
        QCOMPARE(negative->CloseWindow(), 1);
        QCOMPARE(fake->calls,
                 (QStringList{"11 -3 1", "17 -3 T 50 50 550 500 0x800f0000 0", "20 -3"}));
    }

    void errorTexts() {
        CReportEngine engine(true);
        fake->errorText = QStringLiteral("no such file");
        fake->calls.clear();
        QCOMPARE(engine.GetErrorText(), QStringLiteral("no such file"));
        // Job 0 asks for the engine's own error, while a job passes its handle. The 13 is the 12
        // characters of the text plus a terminator.
        QCOMPARE(fake->calls, (QStringList{"36 0", "37 77 13"}));
        CReportJob* job = engine.OpenJob(QStringLiteral("a.rpt"));
        fake->calls.clear();
        QCOMPARE(job->GetErrorText(), QStringLiteral("no such file"));
        QCOMPARE(fake->calls.first(), QStringLiteral("36 1"));
        fake->errorText.clear();
        QCOMPARE(engine.GetErrorText(), QString());
        QCOMPARE(ReportErrorText(0), QString());
    }

    // handles are the results of successive opens, answers the replies to the boxes shown after
    // failures. A handle counts as open only above 0, so -2 leads to a retry here although the
    // engine's own OpenJob would accept a negative one.
    void openReportJobRetriesUntilItOpensOrTheUserCancels_data() {
        QTest::addColumn<QList<int>>("handles");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("handle");
        QTest::newRow("opens at once") << QList<int>{5} << QList<int>{} << 0 << 1 << 5;
        QTest::newRow("retry opens") << QList<int>{0, 6} << QList<int>{IDRETRY} << 0 << 2 << 6;
        QTest::newRow("retry twice")
            << QList<int>{0, -2, 7} << QList<int>{IDRETRY, IDRETRY} << 0 << 3 << 7;
        QTest::newRow("cancel") << QList<int>{0} << QList<int>{IDCANCEL} << 1 << 1 << 0;
        // The last failed handle, -4, stays in the caller's variable after a cancel.
        QTest::newRow("retry then cancel")
            << QList<int>{0, -4} << QList<int>{IDRETRY, IDCANCEL} << 1 << 2 << -4;
    }
    void openReportJobRetriesUntilItOpensOrTheUserCancels() {
        QFETCH(QList<int>, handles);
        QFETCH(QList<int>, answers);
        QFETCH(int, result);
        QFETCH(int, opens);
        QFETCH(int, handle);
        CReportEngine engine(false);
        fake->results[9] = handles;
        fake->errorText = QStringLiteral("gone");
        for (int a : answers) session->messages.setNextAnswer(a);
        JobHandle job = 99;
        QCOMPARE(mv::reports::OpenReportJobOn(engine, job, QStringLiteral("/i/a.rpt")), result);
        QCOMPARE(int(job), handle);
        QCOMPARE(int(fake->callsOf({9}).size()), opens);
        // Retries repeat the job open only; the engine itself is opened once.
        QCOMPARE(fake->callsOf({6}).size(), 1);
        QCOMPARE(session->messages.count(), int(answers.size()));
        for (const auto& e : session->messages.log()) {
            QCOMPARE(e.text, QStringLiteral("Open error: /i/a.rpt, gone"));
            QCOMPARE(e.flags, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
        }
        // Module jobs never enter the engine's list.
        QCOMPARE(engine.GetJobCount(), 0);
    }

    void openReportJobWhenTheEngineCannotOpen() {
        CReportEngine engine(false);
        // With entry point 6 failing there is nothing to retry: one box with the error text,
        // result 1, and no attempt to open a job.
        fake->results[6] = {0};
        fake->errorText = QStringLiteral("no engine");
        JobHandle job = 0;
        QCOMPARE(mv::reports::OpenReportJobOn(engine, job, QStringLiteral("a.rpt")), 1);
        QCOMPARE(boxes(), QStringList{QStringLiteral("0 no engine 0x10")});
        QVERIFY(fake->callsOf({9}).isEmpty());
    }

    void moduleReportSequence() {
        FakeHost host;
        mv::reports::ReportHostScope hostScope(&host);
        mv::reports::RunModuleReport(QStringLiteral("apptment.rpt"),
                                     QStringLiteral("Todays Appointments"), kQuery);
        QCOMPARE(host.opened, QStringList{QStringLiteral("/inst/apptment.rpt")});
        // The whole run in order: table type, log-on info, log-on, query, window and start, then
        // 63 for the same driver as the log-on, and the job's close last. The 514 is the
        // StructSize of the log-on record.
        const QStringList expected{"54 1 0 324",
                                   "57 1 0 514",
                                   "62 fakedriver",
                                   "76 1 " + kQuery,
                                   "17 1 Todays Appointments 120 120 780 580 0x800f0000 0",
                                   "11 1 0",
                                   "63 fakedriver",
                                   "10 1"};
        QCOMPARE(fake->calls, expected);
        QVERIFY(fake->tableTypeWasClear);
        QVERIFY(fake->logOnWasClear);
        // The engine received the password at log-on, yet it must be gone from the record by the
        // time the job closes.
        QCOMPARE(mv::reportengine::FieldText(fake->lastLogOn.Password), QByteArray("db-secret"));
        QCOMPARE(mv::reportengine::FieldText(fake->lastLogOn.ServerName), QByteArray("QORVEL"));
        QCOMPARE(fake->passwordAtClose, QByteArray());
        QCOMPARE(session->messages.count(), 0);
    }

    // Each row forces one entry point's result and lists the calls still made. Failing to read the
    // table type or log-on info does not stop the report; a failed log-on, query or window does.
    // 63 is missing only when the log-on failed, and 10 ends every row. A box of 0 means no
    // message.
    void moduleReportFailures_data() {
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("calls");
        QTest::addColumn<unsigned>("box");
        QTest::newRow("table type unread")
            << 54 << 0 << QList<int>{54, 62, 76, 17, 11, 63, 10} << 0u;
        QTest::newRow("log-on info unread")
            << 57 << 0 << QList<int>{54, 57, 62, 76, 17, 11, 63, 10} << 0u;
        QTest::newRow("log-on refused") << 62 << 0 << QList<int>{54, 57, 62, 10} << 51458u;
        // 2 is refused as well, so the log-on result must be compared with 1 and not merely tested
        // for non-zero.
        QTest::newRow("log-on not exactly 1") << 62 << 2 << QList<int>{54, 57, 62, 10} << 51458u;
        QTest::newRow("query refused") << 76 << 0 << QList<int>{54, 57, 62, 76, 63, 10} << 0u;
        QTest::newRow("no window") << 17 << 0 << QList<int>{54, 57, 62, 76, 17, 63, 10} << 0u;
        // Start is followed by 63 and 10 whether it worked or not, so this list equals the
        // successful one and only the box tells them apart.
        QTest::newRow("not started")
            << 11 << 0 << QList<int>{54, 57, 62, 76, 17, 11, 63, 10} << 51459u;
    }
    void moduleReportFailures() {
        QFETCH(int, ordinal);
        QFETCH(unsigned, box);
        QFETCH(int, result);
        QFETCH(QList<int>, calls);
        FakeHost host;
        mv::reports::ReportHostScope hostScope(&host);
        fake->results[ordinal] = {result};
        mv::reports::RunModuleReport(QStringLiteral("nameaddr.rpt"),
                                     QStringLiteral("Address Book Entry"), kQuery);
        QCOMPARE(fake->ordinals(), calls);
        if (box) {
            QCOMPARE(session->messages.count(), 1);
            QCOMPARE(session->messages.last().id, box);
            QCOMPARE(session->messages.last().flags, MB_OK | MB_ICONSTOP);
        } else {
            QCOMPARE(session->messages.count(), 0);
        }
        for (const auto& e : session->messages.log()) QVERIFY(!e.text.contains(host.password));
        // The password does not stay in the record once the job is done with it.
        QCOMPARE(mv::reportengine::FieldText(fake->lastLogOn.Password), QByteArray("db-secret"));
        QCOMPARE(fake->passwordAtClose, QByteArray());
    }

    void moduleReportEndsWhenNoJobOpens() {
        FakeHost host;
        // A non-zero result from the host ends the run before any engine call, and the sequence
        // shows no box of its own.
        host.openResult = 1;
        mv::reports::ReportHostScope hostScope(&host);
        mv::reports::RunModuleReport(QStringLiteral("nameaddr.rpt"), QStringLiteral("T"), kQuery);
        QVERIFY(fake->calls.isEmpty());
        QCOMPARE(session->messages.count(), 0);
    }

    void fixedFieldsAreBoundedAndTerminated() {
        FakeHost host;
        // The field holds 127 bytes and a terminator, so the 200 letters are cut to 127 and the
        // accented one never gets in.
        host.password = QString(200, u'p') + QStringLiteral("\u00e9");
        mv::reports::ReportHostScope hostScope(&host);
        mv::reports::RunModuleReport(QStringLiteral("nameaddr.rpt"), QStringLiteral("T"), kQuery);
        const QByteArray field = mv::reportengine::FieldText(fake->lastLogOn.Password);
        QCOMPARE(field, QByteArray(127, 'p'));
        QCOMPARE(fake->lastLogOn.Password[127], '\0');
        // A multi-byte character is never split at the end of a field.
        ReportLogOnRecord r;
        // 126 bytes plus the two of the accented character make 128, one more than fits beside the
        // terminator, so the whole character is dropped and 126 remain.
        mv::reportengine::CopyField(r.UserID, QByteArray(126, 'u') + "\xc3\xa9");
        QCOMPARE(mv::reportengine::FieldText(r.UserID), QByteArray(126, 'u'));
        mv::reportengine::CopyField(r.Password, "secret");
        mv::reportengine::ClearRecord(r);
        QCOMPARE(r.StructSize, quint16(514));
        QCOMPARE(mv::reportengine::FieldText(r.Password), QByteArray());
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
