#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "journals/EmptyHint.h"
#include "platform/gui/ListView.h"
#include "ui/CMVView.h"
#include "ui/RecordCommands.h"

class CCounterSet;
class CMsacal70;
class CNounFarmSet;
class CRichText;
class CVerbFarmSet;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mv::db {
class RecordSet;
}

namespace mv::gui {
class FindDialog;
struct FindReplace;
}  // namespace mv::gui

namespace mv::ui {
class WaitCursor;
}

// Control ids of the journal template 149 (each widget's objectName).
namespace JournalCtl {
inline constexpr int Calendar = 1207;
inline constexpr int List = 1215;
inline constexpr int Label = 1242;
inline constexpr int Title = 1276;
inline constexpr int Body = 889;
inline constexpr int NewButton = 1219;
}  // namespace JournalCtl

// The journal view: a calendar, a list of the module's records, a title edit and a rich-text
// body, over one table of dated notes. The four journals differ in their table, globals and
// a few rules; the values come in a JournalModule, the rules through the virtual hooks.
//
// One class over several files, one concern each: CJournalView.cpp (construction, record
// sets, list rows, memo storage), CJournalViewEdit.cpp (new, save, cancel, delete),
// CJournalViewNav.cpp (moves, list selection, sort and style, calendar events),
// CJournalViewFormat.cpp (format commands), CJournalViewFind.cpp (find), CJournalViewClipboard.cpp
// (clipboard) and CJournalViewLayout.cpp (geometry, colours, font). A new concern gets a file of
// its own and an Install...Commands call in the constructor.
//
// Edit states (EditMode): 0 nothing shown, 1 a new record is being added (the set is in
// AddNew), 2 browsing with the shown record held for editing (Edit).
class CJournalView : public CMVView {
    Q_OBJECT
public:
    // What one journal module is made of.
    struct JournalModule {
        int moduleId = 0;
        long counterIndex = 0;      // the counter that hands out new ids
        int nameString = 0;         // the module's name in window titles
        QString firstHeader;        // the first list column's header
        QString openSql;            // "SELECT * FROM [Table]"
        QString dateSort;           // the sort of the date columns, "[date]"
        int printCommand = 0;       // the print command whose state the view decides
        long* currentId = nullptr;  // program-wide current record id
        QString* currentTitle = nullptr;
        QDateTime* currentDate = nullptr;  // the day the calendar shows
        QString* sort = nullptr;
        int* listStyle = nullptr;
        // The first open runs the set's default SQL; openSql is then the reopen's only.
        bool openWithDefaultSql = false;
        QString memoColumn = QStringLiteral("memo");  // the column that stores the body
    };

    // The members of the set's row that the view reads and writes.
    struct JournalFields {
        qint32* id = nullptr;
        QDateTime* date = nullptr;
        QString* title = nullptr;
        QString* memo = nullptr;
        bool* empty = nullptr;  // the set's empty flag
    };

    CJournalView(JournalModule module, std::unique_ptr<mv::db::RecordSet> set, JournalFields fields,
                 QWidget* parent = nullptr);
    ~CJournalView() override;

    // The base view's operations (ApplyColors, ApplyFont, HideControls: Layout; OnMove: Nav).
    mv::db::RecordSet* OnGetRecordset() override { return m_pSet.get(); }
    bool OnMove(int commandId) override;
    void DoDataExchange(bool save) override;
    void OnInitialUpdate() override;
    void ApplyColors() override;
    void ApplyFont(int keep) override;
    bool HideControls() override;
    bool SaveBeforeCategoryChange() override;
    void OnBroadcast(int code) override;
    mv::db::RecordSet* GetRecordset() override { return m_pSet.get(); }
    bool IsEmpty() override;

    // Records, list and memo storage (CJournalView.cpp).
    void OpenRecordsets();
    void FillList();
    void ShowRecord();
    void ClearFields();
    void BuildFilter();
    void Requery();
    void EnterEmptyState();
    void ResetModified(bool cancel);

    // The editing cycle (CJournalViewEdit.cpp).
    void OnCalendarClick();
    void OnSaveCommand();
    void OnCancel();
    void OnDelete();
    // Offers a changed record for saving. False when its save was refused (a driver error, or
    // a text that does not fit): what the user typed stays in the view, in the same edit
    // state, and the caller does not move on.
    bool SavePrompt();
    void SaveNewRecord();
    void SaveEditedRecord();
    void RestoreAfterError();
    void OnRichTextChange();
    void OnRichTextKeyPress(short& keyAscii);

    // Moves, the list's selection, sort and style, the calendar's events (CJournalViewNav.cpp).
    void SelectRow(int row);
    void LoadSelected();
    void OnItemChanged(int item, unsigned oldState, unsigned newState);
    void OnColumnClick(int column);
    void OnListStyle(int command);
    void OnCalendarEvent3();
    void OnCalendarEvent4();

    // Finding a record by its title or stored memo (CJournalViewFind.cpp).
    void OnFind();
    void OnFindReplace(mv::gui::FindReplace* record);
    mv::gui::FindDialog* FindDlg() const;

    // The clipboard commands and select all (CJournalViewClipboard.cpp).
    void OnEditCopy();
    void OnSelectAll();

    // Prints the body through the print dialog (CJournalViewPrint.cpp).
    void PrintNote();

    // The record is changed: the body or the title edit was changed by the user.
    bool IsChanged() const;

    const JournalModule& Module() const { return m_module; }
    int SelectedRow() const { return m_nSelectedRow; }
    bool BodyChanged() const { return m_bBodyChanged; }
    CMsacal70* Calendar() const { return m_wndCalendar; }
    mv::gui::ListView* List() const { return m_wndList; }
    QLineEdit* TitleEdit() const { return m_wndTitle; }
    CRichText* Body() const { return m_wndBody; }

    // The six texts of a list row for the set's current record.
    QStringList RowTexts() const;
    // One of them, for a record of that id, date and title.
    static QString RowText(int column, qint32 id, const QDate& day, const QString& title);

protected:
    // Hooks where a journal differs from the notepad.
    // The set's filter (the module's category clause).
    virtual QString FilterClause() const;
    // The window title while a record is shown, and in the empty state.
    virtual QString RecordWindowTitle() const;
    virtual QString EmptyWindowTitle() const;
    // Fields the journal writes on every save besides title, date and memo.
    virtual void ExchangeExtraOnSave() {}
    // Deletes the shown record's row (the table statement of the journal's set).
    virtual void DeleteCurrentRecord() = 0;
    // The filter the set is opened again with when a delete left its row in the table (the
    // requery that follows builds the whole filter).
    virtual QString ReopenFilter() const;
    // Whether a pending new record is offered for saving when the calendar's year changes.
    virtual bool SavesPendingOnYearChange() const { return true; }
    // The enable rule of Undo: the body was changed by the user.
    virtual bool UndoEnabled() const { return m_bBodyChanged; }

    void resizeEvent(QResizeEvent* e) override;

private:
    using WaitCursor = mv::ui::WaitCursor;
    // Remembers the view's font for the module's next view (see lastViewFonts).
    void KeepViewFont();
    // The command handlers and enable rules of each concern, in its own file.
    void InstallEditCommands();
    void InstallNavCommands();
    void InstallFormatCommands();
    void InstallFindCommands();
    void InstallClipboardCommands();
    void InstallPrintCommands();
    void InstallImportCommands();
    // Neither adding a record nor finding one: the rule of New and of the moves.
    static bool NotAddingOrFinding();

    bool WriteRecord(WaitCursor& wait, const std::function<void()>& write);
    bool MemoFits() const;
    // The widths of the title and memo columns of the journal's table.
    int titleWidth() const;
    int memoWidth() const;
    // After a new record is written or the shown one deleted: the list and the keyset take
    // that one row, and the view shows what a requery would have shown. False when the
    // change cannot be taken over row by row (the caller then requeries).
    bool ListSavedRecord();
    bool ListDeletedRecord();
    // Shows the selected row after the list changed, as a requery ends.
    void ShowListAfterChange();
    // The id of the record at that list row; 0 when the row is not in the keyset.
    qint64 rowId(int row) const;
    void OnSize(int cx, int cy);
    void setFieldsEditable(bool on);
    void setWindowTitleText(const QString& title);
    void showCalendarDate(const QDateTime& when);
    void formatBody(int code);
    QDateTime dayWithTimeNow(int year, int month, int day) const;
    QDateTime savedDateFromCalendar() const;
    QDateTime& moduleDate() const { return *m_module.currentDate; }
    long& currentId() const { return *m_module.currentId; }
    bool& emptyFlag() const { return *m_fields.empty; }

    JournalModule m_module;
    JournalFields m_fields;

    EmptyHintRecord m_emptyHint;
    int m_nSelectedRow = 0;
    bool m_bYearGuard = false;
    int m_nRowHeight = 0;
    mv::gui::ImageList m_largeImages;
    mv::gui::ImageList m_smallImages;
    QLabel* m_wndLabel = nullptr;
    QLineEdit* m_wndTitle = nullptr;
    mv::gui::ListView* m_wndList = nullptr;
    std::unique_ptr<mv::db::RecordSet> m_pSet;
    // The list's rows, formatted from the set's keyset as the list shows them.
    class RowSource;
    std::unique_ptr<RowSource> m_rowSource;
    CMsacal70* m_wndCalendar = nullptr;
    CRichText* m_wndBody = nullptr;
    QPushButton* m_wndNew = nullptr;
    std::unique_ptr<CCounterSet> m_pCounterSet;
    std::unique_ptr<CVerbFarmSet> m_pVerbFarmSet;
    std::unique_ptr<CNounFarmSet> m_pNounFarmSet;
    bool m_bBodyChanged = false;
    // The search: its dialog, whether it found a record yet, the position it started from and
    // the dialog's last notification.
    QPointer<mv::gui::FindDialog> m_pFindDlg;
    bool m_bFoundOnce = false;
    long m_nFindStart = 0;
    mv::gui::FindReplace* m_pFindNotify = nullptr;
    // The row index of the first record from row on, in the direction, whose stored title or
    // memo holds text; -1 when none does.
    long findFrom(long row, bool down, bool matchCase, const QString& text);
    void holdForEditing();
    // The last save offered was refused and the user's text kept: the caller stays.
    bool m_bSaveRefused = false;
};
