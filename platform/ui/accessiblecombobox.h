#pragma once
// A combo box as a screen reader meets it: named by its accessible name (its
// hint or the label before it), its current text as its value. On this
// platform the toolkit's own interface names a combo box by its current
// text, so that the memorization window's size box was announced as "12";
// this one keeps the toolkit's value, children (the drop-down list and the
// edit of an editable box) and actions, and gives the name.

#include <QAccessibleWidget>

class QComboBox;

class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* comboBox);

    // Makes the toolkit give every combo box this interface; calling it again does nothing more.
    static void install();

    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QComboBox* comboBox() const;
    // The drop-down list, then the edit of an editable box.
    QList<QWidget*> parts() const;
};
