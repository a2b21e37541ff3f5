/*
 * Binds the four shared columns once in the base constructor, so the note, diary and to-do classes
 * differ only in table name and delete statement. Each delete takes its id from its own module's
 * global and ignores the m_cID of the loaded row. That global must therefore be set before the
 * call.
 */
#include "data/CJournalSet.h"

#include "data/Connect.h"
#include "data/CurrentIds.h"
#include "data/Schema.h"
#include "data/TableStatement.h"
#include "platform/core/Clock.h"

CJournalSet::CJournalSet(mv::db::Database* db)
    : RecordSet(db), m_date(mv::core::Clock::current().Now()) {
    BindLong("cID", &m_cID);
    BindDateTime("date", &m_date);
    BindText("title", &m_title, mv::data::kTextWidth);
    BindText("memo", &m_memo, mv::data::kMemoWidth);
    m_nFields = 4;
    m_nDefaultType = dynaset;
}

QString CJournalSet::GetDefaultConnect() const { return ConnectString; }

int CalendarSet::DeleteNote() {
    return mv::data::RunTableStatement(
        m_pDatabase,
        QString::asprintf("DELETE * FROM NotePad WHERE [cID] = %ld", CurrentNotepadID));
}

int CDiarySet::DeleteCurrent() {
    return mv::data::RunTableStatement(
        m_pDatabase, QString::asprintf("DELETE * FROM Diary WHERE [cID] = %ld", CurrentDiaryID));
}

int CToDoSet::DeleteCurrent() {
    return mv::data::RunTableStatement(
        m_pDatabase, QString::asprintf("DELETE * FROM Todo WHERE [cID] = %ld", CurrentToDoID));
}
