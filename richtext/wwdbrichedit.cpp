#include "richtext/wwdbrichedit.h"

#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dataset/wwdatasource.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <new>

TwwDBRichEdit::TwwDBRichEdit(QWidget* parent)
    : TwwCustomRichEdit(parent),
      m_input(*this, m_link,
              {.handleKey = [this](QKeyEvent* key) { RichEdit::keyPressEvent(key); },
               .ownKey = [this](QKeyEvent* key) { return ownKey(key); },
               .textKeys = [this] { return textKeys(); },
               // The edit starts in StartEditing, which keeps the loaded
               // text through the switch of state.
               .startEdit =
                   [this] {
                       StartEditing();
                       return m_link.Editing();
                   },
               .passesRefusedKey = true,
               .popupIsNoLeaving = true,
               .unboundIsPlain = true})
{
    m_link.OnDataChange = [this] { FieldDataChanged(); };
    m_link.OnUpdateData = [this] { StoreRichText(); };
    m_link.OnStateChange = [this] { updatePlatformReadOnly(); };
    m_link.OnFocusRequest = [this] { setFocus(Qt::OtherFocusReason); };
    connectGuarded(this, &RichEdit::contentChanged, this, [this] { contentWasChanged(); });
    connectGuarded(this, &RichEdit::objectChanged, this, [this] { objectWasChanged(); });
    updatePlatformReadOnly();
}

TwwDBRichEdit::~TwwDBRichEdit()
{
    // The link must not call back into a half-destroyed control.
    m_link.OnDataChange = nullptr;
    m_link.OnUpdateData = nullptr;
    m_link.OnStateChange = nullptr;
    m_link.OnFocusRequest = nullptr;
    // Nor may the control's own signals, which the base classes can still
    // send while they tear the document down.
    disconnect(this, &RichEdit::contentChanged, this, nullptr);
    disconnect(this, &RichEdit::objectChanged, this, nullptr);
}

void TwwDBRichEdit::setDataSource(TwwDataSource* source) { m_link.setDataSource(source); }

void TwwDBRichEdit::setDataField(const QString& name) { m_link.setFieldName(name); }

bool TwwDBRichEdit::isMemo() const
{
    TField* field = Field();
    return field && field->DataType() == storage::FieldType::Memo;
}

bool TwwDBRichEdit::ReadOnly() const
{
    TField* field = Field();
    if (!field && DataField().isEmpty())
        return TwwCustomRichEdit::ReadOnly();
    if (TwwCustomRichEdit::ReadOnly())
        return true;
    if (!field)
        return false;
    TwwTable* table = m_link.DataSet();
    return field->ReadOnly() || !table || !table->CanModify();
}

void TwwDBRichEdit::updatePlatformReadOnly()
{
    if (!Field() && DataField().isEmpty()) {
        TwwCustomRichEdit::updatePlatformReadOnly();
        return;
    }
    setPlatformReadOnly(!m_link.Editing() || !m_loaded || ReadOnly());
}

void TwwDBRichEdit::LoadRichText()
{
    TField* field = Field();
    if (!field || m_loaded || !isMemo())
        return;
    {
        const QScopedValueRollback loading(m_loading, true);
        m_loaded = true;
        const QByteArray stored = static_cast<TMemoField*>(field)->AsBytes();
        m_loadedImage = stored;
        clear();
        try {
            ReadContent(stored);
        } catch (const LoadFailed& e) {
            setText(QStringLiteral("(%1)").arg(QString::fromStdString(e.message())));
        }
        if (stored.isEmpty()) {
            // A new text starts plain: no bullet, left aligned, in the
            // control's font colour.
            ParaFormat p;
            p.mask = ParaFormat::Numbering | ParaFormat::Offset | ParaFormat::Alignment;
            p.numbering = ParaFormat::Number::None;
            p.offset = 0;
            p.alignment = ParaFormat::Align::Left;
            setParagraphFormat(p);
            SetSelectionColor(FontColor());
        }
    }
    updatePlatformReadOnly();
    setModified(false);
}

void TwwDBRichEdit::FieldDataChanged()
{
    if (m_storing)
        return;  // our own write: the field holds what the control shows
    TField* field = Field();
    if (!field) {
        m_loaded = false;
        emptyQuietly();
        updatePlatformReadOnly();
        return;
    }
    if (!isMemo()) {
        {
            const QScopedValueRollback loading(m_loading, true);
            setText(field->AsString());
        }
        m_loaded = true;
        updatePlatformReadOnly();
        return;
    }
    const QByteArray stored = static_cast<TMemoField*>(field)->AsBytes();
    if (!m_savedImage.isEmpty() && m_savedImage == stored)
        return;  // the switch into edit state: the content stays, caret and all
    // The row read again as it was loaded (a grid making room for more rows,
    // a refresh), the text untouched since: reading a long text again would
    // give back what the control shows.
    if (m_loaded && stored == m_loadedImage && !isModified() && !m_link.IsModified())
        return;
    m_loaded = false;
    if (!m_autoDisplay) {
        // The row's text waits for a double click or Enter; the control must
        // not go on showing another row's text meanwhile.
        emptyQuietly();
        updatePlatformReadOnly();
        return;
    }
    // Visible as a control on its window, shown yet or not: a window that
    // opens its table before it is shown has its text loaded at once.
    if (isVisibleTo(window()))
        LoadRichText();
    else
        updatePlatformReadOnly();
}

// Empties the control without taking it for a change of the user's.
void TwwDBRichEdit::emptyQuietly()
{
    const QScopedValueRollback loading(m_loading, true);
    clear();
}

void TwwDBRichEdit::StartEditing()
{
    TField* field = Field();
    // A read-only control never puts the record into editing.
    if (!field || m_link.Editing() || ReadOnly())
        return;
    if (isMemo())
        m_savedImage = static_cast<TMemoField*>(field)->AsBytes();
    struct Clear {
        QByteArray& image;
        ~Clear() { image.clear(); }
    } clearAfter{m_savedImage};
    TwwDataSource* source = m_link.DataSource();
    if (source && source->State() == dsBrowse && source->AutoEdit())
        m_link.Edit();
}

void TwwDBRichEdit::StoreRichText()
{
    TField* field = Field();
    if (!field || !isModified() || !m_loaded)
        return;
    const QScopedValueRollback storing(m_storing, true);
    if (isMemo()) {
        // The RTF is built in one growing buffer; running out of memory there
        // says so, any other failure of the writer is a failed save. Either
        // way the field keeps what it held and the post is refused.
        QByteArray rtf;
        try {
            rtf = streamOut(Stream::Rtf);
        } catch (const std::bad_alloc&) {
            throw Exception(TwwIntl::instance().RichEdit.OutOfMemoryInStream.toStdString());
        } catch (const std::exception&) {
            throw Exception(TwwIntl::instance().RichEdit.FailedToSaveStream.toStdString());
        }
        static_cast<TMemoField*>(field)->setAsBytes(rtf);
    } else {
        field->setAsString(text());
    }
}

void TwwDBRichEdit::contentWasChanged()
{
    if (m_loading || !m_loaded || !Field() || ReadOnly())
        return;
    StartEditing();
    m_link.Modified();
}

void TwwDBRichEdit::objectWasChanged()
{
    if (!Field() || ReadOnly())
        return;
    StartEditing();
    m_link.Modified();
    setModified(true);
}

void TwwDBRichEdit::keyPressEvent(QKeyEvent* event)
{
    if (Field() && !m_loaded) {
        // Nothing to type into yet: Enter loads the text, other changes drop.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            guarded([this] { LoadRichText(); });
            event->accept();
            return;
        }
        if (keyChangesText(event)) {
            event->accept();
            return;
        }
    }
    m_input.keyPress(event);
}

void TwwDBRichEdit::focusOutEvent(QFocusEvent* event)
{
    m_input.focusOut(event);
    TwwCustomRichEdit::focusOutEvent(event);
}

void TwwDBRichEdit::aboutToPaint()
{
    if (Field() && !m_loaded && isMemo() && m_autoDisplay) {
        guarded([this] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            struct Restore {
                ~Restore() { QApplication::restoreOverrideCursor(); }
            } restore;
            LoadRichText();
        });
        viewport()->update();
    }
}

void TwwDBRichEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (Field() && !m_loaded) {
        guarded([this] { LoadRichText(); });
        event->accept();
        return;
    }
    TwwCustomRichEdit::mouseDoubleClickEvent(event);
}

void TwwDBRichEdit::TakeEditorText(const TwwCustomRichEdit& editor)
{
    TField* field = Field();
    if (!field) {
        TwwCustomRichEdit::TakeEditorText(editor);
        return;
    }
    if (isMemo())
        static_cast<TMemoField*>(field)->setAsBytes(editor.streamOut(Stream::Rtf));
    else
        field->setAsString(editor.text());
}
