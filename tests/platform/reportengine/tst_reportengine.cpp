// The real print engine: templates, queries on a read-only connection, the preview window,
// error texts and the exports, on a fixture database and the shipped templates.
#include <QImage>
#include <QProcess>
#include <QtTest>

#include "platform/reportengine/PreviewWindow.h"
#include "platform/reportengine/ReportDialogs.h"
#include "platform/reportengine/ReportEngine.h"
#include "support/TestDatabase.h"

namespace re = mv::reportengine;
using re::JobHandle;

namespace {

// QStringLiteral pastes a prefix onto its argument, so the build has to define MV_TEMPLATES as a
// string literal; a variable holding a path would not compile here.
const QString kTemplates = QStringLiteral(MV_TEMPLATES);
// insertEntry stores this in the Password column of each row it adds. The tests then look for it
// in exports and error texts, where it must not appear.
const QString kPassword = QStringLiteral("pa55-Secret");

QString templatePath(const char* name) { return kTemplates + u'/' + QLatin1String(name); }

// Adds one address-book row. The nine placeholders are bound by position, so the value list has to
// follow the order of the question marks and not that of the full column list, which also holds
// fixed values. The fixed ones turn up in the expected exports: HAC 555 and PH 0100 print as "555
// 0100".
void insertEntry(mv::db::Database& db, long id, const QString& first, const QString& last,
                 long state, long country, const QString& company = {}, const QString& notes = {}) {
    db.Execute(QStringLiteral("INSERT INTO AB (cID, NameF, NameM, NameL, Adr1, City, stateID, Zip, "
                              "countryID, Company, EMAIL, Login, Password, Notes, HAC, PH) "
                              "VALUES (?, ?, '', ?, '1 Main St', 'Springfield', ?, '12345', ?, ?, "
                              "?, 'login1', ?, ?, '555', '0100')"),
               {qlonglong(id), first, last, qlonglong(state), qlonglong(country), company,
                first.toLower() + QStringLiteral("@example.com"), kPassword, notes});
}

// The text of a PDF, as a PDF reader extracts it.
QString pdfText(const QString& path, int page = 0) {
    // Lets pdftotext write to standard output and returns what it printed. Page numbers count from
    // 1; the default 0 adds no range and so gives the whole document, while 2 becomes "-f 2 -l 2",
    // that page alone.
    QProcess p;
    QStringList args{QStringLiteral("-layout")};
    if (page)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    p.start(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
    // waitForFinished also returns false when the program could not be started. The empty result
    // then fails the checks that look for expected words.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file that cannot be opened and a file without content both give an empty array, so callers
// test the result with isEmpty.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tells whether a band of the page has a pixel darker than mid-grey, stopping at the first one.
// QRect::bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops. The band must lie within the image.
bool hasInk(const QImage& image, const QRect& band) {
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
}

}  // namespace

// Tests the print engine end to end. Before each test init builds a database, an engine and canned
// dialog answers. Most exports go through run, which takes a job from template to file in the
// order the engine expects: open, optional query, export options, destination, start, close. The
// tests compare the files, the engine's last output or the error texts, and the preview test
// follows a window past the end of its job.
class TestReportEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<mv::test::TestDatabase> t;
    std::unique_ptr<re::ReportEngine> engine;
    // Stands in for the user: a test puts the export choice in here before the engine asks for it,
    // and reads back how often it was asked.
    re::FixedReportDialogs dialogs;
    // Holds a pointer to dialogs, so it is declared after that member: members are destroyed in
    // reverse order and the scope ends first.
    std::unique_ptr<re::ReportDialogsScope> dialogsScope;

    // Fetches an error text in two steps: a handle with a length, then the text itself. The length
    // includes the closing NUL, so a buffer of n bytes is enough and constData() can be read as a
    // C string. Job 0 stands for errors that belong to no job, such as a template that failed to
    // open.
    QString errorOf(JobHandle job) {
        std::uint32_t h = 0;
        std::int16_t n = 0;
        if (!engine->getErrorText(job, &h, &n)) return {};
        QByteArray buffer(n, '\0');
        engine->getHandleString(h, buffer.data(), n);
        return QString::fromUtf8(buffer.constData());
    }

    // Runs a template (with its query replaced when query is given) to a file of that format.
    QByteArray run(const char* name, const QString& format, const QString& query = {},
                   QString* error = nullptr) {
        const JobHandle job = engine->openPrintJob(templatePath(name));
        if (job <= 0) return {};
        if (!query.isEmpty() && !engine->setSqlQuery(job, query)) {
            if (error) *error = errorOf(job);
            return {};
        }
        // The name depends on the format alone, so tests can open "out.pdf" after a run. The next
        // run of the same format replaces it.
        const QString out = t->dir.filePath(QStringLiteral("out.") + format);
        // Without this, a run that wrote nothing could return the file left by an earlier run in
        // the same test.
        QFile::remove(out);
        dialogs.exportAnswer = re::ExportChoice{format, out};
        re::ReportExportOptions options;
        // The order matters: getExportOptions asks the dialogs and fills options, exportTo hands
        // them to the job as its destination, and startPrintJob does the work. The && chain stops
        // at the first step that returns 0.
        const bool ok = engine->getExportOptions(job, &options) &&
                        engine->exportTo(job, &options) && engine->startPrintJob(job, 1);
        // The error text is looked up by job, so it is read before the job is closed.
        if (!ok && error) *error = errorOf(job);
        engine->closePrintJob(job);
        return ok ? readFile(out) : QByteArray();
    }

private slots:
    // QtTest calls this before each test function and before each data row, so no test sees rows
    // or windows of another. The three entries differ in what the report makes of them: complete,
    // without state and country, and with a state number that does not exist.
    void init() {
        t = std::make_unique<mv::test::TestDatabase>();
        insertEntry(t->db, 1, QStringLiteral("Ann"), QStringLiteral("Baker"), 1, 187,
                    QStringLiteral("Acme, \"Inc\" <b>"), QStringLiteral("line one\nline two"));
        // State 0 and country 0 give blank names, yet this entry stays in the report, unlike the
        // next one.
        insertEntry(t->db, 2, QStringLiteral("Carl"), QStringLiteral("Adams"), 0, 0);
        // No such state: the report's inner join leaves the entry out.
        insertEntry(t->db, 3, QStringLiteral("Dora"), QStringLiteral("Nowhere"), 9999, 187);
        // The four slots lie at the start, middle and turn of the day, so a report in clock order,
        // with midnight first, differs from one in grid order.
        t->db.Execute(
            QStringLiteral("INSERT INTO Appt (cID, date, am0600, pm1230, am0000, pm2330) "
                           "VALUES (1, '2001-03-05 09:00:00', 'Breakfast', "
                           "'Lunch, with \"Ann\"', 'Midnight call', 'Late')"));
        t->db.Execute(
            QStringLiteral("INSERT INTO Appt (cID, date) VALUES (2, '2001-04-02 10:00:00')"));
        engine = std::make_unique<re::ReportEngine>();
        engine->setDatabaseFile(t->path);
        engine->openEngine();
        // QtTest uses one object for the whole run; a fresh value clears the export answer and the
        // counter left by the test before.
        dialogs = re::FixedReportDialogs();
        dialogsScope = std::make_unique<re::ReportDialogsScope>(&dialogs);
    }
    void cleanup() {
        dialogsScope.reset();
        engine.reset();
        // Objects given to deleteLater live on until their event is delivered. Delivering it here
        // destroys them before the database and its directory go in the next step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        t.reset();
    }

    // Each row is refused for one reason, and why is a piece of the message that names it. A
    // template turned down for something else therefore fails its row.
    void notATemplate_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::newRow("not json") << QByteArray("PK\x03\x04 binary") << "not a JSON object";
        QTest::newRow("other format")
            << QByteArray(R"({"format":"x","version":1})") << "\"format\"";
        QTest::newRow("no query")
            << QByteArray(
                   R"({"format":"morvane-report","version":1,"table":"AB","records":{"heading":"{cID}"}})")
            << "no \"query\"";
        QTest::newRow("bad table")
            << QByteArray(
                   R"({"format":"morvane-report","version":1,"table":"A B","query":"SELECT 1","records":{}})")
            << "\"table\"";
        // A sort name with a semicolon is refused when the template is opened, before a query
        // runs.
        QTest::newRow("bad sort")
            << QByteArray(
                   R"({"format":"morvane-report","version":1,"table":"AB","query":"SELECT 1","sort":["a;b"],"records":{"heading":"x"}})")
            << "\"sort\"";
        QTest::newRow("no layout")
            << QByteArray(
                   R"({"format":"morvane-report","version":1,"table":"AB","query":"SELECT 1"})")
            << "either \"records\" or \"columns\"";
    }
    void notATemplate() {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const QString path = t->dir.filePath(QStringLiteral("bad.rpt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // No job comes into being, so the reason is read under job 0 on the next line.
        QCOMPARE(engine->openPrintJob(path), JobHandle(0));
        const QString text = errorOf(0);
        QVERIFY2(text.startsWith(QStringLiteral("bad.rpt is not a report template: ")),
                 qPrintable(text));
        QVERIFY2(text.contains(why), qPrintable(text));
    }

    void errorTextsAreBoundedCopies() {
        QCOMPARE(engine->openPrintJob(t->dir.filePath(QStringLiteral("none.rpt"))), JobHandle(0));
        std::uint32_t h = 0;
        std::int16_t n = 0;
        QVERIFY(engine->getErrorText(0, &h, &n));
        // The reported length counts the closing NUL, hence the + 1.
        QCOMPARE(n, std::int16_t(strlen("The report file none.rpt does not exist.") + 1));
        char small[8];
        // Filling the buffer with x shows that the engine writes the NUL itself. Eight bytes then
        // hold seven characters, "The rep", and the terminator.
        std::memset(small, 'x', sizeof small);
        QVERIFY(engine->getHandleString(h, small, sizeof small));
        QCOMPARE(QByteArray(small), QByteArray("The rep"));
        // A text is handed out once.
        QVERIFY(!engine->getHandleString(h, small, sizeof small));
        engine->closeEngine();
        QCOMPARE(engine->openPrintJob(templatePath("nameaddr.rpt")), JobHandle(0));
        QCOMPARE(errorOf(0), QStringLiteral("The print engine is not open."));
    }

    void tableAndLogOn() {
        const JobHandle job = engine->openPrintJob(templatePath("nameaddr.rpt"));
        QVERIFY(job > 0);
        re::ReportTableTypeRecord type;
        re::ReportLogOnRecord logOn;
        QVERIFY(engine->getNthTableType(job, 0, &type));
        QVERIFY(engine->getNthTableLogOnInfo(job, 0, &logOn));
        QCOMPARE(re::FieldText(logOn.ServerName), QByteArray("QORVEL"));
        QCOMPARE(re::FieldText(logOn.DatabaseName), QByteArray("qorvel.mdb"));
        // The log-on record comes back with an empty password field; the caller fills it in before
        // logging on.
        QCOMPARE(re::FieldText(logOn.Password), QByteArray());
        QVERIFY(!engine->getNthTableType(job, 1, &type));
        re::CopyField(logOn.Password, kPassword.toUtf8());
        QCOMPARE(engine->logOnServer(type.DriverName, &logOn), 1);
        QCOMPARE(engine->logOffServer(type.DriverName, &logOn), 1);
        // An unknown driver name makes the log-on fail although the record is filled in. The error
        // text must not repeat the password that the record carries.
        QCOMPARE(engine->logOnServer("other", &logOn), 0);
        QVERIFY(!errorOf(0).isEmpty());
        QVERIFY(!errorOf(0).contains(kPassword));
    }

    void addressBookCsvHasExactRows() {
        const QByteArray csv = run("nameaddr.rpt", QStringLiteral("csv"));
        const QByteArray header =
            "Name,Title,Company,Address,Address 2,Address 3,City,Country,Home phone,Work phone,"
            "Mobile,Pager,Other phone,Home fax,Work fax,Other fax,E-mail,Web,FTP,Login,Account,"
            "ID number,Notes\r\n";
        // Sorted by last name; the entry without a state row is not there.
        const QByteArray carl =
            "Carl Adams,,,1 Main St,,,Springfield 12345,,555 0100,,,,,,,,"
            "carl@example.com,,,login1,,,\r\n";
        // A field with a comma, a quote or a line feed is put in quotes and its inner quotes are
        // doubled. The line feed in the notes stays bare, so only "\r\n" marks the end of a row.
        // Ann's city field has the state name between city and zip; Carl's has a single space
        // there.
        const QByteArray ann =
            "Ann Baker,,\"Acme, \"\"Inc\"\" <b>\",1 Main St,,,Springfield Alabama 12345,"
            "United States of America,555 0100,,,,,,,,ann@example.com,,,login1,,,"
            "\"line one\nline two\"\r\n";
        QCOMPARE(csv, header + carl + ann);
        QVERIFY(!csv.contains(kPassword.toUtf8()));
    }

    void addressBookPdfAndHtml() {
        QVERIFY(!run("nameaddr.rpt", QStringLiteral("pdf")).isEmpty());
        // run leaves its output in the fixture directory, where pdftotext can open it.
        const QString text = pdfText(t->dir.filePath(QStringLiteral("out.pdf")));
        for (const char* want : {"Address Book", "Carl Adams", "Ann Baker", "Acme, \"Inc\" <b>",
                                 "Alabama 12345", "2 entries", "Page 1 of 1"})
            QVERIFY2(text.contains(QLatin1String(want)), want);
        QVERIFY(!text.contains(QStringLiteral("Nowhere")));
        QVERIFY(!text.contains(kPassword));

        const QString html = QString::fromUtf8(run("nameaddr.rpt", QStringLiteral("html")));
        // Markup characters in the data come out as entities, so "<b>" in a company name shows as
        // text and does not turn on bold.
        QVERIFY(html.contains(QStringLiteral("Acme, &quot;Inc&quot; &lt;b&gt;")));
        QVERIFY(html.contains(QStringLiteral("line one<br/>line two")));
        QVERIFY(!html.contains(QStringLiteral("<b>Acme")));
        QVERIFY(!html.contains(kPassword));
        const QString txt = QString::fromUtf8(run("nameaddr.rpt", QStringLiteral("txt")));
        QVERIFY(txt.contains(QStringLiteral("Company: Acme, \"Inc\" <b>\n")));
        QVERIFY(!txt.contains(kPassword));
    }

    void entryQueryAndCategoryCondition() {
        // Cuts the SQL out of the template's text: what follows the "query" key, up to the next
        // quote. This relies on the key being followed by a colon and exactly one space, and on a
        // query without quote characters. The callers append a WHERE clause to it.
        const QString base = QString::fromUtf8(readFile(templatePath("nameaddr.rpt")))
                                 .section(QStringLiteral("\"query\": \""), 1)
                                 .section(u'"', 0, 0);
        QVERIFY(base.startsWith(QStringLiteral("SELECT AB.`cID`")));
        QByteArray csv = run("nameaddr.rpt", QStringLiteral("csv"),
                             base + QStringLiteral(" WHERE AB.`cID` = 1"));
        // Two row ends are the header and Ann. Her notes contain a bare line feed, which this
        // count does not see.
        QCOMPARE(csv.count("\r\n"), 2);
        QVERIFY(csv.contains("Ann Baker"));
        csv = run("nameaddr.rpt", QStringLiteral("csv"),
                  base + QStringLiteral(" WHERE AB.`cID` = 3"));
        // Only the header is left: entry 3 matches the condition, but the join on the state drops
        // it.
        QCOMPARE(csv.count("\r\n"), 1);
    }

    void appointmentDayInGridOrder() {
        const QString day = QStringLiteral("SELECT * FROM `Appt` Appt WHERE Appt.`cID` = 1");
        const QString txt = QString::fromUtf8(run("apptment.rpt", QStringLiteral("txt"), day));
        QCOMPARE(txt, QStringLiteral("Appointments\n\nDate: Monday, March 5, 2001\n"
                                     "6:00 AM: Breakfast\n12:30 PM: Lunch, with \"Ann\"\n"
                                     "11:30 PM: Late\n12:00 AM: Midnight call\n\n"));
        const QByteArray csv = run("apptment.rpt", QStringLiteral("csv"), day);
        const QList<QByteArray> rows = csv.split('\n');
        // Two lines that each end in "\r\n" split into header, row and an empty last piece; the
        // first two keep their "\r".
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].startsWith("Date,6:00 AM,6:30 AM,7:00 AM,"));
        QVERIFY(rows[0].endsWith(",4:30 AM,5:00 AM,5:30 AM\r"));
        // 6 AM first, midnight after 11:30 PM, as the grid shows them.
        QByteArray want = "\"Monday, March 5, 2001\",Breakfast";
        // The columns are half hours from 6:00 AM, so a slot is (minutes since midnight - 360) /
        // 30. 12:30 PM gives (750 - 360) / 30 = 13 and 11:30 PM gives 35. Midnight counts as
        // minute 1440 and gives 36. Slot 0 is already in the starting value.
        for (int slot = 1; slot < 48; ++slot) {
            want += ',';
            if (slot == 13) want += "\"Lunch, with \"\"Ann\"\"\"";
            if (slot == 35) want += "Late";
            if (slot == 36) want += "Midnight call";
        }
        QCOMPARE(rows[1], want + '\r');
        QVERIFY(!run("apptment.rpt", QStringLiteral("pdf"), day).isEmpty());
        const QString pdf = pdfText(t->dir.filePath(QStringLiteral("out.pdf")));
        QVERIFY(pdf.contains(QStringLiteral("Monday, March 5, 2001")));
        QVERIFY(pdf.indexOf(QStringLiteral("Breakfast")) < pdf.indexOf(QStringLiteral("Midnight")));
        QVERIFY(QString::fromUtf8(run("apptment.rpt", QStringLiteral("html"), day))
                    .contains(QStringLiteral("Lunch, with &quot;Ann&quot;")));
    }

    void appointmentMonthUsesDateLiterals() {
        // The dates are month/day/year between # signs. The upper bound is exclusive, so the month
        // is covered up to its last moment and April 2 is left out.
        const QByteArray csv =
            run("apptment.rpt", QStringLiteral("csv"),
                QStringLiteral("SELECT * FROM `Appt` Appt WHERE Appt.`date` >= #3/1/2001# AND "
                               "Appt.`date` < #4/1/2001#"));
        QCOMPARE(csv.count("\r\n"), 2);
        QVERIFY(csv.contains("March 5, 2001"));
        const QByteArray all = run("apptment.rpt", QStringLiteral("csv"));
        QCOMPARE(all.count("\r\n"), 3);
        QVERIFY(all.indexOf("March 5") < all.indexOf("April 2"));
    }

    // A template with columns in place of records. Its query joins only Countries, so Dora, whose
    // state does not exist, is listed here. Doubled braces print as single ones, and a name that
    // is no field of the query stays as written, braces included.
    void aColumnTemplateOfTheUsersOwn() {
        const QString path = t->dir.filePath(QStringLiteral("list.rpt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "morvane-report", "version": 1, "title": "Phone list",
            "table": "AB", "query": "SELECT AB.`cID`, AB.`NameL`, AB.`NameF`, AB.`PH`, Countries.`cName` FROM `AB` AB INNER JOIN `Countries` Countries ON AB.`countryID` = Countries.`countryID`",
            "sort": ["cName", "NameL"], "group": "{cName}",
            "pageFooter": {"center": "{title}: page {page} of {pages}"},
            "columns": [{"title": "Name", "text": "{NameL}, {NameF} {{x}}", "width": 60},
                        {"title": "Phone", "text": "{PH} {Unknown}", "align": "right"}]})");
        f.close();
        const JobHandle job = engine->openPrintJob(path);
        QVERIFY(job > 0);
        dialogs.exportAnswer =
            re::ExportChoice{QStringLiteral("html"), t->dir.filePath(QStringLiteral("l.html"))};
        // The steps of run are written out because lastOutput needs the job to be still open.
        re::ReportExportOptions options;
        QVERIFY(engine->getExportOptions(job, &options) && engine->exportTo(job, &options));
        QVERIFY(engine->startPrintJob(job, 1));
        const auto out = engine->lastOutput(job);
        QCOMPARE(out->columns, (QStringList{"Name", "Phone"}));
        QCOMPARE(out->rows, (QList<QStringList>{{"Adams, Carl {x}", "0100 {Unknown}"},
                                                {"Baker, Ann {x}", "0100 {Unknown}"},
                                                {"Nowhere, Dora {x}", "0100 {Unknown}"}}));
        const QString html = QString::fromUtf8(readFile(t->dir.filePath(QStringLiteral("l.html"))));
        QVERIFY(html.contains(QStringLiteral("<thead>")));
        QVERIFY(html.contains(QStringLiteral("<th width=\"60%\" align=\"left\"")));
        QVERIFY(html.contains(QStringLiteral("<td align=\"right\">0100 {Unknown}</td>")));
        // A group heading each time the country changes: the empty one, then the United States.
        QCOMPARE(html.count(QStringLiteral("<td colspan=\"2\"><b>")), 2);
        QVERIFY(html.indexOf(QStringLiteral("Adams")) <
                html.indexOf(QStringLiteral("United States of America")));
        const QImage page = re::RenderPage(out, 0, 96);
        QVERIFY(page.save(QStringLiteral(MV_PICTURES "/columns-page1.png")));
    }

    // The rows that begin with SELECT pass setSqlQuery and are refused only when the job starts;
    // the others are refused at once. Both ways end in the same message.
    void onlyReadingQueriesRun_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("acceptedAt76");
        QTest::newRow("delete") << "DELETE * FROM AB" << false;
        QTest::newRow("update") << "UPDATE AB SET NameF = 'x'" << false;
        QTest::newRow("cte delete") << "WITH x AS (SELECT 1) DELETE FROM AB" << false;
        QTest::newRow("second statement") << "SELECT * FROM AB; DELETE FROM AB" << true;
        QTest::newRow("attach") << "SELECT 1; ATTACH 'x.db' AS x" << true;
    }
    void onlyReadingQueriesRun() {
        QFETCH(QString, query);
        QFETCH(bool, acceptedAt76);
        const JobHandle job = engine->openPrintJob(templatePath("nameaddr.rpt"));
        QCOMPARE(engine->setSqlQuery(job, query) != 0, acceptedAt76);
        if (acceptedAt76) {
            dialogs.exportAnswer =
                re::ExportChoice{QStringLiteral("csv"), t->dir.filePath(QStringLiteral("w.csv"))};
            re::ReportExportOptions options;
            QVERIFY(engine->getExportOptions(job, &options) && engine->exportTo(job, &options));
            // The start fails and leaves no output file behind, and the row count below shows that
            // the second statement did not run.
            QCOMPARE(engine->startPrintJob(job, 1), 0);
            QVERIFY(!QFile::exists(t->dir.filePath(QStringLiteral("w.csv"))));
        }
        QVERIFY2(errorOf(job).contains(QStringLiteral("may only read")), qPrintable(errorOf(job)));
        QCOMPARE(t->count(QStringLiteral("AB")), 3);
    }

    void exportOptionsComeFromTheUsersChoice() {
        const JobHandle job = engine->openPrintJob(templatePath("nameaddr.rpt"));
        re::ReportExportOptions options;
        // init left the dialogs without an answer, which counts as a cancelled dialog.
        QCOMPARE(engine->getExportOptions(job, &options), 0);  // cancelled
        QCOMPARE(dialogs.exportAsked, 1);
        // A record filled in by hand, not by getExportOptions, is refused, so the job still has no
        // destination when it is started below.
        re::ReportExportOptions forged;
        forged.DestinationType = 5;
        QCOMPARE(engine->exportTo(job, &forged), 0);
        QCOMPARE(errorOf(job), QStringLiteral("The export options are not valid."));
        QCOMPARE(engine->startPrintJob(job, 1), 0);  // no destination yet
        QVERIFY(!errorOf(job).isEmpty());
    }

    void previewOutlivesItsJob() {
        // Sixty more entries make the report longer than one page, which the paging checks below
        // need.
        for (int i = 10; i < 70; ++i)
            insertEntry(t->db, i, QStringLiteral("P%1").arg(i), QStringLiteral("Person"), 1, 187);
        const JobHandle job = engine->openPrintJob(templatePath("nameaddr.rpt"));
        QVERIFY(engine->outputToWindow(job, QStringLiteral("Address Book Entry"), 120, 120, 780,
                                       580, 0x800F0000, 0));
        QVERIFY(engine->startPrintJob(job, 0));
        QCOMPARE(engine->previewWindows().size(), 1);
        re::PreviewWindow* w = engine->previewWindows().first();
        QCOMPARE(w->windowTitle(), QStringLiteral("Address Book Entry"));
        QCOMPARE(w->geometry(), QRect(120, 120, 780, 580));
        QVERIFY(w->isVisible());
        engine->closePrintJob(job);
        QVERIFY(engine->previewWindows().contains(w));
        QVERIFY(w->isVisible());
        QVERIFY(w->pageCount() > 1);
        // The window counts pages from 1 and holds a number past the end at the last page.
        // RenderPage below counts from 0.
        w->setCurrentPage(2);
        QCOMPARE(w->currentPage(), 2);
        w->setCurrentPage(99);
        QCOMPARE(w->currentPage(), w->pageCount());
        const double zoom = w->zoomFactor();
        w->zoomIn();
        QVERIFY(w->zoomFactor() > zoom);
        auto* label = w->findChild<QWidget*>(QStringLiteral("PageNumber"));
        QVERIFY(label);
        QVERIFY(!label->accessibleName().isEmpty());
        // Export from the window, after its job has gone.
        dialogs.exportAnswer =
            re::ExportChoice{QStringLiteral("pdf"), t->dir.filePath(QStringLiteral("w.pdf"))};
        QVERIFY(w->exportReport());
        const QString page2 = pdfText(t->dir.filePath(QStringLiteral("w.pdf")), 2);
        QVERIFY2(page2.contains(QStringLiteral("Page 2 of %1").arg(w->pageCount())),
                 qPrintable(page2));
        QVERIFY(page2.contains(QStringLiteral("Address Book")));
        // The pages as pictures: header, body and footer bands all carry ink.
        for (int page = 0; page < 2; ++page) {
            int pages = 0;
            const QImage image = re::RenderPage(w->report(), page, 96, &pages);
            QCOMPARE(pages, w->pageCount());
            QVERIFY(image.save(QStringLiteral(MV_PICTURES "/nameaddr-page%1.png").arg(page + 1)));
            // 15 mm at 96 dots per inch: 15 * 96 / 25.4 is 56.69, cut to 56 pixels. The header and
            // footer bands are strips 18 pixels high at the edges of what remains, and the body
            // check leaves out 40 pixels at either end.
            const int margin = int(15 * 96 / 25.4);
            const QRect printable = image.rect().adjusted(margin, margin, -margin, -margin);
            QVERIFY(hasInk(image, QRect(printable.topLeft(), QSize(printable.width(), 18))));
            QVERIFY(hasInk(
                image, QRect(printable.left(), printable.bottom() - 18, printable.width(), 18)));
            QVERIFY(hasInk(image, printable.adjusted(0, 40, 0, -40)));
        }
        QVERIFY(engine->closeWindow(job) == 0);  // the job is gone; its window stays
        const JobHandle second = engine->openPrintJob(templatePath("apptment.rpt"));
        QVERIFY(engine->outputToWindow(second, QStringLiteral("Todays Appointments"), 0, 0, 600,
                                       400, 0x800F0000, 0));
        QVERIFY(engine->startPrintJob(second, 0));
        QCOMPARE(engine->previewWindows().size(), 2);
        const QImage day = re::RenderPage(engine->lastOutput(second), 0, 96);
        QVERIFY(day.save(QStringLiteral(MV_PICTURES "/apptment-page1.png")));
        QVERIFY(engine->closeWindow(second));
        // A closed window leaves the list once its deferred deletion has been delivered, so that
        // happens before the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(engine->previewWindows().size(), 1);
        re::ClosePreviewWindows();
        QCOMPARE(engine->previewWindows().size(), 0);
    }
};

// The preview windows need the application object that QTEST_MAIN creates. The class is declared
// in a .cpp file, so its moc output is included after it.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
