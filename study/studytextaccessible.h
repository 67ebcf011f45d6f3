#pragma once
// What a screen reader meets in a study text: the text as shown, but with
// each mark read as its spoken words, so that a hidden word is read as
// "oculta" and never as a row of underscores (nor as the word it hides).
// Offsets are those of the spoken text; the caret and selections are the
// control's, carried over.
//
// It stands for the widget that takes the focus in a StudyText (the view
// inside the rich edit), installed once as a factory of the toolkit's
// accessibility.

#include <QAccessibleWidget>

class QTextEdit;
class StudyText;

class StudyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    StudyTextAccessible(QTextEdit* view, StudyText* text);

    // Installs the factory; later calls do nothing.
    static void install();

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    StudyText* m_text;
};
