#pragma once
// What a screen reader meets in a window, through the toolkit's
// accessibility interfaces (the tree the desktop's accessibility bus shows):
// the controls a person reaches (buttons, fields, lists, tables, menu items,
// pictures, anything that takes the keyboard's focus) that it could not
// name, and the decorations it should never have been shown. A test expects
// none of either.
#include "platform/ui/accessiblecontainer.h"

#include <QAccessible>
#include <QAction>
#include <QStringList>
#include <QWidget>

namespace accessible_names_detail {

inline bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::HotkeyField:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::Graphic:
    case QAccessible::ColumnHeader:
        return true;
    default:
        return false;
    }
}

// What only holds, places or shows others, or is named by its content.
inline bool isContainerOrContent(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Cell:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::RowHeader:
    case QAccessible::StaticText:
    case QAccessible::ScrollBar:
    case QAccessible::Separator:
    case QAccessible::MenuBar:
    case QAccessible::PopupMenu:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
    case QAccessible::PageTabList:
        return true;
    default:
        return false;
    }
}

// Hidden from the person: a widget not shown within the window, an action
// not shown in its menu. The window itself need not be on the screen.
inline bool hiddenWithin(const QAccessibleInterface* iface, const QWidget& root)
{
    const QObject* object = iface->object();
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget != &root && !widget->isVisibleTo(&root);
    if (const auto* action = qobject_cast<const QAction*>(object))
        return !action->isVisible();
    return false;
}

inline QString describe(const QAccessibleInterface* iface)
{
    const QObject* object = iface->object();
    if (object && !object->objectName().isEmpty())
        return object->objectName();
    if (object)
        return QString::fromLatin1(object->metaObject()->className());
    return QStringLiteral("role %1").arg(int(iface->role()), 0, 16);
}

inline void collect(QAccessibleInterface* iface, const QWidget& root, QStringList& found, int depth)
{
    // Deep enough for any window; a loop in the tree would otherwise hang.
    if (depth > 64)
        return;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || !child->isValid() || hiddenWithin(child, root))
            continue;
        if (AccessibleContainer::isDecoration(child->object()))
            found << QStringLiteral("decoration ") + describe(child);
        const QAccessible::Role role = child->role();
        const bool control = isControlRole(role) || (child->state().focusable && !isContainerOrContent(role));
        if (control && child->text(QAccessible::Name).trimmed().isEmpty())
            found << describe(child);
        collect(child, root, found, depth + 1);
    }
}

}  // namespace accessible_names_detail

inline QStringList unnamedControls(const QWidget& root)
{
    QStringList found;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&root)))
        accessible_names_detail::collect(iface, root, found, 0);
    return found;
}
