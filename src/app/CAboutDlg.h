#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The modeless about box (template 121): the user's name and company. OK closes it for good
// and tells the active view (broadcast 13); Cancel only hides it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 121;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // Shows UserName and UserCompany and gives OK the focus.
    void OnInitDialog();
    void OnOK();

    QPushButton* OkButton() const { return m_ok; }
    QLabel* UserNameText() const { return m_name; }
    QLabel* CompanyText() const { return m_company; }

    void accept() override { OnOK(); }

private:
    QPushButton* m_ok = nullptr;  // 1
    QLabel* m_name = nullptr;     // 1232
    QLabel* m_company = nullptr;  // 1233
};
