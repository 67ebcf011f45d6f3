#include "dataset/wwdbmemo.h"

#include "dataset/field.h"
#include "platform/ui/guard.h"

#include <QKeyEvent>

TwwDBMemo::TwwDBMemo(QWidget* parent)
    : QPlainTextEdit(parent),
      m_input(*this, m_link,
              {.handleKey = [this](QKeyEvent* key) { QPlainTextEdit::keyPressEvent(key); },
               .ownKey = TFieldInput::keyDownHandler(this),
               // Enter breaks the line; Tab types unless set to move on.
               .textKeys = [this] { return TextKeyOptions{.returns = true, .tabs = !tabChangesFocus()}; },
               .text = [this] { return toPlainText(); },
               .setText = [this](const QString& value) { setPlainText(value); },
               .keepsFocusOnRefusal = false})
{
    m_link.OnDataChange = [this] { showField(); };
    m_link.OnUpdateData = [this] { writeField(); };
    m_link.OnFocusRequest = [this] { setFocus(Qt::OtherFocusReason); };
    // Changes that come by the context menu or a drop.
    connectGuarded(this, &QPlainTextEdit::textChanged, this, [this] { m_input.changed(); });
}

void TwwDBMemo::keyPressEvent(QKeyEvent* event)
{
    if (m_input.keyPress(event) && OnKeyUp)
        guarded([&] { OnKeyUp(this, event); });
}

void TwwDBMemo::focusOutEvent(QFocusEvent* event)
{
    m_input.focusOut(event);
    QPlainTextEdit::focusOutEvent(event);
}

void TwwDBMemo::showField()
{
    TField* field = m_link.Field();
    const QString value = field ? field->AsString() : QString();
    if (toPlainText() == value)
        return;
    m_input.show([&] { setPlainText(value); });
}

void TwwDBMemo::writeField()
{
    if (TField* field = m_link.Field())
        field->setAsString(toPlainText());
}
