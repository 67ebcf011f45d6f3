#pragma once
// The controls of a window that a person reaches (buttons, fields, lists,
// anything that takes the keyboard's focus) and that a screen reader could
// not name: their object names, for a test to expect none.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

inline QStringList unnamedControls(const QWidget& root)
{
    QStringList unnamed;
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&root))
            continue;
        // What a control is made of is spoken as the control: a combo's
        // editor, a spin box's field, the widget a control hands its focus
        // to, a scroll area's viewport and bars.
        const QWidget* parent = w->parentWidget();
        if (parent && (qobject_cast<const QComboBox*>(parent) || parent->inherits("QAbstractSpinBox") ||
                       parent->focusProxy() == w))
            continue;
        if (const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent) : nullptr;
            area && area->viewport() == w)
            continue;
        if (qobject_cast<const QScrollBar*>(w))
            continue;
        const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
                             qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
                             (w->focusPolicy() & Qt::TabFocus) || w->focusProxy();
        if (control && w->accessibleName().isEmpty())
            unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return unnamed;
}
