/*
 * Builds the about box in two steps: the constructor makes the labels and the OK button, and
 * OnInitDialog later fills in the user's name and company, so both labels stay empty until it is
 * called. The OK button and accept() both lead to OnOK, which hides the box and hands it to the
 * application.
 */
#include "app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CPIMApp.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("About Morvane"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QStringLiteral("Morvane, a personal information manager"), this);
    product->setObjectName(QStringLiteral("product"));
    auto* licensed = new QLabel(QStringLiteral("This copy is licensed to:"), this);
    licensed->setObjectName(QStringLiteral("licensed"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("1232"));
    m_name->setAccessibleName(QStringLiteral("User name"));
    m_company = new QLabel(this);
    m_company->setObjectName(QStringLiteral("1233"));
    m_company->setAccessibleName(QStringLiteral("Company"));
    // Plain text, so a user name such as "<b>A</b>" is shown as typed and not taken for markup.
    for (QLabel* l : {product, licensed, m_name, m_company}) {
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    layout->addWidget(buttons);
}

void CAboutDlg::OnInitDialog() {
    m_name->setText(UserName);
    m_company->setText(UserCompany);
    m_ok->setFocus();
}

// Without an application object the box is only hidden.
void CAboutDlg::OnOK() {
    hide();
    if (theApp) theApp->CloseAbout(this);
}
