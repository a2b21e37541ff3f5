/*
 * Drives the calendar control through its setters, its navigation buttons and mouse clicks, and
 * checks the resulting date and the order of its events. watch turns the three signals into a
 * string of letters, so one comparison covers which events fired, how often and in what order.
 * describe flattens the visible state of a calendar and its inner widgets into strings, which lets
 * two calendars be compared as wholes. The recycling test relies on that to hold a reused calendar
 * against a new one.
 */
#include <QAbstractItemModel>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "ui/CMsacal70.h"

class TstCalendar : public QObject {
    Q_OBJECT

    QString events;  // "3", "4" and "c" in the order they fired

    // Call this after the starting date is set, or the set-up's own events are recorded too. The
    // connections last as long as the calendar and this object, so a second call on the same
    // calendar would record each event twice.
    void watch(CMsacal70& cal) {
        events.clear();
        connect(&cal, &CMsacal70::event3, this, [this] { events += '3'; });
        connect(&cal, &CMsacal70::event4, this, [this] { events += '4'; });
        connect(&cal, &CMsacal70::click, this, [this] { events += 'c'; });
    }
    // The day goes last because it is cut to the length of the month shown at that moment. Set
    // first while February 2024 is shown, a 31 would become 29 and stay 29 after a move to March.
    static void setDate(CMsacal70& cal, int y, int m, int d) {
        cal.SetYear(short(y));
        cal.SetMonth(short(m));
        cal.SetDay(short(d));
    }
    // Numbers are not padded, so 5 March 2024 reads "2024-3-5". A day of 0 means that no day is
    // selected in the shown month.
    static QString dateOf(const CMsacal70& cal) {
        return QString("%1-%2-%3").arg(cal.GetYear()).arg(cal.GetMonth()).arg(cal.GetDay());
    }
    static QModelIndex cellOfDay(CMsacal70& cal, int day) {
        auto* view = cal.findChild<QTableView*>("qt_calendar_calendarview");
        QAbstractItemModel* m = view->model();
        // Row 0 holds the day names. The page also shows days of the neighbouring months and the
        // first match wins, so ask for a day from the middle of the month, which occurs once.
        for (int r = 1; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == QString::number(day)) return m->index(r, c);
        return {};
    }

    // What a view or a test can read of a calendar and its inner widgets.
    static QStringList describe(CMsacal70& cal) {
        // Entries are compared by position, so both calendars must list their parts in the same
        // order. The size is recorded but not the position, which lets two calendars sit in
        // different places and still compare equal.
        QStringList d;
        d << cal.selectedDate().toString(Qt::ISODate) << dateOf(cal)
          << QString::number(cal.geometry().width()) + "x" +
                 QString::number(cal.geometry().height())
          << cal.minimumDate().toString(Qt::ISODate) << cal.maximumDate().toString(Qt::ISODate)
          << cal.headerTextFormat().foreground().color().name()
          << QString::number(cal.dateTextFormat().size());
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            d << cal.weekdayTextFormat(Qt::DayOfWeek(day)).foreground().color().name();
        auto* days = cal.findChild<QTableView*>("qt_calendar_calendarview");
        d << QString("current %1,%2 selected %3")
                 .arg(days->currentIndex().row())
                 .arg(days->currentIndex().column())
                 .arg(days->selectionModel()->selectedIndexes().size());
        // The calendar itself comes first, then its descendants. The attributes tell an explicitly
        // set font, palette or hidden state from an inherited one, which can look the same on
        // screen.
        QList<QWidget*> widgets{&cal};
        widgets += cal.findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            QString line = QString(
                               "%1 '%2' '%3' '%4' hidden %5 explicit %6 enabled %7 font %8 "
                               "setfont %9 setpalette %10 visible %11")
                               .arg(w->metaObject()->className(), w->objectName(),
                                    w->accessibleName(), w->toolTip())
                               .arg(w->isHidden())
                               .arg(w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                               .arg(w->isEnabled())
                               .arg(w->font().toString())
                               .arg(w->testAttribute(Qt::WA_SetFont))
                               .arg(w->testAttribute(Qt::WA_SetPalette))
                               .arg(w->isVisible());
            // Colours are written with their alpha, so two that differ in transparency alone do
            // not pass as equal.
            for (int g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                for (int r = 0; r < QPalette::NColorRoles; ++r)
                    line += ' ' + w->palette()
                                      .color(QPalette::ColorGroup(g), QPalette::ColorRole(r))
                                      .name(QColor::HexArgb);
            d << line;
        }
        return d;
    }

private slots:
    // A calendar handed back after a view changed everything a view changes comes out as a
    // new one would; only one is kept.
    void takenBackIsLikeNew() {
        // The first parent gets a larger font than the default, so a size left over from it would
        // show up in the later comparison.
        QWidget first;
        QFont big = first.font();
        big.setPointSize(big.pointSize() + 6);
        first.setFont(big);
        first.resize(400, 300);
        QObject owner;
        int heard = 0;
        CMsacal70* used = CMsacal70::Take(&first);
        used->setObjectName("1207");
        connect(used, &CMsacal70::event3, &owner, [&heard] { ++heard; });
        connect(used, &CMsacal70::event4, &owner, [&heard] { ++heard; });
        connect(used, &CMsacal70::click, &owner, [&heard] { ++heard; });
        used->SetBackColor(0x0000FF);
        used->SetDayFontColor(0x00FF00);
        used->SetGridFontColor(0xFF0000);
        used->SetGridLineColor(0x123456);
        used->SetTitleFontColor(0x654321);
        used->setDateTextFormat(QDate(2020, 2, 3), QTextCharFormat());
        QTextCharFormat marked;
        marked.setFontWeight(QFont::Bold);
        // A date format left behind shows up in describe, which records how many dates have one.
        used->setDateTextFormat(QDate(2020, 2, 3), marked);
        setDate(*used, 2020, 2, 10);
        used->setGeometry(4, 4, 228, 220);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QCOMPARE(heard, 2);
        // Focus, hiding and disabling are left in place on purpose: taking the calendar back has
        // to undo these as well as colours, name and geometry.
        used->setFocus();
        used->hide();
        used->setEnabled(false);
        QPointer<CMsacal70> kept(used);
        CMsacal70::GiveBack(used, &owner);
        // The calendar survives without a parent, so destroying the first window can no longer
        // delete it.
        QVERIFY(kept);
        QCOMPARE(kept->parent(), nullptr);
        QVERIFY(!kept->isVisible());
        // A second spare is not kept.
        QPointer<CMsacal70> extra(new CMsacal70);
        CMsacal70::GiveBack(extra, nullptr);
        // The pointer must be null straight after the call, so the surplus calendar has to be
        // deleted at once and not left to the event loop.
        QVERIFY(extra.isNull());

        QWidget second;
        QFont other = second.font();
        other.setItalic(true);
        second.setFont(other);
        second.resize(400, 400);
        CMsacal70* reused = CMsacal70::Take(&second);
        QCOMPARE(reused, kept.data());
        // The spare is already in use, so this call has to make a new calendar. It shares the
        // parent with the reused one, and both therefore inherit the same font and palette.
        CMsacal70* made = CMsacal70::Take(&second);
        QVERIFY(made != reused);
        // Compared here before the first show and again once both are visible, because showing
        // applies styles and layout that could bring out a difference.
        QCOMPARE(describe(*reused), describe(*made));
        made->move(0, 200);  // side by side, so that both are painted
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QVERIFY(reused->isVisible());
        QCOMPARE(describe(*reused), describe(*made));
        // The reused one reports its events to its new owner only.
        watch(*reused);
        setDate(*reused, 2021, 3, 1);
        emit reused->click();
        QCOMPARE(events, QString("43c"));
        // owner is still alive, so the unchanged count proves that its connections were cut when
        // the calendar was handed back.
        QCOMPARE(heard, 2);
        // Handed back by a parent and taken by one of the same font: still like a new one.
        CMsacal70::GiveBack(reused, this);
        QWidget third;
        // The font equals the previous parent's, so the move itself brings no font change that
        // could cover up a setting left behind.
        third.setFont(other);
        CMsacal70* again = CMsacal70::Take(&third);
        QCOMPARE(again, reused);
        CMsacal70* fresh = CMsacal70::Take(&third);
        QCOMPARE(describe(*again), describe(*fresh));
    }

    // The five colours in one call leave the calendar as the five setters do, palettes and
    // what each palette holds as set.
    void colorsInOneCall() {
        CMsacal70 apart, together;
        apart.SetBackColor(0x0000FF);
        apart.SetDayFontColor(0x00FF00);
        apart.SetGridFontColor(0xFF0000);
        apart.SetGridLineColor(0x123456);
        apart.SetTitleFontColor(0x654321);
        // The arguments follow the order of the setters above: background, day font, grid font,
        // grid line, title font.
        together.SetColors(0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0x654321);
        QCOMPARE(describe(together), describe(apart));
        QList<QWidget*> a{&apart}, t{&together};
        a += apart.findChildren<QWidget*>();
        t += together.findChildren<QWidget*>();
        QCOMPARE(t.size(), a.size());
        // The resolve mask tells which palette roles were set on the widget itself. Equal colours
        // with different masks would part ways as soon as a parent's palette changed.
        for (qsizetype i = 0; i < a.size(); ++i)
            QCOMPARE(t[i]->palette().resolveMask(), a[i]->palette().resolveMask());
    }

    // The events column holds the exact string that watch should record, and an empty one means
    // that nothing may fire. Rows that keep the same value check that setting it again is silent.
    void programmaticChanges_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("after");
        QTest::newRow("year only") << "2024-3-15"
                                   << "year" << 2025 << "4"
                                   << "2025-3-15";
        QTest::newRow("same year") << "2024-3-15"
                                   << "year" << 2024 << ""
                                   << "2024-3-15";
        QTest::newRow("month only") << "2024-3-15"
                                    << "month" << 7 << "3"
                                    << "2024-7-15";
        QTest::newRow("same month") << "2024-3-15"
                                    << "month" << 3 << ""
                                    << "2024-3-15";
        QTest::newRow("day only") << "2024-3-15"
                                  << "day" << 20 << ""
                                  << "2024-3-20";
        // 2023 has no 29 February, so the day drops to 28. The cut adds no event of its own: the
        // year's "4" is all that fires.
        QTest::newRow("leap day, other year") << "2024-2-29"
                                              << "year" << 2023 << "4"
                                              << "2023-2-28";
        QTest::newRow("31st, short month") << "2024-1-31"
                                           << "month" << 4 << "3"
                                           << "2024-4-30";
        // February 2024 has 29 days, so 31 is cut to 29 rather than running over into March.
        QTest::newRow("day past month end") << "2024-2-10"
                                            << "day" << 31 << ""
                                            << "2024-2-29";
        // A month of 13 is ignored; it neither wraps to January nor moves the year.
        QTest::newRow("month out of range") << "2024-3-15"
                                            << "month" << 13 << ""
                                            << "2024-3-15";
    }
    void programmaticChanges() {
        QFETCH(QString, start);
        QFETCH(QString, op);
        QFETCH(int, value);
        QFETCH(QString, events);
        QFETCH(QString, after);
        CMsacal70 cal;
        const QStringList s = start.split('-');
        setDate(cal, s[0].toInt(), s[1].toInt(), s[2].toInt());
        // Makes sure the starting date was really reached, so that a failure further down points
        // at the operation under test.
        QCOMPARE(dateOf(cal), start);
        watch(cal);
        if (op == "year") cal.SetYear(short(value));
        if (op == "month") cal.SetMonth(short(value));
        if (op == "day") cal.SetDay(short(value));
        // The fetched column hides the member of the same name, hence this->.
        QCOMPARE(this->events, events);
        QCOMPARE(dateOf(cal), after);
    }

    void todayFiresMonthBeforeYear() {
        CMsacal70 cal;
        const QDate t = QDate::currentDate();
        // Both the month and the year must differ from today's for both events to fire. In January
        // the start is February of last year, otherwise January of last year, and the 10th exists
        // in either.
        setDate(cal, t.year() - 1, t.month() == 1 ? 2 : 1, 10);
        watch(cal);
        cal.Today();
        QCOMPARE(events, QString("34"));
        QCOMPARE(dateOf(cal), QString("%1-%2-%3").arg(t.year()).arg(t.month()).arg(t.day()));
        events.clear();
        cal.Today();
        // The calendar already stands on today, so the second call has nothing to report.
        QCOMPARE(events, QString());
    }

    // Paging with the navigation buttons: the shown month changes, the selected day stays in
    // its own month, so the day reads 0 until the user comes back or picks one.
    void userPaging() {
        CMsacal70 cal;
        cal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cal));
        setDate(cal, 2024, 11, 15);
        watch(cal);
        auto* next = cal.findChild<QToolButton*>("qt_calendar_nextmonth");
        auto* prev = cal.findChild<QToolButton*>("qt_calendar_prevmonth");
        QVERIFY(next && prev);

        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(events, QString("3"));
        QCOMPARE(dateOf(cal), QString("2024-12-0"));
        QTest::mouseClick(next, Qt::LeftButton);
        // The string still holds the first click's "3". The step from December to January adds a
        // "3" for the month and then a "4" for the year.
        QCOMPARE(events, QString("334"));
        QCOMPARE(dateOf(cal), QString("2025-1-0"));

        // A month change while the day is missing, repaired by the handler as the views do.
        events.clear();
        // SetDay fires neither event, so the handler can call it without setting itself off again.
        // Going back from January 2025 to December 2024 gives "3", the repair to day 7, then "4".
        auto repair = connect(&cal, &CMsacal70::event3, &cal, [&cal] {
            if (cal.GetDay() == 0) cal.SetDay(7);
        });
        QTest::mouseClick(prev, Qt::LeftButton);
        QCOMPARE(events, QString("34"));
        QCOMPARE(dateOf(cal), QString("2024-12-7"));
        // Without this the handler would fill in the day again on the next click, and the missing
        // day could not be tested.
        disconnect(repair);

        // Setting the year while no day is selected keeps it missing.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(cal.GetDay(), short(0));
        cal.SetYear(2026);
        QCOMPARE(dateOf(cal), QString("2026-1-0"));
    }

    void clickOnADay() {
        CMsacal70 cal;
        cal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cal));
        setDate(cal, 2024, 5, 3);
        watch(cal);
        auto* view = cal.findChild<QTableView*>("qt_calendar_calendarview");
        const QModelIndex cell = cellOfDay(cal, 15);
        QVERIFY(cell.isValid());
        const QPoint at = view->visualRect(cell).center();
        // The click goes to the viewport because that is where the view takes mouse input, and
        // visualRect gives its coordinates there. The day lies in the shown month, so neither a
        // month nor a year event joins the "c".
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(events, QString("c"));
        QCOMPARE(dateOf(cal), QString("2024-5-15"));
    }
};

QTEST_MAIN(TstCalendar)
#include "tst_calendar.moc"
