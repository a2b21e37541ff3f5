#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "data/CPIMSet.h"
#include "ui/CMVView.h"
#include "ui/ImportDialog.h"

class CCallSet;
class CCounterSet;
class CCountrySet;
class CNounFarmSet;
class CStateSet;
class CVerbFarmSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mv::gui {
class FindDialog;
struct FindReplace;
}  // namespace mv::gui

// Control ids of the address-book template 166 that the code names (each widget's objectName).
namespace AddressCtl {
inline constexpr int Id = 1281;
inline constexpr int NameL = 1274;
inline constexpr int NameF = 1272;
inline constexpr int NameM = 1273;
inline constexpr int Title = 1276;
inline constexpr int Company = 1275;
inline constexpr int City = 1280;
inline constexpr int Email = 1284;
inline constexpr int Url = 1285;
inline constexpr int Ftp = 1286;
inline constexpr int Notes = 1304;
inline constexpr int State = 972;
inline constexpr int Country = 945;
inline constexpr int MailButton = 1305;
inline constexpr int WebButton = 1306;
inline constexpr int FtpButton = 1307;
}  // namespace AddressCtl

// The address book (module 1): one entry of table AB at a time in a form of edit boxes and the
// state and country lists, walking the entries under module 1's category filter.
//
// One class over several files, one concern each: CAddressBookView.cpp (construction, record
// sets, the exchange, the lists, the display name, the empty state), CAddressBookViewEdit.cpp
// (new, save, cancel, delete, moves, state and country choice, leaving, broadcasts),
// CAddressBookViewFind.cpp (find), CAddressBookViewLaunch.cpp (web, FTP and mail buttons) and
// CAddressBookViewLayout.cpp (geometry, colours, font).
//
// Edit states (EditMode): 0 nothing pending, 1 a new entry is being added (the set is in
// AddNew), 4 the find dialog is searching. A stored entry is edited without a mode: its
// changes are written by the moves, the save command and the save question.
class CAddressBookView : public CMVView, public IRequeryAndSelect {
    Q_OBJECT
public:
    explicit CAddressBookView(QWidget* parent = nullptr);
    ~CAddressBookView() override;

    mv::db::RecordSet* OnGetRecordset() override;
    bool OnMove(int commandId) override;
    void DoDataExchange(bool save) override;
    void OnInitialUpdate() override;
    void ApplyColors() override;
    void ApplyFont(int keep) override;
    bool HideControls() override;
    // A pending new entry or changed fields are offered for saving while the old categories
    // still hold, so a new entry is filed under those it was started in.
    bool SaveBeforeCategoryChange() override;
    void OnBroadcast(int code) override;
    mv::db::RecordSet* GetRecordset() override;
    bool IsEmpty() override;

    // Record sets, exchange and lists (CAddressBookView.cpp).
    void OpenRecordsets();
    void BuildFilter();
    void FillStates();
    void FillCountries();
    void FreeStates();
    void FreeCountries();
    void SetReadOnly(bool readOnly);
    bool IsModified() const;
    void ClearFields();
    // Requeries under the current filter and shows the entry with that id, the first when 0
    // or not among the rows. Changes not saved are offered for saving first; false when that
    // save was refused (nothing requeried).
    bool RequeryAndSelect(long id) override;

    // "First Middle Last, Company, Title" of what is present; "N/A" when nothing is.
    static QString DisplayName(const QString& first, const QString& middle, const QString& last,
                               const QString& company, const QString& title);

    // Editing (CAddressBookViewEdit.cpp).
    void OnNewEntry();
    void OnSaveCommand();
    void OnCancel();
    void OnDeleteEntry();
    void OnStateChange(int index);
    void OnCountryChange(int index);

    // Find (CAddressBookViewFind.cpp).
    void OnFind();
    void OnFindReplace(mv::gui::FindReplace* record);
    mv::gui::FindDialog* FindDlg() const;

    // Reports on the card template (CAddressBookViewReports.cpp): the shown entry, and every
    // entry under the category filter of the report (the secondary link under any primary).
    void PrintEntry();
    void PrintList();
    static QString EntryReportQuery(long entryId);
    static QString ListReportQuery(long primaryId, long secondaryId);

    // Launches from the stored values of the shown entry (CAddressBookViewLaunch.cpp).
    void OnWebButton();
    void OnFtpButton();
    void OnMailButton();
    // The target of the web (http) or FTP (ftp) button for a stored value: the value as it is
    // when it starts with a scheme and "://", else prefix + the value. Empty for an empty value.
    static QString LaunchTarget(const QString& value, const QString& prefix);

    CPIMSet* Set() const { return m_pSet.get(); }
    QLineEdit* Edit(int controlId) const;
    QPlainTextEdit* NotesEdit() const { return m_wndNotes; }
    QComboBox* StateList() const { return m_wndState; }
    QComboBox* CountryList() const { return m_wndCountry; }
    QPushButton* Button(int controlId) const;
    // The id lists: one (position, id) entry per row of the state / country set.
    struct IdEntry {
        int position = 0;
        long id = 0;
    };
    const std::vector<IdEntry>& StateIds() const { return m_stateIds; }
    const std::vector<IdEntry>& CountryIds() const { return m_countryIds; }
    // The layout of the last OnSize: row height and the columns' x and width.
    struct Layout {
        int rowHeight = 0;
        int x[4] = {0, 0, 0, 0};
        int width[4] = {0, 0, 0, 0};
    };
    const Layout& LastLayout() const { return m_layout; }
    void OnSize(int cx, int cy);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // One edit box and the column of the row it shows.
    struct FieldEdit {
        int control;
        QString CPIMSet::*member;
        int maxChars;
        const char* label;
        int row;     // 1 to 17 of the layout grid
        int column;  // 2 or 4
    };
    static const std::vector<FieldEdit>& Fields();

    void buildControls();
    void InstallEditCommands();
    void InstallFindCommands();
    void InstallLaunchCommands();
    static bool NotAddingOrFinding();
    // Module 1's category filter as the manager gives it now.
    QString ViewFilter() const;

    // The form into the row: every edit box for a new entry, the changed ones for a stored one.
    void takeForm();
    // Shows the set's current row, with its position.
    void showCurrent();
    // The empty state; withMessage: also 51486.
    void EnterEmptyState(bool withMessage);
    void setTitleForEntry();
    void setEmptyTitle();
    void selectById(QComboBox* list, const std::vector<IdEntry>& ids, long id);
    long idAtPosition(const std::vector<IdEntry>& ids, int position) const;
    void markUnmodified();
    // Writes the pending new entry (its id, links and row in one transaction) and shows it.
    // False when the write was refused: the entry stays pending with what was typed.
    bool SaveNewEntry();
    // Writes the changed fields of the shown entry. False when refused (text kept).
    bool SaveShownEntry();
    // The save question for whatever is pending; false when a save was refused.
    bool SavePrompt();
    // Drops a pending new row and the typed changes.
    void dropPending();
    void refreshList(bool states, bool requery);
    void stepFind(bool down);
    void launch(const QString& value, const QString& prefix, const QStringList& schemes);

    std::unique_ptr<CPIMSet> m_pSet;
    std::unique_ptr<CStateSet> m_pStateSet;
    std::unique_ptr<CCountrySet> m_pCountrySet;
    std::unique_ptr<CCounterSet> m_pCounterSet;
    std::unique_ptr<CVerbFarmSet> m_pVerbFarmSet;
    std::unique_ptr<CNounFarmSet> m_pNounFarmSet;
    // Exists only while an entry is being deleted.
    std::unique_ptr<CCallSet> m_pCallSet;

    std::vector<QLineEdit*> m_edits;  // in the order of Fields()
    QLineEdit* m_wndId = nullptr;
    QPlainTextEdit* m_wndNotes = nullptr;
    bool m_bNotesModified = false;
    QComboBox* m_wndState = nullptr;
    QComboBox* m_wndCountry = nullptr;
    QPushButton* m_wndMail = nullptr;
    QPushButton* m_wndWeb = nullptr;
    QPushButton* m_wndFtp = nullptr;
    std::vector<QLabel*> m_labels;
    std::vector<IdEntry> m_stateIds;
    std::vector<IdEntry> m_countryIds;
    bool m_bComboChanged = false;
    Layout m_layout;

    QPointer<mv::gui::FindDialog> m_pFindDlg;
    bool m_bFoundOnce = false;
    long m_nFindStartID = 0;
    mv::gui::FindReplace* m_pFindNotify = nullptr;
};
