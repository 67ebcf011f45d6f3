// The grid as a screen reader meets it, through the toolkit's accessibility
// interfaces: a table of the rows it shows, its column titles as headers,
// the current record as the selected row and its cell as the focused one,
// and word of every move.
#include "dbcontrols/grid/accessiblegrid.h"
#include "tests/dbcontrols/grid/gridfixture.h"
#include "tests/support/qtprinters.h"

#include <QAccessible>
#include <QAccessibleTableModelChangeEvent>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <vector>

namespace {

// What the grid told a listening screen reader: each event's kind, with the
// name of the cell it is about, or the kind of change to the table.
struct Heard {
    QAccessible::Event type;
    QString name;
    int change = -1;  // QAccessibleTableModelChangeEvent::ModelChangeType
};

std::vector<Heard>* g_heard = nullptr;

void listen(QAccessibleEvent* event)
{
    if (!g_heard)
        return;
    Heard heard{event->type(), QString()};
    if (event->type() == QAccessible::TableModelChanged)
        heard.change = static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType();
    else if (QAccessibleInterface* iface = event->accessibleInterface())
        heard.name = iface->text(QAccessible::Name);
    g_heard->push_back(heard);
}

class GridAccessibility : public GridFixture {
protected:
    void TearDown() override { stopListening(); }

    QAccessibleInterface* gridInterface() const { return QAccessible::queryAccessibleInterface(grid); }
    QAccessibleTableInterface* tableOf() const { return gridInterface()->tableInterface(); }
    QString cellName(int row, int column) const
    {
        QAccessibleInterface* cell = tableOf()->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
    }
    // The names of the cells of a column, top to bottom.
    QStringList column(int c) const
    {
        QStringList names;
        for (int r = 0; r < tableOf()->rowCount(); ++r)
            names << cellName(r, c);
        return names;
    }

    void startListening()
    {
        g_heard = &heard;
        AccessibleGrid::setListener(listen);
    }
    void stopListening()
    {
        AccessibleGrid::setListener(nullptr);
        g_heard = nullptr;
    }
    // The names the focus went to since the last call.
    QStringList focusedSince()
    {
        QStringList names;
        for (const Heard& h : heard)
            if (h.type == QAccessible::Focus && !h.name.isEmpty() && h.name != grid->accessibleName())
                names << h.name;
        heard.clear();
        return names;
    }

    std::vector<Heard> heard;
};

QStringList expectedTitles(int from, int count)
{
    QStringList titles;
    for (int i = from; i < from + count; ++i)
        titles << QStringLiteral("T%1").arg(i);
    return titles;
}

TEST_F(GridAccessibility, ReadsAsATableOfTheRowsItShowsUnderTheColumnTitles)
{
    openWith(40);
    makeGrid();
    QAccessibleInterface* iface = gridInterface();
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    ASSERT_NE(tableOf(), nullptr);

    // The grid shows a window of the table; the reader gets those rows.
    const int rows = grid->visibleRows();
    ASSERT_LT(rows, 40);
    EXPECT_EQ(tableOf()->rowCount(), rows);
    EXPECT_EQ(tableOf()->columnCount(), 5);
    QStringList titles;
    for (int c = 0; c < 5; ++c)
        titles << tableOf()->columnDescription(c);
    EXPECT_EQ(titles, (QStringList{"Titulo", "Autor", "Assunto", "PrimeiraLinha", "Texto"}));
    EXPECT_EQ(column(0), expectedTitles(1, rows));
    EXPECT_EQ(cellName(2, 1), QStringLiteral("A3"));
    EXPECT_EQ(cellName(2, 4), QStringLiteral("(Memo)"));
    EXPECT_EQ(tableOf()->cellAt(rows, 0), nullptr);
    EXPECT_EQ(tableOf()->cellAt(0, 5), nullptr);

    // A cell's header is its column's title, and walking the children meets
    // the titles first, then the cells row by row.
    QAccessibleInterface* cell = tableOf()->cellAt(3, 2);
    ASSERT_NE(cell->tableCellInterface(), nullptr);
    const QList<QAccessibleInterface*> header = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(header[0]->text(QAccessible::Name), QStringLiteral("Assunto"));
    EXPECT_EQ(iface->childCount(), 5 * (rows + 1));
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("Titulo"));
    const int index = iface->indexOfChild(cell);
    EXPECT_EQ(index, 5 * 4 + 2);
    EXPECT_EQ(iface->child(index), cell);
    EXPECT_EQ(cell->parent(), iface);
    EXPECT_EQ(iface->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);

    // The current record is the selected row; with the focus in the grid its
    // selected cell has the focus.
    EXPECT_EQ(tableOf()->selectedRows(), QList<int>{0});
    EXPECT_TRUE(tableOf()->cellAt(0, 3)->state().selected);
    EXPECT_FALSE(tableOf()->cellAt(1, 0)->state().selected);
    ASSERT_NE(iface->focusChild(), nullptr);
    EXPECT_EQ(iface->focusChild()->text(QAccessible::Name), QStringLiteral("T1"));
    EXPECT_TRUE(iface->focusChild()->state().focused);

    // Moving the table moves what the reader reads.
    table->MoveBy(rows + 4);
    EXPECT_EQ(column(0).last(), QStringLiteral("T%1").arg(rows + 5));
    EXPECT_EQ(tableOf()->selectedRows(), QList<int>{grid->currentRow()});
    EXPECT_EQ(cellName(grid->currentRow(), 0), title());
}

TEST_F(GridAccessibility, AReaderSelectingARowMakesItsRecordCurrent)
{
    openWith(10);
    makeGrid();
    EXPECT_TRUE(tableOf()->selectRow(3));
    EXPECT_EQ(title(), QStringLiteral("T4"));
    EXPECT_FALSE(tableOf()->selectRow(tableOf()->rowCount()));
    EXPECT_EQ(title(), QStringLiteral("T4"));
}

TEST_F(GridAccessibility, AnEmptyTableHasItsTitlesAndNoRows)
{
    openWith(0);
    makeGrid();
    EXPECT_EQ(tableOf()->rowCount(), 0);
    EXPECT_EQ(tableOf()->columnCount(), 5);
    EXPECT_EQ(gridInterface()->childCount(), 5);
    EXPECT_EQ(tableOf()->selectedRows(), QList<int>());
    EXPECT_EQ(gridInterface()->focusChild(), nullptr);
}

TEST_F(GridAccessibility, EveryMoveIsToldAsTheToolkitsTablesTellIt)
{
    openWith(40);
    makeGrid();
    startListening();
    const int rows = grid->visibleRows();

    // Down and Right: the focus goes to the new current cell.
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    EXPECT_EQ(focusedSince(), (QStringList{"T2", "A2"}));

    // Past the bottom row the window scrolls: its data changed, and the
    // focus is on the new record in the same place.
    key(Qt::Key_Down, Qt::ControlModifier);
    heard.clear();
    key(Qt::Key_Down);
    bool dataChanged = false;
    for (const Heard& h : heard)
        dataChanged |= h.type == QAccessible::TableModelChanged &&
                       h.change == QAccessibleTableModelChangeEvent::DataChanged;
    EXPECT_TRUE(dataChanged);
    EXPECT_EQ(focusedSince(), QStringList{QStringLiteral("A%1").arg(rows + 1)});

    // A new record appended at the end: the rows shown change in number.
    key(Qt::Key_End, Qt::ControlModifier);
    heard.clear();
    key(Qt::Key_Down);
    ASSERT_EQ(table->State(), dsInsert);
    bool changed = false;
    bool focused = false;
    for (const Heard& h : heard) {
        changed |= h.type == QAccessible::TableModelChanged;
        focused |= h.type == QAccessible::Focus;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(focused);
    EXPECT_EQ(tableOf()->selectedRows(), QList<int>{grid->currentRow()});
    EXPECT_EQ(cellName(grid->currentRow(), 0), QString());
    EXPECT_EQ(cellName(grid->currentRow() - 1, 0), QStringLiteral("T40"));

    // Taking the focus tells where it is in the grid.
    key(Qt::Key_Escape);
    key(Qt::Key_Home, Qt::ControlModifier);
    auto* other = new QLineEdit(&window);
    other->show();
    other->setFocus();
    QApplication::processEvents();
    heard.clear();
    grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(focusedSince(), QStringList{QStringLiteral("A1")});

    // Without a listener the grid works nothing out for a reader who is not
    // there.
    stopListening();
    g_heard = &heard;
    key(Qt::Key_Down);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
