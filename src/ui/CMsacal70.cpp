#include "ui/CMsacal70.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

#include "platform/core/Clock.h"

namespace {

QColor fromColorRef(long c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QDate clampedDate(int year, int month, int day) {
    const int last = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, qBound(1, day, last));
}

QPointer<CMsacal70>& spareCalendar() {
    static QPointer<CMsacal70> spare;
    return spare;
}

bool spareRoutineAdded = false;

}  // namespace

CMsacal70* CMsacal70::Take(QWidget* parent) {
    CMsacal70* c = spareCalendar().data();
    spareCalendar().clear();
    if (!c) return new CMsacal70(parent);
    {
        // Today, as a new calendar starts; no page event, as none fires at construction.
        QSignalBlocker block(c);
        const QDate today = QDate::currentDate();
        c->setSelectedDate(today);
        c->setCurrentPage(today.year(), today.month());
    }
    c->m_shownYear = c->yearShown();
    c->m_shownMonth = c->monthShown();
    c->setParent(parent);
    // The font it waited with goes: it takes its new parent's, as a new calendar does. Under
    // a parent of that same font nothing inside resolves again.
    if (c->testAttribute(Qt::WA_SetFont)) c->setFont(QFont());
    // Shown with its new parent, as a new child is, even if the old view had hidden it: a new
    // child of a parent not yet shown is not hidden, of a shown one it waits for show().
    c->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    c->setAttribute(Qt::WA_WState_Hidden, !parent || parent->isVisible());
    c->boldNavigationButtons();
    return c;
}

void CMsacal70::boldNavigationButtons() {
    // Qt gives the month and year buttons the calendar's whole font in bold once, when it
    // builds them: under a parent with a font of its own they would keep that font through
    // every later change. Only the weight is theirs.
    QFont bold;
    bold.setBold(true);
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"})
        if (auto* b = findChild<QToolButton*>(QLatin1String(name))) b->setFont(bold);
}

void CMsacal70::GiveBack(CMsacal70* calendar, const QObject* owner) {
    if (!calendar) return;
    if (owner) QObject::disconnect(calendar, nullptr, owner, nullptr);
    if (spareCalendar() || QCoreApplication::closingDown() || !QCoreApplication::instance()) {
        delete calendar;
        return;
    }
    // It waits with the font it has: unparented, nothing inside resolves its font again, and
    // nothing does at Take under a parent of the same font (the next view of the module).
    calendar->setFont(calendar->font());
    calendar->setParent(nullptr);
    calendar->resetLooks();
    spareCalendar() = calendar;
    if (!spareRoutineAdded) {
        spareRoutineAdded = true;
        // No widget outlives the application: the spare goes with its first clean-up step.
        qAddPostRoutine([] {
            spareRoutineAdded = false;
            delete spareCalendar().data();
        });
    }
}

void CMsacal70::resetLooks() {
    QSignalBlocker block(this);
    setObjectName(QString());
    setEnabled(true);
    if (testAttribute(Qt::WA_SetPalette)) setPalette(QPalette());
    if (auto* view = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
        view->setPalette(QPalette());
    if (auto* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        bar->setPalette(QPalette());
        for (auto* b : bar->findChildren<QToolButton*>()) b->setPalette(QPalette());
    }
    setHeaderTextFormat(m_newHeaderFormat);
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
        setWeekdayTextFormat(Qt::DayOfWeek(d), m_newWeekdayFormats[d - 1]);
    if (!dateTextFormat().isEmpty()) setDateTextFormat(QDate(), QTextCharFormat());
    // Not placed yet: shown without a size of its own, it takes its size hint.
    setGeometry(m_newGeometry);
    setAttribute(Qt::WA_Resized, false);
    setAttribute(Qt::WA_Moved, false);
    // Inner widgets shown with the old view read as never shown, as in a new calendar.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->isHidden()) w->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

CMsacal70::CMsacal70(QWidget* parent) : QCalendarWidget(parent) {
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setAccessibleName(tr("Calendar"));
    if (auto* days = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
        days->setAccessibleName(tr("Days"));
    // The month arrows show only a picture.
    const struct {
        const char* name;
        const char* text;
    } arrows[] = {{"qt_calendar_prevmonth", "Previous month"},
                  {"qt_calendar_nextmonth", "Next month"}};
    for (const auto& a : arrows)
        if (auto* b = findChild<QToolButton*>(QLatin1String(a.name))) {
            b->setAccessibleName(tr(a.text));
            if (b->toolTip().isEmpty()) b->setToolTip(tr(a.text));
        }
    boldNavigationButtons();
    m_shownYear = yearShown();
    m_shownMonth = monthShown();
    m_newHeaderFormat = headerTextFormat();
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
        m_newWeekdayFormats[d - 1] = weekdayTextFormat(Qt::DayOfWeek(d));
    m_newGeometry = geometry();
    connect(this, &QCalendarWidget::currentPageChanged, this, &CMsacal70::onPageChanged);
    connect(this, &QCalendarWidget::clicked, this, [this](QDate) { emit click(); });
}

void CMsacal70::recolorDays(std::initializer_list<std::pair<QPalette::ColorRole, long>> colors) {
    if (auto* view = findChild<QTableView*>("qt_calendar_calendarview")) {
        QPalette p = view->palette();
        for (const auto& [role, color] : colors) p.setColor(role, fromColorRef(color));
        view->setPalette(p);
    }
}

void CMsacal70::SetBackColor(long color) {
    recolorDays({{QPalette::Base, color}, {QPalette::Window, color}});
}

void CMsacal70::SetDayFontColor(long color) {
    QTextCharFormat f = headerTextFormat();
    f.setForeground(fromColorRef(color));
    setHeaderTextFormat(f);
}

void CMsacal70::SetGridFontColor(long color) {
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d) {
        QTextCharFormat f = weekdayTextFormat(Qt::DayOfWeek(d));
        f.setForeground(fromColorRef(color));
        setWeekdayTextFormat(Qt::DayOfWeek(d), f);
    }
}

void CMsacal70::SetGridLineColor(long color) {
    // The table draws its grid in the palette's mid colour unless the style says otherwise.
    recolorDays({{QPalette::Mid, color}});
}

void CMsacal70::SetColors(long back, long dayFont, long gridFont, long gridLine, long titleFont) {
    recolorDays({{QPalette::Base, back}, {QPalette::Window, back}, {QPalette::Mid, gridLine}});
    SetDayFontColor(dayFont);
    SetGridFontColor(gridFont);
    SetTitleFontColor(titleFont);
}

void CMsacal70::SetTitleFontColor(long color) {
    if (auto* bar = findChild<QWidget*>("qt_calendar_navigationbar")) {
        QPalette p = bar->palette();
        p.setColor(QPalette::ButtonText, fromColorRef(color));
        p.setColor(QPalette::WindowText, fromColorRef(color));
        p.setColor(QPalette::Text, fromColorRef(color));
        bar->setPalette(p);
        for (auto* b : bar->findChildren<QToolButton*>()) b->setPalette(p);
    }
}

short CMsacal70::GetDay() const {
    const QDate d = selectedDate();
    if (d.year() != yearShown() || d.month() != monthShown()) return 0;
    return short(d.day());
}

short CMsacal70::GetMonth() const { return short(monthShown()); }

short CMsacal70::GetYear() const { return short(yearShown()); }

void CMsacal70::SetDay(short day) {
    if (day < 1) return;
    // The day lies in the shown month, so the page stays and no event fires.
    QSignalBlocker block(this);
    setSelectedDate(clampedDate(yearShown(), monthShown(), day));
}

void CMsacal70::SetMonth(short month) {
    if (month < 1 || month > 12) return;
    const QDate sel = selectedDate();
    const int year = yearShown();
    if (GetDay() > 0)
        moveTo(clampedDate(year, month, sel.day()), year, month);
    else
        moveTo(sel, year, month);
}

void CMsacal70::SetYear(short year) {
    const QDate probe(year, monthShown(), 1);
    if (!probe.isValid() || probe < minimumDate() || probe > maximumDate()) return;
    const QDate sel = selectedDate();
    moveTo(clampedDate(year, sel.month(), sel.day()), year, monthShown());
}

void CMsacal70::Today() {
    const QDate t = mv::core::Clock::current().Today();
    moveTo(t, t.year(), t.month());
}

void CMsacal70::moveTo(QDate selected, int year, int month) {
    const int oldYear = m_shownYear, oldMonth = m_shownMonth;
    {
        // Selecting may page on its own; the events follow the net change only.
        QSignalBlocker block(this);
        setSelectedDate(selected);
        setCurrentPage(year, month);
    }
    m_shownYear = yearShown();
    m_shownMonth = monthShown();
    firePageEvents(oldYear, oldMonth);
}

void CMsacal70::onPageChanged(int year, int month) {
    const int oldYear = m_shownYear, oldMonth = m_shownMonth;
    m_shownYear = year;
    m_shownMonth = month;
    firePageEvents(oldYear, oldMonth);
}

void CMsacal70::firePageEvents(int oldYear, int oldMonth) {
    const bool monthChanged = m_shownMonth != oldMonth;
    const bool yearChanged = m_shownYear != oldYear;
    if (monthChanged) emit event3();
    if (yearChanged) emit event4();
}
