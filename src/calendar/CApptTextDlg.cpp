#include "calendar/CApptTextDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/Schema.h"
#include "ui/AppState.h"
#include "ui/CMVView.h"

CApptTextDlg::CApptTextDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(tr("Appointment"));
    m_wndEdit = new QLineEdit(this);
    m_wndEdit->setObjectName(QString::number(EditId));
    m_wndEdit->setAccessibleName(tr("Appointment text"));
    // A slot holds 255 characters. The edit counts UTF-16 units, so a text of characters
    // outside the basic plane is held a little shorter, never longer than the column.
    m_wndEdit->setMaxLength(mv::data::kTextWidth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CApptTextDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CApptTextDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndEdit);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
    // The dialog runs through the dialog seam, which may never show it: the edit is filled now.
    DoDataExchange(false);
}

void CApptTextDlg::DoDataExchange(bool save) {
    CMVView* view = ActiveModuleView;
    if (!view) return;
    if (save)
        view->m_strSlotText = m_wndEdit->text();
    else
        m_wndEdit->setText(view->m_strSlotText);
}

void CApptTextDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_initialized) return;
    m_initialized = true;
    m_wndEdit->setFocus();
}

void CApptTextDlg::accept() {
    DoDataExchange(true);
    QDialog::accept();
}

void CApptTextDlg::reject() {
    if (CMVView* view = ActiveModuleView) view->m_strSlotText.clear();
    QDialog::reject();
}
