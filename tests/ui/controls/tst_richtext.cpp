/*
 * Checks the rich text control as its callers use it: selection by start and length, formatting
 * through variants, key handlers, a length limit, RTF and printing. Edits made by the program must
 * stay silent, while typing, pasting and undo count as the user's changes. A handler of keyPress
 * receives the key by reference and can replace it, swallow it or insert text of its own. Style
 * getters answer for the whole selection and have a separate value for a mixed one.
 */
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "ui/CRichText.h"

namespace {

// The styles travel as qint16. A setter takes 1 for on, while a getter answers -1 for on
// throughout, 0 for off and 2 for mixed, so a value read back differs from the one set.
qint16 v16(const QVariant& v) { return v.value<qint16>(); }
QVariant on() { return QVariant::fromValue<qint16>(1); }

// The start goes first because the length is counted from it. A paragraph break counts as one
// character: in "first\nsecond", start 3 and length 5 select "st\nse".
void select(CRichText& body, long start, long length) {
    body.SetSelStart(start);
    body.SetSelLength(length);
}

}  // namespace

class TstRichText : public QObject {
    Q_OBJECT

private slots:
    void changeFiresOnlyForTheUser() {
        CRichText body;
        body.show();
        QSignalSpy changes(&body, &CRichText::change);

        body.SetText("loaded");
        body.SetRtfText("{\\rtf1 {\\b bold} plain}");
        select(body, 0, 4);
        body.SetSelText("BOLD");
        body.SetSelBold(on());
        body.SetSelColor(QVariant::fromValue<qint32>(0));
        body.SetSelAlignment(QVariant::fromValue<qint16>(2));
        body.SetSelBullet(on());
        CRichTextFont font = body.GetFont();
        font.SetName("Serif");
        body.SetFont(font);
        // None of the program's calls above may fire change, whether they set text, formats or the
        // font.
        QCOMPARE(changes.count(), 0);

        body.setFocus();
        QTest::keyClicks(&body, "x");
        // At least one is asked for, not exactly one, as a single edit may be reported more than
        // once.
        QVERIFY(changes.count() >= 1);

        changes.clear();
        QApplication::clipboard()->setText("pasted");
        body.paste();
        QVERIFY(changes.count() >= 1);
        changes.clear();
        body.undo();
        QVERIFY(changes.count() >= 1);
    }

    void keyPressCanSwallowOrReplace() {
        CRichText body;
        body.show();
        QList<short> seen;
        connect(&body, &CRichText::keyPress, &body, [&seen](short& key) {
            // The key is noted before it is altered, so seen lists what was typed while the body
            // shows what was let through: "xbxa" becomes "bA".
            seen.append(key);
            if (key == 'x') key = 0;
            if (key == 'a') key = 'A';
        });
        body.setFocus();
        QTest::keyClicks(&body, "xbxa");
        QCOMPARE(body.toPlainText(), QString("bA"));
        QCOMPARE(seen, (QList<short>{'x', 'b', 'x', 'a'}));
    }

    // The journals' handler: Tab and Enter become a tab and a line break, once each, and count
    // as the user's change.
    void tabAndEnterGoToTheHandler() {
        CRichText body;
        body.show();
        QSignalSpy changes(&body, &CRichText::change);
        QList<short> seen;
        connect(&body, &CRichText::keyPress, &body, [&](short& key) {
            seen.append(key);
            // The key is left at 9, yet a single tab appears in the body: the control adds none of
            // its own once a handler is connected. The same holds for 13 and the line break.
            if (key == 9) body.SetSelText("\t");
            if (key == 13) body.SetSelText("\n");
        });
        // A widget has the focus only in an active window, and the check further down needs that
        // to prove that Tab did not move on to another widget.
        QVERIFY(QTest::qWaitForWindowActive(&body));
        body.setFocus();
        QTest::keyClicks(&body, "a");
        QTest::keyClick(&body, Qt::Key_Tab);
        QTest::keyClicks(&body, "b");
        QTest::keyClick(&body, Qt::Key_Return);
        QTest::keyClicks(&body, "c");
        QCOMPARE(seen, (QList<short>{'a', 9, 'b', 13, 'c'}));
        QCOMPARE(body.toPlainText(), QString("a\tb\nc"));
        QVERIFY(body.hasFocus());
        // Five keys give five changes. SetSelText is silent when the program calls it by itself,
        // but counts as the user's edit when called from the key handler.
        QCOMPARE(changes.count(), 5);
    }

    // A control chord carries a control character on X11 (Ctrl+I is a tab, Ctrl+M a carriage
    // return): it is a command key, never typed and never passed to the handler, with or
    // without one.
    void controlChordsTypeNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("handler");
        QTest::newRow("Ctrl+I, handler") << int(Qt::Key_I) << QStringLiteral("\t") << true;
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << QStringLiteral("\t") << false;
        QTest::newRow("Ctrl+M, handler") << int(Qt::Key_M) << QStringLiteral("\r") << true;
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << QStringLiteral("\x02") << false;
        QTest::newRow("Ctrl+U, handler") << int(Qt::Key_U) << QStringLiteral("\x15") << true;
    }
    void controlChordsTypeNothing() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, handler);
        CRichText body;
        body.show();
        QList<short> seen;
        if (handler)
            connect(&body, &CRichText::keyPress, &body, [&](short& k) {
                seen.append(k);
                if (k == 9) body.SetSelText("\t");
                if (k == 13) body.SetSelText("\n");
            });
        body.setFocus();
        QTest::keyClicks(&body, "ab");
        // Forgets "a" and "b", so that whatever is in seen afterwards came from the chord.
        seen.clear();
        // The event is built by hand to carry the control character as its text on any platform.
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, text);
        QApplication::sendEvent(&body, &press);
        QCOMPARE(body.toPlainText(), QStringLiteral("ab"));
        QVERIFY(seen.isEmpty());
        // Tab itself still reaches the handler.
        QTest::keyClick(&body, Qt::Key_Tab);
        // The result is the same either way: a connected handler inserts the tab itself, and
        // without one the control does.
        QCOMPARE(body.toPlainText(), QStringLiteral("ab\t"));
    }

    void withoutAHandlerTabAndEnterType() {
        CRichText body;
        body.show();
        body.setFocus();
        QTest::keyClicks(&body, "a");
        QTest::keyClick(&body, Qt::Key_Tab);
        QTest::keyClick(&body, Qt::Key_Return);
        QCOMPARE(body.toPlainText(), QString("a\t\n"));
    }

    void selectionFormatting_data() {
        QTest::addColumn<QString>("property");
        QTest::newRow("bold") << "bold";
        QTest::newRow("italic") << "italic";
        QTest::newRow("underline") << "underline";
        QTest::newRow("strike") << "strike";
    }
    void selectionFormatting() {
        QFETCH(QString, property);
        CRichText body;
        using Get = QVariant (CRichText::*)() const;
        using Set = void (CRichText::*)(const QVariant&);
        // Each name maps to its getter and setter, so one body of checks serves the four styles.
        const QMap<QString, std::pair<Get, Set>> ops{
            {"bold", {&CRichText::GetSelBold, &CRichText::SetSelBold}},
            {"italic", {&CRichText::GetSelItalic, &CRichText::SetSelItalic}},
            {"underline", {&CRichText::GetSelUnderline, &CRichText::SetSelUnderline}},
            {"strike", {&CRichText::GetSelStrikeThrough, &CRichText::SetSelStrikeThrough}},
        };
        const auto [get, set] = ops.value(property);
        body.SetText("abcdef");
        select(body, 0, 3);
        (body.*set)(on());
        // The exact type matters as well as the value, because callers read the variant as a
        // qint16.
        QCOMPARE((body.*get)().metaType(), QMetaType::fromType<qint16>());
        QCOMPARE(v16((body.*get)()), qint16(-1));
        select(body, 3, 3);
        QCOMPARE(v16((body.*get)()), qint16(0));
        select(body, 0, 6);
        QCOMPARE(v16((body.*get)()), qint16(2));  // mixed
        // The journals' toggle: not -1 becomes 1, which sets all of it.
        (body.*set)(on());
        QCOMPARE(v16((body.*get)()), qint16(-1));
        (body.*set)(QVariant::fromValue<qint16>(0));
        QCOMPARE(v16((body.*get)()), qint16(0));
    }

    // Alignment reads 0 for left, 1 for right, 2 for centre and -1 for mixed. Bullets use the
    // style values instead, where -1 means that all paragraphs have one and 2 means mixed, so the
    // same number says different things here.
    void alignmentAndBullets() {
        CRichText body;
        body.SetText("one\ntwo\nthree");
        QCOMPARE(v16(body.GetSelAlignment()), qint16(0));
        select(body, 0, 2);
        body.SetSelAlignment(QVariant::fromValue<qint16>(1));
        QCOMPARE(v16(body.GetSelAlignment()), qint16(1));
        // One selected character is enough, since alignment belongs to the whole paragraph. "two"
        // starts at 4: three letters of "one" and the break come before it.
        select(body, 4, 1);
        body.SetSelAlignment(QVariant::fromValue<qint16>(2));
        QCOMPARE(v16(body.GetSelAlignment()), qint16(2));
        select(body, 0, 6);
        QCOMPARE(v16(body.GetSelAlignment()), qint16(-1));  // right and centre

        body.SetBulletIndent(20.0f);
        select(body, 0, 6);  // paragraphs one and two
        QCOMPARE(v16(body.GetSelBullet()), qint16(0));
        body.SetSelBullet(on());
        QCOMPARE(v16(body.GetSelBullet()), qint16(-1));
        // Positions 4 to 10 run from the start of "two" into "three", which starts at 8. The first
        // has a bullet and the second does not, hence the mixed answer.
        select(body, 4, 6);  // two and three
        QCOMPARE(v16(body.GetSelBullet()), qint16(2));
        body.SetSelBullet(QVariant::fromValue<qint16>(0));
        QCOMPARE(v16(body.GetSelBullet()), qint16(0));
        select(body, 0, 1);
        QCOMPARE(v16(body.GetSelBullet()), qint16(-1));  // one keeps its bullet
        // Bullets are part of the paragraph's format and add no characters, so positions do not
        // shift when they come and go.
        QCOMPARE(body.toPlainText(), QString("one\ntwo\nthree"));
    }

    void maxLengthLimitsTheUser() {
        CRichText body;
        body.show();
        body.SetMaxLength(5);
        body.setFocus();
        QTest::keyClicks(&body, "abcdefg");
        QCOMPARE(body.toPlainText(), QString("abcde"));

        QApplication::clipboard()->setText("xyz");
        body.paste();  // no room at all
        QCOMPARE(body.toPlainText(), QString("abcde"));
        select(body, 1, 2);  // two characters make room for two
        body.paste();
        // Replacing "bc" leaves three characters and so room for two of the limit of five. "xyz"
        // is cut to "xy", which gives "axyde".
        QCOMPARE(body.toPlainText(), QString("axyde"));

        body.SetText("longer than five");  // the program's own text is not cut
        QCOMPARE(body.toPlainText(), QString("longer than five"));
    }

    void selectionAndPlainText() {
        CRichText body;
        body.SetText("first\r\nsecond");
        // The carriage return and line feed become a single break, so positions after it count one
        // character and not two.
        QCOMPARE(body.toPlainText(), QString("first\nsecond"));
        select(body, 0, 0);
        QVERIFY(!body.textCursor().hasSelection());
        QCOMPARE(body.textCursor().position(), 0);
        select(body, 3, 5);
        QCOMPARE(body.GetSelText(), QString("st\nse"));
        select(body, 6, 1000);  // the selection ends at the body's end
        QCOMPARE(body.GetSelText(), QString("second"));

        // Copy puts the words only on the clipboard.
        body.SetRtfText("{\\rtf1 {\\b bold} text}");
        body.selectAll();
        body.copy();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QString("bold text"));
        // Rich content on the clipboard would carry the formatting into whatever it is pasted
        // into.
        QVERIFY(!data->hasHtml());
    }

    void rtfRoundTrip() {
        CRichText body;
        body.SetText("bold plain");
        select(body, 0, 4);
        body.SetSelBold(on());
        const QString rtf = body.GetRtfText();
        QVERIFY(rtf.startsWith("{\\rtf"));

        // A second, empty body is used, so any bold found in it can only have come from the RTF.
        CRichText other;
        other.SetRtfText(rtf);
        QCOMPARE(other.toPlainText(), QString("bold plain"));
        select(other, 0, 4);
        QCOMPARE(v16(other.GetSelBold()), qint16(-1));
        select(other, 5, 5);
        QCOMPARE(v16(other.GetSelBold()), qint16(0));
    }

    void fontObject() {
        CRichText body;
        CRichTextFont f = body.GetFont();
        f.SetName("Serif");
        f.SetWeight(700);
        f.SetCharset(0);
        // The font is read, altered and handed back. It becomes the document's default font, with
        // the weight of 700 arriving as bold.
        body.SetFont(f);
        QCOMPARE(body.document()->defaultFont().family(), QString("Serif"));
        QCOMPARE(body.document()->defaultFont().weight(), QFont::Bold);
        QCOMPARE(body.GetFont().font().family(), QString("Serif"));
        QCOMPARE(body.GetHWnd(), static_cast<QWidget*>(&body));
    }

    void printsTheBody() {
        QTemporaryDir dir;
        const QString path = dir.filePath("body.pdf");
        CRichText body;
        body.SetText("printed text");
        {
            // The writer completes the file when it is destroyed, so it has to go out of scope
            // before the file is read.
            QPdfWriter pdf(path);
            body.PrintToDC(&pdf, QVariant::fromValue<qint16>(0));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(4) == "%PDF");
        // The signature and a minimum size show that a document was written, not what is on its
        // page.
        QVERIFY(f.size() > 200);
    }
};

QTEST_MAIN(TstRichText)
#include "tst_richtext.moc"
