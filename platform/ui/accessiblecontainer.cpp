#include "platform/ui/accessiblecontainer.h"

#include "platform/ui/panel.h"

#include <QFrame>
#include <QMenu>
#include <QVariant>

namespace {

const char* const kDecoration = "decoration";

// Only the classes that the toolkit itself gives its generic interface:
// every other class keeps the toolkit's own, which knows its kind.
bool isPlainContainer(const QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           meta == &Panel::staticMetaObject;
}

QAccessibleInterface* containerFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()) ||
        !isPlainContainer(object))
        return nullptr;
    return new AccessibleContainer(static_cast<QWidget*>(object));
}

}  // namespace

AccessibleContainer::AccessibleContainer(QWidget* widget) : QAccessibleWidget(widget) {}

void AccessibleContainer::install()
{
    // The toolkit keeps one of each factory, however often it is given.
    QAccessible::installFactory(containerFactory);
}

bool AccessibleContainer::isDecoration(const QObject* object)
{
    return object && object->property(kDecoration).toBool();
}

void AccessibleContainer::markDecoration(QWidget* widget) { widget->setProperty(kDecoration, true); }

QList<QWidget*> AccessibleContainer::children() const
{
    // As the toolkit lists a widget's children, less the decorations.
    QList<QWidget*> list;
    for (QObject* o : widget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || qobject_cast<QMenu*>(w) || isDecoration(w) ||
            w->objectName() == QLatin1String("qt_rubberband"))
            continue;
        list << w;
    }
    return list;
}

int AccessibleContainer::childCount() const { return int(children().size()); }

QAccessibleInterface* AccessibleContainer::child(int index) const
{
    const QList<QWidget*> list = children();
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list[index]);
}

int AccessibleContainer::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
}

QAccessible::Role AccessibleContainer::role() const
{
    // A named panel groups its controls (the tool bar); an unnamed one only
    // places them, and readers pass over it.
    return widget()->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Grouping;
}

QAccessibleInterface* AccessibleContainer::childAt(int x, int y) const
{
    // The last child lies on top.
    const QList<QWidget*> list = children();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        QWidget* w = *it;
        QAccessibleInterface* c = QAccessible::queryAccessibleInterface(w);
        if (c && c->isValid() && !c->state().invisible && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}
