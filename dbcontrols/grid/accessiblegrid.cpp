/*
 * Presents a TwwDBGrid to the toolkit's accessibility layer as a table. The factory hands each
 * grid an AccessibleGrid; its children are the column titles followed by the shown cells row by
 * row, and cell() makes each cell interface on first request, registers it with the toolkit and
 * keeps its id until the grid interface is destroyed. The grid calls the static notify functions;
 * each compares the row and column counts with those last seen (m_rows, m_columns) and the current
 * cell with m_current, and sends a reset, a data change, a selection or a focus event through
 * send(), which goes to the listener if one is set and to the toolkit otherwise.
 */
#include "dbcontrols/grid/accessiblegrid.h"

#include "dbcontrols/grid/accessiblegridcell.h"
#include "dbcontrols/grid/wwdbgrid.h"
#include "platform/ui/guard.h"

#include <QAccessibleTableModelChangeEvent>

namespace {

// Answers only when asked under TwwDBGrid's exact class name and the object really is a grid; for
// anything else it returns null.
QAccessibleInterface* gridFactory(const QString& className, QObject* object)
{
    auto* grid = qobject_cast<TwwDBGrid*>(object);
    if (grid && className == QLatin1String(TwwDBGrid::staticMetaObject.className()))
        return new AccessibleGrid(grid);
    return nullptr;
}

}  // namespace

// The counts start as the grid shows them now, so a later notifyLayout sends a reset only after
// they have changed.
AccessibleGrid::AccessibleGrid(TwwDBGrid* grid) : QAccessibleWidget(grid, QAccessible::Table)
{
    m_rows = rowCount();
    m_columns = columnCount();
}

// The cell interfaces are registered with the toolkit by id; deleting them by id also removes them
// from its registry.
AccessibleGrid::~AccessibleGrid()
{
    for (const auto& [place, id] : m_cells)
        QAccessible::deleteAccessibleInterface(id);
}

void AccessibleGrid::install()
{
    // The toolkit keeps one of each factory, however often it is given.
    QAccessible::installFactory(gridFactory);
}

// widget() is the grid given to the constructor.
TwwDBGrid* AccessibleGrid::grid() const { return static_cast<TwwDBGrid*>(widget()); }

namespace {
// One listener serves every grid; null sends events to the toolkit.
AccessibleGrid::Listener g_listener = nullptr;
}

void AccessibleGrid::setListener(Listener listener) { g_listener = listener; }

// With a listener set, events never reach the toolkit.
void AccessibleGrid::send(QAccessibleEvent* event)
{
    if (g_listener)
        g_listener(event);
    else
        QAccessible::updateAccessibility(event);
}

// The query makes the interface through the factory if the grid has none yet; the cast yields null
// if some other interface answers for the grid.
AccessibleGrid* AccessibleGrid::of(TwwDBGrid* grid)
{
    // Nothing is worked out while nobody listens.
    if (!QAccessible::isActive() && !g_listener)
        return nullptr;
    return dynamic_cast<AccessibleGrid*>(QAccessible::queryAccessibleInterface(grid));
}

// The table interface is this same object, seen through its second base.
void* AccessibleGrid::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int AccessibleGrid::rowCount() const { return grid()->shownRows(); }

int AccessibleGrid::columnCount() const { return grid()->columnCount(); }

// The children: the column titles, then the cells row by row. The viewport
// and the scroll bars are the grid's own workings, not things to read.
int AccessibleGrid::childCount() const { return columnCount() * (rowCount() + 1); }

// Titles take indexes 0 to columns-1 and data rows follow. With 3 columns, the title of column 2
// is index (−1+1)*3+2 = 2 and row 0 column 1 is index 4.
int AccessibleGrid::indexOf(int row, int column) const { return (row + 1) * columnCount() + column; }

// The inverse of indexOf: with 3 columns, index 4 gives row 4/3−1 = 0 and column 1, and index 2
// gives row −1, a title. The zero-column check also keeps the division from being by zero.
QAccessibleInterface* AccessibleGrid::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    return cell(index / columns - 1, index % columns);
}

// Only cells that belong to this grid and still lie within its shown rows and columns have an
// index.
int AccessibleGrid::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* cell = dynamic_cast<const AccessibleGridCell*>(child);
    if (!cell || !cell->isValid() || cell->table() != this)
        return -1;
    return indexOf(cell->rowIndex(), cell->columnIndex());
}

// Rectangles are in screen coordinates; the scan makes a cell interface for every child it passes.
QAccessibleInterface* AccessibleGrid::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* c = child(i);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

// No focused child while the grid lacks the focus or no record is current.
QAccessibleInterface* AccessibleGrid::focusChild() const
{
    const int row = grid()->currentRow();
    if (!grid()->hasFocus() || row < 0)
        return nullptr;
    return cell(row, grid()->selectedColumn());
}

// Bounds cover data rows only; titles are reached through cell(-1, column).
QAccessibleInterface* AccessibleGrid::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return cell(row, column);
}

// The same place always yields the same interface: a miss makes one, registers it and stores its
// id, which is why m_cells is mutable.
QAccessibleInterface* AccessibleGrid::cell(int row, int column) const
{
    const auto found = m_cells.find({row, column});
    if (found != m_cells.end())
        return QAccessible::accessibleInterface(found->second);
    auto* made = new AccessibleGridCell(grid(), row, column);
    m_cells.emplace(std::pair(row, column), QAccessible::registerAccessibleInterface(made));
    return made;
}

// Selection is always the whole current row, so this is 0 or the column count.
int AccessibleGrid::selectedCellCount() const { return selectedRowCount() * columnCount(); }

QList<QAccessibleInterface*> AccessibleGrid::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows())
        for (int column = 0; column < columnCount(); ++column)
            cells << cell(row, column);
    return cells;
}

QString AccessibleGrid::columnDescription(int column) const { return grid()->columnTitle(column); }

QString AccessibleGrid::rowDescription(int) const { return QString(); }

// At most one row, the current record, is ever selected.
int AccessibleGrid::selectedRowCount() const { return grid()->currentRow() < 0 ? 0 : 1; }

QList<int> AccessibleGrid::selectedRows() const
{
    const int row = grid()->currentRow();
    return row < 0 ? QList<int>() : QList<int>{row};
}

bool AccessibleGrid::isRowSelected(int row) const { return row >= 0 && row == grid()->currentRow(); }

// Reports success only if the current row really is the asked one afterwards, so a refused or
// failed move answers false.
bool AccessibleGrid::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // As a click on the row would: the record there becomes current.
    guarded([&] { grid()->goToShownRow(row); });
    return grid()->currentRow() == row;
}

void AccessibleGrid::modelChange(QAccessibleTableModelChangeEvent*)
{
    // The cells hold only their places, so none goes stale; what is shown
    // is read again when asked.
}

// A change in the number of rows or columns shown (say 10 rows down to 8) becomes a model reset;
// the current cell is told of afterwards in any case.
void AccessibleGrid::notifyLayout(TwwDBGrid* grid)
{
    AccessibleGrid* self = of(grid);
    if (!self)
        return;
    const int rows = self->rowCount();
    const int columns = self->columnCount();
    if (rows != self->m_rows || columns != self->m_columns) {
        self->m_rows = rows;
        self->m_columns = columns;
        QAccessibleTableModelChangeEvent reset(grid, QAccessibleTableModelChangeEvent::ModelReset);
        send(&reset);
    }
    self->sendFocusAndSelection();
}

// When the counts differ it defers to notifyLayout so a reset rather than a data change is sent;
// otherwise the whole shown block is reported changed, e.g. rows 0 to 7 and columns 0 to 4 for 8
// rows of 5 columns.
void AccessibleGrid::notifyData(TwwDBGrid* grid)
{
    AccessibleGrid* self = of(grid);
    if (!self)
        return;
    if (self->rowCount() != self->m_rows || self->columnCount() != self->m_columns) {
        notifyLayout(grid);
        return;
    }
    if (self->m_rows > 0 && self->m_columns > 0) {
        QAccessibleTableModelChangeEvent changed(grid, QAccessibleTableModelChangeEvent::DataChanged);
        changed.setFirstRow(0);
        changed.setLastRow(self->m_rows - 1);
        changed.setFirstColumn(0);
        changed.setLastColumn(self->m_columns - 1);
        send(&changed);
    }
    // Another record may stand in the same place: tell of it again.
    self->m_current = {-1, -1};
    self->sendFocusAndSelection();
}

void AccessibleGrid::notifyCurrent(TwwDBGrid* grid)
{
    if (AccessibleGrid* self = of(grid))
        self->sendFocusAndSelection();
}

void AccessibleGrid::notifyFocus(TwwDBGrid* grid)
{
    if (AccessibleGrid* self = of(grid))
        self->sendFocusAndSelection(/*focusAnyway=*/true);
}

// m_current is updated before the early return, so the next call compares against this cell.
// Example: moving from (2,1) to (3,1) with 4 columns sends a selection at child (3+1)*4+1 = 17
// and, if the grid has the focus, a focus event there; nothing is sent while no record is current
// or the selected column lies past the last.
void AccessibleGrid::sendFocusAndSelection(bool focusAnyway)
{
    const std::pair<int, int> current{grid()->currentRow(), grid()->selectedColumn()};
    const bool moved = current != m_current;
    m_current = current;
    if ((!moved && !focusAnyway) || current.first < 0 || current.second >= columnCount())
        return;
    const int index = indexOf(current.first, current.second);
    if (moved) {
        QAccessibleEvent selection(grid(), QAccessible::Selection);
        selection.setChild(index);
        send(&selection);
    }
    if (grid()->hasFocus()) {
        QAccessibleEvent focus(grid(), QAccessible::Focus);
        focus.setChild(index);
        send(&focus);
    }
}
