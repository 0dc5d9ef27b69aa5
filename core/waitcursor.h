#pragma once
// The wait cursor for the lifetime of the object, put back whatever happens. Shows nothing
// without a GUI, and leaves a wait cursor that shows already to whoever set it.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Puts the cursor back before the end of the scope (before a window that waits for the
    // user, say); the destructor then does nothing.
    void restore();

private:
    bool m_set = false;
};
