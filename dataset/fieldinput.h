#pragma once
// How a control bound to a field takes the keyboard and the focus: one
// sequence for the data-bound edit, memo and rich edit, so that a key means
// the same to the record whichever of them has the focus.
//  1. The control's own keys come first (OnKeyDown, the rich edit's F2):
//     a key the control dealt with goes no further.
//  2. Escape without modifiers shows the field's value again, dropping the
//     typing; the record stays in its state.
//  3. A key that changes the text (keyChangesText, with what the control
//     takes of Enter and Tab) first puts the record into edit state; a key
//     the record refuses is dropped.
//  4. The control handles the key.
//  5. A change the key made marks the control modified, so that only its
//     typing is written back.
// Leaving the control writes its change into the field; when the record
// refuses the value, the control takes the focus back and the error shows.
// A change that comes by another way (the context menu's paste, a drop)
// starts the edit as a key would, and is kept (changed(), for a control
// that compares its text).
//
// What really differs between the controls is a field of Behaviour, with
// the reason beside it.

#include "platform/ui/textkeys.h"

#include <QKeyEvent>
#include <QString>

#include <functional>

class QFocusEvent;
class QWidget;
class TFieldDataLink;

class TFieldInput {
public:
    struct Behaviour {
        // The control's own handling of a key: its base class.
        std::function<void(QKeyEvent*)> handleKey = nullptr;
        // Keys the control answers before the sequence; true when it dealt
        // with the key. Empty: none.
        std::function<bool(QKeyEvent*)> ownKey = nullptr;
        // What of Enter and Tab types in the control, asked at each key (a
        // memo's Tab moves the focus or types, as the control is set).
        std::function<TextKeyOptions()> textKeys = nullptr;
        // The control's text, to see whether a key changed it. Empty for a
        // control that marks its changes itself from its content's change
        // notifications: the rich edit's content is a formatted document,
        // which comparing at every key would cost a long text's length.
        std::function<QString()> text = nullptr;
        // Puts the text back when a change by another way started the edit
        // and the edit showed the row again (an insert on an empty table).
        std::function<void(const QString&)> setText = nullptr;
        // Starts the edit before a key that changes the text; false when
        // the record refuses. Empty: the link's Edit.
        std::function<bool()> startEdit = nullptr;
        // The key the record refuses goes on to the control. The rich edit
        // is read-only until the record is in edit state, so the key
        // changes nothing there and passes on as a read-only control's keys
        // do; the edit and the memo are writable and must drop it.
        bool passesRefusedKey = false;
        // Selects the whole value after Escape and after a value the record
        // refused on leaving, so that typing replaces it: a single line is
        // retyped whole. Empty for a memo and a rich edit, which keep the
        // caret where it was in a long text.
        std::function<void()> selectAll = nullptr;
        // When the record refuses the value on leaving, the control takes
        // the focus back. The memo lets the focus go, as it always has; the
        // error still shows and the typing stays in the memo.
        bool keepsFocusOnRefusal = true;
        // A popup (the context menu) taking the focus is no leaving: the
        // rich edit writes its whole document as RTF on leaving, and its
        // menu's commands act on the text right after.
        bool popupIsNoLeaving = false;
        // Without a field the control is its plain base, keys and all: a
        // rich edit stands in for an unbound one where no field is set (the
        // editor window's). An unbound edit or memo shows nothing and takes
        // no typing.
        bool unboundIsPlain = false;
    };

    TFieldInput(QWidget& control, TFieldDataLink& link, Behaviour behaviour);

    // The control's OnKeyDown handler as its own keys: it sees every key
    // first, and a key it accepts goes no further.
    template <class Control>
    static std::function<bool(QKeyEvent*)> keyDownHandler(Control* control)
    {
        return [control](QKeyEvent* key) {
            if (!control->OnKeyDown)
                return false;
            key->ignore();
            control->OnKeyDown(control, key);
            return key->isAccepted();
        };
    }

    // The key press, through the whole sequence, errors shown. True when
    // the key reached the control's own handling.
    bool keyPress(QKeyEvent* event);
    // The focus leaving: writes the change into the field. The caller then
    // passes the event to its base class.
    void focusOut(QFocusEvent* event);
    // The text changed by another way than a key (the context menu, a
    // drop), for a control that compares its text.
    void changed();

    // Shows a value in the control without taking it for the user's change.
    void show(const std::function<void()>& showValue);
    bool showing() const { return m_showing; }

private:
    bool bound() const;
    bool startEdit();

    QWidget& m_control;
    TFieldDataLink& m_link;
    Behaviour m_behaviour;
    bool m_showing = false;  // the control's text is being set from the field
};
