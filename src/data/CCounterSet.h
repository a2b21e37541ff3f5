#pragma once

#include <QString>

#include "platform/db/RecordSet.h"

// Record ids from table Counters: one row per counter index, whose value is the id that the
// next request for that index receives.
class CCounterSet : public mv::db::RecordSet {
public:
    // Returned by GetNextId when no id could be handed out (the error has been shown). Never a
    // record id: ids are positive, and 0 means "none" throughout.
    static constexpr long kNoId = -1;

    explicit CCounterSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override { return QStringLiteral("[Counters]"); }

    // The id for a new row of the table of counter `index`. Reading the value and storing it
    // plus one are one step on the connection, so no id is handed out twice, also to other
    // threads. Inside an enclosing transaction that step is a savepoint of it, so rolling the
    // enclosing one back gives the id back. kNoId when the index has no row or the new value
    // could not be stored.
    long GetNextId(long index, bool increment);
    // Stores value as the counter value of index: 1, or 0 after a database error (shown).
    int SetValue(long value, long index);

    bool m_bEmpty = false;
    qint32 m_index = 0;
    QString m_name;
    qint32 m_value = 0;
};
