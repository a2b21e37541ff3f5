#include <optional>
#include <utility>

#include "journals/CJournalView.h"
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
    for (const auto& [command, code] : formats)
        on(command, [this, code = code] { OnBroadcast(code); });
}

void CJournalView::formatBody(int code) {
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
            const qint16 want = qint16(code - Broadcast::AlignLeft);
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
