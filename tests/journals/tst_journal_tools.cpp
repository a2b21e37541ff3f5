/*
 * Drives a notepad view through its command ids and checks what follows in the global state
 * (CurrentNotepadID, EditMode), the widgets, the clipboard, the message log and the stored NotePad
 * rows. Each test builds its own Fixture, files notes with note() and then calls open(), which
 * creates the view on a chosen record. Answers to message boxes and print dialogs are queued
 * before the command that raises them. The find tests then go through findNext(), which works the
 * dialog's own widgets, so the view's search code runs as it would for a user.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "categories/CCategoryManager.h"
#include "data/CurrentIds.h"
#include "journals/CCallView.h"
#include "journals/CDiaryView.h"
#include "journals/CNotepadView.h"
#include "journals/CToDoView.h"
#include "journals/EmptyHint.h"
#include "platform/db/Database.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/CategoryManagers.h"
#include "support/Fixtures.h"
#include "support/Rows.h"
#include "ui/AppState.h"
#include "ui/CRichText.h"

// The journal view's tools: find, the clipboard commands, select all and printing.

using namespace mv::gui;

namespace {

// Used both for filing the notes and for creating the view; the two must agree or the view would
// not list them.
constexpr int kModule = 2;
constexpr int kFind = 57636;
constexpr int kFindRecord = 32782;

// Notes of module 2 filed under the built-in primary 1, which a newly opened view lists.
struct Fixture : mv::test::ViewFixture {
    // Owned here, in the derived struct, so the view is destroyed before the base's frame and
    // message log.
    std::unique_ptr<CNotepadView> view;

    Fixture() {
        // The starter is global: it is replaced by one that does nothing, and teardown resets it
        // to empty.
        SetEmptyHintStarter([](EmptyHintRecord) {});
        teardown.add([] { SetEmptyHintStarter({}); });
        mv::test::LoadCategoryManagers(teardown);
        NotepadListStyle = 1;
        frame.window.resize(900, 700);
        frame.window.show();
    }

    // The memo brings its own single quotes, as in the default, while the title is passed bare.
    // Filing under primary 1 is what puts the note in the opened view's list.
    void note(long id, const char* when, const QString& title,
              const QString& memo = QStringLiteral("'plain'")) {
        mv::test::InsertNote(db, id, mv::test::At(when), title, memo);
        mv::test::FilePrimary(db, id, 1, kModule);
    }

    // The current id is set before the view is created, so that the view starts on that note. A
    // second call builds the new view and then destroys the old one, so pointers returned earlier
    // are no longer valid.
    CNotepadView* open(long current = 0) {
        CurrentNotepadID = current;
        view = std::make_unique<CNotepadView>();
        ActiveModuleView = view.get();
        view->CreateView(kModule);
        view->setGeometry(0, 0, 880, 680);
        view->show();
        // The clipboard commands go to the focus widget of the active window.
        QApplication::setActiveWindow(view.get());
        return view.get();
    }

    // A column name cannot be a bound parameter, so it goes into the SQL text, while the id is
    // bound. The cast is there because QVariant has no constructor for long.
    QVariant value(const char* column, long id) {
        return db.QueryValue(
            QStringLiteral("SELECT [%1] FROM NotePad WHERE [cID] = ?").arg(QLatin1String(column)),
            {qlonglong(id)});
    }
    // Message ids in the order they were raised. The log is not cleared between steps, so a test
    // that is asked twice sees both entries.
    QList<unsigned> asked() const {
        QList<unsigned> ids;
        for (const auto& e : messages.log()) ids << e.id;
        return ids;
    }

    // Types text into the open find dialog and presses Find Next.
    void findNext(const QString& text, bool matchCase = false, bool down = true) {
        FindDialog* dlg = view->FindDlg();
        // A failed check returns from this helper only; the test that called it runs on, although
        // the failure is recorded.
        QVERIFY(dlg);
        dlg->findChild<QLineEdit*>(QStringLiteral("findWhat"))->setText(text);
        dlg->findChild<QCheckBox*>(QStringLiteral("matchCase"))->setChecked(matchCase);
        // Set on every call, so the direction of an earlier search does not carry over.
        dlg->findChild<QRadioButton*>(down ? QStringLiteral("down") : QStringLiteral("up"))
            ->setChecked(true);
        auto* button = dlg->findChild<QPushButton*>(QStringLiteral("findNext"));
        // The search runs inside the click and may close the dialog, when nothing is found for
        // example, so dlg is not touched afterwards.
        if (button->isEnabled()) button->click();
    }
    // Reads the global id, not the list's selection, which tests check separately. QCOMPARE wants
    // both sides of one type, hence long and literals such as 4L.
    long shownId() const { return CurrentNotepadID; }
};

}  // namespace

class TestJournalTools : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them. The strings loaded by id
    // in the paste test depend on this bundle.
    void initTestCase() {
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }

    void findEnableRules();
    // Qt Test pairs this with findWhat() by the _data suffix and runs that test once for each row.
    void findWhat_data();
    void findWhat();
    void findStepsOnAndEndsAtTheEnd();
    void findUpAndPlaceholder();
    void findAsksBeforeDroppingChanges();
    void findInLargeBody();
    void copyAndCutByFocus();
    void pasteRichTextAsStored();
    void selectAllWholeBody();
    void printNoteToPdf();
    void outlookImportDisabled();
};

void TestJournalTools::findEnableRules() {
    Fixture f;
    f.note(1, "2024-01-01 09:00:00", QStringLiteral("Only"));
    CNotepadView* v = f.open();
    // One record: nothing else to find.
    for (int id : {kFind, kFindRecord}) QCOMPARE(v->commandEnabled(id), std::optional(false));
    f.note(2, "2024-01-02 09:00:00", QStringLiteral("Second"));
    // The second note was stored after the first view was created, so the view is opened again and
    // v is fetched anew.
    f.open();
    v = f.view.get();
    for (int id : {kFind, kFindRecord}) QCOMPARE(v->commandEnabled(id), std::optional(true));
    v->onCommand(kFindRecord);
    QVERIFY(v->FindDlg());
    QCOMPARE(EditMode, EditFind);
    // An open dialog blocks both ids, so a second one cannot be started on top of it.
    for (int id : {kFind, kFindRecord}) QCOMPARE(v->commandEnabled(id), std::optional(false));
    // Closing the dialog holds the record for editing again.
    v->FindDlg()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    QCOMPARE(EditMode, EditBrowsing);
    QCOMPARE(v->commandEnabled(kFind), std::optional(true));
    // While a new note is being added.
    EditMode = EditAdding;
    for (int id : {kFind, kFindRecord}) QCOMPARE(v->commandEnabled(id), std::optional(false));
    // EditMode is global and outlives this fixture, so it is put back by hand.
    EditMode = EditBrowsing;
}

void TestJournalTools::findWhat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    // The id of the note expected, or 0 for none. The values need the L suffix because a column
    // accepts only the exact type it was declared with.
    QTest::addColumn<long>("found");
    // Notes 1 to 4 in date order; the view starts on note 1, which the first search includes.
    QTest::newRow("no match case: ABC finds abc in a title") << "ABC" << false << 2L;
    QTest::newRow("match case: ABC is not abc") << "ABC" << true << 0L;
    QTest::newRow("the stored memo, control words included") << "rtf1" << false << 3L;
    QTest::newRow("percent and underscore are plain") << "0%_" << false << 4L;
    // As a LIKE pattern a lone underscore matches any character, so the search would stop at note
    // 1 instead of note 4.
    QTest::newRow("an underscore alone") << "_" << false << 4L;
    // Read as a character class this would match a single "a", which the memo "plain" of note 1
    // already has.
    QTest::newRow("brackets and a star") << "[a*]" << false << 4L;
    QTest::newRow("quotes") << "it's \"q\"" << false << 4L;
    QTest::newRow("non-ASCII") << QStringLiteral("café ✓") << true << 3L;
    QTest::newRow("SQL in the text") << "') OR 1=1 --" << false << 0L;
    QTest::newRow("the title of the shown note") << "first" << false << 1L;
}

void TestJournalTools::findWhat() {
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(long, found);
    Fixture f;
    f.note(1, "2024-01-01 09:00:00", QStringLiteral("First"));
    f.note(2, "2024-01-02 09:00:00", QStringLiteral("xabcx"));
    f.note(3, "2024-01-03 09:00:00", QStringLiteral("Third"),
           QStringLiteral("'{\\rtf1 caf\u00e9 \u2713}'"));
    f.note(4, "2024-01-04 09:00:00", QStringLiteral("100%_[a*] it's \"q\""));
    CNotepadView* v = f.open(1);
    v->onCommand(kFind);
    f.findNext(text, matchCase);
    if (found) {
        QCOMPARE(f.shownId(), found);
        // The ids follow the date order and list rows count from 0, so note 4 is row 3.
        QCOMPARE(v->List()->firstSelectedItem(), int(found - 1));
        QVERIFY(v->FindDlg());
        QVERIFY(f.asked().isEmpty());
    } else {
        // Nothing found: one message, the starting note is shown again and the dialog is gone.
        // After a hit the dialog stays open for the next search.
        QCOMPARE(f.asked(), QList<unsigned>{51454});
        QCOMPARE(f.shownId(), 1L);
        QVERIFY(!v->FindDlg());
    }
    // Holds in both cases: even with the dialog still open, a found record can be edited, which is
    // why later searches may have to ask about changes.
    QCOMPARE(EditMode, EditBrowsing);
}

void TestJournalTools::findStepsOnAndEndsAtTheEnd() {
    Fixture f;
    // Notes 2 and 4 are titled "key 2" and "key 4", the odd ones "other". The text from qPrintable
    // lives until the call to note() ends, which is long enough.
    for (long id = 1; id <= 5; ++id)
        f.note(id, qPrintable(QStringLiteral("2024-02-0%1 09:00:00").arg(id)),
               id % 2 == 0 ? QStringLiteral("key %1").arg(id) : QStringLiteral("other"));
    CNotepadView* v = f.open(3);
    v->onCommand(kFind);
    f.findNext(QStringLiteral("KEY"));
    QCOMPARE(f.shownId(), 4L);
    QCOMPARE(f.frame.panes.value(RecordPositionPane).left(1), QStringLiteral("4"));
    // The next search starts after the record found: nothing down from note 4 on.
    f.findNext(QStringLiteral("KEY"));
    QCOMPARE(f.asked(), QList<unsigned>{51454});
    QCOMPARE(f.messages.last().flags, MB_OK | MB_ICONSTOP);
    QVERIFY(!v->FindDlg());
    // Back on the record where the search started, held for editing.
    QCOMPARE(f.shownId(), 3L);
    QCOMPARE(v->List()->firstSelectedItem(), 2);
    QCOMPARE(EditMode, EditBrowsing);
    // Note 4's title is "key 4", so "other" shows that the edit fields were reloaded along with
    // the id.
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral("other"));
}

void TestJournalTools::findUpAndPlaceholder() {
    Fixture f;
    for (long id = 1; id <= 4; ++id)
        f.note(id, qPrintable(QStringLiteral("2024-02-0%1 09:00:00").arg(id)),
               QStringLiteral("key %1").arg(id));
    CNotepadView* v = f.open(3);
    v->onCommand(kFind);
    // The first search includes the shown record, so it finds note 3 itself; the next two start
    // beyond the last hit and give 2 and then 1.
    f.findNext(QStringLiteral("key"), false, false);
    QCOMPARE(f.shownId(), 3L);
    f.findNext(QStringLiteral("key"), false, false);
    QCOMPARE(f.shownId(), 2L);
    f.findNext(QStringLiteral("key"), false, false);
    QCOMPARE(f.shownId(), 1L);
    QVERIFY(f.asked().isEmpty());
    // The placeholder is searching for nothing: the dialog goes, the record stays.
    f.findNext(QStringLiteral("Text"));
    QCOMPARE(f.asked(), QList<unsigned>{51502});
    QVERIFY(!v->FindDlg());
    // The record stays at 1, where the last hit left it, and does not return to 3, where the
    // searches began. That return belongs to a search that finds nothing.
    QCOMPARE(f.shownId(), 1L);
    QCOMPARE(EditMode, EditBrowsing);
}

void TestJournalTools::findAsksBeforeDroppingChanges() {
    Fixture f;
    f.note(1, "2024-03-01 09:00:00", QStringLiteral("One"));
    f.note(2, "2024-03-02 09:00:00", QStringLiteral("Two"));
    f.note(3, "2024-03-03 09:00:00", QStringLiteral("Three"));
    CNotepadView* v = f.open(1);
    // Find itself asks before it leaves the changed record.
    QTest::keyClicks(v->TitleEdit(), QStringLiteral(" edited"));
    // IDOK saves the edit, so the row already holds "One edited" when the dialog opens.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(kFind);
    QCOMPARE(f.asked(), QList<unsigned>{51468});
    QCOMPARE(f.value("title", 1).toString(), QStringLiteral("One edited"));
    QCOMPARE(EditMode, EditFind);
    f.findNext(QStringLiteral("tw"));
    QCOMPARE(f.shownId(), 2L);
    // So does every further search, after a found record was changed.
    QTest::keyClicks(v->Body(), QStringLiteral("more "));
    f.messages.setNextAnswer(IDOK);
    f.findNext(QStringLiteral("th"));
    // One entry for the question at Find and one for the search after note 2 was changed.
    QCOMPARE(f.asked(), (QList<unsigned>{51468, 51468}));
    QVERIFY(f.value("memo", 2).toString().contains(QStringLiteral("more")));
    QCOMPARE(f.shownId(), 3L);
    // Refused, the changes are dropped and the search goes on.
    QTest::keyClicks(v->TitleEdit(), QStringLiteral("!"));
    f.messages.setNextAnswer(IDCANCEL);
    // Upwards from note 3 the next record is "Two", which contains an "o". The row of note 3 keeps
    // "Three" because the typed "!" was refused.
    f.findNext(QStringLiteral("o"), false, false);
    QCOMPARE(f.value("title", 3).toString(), QStringLiteral("Three"));
    QCOMPARE(f.shownId(), 2L);
}

void TestJournalTools::findInLargeBody() {
    // The search reads the stored rows, not the body: a 1 MiB memo that ends in a near miss
    // (a pattern would take it) is passed over without being loaded.
    Fixture f;
    const QString big = QString(1 << 20, QLatin1Char('x'));
    f.note(1, "2024-04-01 09:00:00", QStringLiteral("small"));
    f.note(2, "2024-04-02 09:00:00", QStringLiteral("large"),
           QLatin1Char('\'') + big + QStringLiteral("needle_'"));
    f.note(3, "2024-04-03 09:00:00", QStringLiteral("the needle% itself"));
    CNotepadView* v = f.open(1);
    v->onCommand(kFind);
    // Note 2 ends in "needle_", which has no percent sign; note 3 contains "needle%" literally and
    // matches without regard to case.
    f.findNext(QStringLiteral("NEEDLE%"));
    QCOMPARE(f.shownId(), 3L);
    QVERIFY(f.asked().isEmpty());
}

// By their effect here, 57634 copies, 57635 cuts, 57637 pastes and 57643 undoes. They act on the
// focus widget, so each part sets the focus first.
void TestJournalTools::copyAndCutByFocus() {
    Fixture f;
    f.note(1, "2024-05-01 09:00:00", QStringLiteral("Title words"));
    f.note(2, "2024-05-02 09:00:00", QStringLiteral("Other"));
    CNotepadView* v = f.open(1);
    QClipboard* cb = QGuiApplication::clipboard();
    // In the body: the selection's plain text only.
    v->Body()->setHtml(QStringLiteral("<b>bold</b> and <i>plain</i>"));
    v->Body()->setFocus();
    v->Body()->selectAll();
    QCOMPARE(v->commandEnabled(57634), std::optional(true));
    v->onCommand(57634);
    QCOMPARE(cb->text(), QStringLiteral("bold and plain"));
    QVERIFY(!cb->mimeData()->hasHtml());
    // In the title edit: through the edit itself; cut takes the text out, paste puts it back
    // where the focus is.
    v->TitleEdit()->setFocus();
    v->TitleEdit()->setSelection(0, 5);
    v->onCommand(57634);
    QCOMPARE(cb->text(), QStringLiteral("Title"));
    v->onCommand(57635);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral(" words"));
    // Moves the cursor to the end without selecting, so the paste appends: " words" becomes "
    // wordsTitle". The undo then takes back the paste alone, not the cut before it.
    v->TitleEdit()->end(false);
    v->onCommand(57637);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral(" wordsTitle"));
    v->onCommand(57643);
    QCOMPARE(v->TitleEdit()->text(), QStringLiteral(" words"));
    QVERIFY(f.asked().isEmpty());
    // While the find dialog is open the clipboard commands rest.
    f.messages.setNextAnswer(IDCANCEL);
    v->onCommand(kFind);
    for (int id : {57634, 57635, 57637, 33090})
        QCOMPARE(v->commandEnabled(id), std::optional(false));
}

void TestJournalTools::pasteRichTextAsStored() {
    Fixture f;
    f.note(1, "2024-05-01 09:00:00", QStringLiteral("One"));
    f.note(2, "2024-05-02 09:00:00", QStringLiteral("Two"));
    CNotepadView* v = f.open(1);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(QStringLiteral("bold  link"));
    data->setHtml(
        QStringLiteral("<b>bold</b> <img src=\"data:image/png;base64,AAAA\"> "
                       "<a href=\"https://example.org/\">link</a>"));
    QGuiApplication::clipboard()->setMimeData(data);
    v->Body()->clear();
    v->Body()->setFocus();
    v->onCommand(57637);
    const QString html = v->Body()->toHtml();
    QVERIFY2(!html.contains(QStringLiteral("<img")), qPrintable(html));
    QVERIFY2(!html.contains(QStringLiteral("href")), qPrintable(html));
    // Leaving out the picture keeps the spaces on both sides of it; simplified() folds them into
    // one.
    QCOMPARE(v->Body()->toPlainText().simplified(), QStringLiteral("bold link"));
    QVERIFY(v->Body()->GetRtfText().contains(QStringLiteral("\\b")));
    // The status bar says the picture was left out.
    QCOMPARE(f.frame.panes.value(0), ResourceBundle::LoadString(51563));
    // What is stored is what was shown.
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::Save);
    QVERIFY(f.value("memo", 1).toString().contains(QStringLiteral("link")));

    // Rich text without pictures loses nothing, and nothing is said.
    f.frame.panes.clear();
    auto* words = new QMimeData;
    words->setText(QStringLiteral("more"));
    words->setHtml(QStringLiteral("<i>more</i>"));
    QGuiApplication::clipboard()->setMimeData(words);
    v->Body()->setFocus();
    v->onCommand(57637);
    QVERIFY(v->Body()->toPlainText().contains(QStringLiteral("more")));
    QVERIFY(f.frame.panes.value(0) != ResourceBundle::LoadString(51563));
}

void TestJournalTools::selectAllWholeBody() {
    Fixture f;
    f.note(1, "2024-05-01 09:00:00", QStringLiteral("One"), QStringLiteral("'ab'"));
    f.note(2, "2024-05-02 09:00:00", QStringLiteral("Two"));
    CNotepadView* v = f.open(1);
    // Lengthened since it was loaded: all of it, not the stored memo's length.
    v->Body()->moveCursor(QTextCursor::End);
    // The stored memo has two characters and nine more are typed; a selection sized by the stored
    // memo would stop after "ab".
    QTest::keyClicks(v->Body(), QStringLiteral(" and more"));
    v->onCommand(33090);
    // The two strings agree because the body is a single paragraph: selectedText() marks paragraph
    // breaks with U+2029, toPlainText() with a newline.
    QCOMPARE(v->Body()->textCursor().selectedText(), v->Body()->toPlainText());
    QVERIFY(v->Body()->textCursor().selectedText().endsWith(QStringLiteral("more")));
    // While a new note is being added (no stored memo at all).
    f.messages.setNextAnswer(IDOK);
    f.messages.setNextAnswer(IDOK);
    v->onCommand(RecordCmd::NewRecord);
    QCOMPARE(EditMode, EditAdding);
    QTest::keyClicks(v->Body(), QStringLiteral("fresh text"));
    QCOMPARE(v->commandEnabled(33090), std::optional(true));
    v->onCommand(33090);
    QCOMPARE(v->Body()->textCursor().selectedText(), QStringLiteral("fresh text"));
}

void TestJournalTools::printNoteToPdf() {
    const QString extractor = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (extractor.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    Fixture f;
    f.note(1, "2024-06-01 09:00:00", QStringLiteral("One"),
           QStringLiteral("'{\\rtf1 Printed body words}'"));
    f.note(2, "2024-06-02 09:00:00", QStringLiteral("Two"));
    CNotepadView* v = f.open(1);
    // Makes sure the memo was read as RTF into the body, so a later failure points to the
    // printing.
    QVERIFY(v->Body()->toPlainText().contains(QStringLiteral("Printed body words")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
    // Cancelled: nothing is printed.
    f.dialogs.queuePrint([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return false;
    });
    v->onCommand(CNotepadView::kPrintCommand);
    QVERIFY(!QFile::exists(pdf));
    f.dialogs.queuePrint([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    QCOMPARE(v->commandEnabled(CNotepadView::kPrintCommand), std::optional(true));
    v->onCommand(CNotepadView::kPrintCommand);
    QProcess extract;
    // The "-" makes pdftotext write the text to standard output, where it is read below.
    extract.start(extractor, {pdf, QStringLiteral("-")});
    // Also false if the program could not start or took over 30 seconds; the exit code is
    // meaningful only once it has finished.
    QVERIFY(extract.waitForFinished(30000));
    QCOMPARE(extract.exitCode(), 0);
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Printed body words")), qPrintable(text));
    // The diary's, the to-do list's and the communications' print commands reach their views
    // the same way.
    CDiaryView diary;
    CToDoView todo;
    CCallView calls;
    QVERIFY(diary.handlesCommand(CDiaryView::kPrintCommand));
    QVERIFY(todo.handlesCommand(CToDoView::kPrintCommand));
    QVERIFY(calls.handlesCommand(CCallView::kPrintCommand));
    // The diary turns down the notepad's print id, so each view's print command has to be sent
    // under its own id.
    QVERIFY(!diary.handlesCommand(CNotepadView::kPrintCommand));
}

void TestJournalTools::outlookImportDisabled() {
    Fixture f;
    f.note(1, "2024-06-01 09:00:00", QStringLiteral("One"));
    CNotepadView* v = f.open(1);
    // Disabled even with a note open and shown.
    QCOMPARE(v->commandEnabled(33136), std::optional(false));
}

// Creates the QApplication the widgets need and runs the slots. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestJournalTools)
#include "tst_journal_tools.moc"
