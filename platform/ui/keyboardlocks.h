#pragma once
// Whether Caps Lock and Num Lock are on. Qt does not tell; the window
// system does, where it is asked: under X11 through its keyboard extension.
// Elsewhere (Wayland, the offscreen platform of the tests) the state is not
// known and both read off.

struct KeyboardLocks {
    bool capsLock = false;
    bool numLock = false;

    static KeyboardLocks current();
};
