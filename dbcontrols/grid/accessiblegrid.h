#pragma once
// The texts grid as a screen reader meets it: a table whose columns are the
// grid's columns, titled as the grid titles them, and whose rows are the
// records the grid shows (its window on the table, not the whole table); the
// current record is the selected row and, while the grid has the focus, its
// selected cell is the focused one. The grid tells it of every change (see
// the notify functions), and it passes them on as the toolkit's item views
// do: a reset when the rows or columns shown change in number, changed data
// when the window on the table moves, focus and selection when the current
// cell moves.
//
// Cells are interfaces of their own (AccessibleGridCell), made on first use
// and kept while the grid lives; they hold only their place, so they stay
// right whatever the grid shows there.

#include <QAccessibleWidget>

#include <map>
#include <utility>

class TwwDBGrid;

class AccessibleGrid : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit AccessibleGrid(TwwDBGrid* grid);
    ~AccessibleGrid() override;

    // Makes the toolkit give every grid this interface; calling it again does nothing more.
    static void install();

    // Where the grid's events go: to the desktop's accessibility bus when a
    // reader listens there (the default, null), or to `listener`, which
    // hears them whether or not a reader listens (a test has no bus).
    using Listener = void (*)(QAccessibleEvent* event);
    static void setListener(Listener listener);

    // What the grid tells of its changes. Each does nothing while nobody
    // listens.
    static void notifyLayout(TwwDBGrid* grid);  // columns or rows shown changed
    static void notifyData(TwwDBGrid* grid);    // records shown or the current one changed
    static void notifyCurrent(TwwDBGrid* grid); // the selected column changed
    static void notifyFocus(TwwDBGrid* grid);   // the grid took the focus

    TwwDBGrid* grid() const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // A title cell for row -1, a data cell otherwise.
    QAccessibleInterface* cell(int row, int column) const;

private:
    static AccessibleGrid* of(TwwDBGrid* grid);
    static void send(QAccessibleEvent* event);
    // The child index of a cell (row -1 for a title).
    int indexOf(int row, int column) const;
    // Selection and focus at the current cell when it moved; focus at it
    // anyway when asked.
    void sendFocusAndSelection(bool focusAnyway = false);

    mutable std::map<std::pair<int, int>, QAccessible::Id> m_cells;
    int m_rows = 0;
    int m_columns = 0;
    std::pair<int, int> m_current{-1, -1};
};
