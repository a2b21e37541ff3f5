#pragma once

class QWidget;

namespace mv::ui {

// The wait cursor for the lifetime of a scope, or until release(). Being a guard, it also
// goes when what runs under it throws (a database error while a module opens).
class WaitCursor {
public:
    WaitCursor();
    // The wait cursor over a view's window, only while that window is on screen: before its
    // first show there is nothing for it to appear over, and the first wait cursor costs a
    // read of the cursor theme.
    explicit WaitCursor(const QWidget* view);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Restores the cursor now; the guard then does nothing more.
    void release();

private:
    bool m_on = true;
};

}  // namespace mv::ui
