#pragma once

#include <QDialog>

class CUserLogin;
class QLineEdit;
class QPushButton;

// The login dialog (template 179): login name 1202, password 1204 (masked), OK and Cancel.
// Four failed attempts, or Cancel pressed on the Cancel button itself, end the program.
class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 179;
    static constexpr int IDC_LOGIN = 1202;
    static constexpr int IDC_PASSWORD = 1204;
    static constexpr int MaxFailures = 4;

    explicit CLoginDlg(CUserLogin& login, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    int FailureCount() const { return m_failures; }

    // OK or Enter.
    void OnOK();
    // Cancel, Esc or the close box: a cancel only when the Cancel button has the focus.
    void OnCancel();

    void reject() override { OnCancel(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();

    CUserLogin& m_login;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_failures = 0;
    bool m_initialised = false;
};
