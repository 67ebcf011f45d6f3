#include "platform/ui/textkeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// What Qt's edits would insert for the key's text: a printable character, a
// formatting character (a zero-width joiner), a character of a private use
// area, or a character outside the basic plane.
bool typeableText(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    return c.isPrint() || c.category() == QChar::Other_Format || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// Ctrl, Alt or Meta held. Alt beside the group switch is AltGr as some X
// servers report it, and counts for nothing.
bool commandHeld(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    return mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier) ||
           (mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::GroupSwitchModifier));
}

bool deletes(const QKeyEvent& key)
{
    if ((key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete) && !commandHeld(key))
        return true;
    // Ctrl+Backspace and the like, as the desktop's key bindings have them.
    return key.matches(QKeySequence::DeleteStartOfWord) || key.matches(QKeySequence::DeleteEndOfWord) ||
           key.matches(QKeySequence::DeleteEndOfLine) || key.matches(QKeySequence::DeleteCompleteLine);
}

}  // namespace

bool keyTypesText(const QKeyEvent& key) { return typeableText(key.text()) && !commandHeld(key); }

bool isPasteKey(const QKeyEvent& key)
{
    return key.matches(QKeySequence::Paste) ||
           (key.key() == Qt::Key_Insert && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

bool isCutKey(const QKeyEvent& key)
{
    return key.matches(QKeySequence::Cut) ||
           (key.key() == Qt::Key_Delete && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

bool keyChangesText(const QKeyEvent& key, TextKeyOptions options)
{
    if (isPasteKey(key) || isCutKey(key) || deletes(key))
        return true;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return options.returns && !commandHeld(key);
    case Qt::Key_Tab:
        return options.tabs && !commandHeld(key);
    default:
        break;
    }
    return keyTypesText(key);
}

bool isStrayChord(const QKeyEvent& key)
{
    if (!typeableText(key.text()) || !commandHeld(key))
        return false;
    // Qt's edits type nothing for Ctrl alone or with Shift: those keys are
    // the control's (Ctrl+V, Ctrl+Z...), whatever text comes with them.
    const Qt::KeyboardModifiers mods = key.modifiers();
    return mods != Qt::ControlModifier && mods != (Qt::ControlModifier | Qt::ShiftModifier);
}

bool takesTypedText(const QObject* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}
