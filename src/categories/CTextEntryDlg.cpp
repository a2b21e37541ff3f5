/*
 * Asks for one line of text and lets the dialog close with OK only when the text can be stored as
 * a category name. The constructor builds the widgets and fills them through OnInitDialog; accept
 * passes the entry to CheckCategoryName, which takes its verdict from CategoryNameProblem and
 * shows the message. The two free functions need no dialog, so other code can apply the same rule.
 */
#include "categories/CTextEntryDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "categories/CategoryIds.h"
#include "data/Schema.h"
#include "platform/db/RecordSet.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ResourceBundle.h"

using namespace mv::gui;

CTextEntryDlg::CTextEntryDlg(unsigned promptId, const QString& initial, QWidget* parent)
    : QDialog(parent), m_promptId(promptId), m_text(initial) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Category"));
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(QStringLiteral("Name:"), this);
    m_prompt->setObjectName(QStringLiteral("1230"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setWordWrap(true);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("890"));
    m_prompt->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // Filled now, so that a scripted run sees the prompt and the initial text too.
    OnInitDialog();
}

void CTextEntryDlg::OnInitDialog() {
    // Filling happens once; a second call would overwrite what the user has typed with the initial
    // text.
    if (m_initialised) return;
    m_initialised = true;
    if (m_promptId != 0) {
        m_promptText = ResourceBundle::LoadString(int(m_promptId));
        m_prompt->setText(m_promptText);
        m_edit->setText(m_text);
    }
    // Read from the label after the branch above, so it matches the prompt shown, be it the loaded
    // string or "Name:".
    m_edit->setAccessibleName(m_prompt->text());
}

void CTextEntryDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    m_edit->setFocus();
}

// Returning without calling QDialog::accept keeps the dialog open with the entry intact. m_text
// changes only on success, so GetText still gives the initial text after Cancel.
void CTextEntryDlg::accept() {
    // A name the column cannot hold is refused here, so the user can correct it.
    if (!CheckCategoryName(m_edit->text())) return;
    m_text = m_edit->text();
    QDialog::accept();
}

unsigned CategoryNameProblem(const QString& name) {
    if (name.isEmpty()) return IDS_CATEGORY_NAME_EMPTY;
    // Measured with TextWidth, not the character count. A width of exactly kTextWidth passes; one
    // more is refused. Nothing is trimmed, so a name of blanks doesn't count as empty.
    if (mv::db::TextWidth(name) > mv::data::kTextWidth) return IDS_CATEGORY_NAME_TOO_LONG;
    return 0;
}

bool CheckCategoryName(const QString& name) {
    const unsigned problem = CategoryNameProblem(name);
    if (problem == 0) return true;
    QString text = ResourceBundle::LoadString(int(problem));
    // Only this message takes numbers: the first arg fills the lowest-numbered marker with the
    // limit, the second the next one with the name's actual width.
    if (problem == IDS_CATEGORY_NAME_TOO_LONG)
        text = text.arg(mv::data::kTextWidth).arg(mv::db::TextWidth(name));
    MessageService::current().show(problem, text, MB_OK | MB_ICONSTOP);
    return false;
}
