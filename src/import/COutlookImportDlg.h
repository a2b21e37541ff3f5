#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "platform/mailstore/MailStore.h"

class CalendarSet;
class CDiarySet;
class CToDoSet;
class CCallSet;
class CCounterSet;
class CVerbFarmSet;
class CNounFarmSet;
class CPIMSet;
class CRichText;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QProgressDialog;

namespace mv::gui {
class ListView;
}
namespace mv::db {
class RecordSet;
}

// The import dialog (template 390): the folders of the mail store as a tree, the items of the
// chosen folder, the body of the chosen item, and the import of an item (or of every item of
// the folder) into the active module.
class COutlookImportDlg : public QDialog {
    Q_OBJECT
public:
    explicit COutlookImportDlg(QWidget* parent = nullptr);
    ~COutlookImportDlg() override;

    // Builds the tree. FALSE when no store could be had (the dialog is then rejected).
    bool OnInitDialog();
    void OnFolderSelected(QTreeWidgetItem* item);
    void ListMailItems(mv::mailstore::Folder* folder);
    void ListContacts(mv::mailstore::Folder* folder);
    void OnItemChanged(int item, unsigned oldState, unsigned newState);
    void OnImport();
    void ImportContact();
    // Every item of the listed folder, one transaction each, with progress; a cancel keeps
    // what was imported.
    void OnImportAll();
    // Another root folder, and the tree built anew.
    void OnChooseFolder();

    int OutlookSelectedRow = 0;
    QString OutlookFolderName;

    // Long work shows its progress after this long (ms).
    int progressDelay = 400;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void OnSize(int w, int h);
    void BuildTree();
    void ListFolder(mv::mailstore::Folder* folder, bool contacts);
    void ShowNotes(const QString& itemNote = {});
    bool OpenSharedSets();
    template <class Set>
    bool OpenModuleSet(std::unique_ptr<Set>& set, const char* sql);
    // Writes one item into the active module; false after an error (shown). newId gets the id.
    bool ImportMailItem(const mv::mailstore::Item& item, long* newId);
    bool ImportContactItem(const mv::mailstore::Item& item, long* newId);
    // The id, the links and the row as one transaction; the pending row is cancelled when any
    // of it fails.
    bool WriteNewRow(mv::db::RecordSet& set, long counterIndex, qint32* idField, long* newId);
    // The active view requeries: the address book shows the new entry, a journal its filter.
    void AfterImport(bool contact, long lastId);
    bool Step(QProgressDialog* progress, qint64 done, qint64 total);
    std::unique_ptr<QProgressDialog> MakeProgress(const QString& label);

    QTreeWidget* m_tree = nullptr;
    mv::gui::ListView* m_list = nullptr;
    CRichText* m_preview = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_importAll = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLabel* m_notes = nullptr;
    QWidget* m_area = nullptr;

    std::unique_ptr<CalendarSet> m_pNotepadSet;
    std::unique_ptr<CDiarySet> m_pDiarySet;
    std::unique_ptr<CToDoSet> m_pToDoSet;
    std::unique_ptr<CCallSet> m_pCallSet;
    std::unique_ptr<CCounterSet> m_pCounterSet;
    std::unique_ptr<CVerbFarmSet> m_pVerbFarmSet;
    std::unique_ptr<CNounFarmSet> m_pNounFarmSet;
    std::unique_ptr<CPIMSet> m_pPIMSet;

    std::unique_ptr<mv::mailstore::MailStore> m_store;
    std::unique_ptr<mv::mailstore::Items> m_items;
    bool m_listedContacts = false;
    bool m_initialized = false;
    bool m_started = false;
};

namespace mv::import {
// Lets the address book and the journals open the dialog (their command 33136).
void InstallImportDialog();
}  // namespace mv::import
