/*
 * Shows a table's records read-only in a scrolling grid driven by a data link. The rows shown are
 * the table's buffer rows, and the grid keeps the table buffering exactly as many rows as fit the
 * viewport; link callbacks repaint, rebuild the columns from the visible fields (keeping widths
 * the user dragged) and resynchronise the scroll bars. The horizontal bar scrolls by whole columns
 * and the vertical bar stands for the record number when the table is sequenced, or for start,
 * middle and end otherwise. Keys, wheel and mouse move the table's cursor through moveBy, with
 * Down or Tab past the last record appending one when allowed, and each change is passed to
 * AccessibleGrid.
 */
#include "dbcontrols/grid/wwdbgrid.h"

#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/grid/accessiblegrid.h"
#include "dbcontrols/common/wwmemodialog.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/modal.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr int ResizeGrip = 3;    // pixels either side of a title's edge
// Distance in pixels, measured as a Manhattan length, that a press on a title must travel before
// it becomes a column move.
constexpr int DragThreshold = 4;
// The smallest width a drag or setColumnWidth leaves a column.
constexpr int MinColumnWidth = 4;
const QColor Silver(192, 192, 192);

}  // namespace

TwwDBGrid::TwwDBGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Screen readers read the grid as a table of its cells.
    AccessibleGrid::install();
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    m_titleFont = QFont(QStringLiteral("MS Sans Serif"), 8);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setMouseTracking(true);

    m_link.OnStateChange = [this] { stateChanged(); };
    m_link.OnDataChange = [this] { dataChanged(); };
    m_link.OnFieldChange = [this](TField*) { viewport()->update(); };
    m_link.OnLayoutChange = [this] { layoutColumns(); };

    // The bar's actions, not its value, move the table, so syncScrollBars setting the value moves
    // nothing.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { guarded([&] { verticalAction(action); }); });
    // The value is a column index; m_syncing keeps the values syncScrollBars sets from being taken
    // as the user's scrolling.
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        if (m_syncing)
            return;
        m_leftColumn = std::clamp(value, 0, std::max(0, columnCount() - 1));
        viewport()->update();
    });
}

// m_opened records whether the table is already open, so stateChanged applies the columns only on
// an actual opening.
void TwwDBGrid::setDataSource(TwwDataSource* source)
{
    m_link.setDataSource(source);
    m_opened = DataSet() && DataSet()->Active();
    applyColumns();
}

// Each line is "name", a tab, the width in characters and optionally a tab and a label, as
// applyColumnList reads it.
void TwwDBGrid::setSelected(const QStringList& lines)
{
    m_selected = lines;
    applyColumns();
}

void TwwDBGrid::setTitleColor(const QColor& colour)
{
    m_titleColor = colour;
    viewport()->update();
}

void TwwDBGrid::setTitleFont(const QFont& font)
{
    m_titleFont = font;
    layoutColumns();
}

// A taller title leaves room for fewer rows, so the buffer count is recomputed.
void TwwDBGrid::setTitleLines(int lines)
{
    m_titleLines = std::max(1, lines);
    updateBufferCount();
    viewport()->update();
}

void TwwDBGrid::setTitleFontColor(const QColor& colour)
{
    m_titleFontColor = colour;
    viewport()->update();
}

void TwwDBGrid::setTitleAlignment(Qt::Alignment alignment)
{
    m_titleAlignment = alignment;
    viewport()->update();
}

void TwwDBGrid::setRowSelect(bool rowSelect)
{
    m_rowSelect = rowSelect;
    viewport()->update();
}

void TwwDBGrid::setAlwaysShowSelection(bool always)
{
    m_alwaysShowSelection = always;
    viewport()->update();
}

// The resized flag makes layoutColumns keep this width while the field's display width stays as it
// was.
void TwwDBGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    Column& c = m_columns[std::size_t(column)];
    c.width = std::max(MinColumnWidth, width);
    c.resized = true;
    viewport()->update();
}

TField* TwwDBGrid::columnField(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[std::size_t(column)].field.data() : nullptr;
}

QString TwwDBGrid::columnTitle(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[std::size_t(column)].title : QString();
}

int TwwDBGrid::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[std::size_t(column)].width : 0;
}

// Out-of-range columns are clamped: with 5 columns, −1 selects 0 and 7 selects 4, so Left at the
// first column stays there.
void TwwDBGrid::setSelectedColumn(int column)
{
    if (columnCount() == 0)
        return;
    m_selectedColumn = std::clamp(column, 0, columnCount() - 1);
    ensureColumnVisible();
    viewport()->update();
    AccessibleGrid::notifyCurrent(this);
}

// ---- measures

int TwwDBGrid::rowHeight() const { return QFontMetrics(font()).height() + 3; }

int TwwDBGrid::titleHeight() const { return QFontMetrics(m_titleFont).height() * m_titleLines + 4; }

// At least one row even in a tiny viewport. Example: a 200-pixel viewport with a 17-pixel title
// and 16-pixel rows holds (200−17)/16 = 11 rows.
int TwwDBGrid::visibleRows() const { return std::max(1, (viewport()->height() - titleHeight()) / rowHeight()); }

// Counts only from the leftmost shown column, so it is meaningful only for columns at or right of
// m_leftColumn.
int TwwDBGrid::columnLeft(int column) const
{
    int x = IndicatorWidth;
    for (int c = m_leftColumn; c < column && c < columnCount(); ++c)
        x += m_columns[std::size_t(c)].width;
    return x;
}

// Rows are not checked against the viewport's height, so a row index past it yields a rectangle
// below the viewport.
QRect TwwDBGrid::cellRect(int row, int column) const
{
    if (column < m_leftColumn || column >= columnCount())
        return {};
    return QRect(columnLeft(column), titleHeight() + row * rowHeight(), m_columns[std::size_t(column)].width,
                 rowHeight());
}

QRect TwwDBGrid::titleRect(int column) const
{
    if (column < m_leftColumn || column >= columnCount())
        return {};
    return QRect(columnLeft(column), 0, m_columns[std::size_t(column)].width, titleHeight());
}

// The buffered rows of the table, which are the rows the grid shows; 0 when the table is closed or
// empty.
int TwwDBGrid::shownRows() const
{
    TwwTable* table = DataSet();
    if (!table || !table->Active() || table->IsEmpty())
        return 0;
    return int(table->BufferRows().size());
}

// The active record is an index into the buffered window; anything outside it gives −1.
int TwwDBGrid::currentRow() const
{
    const int row = shownRows() > 0 ? DataSet()->ActiveRecord() : -1;
    return row < shownRows() ? row : -1;
}

void TwwDBGrid::goToShownRow(int row)
{
    if (row >= 0 && row < shownRows())
        moveToWindowRow(row);
}

bool TwwDBGrid::isMemoColumn(int column) const
{
    TField* field = columnField(column);
    return field && field->DataType() == storage::FieldType::Memo;
}

// Field numbers count from 1, so FieldNo−1 indexes the row's values; memo columns show only the
// placeholder, and an unset or missing value shows as empty text.
QString TwwDBGrid::cellText(int row, int column) const
{
    TwwTable* table = DataSet();
    TField* field = columnField(column);
    if (!table || !table->Active() || !field || table->IsEmpty())
        return {};
    const std::vector<storage::Row>& rows = table->BufferRows();
    if (row < 0 || row >= int(rows.size()))
        return {};
    if (isMemoColumn(column))
        return TwwIntl::instance().Grid.MemoPlaceholder;
    const std::size_t index = std::size_t(field->FieldNo() - 1);
    const storage::Value& value = index < rows[std::size_t(row)].values.size() ? rows[std::size_t(row)].values[index]
                                                                               : storage::Value();
    return value ? QString::fromStdString(*value) : QString();
}

// The symbol painted in the indicator column of the current row, following the table's state.
TwwDBGrid::Marker TwwDBGrid::currentMarker() const
{
    TwwTable* table = DataSet();
    if (!table || !table->Active())
        return Marker::None;
    switch (table->State()) {
    case dsEdit: return Marker::Edit;
    case dsInsert: return Marker::Insert;
    case dsBrowse: return table->IsEmpty() ? Marker::None : Marker::Browse;
    case dsInactive: break;
    }
    return Marker::None;
}

// ---- following the table

void TwwDBGrid::stateChanged()
{
    TwwTable* table = DataSet();
    const bool active = table && table->Active();
    if (active && !m_opened) {
        m_opened = true;
        applyColumns();  // just opened
    }
    if (!active) {
        m_opened = false;
        m_columns.clear();
        m_thumb.forget();
    }
    if (!table || table->State() != dsInsert)
        m_appended = false;
    viewport()->update();
    AccessibleGrid::notifyLayout(this);
}

void TwwDBGrid::dataChanged()
{
    // A move of the grid's own places the thumb itself once it knows how far
    // the cursor went.
    if (!m_ownMove)
        syncScrollBars();
    viewport()->update();
    AccessibleGrid::notifyData(this);
}

// m_ownMove keeps dataChanged from placing the thumb halfway through the move; on a throw it is
// reset, the bars resynchronised and the exception passed on. carry is decided before the move,
// and the known row number is advanced by the rows actually moved, which this also returns (0 at
// either end).
int TwwDBGrid::moveBy(int distance)
{
    TwwTable* table = DataSet();
    // From browse to browse nothing was stored on the way, so the rows are
    // numbered as before and the number moves by the rows moved.
    const bool carry = table->State() == dsBrowse && table->IsSequenced() && m_thumb.known();
    int moved = 0;
    m_ownMove = true;
    try {
        moved = table->MoveBy(distance);
    } catch (...) {
        m_ownMove = false;
        syncScrollBars();
        throw;
    }
    m_ownMove = false;
    if (carry && table->State() == dsBrowse)
        m_thumb.movedBy(moved, table->RecordCount());
    syncScrollBars();
    return moved;
}

// The move is relative to the active record: with record 3 active, row 7 moves by 4; a negative
// row, as from an empty window, moves nothing.
void TwwDBGrid::moveToWindowRow(int row)
{
    const int distance = row - DataSet()->ActiveRecord();
    if (row >= 0 && distance != 0)
        moveBy(distance);
}

// The column list is applied only to an open table and only when one was given; the layout is
// rebuilt in every case.
void TwwDBGrid::applyColumns()
{
    TwwTable* table = DataSet();
    if (table && table->Active() && !m_selected.isEmpty())
        table->changeFieldLayout([&] { applyColumnList(table, m_selected); });
    layoutColumns();
}

// Every field is hidden first, so fields not listed stay hidden, and list order becomes field
// order. Example: "Name\t20\tCustomer" shows Name 20 characters wide titled Customer; a width that
// is not a positive number is ignored, and an unknown name is skipped though its position still
// counts.
void TwwDBGrid::applyColumnList(TwwTable* table, const QStringList& lines)
{
    for (TField* field : table->Fields())
        field->setVisible(false);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        TField* field = table->FindField(parts.value(0));
        if (!field)
            continue;
        bool ok = false;
        const int characters = parts.value(1).toInt(&ok);
        if (ok && characters > 0)
            field->setDisplayWidth(characters);
        if (parts.size() > 2)
            field->setDisplayLabel(parts[2]);
        field->setIndex(i);
        field->setVisible(true);
    }
}

// The old columns are swapped out to find the selected field and the user-set widths. A column is
// as wide as its display width in '0' characters or its title, each plus 4: 10 characters at 6
// pixels give 64, beating a 50-pixel title's 54. The selection follows its field to its new
// position and both indexes are clamped to the new column count.
void TwwDBGrid::layoutColumns()
{
    TwwTable* table = DataSet();
    std::vector<Column> previous;
    previous.swap(m_columns);
    if (!table || !table->Active()) {
        viewport()->update();
        return;
    }
    TField* selected = m_selectedColumn < int(previous.size()) ? previous[std::size_t(m_selectedColumn)].field.data()
                                                               : nullptr;
    const QFontMetrics data(font());
    const QFontMetrics title(m_titleFont);
    for (TField* field : table->Fields()) {
        if (!field->Visible())
            continue;
        Column column;
        column.field = field;
        column.title = field->DisplayLabel();
        column.displayWidth = field->DisplayWidth();
        column.width = std::max(field->DisplayWidth() * data.horizontalAdvance(QLatin1Char('0')) + 4,
                                title.horizontalAdvance(column.title) + 4);
        for (const Column& before : previous)
            if (before.field == field && before.resized && before.displayWidth == column.displayWidth) {
                column.width = before.width;
                column.resized = true;
            }
        if (field == selected)
            m_selectedColumn = columnCount();
        m_columns.push_back(column);
    }
    m_selectedColumn = std::clamp(m_selectedColumn, 0, std::max(0, columnCount() - 1));
    m_leftColumn = std::clamp(m_leftColumn, 0, std::max(0, columnCount() - 1));
    updateBufferCount();
    syncScrollBars();
    viewport()->update();
    AccessibleGrid::notifyLayout(this);
}

// The table buffers exactly the rows that fit, which makes BufferRows the grid's window.
void TwwDBGrid::updateBufferCount()
{
    TwwTable* table = DataSet();
    if (table && table->Active() && table->BufferCount() != visibleRows())
        guarded([&] { table->setBufferCount(visibleRows()); });
}

// The horizontal bar counts columns, one per step. The vertical bar is empty for no records, has
// three positions without row numbers, and otherwise spans 0 to count−1 (at most INT_MAX) with the
// thumb at the row number minus 1, e.g. record 42 of 500 puts it at 41; during an insert it is
// left where it was.
void TwwDBGrid::syncScrollBars()
{
    m_syncing = true;
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, columnCount() - 1));
    h->setPageStep(1);
    h->setValue(m_leftColumn);

    QScrollBar* v = verticalScrollBar();
    TwwTable* table = DataSet();
    if (!table || !table->Active() || table->IsEmpty()) {
        v->setRange(0, 0);
        m_thumb.forget();
    } else if (!table->IsSequenced()) {
        // Without row numbers the thumb only tells the ends from the middle.
        v->setRange(0, 2);
        v->setPageStep(1);
        v->setValue(table->Bof() ? 0 : table->Eof() ? 2 : 1);
        m_thumb.forget();
    } else if (table->State() != dsInsert) {
        const qint64 count = table->RecordCount();
        const qint64 recNo = m_thumb.rowNumber(table->BufferRows(), table->ActiveRecord(), count,
                                               [table] { return table->RecNo(); });
        const int maximum = int(std::min<qint64>(std::max<qint64>(count - 1, 0), INT_MAX));
        v->setRange(0, maximum);
        v->setPageStep(visibleRows());
        v->setValue(int(std::clamp<qint64>(recNo - 1, 0, maximum)));
    }
    m_syncing = false;
}

// The dragged position is read before syncScrollBars puts the bar back. A drag sets the record
// number directly on a sequenced table; otherwise only reaching either end moves, to the first or
// last record.
void TwwDBGrid::verticalAction(int action)
{
    TwwTable* table = DataSet();
    if (!table || !table->Active()) {
        syncScrollBars();
        return;
    }
    QScrollBar* v = verticalScrollBar();
    const int position = v->sliderPosition();
    // The bar shows where the table is; put it back before moving, so a
    // failing move leaves it right.
    syncScrollBars();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: moveBy(1); break;
    case QAbstractSlider::SliderSingleStepSub: moveBy(-1); break;
    case QAbstractSlider::SliderPageStepAdd: moveBy(visibleRows()); break;
    case QAbstractSlider::SliderPageStepSub: moveBy(-visibleRows()); break;
    case QAbstractSlider::SliderToMinimum: table->First(); break;
    case QAbstractSlider::SliderToMaximum: table->Last(); break;
    case QAbstractSlider::SliderMove:
        if (table->IsSequenced())
            table->setRecNo(qint64(position) + 1);
        else if (position <= v->minimum())
            table->First();
        else if (position >= v->maximum())
            table->Last();
        break;
    default: break;
    }
    syncScrollBars();
}

// Scrolls left to reach the selected column, or right until its right edge fits; it never scrolls
// past it, so an overwide column is shown from its left edge.
void TwwDBGrid::ensureColumnVisible()
{
    if (m_selectedColumn < m_leftColumn)
        m_leftColumn = m_selectedColumn;
    while (m_leftColumn < m_selectedColumn &&
           columnLeft(m_selectedColumn) + columnWidth(m_selectedColumn) > viewport()->width())
        ++m_leftColumn;
    syncScrollBars();
}

// The vertical bar's value is a record number, not pixels, so only a repaint is needed.
void TwwDBGrid::scrollContentsBy(int, int)
{
    // The rows follow the table, not the bar's pixels.
    viewport()->update();
}

void TwwDBGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateBufferCount();
    syncScrollBars();
    AccessibleGrid::notifyLayout(this);
}

void TwwDBGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    AccessibleGrid::notifyFocus(this);
}

void TwwDBGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- keys

bool TwwDBGrid::event(QEvent* event)
{
    // Tab moves between cells instead of leaving the grid; a grid with no
    // open table lets it move the focus on.
    TwwTable* table = DataSet();
    // Tab is taken here because the scroll area's own handling would move the focus to the next
    // widget.
    if (event->type() == QEvent::KeyPress && table && table->Active() && columnCount() > 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !key->modifiers().testFlag(Qt::ControlModifier) && !key->modifiers().testFlag(Qt::AltModifier)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// UpdateRecord first pulls in what the linked controls hold, so Modified sees their edits too; the
// table must exist.
bool TwwDBGrid::unchanged() const
{
    TwwTable* table = DataSet();
    // What the other controls hold counts as a change too.
    if (table->State() == dsEdit || table->State() == dsInsert)
        table->UpdateRecord();
    return !table->Modified();
}

// Example: buffering room for 10 rows, 6 rows held and the active one at index 5 means the new row
// is the table's last.
bool TwwDBGrid::newRowAtEnd() const
{
    TwwTable* table = DataSet();
    if (table->State() != dsInsert)
        return false;
    if (m_appended)
        return true;
    // A window with room to spare that ends with the new row holds the end of
    // the table.
    const std::vector<storage::Row>& rows = table->BufferRows();
    return table->ActiveRecord() == int(rows.size()) - 1 && int(rows.size()) < table->BufferCount();
}

// m_appended is set before Append and undone if Append throws or leaves the table outside insert
// state.
void TwwDBGrid::appendRow()
{
    TwwTable* table = DataSet();
    if (!table->CanModify() || !m_allowInsert)
        return;  // a read-only table has nothing to append to
    m_appended = true;
    try {
        table->Append();
    } catch (...) {
        m_appended = false;
        throw;
    }
    if (table->State() != dsInsert)
        m_appended = false;
}

// An untouched new row at the end is dropped instead of being moved away from.
void TwwDBGrid::keyUp()
{
    TwwTable* table = DataSet();
    if (table->State() == dsInsert && unchanged() && newRowAtEnd()) {
        table->Cancel();
        return;
    }
    moveBy(-1);
}

// In an untouched insert, Down keeps a new row at the end as it is and cancels one elsewhere; in
// browse, Down at the last record appends a new row.
void TwwDBGrid::keyDown()
{
    TwwTable* table = DataSet();
    if (table->State() == dsInsert && unchanged()) {
        if (!newRowAtEnd())
            table->Cancel();
        return;
    }
    if (moveBy(1) == 0 && table->Eof() && table->State() == dsBrowse)
        appendRow();
}

// Within the row Tab moves one column. Past the edge it moves a record as Up or Down would; only
// if the state or the bookmark changed is the first (or, going back, the last) column selected, so
// at an end where nothing moved the column stays.
void TwwDBGrid::keyTab(bool back)
{
    if (columnCount() == 0)
        return;
    if (back ? m_selectedColumn > 0 : m_selectedColumn < columnCount() - 1) {
        setSelectedColumn(m_selectedColumn + (back ? -1 : 1));
        return;
    }
    // Past the edge of the row: on to the next (previous) record, whose first
    // (last) column is then selected; at the end of the table Tab appends.
    TwwTable* table = DataSet();
    const TBookmark before = table->GetBookmark();
    const TDataSetState state = table->State();
    if (back)
        keyUp();
    else
        keyDown();
    if (table->State() != state || !(table->GetBookmark() == before))
        setSelectedColumn(back ? columnCount() - 1 : 0);
}

// Only an edit or insert can be cancelled; the user is asked only when something was changed.
void TwwDBGrid::keyEscape()
{
    TwwTable* table = DataSet();
    if (table->State() != dsEdit && table->State() != dsInsert)
        return;
    if (unchanged()) {
        table->Cancel();
        return;
    }
    if (messageDlg(TwwIntl::instance().Grid.ConfirmCancelEdit, MsgDlgType::mtConfirmation, mbYes | mbNo, QString(),
                   window()) == mrYes)
        table->Cancel();
}

// Every key is accepted, handled or not, so none reaches the parent widget.
void TwwDBGrid::keyPressEvent(QKeyEvent* event)
{
    guarded([&] {
        TwwTable* table = DataSet();
        if (!table || !table->Active())
            return;
        const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
        const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
        const int key = event->key();
        // Ctrl with Up or Page Up goes to the top visible row, with Down or
        // Page Down to the bottom one.
        if (ctrl && (key == Qt::Key_Up || key == Qt::Key_PageUp)) {
            moveToWindowRow(0);
            return;
        }
        if (ctrl && (key == Qt::Key_Down || key == Qt::Key_PageDown)) {
            moveToWindowRow(int(table->BufferRows().size()) - 1);
            return;
        }
        switch (key) {
        case Qt::Key_Up: keyUp(); break;
        case Qt::Key_Down: keyDown(); break;
        case Qt::Key_Left:
            setSelectedColumn(ctrl ? 0 : m_selectedColumn - 1);
            break;
        case Qt::Key_Right:
            setSelectedColumn(ctrl ? columnCount() - 1 : m_selectedColumn + 1);
            break;
        case Qt::Key_Home:
            if (ctrl)
                table->First();
            else
                setSelectedColumn(0);
            break;
        case Qt::Key_End:
            if (ctrl)
                table->Last();
            else
                setSelectedColumn(columnCount() - 1);
            break;
        case Qt::Key_PageUp: moveBy(-visibleRows()); break;
        case Qt::Key_PageDown: moveBy(visibleRows()); break;
        case Qt::Key_Tab: keyTab(shift); break;
        case Qt::Key_Backtab: keyTab(true); break;
        case Qt::Key_Escape: keyEscape(); break;
        case Qt::Key_F2:
            if (isMemoColumn(m_selectedColumn))
                ShowMemo(m_selectedColumn);
            break;
        default:
            // Insert, Delete, Enter and typed characters do nothing: the grid
            // is read-only.
            break;
        }
    });
    event->accept();
}

// ---- mouse

TwwDBGrid::Hit TwwDBGrid::hitTest(QPoint at) const
{
    Hit hit;
    hit.title = at.y() < titleHeight();
    if (!hit.title) {
        const int row = (at.y() - titleHeight()) / rowHeight();
        TwwTable* table = DataSet();
        const int rows = table && table->Active() ? int(table->BufferRows().size()) : 0;
        hit.row = row < rows ? row : -1;
    }
    int x = IndicatorWidth;
    for (int c = m_leftColumn; c < columnCount(); ++c) {
        const int right = x + m_columns[std::size_t(c)].width;
        if (std::abs(at.x() - right) <= ResizeGrip)
            hit.edge = c;
        if (at.x() >= x && at.x() < right)
            hit.column = c;
        x = right;
    }
    return hit;
}

// On a title a press starts a resize at an edge or a pending move on a column; on a data cell it
// selects that column and moves to that row.
void TwwDBGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.title) {
        m_dragStart = event->position().toPoint();
        if (hit.edge >= 0) {
            m_drag = Drag::Resize;
            m_dragColumn = hit.edge;
        } else if (hit.column >= 0) {
            m_drag = Drag::Pending;
            m_dragColumn = hit.column;
        }
        return;
    }
    if (hit.row < 0 || hit.column < 0)
        return;
    guarded([&] {
        setSelectedColumn(hit.column);
        moveToWindowRow(hit.row);
    });
}

// A resize makes the column end at the pointer, no narrower than MinColumnWidth; a pending move
// becomes a move once the pointer has travelled DragThreshold pixels.
void TwwDBGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_drag == Drag::None) {
        const Hit hit = hitTest(at);
        viewport()->setCursor(hit.title && hit.edge >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    if (m_drag == Drag::Resize) {
        Column& column = m_columns[std::size_t(m_dragColumn)];
        column.width = std::max(MinColumnWidth, at.x() - columnLeft(m_dragColumn));
        column.resized = true;
        viewport()->update();
        return;
    }
    if (m_drag == Drag::Pending && (at - m_dragStart).manhattanLength() >= DragThreshold)
        m_drag = Drag::Move;
}

// A drop left of the first column goes to the leftmost shown column and one past the last to the
// last; a press released before the threshold does nothing.
void TwwDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag == Drag::Move) {
        const Hit hit = hitTest(event->position().toPoint());
        int target = hit.column;
        if (target < 0)
            target = event->position().x() < IndicatorWidth ? m_leftColumn : columnCount() - 1;
        // The field takes the place of the one under the drop, so the
        // columns (and every control showing the fields) follow.
        TField* moved = columnField(m_dragColumn);
        TField* onto = columnField(target);
        if (target != m_dragColumn && moved && onto)
            moved->setIndex(onto->Index());
        viewport()->update();
    }
    m_drag = Drag::None;
    m_dragColumn = -1;
}

// Memo cells open the memo dialog; any other data cell emits the signal with its column.
void TwwDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_drag = Drag::None;
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.title || hit.row < 0 || hit.column < 0)
        return;
    if (isMemoColumn(hit.column))
        guarded([&] { ShowMemo(hit.column); });
    else
        emit dataCellDoubleClicked(hit.column);
}

// Angle delta accumulates and every 120 units move one record, down for negative values; the
// remainder is kept, so −240 moves two records and two −60 events move one.
void TwwDBGrid::wheelEvent(QWheelEvent* event)
{
    m_wheelRest += event->angleDelta().y();
    guarded([&] {
        TwwTable* table = DataSet();
        while (std::abs(m_wheelRest) >= 120) {
            const bool down = m_wheelRest < 0;
            m_wheelRest += down ? 120 : -120;
            if (table && table->Active())
                moveBy(down ? 1 : -1);
        }
    });
    event->accept();
}

// ---- the memo dialog

void TwwDBGrid::ShowMemo(int column)
{
    TwwTable* table = DataSet();
    TField* field = columnField(column);
    if (!table || !table->Active() || table->IsEmpty() || !field || !isMemoColumn(column))
        return;
    // The stored bytes as they are: rich text shows its markup. Bytes that are
    // not UTF-8 (an older file's code page) are shown one character a byte
    // rather than as replacement marks.
    const QByteArray bytes = static_cast<TMemoField*>(field)->AsBytes();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    auto* dialog = new TwwMemoDialog(columnTitle(column), text, font(), this);
    dialog->setObjectName(QStringLiteral("MemoDialog"));
    showModalAndRelease(dialog);
    viewport()->update();
}

// ---- painting

void TwwDBGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    paintTitleRow(painter);
    TwwTable* table = DataSet();
    const int rows = table && table->Active() ? int(table->BufferRows().size()) : 0;
    // An empty table shows one blank row.
    for (int row = 0; row < std::max(rows, 1); ++row)
        paintRow(painter, row, viewport()->rect());
}

void TwwDBGrid::paintTitleRow(QPainter& painter)
{
    const int h = titleHeight();
    auto bevel = [&](const QRect& r) {
        painter.fillRect(r, m_titleColor);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    bevel(QRect(0, 0, IndicatorWidth, h));
    painter.setFont(m_titleFont);
    int x = IndicatorWidth;
    for (int c = m_leftColumn; c < columnCount() && x < viewport()->width(); ++c) {
        const QRect r(x, 0, m_columns[std::size_t(c)].width, h);
        bevel(r);
        painter.setPen(m_titleFontColor);
        painter.drawText(r.adjusted(2, 0, -2, 0), m_titleAlignment | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_columns[std::size_t(c)].title);
        x += r.width();
    }
}

// Rows starting below the area are skipped. A cell is highlighted only on the current record while
// the grid has the focus or always shows the selection, and only in the selected column unless
// whole rows are selected; text is clipped inside the cell's own lines.
void TwwDBGrid::paintRow(QPainter& painter, int row, const QRect& area)
{
    const int top = titleHeight() + row * rowHeight();
    if (top > area.bottom())
        return;
    TwwTable* table = DataSet();
    const bool current = table && table->Active() && row == table->ActiveRecord() && !table->IsEmpty();
    const QRect indicator(0, top, IndicatorWidth, rowHeight());
    painter.fillRect(indicator, m_titleColor);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(indicator.bottomLeft(), indicator.bottomRight());
    if (current)
        paintMarker(painter, indicator, currentMarker());

    painter.setFont(font());
    int x = IndicatorWidth;
    for (int c = m_leftColumn; c < columnCount() && x < area.right(); ++c) {
        const QRect cell(x, top, m_columns[std::size_t(c)].width, rowHeight());
        const bool highlighted =
            current && (hasFocus() || m_alwaysShowSelection) && (m_rowSelect || c == m_selectedColumn);
        const QColor background = highlighted ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
        painter.fillRect(cell, background);
        // Silver lines around white cells, 3-D lines elsewhere.
        if (background == Qt::white) {
            painter.setPen(Silver);
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        } else {
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(cell.topLeft(), cell.topRight());
        }
        painter.setPen(highlighted ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
        painter.save();
        painter.setClipRect(cell.adjusted(0, 0, -1, -1));
        painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         cellText(row, c));
        painter.restore();
        x += cell.width();
    }
}

// Drawn centred in the indicator cell, 8 pixels or less across.
void TwwDBGrid::paintMarker(QPainter& painter, const QRect& cell, Marker marker)
{
    const QPointF c = QRectF(cell).center();
    QPainterPath path;
    bool filled = false;
    switch (marker) {
    case Marker::Browse:
        // A small arrow head pointing at the row.
        path.moveTo(c + QPointF(-2, -4));
        path.lineTo(c + QPointF(2, 0));
        path.lineTo(c + QPointF(-2, 4));
        path.closeSubpath();
        filled = true;
        break;
    case Marker::Edit:
        // An I-beam: the row is being typed into.
        path.moveTo(c + QPointF(0, -4));
        path.lineTo(c + QPointF(0, 4));
        path.moveTo(c + QPointF(-2, -4));
        path.lineTo(c + QPointF(2, -4));
        path.moveTo(c + QPointF(-2, 4));
        path.lineTo(c + QPointF(2, 4));
        break;
    case Marker::Insert:
        // An asterisk: a new row.
        path.moveTo(c + QPointF(0, -3));
        path.lineTo(c + QPointF(0, 3));
        path.moveTo(c + QPointF(-3, -2));
        path.lineTo(c + QPointF(3, 2));
        path.moveTo(c + QPointF(-3, 2));
        path.lineTo(c + QPointF(3, -2));
        break;
    case Marker::None: return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The black marker gets a thin white rim: black alone hardly shows on the
    // dark title colour behind it.
    painter.strokePath(path, QPen(Qt::white, 3));
    if (filled)
        painter.fillPath(path, Qt::black);
    painter.strokePath(path, QPen(Qt::black, 1));
    painter.restore();
}
