/*
 * Represents one place of a TwwDBGrid, a column title for row −1 or a data cell, to the
 * accessibility layer. It keeps only a guarded pointer to the grid and its row and column; isValid
 * checks that place against the grid's current columns and shown rows, and text, rectangle and
 * state are read from the grid on each request, empty or marked invalid when the place no longer
 * exists. Its parent is whatever interface the toolkit holds for the grid.
 */
#include "dbcontrols/grid/accessiblegridcell.h"

#include "dbcontrols/grid/accessiblegrid.h"
#include "dbcontrols/grid/wwdbgrid.h"

#include <QWidget>
#include <QWindow>

AccessibleGridCell::AccessibleGridCell(TwwDBGrid* grid, int row, int column)
    : m_grid(grid), m_row(row), m_column(column)
{
}

// Rows run from −1 (the title) to shownRows−1; the guarded pointer becomes null once the grid is
// destroyed.
bool AccessibleGridCell::isValid() const
{
    return m_grid && m_column >= 0 && m_column < m_grid->columnCount() && m_row >= -1 &&
           m_row < m_grid->shownRows();
}

// The handle of the top-level window the grid lies in.
QWindow* AccessibleGridCell::window() const
{
    return m_grid ? m_grid->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleGridCell::parent() const
{
    return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
}

QString AccessibleGridCell::text(QAccessible::Text type) const
{
    if (!isValid() || (type != QAccessible::Name && type != QAccessible::Value))
        return QString();
    // A title names its column; a cell reads as the grid shows it ("(Memo)"
    // for a text), and its name is that text, as in the toolkit's tables.
    if (isTitle())
        return type == QAccessible::Name ? m_grid->columnTitle(m_column) : QString();
    return m_grid->cellText(m_row, m_column);
}

// The grid's rectangles are in viewport coordinates and are mapped to the screen here; a column
// scrolled off to the left gives an empty rectangle.
QRect AccessibleGridCell::rect() const
{
    if (!isValid())
        return QRect();
    const QRect r = isTitle() ? m_grid->titleRect(m_column) : m_grid->cellRect(m_row, m_column);
    if (r.isEmpty())
        return QRect();
    return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role AccessibleGridCell::role() const
{
    return isTitle() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

bool AccessibleGridCell::isCurrent() const { return !isTitle() && m_grid && m_row == m_grid->currentRow(); }

// Titles are read-only and never selectable or focusable; data cells are selected on the current
// row and focused only at its selected column while the grid has the focus.
QAccessible::State AccessibleGridCell::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.readOnly = true;
    // A column scrolled out of sight has no rectangle in the viewport.
    const QRect r = isTitle() ? m_grid->titleRect(m_column) : m_grid->cellRect(m_row, m_column);
    if (r.isEmpty() || !m_grid->viewport()->rect().intersects(r))
        s.offscreen = true;
    if (!m_grid->isVisible())
        s.invisible = true;
    if (isTitle())
        return s;
    s.selectable = true;
    s.focusable = true;
    s.selected = isCurrent();
    s.focused = isCurrent() && m_column == m_grid->selectedColumn() && m_grid->hasFocus();
    return s;
}

// There is no base to fall back on, so every other interface type answers null.
void* AccessibleGridCell::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool AccessibleGridCell::isSelected() const { return isCurrent(); }

// Goes through the grid's interface so the title is the same registered interface each time.
QList<QAccessibleInterface*> AccessibleGridCell::columnHeaderCells() const
{
    if (isTitle() || !m_grid)
        return {};
    auto* grid = dynamic_cast<AccessibleGrid*>(parent());
    return grid ? QList<QAccessibleInterface*>{grid->cell(-1, m_column)} : QList<QAccessibleInterface*>();
}
