#pragma once
// The rich edit control: a widget that holds formatted text, reads and
// writes it as RTF with our own codec, and offers what a rich text program
// asks of such a control, in its units. Positions are text positions (a
// paragraph end counts one); lengths are twips; plain text has CR LF line
// breaks. The Qt text widget it is built on stays behind this interface.
//
// What a program asks of it, in groups:
//  - content: plain text, clear, streams of the whole content or of the
//    selection as RTF or plain text;
//  - selection and caret: get, set, select all, replace, clear, keep the
//    caret in view, the rectangle of a position;
//  - flags: modified, read-only, word wrap, tabs, scroll bars, whether an
//    unfocused control shows its selection, a length limit;
//  - formats: of the selection's characters and paragraphs, the default font
//    and the colour of text without one of its own;
//  - clipboard, undo and redo, find, page formatting for printing, embedded
//    objects;
//  - notifications: content changed, selection changed, object changed;
//  - events for a subclass: keys, focus, double click, context menu, drag
//    and drop, and a hook before the text is drawn.
//
// It knows nothing of any program: no database, no captions of its own.

#include "platform/richedit/charformat.h"
#include "platform/richedit/paraformat.h"
#include "platform/core/exception.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class PageFormatter;
class QFileSystemWatcher;
class QMimeData;
class QPaintDevice;
class QPainter;
class QTemporaryDir;
class QTextCursor;
class QTextDocument;

class RichEdit : public QWidget {
    Q_OBJECT
    // As window layouts set them.
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(bool tabChangesFocus READ tabChangesFocus WRITE setTabChangesFocus)
    Q_PROPERTY(Qt::ScrollBarPolicy horizontalScrollBarPolicy READ horizontalScrollBarPolicy WRITE
                   setHorizontalScrollBarPolicy)
    Q_PROPERTY(Qt::ScrollBarPolicy verticalScrollBarPolicy READ verticalScrollBarPolicy WRITE
                   setVerticalScrollBarPolicy)
public:
    enum class Stream { Rtf, PlainText };
    struct FindFlags {
        bool matchCase = false;
        bool wholeWord = false;
    };
    // A picture or an embedded object at a position of the text.
    struct Object {
        int position = -1;
        QString className;  // empty for a plain picture
        QByteArray data;    // the embedded file's bytes
        QString fileName;   // the name it is opened under: a file's name, never a path
    };

    // The resolution the text is laid out at on the screen: a length of t
    // twips is t × layoutDpi ÷ 1440 of the control's pixels.
    static constexpr int layoutDpi = 96;

    explicit RichEdit(QWidget* parent = nullptr);
    ~RichEdit() override;

    // 1 or 2. Version 1 is the older control: applying a format ignores the
    // background colour and the paragraph spacings (before, after, line),
    // which it has no place for; reading and writing RTF are the same.
    int version() const { return m_version; }
    void setVersion(int version);

    // ---- content
    // The whole plain text, CR LF between lines; setting it replaces all
    // content, drops all formatting and clears the modified flag.
    QString text() const;
    void setText(const QString& text);
    // Empties the control.
    void clear();
    // Reads `bytes` as the whole content (clearing the modified flag) or in
    // place of the selection, leaving the caret after what was read. RTF
    // that does not begin as RTF raises RtfReadError and changes nothing.
    // Plain text is UTF-8 when it is valid UTF-8 and code page 1252
    // otherwise; its line breaks become paragraphs.
    void streamIn(const QByteArray& bytes, Stream format, bool selectionOnly = false);
    // The whole content or the selection, as RTF or as UTF-8 plain text.
    QByteArray streamOut(Stream format, bool selectionOnly = false) const;
    // Takes the whole content of `other` (text, formats, pictures and
    // objects) in place of its own, as reading what `other` writes as RTF
    // would, without writing and reading it; clears the modified flag and
    // the undo history.
    void copyContent(const RichEdit& other);
    // The length of the text in positions, as the selection counts them.
    int textLength() const;
    // The text one character per position, so that an offset into it is a
    // position of the control: a paragraph end U+2029, a line break U+2028,
    // a picture or an object U+FFFC; nothing for the end of the text.
    QString rawText() const;
    // Several ranges of the text changed in one step, for a view that shows
    // its text marked up: each range's text replaced by `text`, in the
    // format of the range's first character (of the character before it,
    // for an empty range) with `format` applied over it. Positions are those
    // before the change; the ranges come in order without overlapping.
    // Leaves no undo history and clears the modified flag.
    struct RangeEdit {
        int start = 0;
        int length = 0;
        QString text;
        CharFormat format;
    };
    void replaceRanges(const std::vector<RangeEdit>& edits);

    // ---- selection and caret; the caret is the selection's moving end
    int selStart() const;
    int selLength() const;
    // A negative length selects to the end; both are clamped to the text.
    void setSelection(int start, int length);
    void selectAll();
    // Selects all of the text with the caret at its start, which comes into
    // view: a long text shows its beginning, not its end.
    void selectAllFromStart();
    QString selectedPlainText() const;
    void replaceSelection(const QString& text);
    void clearSelection();  // deletes the selected text
    void ensureCaretVisible();
    // Where `position` shows, in the coordinates of viewport().
    QRect positionRect(int position) const;
    // The position whose character lies under a point of viewport(); -1
    // where there is no character.
    int positionAt(const QPoint& viewportPoint) const;
    // Where the lines of the text run, in the control's own coordinates: a
    // paragraph without indents starts at its left edge, and lines wrap at
    // its width.
    QRect textArea() const;
    // Blank pixels left and right of the text inside the control's frame,
    // in the text's background; 0 at first.
    int gutter() const { return m_gutter; }
    void setGutter(int pixels);
    // The widget the text is drawn on, which takes the mouse.
    QWidget* viewport() const;

    // ---- flags
    bool isModified() const;
    void setModified(bool modified);
    // A read-only control still takes text set by the program, still copies,
    // and still moves its caret and selects with the keyboard and the mouse.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    // Lines wrap at the control's width, or only at paragraph ends.
    bool wordWrap() const;
    void setWordWrap(bool on);
    // Tab moves the focus on instead of typing a tab.
    bool tabChangesFocus() const;
    void setTabChangesFocus(bool on);
    Qt::ScrollBarPolicy horizontalScrollBarPolicy() const;
    void setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy policy);
    Qt::ScrollBarPolicy verticalScrollBarPolicy() const;
    void setVerticalScrollBarPolicy(Qt::ScrollBarPolicy policy);
    // Whether the selection disappears while the control has no focus.
    bool hideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    // The most characters the user may type, paste or drop (0: no limit);
    // an insertion that would pass it is refused whole. The program's own
    // changes are not limited.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = std::max(0, length); }
    // Whether `count` more characters, in place of the selection, keep the
    // text within maxLength.
    bool canTake(int count) const;

    // ---- formats of the selection (of the caret's position when it is empty)
    CharFormat selectionCharFormat() const;
    void setSelectionCharFormat(const CharFormat& format);
    ParaFormat paragraphFormat() const;
    void setParagraphFormat(const ParaFormat& format);
    // The font of text that has no font of its own: all of a text set with
    // setText.
    QFont defaultFont() const;
    void setDefaultFont(const QFont& font);
    // Every character's size, and the default font's, multiplied by
    // `factor`: the text enlarged or reduced as it stands, its sizes in
    // proportion. Leaves no undo history.
    void scaleFontSizes(double factor);
    // The colour of text that has no colour of its own (the automatic colour).
    QColor textColor() const;
    void setTextColor(const QColor& color);

    // ---- clipboard: copy, cut and paste carry RTF (as text/rtf,
    // text/richtext and application/rtf) and plain text, and paste takes a
    // metafile picture too when there is no text. A read-only control copies
    // but neither cuts nor pastes; a copy of nothing leaves the clipboard as
    // it was. canPaste tells whether the clipboard holds what paste takes,
    // read-only or not.
    bool canPaste() const;
    bool clipboardHoldsMetafile() const;
    bool clipboardHoldsBitmap() const;

    // ---- undo and redo
    bool canUndo() const;
    bool canRedo() const;

    // ---- find: the first match of `text` in [start, end), or -1.
    int findText(const QString& text, int start, int end, FindFlags flags) const;

    // ---- printing
    // Lays out the text from `start` into a page of `pageTwips` (relative to
    // the device's printable area) on `device`, draws it with `painter` when
    // one is given, and answers the position of the first character that did
    // not fit (the text's length when all did). A page always takes at least
    // one line, so a caller stepping page by page always ends.
    int formatRange(QPaintDevice* device, QPainter* painter, const QRect& pageTwips, int start);

    // ---- embedded objects: a file carried inside the text with its picture
    // (the desktop's icon for the file when `picture` is null). The new
    // object replaces the selection and becomes the selection.
    void insertObject(const QString& className, const QString& fileName, const QByteArray& data, const QImage& picture);
    // The object when the selection is exactly one object character. A
    // press of the mouse on an object selects it, and so does a double click
    // (which then selects no word).
    std::optional<Object> selectedObject() const;
    QStringList objectVerbs() const;
    // Opens the selected object's file with `opener` (by default the
    // desktop's program for it) and watches the file: when it is saved, the
    // object takes its new bytes and objectChanged() is emitted. The file is
    // made new at each opening, in a folder of its own inside a private
    // folder of the control's (in the process's, ObjectFolder), under the
    // last part of the object's name.
    void doObjectVerb(int index);
    using Opener = std::function<bool(const QString& path)>;
    void setObjectOpener(Opener opener) { m_opener = std::move(opener); }

    // The whole content on the clipboard, as copy() puts a selection there,
    // whatever is selected; an empty text goes as an empty text, so that a
    // reader of the clipboard never finds what was there before.
    void copyAll();

public slots:
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();

signals:
    void contentChanged();
    void selectionChange();
    // The character format at the cursor changed (the format typing would
    // give), whether or not the text changed with it.
    void formatChange();
    void objectChanged();

protected:
    // Events of the text arrive here, whichever of the control's widgets the
    // window system gave them to; an override calls RichEdit's to have the
    // control act on the event as it would by itself.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Runs before the text is drawn.
    virtual void aboutToPaint() {}

    bool event(QEvent* event) override;

private:
    class View;
    friend QTextDocument& richEditDocument(const RichEdit& edit);

    QTextDocument* document() const;
    QTextCursor textCursor() const;
    void setTextCursor(const QTextCursor& cursor);
    void insertPlainBytes(const QByteArray& bytes, QTextCursor& cursor);
    void objectFileChanged(const QString& path);
    // Selects the embedded object under a point of the viewport, if any.
    bool selectObjectAt(const QPoint& viewportPoint);
    QMimeData* mimeDataOf(int start, int end) const;
    QMimeData* mimeDataFromSelection() const;
    bool canInsertFrom(const QMimeData* source) const;
    void insertFrom(const QMimeData* source);
    void showSelectionColours();

    View* m_view = nullptr;
    QEvent* m_forwarded = nullptr;  // an event the view passed here, on its way up
    int m_version = 2;
    int m_maxLength = 0;
    int m_gutter = 0;
    bool m_hideSelection = false;
    Opener m_opener;
    // Files of objects opened by a verb: path -> the object's picture name.
    std::unique_ptr<QTemporaryDir> m_objectDir;
    QFileSystemWatcher* m_watcher = nullptr;
    std::map<QString, QString> m_openObjects;
    int m_openings = 0;
    std::unique_ptr<PageFormatter> m_pages;
};
