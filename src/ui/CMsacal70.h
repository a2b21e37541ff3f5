#pragma once

#include <QCalendarWidget>
#include <QPalette>
#include <QTextCharFormat>
#include <initializer_list>
#include <utility>

// The calendar of the appointment view, the journals and the date dialog.
// The shown page is the month and year; the day is the selected date's day while the selected
// date lies in the shown month, 0 otherwise (after the user paged away from it).
// Events: click on a day by the user (click), the shown month changed (event3), the shown year
// changed (event4). A change of the page fires them at once, whoever made it, month before year;
// selecting a day fires nothing.
class CMsacal70 : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CMsacal70(QWidget* parent = nullptr);

    // Building a calendar is a large part of opening a view, so a closing view hands its
    // calendar back and the next one takes it as if new: today selected and shown, the looks,
    // name and visibility of a new one. One spare at most; it goes before the application.
    // Take returns a new calendar when there is no spare.
    static CMsacal70* Take(QWidget* parent);
    // The calendar leaves its parent and every connection to owner; the spare, or deleted
    // when there is one already.
    static void GiveBack(CMsacal70* calendar, const QObject* owner);

    // Colours are 0x00BBGGRR values.
    void SetBackColor(long color);
    void SetDayFontColor(long color);
    void SetGridFontColor(long color);
    void SetGridLineColor(long color);
    void SetTitleFontColor(long color);
    // The five, as the five calls in this order leave them, with one palette change of the
    // days table.
    void SetColors(long back, long dayFont, long gridFont, long gridLine, long titleFont);

    short GetDay() const;
    void SetDay(short day);
    short GetMonth() const;
    void SetMonth(short month);
    short GetYear() const;
    void SetYear(short year);
    void Today();

signals:
    void click();
    void event3();
    void event4();

private:
    // Back to what the constructor left, but for the date and the font (Take sets them).
    void resetLooks();
    void boldNavigationButtons();
    // Sets the roles' colours (COLORREFs) in the days table's palette, one palette change.
    void recolorDays(std::initializer_list<std::pair<QPalette::ColorRole, long>> colors);
    void onPageChanged(int year, int month);
    // Moves the selection and the page as one change, then fires the events it caused.
    void moveTo(QDate selected, int year, int month);
    void firePageEvents(int oldYear, int oldMonth);

    int m_shownYear = 0;
    int m_shownMonth = 0;
    // What the constructor left, for resetLooks.
    QTextCharFormat m_newHeaderFormat;
    QTextCharFormat m_newWeekdayFormats[7];
    QRect m_newGeometry;
};
