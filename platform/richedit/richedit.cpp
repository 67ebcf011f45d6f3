/*
 * Wraps a QTextEdit (View) as a rich edit control in twips, with its own clipboard formats and
 * embedded objects. View hands key, focus, mouse and drag events to RichEdit's handlers, which
 * either act or call back into QTextEdit through the base methods; `m_forwarded` lets an
 * unaccepted key, double click or context menu pass the control's own widget untouched. `paraOf`
 * and `charOf` read Qt block and character formats into ParaFormat and CharFormat; `applyChar` and
 * `setParagraphFormat` write them back under a mask. Streams and the clipboard go through
 * RtfReader, RtfWriter and PlainText. An embedded object is an image character carrying
 * ObjectClass and ObjectData properties; `doObjectVerb` writes it to a private file, and a watcher
 * feeds edits back into that character's format.
 */
#include "platform/richedit/richedit.h"

#include "platform/richedit/codepage.h"
#include "platform/richedit/documentunits.h"
#include "platform/richedit/objectfolder.h"
#include "platform/richedit/pageformatter.h"
#include "platform/richedit/plaintext.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfreaderror.h"
#include "platform/richedit/rtfwriter.h"
#include "platform/ui/textkeys.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>
#include <QAbstractTextDocumentLayout>

#include <algorithm>
#include <cmath>

// Twips are 1/1440 inch, so the layout's pixels per inch times twips per pixel must give exactly
// that for the DocumentUnits conversions to hold.
static_assert(RichEdit::layoutDpi * DocumentUnits::twipsPerPixel == 1440);

namespace {

using DocumentUnits::pixelsToTwips;
using DocumentUnits::twipsToPixels;

// The clipboard formats of rich text, the first the one we offer first.
const char* const rtfMimeTypes[] = {"text/rtf", "text/richtext", "application/rtf"};

// The clipboard formats of metafile pictures, with the RTF picture kind of each.
struct MetafileType {
    // The format name looked for on clipboard or drag data.
    const char* mime;
    // The RTF control word that names this picture kind inside a picture group.
    const char* rtfKind;
};
const MetafileType metafileTypes[] = {
    {"image/x-wmf", "\\wmetafile8"},
    {"image/wmf", "\\wmetafile8"},
    {"image/x-emf", "\\emfblip"},
    {"image/emf", "\\emfblip"},
};

// Returns the first table entry whose format the data offers, in table order, so WMF is preferred
// over EMF; returns null for null data or when no entry matches.
const MetafileType* metafileOf(const QMimeData* source)
{
    if (source)
        for (const MetafileType& t : metafileTypes)
            if (source->hasFormat(QString::fromLatin1(t.mime)))
                return &t;
    return nullptr;
}

// None for a paragraph outside any list; otherwise the list's style as DocumentUnits maps it.
ParaFormat::Number numberOf(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    return list ? DocumentUnits::numberOf(list->format().style()) : ParaFormat::Number::None;
}

// One paragraph's format in the control's terms.
ParaFormat paraOf(const QTextBlock& block)
{
    const QTextBlockFormat f = block.blockFormat();
    ParaFormat p;
    const Qt::Alignment a = f.alignment();
    // Tested in this order, so a format with several horizontal flags takes the first one that
    // matches; anything else, including no flag at all, reads as left.
    p.alignment = a & Qt::AlignJustify   ? ParaFormat::Align::Justify
                  : a & Qt::AlignHCenter ? ParaFormat::Align::Center
                  : a & Qt::AlignRight   ? ParaFormat::Align::Right
                                         : ParaFormat::Align::Left;
    p.numbering = numberOf(block);
    // A listed paragraph keeps its first-line indent in twips as a property, because
    // setParagraphFormat sets the block's text indent to 0 there; any other paragraph has its
    // pixel text indent converted.
    const int first = block.textList() ? f.intProperty(DocumentUnits::ListFirstIndent) : pixelsToTwips(f.textIndent());
    const int left = pixelsToTwips(f.leftMargin());
    // Offset is the first line's distance back from startIndent. For example, a first-line indent
    // of 360 twips with a left margin of 720 gives offset -360 and startIndent 1080, and
    // setParagraphFormat turns those back into 720 and 360.
    p.offset = -first;
    p.startIndent = left + first;
    p.rightIndent = pixelsToTwips(f.rightMargin());
    for (const QTextOption::Tab& t : f.tabPositions())
        p.tabs.push_back(pixelsToTwips(t.position));
    p.spaceBefore = pixelsToTwips(f.topMargin());
    p.spaceAfter = pixelsToTwips(f.bottomMargin());
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight: {
        const int percent = int(std::lround(f.lineHeight()));
        // 100% proportional is single spacing, rule 0. 150% and 200% become rules 1 and 2 only
        // when not flagged as an explicit multiple, a flag that setParagraphFormat sets only for
        // rule 5.
        if (percent == 100) {
            p.lineSpacingRule = 0;
        } else if (percent == 150 && !f.boolProperty(DocumentUnits::LineSpacingMultiple)) {
            p.lineSpacingRule = 1;
        } else if (percent == 200 && !f.boolProperty(DocumentUnits::LineSpacingMultiple)) {
            p.lineSpacingRule = 2;
        } else {
            p.lineSpacingRule = 5;
            // Rule 5 stores the multiple in twentieths of a line: 130% gives 26, and
            // setParagraphFormat multiplies by 5 to get back to 130.
            p.lineSpacing = percent / 5;
        }
        break;
    }
    case QTextBlockFormat::MinimumHeight:
        p.lineSpacingRule = 3;
        p.lineSpacing = pixelsToTwips(f.lineHeight());
        break;
    case QTextBlockFormat::FixedHeight:
        p.lineSpacingRule = 4;
        p.lineSpacing = pixelsToTwips(f.lineHeight());
        break;
    // Single height and any other type leave the rule and spacing at ParaFormat's defaults.
    default: break;
    }
    return p;
}

CharFormat charOf(const QTextCharFormat& f, const QFont& base)
{
    CharFormat c;
    // Properties the fragment leaves unset are taken from the document's default font.
    const QFont font = f.font().resolve(base);
    // DemiBold and heavier count as bold.
    c.bold = font.weight() >= QFont::DemiBold;
    c.italic = font.italic();
    c.underline = font.underline();
    c.strikeOut = font.strikeOut();
    const QStringList families = f.fontFamilies().toStringList();
    c.face = families.isEmpty() ? base.family() : families.first();
    const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
    // Points times 20 gives twips; for example, 10.5 pt becomes 210.
    c.sizeTwips = int(std::lround(points * 20));
    // The colour is automatic when the fragment sets no brush of its own, or sets a NoBrush one;
    // only otherwise is `color` filled in. The background follows the same rule.
    c.autoColor = !f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush;
    if (!c.autoColor)
        c.color = f.foreground().color();
    c.noBackColor = !f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush;
    if (!c.noBackColor)
        c.backColor = f.background().color();
    return c;
}

// Sets in `target` what `format`'s mask names; an automatic colour or no
// background clears the property.
void applyChar(QTextCharFormat& target, const CharFormat& format)
{
    if (format.mask & CharFormat::Bold)
        target.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    if (format.mask & CharFormat::Italic)
        target.setFontItalic(format.italic);
    if (format.mask & CharFormat::Underline)
        target.setFontUnderline(format.underline);
    if (format.mask & CharFormat::StrikeOut)
        target.setFontStrikeOut(format.strikeOut);
    if (format.mask & CharFormat::Face)
        target.setFontFamilies(QStringList{format.face});
    // A masked size of zero or less is ignored rather than applied.
    if ((format.mask & CharFormat::Size) && format.sizeTwips > 0)
        target.setFontPointSize(format.sizeTwips / 20.0);
    if (format.mask & CharFormat::Color) {
        if (format.autoColor)
            target.clearForeground();
        else
            target.setForeground(format.color);
    }
    if (format.mask & CharFormat::BackColor) {
        if (format.noBackColor)
            target.clearBackground();
        else
            target.setBackground(format.backColor);
    }
}

QString decodePlain(const QByteArray& bytes)
{
    // Stateless, so the whole buffer is judged in this one call and `hasError` reports any invalid
    // sequence in it. A leading byte order mark is dropped from valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // Not UTF-8: the bytes of an older program, in code page 1252.
    text.clear();
    CodePage::decode(1252, bytes.constData(), int(bytes.size()), text);
    return text;
}

// The name an embedded object's file opens under: the last part of the name
// the document gives it (after either kind of slash), so the file stays in
// the folder made for it; a name that is empty or a folder's gets a default,
// and a name too long for the file system keeps its extension.
QString objectFileName(const QString& given)
{
    // `lastIndexOf` gives -1 when there is no slash, so +1 starts at 0 and the whole name is kept;
    // both "dir/a.txt" and "dir\\a.txt" give "a.txt".
    QString name = given.mid(std::max(given.lastIndexOf(QLatin1Char('/')), given.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("object.bin");
    constexpr qsizetype maxBytes = 200;  // well within the usual 255 of a file name
    if (name.toUtf8().size() > maxBytes) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The extension counts only after a dot that is not the first character and when it is at
        // most 16 characters long including the dot, so ".profile" or a long tail is shortened as
        // part of the base.
        const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
        QString base = name.left(name.size() - extension.size());
        // Length is measured in UTF-8 bytes, since that is what the limit counts, not in UTF-16
        // units.
        while (!base.isEmpty() && (base + extension).toUtf8().size() > maxBytes)
            base.chop(base.size() > 1 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
        name = base + extension;
    }
    return name;
}

// The desktop's icon for a file of this name, or a plain framed box when the
// desktop has none, so an object without a picture of its own still shows.
QImage iconFor(const QString& fileName)
{
    // The icon is looked up from the name alone; a null image here means the desktop has no icon
    // at 32 px.
    QImage icon = QFileIconProvider().icon(QFileInfo(fileName)).pixmap(32, 32).toImage();
    if (!icon.isNull())
        return icon;
    // The fallback is a 32×32 light box with a grey border and three short lines, like a page of
    // text.
    icon = QImage(32, 32, QImage::Format_RGB32);
    icon.fill(QColor(240, 240, 240));
    QPainter painter(&icon);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(0, 0, 31, 31);
    painter.drawLine(8, 10, 23, 10);
    painter.drawLine(8, 16, 23, 16);
    painter.drawLine(8, 22, 18, 22);
    return icon;
}

}  // namespace

// The Qt text widget the control is built on. It hands every event of the
// text to the control first, and leaves the clipboard to the control.
class RichEdit::View : public QTextEdit {
public:
    // Parented to the control, so the view is deleted with it; `m_owner` lets every override reach
    // the control.
    explicit View(RichEdit& owner) : QTextEdit(&owner), m_owner(owner) {}

    // QTextEdit's own handling, for the control's defaults.
    void baseKeyPress(QKeyEvent* e) { QTextEdit::keyPressEvent(e); }
    void baseFocusIn(QFocusEvent* e) { QTextEdit::focusInEvent(e); }
    void baseFocusOut(QFocusEvent* e) { QTextEdit::focusOutEvent(e); }
    void baseDoubleClick(QMouseEvent* e) { QTextEdit::mouseDoubleClickEvent(e); }
    void baseContextMenu(QContextMenuEvent* e) { QTextEdit::contextMenuEvent(e); }
    void baseDragEnter(QDragEnterEvent* e) { QTextEdit::dragEnterEvent(e); }
    void baseDragMove(QDragMoveEvent* e) { QTextEdit::dragMoveEvent(e); }
    void baseDragLeave(QDragLeaveEvent* e) { QTextEdit::dragLeaveEvent(e); }
    void baseDrop(QDropEvent* e) { QTextEdit::dropEvent(e); }
    void setGutter(int pixels)
    {
        // The gutter is the view's own, outside the text: filled with the
        // text's background so that it reads as part of the page.
        setAutoFillBackground(pixels > 0);
        setBackgroundRole(QPalette::Base);
        // Margins of equal width on the left and right; top and bottom stay zero.
        setViewportMargins(pixels, 0, pixels, 0);
    }

protected:
    // Keys go through RichEdit::keyPressEvent, which refuses text past the maximum length and
    // otherwise calls baseKeyPress.
    void keyPressEvent(QKeyEvent* e) override { forwardPassingUp(e, &RichEdit::keyPressEvent); }
    void focusInEvent(QFocusEvent* e) override { forward(e, &RichEdit::focusInEvent); }
    void focusOutEvent(QFocusEvent* e) override { forward(e, &RichEdit::focusOutEvent); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { forwardPassingUp(e, &RichEdit::mouseDoubleClickEvent); }
    // A press on an embedded object selects it whole, as the object it is,
    // rather than placing the caret beside it.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_owner.selectObjectAt(e->position().toPoint())) {
            e->accept();
            return;
        }
        QTextEdit::mousePressEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override { forwardPassingUp(e, &RichEdit::contextMenuEvent); }
    void dragEnterEvent(QDragEnterEvent* e) override { forward(e, &RichEdit::dragEnterEvent); }
    void dragMoveEvent(QDragMoveEvent* e) override { forward(e, &RichEdit::dragMoveEvent); }
    void dragLeaveEvent(QDragLeaveEvent* e) override { forward(e, &RichEdit::dragLeaveEvent); }
    void dropEvent(QDropEvent* e) override { forward(e, &RichEdit::dropEvent); }
    void paintEvent(QPaintEvent* e) override
    {
        // Runs before any drawing, on both the normal path and the hidden-selection path.
        m_owner.aboutToPaint();
        // The normal paint runs when the view has focus, when selections are shown, or when
        // nothing is selected; only an unfocused hidden selection takes the path below.
        if (hasFocus() || !m_owner.m_hideSelection || !textCursor().hasSelection()) {
            QTextEdit::paintEvent(e);
            return;
        }
        // A hidden selection is not drawn at all: painting it in any colours
        // would cover the text's own, its coloured words and highlights.
        QPainter painter(viewport());
        // The document is drawn in its own coordinates. The scroll offset, mirrored for
        // right-to-left, moves the painter back so the visible part lands in the viewport, and the
        // damaged rectangle is moved into document terms as the clip.
        const int x = isRightToLeft() ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                                      : horizontalScrollBar()->value();
        const QPoint offset(x, verticalScrollBar()->value());
        const QRect clip = e->rect().translated(offset);
        painter.translate(-offset);
        painter.setClipRect(clip);
        // A default context has no cursor position and no selections, so neither the caret nor a
        // highlight is drawn.
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.clip = clip;
        document()->documentLayout()->draw(&painter, context);
    }
    // Clipboard and drag data go through the control, so copy, cut, paste and drop share its RTF
    // and plain-text formats and its length limit.
    QMimeData* createMimeDataFromSelection() const override { return m_owner.mimeDataFromSelection(); }
    bool canInsertFromMimeData(const QMimeData* source) const override { return m_owner.canInsertFrom(source); }
    void insertFromMimeData(const QMimeData* source) override { m_owner.insertFrom(source); }

private:
    template <typename E>
    void forward(E* e, void (RichEdit::*handler)(E*))
    {
        (m_owner.*handler)(e);
    }
    // A key, a double click or a context menu the control leaves unaccepted
    // goes on up to the control's own widget next, which must let it pass on
    // to the window untouched rather than handle it again.
    template <typename E>
    void forwardPassingUp(E* e, void (RichEdit::*handler)(E*))
    {
        (m_owner.*handler)(e);
        // The pointer is only compared in RichEdit::event and never used to reach the event; an
        // accepted event clears it.
        m_owner.m_forwarded = e->isAccepted() ? nullptr : e;
    }

    RichEdit& m_owner;
};

// Gives code outside the class the document behind a control.
QTextDocument& richEditDocument(const RichEdit& edit) { return *edit.document(); }

RichEdit::RichEdit(QWidget* parent) : QWidget(parent), m_view(new View(*this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Focus given to the control goes to the view, and the control takes on the view's focus
    // policy so that it can be tabbed to.
    setFocusProxy(m_view);
    setFocusPolicy(m_view->focusPolicy());
    m_view->setAcceptRichText(true);
    // A 2 px margin between the text and the view's edge, which textArea subtracts.
    document()->setDocumentMargin(2);
    // PageFormatter works on this same document for formatRange.
    m_pages = std::make_unique<PageFormatter>(*document());
    connect(m_view, &QTextEdit::textChanged, this, &RichEdit::contentChanged);
    connect(m_view, &QTextEdit::cursorPositionChanged, this, &RichEdit::selectionChange);
    // Emitted for every selection change, including a change of the anchor alone.
    connect(m_view, &QTextEdit::selectionChanged, this, [this] {
        // A change of the anchor alone moves no cursor position.
        emit selectionChange();
    });
    connect(m_view, &QTextEdit::currentCharFormatChanged, this, &RichEdit::formatChange);
}

RichEdit::~RichEdit()
{
    // The view's signals must not reach a control half torn down.
    disconnect(m_view, nullptr, this, nullptr);
}

QTextDocument* RichEdit::document() const { return m_view->document(); }

QTextCursor RichEdit::textCursor() const { return m_view->textCursor(); }

void RichEdit::setTextCursor(const QTextCursor& cursor) { m_view->setTextCursor(cursor); }

QWidget* RichEdit::viewport() const { return m_view->viewport(); }

bool RichEdit::event(QEvent* e)
{
    // The same event object that the view passed through forwardPassingUp, arriving here as it
    // propagates.
    if (e == m_forwarded) {
        // Handled as the view's already; on to the window.
        m_forwarded = nullptr;
        e->ignore();
        // Left ignored, so Qt passes it on to the parent widget.
        return false;
    }
    m_forwarded = nullptr;  // whatever comes next here is not that event
    switch (e->type()) {
    case QEvent::Polish:
    case QEvent::Show:
        // Screen readers meet the view, which has the focus: it goes by the
        // control's name.
        m_view->setAccessibleName(accessibleName());
        m_view->setAccessibleDescription(accessibleDescription());
        break;
    default: break;
    }
    return QWidget::event(e);
}

void RichEdit::keyPressEvent(QKeyEvent* e)
{
    // A typed character that does not fit is refused before it reaches the text.
    if (keyTypesText(*e) && !isReadOnly() && !canTake(int(e->text().size()))) {
        e->accept();
        return;
    }
    // A read-only control skips the length check; every key that is not refused here gets
    // QTextEdit's own handling.
    m_view->baseKeyPress(e);
}

void RichEdit::focusInEvent(QFocusEvent* e)
{
    // Refreshed on every focus, so a name changed since the control was shown still reaches screen
    // readers.
    m_view->setAccessibleName(accessibleName());
    m_view->baseFocusIn(e);
}

void RichEdit::focusOutEvent(QFocusEvent* e) { m_view->baseFocusOut(e); }

void RichEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    // On an object the double click selects the object, not a word.
    if (selectObjectAt(e->position().toPoint())) {
        e->accept();
        return;
    }
    m_view->baseDoubleClick(e);
}

int RichEdit::positionAt(const QPoint& viewportPoint) const
{
    // A viewport point plus the scroll offsets gives a document point.
    const QPoint inDocument(viewportPoint.x() + m_view->horizontalScrollBar()->value(),
                            viewportPoint.y() + m_view->verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    // An exact hit test gives -1 off the text; a position at or past textLength also gives -1, so
    // a result that is not -1 is always the index of a character in the text.
    return position < 0 || position >= textLength() ? -1 : position;
}

bool RichEdit::selectObjectAt(const QPoint& viewportPoint)
{
    const int position = positionAt(viewportPoint);
    if (position < 0)
        return false;
    QTextCursor at(document());
    // A cursor's format is that of the character before it, so position + 1 reads the character at
    // `position`.
    at.setPosition(position + 1);
    const QTextCharFormat f = at.charFormat();
    // Only image characters marked as objects count; a plain picture is clicked like text.
    if (!f.isImageFormat() || !f.hasProperty(DocumentUnits::ObjectClass))
        return false;
    // Selects just the one object character.
    setSelection(position, 1);
    return true;
}

void RichEdit::contextMenuEvent(QContextMenuEvent* e) { m_view->baseContextMenu(e); }

void RichEdit::dragEnterEvent(QDragEnterEvent* e) { m_view->baseDragEnter(e); }

void RichEdit::dragMoveEvent(QDragMoveEvent* e) { m_view->baseDragMove(e); }

void RichEdit::dragLeaveEvent(QDragLeaveEvent* e) { m_view->baseDragLeave(e); }

void RichEdit::dropEvent(QDropEvent* e) { m_view->baseDrop(e); }

void RichEdit::setVersion(int version)
{
    // The version decides which parts of a format the setters accept: version 1 drops background
    // colour and paragraph spacings.
    if (version != 1 && version != 2)
        throw Exception("rich edit version must be 1 or 2, not " + std::to_string(version));
    m_version = version;
}

QString RichEdit::text() const { return PlainText::of(*document()); }

void RichEdit::setText(const QString& text)
{
    // The document's own plain-text setter: QTextEdit's would keep the
    // caret's character format for the new text.
    document()->setPlainText(PlainText::paragraphs(text));
    // Clears the caret's format so that typing after a reset starts plain.
    m_view->setCurrentCharFormat(QTextCharFormat());
    // Moves the caret to the start; the document counts as unmodified afterwards.
    setTextCursor(QTextCursor(document()));
    document()->setModified(false);
}

void RichEdit::clear() { m_view->clear(); }

void RichEdit::insertPlainBytes(const QByteArray& bytes, QTextCursor& cursor)
{
    // The bytes are decoded as UTF-8, or as code page 1252 when they are not valid UTF-8, and
    // their line breaks become paragraph breaks. The text goes in at the cursor, replacing its
    // selection.
    cursor.insertText(PlainText::paragraphs(decodePlain(bytes)));
}

void RichEdit::streamIn(const QByteArray& bytes, Stream format, bool selectionOnly)
{
    // Checked up front, so a stream that is not RTF throws before anything in the document
    // changes.
    if (format == Stream::Rtf && !RtfReader::looksLikeRtf(bytes))
        throw RtfReadError("the data is not RTF");
    // When `selectionOnly` is set, the stream replaces the current selection instead of the whole
    // document.
    if (selectionOnly) {
        QTextCursor c = textCursor();
        if (format == Stream::Rtf) {
            RtfReader::readInto(bytes, c);
            // Pictures read into the cursor's document already.
        } else {
            // One edit block, so the insertion undoes in a single step.
            c.beginEditBlock();
            insertPlainBytes(bytes, c);
            c.endEditBlock();
        }
        // The view takes the cursor where the insertion left it.
        setTextCursor(c);
        return;
    }
    if (format == Stream::Rtf) {
        QTextDocument* doc = document();
        RtfReader::readDocument(bytes, *doc);
        setTextCursor(QTextCursor(doc));
        // A whole document read in counts as unmodified, with the caret at the start.
        doc->setModified(false);
    } else {
        setText(decodePlain(bytes));
    }
}

QByteArray RichEdit::streamOut(Stream format, bool selectionOnly) const
{
    const QTextCursor c = textCursor();
    // RTF covers the selection's range or the whole document. Plain text always comes out as UTF-8
    // with the CR LF breaks that PlainText writes.
    if (format == Stream::Rtf)
        return selectionOnly ? RtfWriter::writeRange(*document(), c.selectionStart(), c.selectionEnd())
                             : RtfWriter::write(*document());
    const QString text = selectionOnly ? PlainText::of(*document(), c.selectionStart(), c.selectionEnd())
                                       : PlainText::of(*document());
    return text.toUtf8();
}

void RichEdit::copyContent(const RichEdit& other)
{
    // Copying into itself would clear the source before it could be read.
    if (&other == this)
        return;
    QTextDocument* doc = document();
    const QTextDocument* from = other.document();
    const bool undo = doc->isUndoRedoEnabled();
    // Undo is turned off, so clearing and refilling leave no undo steps; the earlier setting is
    // restored afterwards.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    // Pictures and objects show what the other document holds under their
    // names.
    for (QTextBlock b = from->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            // An image's name is its resource key; a name with no resource in the other document
            // is skipped.
            const QUrl name(image.name());
            const QVariant picture = from->resource(QTextDocument::ImageResource, name);
            if (picture.isValid())
                doc->addResource(QTextDocument::ImageResource, name, picture);
        }
    // Resources are added before the fragment goes in, so the images find them when laid out.
    QTextCursor(doc).insertFragment(QTextDocumentFragment(from));
    doc->setUndoRedoEnabled(undo);
    setTextCursor(QTextCursor(doc));
    // The copy counts as unmodified, with the caret at the start.
    doc->setModified(false);
}

QString RichEdit::rawText() const
{
    QString text = document()->toRawText();
    // The raw text ends with the document's last paragraph end, which is no
    // position of the text.
    if (text.size() > textLength())
        text.truncate(textLength());
    return text;
}

void RichEdit::scaleFontSizes(double factor)
{
    if (factor <= 0 || factor == 1.0)
        return;
    QFont font = defaultFont();
    // A font sized in pixels reports a point size of -1, so 12 pt is taken as the base instead.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    font.setPointSizeF(base * factor);
    setDefaultFont(font);
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // Fragment spans are gathered first, because setting formats while iterating would split and
    // merge the fragments being walked.
    std::vector<std::pair<int, int>> runs;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs.emplace_back(it.fragment().position(), it.fragment().length());
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const auto& [start, length] : runs) {
        QTextCursor r(doc);
        // Reads the format of the fragment's first character.
        r.setPosition(start + 1);
        QTextCharFormat f = r.charFormat();
        // A fragment without a size of its own takes the default font's,
        // enlarged above.
        if (!f.hasProperty(QTextFormat::FontPointSize))
            continue;
        // A 10 pt fragment scaled by 1.5 becomes 15 pt.
        f.setFontPointSize(f.fontPointSize() * factor);
        r.setPosition(start);
        r.setPosition(start + length, QTextCursor::KeepAnchor);
        r.setCharFormat(f);
    }
    c.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    // The document is marked unmodified afterwards, whatever it was before.
    doc->setModified(false);
}

void RichEdit::replaceRanges(const std::vector<RangeEdit>& edits)
{
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // The text length is measured once, before any edit, so later edits are clamped against the
    // original length.
    const int end = textLength();
    QTextCursor c(doc);
    c.beginEditBlock();
    // From the last range back, so that the positions of those before it
    // stay as given.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        // Edits should come sorted by start and not overlapping; each is clamped into the text.
        // For example, edits at 2 and 10 run 10 first, so position 2 still means the same
        // character whatever length the first replacement writes.
        const int start = std::clamp(it->start, 0, end);
        const int stop = std::clamp(it->start + it->length, start, end);
        QTextCursor at(doc);
        // A non-empty range takes the format of its first character; an empty range takes the
        // format of the character before it.
        at.setPosition(stop > start ? start + 1 : start);
        QTextCharFormat f = at.charFormat();
        // The edit's mask then overrides parts of that format.
        applyChar(f, it->format);
        c.setPosition(start);
        c.setPosition(stop, QTextCursor::KeepAnchor);
        c.insertText(it->text, f);
    }
    c.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    // Undo is restored and the document marked unmodified, as if these edits were part of loading.
    doc->setModified(false);
}

int RichEdit::selStart() const { return textCursor().selectionStart(); }

int RichEdit::selLength() const { return textCursor().selectionEnd() - textCursor().selectionStart(); }

void RichEdit::setSelection(int start, int length)
{
    const int end = textLength();
    start = std::clamp(start, 0, end);
    // A negative length selects to the end. On 20 characters, start 5 with length -1 selects 5 to
    // 20, and start 5 with length 100 also stops at 20.
    const int stop = length < 0 ? end : std::clamp(start + length, start, end);
    QTextCursor c(document());
    // The anchor goes at `start` and the caret at `stop`, so the caret ends up at the selection's
    // end.
    c.setPosition(start);
    c.setPosition(stop, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichEdit::selectedPlainText() const
{
    const QTextCursor c = textCursor();
    return PlainText::of(*document(), c.selectionStart(), c.selectionEnd());
}

void RichEdit::selectAll() { m_view->selectAll(); }

void RichEdit::selectAllFromStart()
{
    // The same range as selectAll, but with the anchor at the end and the caret at position 0.
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.setPosition(0, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void RichEdit::replaceSelection(const QString& text)
{
    QTextCursor c = textCursor();
    // Line breaks of any kind become paragraphs; the caret ends just after the inserted text.
    c.insertText(PlainText::paragraphs(text));
    setTextCursor(c);
}

void RichEdit::clearSelection()
{
    QTextCursor c = textCursor();
    c.removeSelectedText();
    setTextCursor(c);
}

void RichEdit::ensureCaretVisible() { m_view->ensureCursorVisible(); }

QRect RichEdit::positionRect(int position) const
{
    QTextCursor c(document());
    // The position is clamped into the text; the rectangle is in viewport coordinates.
    c.setPosition(std::clamp(position, 0, textLength()));
    return m_view->cursorRect(c);
}

QRect RichEdit::textArea() const
{
    const int margin = int(document()->documentMargin());
    // The viewport's rectangle moved into the control's coordinates by adding the view's position,
    // then inset by the document margin on every side.
    const QRect viewport = m_view->viewport()->geometry().translated(m_view->pos());
    return viewport.adjusted(margin, margin, -margin, -margin);
}

void RichEdit::setGutter(int pixels)
{
    // A negative gutter is treated as none.
    m_gutter = std::max(0, pixels);
    m_view->setGutter(m_gutter);
}

bool RichEdit::canPaste() const
{
    // Whether the clipboard holds something this control takes; a read-only
    // control answers the same (its caller may make it writable first).
    return canInsertFrom(QGuiApplication::clipboard()->mimeData());
}

void RichEdit::copy() { m_view->copy(); }

void RichEdit::cut() { m_view->cut(); }

void RichEdit::paste() { m_view->paste(); }

void RichEdit::undo() { m_view->undo(); }

void RichEdit::redo() { m_view->redo(); }

bool RichEdit::isModified() const { return document()->isModified(); }

void RichEdit::setModified(bool modified) { document()->setModified(modified); }

bool RichEdit::isReadOnly() const { return m_view->isReadOnly(); }

void RichEdit::setReadOnly(bool readOnly)
{
    m_view->setReadOnly(readOnly);
    // Qt's read-only text takes the mouse only; this control keeps its
    // keyboard caret and selection too.
    m_view->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                             : Qt::TextEditorInteraction);
}

bool RichEdit::wordWrap() const { return m_view->lineWrapMode() != QTextEdit::NoWrap; }

void RichEdit::setWordWrap(bool on) { m_view->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); }

bool RichEdit::tabChangesFocus() const { return m_view->tabChangesFocus(); }

void RichEdit::setTabChangesFocus(bool on) { m_view->setTabChangesFocus(on); }

Qt::ScrollBarPolicy RichEdit::horizontalScrollBarPolicy() const { return m_view->horizontalScrollBarPolicy(); }

void RichEdit::setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy policy)
{
    m_view->setHorizontalScrollBarPolicy(policy);
}

Qt::ScrollBarPolicy RichEdit::verticalScrollBarPolicy() const { return m_view->verticalScrollBarPolicy(); }

void RichEdit::setVerticalScrollBarPolicy(Qt::ScrollBarPolicy policy) { m_view->setVerticalScrollBarPolicy(policy); }

void RichEdit::setHideSelection(bool on)
{
    // Stored for View::paintEvent, which reads it on each paint; the update makes the change show
    // at once.
    m_hideSelection = on;
    showSelectionColours();
    m_view->viewport()->update();
}

// A shown selection of an unfocused control keeps the highlight it has with
// the focus; a hidden one is not drawn (View::paintEvent).
void RichEdit::showSelectionColours()
{
    QPalette p = m_view->palette();
    const QPalette standard = palette();
    // Copies the control's active highlight into the view's inactive group, so an unfocused
    // selection looks the same as a focused one.
    p.setColor(QPalette::Inactive, QPalette::Highlight, standard.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               standard.color(QPalette::Active, QPalette::HighlightedText));
    m_view->setPalette(p);
}

bool RichEdit::canTake(int count) const
{
    // Typing replaces the selection, so its length is freed first: with a limit of 10 and 8
    // characters of which 2 are selected, up to 4 more are taken. A limit of 0 or less means no
    // limit.
    return m_maxLength <= 0 || textLength() - selLength() + count <= m_maxLength;
}

QColor RichEdit::textColor() const { return m_view->palette().color(QPalette::Active, QPalette::Text); }

void RichEdit::setTextColor(const QColor& color)
{
    QPalette p = m_view->palette();
    // Set for every colour group, so the colour holds with or without focus.
    p.setColor(QPalette::Text, color);
    m_view->setPalette(p);
    showSelectionColours();
}

CharFormat RichEdit::selectionCharFormat() const
{
    const QTextCursor c = textCursor();
    const QFont base = document()->defaultFont();
    // With nothing selected, the caret's format is reported with every property marked as the
    // same.
    if (!c.hasSelection()) {
        CharFormat f = charOf(c.charFormat(), base);
        f.mask = CharFormat::All;
        return f;
    }
    CharFormat result;
    bool first = true;
    // Starts with every bit set and clears each one where a later fragment differs from the first.
    // For example, a bold fragment followed by a plain one clears Bold, while `result` keeps the
    // first fragment's value.
    unsigned same = CharFormat::All;
    const int start = c.selectionStart();
    const int end = c.selectionEnd();
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // Fragments wholly outside the selection are skipped; a fragment partly inside counts
            // as a whole.
            if (fr.position() + fr.length() <= start || fr.position() >= end)
                continue;
            const CharFormat f = charOf(fr.charFormat(), base);
            if (first) {
                result = f;
                first = false;
                continue;
            }
            if (f.bold != result.bold) same &= ~unsigned(CharFormat::Bold);
            if (f.italic != result.italic) same &= ~unsigned(CharFormat::Italic);
            if (f.underline != result.underline) same &= ~unsigned(CharFormat::Underline);
            if (f.strikeOut != result.strikeOut) same &= ~unsigned(CharFormat::StrikeOut);
            if (f.face != result.face) same &= ~unsigned(CharFormat::Face);
            if (f.sizeTwips != result.sizeTwips) same &= ~unsigned(CharFormat::Size);
            if (f.autoColor != result.autoColor || f.color != result.color) same &= ~unsigned(CharFormat::Color);
            if (f.noBackColor != result.noBackColor || f.backColor != result.backColor)
                same &= ~unsigned(CharFormat::BackColor);
        }
    }
    if (first)  // only paragraph ends selected
        result = charOf(c.charFormat(), base);
    result.mask = same;
    return result;
}

void RichEdit::setSelectionCharFormat(const CharFormat& request)
{
    CharFormat format = request;
    if (m_version < 2)
        format.mask &= ~unsigned(CharFormat::BackColor);  // the older control has no background colour
    QTextCursor c = textCursor();
    // With no selection, the format becomes the caret's, used for the next typed text.
    if (!c.hasSelection()) {
        QTextCharFormat f = c.charFormat();
        applyChar(f, format);
        c.setCharFormat(f);
        setTextCursor(c);
        return;
    }
    // Each fragment keeps what the format does not name; clearing a colour
    // cannot go through a merge, so fragments are set one by one.
    const int start = c.selectionStart();
    const int end = c.selectionEnd();
    std::vector<std::pair<int, int>> runs;
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // Each run is the part of a fragment inside the selection, so the ends of a partly
            // covered fragment keep their own format.
            const int from = std::max(start, fr.position());
            const int to = std::min(end, fr.position() + fr.length());
            if (from < to)
                runs.emplace_back(from, to);
        }
    c.beginEditBlock();
    for (const auto& [from, to] : runs) {
        QTextCursor r(document());
        r.setPosition(from + 1);  // a cursor's format is that of the character before it
        QTextCharFormat f = r.charFormat();
        applyChar(f, format);
        r.setPosition(from);
        r.setPosition(to, QTextCursor::KeepAnchor);
        r.setCharFormat(f);
    }
    c.endEditBlock();
}

ParaFormat RichEdit::paragraphFormat() const
{
    const QTextCursor c = textCursor();
    // Every paragraph the selection touches, from the one holding its start to the one holding its
    // end, is compared with the first.
    QTextBlock b = document()->findBlock(c.selectionStart());
    const QTextBlock last = document()->findBlock(c.selectionEnd());
    ParaFormat result = paraOf(b);
    unsigned same = ParaFormat::All;
    for (b = b.next(); b.isValid() && b.position() <= last.position(); b = b.next()) {
        const ParaFormat p = paraOf(b);
        if (p.alignment != result.alignment) same &= ~unsigned(ParaFormat::Alignment);
        if (p.numbering != result.numbering) same &= ~unsigned(ParaFormat::Numbering);
        if (p.startIndent != result.startIndent) same &= ~unsigned(ParaFormat::StartIndent);
        if (p.rightIndent != result.rightIndent) same &= ~unsigned(ParaFormat::RightIndent);
        if (p.offset != result.offset) same &= ~unsigned(ParaFormat::Offset);
        if (p.tabs != result.tabs) same &= ~unsigned(ParaFormat::TabStops);
        if (p.spaceBefore != result.spaceBefore) same &= ~unsigned(ParaFormat::SpaceBefore);
        if (p.spaceAfter != result.spaceAfter) same &= ~unsigned(ParaFormat::SpaceAfter);
        if (p.lineSpacingRule != result.lineSpacingRule || p.lineSpacing != result.lineSpacing)
            same &= ~unsigned(ParaFormat::LineSpacing);
    }
    result.mask = same;
    return result;
}

void RichEdit::setParagraphFormat(const ParaFormat& request)
{
    ParaFormat format = request;
    if (m_version < 2)  // the older control's paragraph format has no spacings
        format.mask &= ~unsigned(ParaFormat::SpaceBefore | ParaFormat::SpaceAfter | ParaFormat::LineSpacing);
    const QTextCursor c = textCursor();
    const QTextBlock firstBlock = document()->findBlock(c.selectionStart());
    const QTextBlock lastBlock = document()->findBlock(c.selectionEnd());
    QTextCursor edit(document());
    edit.beginEditBlock();
    QTextList* shared = nullptr;  // the list the selected paragraphs join
    for (QTextBlock b = firstBlock; b.isValid() && b.position() <= lastBlock.position(); b = b.next()) {
        // Starts from the paragraph's current format, so properties outside the mask stay as they
        // are.
        ParaFormat p = paraOf(b);
        const unsigned m = format.mask;
        if (m & ParaFormat::Alignment) p.alignment = format.alignment;
        if (m & ParaFormat::Numbering) p.numbering = format.numbering;
        if (m & ParaFormat::StartIndent) p.startIndent = format.startIndent;
        if (m & ParaFormat::RightIndent) p.rightIndent = format.rightIndent;
        if (m & ParaFormat::Offset) p.offset = format.offset;
        if (m & ParaFormat::TabStops) {
            // At most maxTabs stops are kept, sorted and without duplicates; for example, {720,
            // 360, 720} becomes {360, 720}.
            p.tabs.assign(format.tabs.begin(),
                          format.tabs.begin() + std::min<std::size_t>(format.tabs.size(), ParaFormat::maxTabs));
            std::sort(p.tabs.begin(), p.tabs.end());
            p.tabs.erase(std::unique(p.tabs.begin(), p.tabs.end()), p.tabs.end());
        }
        if (m & ParaFormat::SpaceBefore) p.spaceBefore = format.spaceBefore;
        if (m & ParaFormat::SpaceAfter) p.spaceAfter = format.spaceAfter;
        if (m & ParaFormat::LineSpacing) {
            p.lineSpacingRule = format.lineSpacingRule;
            p.lineSpacing = format.lineSpacing;
        }

        QTextBlockFormat f = b.blockFormat();
        f.setAlignment(DocumentUnits::alignment(int(p.alignment)));
        // The left margin is where later lines start, startIndent + offset; the first line sits
        // -offset from it.
        f.setLeftMargin(twipsToPixels(p.startIndent + p.offset));
        f.setRightMargin(twipsToPixels(p.rightIndent));
        const bool listed = p.numbering != ParaFormat::Number::None;
        // In a list, the first-line offset lives in a property and the text indent stays 0, which
        // matches how paraOf reads it.
        if (listed) {
            f.setTextIndent(0);
            f.setProperty(DocumentUnits::ListFirstIndent, -p.offset);
        } else {
            f.setTextIndent(twipsToPixels(-p.offset));
            f.clearProperty(DocumentUnits::ListFirstIndent);
        }
        QList<QTextOption::Tab> tabs;
        for (int t : p.tabs)
            tabs.append(QTextOption::Tab(twipsToPixels(t), QTextOption::LeftTab));
        f.setTabPositions(tabs);
        f.setTopMargin(twipsToPixels(p.spaceBefore));
        f.setBottomMargin(twipsToPixels(p.spaceAfter));
        // Cleared first, so only rule 5 marks a proportional height as an explicit multiple.
        f.clearProperty(DocumentUnits::LineSpacingMultiple);
        switch (p.lineSpacingRule) {
        case 1: f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
        case 2: f.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
        case 3: f.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight); break;
        case 4: f.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::FixedHeight); break;
        case 5:
            // Rule 5 with a spacing of 20 (one line) or none falls back to single. A spacing of 30
            // gives 150% marked as a multiple, which paraOf reads back as rule 5, not rule 1.
            if (p.lineSpacing > 0 && p.lineSpacing != 20) {
                f.setLineHeight(p.lineSpacing * 5.0, QTextBlockFormat::ProportionalHeight);
                f.setProperty(DocumentUnits::LineSpacingMultiple, true);
            } else
                f.setLineHeight(0, QTextBlockFormat::SingleHeight);
            break;
        default: f.setLineHeight(0, QTextBlockFormat::SingleHeight); break;
        }
        QTextCursor at(b);
        QTextList* list = b.textList();
        if (!listed) {
            if (list)
                list->remove(b);
            // A paragraph leaving numbering is taken out of its list, and an object index of -1
            // keeps its new format from naming a list.
            f.setObjectIndex(-1);
            at.setBlockFormat(f);
            continue;
        }
        const QTextListFormat::Style style = DocumentUnits::listStyle(p.numbering);
        // A list of another style loses this paragraph, which then joins or starts a list of the
        // right style.
        if (list && list->format().style() != style) {
            list->remove(b);
            list = nullptr;
        }
        at.setBlockFormat(f);
        if (!list) {
            // The first paragraph needing a list may continue the list just before it, if that
            // list's style matches.
            if (!shared) {
                const QTextBlock prev = b.previous();
                if (prev.isValid() && prev.textList() && prev.textList()->format().style() == style)
                    shared = prev.textList();
            }
            // Later paragraphs join the same list; the style check matters when `shared` came from
            // a paragraph that kept its own list.
            if (shared && shared->format().style() == style) {
                shared->add(b);
            } else {
                QTextListFormat lf;
                lf.setStyle(style);
                lf.setIndent(0);
                // A new list with indent 0, since the indents come from the block margins set
                // above.
                shared = at.createList(lf);
            }
        } else {
            // A paragraph already in a list of the right style makes that list the one later
            // paragraphs join.
            shared = list;
        }
    }
    edit.endEditBlock();
}

QFont RichEdit::defaultFont() const { return document()->defaultFont(); }

void RichEdit::setDefaultFont(const QFont& font)
{
    // Sets both the widget's font and the document's default, which charOf and selectionCharFormat
    // read for unset properties.
    setFont(font);
    document()->setDefaultFont(font);
}

bool RichEdit::canUndo() const { return document()->isUndoAvailable(); }

bool RichEdit::canRedo() const { return document()->isRedoAvailable(); }

int RichEdit::findText(const QString& text, int start, int end, FindFlags flags) const
{
    // An empty search never matches.
    if (text.isEmpty())
        return -1;
    // The search itself runs from `start` to the document's end; only a match ending by `end`
    // counts.
    end = std::min(end, textLength());
    QTextDocument::FindFlags f;
    if (flags.matchCase)
        f |= QTextDocument::FindCaseSensitively;
    if (flags.wholeWord)
        f |= QTextDocument::FindWholeWords;
    QTextCursor from(document());
    from.setPosition(std::clamp(start, 0, textLength()));
    const QTextCursor found = document()->find(text, from, f);
    if (found.isNull() || found.selectionEnd() > end)
        return -1;
    return found.selectionStart();
}

int RichEdit::formatRange(QPaintDevice* device, QPainter* painter, const QRect& pageTwips, int start)
{
    // PageFormatter lays out the page from `start`, and its result is passed back unchanged.
    return m_pages->formatRange(device, painter, pageTwips, start);
}

// characterCount includes the final paragraph end, which is no position of the text; an empty
// document gives 0.
int RichEdit::textLength() const { return std::max(0, document()->characterCount() - 1); }

QMimeData* RichEdit::mimeDataOf(int start, int end) const
{
    // The caller owns the returned object; the clipboard or Qt's drag takes it over.
    auto* data = new QMimeData;
    const QByteArray rtf = RtfWriter::writeRange(*document(), start, end);
    // The same RTF goes under each of the three rich-text types, plus the plain text.
    for (const char* type : rtfMimeTypes)
        data->setData(QString::fromLatin1(type), rtf);
    data->setText(PlainText::of(*document(), start, end));
    return data;
}

QMimeData* RichEdit::mimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    return mimeDataOf(c.selectionStart(), c.selectionEnd());
}

// As a selection of all of the text would go, without selecting it.
void RichEdit::copyAll() { QGuiApplication::clipboard()->setMimeData(mimeDataOf(0, textLength())); }

bool RichEdit::canInsertFrom(const QMimeData* source) const
{
    if (!source)
        return false;
    for (const char* type : rtfMimeTypes)
        if (source->hasFormat(QString::fromLatin1(type)))
            return true;
    // Rich text, any text, or a metafile picture is accepted; a bitmap alone is refused.
    return source->hasText() || metafileOf(source);
}

bool RichEdit::clipboardHoldsMetafile() const { return metafileOf(QGuiApplication::clipboard()->mimeData()); }

bool RichEdit::clipboardHoldsBitmap() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

void RichEdit::insertFrom(const QMimeData* source)
{
    if (!source || isReadOnly())
        return;
    // A drop or a paste with more characters than the control may hold is
    // refused whole rather than cut somewhere in the middle.
    if (!canTake(int(source->text().size())))
        return;
    QTextCursor c = textCursor();
    // The rich-text types are tried in table order; data that fails to read as RTF falls through
    // to the next type and then to plain text.
    for (const char* type : rtfMimeTypes) {
        const QString mime = QString::fromLatin1(type);
        if (!source->hasFormat(mime))
            continue;
        try {
            // Reading through the text cursor puts the pasted content in place of its selection.
            RtfReader::readInto(source->data(mime), c);
            setTextCursor(c);
            ensureCaretVisible();
            return;
        } catch (const RtfReadError&) {
            // Not RTF after all: take the plain text below.
        }
    }
    if (source->hasText()) {
        c.insertText(PlainText::paragraphs(source->text()));
        setTextCursor(c);
        ensureCaretVisible();
        return;
    }
    if (const MetafileType* metafile = metafileOf(source)) {
        // A picture as RTF carries it, read as any picture in RTF is: its
        // bytes are kept and written back, its header gives its size.
        const QByteArray rtf = QByteArray("{\\rtf1{\\pict") + metafile->rtfKind + ' ' +
                               source->data(QString::fromLatin1(metafile->mime)).toHex() + "}}";
        // The metafile's bytes go in hex inside a minimal RTF picture group, so the RTF reader
        // treats them like any other picture.
        RtfReader::readInto(rtf, c);
        setTextCursor(c);
        ensureCaretVisible();
    }
}

void RichEdit::insertObject(const QString& className, const QString& fileName, const QByteArray& data,
                            const QImage& picture)
{
    // One counter shared by every control, so each object's resource name is unique within the
    // process.
    static int serial = 0;
    const QString name = QStringLiteral("richedit-object:%1").arg(++serial);
    QTextImageFormat f;
    f.setName(name);
    // An empty class name becomes Package, so the character still counts as an object.
    f.setProperty(DocumentUnits::ObjectClass, className.isEmpty() ? QStringLiteral("Package") : className);
    f.setProperty(DocumentUnits::ObjectData, data);
    f.setProperty(DocumentUnits::ObjectFileName, objectFileName(fileName));
    const QImage shown = picture.isNull() ? iconFor(fileName) : picture;
    {
        // The shown image is stored both as the document's resource under the name, for display,
        // and as PNG bytes in the format's own properties.
        document()->addResource(QTextDocument::ImageResource, QUrl(name), shown);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        shown.save(&buffer, "PNG");
        f.setProperty(DocumentUnits::PictureData, png);
        f.setProperty(DocumentUnits::PictureKind, QStringLiteral("png"));
        f.setProperty(DocumentUnits::PicturePixelWidth, shown.width());
        f.setProperty(DocumentUnits::PicturePixelHeight, shown.height());
        // Displayed at the picture's own pixel size.
        f.setWidth(shown.width());
        f.setHeight(shown.height());
    }
    QTextCursor c = textCursor();
    c.insertImage(f);
    // Moves back over the inserted character while keeping the anchor, so the new object ends up
    // selected.
    c.setPosition(c.position() - 1, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

std::optional<RichEdit::Object> RichEdit::selectedObject() const
{
    const QTextCursor c = textCursor();
    // Only a selection of exactly one character can be an object.
    if (c.selectionEnd() - c.selectionStart() != 1)
        return std::nullopt;
    QTextCursor at(document());
    // A cursor at the selection's end reads the selected character's format.
    at.setPosition(c.selectionEnd());
    const QTextCharFormat f = at.charFormat();
    if (!f.isImageFormat() || !f.hasProperty(DocumentUnits::ObjectClass))
        return std::nullopt;
    Object o;
    o.position = c.selectionStart();
    o.className = f.stringProperty(DocumentUnits::ObjectClass);
    o.data = f.property(DocumentUnits::ObjectData).toByteArray();
    // The stored name is passed through objectFileName again, so a name read from a document gets
    // the same trimming.
    o.fileName = objectFileName(f.stringProperty(DocumentUnits::ObjectFileName));
    return o;
}

QStringList RichEdit::objectVerbs() const
{
    // One verb, Open, when an object is selected; none otherwise.
    return selectedObject() ? QStringList{QStringLiteral("&Open")} : QStringList{};
}

void RichEdit::doObjectVerb(int index)
{
    const std::optional<Object> object = selectedObject();
    if (!object || index < 0 || index >= int(objectVerbs().size()))
        throw Exception("Invalid Verb");
    if (!m_objectDir) {
        // Inside the process's private folder, which goes however the
        // program ends; this one goes with the control.
        m_objectDir = std::make_unique<QTemporaryDir>(ObjectFolder::path() + QStringLiteral("/edit-XXXXXX"));
        if (!m_objectDir->isValid())
            throw Exception("cannot make a folder for the object's file");
        // Parented to the control, the watcher lives as long as it does and reports edits to
        // opened files.
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &RichEdit::objectFileChanged);
    }
    QTextCursor at(document());
    at.setPosition(object->position + 1);
    const QString name = at.charFormat().toImageFormat().name();
    // Each opening writes a new file in a new folder of its own inside the
    // private one, under the object's name: whatever the document names it,
    // the file can neither land elsewhere nor be one (or a link) made before.
    const QString folder = m_objectDir->filePath(QString::number(++m_openings));
    const QString path = QDir(folder).filePath(object->fileName);
    QFile file(path);
    // mkdir fails if the folder already exists and NewOnly fails if the file does, so each opening
    // writes a fresh file in a fresh folder.
    if (!QDir().mkdir(folder) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(object->data) != object->data.size())
        throw Exception("cannot write the object's file " + path.toStdString());
    file.close();
    // Maps the file to the image's resource name, by which objectFileChanged finds the character
    // later even after it has moved.
    m_openObjects[path] = name;
    m_watcher->addPath(path);
    // An opener, when one is set, is used instead of the desktop.
    const bool opened = m_opener ? m_opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        throw Exception("no program opens " + object->fileName.toStdString());
}

void RichEdit::objectFileChanged(const QString& path)
{
    const auto it = m_openObjects.find(path);
    if (it == m_openObjects.end())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;  // saved by replacing: the watcher sees the new file next time
    const QByteArray data = file.readAll();
    // A file saved by replacing it drops out of the watcher, so it is watched again.
    if (!m_watcher->files().contains(path))
        m_watcher->addPath(path);
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextFragment fr = f.fragment();
            QTextImageFormat image = fr.charFormat().toImageFormat();
            // The character is found by its resource name, not by position.
            if (!image.isValid() || image.name() != it->second)
                continue;
            // Unchanged bytes leave the document untouched and its modified state as it was.
            if (image.property(DocumentUnits::ObjectData).toByteArray() == data)
                return;
            image.setProperty(DocumentUnits::ObjectData, data);
            QTextCursor c(document());
            // Covers the one object character, setting the format with the new data on just that
            // span.
            c.setPosition(fr.position());
            c.setPosition(fr.position() + 1, QTextCursor::KeepAnchor);
            c.setCharFormat(image);
            // Only the first character with that name is updated; the document is marked modified
            // and listeners are told.
            document()->setModified(true);
            emit objectChanged();
            return;
        }
}
