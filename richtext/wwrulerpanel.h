#pragma once
// The editor window's ruler: a scale in the text's unit over the width the
// lines of the text control run in, and three markers for the paragraph at
// the selection: the first-line indent (pointing down, at the top), the left
// indent of the later lines and the right indent (pointing up, at the
// bottom).
//
// Positions are pixels from the scale's origin, which stands where a line
// without indent starts; the text lays out at RichEdit::layoutDpi, so a
// length of t twips is t × layoutDpi ÷ 1440 pixels here. The ticks fall
// every quarter centimetre (2.537 cm to the inch) or eighth of an inch.
//
// Dragging a marker and dropping it snaps it down to a tick, keeps the
// indent markers at least 48 pixels left of the right one (a right marker
// dropped too close is pushed to 48 pixels past the further of them), and
// applies the indents the markers then show to the selected paragraphs.

#include "richtext/measurementunits.h"

#include <QPointer>
#include <QWidget>

#include <array>

class TwwCustomRichEdit;

class TwwRulerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TwwRulerPanel(QWidget* parent = nullptr);

    enum Marker { FirstIndent, LeftIndent, RightIndent };

    void setEdit(TwwCustomRichEdit* edit);
    TwwCustomRichEdit* edit() const { return m_edit; }

    // Moves the markers to the indents of the paragraph at the selection.
    void UpdateMarkers();

    double markerPosition(Marker marker) const { return m_markers[marker]; }
    // Where a marker's picture is centred, in the ruler's coordinates.
    QPoint markerCentre(Marker marker) const;
    // The scale: its origin in the ruler's coordinates, its length, and the
    // pixels of one unit and of one tick.
    int origin() const;
    int scaleLength() const;
    double pixelsPerUnit() const;
    double tickPixels() const;

    // The smallest room, in pixels, between an indent marker and the right one.
    static constexpr int minimumGap = 48;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TwwMeasurementUnits units() const;
    QRect scaleArea() const;
    void drop(Marker marker);

    QPointer<TwwCustomRichEdit> m_edit;
    std::array<double, 3> m_markers{0, 0, 0};
    int m_dragged = -1;
    int m_grip = 0;  // where in the marker the mouse took it
};
