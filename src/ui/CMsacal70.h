#pragma once

#include <QCalendarWidget>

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

    // Colours are 0x00BBGGRR values.
    void SetBackColor(long color);
    void SetDayFontColor(long color);
    void SetGridFontColor(long color);
    void SetGridLineColor(long color);
    void SetTitleFontColor(long color);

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
    void onPageChanged(int year, int month);
    // Moves the selection and the page as one change, then fires the events it caused.
    void moveTo(QDate selected, int year, int month);
    void firePageEvents(int oldYear, int oldMonth);

    int m_shownYear = 0;
    int m_shownMonth = 0;
};
