/*
 * Builds a form of labels, edit boxes and buttons, and turns what is typed there into a changed or
 * an added row of the Security table. Both commands run the same chain: CheckCurrentSettings
 * copies the boxes into Pairs, CheckNewSettings compares the two new pairs, and WriteRow stores
 * the result; the first step that fails ends the chain. The later steps read Pairs and not the
 * boxes, so they depend on the first having run. The record sets are opened in the first update
 * and belong to the view until its destructor.
 */
#include "app/CSecurityView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <cstdlib>

#include "app/CUserLogin.h"
#include "app/Credentials.h"
#include "data/CCounterSet.h"
#include "data/CSecuritySet.h"
#include "platform/db/DbError.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/MessageService.h"
#include "ui/AppState.h"
#include "ui/WaitCursor.h"

using namespace mv::gui;

namespace {

constexpr unsigned kLoginChanged = 51487;
constexpr unsigned kUserAdded = 51488;
constexpr unsigned kCurrentWrong = 51489;
constexpr unsigned kConfirmDiffers = 51490;

const char* const kTitles[3] = {"Current Settings", "New Settings", "Confirm New Settings"};

// Leaves the form by posting the launcher command to the router; without a router nothing happens.
void PostLauncher() {
    if (CommandRouter* router = CommandRouter::instance()) router->post(CSecurityView::ID_LAUNCHER);
}

}  // namespace

CSecurityView::CSecurityView() : CMVView(IDD) {
    on(ID_ADD_NEW, [this] { OnAddNew(); });
    on(ID_UPDATE_LOGIN, [this] { OnUpdateLogin(); });
    on(ID_CANCEL_SETTINGS, [this] { OnCancelSettings(); });
}

CSecurityView::~CSecurityView() {
    for (mv::db::RecordSet* set : {static_cast<mv::db::RecordSet*>(m_security),
                                   static_cast<mv::db::RecordSet*>(m_counters)}) {
        if (set && set->IsOpen()) set->Close();
    }
    delete m_security;
    delete m_counters;
    // The controls are children and go with the view.
}

// Each set is stored in its member before Open, so the destructor still frees it when Open throws.
// If the counters fail to open, m_security stays null, which IsEmpty reports as empty and WriteRow
// refuses.
void CSecurityView::OpenRecordsets() {
    m_counters = new CCounterSet(CurrentDatabase);
    m_counters->Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Counters]"));
    m_security = new CSecuritySet(CurrentDatabase);
    m_security->Open(mv::db::RecordSet::dynaset, QStringLiteral("SELECT * FROM [Security]"));
    // Taken once, straight after opening, while the end-of-set test still means that there are no
    // rows; IsEmpty returns this stored value later.
    m_security->m_bEmpty = m_security->IsEOF();
}

void CSecurityView::OnInitialUpdate() {
    mv::ui::WaitCursor wait;
    EditMode = EditNone;
    try {
        OpenRecordsets();
    } catch (const mv::db::DbError& e) {
        // The form is built even so: the code below needs no record set, and WriteRow checks for
        // one before saving.
        MessageService::current().show(0, e.text(), MB_OK | MB_ICONSTOP);
    }

    const int W = width();
    const int h = (height() - 80) / 20;

    // Group k fills labels 3k to 3k+2 and edits 2k and 2k+1. For the new settings, k = 1, that is
    // labels 3 to 5 and edits 2 and 3, with the password box named 1003.
    for (int k = 0; k < 3; ++k) {
        QLabel* labels[3] = {new QLabel(QString::fromLatin1(kTitles[k]), this),
                             new QLabel(QStringLiteral("Login"), this),
                             new QLabel(QStringLiteral("Password"), this)};
        for (int i = 0; i < 3; ++i) {
            QLabel* l = labels[i];
            l->setObjectName(QStringLiteral("65535"));
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
            l->setAlignment(Qt::AlignCenter);
            l->setTextFormat(Qt::PlainText);
            l->show();
            m_labels[size_t(3 * k + i)] = l;
        }
        for (int i = 0; i < 2; ++i) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::number(IDC_FIRST_EDIT + 2 * k + i));
            e->setFrame(true);
            // Named by its group and its label ("New Settings: Password").
            e->setAccessibleName(
                QStringLiteral("%1: %2").arg(labels[0]->text(), labels[1 + i]->text()));
            if (i == 1) {
                e->setEchoMode(QLineEdit::Password);
                e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                       Qt::ImhSensitiveData);
            }
            e->show();
            m_edits[size_t(2 * k + i)] = e;
        }
    }
    const struct {
        const char* text;
        int command;
    } buttons[3] = {
        {"Add New", ID_ADD_NEW}, {"Update", ID_UPDATE_LOGIN}, {"Cancel", ID_CANCEL_SETTINGS}};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(buttons[i].text), this);
        b->setObjectName(QString::number(buttons[i].command));
        // Copied out because the click handler outlives the local table.
        const int command = buttons[i].command;
        connect(b, &QPushButton::clicked, this,
                [this, command] { runGuarded([this, command] { onCommand(command); }); });
        b->show();
        m_buttons[size_t(i)] = b;
    }
    Layout(W, h);

    ApplyColors();
    ApplyFont(0);
    m_edits[0]->setFocus(Qt::OtherFocusReason);
}

// Each group is a title row and two field rows, so groups start 3 * (h + g) apart. With h = 20 and
// g = 4 the titles are at y = 2, 74 and 146; the last password row is at 194 and the buttons
// follow at 194 + 20 + 8 = 222. The edit boxes start where a label column and one gap end.
void CSecurityView::Layout(int W, int h) {
    const int g = m_gap;
    const int L = W / 4;
    const int E = W / 2;
    m_rowHeight = h;
    m_labelWidth = L;
    m_editWidth = E;
    const int editX = 10 + L + g;
    int y = 0;
    for (int k = 0; k < 3; ++k) {
        y = 2 + 3 * k * (h + g);
        m_labels[size_t(3 * k)]->setGeometry(10, y, L + g + E, h);
        for (int row = 0; row < 2; ++row) {
            y += h + g;
            m_labels[size_t(3 * k + 1 + row)]->setGeometry(10, y, L, h);
            m_edits[size_t(2 * k + row)]->setGeometry(editX, y, E, h);
        }
    }
    y += h + 2 * g;
    m_y = y;
    for (int i = 0; i < 3; ++i) m_buttons[size_t(i)]->setGeometry(10 + i * (L + g), y, L, h);
}

void CSecurityView::resizeEvent(QResizeEvent* e) {
    CMVView::resizeEvent(e);
    OnSize(e->size().width(), e->size().height());
}

void CSecurityView::showEvent(QShowEvent* e) {
    CMVView::showEvent(e);
    // The first update ran before the view was the frame's pane, where the focus it set was
    // lost: the first field takes it when the view is first shown.
    if (!m_focusGiven && m_edits[0]) {
        m_focusGiven = true;
        m_edits[0]->setFocus(Qt::OtherFocusReason);
    }
}

void CSecurityView::OnSize(int cx, int cy) {
    // Nothing to place before the first update has made the controls.
    if (!m_buttons[0]) return;
    Q_UNUSED(cy);
    // A narrower client area is still laid out as 580 wide: cx = 400 gives labels of 145 and edit
    // boxes of 290.
    const int W = std::max(cx, 580);
    // Smaller than 580 by 480: the frame's scroll area scrolls the form from its top-left.
    ScrollFromTopLeft(580, 480);
    // Only the size counts, not the sign: a LineHeight of 16 or -16 gives rows of 20.
    Layout(W, std::abs(LineHeight) + 4);
}

void CSecurityView::DoDataExchange(bool) {
    // Only ever from the boxes into the pairs.
    for (int k = 0; k < 3; ++k) {
        if (!m_edits[size_t(2 * k)]) return;
        Pairs[size_t(k)].Login = m_edits[size_t(2 * k)]->text();
        Pairs[size_t(k)].Password = m_edits[size_t(2 * k + 1)]->text();
    }
}

mv::db::RecordSet* CSecurityView::OnGetRecordset() { return m_security; }

void CSecurityView::ApplyColors() {
    for (QLabel* l : m_labels)
        if (l) {
            PaintControl(l);
            l->update();
        }
    for (QLineEdit* e : m_edits)
        if (e) {
            PaintControl(e);
            e->update();
        }
}

// A database error from the base class is shown and not passed on; the controls then still take
// the view's font if there is one.
void CSecurityView::ApplyFont(int keep) {
    try {
        CMVView::ApplyFont(keep);
    } catch (const mv::db::DbError& e) {
        MessageService::current().show(0, e.text(), MB_OK | MB_ICONSTOP);
    }
    if (!HasViewFont()) return;
    for (QLabel* l : m_labels)
        if (l) l->setFont(ViewFont());
    for (QLineEdit* e : m_edits)
        if (e) e->setFont(ViewFont());
    for (QPushButton* b : m_buttons)
        if (b) b->setFont(ViewFont());
}

bool CSecurityView::HideControls() {
    for (QLabel* l : m_labels)
        if (l) l->hide();
    for (QLineEdit* e : m_edits)
        if (e) e->hide();
    for (QPushButton* b : m_buttons)
        if (b) b->hide();
    // Paints at once instead of waiting for the event loop, so the emptied form shows before the
    // caller goes on.
    repaint();
    return true;
}

bool CSecurityView::IsEmpty() { return m_security ? m_security->m_bEmpty : true; }

// Refreshes all three pairs, then tests the first against the login held in UserLogin, not against
// the table. An empty field fails without a message and leaves EditMode as the caller set it; a
// wrong pair is reported and resets it.
bool CSecurityView::CheckCurrentSettings() {
    DoDataExchange(true);
    const Settings& current = Pairs[0];
    if (current.Login.isEmpty() || current.Password.isEmpty()) return false;
    if (current.Login == UserLogin.GetLoginName() &&
        mv::app::VerifyCredential(current.Password, UserLogin.GetLoginPassword()))
        return true;
    MessageService::current().showId(kCurrentWrong, MB_OK | MB_ICONSTOP);
    EditMode = EditNone;
    return false;
}

bool CSecurityView::CheckNewSettings() {
    const Settings& fresh = Pairs[1];
    const Settings& confirm = Pairs[2];
    if (fresh.Login.isEmpty() || fresh.Password.isEmpty() || confirm.Login.isEmpty() ||
        confirm.Password.isEmpty()) {
        MessageService::current().showId(CUserLogin::kEmptyNameOrPassword, MB_OK | MB_ICONSTOP);
        return false;
    }
    // Compared exactly, so a difference in case or a trailing space counts as a mismatch.
    if (fresh.Login == confirm.Login && fresh.Password == confirm.Password) return true;
    MessageService::current().showId(kConfirmDiffers, MB_OK | MB_ICONSTOP);
    EditMode = EditNone;
    return false;
}

// Stores Pairs[1] as a new row or over the logged-in user's row, and returns true only once Update
// has succeeded. The caller must have checked the pairs before.
bool CSecurityView::WriteRow(bool adding) {
    if (!m_security || !m_security->IsOpen()) return false;
    CSecuritySet& set = *m_security;
    long id = 0;
    if (adding) {
        if (!m_counters || !m_counters->IsOpen()) return false;
        id = m_counters->GetNextId(CUserLogin::SecurityCounter, true);
        // The counters set has said why.
        if (id == CCounterSet::kNoId) return false;
    } else {
        // The search starts from the first row because an earlier save or search may have left the
        // set anywhere.
        set.MoveFirst();
        while (!set.IsEOF() && set.m_id != UserLogin.UserId()) set.MoveNext();
        // The row went away outside the program: there is nothing to change.
        if (set.IsEOF()) return false;
    }
    // Made before AddNew or Edit, so that a failure here leaves no half-begun change in the set.
    const QString credential = mv::app::MakeCredential(Pairs[1].Password);
    if (credential.isEmpty()) return false;
    try {
        if (adding) {
            set.AddNew();
            set.m_id = qint32(id);
        } else {
            set.Edit();
        }
        set.m_name = Pairs[1].Login;
        set.m_password = credential;
        set.Update();
    } catch (const mv::db::DbError& e) {
        // Drops the pending add or edit, so that the next attempt does not start on top of it.
        set.CancelUpdate();
        MessageService::current().show(0, e.text(), MB_OK);
        return false;
    }
    return true;
}

void CSecurityView::ClearPasswords() {
    // A password used once has no business staying on the screen.
    for (int k = 0; k < 3; ++k)
        if (QLineEdit* e = m_edits[size_t(2 * k + 1)]) e->clear();
}

// A failed check of the current pair leaves for the launcher, even when a field was just left
// empty. Failures after that keep the form open with its entries, so the user can correct them;
// the passwords are cleared only after a successful write.
void CSecurityView::OnAddNew() {
    EditMode = EditAdding;
    if (!CheckCurrentSettings()) {
        PostLauncher();
        return;
    }
    if (!CheckNewSettings()) return;
    if (!WriteRow(true)) return;
    ClearPasswords();
    MessageService::current().showId(kUserAdded, MB_OK | MB_ICONINFORMATION);
}

// Takes the same steps as OnAddNew, but WriteRow(false) looks for the row whose id is
// UserLogin.UserId() and needs no counter.
void CSecurityView::OnUpdateLogin() {
    EditMode = EditBrowsing;
    if (!CheckCurrentSettings()) {
        PostLauncher();
        return;
    }
    if (!CheckNewSettings()) return;
    if (!WriteRow(false)) return;
    ClearPasswords();
    MessageService::current().showId(kLoginChanged, MB_OK | MB_ICONINFORMATION);
}

void CSecurityView::OnCancelSettings() { PostLauncher(); }
