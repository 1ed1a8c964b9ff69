#pragma once

// The wait cursor over every window of the application while it lives, so that a blocking
// request shows that the program waits.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();

    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The ordinary cursor while it lives, for a box shown while a WaitCursor lives: the box waits
// for the user, not for the server.
class WaitCursorPause
{
public:
    WaitCursorPause();
    ~WaitCursorPause();

    WaitCursorPause(const WaitCursorPause &) = delete;
    WaitCursorPause &operator=(const WaitCursorPause &) = delete;

private:
    bool m_paused = false;
};
