#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mv::gui {

// Flag values of the find notification, as the views test them.
constexpr unsigned FR_DOWN = 0x1;
constexpr unsigned FR_WHOLEWORD = 0x2;
constexpr unsigned FR_MATCHCASE = 0x4;
constexpr unsigned FR_FINDNEXT = 0x8;
constexpr unsigned FR_DIALOGTERM = 0x40;
constexpr unsigned FR_HIDEMATCHCASE = 0x8000;
constexpr unsigned FR_HIDEWHOLEWORD = 0x10000;

// The dialog's notification record. The owner may change findWhat (for instance lower-case
// it); the dialog refills it from its text box at the next Find Next.
struct FindReplace {
    unsigned flags = 0;
    QString findWhat;
};

// The modeless find dialog shared by the address book, the journals and the appointments.
// It lives as long as its owner at most: when the owner is destroyed the dialog goes with it,
// without a notification. Closed by the user, it notifies FR_DIALOGTERM and deletes itself.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    // Shows a new dialog for owner. flags: FR_DOWN, FR_MATCHCASE set the initial choices,
    // FR_HIDEMATCHCASE hides the match-case box; the whole-word option is never offered.
    static FindDialog* create(const QString& findWhat, unsigned flags, QWidget* owner);

    FindReplace& record() { return m_record; }
    // Closes the dialog from its owner: no notification; it is deleted later, so this is safe
    // inside a handler of its own notification.
    void destroyWindow();
    bool isTerminated() const { return m_terminated; }

signals:
    void findReplace(mv::gui::FindReplace* record);

protected:
    void reject() override;

private:
    FindDialog(const QString& findWhat, unsigned flags, QWidget* owner);
    void findNext();
    unsigned choiceFlags() const;

    FindReplace m_record;
    unsigned m_createFlags = 0;
    bool m_terminated = false;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace mv::gui
