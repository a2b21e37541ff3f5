#include "data/CCounterSet.h"

#include "data/Connect.h"
#include "data/ErrorSink.h"
#include "data/Schema.h"
#include "data/TableStatement.h"

CCounterSet::CCounterSet(mv::db::Database* db) : RecordSet(db) {
    BindLong("index", &m_index);
    BindText("name", &m_name, mv::data::kTextWidth);
    BindLong("value", &m_value);
    m_nFields = 3;
    m_nDefaultType = dynaset;
}

QString CCounterSet::GetDefaultConnect() const { return UserConnectString; }

int CCounterSet::SetValue(long value, long index) {
    return mv::data::RunTableStatement(
        m_pDatabase,
        QString::asprintf("UPDATE Counters SET [value] = %ld WHERE [index] = %ld", value, index));
}

long CCounterSet::GetNextId(long index, bool increment) {
    long id = kNoId;
    bool found = false;
    try {
        // One immediate transaction under the connection's lock: nobody else reads or
        // writes the counter between our read and our write. In a caller's transaction (a
        // new record with its links) this is a savepoint, committed only with the caller's.
        m_pDatabase->Transaction([&] {
            MoveFirst();
            while (!IsEOF() && m_index != index) MoveNext();
            if (IsEOF()) return;
            found = true;
            const long read = m_value;
            // A failed write has been shown by SetValue; handing out the value read would
            // give the next request the same id again.
            if (increment && SetValue(read + 1, index) == 0) return;
            id = read;
        });
    } catch (const mv::db::DbError& e) {
        ShowDriverError(e.text(), kMbOk);
        return kNoId;
    }
    if (!found) {
        ShowDriverError(QStringLiteral("The Counters table has no row for counter %1, so no new "
                                       "record id can be given out.")
                            .arg(index),
                        kMbOk | kMbIconStop);
    }
    return id;
}
