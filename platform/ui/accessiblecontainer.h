#pragma once
// What a screen reader finds inside a window: its controls, not the
// pictures and frames that only decorate it. A widget marked as decoration
// (the dynamic property "decoration", set in a layout file as
// <property name="decoration" stdset="0"><bool>true</bool></property>) is
// left out of the children its parent lists; this interface stands for the
// plain containers (widgets, frames, panels) that hold such widgets.

#include <QAccessibleWidget>

class AccessibleContainer : public QAccessibleWidget {
public:
    explicit AccessibleContainer(QWidget* widget);

    // Makes the toolkit give plain containers this interface; calling it again does nothing more.
    static void install();

    static bool isDecoration(const QObject* object);
    static void markDecoration(QWidget* widget);

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    // The children a reader meets, in the order the toolkit lists them.
    QList<QWidget*> children() const;
};
