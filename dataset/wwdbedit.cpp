#include "dataset/wwdbedit.h"

#include "dataset/field.h"
#include "platform/ui/guard.h"

#include <QKeyEvent>

#include <algorithm>

TwwDBEdit::TwwDBEdit(QWidget* parent)
    : QLineEdit(parent),
      m_input(*this, m_link,
              {.handleKey = [this](QKeyEvent* key) { QLineEdit::keyPressEvent(key); },
               .ownKey = TFieldInput::keyDownHandler(this),
               .text = [this] { return text(); },
               .setText = [this](const QString& value) { setText(value); },
               .selectAll = [this] { selectAll(); }})
{
    m_link.OnDataChange = [this] { showField(); };
    m_link.OnUpdateData = [this] { writeField(); };
    m_link.OnFocusRequest = [this] { setFocus(Qt::OtherFocusReason); };
    // Keyboard changes are caught before they happen (keyPressEvent); this
    // catches the rest: the context menu's paste and cut, drops.
    connectGuarded(this, &QLineEdit::textEdited, this, [this] { m_input.changed(); });
}

void TwwDBEdit::keyPressEvent(QKeyEvent* event) { m_input.keyPress(event); }

void TwwDBEdit::focusOutEvent(QFocusEvent* event)
{
    m_input.focusOut(event);
    QLineEdit::focusOutEvent(event);
}

void TwwDBEdit::showField()
{
    m_input.show([this] {
        TField* field = m_link.Field();
        if (!field) {
            setText(QString());
            return;
        }
        const QString value = field->AsString();
        // A stored value longer than the field (a file whose field is wider)
        // is shown whole: the edit would otherwise cut it, and the cut value
        // would be stored at the next change. The field refuses it on writing,
        // with its size in the message, until the user shortens it.
        if (field->DataType() == storage::FieldType::String && field->Size() > 0)
            setMaxLength(std::max(field->Size(), int(value.size())));
        if (text() != value)
            setText(value);
    });
}

void TwwDBEdit::writeField()
{
    if (TField* field = m_link.Field())
        field->setAsString(text());
}
