#pragma once

#include <QDateTime>
#include <QString>

#include "platform/db/RecordSet.h"

// Appointment day records (table Appt): the day and the texts of its 48 half hours.
class CApptSet : public mv::db::RecordSet {
public:
    explicit CApptSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Appt]"); }

    // The statement with CurrentApptID.
    int DeleteDay();
    // The same statement for the day of that id (the row the view shows).
    int DeleteDay(long id);

    bool m_bEmpty = true;
    qint32 m_cID = 0;
    QDateTime m_date;
    // m_slot[k] is column ApptSlotColumn(k).
    QString m_slot[48];
};
