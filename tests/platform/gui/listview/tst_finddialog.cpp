/*
 * Drives a modeless find dialog through its buttons and keys and checks the requests it sends.
 * Searcher opens the dialog, records the flags and text of each findReplace signal and searches
 * its own lines; the tests then read those records. A request is either a search, marked
 * FR_FINDNEXT, or the closing notice, marked FR_DIALOGTERM. The dialog deletes itself some time
 * after it closes, so it is watched through a QPointer. The inner widgets are looked up by object
 * name, which the dialog must therefore keep stable.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/gui/FindDialog.h"

using namespace mv::gui;

// A small owner that searches its lines the way the views search their records.
class Searcher : public QWidget {
public:
    QStringList lines{"alpha", "Beta", "gamma beta", "delta"};
    int current = 0;  // line shown
    // Cleared when a dialog opens and set by its first search; decides whether a search may stop
    // at the current line.
    bool foundOnce = false;
    QList<unsigned> flagsSeen;
    QStringList textsSeen;
    QPointer<FindDialog> dlg;

    void openFind(unsigned flags) {
        foundOnce = false;
        dlg = FindDialog::create("Text", flags, this);
        connect(dlg, &FindDialog::findReplace, this, [this](FindReplace* r) { onFind(r); });
    }

    void onFind(FindReplace* r) {
        // Recorded before the FR_DIALOGTERM check, so closing notices are counted as well.
        flagsSeen.append(r->flags);
        textsSeen.append(r->findWhat);
        if (r->flags & FR_DIALOGTERM) return;
        const bool down = r->flags & FR_DOWN;
        const Qt::CaseSensitivity cs =
            r->flags & FR_MATCHCASE ? Qt::CaseSensitive : Qt::CaseInsensitive;
        int i = current;
        // Later searches start one line on, or they would find the same line again. For "beta"
        // downwards from 0, the first search stops at 1, the next starts at 2 and stops there;
        // upwards from 2 it starts at 1.
        if (foundOnce) i += down ? 1 : -1;
        foundOnce = true;
        for (; i >= 0 && i < lines.size(); i += down ? 1 : -1) {
            if (lines[i].contains(r->findWhat, cs)) {
                current = i;
                return;
            }
        }
        // This runs inside the dialog's own signal, so the object has to outlive the handler and
        // be deleted later.
        dlg->destroyWindow();  // nothing found: the owner closes the dialog
    }
};

class TstFindDialog : public QObject {
    Q_OBJECT

    static void type(FindDialog* d, const QString& text) {
        auto* edit = d->findChild<QLineEdit*>("findWhat");
        // The keys replace the selected text, such as the initial "Text", instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void findNext(FindDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("findNext"), Qt::LeftButton);
    }

private slots:
    void searchesDownThenUp() {
        Searcher owner;
        owner.show();
        owner.openFind(FR_DOWN | FR_HIDEWHOLEWORD);
        QVERIFY(owner.dlg->isVisible());
        QVERIFY(!owner.dlg->isModal());
        QCOMPARE(owner.dlg->findChild<QLineEdit*>("findWhat")->text(), QString("Text"));
        QVERIFY(owner.dlg->findChild<QRadioButton*>("down")->isChecked());

        type(owner.dlg, "beta");
        findNext(owner.dlg);
        // The flag given at creation comes back along with those that describe the request.
        QCOMPARE(owner.flagsSeen.last(), FR_FINDNEXT | FR_DOWN | FR_HIDEWHOLEWORD);
        QCOMPARE(owner.textsSeen.last(), QString("beta"));
        QCOMPARE(owner.current, 1);  // case-insensitive: "Beta"
        findNext(owner.dlg);
        QCOMPARE(owner.current, 2);

        QTest::mouseClick(owner.dlg->findChild<QRadioButton*>("up"), Qt::LeftButton);
        findNext(owner.dlg);
        // FR_DOWN must be cleared, not just joined by another flag, so both bits are compared.
        QCOMPARE(owner.flagsSeen.last() & (FR_DOWN | FR_FINDNEXT), FR_FINDNEXT);
        QCOMPARE(owner.current, 1);
    }

    void matchCase() {
        Searcher owner;
        owner.show();
        owner.openFind(FR_DOWN);
        QTest::mouseClick(owner.dlg->findChild<QCheckBox*>("matchCase"), Qt::LeftButton);
        type(owner.dlg, "beta");
        findNext(owner.dlg);
        QVERIFY(owner.flagsSeen.last() & FR_MATCHCASE);
        QCOMPARE(owner.current, 2);  // "Beta" is skipped

        // The owner may change the record; the next request reads the box again.
        owner.dlg->record().findWhat = "changed";
        findNext(owner.dlg);
        QCOMPARE(owner.textsSeen.last(), QString("beta"));
    }

    void hiddenMatchCase() {
        Searcher owner;
        owner.show();
        owner.openFind(FR_DOWN | FR_HIDEMATCHCASE | FR_HIDEWHOLEWORD);
        QVERIFY(!owner.dlg->findChild<QCheckBox*>("matchCase")->isVisible());
        // The initial "Text" is searched for; no line has it, so the owner closes the dialog, and
        // only the recorded flags are read afterwards.
        findNext(owner.dlg);
        QCOMPARE(owner.flagsSeen.last() & FR_MATCHCASE, 0u);
        QCOMPARE(owner.flagsSeen.last() & FR_HIDEMATCHCASE, FR_HIDEMATCHCASE);
    }

    void emptyTextCannotBeSearched() {
        Searcher owner;
        owner.show();
        owner.openFind(FR_DOWN);
        auto* edit = owner.dlg->findChild<QLineEdit*>("findWhat");
        auto* button = owner.dlg->findChild<QPushButton*>("findNext");
        edit->clear();
        QVERIFY(!button->isEnabled());
        // Return in the edit must not start a search while the button is disabled.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(owner.flagsSeen.isEmpty());
        QTest::keyClicks(edit, "x");
        QVERIFY(button->isEnabled());
    }

    void cancelNotifiesClosing_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }
    void cancelNotifiesClosing() {
        QFETCH(bool, byEscape);
        Searcher owner;
        owner.show();
        owner.openFind(FR_DOWN);
        QPointer<FindDialog> d = owner.dlg;
        if (byEscape)
            QTest::keyClick(d->findChild<QLineEdit*>("findWhat"), Qt::Key_Escape);
        else
            QTest::mouseClick(d->findChild<QPushButton*>("cancel"), Qt::LeftButton);
        QCOMPARE(owner.flagsSeen.size(), 1);
        QCOMPARE(owner.flagsSeen.last() & (FR_DIALOGTERM | FR_FINDNEXT), FR_DIALOGTERM);
        // The dialog is hidden at once, while its deletion needs the event loop, which QTRY_VERIFY
        // keeps running.
        QVERIFY(!d->isVisible());
        QTRY_VERIFY(d.isNull());  // it deletes itself
    }

    void ownerClosingTheDialog() {
        Searcher owner;
        owner.show();
        owner.openFind(FR_DOWN);
        type(owner.dlg, "zeta");  // found nowhere: the owner destroys the dialog in its handler
        QPointer<FindDialog> d = owner.dlg;
        findNext(d);
        QCOMPARE(owner.flagsSeen.size(), 1);  // no closing notification for the owner's own close
        QVERIFY(!d->isVisible());
        QTRY_VERIFY(d.isNull());
        // Counted again after the deletion, as the destruction must not send a closing notice
        // either.
        QCOMPARE(owner.flagsSeen.size(), 1);
    }

    void closesWithItsOwner() {
        auto* owner = new Searcher;
        owner->show();
        owner->openFind(FR_DOWN);
        QPointer<FindDialog> d = owner->dlg;
        QVERIFY(d->isVisible());
        delete owner;
        // The owner is the dialog's parent, so the dialog goes with it immediately and no waiting
        // is needed.
        QVERIFY(d.isNull());
    }
};

QTEST_MAIN(TstFindDialog)
#include "tst_finddialog.moc"
