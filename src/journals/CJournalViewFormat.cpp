/*
 * Connects the format commands to the journal body and applies formatting to it.
 * InstallFormatCommands turns a command id into a broadcast code for OnBroadcast, and formatBody
 * takes such codes and changes the selection in m_wndBody. The check marks are read back from the
 * body itself, so no separate toggle state has to be kept in step.
 */
#include <optional>
#include <utility>

#include "journals/CJournalView.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/Dialogs.h"
#include "ui/AppState.h"
#include "ui/CRichText.h"
#include "ui/ColorScheme.h"

// Formatting the body: the format commands and the format broadcasts.

namespace gui = mv::gui;

void CJournalView::InstallFormatCommands() {
    // Format commands: the view's own broadcasts, before the frame's forwarding.
    const std::pair<int, int> formats[] = {
        {33099, Broadcast::Bold},      {33100, Broadcast::Italic},
        {33101, Broadcast::Underline}, {33102, Broadcast::StrikeOut},
        {33109, Broadcast::AlignLeft}, {33110, Broadcast::AlignRight},
        {33111, Broadcast::Center},    {33112, Broadcast::Bullet},
        {33108, Broadcast::TextColor}};
    // The code is copied into each handler, since the table it comes from is gone once this method
    // returns.
    for (const auto& [command, code] : formats)
        on(command, [this, code = code] { OnBroadcast(code); });
    // The toggles show the state of the whole selection (or of the text at the cursor).
    checkWhen({33099, 33100, 33101, 33102, 33109, 33110, 33111, 33112}, [this](int command) {
        // Only -1 counts as fully set; an empty value reads as 0 and leaves the command unchecked.
        const auto all = [](const QVariant& v) { return v.value<qint16>() == -1; };
        const CRichText* b = m_wndBody;
        switch (command) {
            case 33099:
                return all(b->GetSelBold());
            case 33100:
                return all(b->GetSelItalic());
            case 33101:
                return all(b->GetSelUnderline());
            case 33102:
                return all(b->GetSelStrikeThrough());
            case 33112:
                return all(b->GetSelBullet());
            default:  // 33109 left 0, 33110 right 1, 33111 centre 2
                // The three alignment ids are consecutive, so the offset is the alignment: 33111 -
                // 33109 = 2, centre.
                return b->GetSelAlignment().value<qint16>() == command - 33109;
        }
    });
    // Moving the cursor changes the checks without any command being run, so the body's signals
    // ask for the update. Without a router there is nothing to refresh.
    const auto showChecks = [] {
        if (gui::CommandRouter* r = gui::CommandRouter::instance()) r->updateChecks();
    };
    connect(m_wndBody, &QTextEdit::cursorPositionChanged, this, showChecks);
    connect(m_wndBody, &QTextEdit::selectionChanged, this, showChecks);
    connect(m_wndBody, &QTextEdit::currentCharFormatChanged, this, showChecks);
}

void CJournalView::formatBody(int code) {
    // The getters report -1 for set, while the setters are given 1. Any value but -1 turns the
    // format on, so a selection that is only partly bold becomes bold throughout.
    const auto toggled = [](const QVariant& v) {
        return QVariant::fromValue<qint16>(v.value<qint16>() == -1 ? 0 : 1);
    };
    CRichText* b = m_wndBody;
    switch (code) {
        case Broadcast::Bold:
            b->SetSelBold(toggled(b->GetSelBold()));
            break;
        case Broadcast::Italic:
            b->SetSelItalic(toggled(b->GetSelItalic()));
            break;
        case Broadcast::Underline:
            b->SetSelUnderline(toggled(b->GetSelUnderline()));
            break;
        case Broadcast::StrikeOut:
            b->SetSelStrikeThrough(toggled(b->GetSelStrikeThrough()));
            break;
        case Broadcast::AlignLeft:
        case Broadcast::AlignRight:
        case Broadcast::Center: {
            // Relies on the codes for left, right and centre being consecutive in that order,
            // giving 0, 1 and 2.
            const qint16 want = qint16(code - Broadcast::AlignLeft);
            // Leaving here skips OnRichTextChange, so choosing the present alignment does not
            // count as an edit; a cancelled colour dialog leaves the same way.
            if (b->GetSelAlignment().value<qint16>() == want) return;
            b->SetSelAlignment(QVariant::fromValue<qint16>(want));
            break;
        }
        case Broadcast::Bullet:
            b->SetBulletIndent(20.0f);
            b->SetSelBullet(toggled(b->GetSelBullet()));
            break;
        case Broadcast::TextColor: {
            const std::optional<QColor> c =
                gui::Dialogs::current().chooseColor(QColor(0, 0, 0), nullptr);
            if (!c) return;
            b->SetSelColor(QVariant::fromValue<qint32>(qint32(FromQColor(*c))));
            break;
        }
        case Broadcast::FontNameSize:
            b->SetSelFontName(FontBarFace);
            b->SetSelFontSize(FontBarSize);
            break;
        default:
            return;
    }
    // Formatting set by code raises no change event of the body, yet it changes the record.
    OnRichTextChange();
}
