#pragma once

#include <QString>
#include <array>

#include "ui/CMVView.h"

class CCounterSet;
class CSecuritySet;
class QLabel;
class QLineEdit;
class QPushButton;

// Module 5: the logged-in user changes their own login and password, or adds another login
// account. Either asks for the current pair and for the new pair twice.
class CSecurityView : public CMVView {
    Q_OBJECT
public:
    static constexpr int IDD = 196;
    static constexpr int ID_ADD_NEW = 32760;
    static constexpr int ID_UPDATE_LOGIN = 32761;
    static constexpr int ID_CANCEL_SETTINGS = 10033;
    static constexpr int ID_LAUNCHER = 32792;
    // Edit boxes: group k has its login at 1000 + 2k and its password at 1001 + 2k.
    static constexpr int IDC_FIRST_EDIT = 1000;

    struct Settings {
        QString Login;
        QString Password;
    };

    CSecurityView();
    ~CSecurityView() override;

    void DoDataExchange(bool save) override;
    void OnInitialUpdate() override;
    mv::db::RecordSet* OnGetRecordset() override;
    void ApplyColors() override;
    void ApplyFont(int keep) override;
    bool HideControls() override;
    bool IsEmpty() override;

    bool CheckCurrentSettings();
    bool CheckNewSettings();
    void OnAddNew();
    void OnUpdateLogin();
    void OnCancelSettings();

    // Places every control for a client area of width W and row height h.
    void Layout(int W, int h);

    // Current, new, confirmation.
    std::array<Settings, 3> Pairs;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void OpenRecordsets();
    void OnSize(int cx, int cy);
    bool WriteRow(bool adding);
    void ClearPasswords();

    std::array<QLabel*, 9> m_labels{};
    std::array<QLineEdit*, 6> m_edits{};
    std::array<QPushButton*, 3> m_buttons{};
    int m_gap = 4;
    bool m_focusGiven = false;
    int m_rowHeight = 0;
    int m_labelWidth = 0;
    int m_editWidth = 0;
    int m_y = 0;
    CSecuritySet* m_security = nullptr;
    CCounterSet* m_counters = nullptr;
};
