/*
 * Lays out a navigator's buttons and keeps them current with a data source. The data link reports
 * changes to linkChanged, which forgets the bookmarks of closed tables and has every button update
 * its state; the button collection calls layoutButtons whenever it changes. Bookmarks are owned
 * entries kept per table and searched newest first, and each entry's callback drops the entries
 * whose table is gone. Layout breaks the buttons into lines at LineBreak or at the edge. It then
 * either spreads them over the whole area or places them at their own sizes, in which case it may
 * also resize the navigator to fit them.
 */
#include "dbcontrols/navigator/wwdbnavigator.h"

#include "dataset/wwtable.h"
#include "dbcontrols/navigator/wwnavbookmark.h"
#include "dbcontrols/common/wwcustomdialog.h"
#include "dbcontrols/navigator/wwnavbutton.h"

#include <QEvent>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

TwwDBNavigator::TwwDBNavigator(QWidget* parent) : QWidget(parent)
{
    // Both callbacks capture this, so the destructor clears them before anything else is torn
    // down.
    m_link.OnChange = [this](TwwUpdateCause cause) { linkChanged(cause); };
    m_buttons.onChanged = [this] { layoutButtons(); };
}

TwwDBNavigator::~TwwDBNavigator()
{
    m_link.OnChange = nullptr;
    m_buttons.onChanged = nullptr;
    m_bookmarks.clear();
    // The buttons go before the collection they belong to.
    for (TwwNavButton* button : m_buttons.takeAll())
        delete button;
}

void TwwDBNavigator::setDataSource(TwwDataSource* source)
{
    if (source == m_link.DataSource())
        return;
    // The link reports the new source's state and data itself; the known
    // state is taken afterwards so the next change is measured against it.
    m_link.setDataSource(source);
    m_link.resetKnownState();
    UpdateButtons(usOther);
}

TwwNavButton* TwwDBNavigator::addButton(TwwNavButtonStyle style, const QString& name, const QString& hint)
{
    auto* button = new TwwNavButton(this, style);
    button->setObjectName(name);
    button->setHint(hint);
    // The new button takes a state at once, before any link notice arrives.
    button->UpdateState(usOther);
    return button;
}

void TwwDBNavigator::createDefaultButtons(const TwwNavButtonStyles& styles)
{
    static constexpr TwwNavButtonStyle order[] = {
        nbsFirst, nbsPriorPage, nbsPrior, nbsNext, nbsNextPage, nbsLast,
        nbsInsert, nbsDelete, nbsEdit, nbsPost, nbsCancel, nbsRefresh,
        nbsSaveBookmark, nbsRestoreBookmark,
        nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog};
    static_assert(std::size(order) == std::size_t(wwNavStyleCount), "every style with an operation, once");
    for (TwwNavButton* button : m_buttons.takeAll())
        delete button;
    // Buttons follow the fixed order above, whatever order styles has, and a style counted more
    // than once still gives a single button.
    for (TwwNavButtonStyle style : order)
        if (styles.count(style))
            addButton(style, objectName() + QString::fromLatin1(wwNavStyleName(style)));
    layoutButtons();
}

void TwwDBNavigator::setMoveBy(int moveBy)
{
    m_moveBy = moveBy;
    // Only the page buttons' hints depend on the move distance.
    for (TwwNavButton* button : m_buttons)
        if (button->Style() == nbsPriorPage || button->Style() == nbsNextPage)
            button->refreshHint();
}

// The page distance is a positive count: -5 gives 5, and INT_MIN gives INT_MAX.
int TwwDBNavigator::pageSize() const
{
    // The absolute value of the most negative int does not fit an int.
    return m_moveBy == INT_MIN ? INT_MAX : std::abs(m_moveBy);
}

void TwwDBNavigator::setOptions(TwwNavOptions options)
{
    m_options = options;
    for (TwwNavButton* button : m_buttons)
        button->refreshHint();
}

void TwwDBNavigator::setFlat(bool flat)
{
    m_flat = flat;
    for (TwwNavButton* button : m_buttons)
        button->update();
}

void TwwDBNavigator::setLayout(TwwNavLayout layout)
{
    m_layout = layout;
    layoutButtons();
}

void TwwDBNavigator::setAutosizeStyle(TwwNavAutosizeStyle style)
{
    m_autosize = style;
    layoutButtons();
}

// ---- notifications

void TwwDBNavigator::linkChanged(TwwUpdateCause cause)
{
    if (cause == usActiveChanged && !m_link.Active())
        forgetBookmarks(nullptr);
    UpdateButtons(cause);
}

void TwwDBNavigator::UpdateButtons(TwwUpdateCause cause)
{
    // Iterating over a copy keeps the loop valid even if the collection changes while the buttons
    // update.
    const std::vector<TwwNavButton*> buttons(m_buttons.begin(), m_buttons.end());
    for (TwwNavButton* button : buttons)
        button->UpdateState(cause);
}

void TwwDBNavigator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Disabling the navigator disables every button. Enabling first enables them all, and then
    // UpdateButtons recomputes each one's state.
    const bool enabled = isEnabled();
    for (TwwNavButton* button : m_buttons)
        button->setEnabled(enabled);
    if (enabled)
        UpdateButtons(usOther);
}

// ---- bookmarks

TwwNavBookmark* TwwDBNavigator::bookmarkEntry(TwwTable* table) const
{
    // The search runs from the newest entry.
    for (auto it = m_bookmarks.rbegin(); it != m_bookmarks.rend(); ++it)
        if ((*it)->Table() == table)
            return it->get();
    return nullptr;
}

void TwwDBNavigator::saveBookmark(TwwTable* table)
{
    if (TwwNavBookmark* entry = bookmarkEntry(table)) {
        entry->replace(table->GetBookmark());
    } else {
        // The entries of a destroyed table are those whose table is gone.
        m_bookmarks.push_back(std::make_unique<TwwNavBookmark>(table, table->GetBookmark(), [this] {
            // The entry callback removes every entry whose table is gone, not only its own.
            std::erase_if(m_bookmarks, [](const std::unique_ptr<TwwNavBookmark>& b) { return !b->Table(); });
        }));
    }
    // The buttons are refreshed so those that depend on saved bookmarks see the new one.
    UpdateButtons(usOther);
}

void TwwDBNavigator::restoreBookmark(TwwTable* table)
{
    TwwNavBookmark* found = nullptr;
    // The newest still-valid entry for the table is used. Invalid entries are skipped here but not
    // removed.
    for (auto it = m_bookmarks.rbegin(); it != m_bookmarks.rend() && !found; ++it)
        if ((*it)->Table() == table && (*it)->valid())
            found = it->get();
    if (!found)
        return;
    // A pending change is stored first, outside the silent part: a post the
    // checks refuse is the user's to see, and must not cost the saved place.
    table->CheckBrowseMode();
    // A failing GotoBookmark is swallowed: all of this table's entries are forgotten and the
    // buttons are refreshed, so there is no place left to restore.
    try {
        table->GotoBookmark(found->Bookmark());
    } catch (...) {
        forgetBookmarks(table);
        UpdateButtons(usOther);
    }
}

bool TwwDBNavigator::hasValidBookmark(TwwTable* table) const
{
    return std::any_of(m_bookmarks.begin(), m_bookmarks.end(),
                       [table](const std::unique_ptr<TwwNavBookmark>& b) { return b->Table() == table && b->valid(); });
}

// nullptr forgets the entries of every table that is gone or closed.
void TwwDBNavigator::forgetBookmarks(TwwTable* table)
{
    // When a table is given, its entries go whether it is open or not.
    std::erase_if(m_bookmarks, [table](const std::unique_ptr<TwwNavBookmark>& b) {
        if (table)
            return b->Table() == table;
        return !b->Table() || !b->Table()->Active();
    });
}

// ---- layout

void TwwDBNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The guard is needed because moving and resizing buttons, or the navigator itself, can raise
    // further resize events during layout.
    if (!m_layingOut)
        layoutButtons();
}

void TwwDBNavigator::layoutButtons()
{
    // This re-entry guard keeps layout changes that report back, through onChanged or a resize,
    // from recursing.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const bool horizontal = m_layout == nlHorizontal;
    // Only buttons of a fixed size wrap at the navigator's edge. A navigator
    // that sizes itself, or sizes its buttons, breaks lines at LineBreak only.
    const int limit = m_autosize != asNone ? INT_MAX : (horizontal ? width() : height());

    // Rows (columns when vertical) of buttons, as they break.
    std::vector<std::vector<TwwNavButton*>> lines(1);
    int along = 0;
    for (TwwNavButton* button : m_buttons) {
        const int extent = horizontal ? button->width() : button->height();
        // A line never breaks before its first button, so a button wider than the limit stays
        // alone on its line, and a LineBreak on the very first button does nothing. For example,
        // with width 100 and buttons 40 wide, along goes 0, 40, 80, and the third button
        // (80+40>100) starts a new line.
        const bool crosses = along > 0 && along + extent > limit;
        if ((button->LineBreak() || crosses) && !lines.back().empty()) {
            lines.emplace_back();
            along = 0;
        }
        lines.back().push_back(button);
        along += extent;
    }

    // Each line gets an equal share of the cross size, and each button an equal share of its line.
    if (m_autosize == asSizeNavButtons && m_buttons.Count() > 0) {
        // The buttons share the navigator's area, line by line.
        const int lineCount = int(lines.size());
        for (int l = 0; l < lineCount; ++l) {
            const std::vector<TwwNavButton*>& line = lines[std::size_t(l)];
            const int n = int(line.size());
            for (int i = 0; i < n; ++i) {
                if (horizontal) {
                    // Integer division spreads the remainder: width 100 and 3 buttons give edges
                    // at 0, 33, 66 and 100, so the widths are 33, 33 and 34.
                    const int x0 = width() * i / n, x1 = width() * (i + 1) / n;
                    const int y0 = height() * l / lineCount, y1 = height() * (l + 1) / lineCount;
                    line[std::size_t(i)]->setGeometry(x0, y0, x1 - x0, y1 - y0);
                } else {
                    const int y0 = height() * i / n, y1 = height() * (i + 1) / n;
                    const int x0 = width() * l / lineCount, x1 = width() * (l + 1) / lineCount;
                    line[std::size_t(i)]->setGeometry(x0, y0, x1 - x0, y1 - y0);
                }
            }
        }
        m_layingOut = false;
        return;
    }

    // Lines stack by the thickness of their thickest button, while right and bottom track the far
    // edges for asSizeNavigator.
    int right = 0, bottom = 0, across = 0;
    for (const std::vector<TwwNavButton*>& line : lines) {
        int pos = 0, thickness = 0;
        for (TwwNavButton* button : line) {
            if (horizontal) {
                button->move(pos, across);
                pos += button->width();
                thickness = std::max(thickness, button->height());
            } else {
                button->move(across, pos);
                pos += button->height();
                thickness = std::max(thickness, button->width());
            }
            right = std::max(right, button->geometry().right() + 1);
            bottom = std::max(bottom, button->geometry().bottom() + 1);
        }
        across += thickness;
    }
    // An empty navigator keeps its size. The resize raises resizeEvent, which m_layingOut keeps
    // from laying out again.
    if (m_autosize == asSizeNavigator && m_buttons.Count() > 0)
        resize(right, bottom);
    m_layingOut = false;
}
