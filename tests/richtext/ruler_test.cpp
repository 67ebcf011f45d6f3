// The editor window's ruler: its scale, the markers it places from the
// paragraph, and the indents a dropped marker applies.
#include "richtext/wwrichparagraphdialog.h"
#include "tests/richtext/editorfixture.h"
#include "ui_wwrichparagraphdialog.h"

#include <cmath>

namespace {

// Converts twips to pixels at 96 pixels per inch and 1440 twips per inch. For example, 720 twips
// is 48 px, 360 is 24, 1440 is 96, and 1135 is about 75.67.
double pixels(int twips) { return twips * 96.0 / 1440.0; }

// Each test opens a fresh editor through onRuler. The fixture's `source` is handed to withEditor
// each time, so a setting changed on it between two onRuler calls takes effect in the next editor
// opened.
class RulerTest : public EditorFixture {
protected:
    // Opens the editor and runs `act` on its ruler and text.
    void onRuler(std::function<void(TwwRulerPanel&, TwwCustomRichEdit&, TwwRichEditForm&)> act)
    {
        withEditor(source, [act](TwwRichEditForm& form, Ui::TwwRichEditForm&) {
            // The caret goes at position 0 so the ruler shows, and the paragraph calls change, the
            // first paragraph. Closing the form with Rejected afterwards ends its dialog run and
            // keeps no change.
            form.RichEdit1->setSelection(0, 0);
            act(*form.Ruler, *form.RichEdit1, form);
            form.done(QDialog::Rejected);
        });
    }
    // Drags a marker by the mouse to `x` pixels from the scale's origin.
    static void drag(TwwRulerPanel& ruler, TwwRulerPanel::Marker marker, double x)
    {
        // The press starts on the marker's centre so that marker is the one grabbed. The target
        // keeps the same y, so only x moves; x counts from the scale's origin and is rounded, so
        // 12 becomes origin + 12.
        const QPoint from = ruler.markerCentre(marker);
        const QPoint to(ruler.origin() + int(std::lround(x)), from.y());
        QTest::mousePress(&ruler, Qt::LeftButton, {}, from);
        // A move at the midpoint comes between press and release, so the ruler sees a drag in
        // motion rather than a jump.
        QTest::mouseMove(&ruler, (from + to) / 2);
        QTest::mouseMove(&ruler, to);
        QTest::mouseRelease(&ruler, Qt::LeftButton, {}, to);
    }
    // A marker stands on a tick when its position is a whole number of ticks.
    static bool onTick(const TwwRulerPanel& ruler, double position)
    {
        // Converts the position to ticks and checks how far it is from the nearest whole tick,
        // measured back in pixels. With 12-pixel ticks, 48 is exactly 4 ticks, so true. 50 is
        // about 4.17 ticks, 2 px off, so false.
        const double ticks = position / ruler.tickPixels();
        return std::abs(ticks - std::round(ticks)) * ruler.tickPixels() < 0.1;
    }
};

TEST_F(RulerTest, TheScaleIsInTheTextsUnitAndCoversTheLinesWidth)
{
    onRuler([](TwwRulerPanel& ruler, TwwCustomRichEdit& text, TwwRichEditForm& form) {
        // Default unit: 96/2.537 is about 37.84 pixels per unit, and four ticks per unit gives
        // about 9.46 pixels per tick.
        EXPECT_NEAR(ruler.pixelsPerUnit(), 96 / 2.537, 1e-9);
        EXPECT_NEAR(ruler.tickPixels(), 96 / 2.537 / 4, 1e-9);
        // The scale is exactly as long as the text area, so a right marker at scaleLength means no
        // right indent.
        EXPECT_EQ(ruler.scaleLength(), text.textArea().width());
        EXPECT_EQ(ruler.height(), 25);
        EXPECT_EQ(ruler.width(), form.controls()->ClientArea->width());
        // The scale starts where a line without indent does.
        const QRect caret = text.positionRect(0);
        // The caret's top-left is mapped from the viewport to the form and then into the ruler, so
        // both x values are in ruler coordinates. One pixel of slack allows for rounding.
        const int lineStart = ruler.mapFrom(&form, text.viewport()->mapTo(&form, caret.topLeft())).x();
        EXPECT_NEAR(ruler.origin(), lineStart, 1);
    });
    // Switching the source to inches before the second editor opens gives 96 pixels per unit, and
    // ticks of 12 px, which is eight per inch.
    source.setMeasurementUnits(TwwMeasurementUnits::muInches);
    onRuler([](TwwRulerPanel& ruler, TwwCustomRichEdit&, TwwRichEditForm&) {
        EXPECT_EQ(ruler.pixelsPerUnit(), 96);
        EXPECT_EQ(ruler.tickPixels(), 12);
    });
}

TEST_F(RulerTest, MarkersStandAtTheParagraphsIndents)
{
    onRuler([](TwwRulerPanel& ruler, TwwCustomRichEdit& text, TwwRichEditForm& form) {
        ParaFormat p;
        p.mask = ParaFormat::StartIndent | ParaFormat::Offset | ParaFormat::RightIndent;
        // In pixels the first line starts at 720 twips, which is 48. Later lines add the 360-twip
        // offset, giving 72. The right marker sits 1440 twips, which is 96 px, before the scale's
        // end.
        p.startIndent = 720;
        p.offset = 360;
        p.rightIndent = 1440;
        text.setParagraphFormat(p);
        // The selection-change handler is called directly, since setting the format in code does
        // not move the selection that would update the ruler.
        form.RichEdit1SelectionChange();
        EXPECT_DOUBLE_EQ(ruler.markerPosition(TwwRulerPanel::FirstIndent), 48);
        EXPECT_DOUBLE_EQ(ruler.markerPosition(TwwRulerPanel::LeftIndent), 72);
        EXPECT_DOUBLE_EQ(ruler.markerPosition(TwwRulerPanel::RightIndent), ruler.scaleLength() - 96);
        // The first line's marker points down from the top, the others up
        // from the bottom.
        EXPECT_LT(ruler.markerCentre(TwwRulerPanel::FirstIndent).y(), ruler.markerCentre(TwwRulerPanel::LeftIndent).y());
        EXPECT_EQ(ruler.markerCentre(TwwRulerPanel::LeftIndent).y(), ruler.markerCentre(TwwRulerPanel::RightIndent).y());
        // The text's first line starts under the first-line marker.
        const QRect caret = text.positionRect(0);
        const int lineStart = ruler.mapFrom(&form, text.viewport()->mapTo(&form, caret.topLeft())).x();
        EXPECT_NEAR(ruler.markerCentre(TwwRulerPanel::FirstIndent).x(), lineStart, 1);
    });
}

TEST_F(RulerTest, ADroppedMarkerSnapsToATickAndAppliesTheIndentItShows)
{
    struct Case {
        const char* what;
        TwwRulerPanel::Marker marker;
        double to;
    };
    // Targets are pixels from the scale's origin. The 12-pixel case moves the first-line marker
    // only a little more than one default tick.
    const Case cases[] = {
        {"first line in", TwwRulerPanel::FirstIndent, 100},
        {"later lines in", TwwRulerPanel::LeftIndent, 50},
        {"first line a little", TwwRulerPanel::FirstIndent, 12},
        {"right indent", TwwRulerPanel::RightIndent, 300},
    };
    for (const Case& c : cases) {
        // Each case opens its own editor, so the drags of earlier cases do not carry over.
        onRuler([&c](TwwRulerPanel& ruler, TwwCustomRichEdit& text, TwwRichEditForm&) {
            drag(ruler, c.marker, c.to);
            const double at = ruler.markerPosition(c.marker);
            EXPECT_TRUE(onTick(ruler, at)) << c.what << ": " << at;
            // Snapping goes down to the tick at or below the drop point, allowing 0.5 px for the
            // rounding in drag. With 9.46-pixel ticks, a drop at 100 is about 10.57 ticks and
            // lands on tick 10, at about 94.6.
            EXPECT_LE(at, c.to + 0.5) << c.what << ": snapped down";
            EXPECT_GT(at, c.to - ruler.tickPixels() - 0.5) << c.what << ": to the nearest tick";
            const ParaFormat p = text.paragraphFormat();
            // After any single drop all three markers must agree with the stored paragraph. The
            // first line is startIndent, later lines are startIndent + offset, and the right
            // marker is rightIndent measured back from the scale's end.
            EXPECT_NEAR(pixels(p.startIndent), ruler.markerPosition(TwwRulerPanel::FirstIndent), 0.1) << c.what;
            EXPECT_NEAR(pixels(p.startIndent + p.offset), ruler.markerPosition(TwwRulerPanel::LeftIndent), 0.1)
                << c.what;
            EXPECT_NEAR(ruler.scaleLength() - pixels(p.rightIndent), ruler.markerPosition(TwwRulerPanel::RightIndent),
                        0.1)
                << c.what;
        });
    }
}

TEST_F(RulerTest, IndentMarkersKeep48PixelsFromTheRightOne)
{
    onRuler([](TwwRulerPanel& ruler, TwwCustomRichEdit& text, TwwRichEditForm&) {
        // The right marker is placed first so the left marker's limit, minimumGap before it, is
        // known.
        drag(ruler, TwwRulerPanel::RightIndent, 200);
        const double right = ruler.markerPosition(TwwRulerPanel::RightIndent);
        // A left marker dropped too near stops 48 pixels short, on a tick.
        drag(ruler, TwwRulerPanel::LeftIndent, right - 10);
        const double left = ruler.markerPosition(TwwRulerPanel::LeftIndent);
        EXPECT_LE(left, right - TwwRulerPanel::minimumGap + 0.1);
        // The stop is at most minimumGap before the right marker and less than one tick further
        // back, because the limit itself is then snapped down to a tick.
        EXPECT_GT(left, right - TwwRulerPanel::minimumGap - ruler.tickPixels());
        EXPECT_TRUE(onTick(ruler, left));
        // A right marker dropped too near is pushed 48 pixels past the
        // further of the two.
        drag(ruler, TwwRulerPanel::FirstIndent, 20);
        drag(ruler, TwwRulerPanel::RightIndent, 5);
        EXPECT_NEAR(ruler.markerPosition(TwwRulerPanel::RightIndent), left + TwwRulerPanel::minimumGap, 0.1);
        const ParaFormat p = text.paragraphFormat();
        EXPECT_NEAR(ruler.scaleLength() - pixels(p.rightIndent), left + TwwRulerPanel::minimumGap, 0.1);
    });
}

TEST_F(RulerTest, TheParagraphDialogMovesTheMarkers)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        // The handler is registered before the menu action because triggering it runs the dialog
        // modally. It types 2 cm, about 2 × 1440 / 2.537 = 1135 twips, and presses OK.
        whenModal<TwwRichParagraphDialog>([](TwwRichParagraphDialog& d) {
            d.controls()->LeftEdit->setText(QStringLiteral("2 cm"));
            d.controls()->OKBtn->click();
        });
        ui.Paragraph1->trigger();
        // After OK the left marker moves to about 75.67 px without any selection change.
        EXPECT_NEAR(form.Ruler->markerPosition(TwwRulerPanel::LeftIndent), pixels(1135), 0.1);
        form.done(QDialog::Rejected);
    });
}

}  // namespace
