#include "dataset/wwdbmemo.h"

#include "dataset/field.h"
#include "platform/ui/guard.h"
#include "platform/ui/textkeys.h"

#include <QKeyEvent>

TwwDBMemo::TwwDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    m_link.OnDataChange = [this] { showField(); };
    m_link.OnUpdateData = [this] { writeField(); };
    m_link.OnFocusRequest = [this] { setFocus(Qt::OtherFocusReason); };
    // Changes that come by the context menu or a drop.
    connectGuarded(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing || m_link.IsModified())
            return;
        if (m_link.Editing() || m_link.Edit())
            m_link.Modified();
        else
            showField();
    });
}

void TwwDBMemo::keyPressEvent(QKeyEvent* event)
{
    guarded([&] {
        if (OnKeyDown) {
            event->ignore();
            OnKeyDown(this, event);
            if (event->isAccepted())
                return;
        }
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            m_link.Reset();
            event->accept();
            return;
        }
        if (keyChangesText(*event, {.returns = true, .tabs = !tabChangesFocus()})) {
            if (!m_link.Editing() && !m_link.Edit()) {
                event->accept();
                return;
            }
            const QString before = toPlainText();
            m_showing = true;  // the change notification is this key's
            QPlainTextEdit::keyPressEvent(event);
            m_showing = false;
            if (toPlainText() != before)
                m_link.Modified();
        } else {
            QPlainTextEdit::keyPressEvent(event);
        }
        if (OnKeyUp)
            OnKeyUp(this, event);
    });
}

void TwwDBMemo::focusOutEvent(QFocusEvent* event)
{
    guarded([&] { m_link.UpdateRecord(); });
    QPlainTextEdit::focusOutEvent(event);
}

void TwwDBMemo::showField()
{
    TField* field = m_link.Field();
    const QString value = field ? field->AsString() : QString();
    if (toPlainText() == value)
        return;
    m_showing = true;
    setPlainText(value);
    m_showing = false;
}

void TwwDBMemo::writeField()
{
    if (TField* field = m_link.Field())
        field->setAsString(toPlainText());
}
