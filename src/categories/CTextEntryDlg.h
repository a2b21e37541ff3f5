#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// The one-line prompt with which the category operations ask for a name (template 165).
class CTextEntryDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 165;

    // promptId 0 keeps the template's prompt; the initial text is put into the edit.
    CTextEntryDlg(unsigned promptId, const QString& initial, QWidget* parent = nullptr);

    // What the user entered; the initial text until OK.
    QString GetText() const { return m_text; }
    QLineEdit* Edit() const { return m_edit; }
    QLabel* Prompt() const { return m_prompt; }

    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();

    QLabel* m_prompt = nullptr;   // 1230
    QLineEdit* m_edit = nullptr;  // 890
    unsigned m_promptId = 0;
    QString m_promptText;
    QString m_text;
    bool m_initialised = false;
};

// Why a category name cannot be stored: 0 when it can, else the string id of the message that
// says why (an empty name, a name longer than the column). The text itself is never changed.
unsigned CategoryNameProblem(const QString& name);
// Shows the message for a name that cannot be stored; false when it had to.
bool CheckCategoryName(const QString& name);
