#pragma once

// What the files of the journal view share: its message and pane strings, the message and
// pane helpers, and the wait cursor. Included by the CJournalView*.cpp files only.

#include <QGuiApplication>
#include <QString>

#include "journals/CJournalView.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/FrameHost.h"

namespace mv::journals {

// Message and pane strings.
inline constexpr unsigned IDS_DELETE_RECORD = 51450;
inline constexpr unsigned IDS_DISCARD_CHANGES = 51451;
inline constexpr unsigned IDS_EXCHANGE_FAILED = 51452;
inline constexpr unsigned IDS_REQUERY_FAILED = 51457;
inline constexpr unsigned IDS_SAVE_NEW = 51467;
inline constexpr unsigned IDS_SAVE_CHANGES = 51468;
inline constexpr unsigned IDS_NO_VALID_DATE = 51479;
inline constexpr unsigned IDS_YEAR_RANGE = 51484;
inline constexpr unsigned IDS_NEW_RECORD = 51497;
inline constexpr unsigned IDS_IDLE = 57345;
inline constexpr unsigned IDS_RECORD_WORD = 59673;
inline constexpr unsigned IDS_START_NEW = 59678;
inline constexpr unsigned IDS_NO_RECORDS = 59679;
inline constexpr unsigned IDS_SAVING_NEW = 59683;
inline constexpr unsigned IDS_SAVING_CHANGES = 59684;
inline constexpr unsigned IDS_LOADING = 59685;
inline constexpr unsigned IDS_TAKING_FIELDS = 59686;
inline constexpr unsigned IDS_SAVED = 59687;

inline QString str(unsigned id) { return mv::gui::ResourceBundle::LoadString(int(id)); }

inline int ask(unsigned id, unsigned flags) {
    return mv::gui::MessageService::current().showId(id, flags);
}

inline void setPane(int pane, const QString& text) {
    if (IFrameHost* host = FrameHost()) host->SetPaneText(pane, text);
}

}  // namespace mv::journals

// The wait cursor for the lifetime of a scope, or until release().
class CJournalView::WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release() {
        if (m_on) QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on = true;
};
