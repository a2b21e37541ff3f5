#include "calendar/CApptView.h"
#include "categories/CCategoryManager.h"
#include "categories/CategoryFilters.h"
#include "data/CurrentIds.h"
#include "reports/ReportSequence.h"
#include "ui/AppState.h"

// The day, month and year reports on the day-record template. Dates are written in the
// engine's #month/day/year# form; every value put into a statement is a number.

namespace {

constexpr int kModule = CApptView::kModuleId;

const QString kTemplate = QStringLiteral("apptment.rpt");

QString dateRange(int fromMonth, int fromYear, int toMonth, int toYear) {
    return QStringLiteral(
               "SELECT * FROM `Appt` Appt WHERE Appt.`date` >= #%1/1/%2# AND "
               "Appt.`date` < #%3/1/%4#")
        .arg(qint32(fromMonth))
        .arg(qint32(fromYear))
        .arg(qint32(toMonth))
        .arg(qint32(toYear));
}

QString filtered(const QString& query, long p, long s) {
    return AttachCategoryCondition(query, QStringLiteral("AND"),
                                   ReportCategoryCondition(QStringLiteral("Appt"), p, s, kModule));
}

// The categories of the appointments as they are when the report is made.
std::pair<long, long> categories() {
    const CCategoryManager* m = CategoryManagerForModule(kModule);
    return {m ? m->CurrentPrimaryID : 0, m ? m->CurrentSecondaryID : 0};
}

}  // namespace

QString CApptView::DayReportQuery(long apptId) {
    return QStringLiteral("SELECT * FROM `Appt` Appt WHERE Appt.`cID` = %1").arg(qint32(apptId));
}

QString CApptView::MonthReportQuery(int month, int year, long primaryId, long secondaryId) {
    const int nextMonth = month == 12 ? 1 : month + 1;
    const int nextYear = month == 12 ? year + 1 : year;
    return filtered(dateRange(month, year, nextMonth, nextYear), primaryId, secondaryId);
}

QString CApptView::YearReportQuery(int year, long primaryId, long secondaryId) {
    return filtered(dateRange(1, year, 1, year + 1), primaryId, secondaryId);
}

void CApptView::PrintTodaysAppointments() {
    // The shown day record alone; the category filter does not apply.
    mv::reports::RunModuleReport(kTemplate, QStringLiteral("Todays Appointments"),
                                 DayReportQuery(CurrentApptID));
}

void CApptView::PrintMonthlyAppointments() {
    const QDate day = CurrentApptDate.date();
    const auto [p, s] = categories();
    mv::reports::RunModuleReport(kTemplate, QStringLiteral("Monthly Appointments"),
                                 MonthReportQuery(day.month(), day.year(), p, s));
}

void CApptView::PrintYearlyAppointments() {
    const auto [p, s] = categories();
    mv::reports::RunModuleReport(kTemplate, QStringLiteral("Yearly Appointments"),
                                 YearReportQuery(CurrentApptDate.date().year(), p, s));
}
