/*
 * The rich edit control behind the rich-text windows: it wraps the platform RichEdit with the
 * settings the editor window copies, and adds character and paragraph formatting, printing,
 * embedded objects, clipboard and drag handling, and find and replace. Text changes such as typed
 * keys, drops, cuts, pastes and replacements call the StartEditing hook first and then check the
 * read-only flags; StartEditing does nothing here. The constructor creates the popup menu and the
 * find, replace and font dialogs once and wires the dialogs to FindNextMatch. openSearchDialog,
 * searchDialogClosed and FindNextMatch share the search state: the last text, the start point, the
 * wrap flag and the count of open dialogs. OpenEditor copies this control's settings onto a second
 * control in a modal form and takes the text back through TakeEditorText.
 */
#include "richtext/wwcustomrichedit.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/richedit/rtfbackground.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/textkeys.h"
#include "platform/ui/windowframe.h"
#include "platform/richedit/rtfreaderror.h"
#include "richtext/currentprinter.h"
#include "richtext/objectpicture.h"
#include "richtext/wwfinddialog.h"
#include "richtext/wwfontdialog.h"
#include "richtext/wwinsertobjectdialog.h"
#include "richtext/wwobjectpropertiesdialog.h"
#include "richtext/wwricheditform.h"
#include "richtext/wwrichparagraphdialog.h"
#include "richtext/wwrichpopupmenu.h"
#include "richtext/wwrichtabdialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace {

// A face name fills at most 31 characters of a character format.
constexpr int maxFaceLength = 31;

// The colour part of a character format: the window-text colour (or none)
// is the automatic colour, which follows the desktop's colours.
void withTextColor(CharFormat& f, const QColor& color)
{
    // Sets the Color bit so the colour takes part when the format is applied. The colour itself is
    // stored even when it counts as automatic.
    f.mask |= CharFormat::Color;
    // An invalid QColor() counts as automatic, and so does a colour equal to the palette's window
    // text.
    f.autoColor = !color.isValid() || color == QApplication::palette().color(QPalette::WindowText);
    f.color = color;
}

}  // namespace

TwwCustomRichEdit::TwwCustomRichEdit(QWidget* parent)
    : RichEdit(parent),
      // All but bold, italic and underline.
      m_popupOptions(rpoPopupEdit | rpoPopupCut | rpoPopupCopy | rpoPopupPaste | rpoPopupFont | rpoPopupBullet |
                     rpoPopupParagraph | rpoPopupTabs | rpoPopupFind | rpoPopupReplace | rpoPopupInsertObject |
                     rpoPopupMSWordSpellCheck),
      // Save-and-exit through the main menu's icons.
      m_editorOptions(reoShowSaveExit | reoShowPrint | reoShowPageSetup | reoShowFormatBar | reoShowToolBar |
                      reoShowStatusBar | reoShowHints | reoShowRuler | reoShowInsertObject | reoCloseOnEscape |
                      reoFlatButtons | reoShowSpellCheck | reoShowMainMenuIcons),
      m_editorCaption(QStringLiteral("Edit Rich Text")),
      m_printJobName(Application::title())
{
    // Embedded defaults: no scroll bars, Tab moves focus instead of typing, and the selection is
    // hidden without focus. OpenEditor turns on Tab, Enter and the visible selection for its
    // editor.
    setWordWrap(true);
    setGutterWidth(3);
    setWantTabs(false);
    setHideSelection(true);
    setScrollBars(TScrollStyle::ssNone);
    // The three dialogs get this control as parent, so Qt deletes them with it.
    m_popup = new TwwRichEditPopupMenu(*this);
    m_findDialog = new TwwFindDialog(TwwFindDialog::Kind::Find, this);
    m_replaceDialog = new TwwFindDialog(TwwFindDialog::Kind::Replace, this);
    m_fontDialog = new TwwFontDialog(this);
    // Both dialogs report closing to searchDialogClosed. It counts open dialogs so that
    // hide-selection is restored only when the last one closes.
    for (TwwFindDialog* d : {m_findDialog, m_replaceDialog})
        connect(d, &TwwFindDialog::closed, this, &TwwCustomRichEdit::searchDialogClosed);
    // Each find-next first records the dialog's text in m_lastSearch. openSearchDialog offers that
    // text when the selection cannot be used.
    connectGuarded(m_findDialog, &TwwFindDialog::findNextClicked, this, [this] {
        m_lastSearch = m_findDialog->FindText();
        FindNextMatch(*m_findDialog, false, QString());
    });
    connectGuarded(m_replaceDialog, &TwwFindDialog::findNextClicked, this, [this] {
        m_lastSearch = m_replaceDialog->FindText();
        FindNextMatch(*m_replaceDialog, false, QString());
    });
    // Replace and Replace All share one handler. FindNextMatch loops by itself while the dialog
    // reports that Replace All was pressed.
    const auto replace = [this] {
        m_lastSearch = m_replaceDialog->FindText();
        FindNextMatch(*m_replaceDialog, true, m_replaceDialog->ReplaceText());
    };
    connectGuarded(m_replaceDialog, &TwwFindDialog::replaceClicked, this, replace);
    connectGuarded(m_replaceDialog, &TwwFindDialog::replaceAllClicked, this, replace);
}

TwwCustomRichEdit::~TwwCustomRichEdit() = default;

// Maps the four styles onto always-on or always-off bars. For example, ssVertical gives h false
// and v true, and ssNone hides both bars.
void TwwCustomRichEdit::setScrollBars(TScrollStyle bars)
{
    m_scrollBars = bars;
    const bool h = bars == TScrollStyle::ssHorizontal || bars == TScrollStyle::ssBoth;
    const bool v = bars == TScrollStyle::ssVertical || bars == TScrollStyle::ssBoth;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// Keeps the control's own flag; the virtual updatePlatformReadOnly derives the platform flag from
// it, equal to it here.
void TwwCustomRichEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updatePlatformReadOnly();
}

void TwwCustomRichEdit::updatePlatformReadOnly() { setPlatformReadOnly(m_readOnly); }

// ---- content

TwwCustomRichEdit::LoadFailed::LoadFailed()
    : Exception(TwwIntl::instance().RichEdit.FailedToLoadStream.toStdString())
{
}

// The virtual seam that ReadContent reads through; here it streams straight into the platform
// control.
void TwwCustomRichEdit::readStream(const QByteArray& bytes, Stream format) { streamIn(bytes, format); }

void TwwCustomRichEdit::ReadContent(const QByteArray& bytes)
{
    // RTF is tried first. An RtfReadError falls through to reading the same bytes as plain text.
    try {
        readStream(bytes, Stream::Rtf);
        return;
    } catch (const RtfReadError&) {
        // Not RTF: the same bytes as plain text.
    }
    // A plain-text read that fails with a read error or out of memory becomes LoadFailed. Other
    // exceptions pass through unchanged.
    try {
        readStream(bytes, Stream::PlainText);
    } catch (const RtfReadError&) {
        throw LoadFailed();
    } catch (const std::bad_alloc&) {
        throw LoadFailed();
    }
}

// ---- the editor window

void TwwCustomRichEdit::TakeEditorText(const TwwCustomRichEdit& editor) { CopyContentFrom(editor); }

bool TwwCustomRichEdit::OpenEditor()
{
    // The hourglass while the window is made and filled; the window shows
    // with the normal cursor.
    struct WaitCursor {
        // release uses std::exchange, so the override cursor is restored exactly once. This holds
        // whether release runs before exec, in the destructor, or when an exception leaves early.
        bool on = true;
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        void release()
        {
            if (std::exchange(on, false))
                QApplication::restoreOverrideCursor();
        }
        ~WaitCursor() { release(); }
    } wait;
    // The form is owned by the unique_ptr and destroyed when OpenEditor returns.
    auto form = std::make_unique<TwwRichEditForm>(this, window());
    // A bound control that has not yet loaded its record's text loads it here. Unbound, HasField
    // is false and this is skipped.
    if (HasField() && !IsLoaded())
        LoadRichText();

    // The editor takes this control's settings, but with a vertical scroll bar, a visible
    // selection, and typed Tab and Enter.
    TwwCustomRichEdit* editor = form->RichEdit1;
    editor->setObjectName(QStringLiteral("RichEdit1"));
    editor->setOleOptions(m_oleOptions);
    editor->setWordWrap(WordWrap());
    editor->setScrollBars(TScrollStyle::ssVertical);
    editor->setHideSelection(false);
    editor->setWantTabs(true);
    editor->setWantReturns(true);
    // rpoPopupEdit is left out, so F2 inside the editor (see ownKey) does not open a further
    // editor.
    editor->setPopupOptions(rpoPopupCut | rpoPopupCopy | rpoPopupPaste | rpoPopupFont | rpoPopupBullet |
                            rpoPopupParagraph);
    editor->setMeasurementUnits(m_units);
    editor->setPrintMargins(m_printMargins);
    editor->setEditWidth(m_editWidth);
    editor->setPrintPageSize(m_printPageSize);
    editor->setHighlightColor(m_highlightColor);
    editor->setEditorOptions(m_editorOptions);
    editor->setMaxLength(MaxLength());
    editor->setRichEditVersion(RichEditVersion());
    editor->setReadOnly(ReadOnly());
    editor->setTextFont(defaultFont());
    editor->setFontColor(FontColor());
    form->setWindowTitle(m_editorCaption);

    // Designed size unless given; a Left or Top below 1 centres the window
    // in the work area, counting the enlargement it makes as it shows.
    const TwwFormPosition& at = m_editorPosition;
    // A Width or Height of 0 or less keeps the form's designed size for that side.
    const QSize size(at.Width > 0 ? at.Width : form->width(), at.Height > 0 ? at.Height : form->height());
    form->resize(size);
    // Falls back to the primary screen, and then to a fixed 1024×768 area when there is no screen
    // at all.
    const QScreen* screen = window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int dpi = form->logicalDpiX();
    // The size is scaled by dpi/96 before centring. For example, with an area 1920 wide at x 0, a
    // width of 800 at 144 dpi becomes 1200, so left is (1920-1200)/2 = 360.
    const int left = at.Left < 1 ? area.left() + (area.width() - size.width() * dpi / 96) / 2 : at.Left;
    const int top = at.Top < 1 ? area.top() + (area.height() - size.height() * dpi / 96) / 2 : at.Top;
    form->move(left, top);

    // A changed text comes back before the window closes: when the record
    // refuses it, the window stays open on the text.
    form->OnSaveText = [this, editor] {
        // An unchanged editor hands nothing back. Otherwise the edit starts, the text is taken
        // over, and this control is marked modified.
        if (!editor->isModified())
            return;
        StartEditing();
        TakeEditorText(*editor);
        setModified(true);
    };

    // The wait cursor ends before the modal loop starts.
    wait.release();
    const bool ok = form->exec() == QDialog::Accepted;
    // Margins and page size come back only on OK. The text comes back through OnSaveText.
    if (ok) {
        m_printMargins = editor->PrintMargins();
        m_printPageSize = editor->PrintPageSize();
    }
    // The editor's content is cleared before the form is destroyed, whether or not the window
    // closed with OK.
    editor->clear();
    return ok;
}

// ---- printing

void TwwCustomRichEdit::PrintText(const QString& jobName)
{
    // Refuses before touching the printer when there is none to print on.
    if (!CurrentPrinter::canPrint())
        throw Exception(TwwIntl::instance().RichEdit.NoDefaultPrinter.toStdString());
    QPrinter& printer = CurrentPrinter::printer();
    printer.setDocName(jobName);
    // The printer's own margins are the paper it cannot print on; the text's
    // margins are measured from the paper's edges.
    printer.setFullPage(false);
    // With full-page off and the margins set to the minimum, the painter's origin is the corner of
    // the printable area.
    QPageLayout layout = printer.pageLayout();
    layout.setMargins(layout.minimumMargins());
    printer.setPageLayout(layout);

    const int resolution = printer.resolution();
    // Converts to twips at 1440 per inch; 600 pixels at 600 dpi give 1440. The qint64 keeps the
    // product from overflowing int.
    const auto twips = [resolution](int pixels) { return int(qint64(pixels) * 1440 / resolution); };
    const QRect paper = printer.pageLayout().fullRectPixels(resolution);
    const QRect printable = printer.pageLayout().paintRectPixels(resolution);
    const int w = twips(paper.width());
    const int h = twips(paper.height());
    // x and y are how far the printable area's corner lies from the paper's edge, in twips.
    const int x = twips(printable.left() - paper.left());
    const int y = twips(printable.top() - paper.top());
    const auto margin = [this](double value) { return UnitsToTwips(value, m_units); };
    // Margins are measured from the paper's edge and moved into printable-area coordinates, then
    // clamped. Example: w = 12240, x = 360 and both margins 1440 give left 1080 and right 10440
    // (cap 11520), so the text is 9360 twips wide.
    const int left = std::min(std::max(margin(m_printMargins.Left) - x, 0), w - 2 * x);
    const int right = std::min(std::max(w - margin(m_printMargins.Right) - x, left), w - 2 * x);
    const int top = std::min(std::max(margin(m_printMargins.Top) - y, 0), h - y);
    const int bottom = std::min(std::max(h - margin(m_printMargins.Bottom) - y, top), h - 2 * y);
    // Width and height never go below zero, even when the margins cross.
    const QRect page(left, top, std::max(0, right - left), std::max(0, bottom - top));

    QPainter painter;
    // A PDF target that cannot be opened reports its file name. Any other failure reports the
    // missing printer.
    if (!painter.begin(&printer)) {
        if (printer.outputFormat() == QPrinter::PdfFormat)
            throw Exception(QStringLiteral("Cannot write the file \"%1\"").arg(printer.outputFileName()).toStdString());
        throw Exception(TwwIntl::instance().RichEdit.NoDefaultPrinter.toStdString());
    }
    // Where the text ends in pages: where a page stops making progress.
    const int length = textLength();
    // The first pass measures without a painter to find where the last page ends. It stops when
    // formatRange makes no progress or reaches the text's length.
    int end = 0;
    for (int position = 0;;) {
        const int next = formatRange(&printer, nullptr, page, position);
        if (next <= position || next >= length) {
            end = std::max(next, position);
            break;
        }
        position = next;
    }
    // The second pass paints page by page until it makes no progress, reaches end, or newPage
    // fails. Example: with length 5000 and pages ending at 2000, 4100 and 5000, it paints three
    // pages.
    for (int position = 0;;) {
        const int next = formatRange(&printer, &painter, page, position);
        if (next <= position || next >= end || !printer.newPage())
            break;
        position = next;
    }
    painter.end();
}

// ---- embedded objects

bool TwwCustomRichEdit::InsertObjectDialog()
{
    // With OLE disabled, returns false without showing the dialog.
    if (m_oleOptions & reoDisableOLE)
        return false;
    TwwInsertObjectDialog dialog(window());
    centreOnScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TwwInsertObjectDialog::Object o = dialog.object();
    if (textLength() == 0)
        StartEditing();
    // An object shown as an icon gets a null QImage. Any other object gets the picture made from
    // its file or data.
    insertObject(o.typeName, o.fileName, o.data, o.asIcon ? QImage() : ObjectContentPicture(o.fileName, o.data));
    ensureCaretVisible();
    // A newly created object runs its first verb at once. DoObjectVerb raises when the object has
    // no verbs.
    if (o.created)
        DoObjectVerb(0);
    return true;
}

bool TwwCustomRichEdit::ObjectPropertiesDialog()
{
    // Without a selected object, returns false without showing a dialog.
    const std::optional<Object> object = selectedObject();
    if (!object)
        return false;
    TwwObjectPropertiesDialog dialog(*object, window());
    centreOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

QStringList TwwCustomRichEdit::ObjectVerbs() const { return objectVerbs(); }

void TwwCustomRichEdit::DoObjectVerb(int index)
{
    // Valid indices run from 0 to the verb count minus one. For example, with 3 verbs, index 3
    // raises InvalidVerb, and so does index 0 with no verbs.
    if (index < 0 || index >= int(objectVerbs().size()))
        throw Exception(TwwIntl::instance().RichEdit.InvalidVerb.toStdString());
    doObjectVerb(index);
}

// ---- clipboard

bool TwwCustomRichEdit::PasteAllowed() const
{
    // Asked of the content, not of the control's state: a control showing a
    // record in browse state is read-only until the paste starts the edit.
    // Bitmaps are never pasted, metafile pictures always.
    return clipboardHoldsMetafile() || (canPaste() && !clipboardHoldsBitmap());
}

void TwwCustomRichEdit::CutToClipboard()
{
    // An empty selection or a read-only control does nothing and starts no edit.
    if (selLength() == 0 || ReadOnly())
        return;
    StartEditing();
    cut();
}

void TwwCustomRichEdit::PasteFromClipboard()
{
    // The edit starts only when the clipboard content may be pasted and the control may change.
    if (!PasteAllowed() || ReadOnly())
        return;
    StartEditing();
    paste();
}

void TwwCustomRichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // Loaded text the user may change but the platform shows as read-only (not yet being edited)
    // is made writable for the drag. m_dragOpened records this so leave or drop can undo it.
    if (IsLoaded() && !ReadOnly() && isReadOnly()) {
        m_dragOpened = true;
        setPlatformReadOnly(false);
    }
    RichEdit::dragEnterEvent(event);
}

void TwwCustomRichEdit::dragLeaveEvent(QDragLeaveEvent* event)
{
    RichEdit::dragLeaveEvent(event);
    // A drag that leaves without dropping restores the platform flag from the control's state.
    if (m_dragOpened) {
        m_dragOpened = false;
        updatePlatformReadOnly();
    }
}

void TwwCustomRichEdit::dropEvent(QDropEvent* event)
{
    // Runs inside guarded, so a refusal from StartEditing is handled there and the platform drop
    // still follows against the recomputed flag.
    guarded([&] {
        if (m_dragOpened) {
            m_dragOpened = false;
            // Starting the edit makes the control writable again; when the
            // record refuses, the control goes back to read-only and the
            // drop is refused with it.
            updatePlatformReadOnly();
            StartEditing();
            updatePlatformReadOnly();
        }
    });
    RichEdit::dropEvent(event);
}

// ---- keys

bool TwwCustomRichEdit::keyChangesText(const QKeyEvent* event) const
{
    return ::keyChangesText(*event, textKeys());
}

bool TwwCustomRichEdit::ownKey(QKeyEvent* event)
{
    // The keypad modifier is masked out, so F2 counts only with no other modifier. Without
    // rpoPopupEdit, F2 falls through to the checks below.
    if (event->key() == Qt::Key_F2 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_popupOptions & rpoPopupEdit) {
            event->accept();
            OpenEditor();
            return true;
        }
    }
    // A paste key whose clipboard content is not allowed is accepted and dropped.
    if (isPasteKey(*event) && !PasteAllowed()) {
        event->accept();
        return true;
    }
    // Returning true after ignore keeps the control from handling Enter, while Qt passes the
    // ignored event on to the parent.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_wantReturns) {
        event->ignore();  // the window's default button may want it
        return true;
    }
    // A character that would not fit starts no edit.
    if (IsLoaded() && keyTypesText(*event) && !canTake(1)) {
        // Checked before StartEditing, so a full control never puts the record into editing for a
        // character it cannot take.
        event->accept();
        return true;
    }
    return false;
}

void TwwCustomRichEdit::keyPressEvent(QKeyEvent* event)
{
    // The order matters: the control's own keys first, then StartEditing for keys that change
    // text, then the platform's handling.
    guarded([&] {
        if (ownKey(event))
            return;
        if (keyChangesText(event) && IsLoaded())
            StartEditing();
        RichEdit::keyPressEvent(event);
    });
}

void TwwCustomRichEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the click first, so its selection is in place before selectedObject
    // is asked.
    RichEdit::mouseDoubleClickEvent(event);
    guarded([this] {
        // A double click on an object opens it in its own program; the
        // window that opens on the text would hold a copy of it that the
        // program's saving could not reach.
        if (selectedObject() && !ReadOnly() && !(m_oleOptions & reoDisableOLE)) {
            DoObjectVerb(0);
            return;
        }
        // OnDblClick is optional and runs only when no object was opened.
        if (OnDblClick)
            OnDblClick(this);
    });
}

void TwwCustomRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    guarded([&] {
        // Prepare runs just before showing, so the items match the current selection and
        // clipboard.
        PreparePopupMenu();
        m_popup->exec(event->globalPos());
    });
}

void TwwCustomRichEdit::PreparePopupMenu() { m_popup->Prepare(); }

// ---- character formats

void TwwCustomRichEdit::ToggleCharEffect(TwwCharEffect effect, bool on)
{
    StartEditing();
    // The selection's format is read, and its mask is then replaced by one bit. Only that effect
    // is applied, and the other fields are ignored.
    CharFormat f = selectionCharFormat();
    // The effect's enum value serves directly as the mask bit.
    const unsigned bit = effect;
    f.mask = bit;
    switch (effect) {
    case ceBold: f.bold = on; break;
    case ceItalic: f.italic = on; break;
    case ceUnderline: f.underline = on; break;
    case ceStrikeOut: f.strikeOut = on; break;
    }
    setSelectionCharFormat(f);
}

void TwwCustomRichEdit::SetSelectionFace(const QString& name)
{
    // For example, a 40-character name keeps its first 31 characters. This method starts no edit.
    const QString face = name.left(maxFaceLength);
    const CharFormat current = selectionCharFormat();
    // When the selection's format already reports this face under the Face bit, nothing is
    // applied.
    if ((current.mask & CharFormat::Face) && current.face == face)
        return;
    CharFormat f;
    f.mask = CharFormat::Face;
    f.face = face;
    setSelectionCharFormat(f);
}

void TwwCustomRichEdit::SetSelectionSize(int points)
{
    CharFormat f;
    f.mask = CharFormat::Size;
    // Points become twips at 20 per point, so 12 pt is 240.
    f.sizeTwips = points * 20;
    setSelectionCharFormat(f);
}

void TwwCustomRichEdit::SetSelectionColor(const QColor& color)
{
    CharFormat f;
    // Only the Color bit is set, so the selection's other formats stay.
    withTextColor(f, color);
    setSelectionCharFormat(f);
}

void TwwCustomRichEdit::ShowFontDialog()
{
    // The dialog is seeded with the selection's format and the control's default font.
    m_fontDialog->setSelection(selectionCharFormat(), defaultFont());
    if (m_fontDialog->exec() != QDialog::Accepted)
        return;
    // Only what the user changed is applied: the rest of each run's format
    // stays as it was, and OK on an untouched dialog changes nothing.
    CharFormat f = m_fontDialog->Changes();
    // The face is cut to the same 31-character limit as SetSelectionFace.
    if (f.mask & CharFormat::Face)
        f.face = f.face.left(maxFaceLength);
    // The colour takes part only when the user changed it, and it passes through the same
    // automatic-colour rule.
    if (m_fontDialog->ColorChanged())
        withTextColor(f, m_fontDialog->SelectedColor());
    // An untouched dialog leaves an empty mask, and then no edit starts.
    if (!f.mask)
        return;
    StartEditing();
    setSelectionCharFormat(f);
}

void TwwCustomRichEdit::SetHighlight(bool on)
{
    // Turning the highlight off first strips the background words from the selection's RTF.
    if (!on)
        RemoveHighlight();
    // Only version 2 or later sets a background colour: the highlight colour, or the palette's
    // Base colour when turning off.
    if (version() >= 2) {
        CharFormat f;
        f.mask = CharFormat::BackColor;
        f.noBackColor = false;
        f.backColor = on ? m_highlightColor : palette().color(QPalette::Base);
        setSelectionCharFormat(f);
    }
    // Collapses the selection to its start, leaving the caret there.
    setSelection(selStart(), 0);
}

void TwwCustomRichEdit::RemoveHighlight()
{
    // The start is captured before streamIn replaces the selection.
    const int start = selStart();
    if (selLength() == 0)
        return;
    // Taking the background's words out of the selection's RTF leaves each
    // run its other formats and its text.
    const QByteArray rtf = RtfBackground::removed(streamOut(Stream::Rtf, true));
    // The stripped RTF replaces the selection, leaving the caret after the inserted text.
    streamIn(rtf, Stream::Rtf, true);
    // The text read back stands where the selection stood, the caret after
    // it: select it again.
    const int end = selStart();
    // Example: a selection 10 to 25 is read back, the caret lands at 25, and 10 to 25 is selected
    // again.
    setSelection(start, end - start);
}

// ---- paragraph formats

void TwwCustomRichEdit::SetBullets(bool on)
{
    StartEditing();
    ParaFormat f;
    if (on) {
        // Turning bullets on sets numbering together with a 720-twip offset, which is half an
        // inch.
        f.mask = ParaFormat::Numbering | ParaFormat::Offset;
        f.numbering = ParaFormat::Number::Bullet;
        f.offset = 720;
        setParagraphFormat(f);
        return;
    }
    // Turning bullets off clears the offset first and then the numbering, in two separate calls.
    f.mask = ParaFormat::Offset;
    f.offset = 0;
    setParagraphFormat(f);
    f.mask = ParaFormat::Numbering;
    f.numbering = ParaFormat::Number::None;
    setParagraphFormat(f);
}

void TwwCustomRichEdit::SetParagraphFormat(const ParagraphSettings& settings)
{
    StartEditing();
    const TwwRichEditIntl& t = TwwIntl::instance().RichEdit;
    ParaFormat f;
    // Bits outside ParaFormat::All are dropped.
    f.mask = settings.mask & ParaFormat::All;
    // For version 1, the space-before, space-after and line-spacing bits are removed even when
    // asked for.
    if (version() < 2)  // the short record has no spacings
        f.mask &= ~unsigned(ParaFormat::SpaceBefore | ParaFormat::SpaceAfter | ParaFormat::LineSpacing);
    // The bullet value is filled in every time, but it is applied only when the mask names
    // Numbering.
    f.numbering = settings.bullet ? ParaFormat::Number::Bullet : ParaFormat::Number::None;
    f.startIndent = settings.startIndent;
    f.rightIndent = settings.rightIndent;
    f.offset = settings.offset;
    // The alignment comes by the name the paragraph dialog shows for it, in
    // the language in force; a name that is none of left, right and justify
    // centres, as the dialog's "Center" asks.
    f.alignment = settings.alignment == t.AlignLeft      ? ParaFormat::Align::Left
                  : settings.alignment == t.AlignRight   ? ParaFormat::Align::Right
                  : settings.alignment == t.AlignJustify ? ParaFormat::Align::Justify
                                                         : ParaFormat::Align::Center;
    // Indices 1 and 2 become rule 5 with spacing 30 or 40. Any other index passes through as the
    // rule with the given lineSpacing; for example, index 2 gives rule 5, spacing 40.
    if (settings.spacingIndex == 1 || settings.spacingIndex == 2) {
        f.lineSpacingRule = 5;
        f.lineSpacing = settings.spacingIndex == 1 ? 30 : 40;
    } else {
        f.lineSpacingRule = settings.spacingIndex;
        f.lineSpacing = settings.lineSpacing;
    }
    // Stops beyond ParaFormat::maxTabs are dropped; the rest keep their order.
    const std::size_t count = std::min(settings.tabs.size(), std::size_t(ParaFormat::maxTabs));
    f.tabs.assign(settings.tabs.begin(), settings.tabs.begin() + std::ptrdiff_t(count));
    f.spaceBefore = settings.spaceBefore;
    f.spaceAfter = settings.spaceAfter;
    setParagraphFormat(f);
}

bool TwwCustomRichEdit::ShowParagraphDialog()
{
    TwwRichParagraphDialog dialog(m_units, m_editorOptions, window());
    centreOnScreen(&dialog);
    dialog.setParagraph(paragraphFormat());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TwwRichParagraphDialog::Values v = dialog.values();
    // The mask leaves out TabStops and Numbering, so the paragraphs keep their tabs and bullets.
    ParagraphSettings s;
    s.mask = ParaFormat::Alignment | ParaFormat::Offset | ParaFormat::RightIndent | ParaFormat::StartIndent |
             ParaFormat::SpaceBefore | ParaFormat::SpaceAfter | ParaFormat::LineSpacing;
    s.alignment = v.alignment;
    s.spacingIndex = v.spacingIndex;
    s.lineSpacing = v.lineSpacing;
    s.spaceAfter = v.spaceAfter;
    s.spaceBefore = v.spaceBefore;
    s.startIndent = v.startIndent;
    s.rightIndent = v.rightIndent;
    s.offset = v.offset;
    SetParagraphFormat(s);
    return true;
}

bool TwwCustomRichEdit::ShowTabDialog()
{
    TwwRichTabDialog dialog(m_units, m_editorOptions, window());
    centreOnScreen(&dialog);
    dialog.setTabs(paragraphFormat().tabs);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ParagraphSettings s;
    // Only the tab stops change; alignment, indents and spacing stay.
    s.mask = ParaFormat::TabStops;
    s.tabs = dialog.tabs();
    SetParagraphFormat(s);
    return true;
}

// ---- search

void TwwCustomRichEdit::openSearchDialog(TwwFindDialog& dialog)
{
    // The selection becomes the search text only when it is non-empty and on one line. Otherwise
    // the last search text is offered.
    const QString selected = selectedPlainText();
    const bool usable = !selected.isEmpty() && !selected.contains(QLatin1Char('\r')) &&
                        !selected.contains(QLatin1Char('\n'));
    dialog.setFindText(usable ? selected : m_lastSearch);
    m_wrapped = false;
    m_searchStart = selStart();
    // Only a dialog that was hidden is counted. The first one saves hideSelection and shows the
    // selection; for example, with find and replace both open the count is 2.
    if (!dialog.isVisible()) {
        if (m_openSearchDialogs++ == 0) {
            m_savedHideSelection = hideSelection();
            setHideSelection(false);
        }
    }
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void TwwCustomRichEdit::searchDialogClosed()
{
    // The check keeps the count from going below zero when a close arrives with no dialog counted.
    if (m_openSearchDialogs > 0 && --m_openSearchDialogs == 0)
        setHideSelection(m_savedHideSelection);
}

void TwwCustomRichEdit::ShowFindDialog() { openSearchDialog(*m_findDialog); }

void TwwCustomRichEdit::ShowReplaceDialog() { openSearchDialog(*m_replaceDialog); }

void TwwCustomRichEdit::FindNext() { FindNextMatch(*m_findDialog, false, QString()); }

int TwwCustomRichEdit::searchFrom(const QString& text, int position, bool matchCase, bool wholeWord) const
{
    const int length = textLength();
    // The range end lies a whole text length past the position; a negative result means no match.
    return findText(text, position, position + length, FindFlags{matchCase, wholeWord});
}

void TwwCustomRichEdit::FindNextMatch(TwwFindDialog& dialog, bool replacing, const QString& replacement)
{
    const QString what = dialog.FindText();
    const bool matchCase = dialog.MatchCase();
    const bool wholeWord = dialog.WholeWord();
    // A control the user may not change is searched but never replaced in.
    replacing = replacing && !ReadOnly();
    // Each pass replaces the current match if there is one, then selects the next match. The pass
    // repeats only for Replace All.
    for (;;) {
        // Replacement needs the selection to be exactly a match at its own start. Otherwise the
        // first Replace only finds the next match.
        if (replacing && !what.isEmpty() && selLength() == int(what.size()) &&
            searchFrom(what, selStart(), matchCase, wholeWord) == selStart()) {
            // As with a typed character, the record goes into editing first;
            // a control that stays read-only (the record refused) keeps its
            // text, which could never be stored.
            StartEditing();
            // isReadOnly is the platform flag as StartEditing left it.
            if (isReadOnly())
                return;
            replaceSelection(replacement);
            // After wrapping, replacements lie before the start point and move it. For example,
            // replacing "cat" with "tiger" moves it forward by 2.
            if (m_wrapped)
                m_searchStart += int(replacement.size()) - int(what.size());
        }
        // The search begins one past the selection's start, so the current match is not found
        // again.
        int found = searchFrom(what, selStart() + 1, matchCase, wholeWord);
        // After wrapping, a match past the start point means the search has gone all the way
        // round.
        if (m_wrapped && found > m_searchStart)
            found = -1;
        // The first miss after a start past 0 wraps once to the beginning.
        if (!m_wrapped && found < 0 && selStart() > 0) {
            found = searchFrom(what, 0, matchCase, wholeWord);
            m_wrapped = true;
            if (found > m_searchStart)
                found = -1;
        }
        // The message ends the round, and the next search starts over from the selection.
        if (found < 0) {
            messageDlg(TwwIntl::instance().RichEdit.NoMoreMatches, MsgDlgType::mtInformation, mbOK);
            m_searchStart = selStart();
            m_wrapped = false;
            return;
        }
        setSelection(found, int(what.size()));
        ensureCaretVisible();
        // Find and Replace stop after selecting one match. Replace All goes round again.
        if (!dialog.ReplaceAllPressed())
            return;
    }
}
