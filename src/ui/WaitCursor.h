#pragma once

namespace mv::ui {

// The wait cursor for the lifetime of a scope, or until release(). Being a guard, it also
// goes when what runs under it throws (a database error while a module opens).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Restores the cursor now; the guard then does nothing more.
    void release();

private:
    bool m_on = true;
};

}  // namespace mv::ui
