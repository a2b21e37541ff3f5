/*
 * Builds the modeless find dialog and reports to its owner through findReplace, which hands out a
 * pointer to the dialog's own m_record. Find Next sends the text and choices and leaves the dialog
 * open. The dialog ends once, either by reject(), which sends a last notification, or by
 * destroyWindow(), which sends none; both set m_terminated, after which the other calls do
 * nothing, and leave the deletion to the event loop.
 */
#include "platform/gui/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mv::gui {

FindDialog* FindDialog::create(const QString& findWhat, unsigned flags, QWidget* owner) {
    auto* dlg = new FindDialog(findWhat, flags, owner);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

FindDialog::FindDialog(const QString& findWhat, unsigned flags, QWidget* owner)
    : QDialog(owner), m_createFlags(flags) {
    setWindowTitle(tr("Find"));
    setModal(false);
    // Closing must not delete the dialog by itself: reject() and destroyWindow() do that with
    // deleteLater().
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* label = new QLabel(tr("Fi&nd what:"), this);
    m_text = new QLineEdit(findWhat, this);
    m_text->setObjectName("findWhat");
    label->setBuddy(m_text);
    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName("matchCase");
    m_matchCase->setChecked(flags & FR_MATCHCASE);
    m_matchCase->setVisible(!(flags & FR_HIDEMATCHCASE));

    auto* direction = new QGroupBox(tr("Direction"), this);
    m_up = new QRadioButton(tr("&Up"), direction);
    m_up->setObjectName("up");
    m_down = new QRadioButton(tr("&Down"), direction);
    m_down->setObjectName("down");
    (flags & FR_DOWN ? m_down : m_up)->setChecked(true);
    auto* dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(m_up);
    dirLayout->addWidget(m_down);

    m_findNext = new QPushButton(tr("&Find Next"), this);
    m_findNext->setObjectName("findNext");
    m_findNext->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName("cancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(m_findNext, 0, 3);
    grid->addWidget(m_matchCase, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2);
    grid->addWidget(m_cancel, 1, 3, Qt::AlignTop);

    // As the system dialog: nothing to search for, nothing to ask.
    m_findNext->setEnabled(!findWhat.isEmpty());
    connect(m_text, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_findNext->setEnabled(!t.isEmpty()); });
    connect(m_findNext, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(m_cancel, &QPushButton::clicked, this, &FindDialog::reject);

    // Filled here as well, so that record() is meaningful before the first Find Next.
    m_record.findWhat = findWhat;
    m_record.flags = flags;
    m_text->selectAll();
    m_text->setFocus();
}

unsigned FindDialog::choiceFlags() const {
    constexpr unsigned kChoices =
        FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE | FR_FINDNEXT | FR_DIALOGTERM;
    // The choice bits are taken from the controls and the others kept from creation. Created with
    // 0x8001 (hidden match case, down), then switched to Up with match case on: 0x8001 loses its
    // low bit, gains 0x4 and gives 0x8004; findNext() sends 0x800C.
    unsigned f = m_createFlags & ~kChoices;
    if (m_down->isChecked()) f |= FR_DOWN;
    if (m_matchCase->isChecked()) f |= FR_MATCHCASE;
    return f;
}

void FindDialog::findNext() {
    if (m_terminated || m_text->text().isEmpty()) return;
    // Read afresh each time, as the owner may have changed the record's text after the last
    // notification.
    m_record.findWhat = m_text->text();
    m_record.flags = choiceFlags() | FR_FINDNEXT;
    emit findReplace(&m_record);
}

void FindDialog::reject() {
    if (m_terminated) return;
    m_record.findWhat = m_text->text();
    m_record.flags = choiceFlags() | FR_DIALOGTERM;
    // Set before the signal goes out, so a handler that calls destroyWindow() or closes the dialog
    // again returns at once and no second notification follows.
    m_terminated = true;
    hide();
    emit findReplace(&m_record);
    // Deferred, because the call may come from a handler of one of the dialog's own buttons or
    // signals.
    deleteLater();
}

void FindDialog::destroyWindow() {
    if (m_terminated) return;
    m_terminated = true;
    // Cuts every receiver of findReplace, so the owner hears nothing more even while the object
    // waits for its deletion.
    disconnect(this, &FindDialog::findReplace, nullptr, nullptr);
    hide();
    deleteLater();
}

}  // namespace mv::gui
