/*
 * Draws the ruler and turns marker drags into paragraph indents. m_markers holds three pixel
 * positions measured from origin(). UpdateMarkers fills them from the edit's paragraph format. A
 * press picks a marker and the grip offset, moves shift it within the scale, and the release calls
 * drop, which snaps it, keeps the gap, sends the indents to the edit, and reads them back. origin
 * and scaleLength follow the edit's text area when the edit is a sibling, and the ruler's own
 * insets otherwise.
 */
#include "resources/resources.h"
#include "richtext/wwrulerpanel.h"

#include "platform/ui/guard.h"
#include "richtext/wwcustomrichedit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int markerSize = 11;
constexpr int insetX = 6;
constexpr int insetY = 4;

// One inch is 1440 twips and layoutDpi pixels. For example, 720 twips is half of layoutDpi. The
// reverse conversion rounds to the nearest twip.
double twipsToPixels(int twips) { return twips * double(RichEdit::layoutDpi) / 1440.0; }
int pixelsToTwips(double pixels) { return int(std::lround(pixels * 1440.0 / RichEdit::layoutDpi)); }

// Each picture is rendered from its SVG into a transparent 11-pixel square on the first call, and
// the function-local statics then serve it for the rest of the run.
const QPixmap& markerPicture(bool up)
{
    static const auto render = [](const char* path) {
        QPixmap p(markerSize, markerSize);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        QSvgRenderer(QString::fromLatin1(path)).render(&painter);
        return p;
    };
    static const QPixmap upPicture = render(":/pictures/richedit/wwRulerUp.svg");
    static const QPixmap downPicture = render(":/pictures/richedit/wwRulerDown.svg");
    return up ? upPicture : downPicture;
}

}  // namespace

TwwRulerPanel::TwwRulerPanel(QWidget* parent) : QWidget(parent)
{
    initTessResources();
    setObjectName(QStringLiteral("Ruler"));
    setAccessibleName(QStringLiteral("Ruler"));
    // Screens above 96 dpi get a ruler two pixels taller.
    setFixedHeight(logicalDpiY() > 96 ? 27 : 25);
    setMouseTracking(false);
}

void TwwRulerPanel::setEdit(TwwCustomRichEdit* edit)
{
    m_edit = edit;
    UpdateMarkers();
}

// Without an edit the ruler measures in inches.
TwwMeasurementUnits TwwRulerPanel::units() const
{
    return m_edit ? m_edit->MeasurementUnits() : TwwMeasurementUnits::muInches;
}

double TwwRulerPanel::pixelsPerUnit() const
{
    return units() == TwwMeasurementUnits::muCentimeters ? RichEdit::layoutDpi / 2.537 : double(RichEdit::layoutDpi);
}

// In inches at a layoutDpi of 96, a tick is 96 / 8 = 12 pixels.
double TwwRulerPanel::tickPixels() const
{
    return pixelsPerUnit() / (units() == TwwMeasurementUnits::muCentimeters ? 4 : 8);
}

// The edit's geometry can be turned into ruler coordinates only when both share a parent. Then the
// origin is the edit's x plus its text area's left, less the ruler's x. For example, 10 + 4 - 0 =
// 14.
int TwwRulerPanel::origin() const
{
    if (!m_edit || !parentWidget() || m_edit->parentWidget() != parentWidget())
        return insetX;
    return m_edit->x() + m_edit->textArea().left() - x();
}

int TwwRulerPanel::scaleLength() const
{
    if (!m_edit)
        return std::max(0, width() - 2 * insetX);
    return m_edit->textArea().width();
}

QRect TwwRulerPanel::scaleArea() const { return rect().adjusted(insetX, insetY, -insetX, -insetY); }

// The first-indent marker sits half a marker below the scale's top and the other two half a marker
// above its bottom. x is rounded from the fractional position.
QPoint TwwRulerPanel::markerCentre(Marker marker) const
{
    const QRect scale = scaleArea();
    const int x = origin() + int(std::lround(m_markers[marker]));
    const int y = marker == FirstIndent ? scale.top() + markerSize / 2 : scale.bottom() - markerSize / 2;
    return QPoint(x, y);
}

// The left marker adds the offset to the start indent, so startIndent 720 and offset 360 put it at
// 1080 twips. The right marker is measured back from the scale's end. Without an edit the markers
// keep their values, and the ruler is only repainted.
void TwwRulerPanel::UpdateMarkers()
{
    if (m_edit) {
        const ParaFormat p = m_edit->paragraphFormat();
        m_markers[FirstIndent] = twipsToPixels(p.startIndent);
        m_markers[LeftIndent] = twipsToPixels(p.startIndent + p.offset);
        m_markers[RightIndent] = scaleLength() - twipsToPixels(p.rightIndent);
    }
    update();
}

void TwwRulerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect scale = scaleArea();
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.fillRect(scale, Qt::white);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = scale.adjusted(-2, -2, 2, 2);
    frame.lineWidth = 2;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);

    painter.save();
    painter.setClipRect(scale);
    painter.setPen(Qt::black);
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    // ticksPerUnit comes out as exactly 8 for inches and 4 for centimetres. count is how many
    // whole ticks fit in the scale, and tick 0 at the origin is never drawn.
    const int start = origin();
    const double unit = pixelsPerUnit();
    const double tick = tickPixels();
    const int ticksPerUnit = int(std::lround(unit / tick));
    const int count = int(scaleLength() / tick);
    for (int k = 1; k <= count; ++k) {
        const int x = start + int(std::lround(k * tick));
        // Every whole unit gets its number in place of a line, and half units get a longer line.
        // For inches, k = 8 prints "1" and k = 4 draws the half-inch line. For centimetres the
        // same holds for k = 4 and k = 2.
        if (k % ticksPerUnit == 0) {
            const QString number = QString::number(k / ticksPerUnit);
            const QRect box(x - 10, scale.top() + 3, 20, painter.fontMetrics().height());
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, number);
        } else if (2 * k % ticksPerUnit == 0) {
            painter.drawLine(x, scale.top() + 7, x, scale.bottom() - 5);
        } else {
            painter.drawLine(x, scale.top() + 8, x, scale.bottom() - 7);
        }
    }
    painter.restore();

    // The clip was restored first, so markers at the scale's ends are drawn whole. Only the
    // first-indent marker uses the downward picture.
    for (Marker m : {FirstIndent, LeftIndent, RightIndent}) {
        const QPoint c = markerCentre(m);
        painter.drawPixmap(c.x() - markerSize / 2, c.y() - markerSize / 2, markerPicture(m != FirstIndent));
    }
}

// The first marker whose 11-pixel box holds the point wins. A press outside every box leaves
// m_dragged at -1, so moves and the release do nothing.
void TwwRulerPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_edit)
        return;
    const QPoint at = event->position().toPoint();
    // The right marker is looked at last: at the right edge, the left one
    // stays reachable.
    for (Marker m : {FirstIndent, LeftIndent, RightIndent}) {
        const QPoint c = markerCentre(m);
        const QRect box(c.x() - markerSize / 2, c.y() - markerSize / 2, markerSize, markerSize);
        if (box.contains(at)) {
            m_dragged = m;
            // The grip keeps the marker from jumping its centre to the cursor when the drag
            // starts.
            m_grip = at.x() - c.x();
            return;
        }
    }
}

// Without mouse tracking, moves arrive only while a button is held. The position is only clamped
// to the scale and repainted, and the edit is changed on release.
void TwwRulerPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragged < 0)
        return;
    const double x = event->position().x() - m_grip - origin();
    m_markers[m_dragged] = std::clamp(x, 0.0, double(scaleLength()));
    update();
}

void TwwRulerPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragged < 0 || event->button() != Qt::LeftButton)
        return;
    // The drag is ended before drop runs, so a failure in drop cannot leave it running.
    const Marker marker = Marker(m_dragged);
    m_dragged = -1;
    guarded([&] { drop(marker); });
}

// Snapping floors to a tick. The 1e-9 keeps a position that is a tick multiple up to rounding from
// falling one tick lower. With 12-pixel ticks, 35.9 becomes 24.
void TwwRulerPanel::drop(Marker marker)
{
    const double tick = tickPixels();
    const auto snapped = [tick](double x) { return std::floor(x / tick + 1e-9) * tick; };
    double& dropped = m_markers[marker];
    dropped = snapped(dropped);
    // A right marker pushed out to the gap is not snapped again, so it can rest between ticks.
    if (marker == RightIndent) {
        const double furthest = std::max(m_markers[FirstIndent], m_markers[LeftIndent]);
        if (dropped < furthest + minimumGap)
            dropped = furthest + minimumGap;
        TwwCustomRichEdit::ParagraphSettings s;
        s.mask = ParaFormat::RightIndent;
        s.rightIndent = pixelsToTwips(scaleLength() - dropped);
        m_edit->SetParagraphFormat(s);
    } else {
        // An indent marker past the limit goes to the last tick at or before it, and never below
        // 0. With right 290 and ticks of 12, the limit 242 becomes 240.
        const double limit = m_markers[RightIndent] - minimumGap;
        if (dropped > limit)
            dropped = std::max(0.0, snapped(limit));
        // Both indents are sent from both markers, even though only one moved, because offset
        // depends on both.
        const int start = pixelsToTwips(m_markers[FirstIndent]);
        const int left = pixelsToTwips(m_markers[LeftIndent]);
        TwwCustomRichEdit::ParagraphSettings s;
        s.mask = ParaFormat::Offset | ParaFormat::StartIndent;
        s.startIndent = start;
        s.offset = left - start;
        m_edit->SetParagraphFormat(s);
    }
    // Reading the format back makes the markers show what the edit actually applied.
    UpdateMarkers();
}
