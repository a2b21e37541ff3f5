#include "app/CDataCentral.h"

#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include "app/CPIMApp.h"
#include "data/CCounterSet.h"
#include "data/CurrentIds.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/ResourceBundle.h"
#include "ui/AppState.h"
#include "ui/WaitCursor.h"

using namespace mv::gui;

const std::array<CDataCentral::Button, 8> CDataCentral::Buttons{{
    {1319, 368, 33086},  // things to do
    {1320, 364, 32795},  // appointments
    {1321, 363, 33000},  // address book
    {1322, 365, 33062},  // communications of the current entry
    {1323, 366, 33012},  // help document
    {1324, 367, 32794},  // notepad
    {1325, 369, 33071},  // diary
    {1326, 388, 33007},  // security settings
}};

namespace {

size_t IndexOf(int control) { return size_t(control - 1319); }

// The picture buttons' names, in control order, for screen readers and tool tips.
const char* const kButtonNames[8] = {
    "Things To Do",  "Appointments", "Address Book", "Communications",
    "Help Document", "Notepad",      "Diary",        "Security Settings",
};

}  // namespace

CDataCentral::CDataCentral() : CMVView(IDD) {
    for (const Button& b : Buttons) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::number(b.control));
        button->setFixedSize(ButtonWidth, ButtonHeight);
        const QString name = QString::fromLatin1(kButtonNames[IndexOf(b.control)]);
        button->setAccessibleName(name);
        button->setToolTip(name);
        const int control = b.control;
        connect(button, &QPushButton::clicked, this, [this, control] { OnButton(control); });
        m_buttons[IndexOf(b.control)] = button;
    }
}

CDataCentral::~CDataCentral() {
    if (m_counters && m_counters->IsOpen()) m_counters->Close();
    delete m_counters;
    if (theApp && theApp->ViewTable[0] == this) theApp->ViewTable[0] = nullptr;
}

int CDataCentral::CommandOf(int control) {
    if (control == 1322) return CurrentEntryID != 0 ? 33062 : 33000;
    for (const Button& b : Buttons)
        if (b.control == control) return b.command;
    return 0;
}

QPushButton* CDataCentral::ButtonOf(int control) const {
    return control >= 1319 && control <= 1326 ? m_buttons[IndexOf(control)] : nullptr;
}

void CDataCentral::OnButton(int control) {
    // Posted, so the frame switches module once this click has returned.
    if (CommandRouter* router = CommandRouter::instance()) router->post(CommandOf(control));
}

void CDataCentral::DoDataExchange(bool) {
    // The buttons are bound at construction; there are no values to move.
}

void CDataCentral::OnInitialUpdate() {
    // At start-up the frame is not shown yet and the work takes no time: no cursor is seen.
    mv::ui::WaitCursor wait(this);
    // The launcher never reads it; the connection is not even open yet.
    m_counters = new CCounterSet(CurrentDatabase);
    m_counters->m_bEmpty = true;

    m_background = ResourceBundle::bitmap(BackgroundBitmap);
    for (const Button& b : Buttons) {
        const QPixmap image = ResourceBundle::bitmap(b.bitmap);
        QPushButton* button = m_buttons[IndexOf(b.control)];
        button->setIcon(QIcon(image));
        button->setIconSize(image.size());
        button->show();
    }
    LayoutButtons(width(), height());
}

mv::db::RecordSet* CDataCentral::OnGetRecordset() { return m_counters; }

void CDataCentral::ApplyFont(int keep) { CMVView::ApplyFont(keep); }

bool CDataCentral::IsEmpty() {
    // Nothing ever sets the flag; the launcher has no records.
    return m_counters ? m_counters->m_bEmpty : true;
}

void CDataCentral::LayoutButtons(int clientW, int clientH) {
    const int w = std::max(clientW, 580);
    const int h = std::max(clientH, 480);
    const int d = (w - 556) / 3;
    const int e = (h - 168) / 8;
    const int right = 2 * d + ButtonWidth;
    const struct {
        int left, right;
    } rows[4] = {{1321, 1322}, {1320, 1324}, {1319, 1325}, {1326, 1323}};
    for (int r = 0; r < 4; ++r) {
        const int top = (4 + r) * e + r * ButtonHeight;
        m_buttons[IndexOf(rows[r].left)]->move(d, top);
        m_buttons[IndexOf(rows[r].right)]->move(right, top);
    }
}

void CDataCentral::resizeEvent(QResizeEvent* e) {
    CMVView::resizeEvent(e);
    // Smaller than 580 by 480: the frame's scroll area scrolls, from the top-left corner.
    ScrollFromTopLeft(580, 480);
    LayoutButtons(e->size().width(), e->size().height());
}

void CDataCentral::showEvent(QShowEvent* e) {
    m_blackOut = false;
    CMVView::showEvent(e);
}

void CDataCentral::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_blackOut) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    if (ModuleId != mv::data::Module::Launcher || m_background.isNull()) return;
    // The picture's top-left 800 by 600 pixels, stretched over the whole view.
    p.drawPixmap(rect(), m_background, QRect(0, 0, 800, 600));
}

bool CDataCentral::HideControls() {
    m_blackOut = true;
    repaint();
    return true;
}
