#pragma once

#include <QString>

// The category conditions that views and reports put on their rows. p is the current
// primary (0: no primary condition), s the current secondary (0: no secondary condition),
// m the module id, the dialogID of the relation rows.

// Record-set filter of a module view (modules 1, 2, 3, 7, 8). Empty when p and s are 0. The
// secondary condition names the primary too, since a secondary link carries the primary it
// was made under.
QString ViewCategoryFilter(long p, long s, long m);

// Record-set filter of the communications view: always limited to owner e, then as above.
QString CommunicationsCategoryFilter(long e, long p, long s, long m);

// The category condition of a report query on table alias `alias` ("AB", "Appt"), in the
// print engine's back-quoted dialect. Empty when p and s are 0. Unlike the view filter, the
// secondary condition does not name the primary, and it comes first when both are set.
QString ReportCategoryCondition(const QString& alias, long p, long s, long m);

// query, then " <joiner> " and the condition when there is one: "WHERE" after the address
// book's base statement, "AND" after an appointment report's date condition.
QString AttachCategoryCondition(const QString& query, const QString& joiner,
                                const QString& condition);

// The filters from a module's manager (no manager: as with p and s 0).
QString ViewCategoryFilterFor(int moduleId);
QString CommunicationsCategoryFilterFor(long ownerId);
