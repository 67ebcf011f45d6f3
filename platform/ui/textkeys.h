#pragma once
// What a key press does to the text of an edit that has the focus: the one
// answer the program's edits, memos and rich edits go by, and by which the
// application keeps stray chords out of every other control that takes text.
//
//  - A key types its text only when neither Ctrl, Alt nor Meta is held. A
//    chord of those that no shortcut took is a slip of the fingers (Alt+D
//    pressed for a menu of another window, Alt+S on a disabled button), and
//    types nothing anywhere.
//  - AltGr is no such chord. On X11 it arrives as a modifier of its own (the
//    group switch, ISO_Level3_Shift) and its characters type, as do those of
//    a Brazilian or Portuguese keyboard's third level (AltGr+Q gives "/").
//  - Deleting (Backspace, Delete and their word and line forms), pasting and
//    cutting change a text; Enter and Tab only in a control that takes them.

class QKeyEvent;
class QObject;

struct TextKeyOptions {
    bool returns = false;  // Enter breaks the line
    bool tabs = false;     // Tab types a tab
};

// The key types the characters of its text.
bool keyTypesText(const QKeyEvent& key);

// The key pastes from the clipboard (Ctrl+V, Shift+Insert) or cuts to it.
bool isPasteKey(const QKeyEvent& key);
bool isCutKey(const QKeyEvent& key);

// The key changes the text of a writable control that takes what `options`
// say: types, deletes, pastes, cuts, breaks a line or types a tab.
bool keyChangesText(const QKeyEvent& key, TextKeyOptions options = {});

// A chord of Ctrl, Alt or Meta carrying a character that a Qt edit would
// type: it reached the control because no shortcut wanted it. Ctrl alone,
// or with Shift, is not one: Qt's edits type nothing for it and answer the
// standard keys (Ctrl+V, Ctrl+X, Ctrl+Z...) themselves, whatever text the
// platform gives them.
bool isStrayChord(const QKeyEvent& key);

// The widget takes typed text: a line edit (password boxes included), a
// text or plain text edit, a spin box or a combo box.
bool takesTypedText(const QObject* widget);
