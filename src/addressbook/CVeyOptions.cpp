/*
 * Hosts the three option pages in tabs and decides when each is filled and when its changes are
 * announced. Pages are created empty; showEvent and tab changes both lead to activate, which
 * initialises a page once. The list pages write to the database by themselves and call
 * SetModified, which enables Apply. ApplyPages makes them broadcast, and the destructor does the
 * same for pages that still have something unannounced.
 */
#include "addressbook/CVeyOptions.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "addressbook/CPPInetFav.h"
#include "addressbook/CPPLookupPage.h"
#include "platform/gui/CommandRouter.h"
#include "ui/ViewHelpers.h"

CVeyOptions::CVeyOptions(const QString& caption, QWidget* parent, int startPage) : QDialog(parent) {
    setObjectName(QStringLiteral("CVeyOptions"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setAccessibleName(tr("Pages"));
    // The order in which the tabs are added fixes the page numbers 0, 1 and 2 that activate and
    // startPage use.
    m_region = new CPPRegion(this);
    m_country = new CPPCountry(this);
    m_inetFav = new CPPInetFav(this);
    m_tabs->addTab(m_region, tr("States"));
    m_tabs->addTab(m_country, tr("Countries"));
    m_tabs->addTab(m_inetFav, tr("Internet Favourites"));
    m_region->setAccessibleName(tr("States"));
    m_country->setAccessibleName(tr("Countries"));
    m_inetFav->setAccessibleName(tr("Internet Favourites"));

    m_buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    OkButton()->setObjectName(QStringLiteral("1"));
    OkButton()->setAccessibleName(tr("OK"));
    CancelButton()->setObjectName(QStringLiteral("2"));
    CancelButton()->setAccessibleName(tr("Cancel"));
    ApplyButton()->setObjectName(QStringLiteral("12321"));
    ApplyButton()->setAccessibleName(tr("Apply"));
    ApplyButton()->setEnabled(false);
    // The pages apply before accept, so the address book is told while the sheet is still open.
    connect(OkButton(), &QPushButton::clicked, this, mv::ui::guarded([this](bool) {
                ApplyPages();
                accept();
            }));
    connect(ApplyButton(), &QPushButton::clicked, this,
            mv::ui::guarded([this](bool) { ApplyPages(); }));
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
    {
        const QSignalBlocker block(m_tabs);
        // An out-of-range start page is brought to the nearest tab: with three tabs, 7 becomes 2
        // and -1 becomes 0. Nothing is loaded yet, since showEvent activates the chosen page.
        m_tabs->setCurrentIndex(qBound(0, startPage, m_tabs->count() - 1));
    }
    connect(m_tabs, &QTabWidget::currentChanged, this,
            mv::ui::guarded([this](int page) { activate(page); }));
}

// The pages can still be used here, because Qt deletes child widgets after this body has run.
// Following OK there is nothing pending, as OnApply cleared the flags.
CVeyOptions::~CVeyOptions() {
    // Cancel, the close box and Escape undo nothing that the pages wrote.
    mv::gui::runGuarded([this] { tellPending(); });
}

QPushButton* CVeyOptions::OkButton() const { return m_buttons->button(QDialogButtonBox::Ok); }
QPushButton* CVeyOptions::CancelButton() const {
    return m_buttons->button(QDialogButtonBox::Cancel);
}
QPushButton* CVeyOptions::ApplyButton() const { return m_buttons->button(QDialogButtonBox::Apply); }

// Loading follows from the tab widget's currentChanged signal, so choosing the page that is
// already current does nothing here.
void CVeyOptions::SetActivePage(int page) { m_tabs->setCurrentIndex(page); }

void CVeyOptions::SetModified() { ApplyButton()->setEnabled(true); }

void CVeyOptions::ApplyPages() {
    // Every page shown so far broadcasts, with or without changes, while tellPending picks only
    // those with unapplied ones. The favourites page takes no part, as it writes nothing. The
    // casts give the list one element type.
    for (CPPLookupPage* p :
         {static_cast<CPPLookupPage*>(m_region), static_cast<CPPLookupPage*>(m_country)})
        if (p->Initialised()) p->OnApply();
    ApplyButton()->setEnabled(false);
}

void CVeyOptions::tellPending() {
    for (CPPLookupPage* p :
         {static_cast<CPPLookupPage*>(m_region), static_cast<CPPLookupPage*>(m_country)})
        if (p->HasUnappliedChanges()) p->OnApply();
}

// The start page is loaded here because its selection was made before the signal was connected.
// Showing the sheet again loads nothing twice.
void CVeyOptions::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    activate(m_tabs->currentIndex());
}

void CVeyOptions::activate(int page) {
    switch (page) {
        case 0:
            if (!m_region->Initialised()) m_region->OnInitDialog();
            break;
        case 1:
            if (!m_country->Initialised()) m_country->OnInitDialog();
            break;
        case 2:
            if (!m_inetFav->Initialised()) m_inetFav->OnInitDialog();
            break;
        default:
            break;
    }
}
