/*
 * Checks that the clipboard commands act on the focused editor when called without an argument and
 * on the given widget otherwise, and that their result tells whether that target accepted them.
 * The tests share the application's clipboard, so each puts its own text there before reading it
 * back.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/gui/Clipboard.h"

using namespace mv::gui;

class TstClipboard : public QObject {
    Q_OBJECT

private slots:
    // Each command reaches the editor that has the focus, whichever kind it is.
    void commandsGoToTheFocusWidget() {
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        auto* line = new QLineEdit("one two", &w);
        auto* text = new QTextEdit(&w);
        auto* plain = new QPlainTextEdit(&w);
        layout->addWidget(line);
        layout->addWidget(text);
        layout->addWidget(plain);
        w.show();
        // A widget gets the focus only in an active window, so without this wait the commands
        // would find no target.
        QVERIFY(QTest::qWaitForWindowActive(&w));

        line->setFocus();
        // Selects "one" without the space, which therefore stays in the line after the cut.
        line->setSelection(0, 3);
        QVERIFY(Clipboard::cut());
        QCOMPARE(line->text(), QString(" two"));
        QCOMPARE(QApplication::clipboard()->text(), QString("one"));

        text->setFocus();
        QVERIFY(Clipboard::paste());
        QCOMPARE(text->toPlainText(), QString("one"));
        QVERIFY(Clipboard::undo());
        QCOMPARE(text->toPlainText(), QString());

        plain->setFocus();
        QVERIFY(Clipboard::paste());
        // With everything selected the typed keys replace the pasted "one"; otherwise the copy
        // would give "onethree".
        plain->selectAll();
        QTest::keyClicks(plain, "three");
        plain->selectAll();
        QVERIFY(Clipboard::copy());
        QCOMPARE(QApplication::clipboard()->text(), QString("three"));
        QCOMPARE(line->text(), QString(" two"));  // untouched
    }

    void readOnlyAndNonEditors() {
        QLineEdit line("keep");
        line.setReadOnly(true);
        // There is text to paste, so a refusal can only come from the read-only state.
        QApplication::clipboard()->setText("pasted");
        QVERIFY(!Clipboard::paste(&line));
        QVERIFY(!Clipboard::cut(&line));
        QCOMPARE(line.text(), QString("keep"));
        line.selectAll();
        QVERIFY(Clipboard::copy(&line));  // copying from a read-only edit is fine
        QCOMPARE(QApplication::clipboard()->text(), QString("keep"));

        QPushButton button("b");
        QVERIFY(!Clipboard::copy(&button));
    }

    void setTextIsPlain() {
        QVERIFY(Clipboard::setText("<b>x</b>"));
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QString("<b>x</b>"));
        // With HTML on offer, a rich text editor would paste a bold x instead of the tags.
        QVERIFY(!data->hasHtml());
    }
};

QTEST_MAIN(TstClipboard)
#include "tst_clipboard.moc"
