#pragma once

#include <QString>

class QWidget;

namespace mv::gui {

// The edit commands of the views act on the widget that has the focus, whatever kind of
// editor it is. Each returns false when the target is no editor or does not take the command
// (read-only for cut, paste and undo).
class Clipboard {
public:
    // target null: the application's focus widget.
    static bool cut(QWidget* target = nullptr);
    static bool copy(QWidget* target = nullptr);
    static bool paste(QWidget* target = nullptr);
    static bool undo(QWidget* target = nullptr);

    // Puts text on the clipboard as plain text only; false when the clipboard did not take it.
    static bool setText(const QString& text);
};

}  // namespace mv::gui
