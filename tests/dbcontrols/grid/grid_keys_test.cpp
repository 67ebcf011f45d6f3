// The grid's keys in its read-only configuration: moving between records and
// columns, appending with Down and Tab, cancelling an untouched new record,
// and Esc asking before it drops changes.
#include "platform/ui/messagedlg.h"
#include "tests/dbcontrols/grid/gridfixture.h"

#include <QScrollBar>

#include <gmock/gmock.h>

namespace {

// An empty subclass, so these tests form their own suite while sharing GridFixture's table, grid,
// `key` helper and `errors` list.
class GridKeys : public GridFixture {};

TEST_F(GridKeys, DownOnTheLastRecordAppendsAndUpCancelsTheUntouchedNewRecord)
{
    // There are three records and the grid starts on the first, so two Downs reach T3 and the
    // third Down steps past the end.
    openWith(3);
    makeGrid();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(title(), QStringLiteral("T3"));
    key(Qt::Key_Down);
    // Down past the last record starts an insert rather than stopping, and the new record becomes
    // the active one after the three stored rows.
    EXPECT_EQ(table->State(), dsInsert);
    EXPECT_EQ(table->ActiveRecord(), 3);
    key(Qt::Key_Down);  // an untouched new record at the end stays
    EXPECT_EQ(table->State(), dsInsert);
    // Up from a new record that has no typed values cancels it instead of storing it, so the count
    // stays at 3 and the grid returns to T3.
    key(Qt::Key_Up);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(title(), QStringLiteral("T3"));
    EXPECT_EQ(table->RecordCount(), 3);
}

TEST_F(GridKeys, DownOnAnUntouchedRecordInsertedInTheMiddleCancelsIt)
{
    openWith(5);
    makeGrid();
    // MoveBy(2) from the first record lands on the third. Insert opens an untouched new record
    // there, and Down cancels it rather than storing it, leaving five records and T3 current.
    table->MoveBy(2);
    table->Insert();
    key(Qt::Key_Down);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 5);
    EXPECT_EQ(title(), QStringLiteral("T3"));
}

TEST_F(GridKeys, DownOnAChangedNewRecordStoresItBeforeMoving)
{
    openWith(2);
    makeGrid();
    table->MoveBy(1);
    // From the second and last record, Down appends. Every field then gets a value, so the store
    // is not refused the way an empty Autor is in the failing-store test.
    key(Qt::Key_Down);
    for (const char* name : {"Titulo", "Autor", "Assunto", "PrimeiraLinha", "Texto"})
        field(name)->setAsString(QStringLiteral("new"));
    // Up stores the changed new record before it moves, which raises the count to 3 and lands on
    // T2. The next Down finds the stored row, titled "new", after it.
    key(Qt::Key_Up);
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(title(), QStringLiteral("T2"));
    key(Qt::Key_Down);
    EXPECT_EQ(title(), QStringLiteral("new"));
}

TEST_F(GridKeys, AnEmptyTableGetsItsFirstRecordFromDown)
{
    openWith(0);
    makeGrid();
    // With no records at all, Down still opens an insert. Up cancels it and the table is empty
    // again.
    key(Qt::Key_Down);
    EXPECT_EQ(table->State(), dsInsert);
    key(Qt::Key_Up);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_TRUE(table->IsEmpty());
}

TEST_F(GridKeys, MovesByRecords)
{
    openWith(100);
    makeGrid();
    const int rows = grid->visibleRows();
    // Every expected position below is built from `rows`, so a grid showing only a handful of rows
    // would make the Ctrl steps coincide with plain ones.
    ASSERT_GT(rows, 5);
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        qint64 recNo;
    };
    // Each step starts where the previous one ended. After Ctrl+Home the top row is 1, so
    // Ctrl+Down goes to row `rows`. Down then scrolls one row, making the top row 2, which
    // Ctrl+PageUp and Ctrl+Up return to.
    const Step steps[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 1 + rows},
        {Qt::Key_PageUp, Qt::NoModifier, 1},
        {Qt::Key_End, Qt::ControlModifier, 100},
        {Qt::Key_Home, Qt::ControlModifier, 1},
        {Qt::Key_Down, Qt::ControlModifier, rows},       // the bottom visible row
        {Qt::Key_Down, Qt::NoModifier, rows + 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},        // the top visible row
        {Qt::Key_PageDown, Qt::ControlModifier, rows + 1},
        {Qt::Key_Up, Qt::ControlModifier, 2},
    };
    for (const Step& s : steps) {
        key(s.key, s.mods);
        // The key sequence's text names the failing step in the message.
        EXPECT_EQ(table->RecNo(), s.recNo) << QKeySequence(s.key | s.mods).toString().toStdString();
        // The thumb, carried along without counting, agrees with the count.
        EXPECT_EQ(grid->verticalScrollBar()->value(), s.recNo - 1);
    }
}

TEST_F(GridKeys, MovesBetweenColumnsAndTabWrapsToTheNeighbouringRecords)
{
    openWith(3);
    makeGrid();
    // There are five columns, numbered 0 to 4. End and Ctrl+Right both go to column 4, and Home
    // and Ctrl+Left both go to column 0.
    key(Qt::Key_Right);
    EXPECT_EQ(grid->selectedColumn(), 1);
    key(Qt::Key_End);
    EXPECT_EQ(grid->selectedColumn(), 4);
    EXPECT_GT(grid->leftColumn(), 0);  // scrolled sideways to show it
    key(Qt::Key_Home);
    EXPECT_EQ(grid->selectedColumn(), 0);
    EXPECT_EQ(grid->leftColumn(), 0);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedColumn(), 4);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedColumn(), 0);

    // Tab from the last column wraps to column 0 of the next record. Shift+Backtab from column 0
    // wraps to column 4 of the previous record.
    key(Qt::Key_End);
    key(Qt::Key_Tab);
    EXPECT_EQ(title(), QStringLiteral("T2"));
    EXPECT_EQ(grid->selectedColumn(), 0);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(title(), QStringLiteral("T1"));
    EXPECT_EQ(grid->selectedColumn(), 4);
    key(Qt::Key_Home);
    key(Qt::Key_Backtab, Qt::ShiftModifier);  // nothing before the first record
    EXPECT_EQ(title(), QStringLiteral("T1"));
    EXPECT_EQ(grid->selectedColumn(), 0);
    // At the very start, Backtab neither moves the table nor hands focus to another widget.
    EXPECT_TRUE(grid->hasFocus());

    // Moving the table directly puts the grid on the last record, so End and Tab act from its last
    // cell.
    table->Last();
    key(Qt::Key_End);
    key(Qt::Key_Tab);  // past the last record: a new one, as Down does
    EXPECT_EQ(table->State(), dsInsert);
    EXPECT_EQ(grid->selectedColumn(), 0);
}

TEST_F(GridKeys, EscAsksBeforeDroppingChangesAndDropsAnUntouchedEditAtOnce)
{
    openWith(3);
    makeGrid();
    // An edit with no changes: Esc leaves it without showing a dialog, which the empty request
    // list confirms.
    table->Edit();
    {
        MessageDlgScript script;
        key(Qt::Key_Escape);
        EXPECT_TRUE(script.requests().empty());
        EXPECT_EQ(table->State(), dsBrowse);
    }
    table->Edit();
    field("Titulo")->setAsString(QStringLiteral("typed"));
    {
        // The script answers No to the single question. The record therefore stays in edit with
        // the typed title, and the question's text and its Yes/No buttons are checked.
        MessageDlgScript script({mrNo});
        key(Qt::Key_Escape);
        ASSERT_EQ(script.requests().size(), 1u);
        EXPECT_EQ(script.requests()[0].text, QStringLiteral("Discard changes to this record?"));
        EXPECT_EQ(script.requests()[0].buttons, mbYes | mbNo);
        EXPECT_EQ(table->State(), dsEdit);
        EXPECT_EQ(title(), QStringLiteral("typed"));
    }
    {
        // Answering Yes drops the change, and the title goes back to T1.
        MessageDlgScript script({mrYes});
        key(Qt::Key_Escape);
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(title(), QStringLiteral("T1"));
    }
}

TEST_F(GridKeys, KeysThatWouldChangeDataDoNothing)
{
    openWith(3);
    makeGrid();
    MessageDlgScript script;
    // Insert, Delete, Return, a letter, Space and Ctrl+Delete leave the state, the count and the
    // title unchanged. No question is asked and no error is reported.
    for (int k : {int(Qt::Key_Insert), int(Qt::Key_Delete), int(Qt::Key_Return), int(Qt::Key_A), int(Qt::Key_Space)})
        key(k);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(title(), QStringLiteral("T1"));
    EXPECT_TRUE(script.requests().empty());
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST_F(GridKeys, AFailingStoreReachesTheErrorBoxAndTheRecordStays)
{
    openWith(3);
    makeGrid();
    // Emptying Autor makes the store on Down fail. The message reaches `errors`, and the table
    // stays in edit on T1 instead of moving.
    table->Edit();
    field("Autor")->setAsString(QString());
    key(Qt::Key_Down);
    EXPECT_EQ(errors.messages(), QStringList{QStringLiteral("Field 'Autor' must have a value")});
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(title(), QStringLiteral("T1"));
}

}  // namespace
