#pragma once

#include <QDateTime>
#include <QString>

#include "platform/db/RecordSet.h"

// The four columns that NotePad, Diary and Todo share, exchanged the same way for all three.
class CJournalSet : public mv::db::RecordSet {
public:
    explicit CJournalSet(mv::db::Database* db);

    QString GetDefaultConnect() const override;

    bool m_bEmpty = true;
    qint32 m_cID = 0;
    QDateTime m_date;
    QString m_title;
    QString m_memo;
};

// Notes (table NotePad).
class CalendarSet : public CJournalSet {
public:
    explicit CalendarSet(mv::db::Database* db) : CJournalSet(db) {}
    QString GetDefaultSQL() const override { return QStringLiteral("[NotePad]"); }
    int DeleteNote();
};

// Diary entries (table Diary).
class CDiarySet : public CJournalSet {
public:
    explicit CDiarySet(mv::db::Database* db) : CJournalSet(db) {}
    QString GetDefaultSQL() const override { return QStringLiteral("[Diary]"); }
    int DeleteCurrent();
};

// Things to do (table Todo).
class CToDoSet : public CJournalSet {
public:
    explicit CToDoSet(mv::db::Database* db) : CJournalSet(db) {}
    QString GetDefaultSQL() const override { return QStringLiteral("[Todo]"); }
    int DeleteCurrent();
};
