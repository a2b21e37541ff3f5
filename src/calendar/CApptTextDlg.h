#pragma once

#include <QDialog>

class QLineEdit;

// The slot-text dialog (template 354): one edit (890) for the text of one half hour. It reads
// and writes m_strSlotText of the active module view, the appointment view whenever it runs.
// The edit takes at most what a slot holds, so the view's next save cannot fail on its text.
class CApptTextDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 354;
    static constexpr int EditId = 890;

    explicit CApptTextDlg(QWidget* parent = nullptr);

    void DoDataExchange(bool save);
    QLineEdit* Edit() const { return m_wndEdit; }

    void accept() override;  // OnOK
    void reject() override;  // OnCancel

protected:
    void showEvent(QShowEvent* e) override;  // OnInitDialog

private:
    QLineEdit* m_wndEdit = nullptr;
    bool m_initialized = false;
};
