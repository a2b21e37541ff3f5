#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "ui/CMsacal70.h"

class TstCalendar : public QObject {
    Q_OBJECT

    QString events;  // "3", "4" and "c" in the order they fired

    void watch(CMsacal70& cal) {
        events.clear();
        connect(&cal, &CMsacal70::event3, this, [this] { events += '3'; });
        connect(&cal, &CMsacal70::event4, this, [this] { events += '4'; });
        connect(&cal, &CMsacal70::click, this, [this] { events += 'c'; });
    }
    static void setDate(CMsacal70& cal, int y, int m, int d) {
        cal.SetYear(short(y));
        cal.SetMonth(short(m));
        cal.SetDay(short(d));
    }
    static QString dateOf(const CMsacal70& cal) {
        return QString("%1-%2-%3").arg(cal.GetYear()).arg(cal.GetMonth()).arg(cal.GetDay());
    }
    static QModelIndex cellOfDay(CMsacal70& cal, int day) {
        auto* view = cal.findChild<QTableView*>("qt_calendar_calendarview");
        QAbstractItemModel* m = view->model();
        for (int r = 1; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == QString::number(day)) return m->index(r, c);
        return {};
    }

private slots:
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
        QTest::newRow("leap day, other year") << "2024-2-29"
                                              << "year" << 2023 << "4"
                                              << "2023-2-28";
        QTest::newRow("31st, short month") << "2024-1-31"
                                           << "month" << 4 << "3"
                                           << "2024-4-30";
        QTest::newRow("day past month end") << "2024-2-10"
                                            << "day" << 31 << ""
                                            << "2024-2-29";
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
        QCOMPARE(dateOf(cal), start);
        watch(cal);
        if (op == "year") cal.SetYear(short(value));
        if (op == "month") cal.SetMonth(short(value));
        if (op == "day") cal.SetDay(short(value));
        QCOMPARE(this->events, events);
        QCOMPARE(dateOf(cal), after);
    }

    void todayFiresMonthBeforeYear() {
        CMsacal70 cal;
        const QDate t = QDate::currentDate();
        setDate(cal, t.year() - 1, t.month() == 1 ? 2 : 1, 10);
        watch(cal);
        cal.Today();
        QCOMPARE(events, QString("34"));
        QCOMPARE(dateOf(cal), QString("%1-%2-%3").arg(t.year()).arg(t.month()).arg(t.day()));
        events.clear();
        cal.Today();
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
        QCOMPARE(events, QString("334"));
        QCOMPARE(dateOf(cal), QString("2025-1-0"));

        // A month change while the day is missing, repaired by the handler as the views do.
        events.clear();
        auto repair = connect(&cal, &CMsacal70::event3, &cal, [&cal] {
            if (cal.GetDay() == 0) cal.SetDay(7);
        });
        QTest::mouseClick(prev, Qt::LeftButton);
        QCOMPARE(events, QString("34"));
        QCOMPARE(dateOf(cal), QString("2024-12-7"));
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
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(events, QString("c"));
        QCOMPARE(dateOf(cal), QString("2024-5-15"));
    }
};

QTEST_MAIN(TstCalendar)
#include "tst_calendar.moc"
