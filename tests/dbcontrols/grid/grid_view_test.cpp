// What the grid shows and how the mouse drives it: the columns and their
// measures, "(Memo)", the indicator following the table's state, the focus
// highlight, clicks, the wheel, column dragging, the scroll bars, the memo
// dialog, and reading only the rows it shows.
#include "dataset/wwdbedit.h"
#include "dbcontrols/common/wwmemodialog.h"
#include "tests/dbcontrols/grid/gridfixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <gmock/gmock.h>

#include <functional>

namespace {

// Adds two helpers: one for tests that must reach the modal memo dialog, and one for tests that
// need the colour painted inside a cell.
class GridView : public GridFixture {
protected:
    // Runs `inspect` on the memo dialog that the action opens, then closes it
    // if `inspect` did not. Fails when no dialog opens.
    void withModal(const std::function<void()>& action, const std::function<void(TwwMemoDialog*)>& inspect)
    {
        // The action can block inside the dialog's own event loop, so the check is queued with a
        // zero timer. The timer fires from that loop once the dialog is the active modal widget.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TwwMemoDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            inspect(dialog);
            // Closing the dialog ends its event loop so that action() can return; if the dialog
            // stayed open the test would never get past action().
            if (dialog->isVisible())
                dialog->reject();
        });
        action();
        // If the action opened no modal loop, the queued check has not run yet. This call runs it,
        // it finds no dialog, and `seen` stays false.
        QApplication::processEvents();
        EXPECT_TRUE(seen) << "no memo dialog opened";
    }
    QColor pixel(int row, int column)
    {
        // The viewport is grabbed as an image, and the colour is sampled 3 pixels in from the
        // cell's right edge and 2 pixels below its top.
        const QImage image = grid->viewport()->grab().toImage();
        const QRect cell = grid->cellRect(row, column);
        return image.pixelColor(cell.right() - 3, cell.top() + 2);
    }
};

TEST_F(GridView, ColumnsComeFromTheListWithDigitWidthsWidenedToTheirTitles)
{
    openWith(2);
    makeGrid();
    ASSERT_EQ(grid->columnCount(), 5);
    // Widths are given in digits. Each expected width is the digit count times the advance of '0'
    // in the grid's font, plus 4. For example, 50 digits at 7 px gives 354.
    const int digit = QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('0'));
    const int widths[] = {50, 40, 25, 70, 10};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid->columnWidth(c), widths[c] * digit + 4) << c;
    EXPECT_EQ(grid->columnTitle(3), QStringLiteral("PrimeiraLinha"));

    // The list can only change while the table is closed. Each entry holds a field name, a width
    // and a title, separated by tabs. "Nenhum" names no field and is dropped, which leaves two
    // columns. Texto's one-digit width is narrower than its title, so the column takes the title's
    // width in TitleFont plus 4.
    table->Close();
    grid->setSelected({QStringLiteral("Texto\t1\tO texto inteiro"), QStringLiteral("Nenhum\t5\tSkipped"),
                       QStringLiteral("Autor\t3\tAutor")});
    table->Open();  // the list applies at every opening
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->columnField(0), field("Texto"));
    EXPECT_EQ(grid->columnWidth(0), QFontMetrics(grid->TitleFont()).horizontalAdvance(QStringLiteral("O texto inteiro")) + 4);
    EXPECT_GT(grid->columnWidth(0), digit + 4);
    // Applying the list also writes each entry's width into its field's DisplayWidth.
    EXPECT_EQ(field("Autor")->DisplayWidth(), 3);
}

TEST_F(GridView, MemoCellsShowTheirPlaceholderAndAnEmptyTableShowsNothing)
{
    openWith(2);
    makeGrid();
    // Cells are addressed by grid row and column: row 1, column 3 is the second record's
    // PrimeiraLinha. The memo column shows "(Memo)" instead of its content.
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("T1"));
    EXPECT_EQ(grid->cellText(1, 3), QStringLiteral("L2"));
    EXPECT_EQ(grid->cellText(0, 4), QStringLiteral("(Memo)"));
    EXPECT_EQ(grid->cellText(1, 4), QStringLiteral("(Memo)"));
    // Deleting both records empties the table. Every cell, the memo column included, then reads
    // empty, and no marker is drawn.
    table->First();
    table->Delete();
    table->Delete();
    EXPECT_EQ(grid->cellText(0, 4), QString());
    EXPECT_EQ(grid->cellText(0, 0), QString());
    EXPECT_EQ(grid->currentMarker(), TwwDBGrid::Marker::None);
}

TEST_F(GridView, TheIndicatorFollowsTheTablesState)
{
    openWith(3);
    makeGrid();
    // A second data-aware control on the same source. Typing into it puts the table in edit, and
    // the grid's marker follows that change as well as Post, Insert and Cancel called directly on
    // the table.
    auto* edit = new TwwDBEdit(&window);
    edit->setDataSource(source);
    edit->setDataField(QStringLiteral("Titulo"));
    edit->show();
    EXPECT_EQ(grid->currentMarker(), TwwDBGrid::Marker::Browse);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(grid->currentMarker(), TwwDBGrid::Marker::Edit);
    table->Post();
    EXPECT_EQ(grid->currentMarker(), TwwDBGrid::Marker::Browse);
    table->Insert();
    EXPECT_EQ(grid->currentMarker(), TwwDBGrid::Marker::Insert);
    table->Cancel();
    EXPECT_EQ(grid->currentMarker(), TwwDBGrid::Marker::Browse);
}

TEST_F(GridView, OnlyTheFocusedGridHighlightsTheSelectedCell)
{
    openWith(3);
    makeGrid();
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    const QColor base = grid->palette().color(QPalette::Base);
    // If the palette used one colour for both roles, the comparisons below could not tell
    // highlighted cells from plain ones.
    ASSERT_NE(highlight, base);
    // While the grid has focus, the current cell at row 0, column 0 is painted in the highlight
    // colour, and row 1 is painted in the base colour.
    EXPECT_EQ(pixel(0, 0), highlight);
    EXPECT_EQ(pixel(1, 0), base);
    // Moving focus elsewhere removes the highlight, but the row marker remains Browse.
    // processEvents lets the focus change repaint before the grab.
    auto* other = new QLineEdit(&window);
    other->show();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(pixel(0, 0), base);
    EXPECT_EQ(grid->currentMarker(), TwwDBGrid::Marker::Browse);
}

TEST_F(GridView, AClickMakesItsRecordAndColumnCurrentAndTheWheelMovesOneRecordANotch)
{
    openWith(10);
    makeGrid();
    // The grid shows records from record 1 at the top, so a click on row 3 makes record 4 current,
    // and the clicked column becomes selected.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 1));
    EXPECT_EQ(table->RecNo(), 4);
    EXPECT_EQ(grid->selectedColumn(), 1);
    // A click on a title changes nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(grid->cellRect(0, 0).center().x(), 3));
    EXPECT_EQ(table->RecNo(), 4);
    EXPECT_EQ(grid->selectedColumn(), 1);

    // A wheel delta of -240 is two notches of 120 downward, which moves record 4 to 6. A delta of
    // +120 is one notch upward, which brings it back to 5.
    const QPoint at = cellCentre(0, 0);
    QWheelEvent down(at, grid->viewport()->mapToGlobal(at), {}, {0, -240}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &down);
    EXPECT_EQ(table->RecNo(), 6);
    QWheelEvent up(at, grid->viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &up);
    EXPECT_EQ(table->RecNo(), 5);
}

TEST_F(GridView, DraggingTitlesResizesAndMovesColumns)
{
    openWith(2);
    makeGrid();
    QWidget* vp = grid->viewport();
    // `edge` is the border just right of column 0. Pressing it in the title row and dragging 200
    // px left gives a width of edge - 200 minus IndicatorWidth, because columns begin after the
    // indicator. The current record does not move.
    const int edge = grid->cellRect(0, 0).right() + 1;
    const int y = grid->titleHeight() / 2;
    QTest::mousePress(vp, Qt::LeftButton, {}, {edge, y});
    QTest::mouseMove(vp, {edge - 200, y});
    QTest::mouseRelease(vp, Qt::LeftButton, {}, {edge - 200, y});
    EXPECT_EQ(grid->columnWidth(0), edge - 200 - TwwDBGrid::IndicatorWidth);
    EXPECT_EQ(table->RecNo(), 1);

    // Drag the author's title onto the title's column.
    const QPoint from(grid->cellRect(0, 1).center().x(), y);
    const QPoint to(grid->cellRect(0, 0).center().x(), y);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // The title is first nudged 10 px before the move onto the target column. The release over
    // column 0 then swaps the two fields, so row 0 of column 0 shows A1.
    QTest::mouseMove(vp, from - QPoint(10, 0));
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    EXPECT_EQ(grid->columnField(0), field("Autor"));
    EXPECT_EQ(grid->columnField(1), field("Titulo"));
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("A1"));
    // The move is the table's: its field list changed, and the resized title
    // column kept its width.
    EXPECT_EQ(field("Autor")->Index(), 0);
    EXPECT_EQ(field("Titulo")->Index(), 1);
    EXPECT_EQ(grid->columnWidth(1), edge - 200 - TwwDBGrid::IndicatorWidth);

    // Dragged rightwards, onto the last column, the field goes last.
    const QPoint first(grid->cellRect(0, 0).center().x(), y);
    grid->horizontalScrollBar()->setValue(4);
    const QPoint last(grid->cellRect(0, 4).center().x(), y);
    grid->horizontalScrollBar()->setValue(0);
    QTest::mousePress(vp, Qt::LeftButton, {}, first);
    QTest::mouseMove(vp, first + QPoint(10, 0));
    grid->horizontalScrollBar()->setValue(4);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, last);
    // Autor moves to index 4, and Texto, which was last, shifts down to 3.
    EXPECT_EQ(grid->columnField(4), field("Autor"));
    EXPECT_EQ(field("Autor")->Index(), 4);
    EXPECT_EQ(field("Texto")->Index(), 3);
}

TEST_F(GridView, ColumnsFollowTheFieldListAsOtherControlsChangeIt)
{
    openWith(2);
    makeGrid();
    const int digit = QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('0'));
    // Selecting Autor's column shows that the selection stays with its field when the layout moves
    // columns.
    grid->setSelectedColumn(1);  // Autor

    // The four changes are made inside one changeFieldLayout call. Afterwards the grid follows
    // them: hiding Titulo leaves four columns, with Assunto first and Autor second under its new
    // label at 7 digits plus 4.
    table->changeFieldLayout([&] {
        field("Assunto")->setIndex(0);
        field("Titulo")->setVisible(false);
        field("Autor")->setDisplayLabel(QStringLiteral("Quem"));
        field("Autor")->setDisplayWidth(7);
    });
    ASSERT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->columnField(0), field("Assunto"));
    EXPECT_EQ(grid->columnField(1), field("Autor"));
    EXPECT_EQ(grid->columnTitle(1), QStringLiteral("Quem"));
    EXPECT_EQ(grid->columnWidth(1), 7 * digit + 4);
    EXPECT_EQ(grid->columnField(grid->selectedColumn()), field("Autor"));  // the selection follows its field
    // Row 1 of the Assunto column is the second record's S2.
    EXPECT_EQ(grid->cellText(1, 0), QStringLiteral("S2"));

    // A grid without a column list shows the visible fields as they stand.
    TwwDBGrid second(&window);
    // This grid has no column list, so it shows the visible fields in the table's current order.
    // When Titulo is shown again, both grids grow back to five columns.
    second.setDataSource(source);
    ASSERT_EQ(second.columnCount(), 4);
    EXPECT_EQ(second.columnField(0), field("Assunto"));
    field("Titulo")->setVisible(true);
    EXPECT_EQ(second.columnCount(), 5);
    EXPECT_EQ(grid->columnCount(), 5);
}

TEST_F(GridView, TheVerticalBarPlacesRowsByNumberWhileNoFilterIsSet)
{
    openWith(50);
    makeGrid();
    QScrollBar* bar = grid->verticalScrollBar();
    // With 50 records and no filter, the bar runs from 0 to 49, and its value is RecNo minus 1.
    EXPECT_EQ(bar->maximum(), 49);
    EXPECT_EQ(bar->value(), 0);
    // A single step moves one record, from 1 to 2. A page step then moves by the number of visible
    // rows.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(table->RecNo(), 2);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(table->RecNo(), 2 + grid->visibleRows());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(table->RecNo(), 50);
    EXPECT_EQ(bar->value(), 49);
    // Holding the slider down while setting its position mimics a drag of the thumb. Releasing it
    // moves the table to record 30.
    bar->setSliderDown(true);
    bar->setSliderPosition(29);  // the thumb dragged to row 30
    bar->setSliderDown(false);
    EXPECT_EQ(table->RecNo(), 30);
    EXPECT_EQ(bar->value(), 29);
    // From record 30, two Downs reach record 32, so the value becomes 31.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(bar->value(), 31);  // carried along by the moves

    // With the filter on, the bar stops having one position per record. The test expects a range
    // of 0 to 2, with the maximum landing on T50.
    table->setOnFilterRecord([](TwwTable* t, bool& accept) {
        accept = t->FieldByName(QStringLiteral("Autor"))->AsString().endsWith(QLatin1Char('0'));
    });
    table->setFiltered(true);
    EXPECT_EQ(bar->maximum(), 2);
    EXPECT_EQ(bar->value(), 0);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(title(), QStringLiteral("T50"));
    EXPECT_EQ(bar->value(), 2);
}

TEST_F(GridView, TheGridReadsOnlyTheRowsItShows)
{
    openWith(500);
    makeGrid();
    // With 500 records, the table buffers only as many records as the grid shows. After the
    // resize, processEvents lets the new height apply, and BufferCount follows the new
    // visibleRows.
    EXPECT_EQ(table->BufferCount(), grid->visibleRows());
    EXPECT_LE(int(table->BufferRows().size()), grid->visibleRows());
    grid->resize(332, 200);
    QApplication::processEvents();
    EXPECT_EQ(table->BufferCount(), grid->visibleRows());
}

TEST_F(GridView, DoubleClickOnTheTextOpensTheViewOnlyMemoDialog)
{
    // The second argument becomes the memo content. The dialog shows it exactly as stored,
    // formatting codes included.
    openWith(3, "{\\rtf1\\ansi Ode \\b bold\\b0}");
    makeGrid();
    // On another column, nothing opens.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(table->RecNo(), 2);

    grid->setSelectedColumn(4);
    // With the memo column selected, a double-click on row 2 both makes record 3 current and opens
    // the dialog. After the dialog closes, the table is still in browse.
    withModal([&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(2, 4).center()); },
              [&](TwwMemoDialog* dialog) {
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Texto"));
                  EXPECT_EQ(dialog->memo()->toPlainText(), QStringLiteral("{\\rtf1\\ansi Ode \\b bold\\b0}"));
                  EXPECT_TRUE(dialog->memo()->isReadOnly());
                  EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("&OK"));
                  // The dialog's fixed layout: the memo sits at 6,6, the OK button is 17 px below
                  // it and centred to within a pixel, and after a resize the memo keeps 6 px on
                  // each side (700 - 12).
                  EXPECT_EQ(dialog->size(), QSize(561, 395));
                  EXPECT_EQ(dialog->memo()->pos(), QPoint(6, 6));
                  const QRect memo = dialog->memo()->geometry();
                  const QRect ok = dialog->okButton()->geometry();
                  EXPECT_EQ(ok.top() - memo.bottom() - 1, 17);
                  EXPECT_LE(std::abs(ok.left() + ok.right() + 1 - dialog->width()), 1);  // centred
                  dialog->resize(700, 500);
                  EXPECT_EQ(dialog->memo()->width(), 700 - 12);
              });
    EXPECT_EQ(table->RecNo(), 3);
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(GridView, AMemoInAnOlderCodePageShowsOneCharacterAByte)
{
    openWith(1, "{\\rtf1 Can\xE7\xE3o}");  // Latin-1 bytes, not UTF-8
    makeGrid();
    grid->setSelectedColumn(4);
    // F2 opens the same dialog from the keyboard on the selected memo column. The expected text
    // shows each stored byte becoming one character.
    withModal([&] { key(Qt::Key_F2); },
              [&](TwwMemoDialog* dialog) {
                  EXPECT_EQ(dialog->memo()->toPlainText(), QString::fromUtf8("{\\rtf1 Canção}"));
              });
}

TEST_F(GridView, TheMemoDialogClosesOnEscF2AndCtrlEnterInTheMemoAndOnEnterOnlyFromOK)
{
    openWith(1);
    makeGrid();
    grid->setSelectedColumn(4);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool onOK;  // the key goes to the focused OK button, not the memo
        bool closes;
    };
    // Esc, F2, Ctrl+Return and Ctrl+keypad Enter close the dialog from inside the memo. A plain
    // Return or Enter there does not close it, while Return on the focused OK button does.
    const Case cases[] = {
        {Qt::Key_Escape, {}, false, true},
        {Qt::Key_F2, {}, false, true},
        {Qt::Key_Return, Qt::ControlModifier, false, true},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false, true},
        {Qt::Key_Return, {}, false, false},
        {Qt::Key_Enter, Qt::KeypadModifier, false, false},
        {Qt::Key_Return, {}, true, true},
    };
    for (const Case& c : cases) {
        bool closed = false;
        // Each case reopens the dialog with F2. `closed` is read inside the callback because
        // withModal rejects any dialog still showing afterwards.
        withModal([&] { key(Qt::Key_F2); },
                  [&](TwwMemoDialog* dialog) {
                      QWidget* target = c.onOK ? static_cast<QWidget*>(dialog->okButton()) : dialog->memo();
                      target->setFocus();
                      QTest::keyClick(target, Qt::Key(c.key), c.mods);
                      closed = !dialog->isVisible();
                  });
        EXPECT_EQ(closed, c.closes) << c.key << (c.onOK ? " on OK" : " in the memo");
    }
    // No key in any case leaves the table in edit.
    EXPECT_EQ(table->State(), dsBrowse);
}

}  // namespace
