/*
 * Gives screen readers a view of a StudyText's inner QTextEdit whose text is the StudyText's
 * spoken text, not the text shown. A factory, installed once, makes an interface for any QTextEdit
 * whose parent widget is a StudyText. Every text-interface call then converts between spoken
 * offsets and the control's positions with spokenOffset and positionOfSpoken. The caret and the
 * single selection are read and set through the StudyText.
 */
#include "study/studytextaccessible.h"

#include "study/studytext.h"

#include <QTextEdit>

namespace {

// Returns null for any object that is not a QTextEdit inside a StudyText, so the toolkit makes its
// own interface for every other widget. The class name argument is ignored.
QAccessibleInterface* studyTextFactory(const QString&, QObject* object)
{
    auto* view = qobject_cast<QTextEdit*>(object);
    if (!view)
        return nullptr;
    auto* text = qobject_cast<StudyText*>(view->parentWidget());
    return text ? new StudyTextAccessible(view, text) : nullptr;
}

}  // namespace

StudyTextAccessible::StudyTextAccessible(QTextEdit* view, StudyText* text)
    : QAccessibleWidget(view, QAccessible::EditableText), m_text(text)
{
}

void StudyTextAccessible::install()
{
    // A function-local static runs its initializer only once, even with concurrent first calls, so
    // the factory is never installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(studyTextFactory);
        return true;
    }();
    (void)installed;
}

QAccessible::State StudyTextAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // Marked read-only although the role is EditableText: the study text is not typed into, only
    // moved through and selected.
    s.readOnly = true;
    s.multiLine = true;
    s.focusable = true;
    return s;
}

QString StudyTextAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: return m_text->accessibleName();
    case QAccessible::Description: return m_text->accessibleDescription();
    // Value is the spoken text, so a reader hears the same text that the offset calls below count
    // in.
    case QAccessible::Value: return m_text->spokenText();
    default: return QAccessibleWidget::text(t);
    }
}

void* StudyTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Without this cast a screen reader finds no text interface and can read only Name,
    // Description and Value.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void StudyTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only one selection exists, index 0. An empty selection reports 0..0 and counts as none.
    if (selectionIndex != 0 || m_text->selLength() == 0)
        return;
    *startOffset = m_text->spokenOffset(m_text->selStart());
    *endOffset = m_text->spokenOffset(m_text->selStart() + m_text->selLength());
}

int StudyTextAccessible::selectionCount() const { return m_text->selLength() > 0 ? 1 : 0; }

// Adding a selection replaces the one selection there is.
void StudyTextAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void StudyTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        m_text->setSelection(m_text->selStart(), 0);
}

void StudyTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int start = m_text->positionOfSpoken(startOffset);
    // Each end is converted on its own, because a mark's spoken words and its shown characters
    // differ in length. The length is the difference of the two converted positions.
    m_text->setSelection(start, m_text->positionOfSpoken(endOffset) - start);
}

int StudyTextAccessible::cursorPosition() const { return m_text->spokenOffset(m_text->selStart()); }

void StudyTextAccessible::setCursorPosition(int position)
{
    m_text->setSelection(m_text->positionOfSpoken(position), 0);
}

QString StudyTextAccessible::text(int startOffset, int endOffset) const
{
    const QString& spoken = m_text->spokenText();
    startOffset = std::clamp(startOffset, 0, int(spoken.size()));
    // An end of -1 means the end of the text. Otherwise the end is kept between the start and the
    // size, so text(5, 3) on a 10-character spoken text clamps the end to 5 and gives an empty
    // string.
    endOffset = endOffset < 0 ? int(spoken.size()) : std::clamp(endOffset, startOffset, int(spoken.size()));
    return spoken.mid(startOffset, endOffset - startOffset);
}

int StudyTextAccessible::characterCount() const { return int(m_text->spokenText().size()); }

QRect StudyTextAccessible::characterRect(int offset) const
{
    const QRect r = m_text->positionRect(m_text->positionOfSpoken(offset));
    // positionRect is in viewport coordinates; only the top-left corner is mapped to the screen,
    // and the size is kept.
    return QRect(m_text->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int StudyTextAccessible::offsetAtPoint(const QPoint& point) const
{
    const int position = m_text->positionAt(m_text->viewport()->mapFromGlobal(point));
    // A negative position (no character at the point) is passed on as -1.
    return position < 0 ? -1 : m_text->spokenOffset(position);
}

void StudyTextAccessible::scrollToSubstring(int startIndex, int)
{
    // Scrolling moves the caret to the substring's start and makes it visible; the end index is
    // ignored.
    m_text->setSelection(m_text->positionOfSpoken(startIndex), 0);
    m_text->ensureCaretVisible();
}

QString StudyTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}
