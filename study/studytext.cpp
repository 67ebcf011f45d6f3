/*
 * A read-only rich text control that keeps the loaded text in a hidden editor and rebuilds its own
 * content from it on every showMarks. Each marked range is replaced by the mark's shown text.
 * While it rebuilds, it records segments that pair stretches of shown text with stretches of
 * spoken text. markAt, spokenOffset and positionOfSpoken then search those segments by binary
 * search. Clicks, Space or Enter, and tooltips over a mark hand the mark's tag or hint onward.
 */
#include "study/studytext.h"

#include "platform/richedit/rtfreaderror.h"
#include "platform/ui/guard.h"
#include "study/studytextaccessible.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace {

QString spokenLines(QStringView text)
{
    // Both separators become LF and the length is unchanged, so a plain segment has the same
    // length shown and spoken.
    QString out = text.toString();
    for (QChar& c : out)
        if (c == QChar(0x2029) || c == QChar(0x2028))
            c = u'\n';
    return out;
}

}  // namespace

StudyText::StudyText(QWidget* parent) : RichEdit(parent)
{
    StudyTextAccessible::install();
    m_kept = new RichEdit(this);
    m_kept->hide();
    setReadOnly(true);
    viewport()->installEventFilter(this);
    viewport()->setMouseTracking(true);
}

StudyText::~StudyText() = default;

void StudyText::setZoom(int percent)
{
    m_zoom = percent;
    // Moving the marks in is sound because showMarks stores its argument back into m_marks.
    showMarks(std::move(m_marks));
}

void StudyText::setContent(const QByteArray& content)
{
    // The font is taken only at the first load, so later zooms scale from the control's own size
    // and not from an already scaled one.
    if (!m_haveBaseFont) {
        m_baseFont = font();
        m_haveBaseFont = true;
    }
    m_kept->setDefaultFont(m_baseFont);
    try {
        m_kept->streamIn(content, Stream::Rtf);
    } catch (const RtfReadError&) {
        m_kept->streamIn(content, Stream::PlainText);
    }
    m_original = m_kept->rawText();
    showMarks({});
}

void StudyText::showMarks(std::vector<Mark> marks)
{
    const int caret = selStart();
    m_marks = std::move(marks);
    copyContent(*m_kept);
    setDefaultFont(m_baseFont);
    // Scaling follows a fresh copy of the kept text, so zooms never compound: 150 always means 1.5
    // times the kept sizes.
    scaleFontSizes(m_zoom / 100.0);
    std::vector<RangeEdit> edits;
    edits.reserve(m_marks.size());
    m_segments.clear();
    m_spoken.clear();
    int kept = 0;   // in the text as kept
    int shown = 0;  // in the control
    // Does nothing when upTo is not past kept, as happens between two adjacent marks.
    const auto plain = [&](int upTo) {
        if (upTo <= kept)
            return;
        m_segments.push_back({shown, upTo - kept, int(m_spoken.size()), upTo - kept, -1});
        m_spoken += spokenLines(QStringView(m_original).mid(kept, upTo - kept));
        shown += upTo - kept;
        kept = upTo;
    };
    for (int i = 0; i < int(m_marks.size()); ++i) {
        const Mark& m = m_marks[std::size_t(i)];
        plain(m.start);
        edits.push_back({m.start, m.length, m.shown, m.format});
        // A mark of length 0 still gets a segment: shown "___" spoken as "oculta" spans 3 shown
        // and 6 spoken characters.
        m_segments.push_back({shown, int(m.shown.size()), int(m_spoken.size()), int(m.spoken.size()), i});
        m_spoken += m.spoken;
        shown += int(m.shown.size());
        kept = m.start + m.length;
    }
    plain(int(m_original.size()));
    replaceRanges(edits);
    setSelection(std::min(caret, textLength()), 0);
}

int StudyText::segmentAtShown(int position) const
{
    // The last segment that starts at or before the position.
    const auto it = std::upper_bound(m_segments.begin(), m_segments.end(), position,
                                     [](int p, const Segment& s) { return p < s.shownStart; });
    // Returns -1 when no segment starts at or before the position, as for an empty text or a
    // negative position.
    return it == m_segments.begin() ? -1 : int(it - m_segments.begin()) - 1;
}

int StudyText::markAt(int position) const
{
    // A mark that shows nothing cannot be under a position.
    const int s = segmentAtShown(position);
    if (s < 0)
        return -1;
    const Segment& seg = m_segments[std::size_t(s)];
    if (seg.mark >= 0 && position < seg.shownStart + seg.shownLength)
        return seg.mark;
    return -1;
}

int StudyText::shownPosition(int position) const
{
    int delta = 0;
    for (const Mark& m : m_marks) {
        // Only marks that end at or before the position shift it. A mark at 4 of length 5 shown as
        // 3 characters moves position 10 to 8.
        if (m.start + m.length > position)
            break;
        delta += int(m.shown.size()) - m.length;
    }
    return position + delta;
}

int StudyText::spokenOffset(int position) const
{
    const int s = segmentAtShown(position);
    if (s < 0)
        return std::max(0, position);
    const Segment& seg = m_segments[std::size_t(s)];
    if (seg.mark >= 0)
        return seg.spokenStart + (position >= seg.shownStart + seg.shownLength ? seg.spokenLength : 0);
    return seg.spokenStart + std::min(position - seg.shownStart, seg.spokenLength);
}

int StudyText::positionOfSpoken(int offset) const
{
    const auto it = std::upper_bound(m_segments.begin(), m_segments.end(), offset,
                                     [](int o, const Segment& s) { return o < s.spokenStart; });
    if (it == m_segments.begin())
        return 0;
    const Segment& seg = *(it - 1);
    // The reverse mapping lands on the mark's shown start or end, never inside the mark.
    if (seg.mark >= 0)
        return offset >= seg.spokenStart + seg.spokenLength ? seg.shownStart + seg.shownLength : seg.shownStart;
    return seg.shownStart + std::min(offset - seg.spokenStart, seg.shownLength);
}

void StudyText::keyPressEvent(QKeyEvent* event)
{
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter;
    if (activates && event->modifiers() == Qt::NoModifier) {
        // The caret stands before a character: the mark it is in, or the one
        // it has just passed (the caret at a word's end).
        const int caret = selStart();
        int mark = markAt(caret);
        if (mark < 0 && caret > 0)
            mark = markAt(caret - 1);
        if (mark >= 0) {
            event->accept();
            const int tag = m_marks[std::size_t(mark)].tag;
            if (onMarkActivated)
                guarded([&] { onMarkActivated(tag); });
            return;
        }
    }
    RichEdit::keyPressEvent(event);
}

bool StudyText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A click that leaves a selection does not activate, so dragging to select text over a
            // mark is not taken as a click.
            if (mouse->button() == Qt::LeftButton && selLength() == 0) {
                const int mark = markAt(positionAt(mouse->position().toPoint()));
                if (mark >= 0 && onMarkActivated) {
                    const int tag = m_marks[std::size_t(mark)].tag;
                    guarded([&] { onMarkActivated(tag); });
                }
            }
        } else if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int mark = markAt(positionAt(help->pos()));
            const QString hint = mark >= 0 ? m_marks[std::size_t(mark)].hint : QString();
            if (!hint.isEmpty()) {
                QToolTip::showText(help->globalPos(), hint, viewport());
                return true;
            }
            // Hides any mark hint still showing; the event is passed on only when the control has
            // a tooltip of its own.
            QToolTip::hideText();
            // The control's own hint, where it has one, stands for the rest.
            if (toolTip().isEmpty())
                return true;
        }
    }
    return RichEdit::eventFilter(watched, event);
}
