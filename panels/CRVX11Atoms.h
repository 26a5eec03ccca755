#pragma once

/**
    The framework's X11 windows look up the window manager's atoms (WM_PROTOCOLS, WM_STATE,
    _NET_WM_WINDOW_TYPE and a few more) only if they already exist, and then use them anyway: on
    an X server where no window manager or toolkit has created them, the first window it makes
    sends a request with atom 0, and a host with Xlib's default error handler dies of it.
*/
class CRVX11Atoms
{
public:
    /** Creates those atoms on the framework's display and has the framework read them again.
        Call on the message thread before the first window appears. Returns whether the
        framework has a display at all; on other systems, true. */
    static bool ensureCreated();
};
