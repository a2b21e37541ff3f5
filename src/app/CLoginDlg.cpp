/*
 * Asks for a login name and password and lets CUserLogin judge them, keeping only the count of
 * failed attempts itself. OK, Enter and Esc in an edit box all run one attempt through OnOK. The
 * dialog closes on a good login, on the last allowed failure or on a real cancel, and the last two
 * also post the program's exit.
 */
#include "app/CLoginDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CUserLogin.h"
#include "platform/gui/ResourceBundle.h"

CLoginDlg::CLoginDlg(CUserLogin& login, QWidget* parent) : QDialog(parent), m_login(login) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(IDC_LOGIN));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QString::number(IDC_PASSWORD));
    m_name->setAccessibleName(QStringLiteral("Login"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    // What is typed here is a secret: no completion, no copying out.
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                    Qt::ImhSensitiveData);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    // Cancel does not become the default button when it gets the focus, so OK keeps that role.
    m_cancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Login:"), m_name);
    form->addRow(QStringLiteral("&Password:"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    OnInitDialog();
}

CLoginDlg::~CLoginDlg() = default;

// Called from the constructor; the flag makes a second call do nothing.
void CLoginDlg::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    m_name->setFocus(Qt::OtherFocusReason);
}

void CLoginDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!focusWidget()) m_name->setFocus(Qt::OtherFocusReason);
}

// An attempt refused as empty is not counted, which is why RefusedEmpty is asked before the
// counter goes up. With MaxFailures at 4, failures 1 to 3 leave the dialog open and the fourth
// reports, closes and posts the exit.
void CLoginDlg::OnOK() {
    if (m_login.Check(m_name->text(), m_password->text())) {
        done(QDialog::Accepted);
        return;
    }
    if (m_login.RefusedEmpty()) return;
    if (++m_failures < MaxFailures) return;
    m_login.ReportFailure(true);
    done(QDialog::Accepted);
    PostAppExit();
}

void CLoginDlg::OnCancel() {
    // Esc in an edit box is one more attempt, not a way out.
    if (focusWidget() != m_cancel) {
        OnOK();
        return;
    }
    // False marks a cancel; running out of attempts passes true.
    m_login.ReportFailure(false);
    done(QDialog::Rejected);
    PostAppExit();
}
