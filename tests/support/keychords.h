#pragma once
// Key chords a control that takes text meets: slips of the fingers that no
// shortcut took and that must type nothing, and a character typed with AltGr
// as X11 delivers it (the group switch; AltGr+Q is "/" on a Brazilian
// keyboard).
#include <QString>
#include <QTest>

struct KeyChord {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    const char* text;  // UTF-8, what the key carries
    bool types;
};

inline const KeyChord strayChords[] = {
    {"Alt+D", Qt::AltModifier, Qt::Key_D, "d", false},
    {"Alt+Shift+D", Qt::AltModifier | Qt::ShiftModifier, Qt::Key_D, "D", false},
    {"Ctrl+Alt+1", Qt::ControlModifier | Qt::AltModifier, Qt::Key_1, "1", false},
    {"Meta+D", Qt::MetaModifier, Qt::Key_D, "d", false},
};

inline const KeyChord altGrSlash{"AltGr+Q", Qt::GroupSwitchModifier, Qt::Key_Slash, "/", true};

// The chord pressed and let go on `widget`, the one with the focus.
inline void pressChord(QWidget* widget, const KeyChord& chord)
{
    QTest::sendKeyEvent(QTest::Click, widget, chord.key, QString::fromUtf8(chord.text), chord.modifiers);
}
