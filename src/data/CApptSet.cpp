/*
 * Binds the day's id, its date and one text column per half hour, and deletes days by id.
 */
#include "data/CApptSet.h"

#include "data/Connect.h"
#include "data/CurrentIds.h"
#include "data/Schema.h"
#include "data/TableStatement.h"
#include "platform/core/Clock.h"

CApptSet::CApptSet(mv::db::Database* db) : RecordSet(db), m_date(mv::core::Clock::current().Now()) {
    // The loop below indexes m_slot up to kApptSlots, so a differing array size must fail the
    // build.
    static_assert(sizeof(m_slot) / sizeof(m_slot[0]) == mv::data::kApptSlots);
    BindLong("cID", &m_cID);
    BindDateTime("date", &m_date);
    for (int k = 0; k < mv::data::kApptSlots; ++k)
        BindText(mv::data::ApptSlotColumn(k).toLatin1().constData(), &m_slot[k],
                 mv::data::kTextWidth);
    // Two fixed columns plus 48 slots.
    m_nFields = 50;
    m_nDefaultType = dynaset;
}

QString CApptSet::GetDefaultConnect() const { return ConnectString; }

int CApptSet::DeleteDay() { return DeleteDay(CurrentApptID); }

int CApptSet::DeleteDay(long id) {
    return mv::data::RunTableStatement(
        m_pDatabase, QString::asprintf("DELETE * FROM Appt WHERE [cID] = %ld", id));
}
