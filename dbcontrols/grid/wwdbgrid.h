#pragma once
// The texts grid: a read-only grid over a data source, one row per record and
// one column per field of its column list, the current record marked in the
// indicator column.
//
// It shows the table's row window (BufferRows) and sizes that window to the
// rows it has room for, so it never reads more of the table than it shows.
// It follows the table's current record and moves it on clicks, the wheel,
// the scroll bar and navigation keys; it never writes a field.
//
// The columns are the table's visible fields in the table's field order, each
// titled with the field's display label and as wide as its display width; the
// grid lays them out again whenever the field list's layout changes.
//
// The column list (Selected) has one line per column: field name, width in
// characters and title, separated by tabs. It is applied to the table's fields
// at every opening of the table: every field is hidden, then each listed one
// takes the line's width and title, moves to the line's place and is shown;
// lines naming no field are skipped. An empty list leaves the fields as they
// are. Dragging a title moves its field in the table's field list; a column
// resized by dragging keeps its width until its field's display width changes
// or the table closes.

#include "dbcontrols/grid/wwgriddatalink.h"
#include "dbcontrols/grid/wwthumbtracker.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QStringList>

#include <vector>

class TField;
class TwwDataSource;
class TwwTable;

class TwwDBGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TwwDBGrid(QWidget* parent = nullptr);

    TwwDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TwwDataSource* source);
    TwwTable* DataSet() const { return m_link.DataSet(); }

    QStringList Selected() const { return m_selected; }
    void setSelected(const QStringList& lines);
    // Applies a column list to a table's fields: every field hidden, then
    // each listed one given the line's width and title, moved to the line's
    // place and shown; lines naming no field are skipped.
    static void applyColumnList(TwwTable* table, const QStringList& lines);

    bool ReadOnly() const { return true; }
    QColor TitleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& colour);
    QFont TitleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font);
    int TitleLines() const { return m_titleLines; }
    void setTitleLines(int lines);
    // The titles' text colour (white) and alignment (centred).
    QColor TitleFontColor() const { return m_titleFontColor; }
    void setTitleFontColor(const QColor& colour);
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(Qt::Alignment alignment);
    // Whether Down and Tab past the last record append one (on by default);
    // a grid that only browses turns it off.
    bool AllowInsert() const { return m_allowInsert; }
    void setAllowInsert(bool allow) { m_allowInsert = allow; }
    // The current record highlighted whole rather than its selected cell,
    // and also while the grid has no focus (both off by default).
    bool RowSelect() const { return m_rowSelect; }
    void setRowSelect(bool rowSelect);
    bool AlwaysShowSelection() const { return m_alwaysShowSelection; }
    void setAlwaysShowSelection(bool always);

    // The columns as laid out: their fields, titles and widths in pixels.
    int columnCount() const { return int(m_columns.size()); }
    TField* columnField(int column) const;
    QString columnTitle(int column) const;
    int columnWidth(int column) const;
    // Widens or narrows a column as a drag of its title edge would.
    void setColumnWidth(int column, int width);
    int selectedColumn() const { return m_selectedColumn; }
    void setSelectedColumn(int column);
    int leftColumn() const { return m_leftColumn; }

    // Measures, in pixels.
    static constexpr int IndicatorWidth = 11;
    int rowHeight() const;
    int titleHeight() const;
    // Data rows there is room for (at least one).
    int visibleRows() const;
    // The rectangle of a data cell in the viewport (row within the window);
    // empty for a column scrolled out on the left.
    QRect cellRect(int row, int column) const;
    // The rectangle of a column's title in the viewport.
    QRect titleRect(int column) const;
    // The records shown, counting a new one being inserted: the rows of the
    // table's window, none while the table is closed or empty.
    int shownRows() const;
    // The row of the current record among them; -1 when none is shown.
    int currentRow() const;
    // Makes the record shown in that row current, as a click on it does.
    void goToShownRow(int row);
    // The text a data cell shows ("(Memo)" for a memo column).
    QString cellText(int row, int column) const;

    // The marker the indicator of the current row shows.
    enum class Marker { None, Browse, Edit, Insert };
    Marker currentMarker() const;

    // Opens the view-only memo dialog on the current record's field of the
    // column, when that is a memo field.
    void ShowMemo(int column);

signals:
    // A double click on a data cell that is not a memo's (a memo's opens the
    // memo dialog).
    void dataCellDoubleClicked(int column);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Column {
        QPointer<TField> field;
        QString title;
        int width = 0;
        int displayWidth = 0;  // the field's, when the width was set
        bool resized = false;  // dragged to its width
    };
    struct Hit {
        int row = -1;     // data row in the window; -1 for the title row or below the rows
        int column = -1;  // -1 for the indicator column or right of the columns
        bool title = false;
        int edge = -1;    // the column whose right edge the point is on
    };

    void stateChanged();
    void dataChanged();
    // Applies the column list to the table's fields, then lays out.
    void applyColumns();
    // The columns from the table's visible fields.
    void layoutColumns();
    void updateBufferCount();
    void syncScrollBars();
    void verticalAction(int action);
    // MoveBy on the table, keeping the thumb's row number without counting.
    int moveBy(int distance);
    // Makes the record in that row of the window current.
    void moveToWindowRow(int row);
    void ensureColumnVisible();
    bool isMemoColumn(int column) const;
    Hit hitTest(QPoint at) const;
    int columnLeft(int column) const;

    // Keys.
    bool unchanged() const;
    bool newRowAtEnd() const;
    void keyUp();
    void keyDown();
    void keyTab(bool back);
    void keyEscape();
    void appendRow();

    void paintTitleRow(QPainter& painter);
    void paintRow(QPainter& painter, int row, const QRect& area);
    void paintMarker(QPainter& painter, const QRect& cell, Marker marker);

    TwwGridDataLink m_link;
    QStringList m_selected;
    std::vector<Column> m_columns;
    int m_selectedColumn = 0;
    int m_leftColumn = 0;
    QColor m_titleColor{0, 0, 160};
    QFont m_titleFont;
    int m_titleLines = 1;
    QColor m_titleFontColor{Qt::white};
    Qt::Alignment m_titleAlignment = Qt::AlignCenter;
    bool m_allowInsert = true;
    bool m_rowSelect = false;
    bool m_alwaysShowSelection = false;
    bool m_appended = false;  // the grid appended the row being inserted
    bool m_syncing = false;
    bool m_opened = false;  // the column list was applied to this opening
    int m_wheelRest = 0;

    TwwThumbTracker m_thumb;  // the vertical thumb's row number
    bool m_ownMove = false;   // inside moveBy

    // Dragging in the title row.
    enum class Drag { None, Pending, Resize, Move };
    Drag m_drag = Drag::None;
    int m_dragColumn = -1;
    QPoint m_dragStart;
};
