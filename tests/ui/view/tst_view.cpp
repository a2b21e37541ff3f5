#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <climits>
#include <cstdlib>
#include <set>

#include "data/CMVColor.h"
#include "data/Seed.h"
#include "platform/core/RandomSource.h"
#include "platform/db/Database.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "support/Fixtures.h"
#include "ui/AppState.h"
#include "ui/CColorDlg.h"
#include "ui/CFontBar.h"
#include "ui/CMVView.h"
#include "ui/CRichText.h"
#include "ui/ColorScheme.h"
#include "ui/FrameHost.h"
#include "ui/WaitCursor.h"

using namespace mv::gui;

namespace {

// A module view with a Colors set as its record set, recording what reaches it.
class TestView : public CMVView {
public:
    explicit TestView(mv::db::Database* db) : CMVView(149), set(db) {
        on(33061, [this] { commands.append(33061); });
    }
    // Null until a test opens the set; the router then treats record commands as disabled, which
    // commandsRouteToTheActiveView checks before calling Open.
    mv::db::RecordSet* OnGetRecordset() override { return set.IsOpen() ? &set : nullptr; }
    // A false argument means the record goes to the screen, so shownIds logs the row shown after
    // each record command, including one that could not move.
    void DoDataExchange(bool save) override {
        if (!save) shownIds.append(set.m_cID);
    }
    // The children are made here, while CreateView runs, so the pointers below stay null in a view
    // that was never created, such as one for module 0.
    void OnInitialUpdate() override {
        ++initialUpdates;
        edit = new QLineEdit(this);
        label = new QLabel(QStringLiteral("x"), this);
        button = new QPushButton(QStringLiteral("b"), this);
        rich = new CRichText(this);
    }
    void OnBroadcast(int code) override { codes.append(code); }
    // Counts without calling the base, so the brush colours checked in the dialog tests do not
    // depend on the base version running.
    void ApplyColors() override { ++applyColors; }
    // The base must run first because the font tests check its real effects; the log only adds
    // which keep value was passed.
    void ApplyFont(int keep) override {
        CMVView::ApplyFont(keep);
        fontCalls.append(keep);
    }
    // Settable from a test, to reach the rule that format commands are refused for an empty view
    // unless a record is being added.
    bool IsEmpty() override { return empty; }

    CMVColor set;
    // Broadcast codes, routed command ids and keep arguments, each in order of arrival, so tests
    // can check order as well as count.
    QList<int> codes, commands, fontCalls;
    QList<qint32> shownIds;
    int initialUpdates = 0;
    int applyColors = 0;
    bool empty = false;
    QLineEdit* edit = nullptr;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
    CRichText* rich = nullptr;
};

struct Fixture : mv::test::ViewFixture {
    // Returns the first row, or an empty list if nothing matched. Callers read with value(), which
    // yields an invalid QVariant past the end, so a missing row shows up as a failed comparison
    // instead of an out-of-range access.
    QVariantList row(const QString& sql) {
        const auto rows = db.QueryRows(sql);
        return rows.isEmpty() ? QVariantList{} : rows.first();
    }
};

}  // namespace

// Qt Test runs the private slots as tests, in declaration order. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row.
class TestView_ : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. If the resource bundle cannot be registered the check
    // fails here and Qt Test skips the remaining tests, so they do not fail one by one for the
    // same cause.
    void initTestCase() {
        QVERIFY2(ResourceBundle::registerFile(QStringLiteral(MV_RES_BUNDLE)), MV_RES_BUNDLE);
    }

    void createViewOnlyForModules();
    void commandsRouteToTheActiveView();
    void recordPositionTexts();
    void viewFontFromFontsRow_data();
    void viewFontFromFontsRow();
    void viewFontWithoutRow();
    void fontCommandKeepAndDrop();
    void saveFontErrorIsShown();
    void loadColors_data();
    void loadColors();
    void saveColorsRoundTrip();
    void controlsTakeTheScheme();
    void randomInRange_data();
    void randomInRange();
    void colorDialogRandomThenCancel();
    void colorDialogPickAndKeep();
    void fontBarLists();
    void fontBarButtonsBroadcast();
    void fontBarApplyNeedsNameAndSize();
    void waitCursorOverAViewOnlyWhenShown();
};

// overrideCursor() is null while no override is active, so the plain null checks tell whether a
// WaitCursor took effect.
void TestView_::waitCursorOverAViewOnlyWhenShown() {
    QWidget window;
    auto* view = new QWidget(&window);
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        // Not on screen yet (a view built before its frame shows): no cursor to see.
        mv::ui::WaitCursor wait(view);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    window.show();
    // show() alone does not mean the window is on screen yet; the second WaitCursor is only
    // meaningful once the window has been exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    {
        mv::ui::WaitCursor wait(view);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Releasing early drops the cursor at once; the check after the block shows that the
        // destructor leaves no cursor behind either.
        wait.release();
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        // A null view is accepted and has no effect, so callers need no test of their own.
        mv::ui::WaitCursor none(nullptr);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
}

// Module 0 is the launcher: CreateView stores the id but builds no window and never calls
// OnInitialUpdate. Other ids build the window once, as a child of the frame's window.
void TestView_::createViewOnlyForModules() {
    Fixture f;
    TestView launcher(&f.db);
    launcher.CreateView(0);
    QCOMPARE(launcher.ModuleId, 0);
    QVERIFY(!launcher.IsCreated());
    QCOMPARE(launcher.initialUpdates, 0);

    TestView view(&f.db);
    view.CreateView(2);
    QVERIFY(view.IsCreated());
    QCOMPARE(view.WindowId(), 59650);
    QCOMPARE(view.parentWidget(), &f.frame.window);
    QCOMPARE(view.initialUpdates, 1);
    // A second creation records the id and makes nothing.
    view.CreateView(7);
    QCOMPARE(view.ModuleId, 7);
    QCOMPARE(view.initialUpdates, 1);
}

// Covers the order in which the router asks its targets, and the limits of the record commands.
// Both maps bind 33061 but only the view binds it first in line, so 33099 alone reaches the frame.
void TestView_::commandsRouteToTheActiveView() {
    Fixture f;
    CommandRouter router;
    CommandMap frame;
    QList<int> frameGot;
    frame.on(33061, [&] { frameGot.append(33061); });
    frame.on(33099, [&] { frameGot.append(33099); });
    router.setFrame(&frame);

    TestView view(&f.db);
    view.CreateView(2);
    router.setView(&view);
    // The view is asked first; what it does not bind goes on to the frame.
    QVERIFY(router.execute(33061));
    QVERIFY(router.execute(33099));
    QCOMPARE(view.commands, QList<int>{33061});
    QCOMPARE(frameGot, QList<int>{33099});

    // Record commands reach OnMove: it stays on the row at either end.
    QVERIFY(!router.isEnabled(ID_RECORD_NEXT));  // no set open yet
    view.set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Colors]"));
    QVERIFY(router.execute(ID_RECORD_NEXT));
    QVERIFY(router.execute(ID_RECORD_LAST));
    QVERIFY(router.execute(ID_RECORD_NEXT));
    QVERIFY(router.execute(ID_RECORD_FIRST));
    QVERIFY(router.execute(ID_RECORD_PREV));
    // Starting on row 1, next shows 2, last shows 8, next again stays on 8, first shows 1 and
    // previous stays on 1. A move that goes nowhere still refreshes the screen.
    QCOMPARE(view.shownIds, (QList<qint32>{2, 8, 8, 1, 1}));

    // The filter matches no row, so Requery succeeds with an empty set. An open but empty set
    // disables the record commands just as a missing one does.
    view.set.m_strFilter = QStringLiteral("[cID] = 99");
    QVERIFY(view.set.Requery());
    QVERIFY(!router.isEnabled(ID_RECORD_FIRST));
    // The view is declared after the router and so is destroyed before it; clearing the pointer
    // keeps the router from holding a dead view.
    router.setView(nullptr);
}

// The text is RecordPosition, a global the caller maintains, followed by the record count. That
// count covers only rows visited so far unless the second argument asks for a full count.
void TestView_::recordPositionTexts() {
    Fixture f;
    CMVColor set(&f.db);
    set.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Colors]"));
    RecordPosition = 3;
    // Right after opening only one row has been visited.
    ShowRecordPosition(&set, false);
    QCOMPARE(f.frame.panes.value(4), QStringLiteral("3 of 1"));
    set.MoveNext();
    set.MoveNext();
    // Two moves have visited three rows, but passing true makes the function walk to the end and
    // find all 7. The walk moves the set, so a caller that needs its current row has to return to
    // it.
    ShowRecordPosition(&set, true);
    QCOMPARE(f.frame.panes.value(4), QStringLiteral("3 of 7"));
    QCOMPARE(set.m_cID, 1);  // back on the first row after counting
    set.MoveLast();
    // MoveLast has visited the whole set, so the total is right without asking for a count.
    ShowRecordPosition(&set, false);
    QCOMPARE(f.frame.panes.value(4), QStringLiteral("3 of 7"));

    CMVColor none(&f.db);
    none.m_strFilter = QStringLiteral("[cID] = 99");
    none.Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Colors]"));
    RecordPosition = 0;
    ShowRecordPosition(&none, true);
    QCOMPARE(f.frame.panes.value(4), QStringLiteral("0 of 0"));
    // Emptying the panes first proves that the text comes from ShowNoRecordPosition, and the size
    // check that it writes to pane 4 alone.
    f.frame.panes.clear();
    ShowNoRecordPosition();
    QCOMPARE(f.frame.panes.value(4), QStringLiteral("0 of 0"));
    QCOMPARE(f.frame.panes.size(), 1);
}

// A negative height is a character height and a positive one a cell height, but both give a line
// height equal to the absolute value: -13 gives 13 and 20 gives 20.
void TestView_::viewFontFromFontsRow_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("lineHeight");
    QTest::newRow("character height") << -13 << 13;
    QTest::newRow("cell height") << 20 << 20;
}

void TestView_::viewFontFromFontsRow() {
    QFETCH(int, height);
    QFETCH(int, lineHeight);
    Fixture f;
    // Whatever the row holds in the last five columns, the fixed values are used.
    f.db.Execute(
        QStringLiteral("UPDATE [Fonts] SET [Height] = ?, [Weight] = 700, [Italic] = 1, "
                       "[CharSet] = 0, [Quality] = 1, [OutPrecision] = 9, [PitchFamily] = 0, "
                       "[Face] = 'Liberation Serif' WHERE [cID] = 2"),
        {height});
    TestView view(&f.db);
    view.CreateView(2);
    // Keep 0 reads the module's row, builds the font and passes it on to the frame, which is laid
    // out again.
    view.ApplyFont(0);
    const ViewFontDesc& d = view.FontDescription;
    QCOMPARE(d.Face, QStringLiteral("Liberation Serif"));
    QCOMPARE(d.Height, long(height));
    QCOMPARE(d.Weight, 700L);
    QCOMPARE(d.Italic, 1L);
    // The row was given CharSet 0, OutPrecision 9, Quality 1 and PitchFamily 0, yet the
    // description holds 1, 4, 2 and 4.
    QCOMPARE(d.CharSet, 1L);
    QCOMPARE(d.OutPrecision, 4L);
    QCOMPARE(d.ClipPrecision, 0L);
    QCOMPARE(d.Quality, 2L);
    QCOMPARE(d.PitchFamily, 4L);
    QCOMPARE(view.LineHeight, lineHeight);
    QCOMPARE(view.ViewFont().pixelSize(), lineHeight);
    QVERIFY(view.ViewFont().italic());
    QCOMPARE(view.ViewFont().weight(), QFont::Bold);
    // Pane widths scale with the line height: at 13, panes 1 to 3 are 39 wide and pane 4 is 104.
    for (int pane = 1; pane <= 3; ++pane) QCOMPARE(f.frame.widths.value(pane), 3 * lineHeight);
    QCOMPARE(f.frame.widths.value(4), 8 * lineHeight);
    QCOMPARE(f.frame.fonts.size(), 1);
    QCOMPARE(f.frame.fonts.last().pixelSize(), lineHeight);
    QCOMPARE(f.frame.relayouts, 1);

    // keep not 0 reads nothing.
    f.db.Execute(QStringLiteral("UPDATE [Fonts] SET [Height] = -30 WHERE [cID] = 2"));
    view.ApplyFont(1);
    QCOMPARE(view.FontDescription.Height, long(height));
    QCOMPARE(f.frame.relayouts, 1);
}

// With no row the view falls back to the default description, whose line height is 13. SaveFont
// has to insert rather than update, since an update would match nothing and lose the choice.
void TestView_::viewFontWithoutRow() {
    Fixture f;
    f.db.Execute(QStringLiteral("DELETE * FROM [Fonts] WHERE [cID] = 7"));
    TestView view(&f.db);
    view.CreateView(7);
    view.ApplyFont(0);
    QCOMPARE(view.FontDescription, DefaultFontDescription());
    QCOMPARE(view.LineHeight, 13);

    // Saving gives the module its row again, read back at the next opening.
    ViewFontDesc d = DefaultFontDescription();
    d.Face = QStringLiteral("Liberation Mono");
    d.Height = -16;
    view.SaveFont(&d);
    QCOMPARE(f.messages.count(), 0);
    // A new view stands for the next opening, so the values can only have come from the saved row.
    TestView again(&f.db);
    again.CreateView(7);
    again.ApplyFont(0);
    QCOMPARE(again.FontDescription.Face, QStringLiteral("Liberation Mono"));
    QCOMPARE(again.LineHeight, 16);
}

// RunFontCommand applies the chosen font as a preview and then asks whether to keep it. OK saves
// it; Cancel returns to FontDescription, which is set when the module opens and not changed by
// keeping.
void TestView_::fontCommandKeepAndDrop() {
    Fixture f;
    TestView view(&f.db);
    view.CreateView(2);
    view.ApplyFont(0);
    // RunFontCommand takes no arguments and works on this global, so it must be set first.
    ActiveModuleView = &view;
    const ViewFontDesc opened = view.FontDescription;

    // Cancelled font dialog: nothing asked, nothing changed.
    f.dialogs.queueFont(std::nullopt);
    RunFontCommand();
    QCOMPARE(f.messages.count(), 0);
    QCOMPARE(view.LineHeight, 13);

    // Kept: the row gets the dialog's values, the view keeps the font.
    QFont chosen(QStringLiteral("Liberation Serif"));
    chosen.setPixelSize(22);
    chosen.setWeight(QFont::Bold);
    f.dialogs.queueFont(chosen);
    f.messages.setNextAnswer(IDOK);
    RunFontCommand();
    QCOMPARE(f.messages.last().id, 51446u);
    QCOMPARE(f.messages.last().flags, 0x21u);
    QCOMPARE(view.LineHeight, 22);
    // The first logged call is the test's own ApplyFont(0). A single 1 after it shows that the
    // preview does not read the row again and that the cancelled dialog applied nothing.
    QCOMPARE(view.fontCalls.mid(1), QList<int>{1});
    const QVariantList r = f.row(QStringLiteral(
        "SELECT [Height], [Weight], [CharSet], [Quality], [Face] FROM [Fonts] WHERE [cID] = 2"));
    // The dialog's pixel size of 22 is stored negated, as a character height.
    QCOMPARE(r.value(0).toInt(), -22);
    QCOMPARE(r.value(1).toInt(), 700);
    QCOMPARE(r.value(2).toInt(), 1);
    QCOMPARE(r.value(3).toInt(), 0);  // what the dialog gave, not the fixed value
    QCOMPARE(r.value(4).toString(), QStringLiteral("Liberation Serif"));
    // Must still equal the opening font, or the drop below would have nothing older than the kept
    // font to return to.
    QCOMPARE(view.FontDescription, opened);

    // Dropped: back to the font the module was opened with, not the one kept above.
    QFont other(QStringLiteral("Liberation Mono"));
    other.setPixelSize(30);
    f.dialogs.queueFont(other);
    f.messages.setNextAnswer(IDCANCEL);
    RunFontCommand();
    QCOMPARE(view.LineHeight, 13);
    QCOMPARE(view.ViewFont().pixelSize(), 13);
    QCOMPARE(f.frame.widths.value(4), 104);
    // Dropping only changes the view: the row keeps the 22 pixel font saved by the earlier OK,
    // which the next opening will read.
    QCOMPARE(f.row(QStringLiteral("SELECT [Height] FROM [Fonts] WHERE [cID] = 2")).value(0).toInt(),
             -22);
}

// A failed save is reported in one message box instead of reaching the caller, and the old row is
// left as it was.
void TestView_::saveFontErrorIsShown() {
    Fixture f;
    TestView view(&f.db);
    view.CreateView(3);
    ViewFontDesc d = DefaultFontDescription();
    d.Face = QString(300, QLatin1Char('x'));  // longer than the column
    view.SaveFont(&d);
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.last().flags, 0x10u);
    QVERIFY(!f.messages.last().text.isEmpty());
    QCOMPARE(
        f.row(QStringLiteral("SELECT [Face] FROM [Fonts] WHERE [cID] = 3")).value(0).toString(),
        QStringLiteral("DejaVu Sans"));
}

// The row column names the Colors row expected to be read, with -1 for a module that has none and
// takes the default scheme. Module 0 shares row 1 with module 1.
void TestView_::loadColors_data() {
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("row");
    QTest::newRow("launcher takes row 1") << 0 << 1;
    QTest::newRow("address book") << 1 << 1;
    QTest::newRow("notepad") << 2 << 2;
    QTest::newRow("to do") << 8 << 8;
    QTest::newRow("no row") << 4 << -1;
}

void TestView_::loadColors() {
    QFETCH(int, module);
    QFETCH(int, row);
    Fixture f;
    // Each row marked by its own id; the red of the control background 255 | ... | 128.
    for (int id : mv::data::kStyledModules)
        f.db.Execute(
            QStringLiteral("UPDATE [Colors] SET [DlgBgID] = ?, [DlgBgR] = 255, [DlgBgG] = ?, "
                           "[DlgBgB] = 128, [EditTxtR] = 258, [CalTitleFont] = ? WHERE [cID] = ?"),
            {id % 5, id, 0x123456 + id, id});
    // A leftover value that rows 1 and 2 must replace, since they expect styles 1 and 2.
    ColorScheme.BgStyle = 3;
    LoadColors(module);
    if (row < 0) {
        QCOMPARE(ColorScheme, DefaultColorScheme());
        return;
    }
    QCOMPARE(ColorScheme.BgStyle, row % 5);
    // A colour is packed with red in the low byte, then green, then blue. Row 8 has red 255, green
    // 8 and blue 128, giving 0x008008FF.
    QCOMPARE(ColorScheme.CtlBg, ColorRef(0x008000FF | row << 8));
    // 258 is 0x102, so only 2 remains; without the mask the extra bit would spill into green.
    QCOMPARE(ColorScheme.EditText & 0xFF, 2u);  // the low byte of each column
    QCOMPARE(ColorScheme.CalTitleFont, ColorRef(0x123456 + row));
}

// Gives the fields distinct values so that two swapped columns would be noticed when the scheme is
// read back.
void TestView_::saveColorsRoundTrip() {
    Fixture f;
    TestView view(&f.db);
    view.CreateView(6);
    ActiveModuleView = &view;
    ColorSchemeValues s;
    s.BgStyle = 2;
    s.CtlText = 0x00010203;
    s.CtlBg = 0x00A0B0C0;
    s.EditText = 0x00112233;
    s.EditBg = 0x00FFFEFD;
    s.StaticText = 0x00445566;
    s.StaticBg = 0x00778899;
    s.CalBack = 0x00ABCDEF;
    s.CalDayFont = 1;
    s.CalGridFont = 2;
    s.CalGridLine = 3;
    s.CalTitleFont = 0x00FFFFFF;
    ColorScheme = s;
    SaveColors();
    // 0x00A0B0C0 splits into red C0, green B0 and blue A0, the reverse of how the number reads.
    QCOMPARE(
        f.row(QStringLiteral("SELECT [DlgBgR], [DlgBgG], [DlgBgB] FROM [Colors] WHERE [cID] = 6")),
        (QVariantList{0xC0, 0xB0, 0xA0}));
    // Cleared before loading, so the comparison cannot pass on values still in memory.
    ColorScheme = {};
    LoadColors(6);
    QCOMPARE(ColorScheme, s);

    // A module without a row gets one.
    f.db.Execute(QStringLiteral("DELETE * FROM [Colors] WHERE [cID] = 6"));
    ColorScheme = s;
    SaveColors();
    ColorScheme = {};
    LoadColors(6);
    QCOMPARE(ColorScheme, s);
    QCOMPARE(f.messages.count(), 0);
}

void TestView_::controlsTakeTheScheme() {
    Fixture f;
    // The scheme has to be in place before CreateView, which colours the child controls as it
    // builds them.
    ColorScheme = DefaultColorScheme();
    ColorScheme.EditBg = MakeColorRef(10, 20, 30);
    ColorScheme.StaticText = MakeColorRef(200, 0, 0);
    ColorScheme.CtlBg = MakeColorRef(0, 90, 0);
    ColorScheme.BgStyle = 1;
    TestView view(&f.db);
    view.CreateView(2);
    QCOMPARE(view.edit->palette().color(QPalette::Base), QColor(10, 20, 30));
    QCOMPARE(view.label->palette().color(QPalette::WindowText), QColor(200, 0, 0));
    QCOMPARE(view.button->palette().color(QPalette::Button), QColor(0, 90, 0));
    // The rich-text control keeps its own colours.
    QVERIFY(view.rich->palette().color(QPalette::Base) != QColor(10, 20, 30));
    QVERIFY(!view.BackgroundBrush().texture().isNull());

    // The brushes follow the scheme once they are made again.
    ColorScheme.EditBg = MakeColorRef(1, 1, 1);
    ColorScheme.BgStyle = PlainBackgroundStyle;
    // Changing ColorScheme alone does not touch the view; MakeBrushes rebuilds the brushes and
    // also repaints the palettes of existing controls.
    view.MakeBrushes();
    QCOMPARE(view.EditBrush().color(), QColor(1, 1, 1));
    QCOMPARE(view.edit->palette().color(QPalette::Base), QColor(1, 1, 1));
    QCOMPARE(view.BackgroundBrush().style(), Qt::NoBrush);
}

// The bounds are inclusive and may come in either order: 7 and 6 means 6 or 7. The last row spans
// more values than an int can count.
void TestView_::randomInRange_data() {
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("styles") << 0 << 4;
    QTest::newRow("equal") << 5 << 5;
    QTest::newRow("colour byte") << 0 << 255;
    QTest::newRow("negative") << -3 << 3;
    QTest::newRow("one below the other") << 7 << 6;
    QTest::newRow("whole range") << INT_MIN << INT_MAX;
}

void TestView_::randomInRange() {
    QFETCH(int, low);
    QFETCH(int, high);
    std::srand(12345);
    const int lo = qMin(low, high), hi = qMax(low, high);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const int v = RandomInRange(low, high);
        QVERIFY2(v >= lo && v <= hi, qPrintable(QString::number(v)));
        seen.insert(v);
    }
    // Small ranges reach both bounds and everything between.
    if (qint64(hi) - lo < 256) QCOMPARE(qint64(seen.size()), qint64(hi) - lo + 1);
}

void TestView_::colorDialogRandomThenCancel() {
    Fixture f;
    LoadColors(2);
    const ColorSchemeValues before = ColorScheme;
    TestView view(&f.db);
    view.CreateView(2);
    ActiveModuleView = &view;
    std::srand(7);
    bool stayedOpen = false;
    ColorSchemeValues afterCancel;
    // The handler runs in place of a user once dialog 174 is executed. Controls are found by
    // object name, which is their numeric id as text.
    f.dialogs.onExec(QStringLiteral("174"), [&](QDialog& d) {
        auto& dlg = static_cast<CColorDlg&>(d);
        // Must be queued before the click, because the question is asked inside the click handler.
        f.messages.setNextAnswer(IDCANCEL);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1211")), Qt::LeftButton);
        // Read before the dialog is cancelled: refusing the random colours restores the old scheme
        // but leaves the dialog open for another try.
        stayedOpen = dlg.isVisible();
        afterCancel = ColorScheme;
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        return dlg.result();
    });
    CColorDlg dlg;
    QCOMPARE(Dialogs::current().exec(dlg), int(QDialog::Rejected));
    QVERIFY(stayedOpen);
    QCOMPARE(afterCancel, before);
    QCOMPARE(ColorScheme, before);
    // Only the random button asked a question; cancelling the dialog itself does not.
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(f.messages.last().id, 59655u);
    QCOMPARE(f.messages.last().flags, 0x21u);
    // Preview, then restore, then the dialog's cancel.
    QCOMPARE(view.applyColors, 3);
    // The view's brush must be back as well as the global scheme, since the preview changed both.
    QCOMPARE(view.ControlBrush().color(), ToQColor(before.CtlBg));
    QCOMPARE(
        f.row(QStringLiteral("SELECT [DlgBgR] FROM [Colors] WHERE [cID] = 2")).value(0).toUInt(),
        before.CtlBg & 0xFF);
}

// Follows three changes through to OK: a cancelled colour, a confirmed one and a new style. After
// the final question is answered with OK, they must be in the global scheme, the view's brushes
// and the database row.
void TestView_::colorDialogPickAndKeep() {
    Fixture f;
    LoadColors(2);
    const ColorSchemeValues before = ColorScheme;
    TestView view(&f.db);
    view.CreateView(2);
    ActiveModuleView = &view;
    f.dialogs.onExec(QStringLiteral("174"), [&](QDialog& d) {
        // A cancelled colour dialog leaves the colour; a confirmed one replaces it.
        f.dialogs.queueColor(std::nullopt);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1209")), Qt::LeftButton);
        f.dialogs.queueColor(QColor(1, 2, 3));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1210")), Qt::LeftButton);
        auto* style = d.findChild<QComboBox*>(QStringLiteral("915"));
        style->setCurrentIndex(4);
        // setCurrentIndex does not emit activated(), which Qt sends only for a user's choice, so
        // the signal is raised by hand to make the dialog react.
        emit style->activated(4);
        f.messages.setNextAnswer(IDOK);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        return d.result();
    });
    CColorDlg dlg;
    QCOMPARE(Dialogs::current().exec(dlg), int(QDialog::Accepted));
    // The last colour dialog was the one for the control background, and it has to open on the
    // colour then in use.
    QCOMPARE(f.dialogs.lastInitialColor(), ToQColor(before.CtlBg));
    QCOMPARE(ColorScheme.CtlText, before.CtlText);
    QCOMPARE(ColorScheme.CtlBg, MakeColorRef(1, 2, 3));
    QCOMPARE(ColorScheme.BgStyle, 4);
    QCOMPARE(view.ControlBrush().color(), QColor(1, 2, 3));
    QCOMPARE(view.BackgroundBrush().style(), Qt::NoBrush);
    QCOMPARE(f.row(QStringLiteral(
                 "SELECT [DlgBgID], [DlgBgR], [DlgBgG], [DlgBgB] FROM [Colors] WHERE [cID] = 2")),
             (QVariantList{4, 1, 2, 3}));
}

void TestView_::fontBarLists() {
    Fixture f;
    CommandRouter router;
    CFontBar bar(nullptr, &router);
    QCOMPARE(bar.OnCreate(), 0);
    QStringList sizes;
    for (int i = 0; i < bar.FontSizeList->count(); ++i) sizes << bar.FontSizeList->itemText(i);
    QCOMPARE(sizes, QStringList({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24",
                                 "26", "28", "36", "48", "72"}));
    // Both lists carry the same object name, so a lookup by name cannot tell them apart; the tests
    // use the members instead.
    QCOMPARE(bar.FontSizeList->objectName(), QStringLiteral("384"));
    QCOMPARE(bar.FontNameList->objectName(), QStringLiteral("384"));
    QVERIFY(bar.FontNameList->count() > 0);
    std::set<QString> names;
    for (int i = 0; i < bar.FontNameList->count(); ++i) {
        // Names are compared with case folded, so two entries differing only in case count as a
        // duplicate and fail the insert.
        QVERIFY(names.insert(bar.FontNameList->itemText(i).toCaseFolded()).second);
        if (i > 0)
            QVERIFY(bar.FontNameList->itemText(i - 1).compare(bar.FontNameList->itemText(i),
                                                              Qt::CaseInsensitive) <= 0);
    }
    // Nothing is selected at first, so the bar has no name or size to apply until the user picks
    // both.
    QCOMPARE(bar.FontNameList->currentIndex(), -1);
    QCOMPARE(bar.FontSizeList->currentIndex(), -1);
    QCOMPARE(bar.FontNameList->width(), 225);
    QCOMPARE(bar.FontSizeList->width(), 75);

    CFontBar noRouter;
    // With no router passed in and no shared instance to fall back on, OnCreate reports failure
    // with -1.
    CommandRouter::setInstance(nullptr);
    QCOMPARE(noRouter.OnCreate(), -1);
}

// Follows a click from the bar through the router to the frame, which turns the command into a
// broadcast code that the active view receives.
void TestView_::fontBarButtonsBroadcast() {
    Fixture f;
    CommandRouter router;
    // The frame's part: format commands become broadcasts for views that do not bind them.
    CommandMap frame;
    const auto formatCommands = {33099, 33100, 33101, 33102, 33108, 33109, 33110, 33111, 33112};
    frame.on(formatCommands, [](int id) { SendFormatBroadcast(id); });
    frame.enableWhen(formatCommands, [](int) { return FormatCommandsEnabled(); });
    router.setFrame(&frame);
    TestView view(&f.db);
    view.CreateView(7);
    ActiveModuleView = &view;
    router.setView(&view);

    CFontBar bar(nullptr, &router);
    QCOMPARE(bar.OnCreate(), 0);
    bar.show();
    // Brings the buttons' enabled state up to date; a click on a disabled button is ignored and
    // would leave a gap in the codes.
    router.updateActions();
    for (int id : {33099, 33100, 33101, 33102, 33108, 33109, 33111, 33110, 33112}) {
        QWidget* button = bar.widgetForAction(router.findAction(id));
        QVERIFY2(button, qPrintable(QString::number(id)));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The codes follow the click order, so 33108 gives 25 and 33111 gives 23 before 33110 gives
    // 22. The mapping is not a fixed offset from the command id.
    QCOMPARE(view.codes, (QList<int>{17, 18, 19, 20, 25, 21, 23, 22, 24}));

    // The address book, and an empty view not adding, get nothing.
    view.codes.clear();
    view.ModuleId = 1;
    router.updateActions();
    // execute() checks the enabling rule itself, so a disabled command is refused even without a
    // button in between.
    QVERIFY(!router.execute(33099));
    view.ModuleId = 7;
    view.empty = true;
    QVERIFY(!router.execute(33099));
    // Adding a record lifts the block on an empty view, because there is then something to format.
    EditMode = EditAdding;
    QVERIFY(router.execute(33099));
    QCOMPARE(view.codes, QList<int>{17});
    router.setView(nullptr);
}

// Code 26 tells the view to take the bar's font, and it is sent only when both a name and a size
// are selected. FontBarFace and FontBarSize carry the choice, so they must be set by the time the
// view is told.
void TestView_::fontBarApplyNeedsNameAndSize() {
    Fixture f;
    CommandRouter router;
    CFontBar bar(nullptr, &router);
    CommandMap frame;
    frame.on(CFontBar::ApplyCommand, [&] { bar.OnSelChange(); });
    router.setFrame(&frame);
    QCOMPARE(bar.OnCreate(), 0);
    TestView view(&f.db);
    view.CreateView(2);
    ActiveModuleView = &view;
    auto choose = [](QComboBox* list, const QString& text) {
        const int i = list->findText(text);
        // QVERIFY returns from the lambda only, so a missing entry is recorded as a failure while
        // the test itself carries on.
        QVERIFY(i >= 0);
        list->setCurrentIndex(i);
        emit list->activated(i);
    };
    // Takes whichever font comes first, so the test does not depend on a particular one being
    // installed.
    const QString face = bar.FontNameList->itemText(0);

    // A size before any name: nothing.
    choose(bar.FontSizeList, QStringLiteral("12"));
    QVERIFY(FontBarFace.isEmpty());
    QVERIFY(view.codes.isEmpty());
    // A name with no size selected: the name is kept, no broadcast.
    bar.FontSizeList->setCurrentIndex(-1);
    choose(bar.FontNameList, face);
    QCOMPARE(FontBarFace, face);
    QCOMPARE(FontBarSize, 0);
    QVERIFY(view.codes.isEmpty());
    // Name and size: 26, and again for another size.
    choose(bar.FontSizeList, QStringLiteral("12"));
    QCOMPARE(view.codes, QList<int>{26});
    QCOMPARE(FontBarSize, 12);
    choose(bar.FontSizeList, QStringLiteral("14"));
    QCOMPARE(view.codes, (QList<int>{26, 26}));
    QCOMPARE(FontBarSize, 14);
    QCOMPARE(FontBarFace, face);
    // The apply button sends it too.
    QVERIFY(router.execute(CFontBar::ApplyCommand));
    QCOMPARE(view.codes, (QList<int>{26, 26, 26}));
}

// Supplies main() with the application object that widgets need. The generated moc code is
// included after it because the Q_OBJECT class lives in this source file and not in a header.
QTEST_MAIN(TestView_)
#include "tst_view.moc"
