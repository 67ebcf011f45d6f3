#include "platform/ui/accessiblecombobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {

QAccessibleInterface* comboBoxFactory(const QString& className, QObject* object)
{
    auto* comboBox = qobject_cast<QComboBox*>(object);
    // Asked for the object's own class first; a subclass that brings an
    // interface of its own is asked for it before.
    if (comboBox && className == QLatin1String(object->metaObject()->className()))
        return new AccessibleComboBox(comboBox);
    return nullptr;
}

}  // namespace

AccessibleComboBox::AccessibleComboBox(QComboBox* comboBox) : QAccessibleWidget(comboBox, QAccessible::ComboBox)
{
}

void AccessibleComboBox::install()
{
    // The toolkit keeps one of each factory, however often it is given.
    QAccessible::installFactory(comboBoxFactory);
}

QComboBox* AccessibleComboBox::comboBox() const { return static_cast<QComboBox*>(widget()); }

QString AccessibleComboBox::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        // Without a name of its own a box goes by what it shows, as the
        // toolkit's does.
        if (!comboBox()->accessibleName().isEmpty())
            return comboBox()->accessibleName();
        [[fallthrough]];
    case QAccessible::Value:
        return comboBox()->isEditable() && comboBox()->lineEdit() ? comboBox()->lineEdit()->text()
                                                                   : comboBox()->currentText();
    default:
        return QAccessibleWidget::text(type);
    }
}

QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = comboBox()->view() && comboBox()->view()->isVisible();
    s.editable = comboBox()->isEditable();
    return s;
}

QList<QWidget*> AccessibleComboBox::parts() const
{
    QList<QWidget*> list;
    if (QAbstractItemView* view = comboBox()->view())
        list << view;
    if (QLineEdit* edit = comboBox()->isEditable() ? comboBox()->lineEdit() : nullptr)
        list << edit;
    return list;
}

int AccessibleComboBox::childCount() const { return int(parts().size()); }

QAccessibleInterface* AccessibleComboBox::child(int index) const
{
    const QList<QWidget*> list = parts();
    return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list[index]) : nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    return child ? int(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
}

QAccessibleInterface* AccessibleComboBox::childAt(int x, int y) const
{
    if (QLineEdit* edit = comboBox()->isEditable() ? comboBox()->lineEdit() : nullptr) {
        QAccessibleInterface* c = QAccessible::queryAccessibleInterface(edit);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

QStringList AccessibleComboBox::actionNames() const
{
    return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
}

void AccessibleComboBox::doAction(const QString& actionName)
{
    if (actionName != QAccessibleActionInterface::showMenuAction() &&
        actionName != QAccessibleActionInterface::pressAction())
        return;
    if (comboBox()->view() && comboBox()->view()->isVisible())
        comboBox()->hidePopup();
    else
        comboBox()->showPopup();
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString&) const { return {}; }
