/*
 * Runs a bound control's key presses, focus loss and text changes made by other means through one
 * sequence against its TFieldDataLink, with what differs per control supplied as Behaviour
 * callbacks. m_showing tells text the code sets itself (while a key is handled or a value is
 * shown) from changes made by other means, which changed() turns into an edit. Key and focus work
 * runs inside guarded.
 */
#include "dataset/fieldinput.h"

#include "dataset/fielddatalink.h"
#include "platform/ui/guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWidget>

#include <utility>

TFieldInput::TFieldInput(QWidget& control, TFieldDataLink& link, Behaviour behaviour)
    : m_control(control), m_link(link), m_behaviour(std::move(behaviour))
{
}

// With unboundIsPlain unset, the control counts as bound even when it has no field.
bool TFieldInput::bound() const { return !m_behaviour.unboundIsPlain || m_link.Field() != nullptr; }

bool TFieldInput::startEdit() { return m_behaviour.startEdit ? m_behaviour.startEdit() : m_link.Edit(); }

bool TFieldInput::keyPress(QKeyEvent* event)
{
    bool handled = false;
    guarded([&] {
        if (m_behaviour.ownKey && m_behaviour.ownKey(event))
            return;
        const auto handle = [&] {
            m_behaviour.handleKey(event);
            handled = true;
        };
        if (!bound()) {
            handle();
            return;
        }
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            m_link.Reset();
            if (m_behaviour.selectAll)
                m_behaviour.selectAll();
            event->accept();
            return;
        }
        // Without a textKeys callback, the default TextKeyOptions decide whether Enter and Tab
        // count as typing.
        const TextKeyOptions keys = m_behaviour.textKeys ? m_behaviour.textKeys() : TextKeyOptions{};
        if (!keyChangesText(*event, keys)) {
            handle();
            return;
        }
        // With passesRefusedKey set, a refused key goes on to the text check and the control's own
        // handling instead of being dropped.
        if (!startEdit() && !m_behaviour.passesRefusedKey) {
            event->accept();  // nothing to change: the key is dropped
            return;
        }
        if (!m_behaviour.text) {
            handle();
            return;
        }
        const QString before = m_behaviour.text();
        {
            // The control's change notification is this key's, marked below.
            const QScopedValueRollback keying(m_showing, true);
            handle();
        }
        // Comparing the text before and after means a key that leaves the text alone, such as an
        // arrow, does not mark the control modified.
        if (m_behaviour.text() != before)
            m_link.Modified();
    });
    return handled;
}

void TFieldInput::focusOut(QFocusEvent* event)
{
    if (m_behaviour.popupIsNoLeaving && event->reason() == Qt::PopupFocusReason)
        return;
    guarded([&] {
        try {
            m_link.UpdateRecord();
        } catch (...) {
            if (m_behaviour.keepsFocusOnRefusal) {
                if (m_behaviour.selectAll)
                    m_behaviour.selectAll();
                m_control.setFocus(Qt::OtherFocusReason);
            }
            // The exception is rethrown after the selection and focus are restored, so it still
            // leaves the lambda.
            throw;
        }
    });
}

void TFieldInput::changed()
{
    // Text set while showing, or a change made after the control is already marked, needs nothing
    // more.
    if (m_showing || m_link.IsModified())
        return;
    if (m_link.Editing()) {
        m_link.Modified();
        return;
    }
    const QString edited = m_behaviour.text();
    if (!startEdit()) {
        // The record takes no change: the field's value comes back.
        m_link.Reset();
        return;
    }
    // Starting the edit may show the row again (an insert on an empty
    // table): keep what was pasted or dropped.
    if (m_behaviour.text() != edited)
        show([&] { m_behaviour.setText(edited); });
    m_link.Modified();
}

void TFieldInput::show(const std::function<void()>& showValue)
{
    const QScopedValueRollback showing(m_showing, true);
    showValue();
}
