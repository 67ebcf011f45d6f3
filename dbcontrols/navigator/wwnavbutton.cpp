/*
 * Draws and drives a single navigator button. A left-button release over the enabled button calls
 * Click, which checks the data source and dispatches on the style to a table operation, the
 * navigator's bookmark list or a record dialog. Movement styles start a repeat timer on press, and
 * each tick calls Click again. UpdateState runs the user handlers and then recomputes the enabled
 * state from the table's cursor and edit state. Glyphs are rendered once from SVG resources into
 * an array every button shares.
 */
#include "dbcontrols/navigator/wwnavbutton.h"

#include "dataset/wwdatasource.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/common/wwcustomdialog.h"
#include "dbcontrols/navigator/wwdbnavigator.h"
#include "dbcontrols/navigator/wwdialogregistry.h"
#include "dbcontrols/common/wwrepeattimer.h"
#include "platform/core/exception.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/panel.h"
#include "resources/resources.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace {

// Side of each rendered glyph in pixels; paintEvent centres it in the 25-pixel button.
constexpr int GlyphSize = 18;

std::array<QImage, 2 * wwNavStyleCount> loadGlyphs()
{
    initTessResources();
    std::array<QImage, 2 * wwNavStyleCount> images;
    for (int style = 0; style < wwNavStyleCount; ++style) {
        // The path holds the upper-cased style name, then ENABLED or DISABLED; nbsNext gives
        // ":/pictures/navigator/WW_DBN_NEXT_ENABLED.svg".
        const QString base = QStringLiteral(":/pictures/navigator/WW_DBN_%1_%2.svg")
                                 .arg(QString::fromLatin1(wwNavStyleName(TwwNavButtonStyle(style))).toUpper());
        for (int disabled = 0; disabled < 2; ++disabled) {
            QImage image(GlyphSize, GlyphSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QSvgRenderer renderer(base.arg(disabled ? QStringLiteral("DISABLED") : QStringLiteral("ENABLED")));
            // A missing or unreadable SVG leaves the image transparent, so the button shows no
            // picture rather than failing.
            if (renderer.isValid()) {
                QPainter painter(&image);
                renderer.render(&painter);
            }
            // Slot 2*style holds the enabled picture and 2*style+1 the disabled one.
            images[std::size_t(2 * style + disabled)] = image;
        }
    }
    return images;
}

// The default hint of a style: the navigator part's property named after
// the style ("PriorPage" gives PriorPageHint); empty for nbsCustom.
const QString& defaultHint(TwwNavButtonStyle style)
{
    // Static, so the reference returned for nbsCustom stays usable after the call.
    static const QString none;
    const TwwDBNavigatorIntl& t = TwwIntl::instance().Navigator;
    switch (style) {
    case nbsFirst: return t.FirstHint;
    case nbsPrior: return t.PriorHint;
    case nbsNext: return t.NextHint;
    case nbsLast: return t.LastHint;
    case nbsInsert: return t.InsertHint;
    case nbsDelete: return t.DeleteHint;
    case nbsEdit: return t.EditHint;
    case nbsPost: return t.PostHint;
    case nbsCancel: return t.CancelHint;
    case nbsRefresh: return t.RefreshHint;
    case nbsPriorPage: return t.PriorPageHint;
    case nbsNextPage: return t.NextPageHint;
    case nbsSaveBookmark: return t.SaveBookmarkHint;
    case nbsRestoreBookmark: return t.RestoreBookmarkHint;
    case nbsFilterDialog: return t.FilterDialogHint;
    case nbsRecordViewDialog: return t.RecordViewDialogHint;
    case nbsLocateDialog: return t.LocateDialogHint;
    case nbsSearchDialog: return t.SearchDialogHint;
    case nbsCustom: break;
    }
    return none;
}

}  // namespace

TwwNavButton::TwwNavButton(TwwDBNavigator* navigator, TwwNavButtonStyle style)
    : QAbstractButton(navigator), m_navigator(navigator), m_style(style)
{
    // The button takes no keyboard focus; add() puts it at the end and sets m_index before the
    // hint is computed.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    resize(25, 25);
    navigator->Buttons().add(this);
    refreshHint();
}

TwwNavButton::~TwwNavButton()
{
    // Leaving the collection renumbers the remaining buttons and calls its onChanged.
    m_navigator->Buttons().remove(this);
}

void TwwNavButton::setStyle(TwwNavButtonStyle style)
{
    m_style = style;
    refreshHint();
    update();
}

int TwwNavButton::Index() const { return m_index; }

// The collection does the move and rewrites every button's m_index, so Index() only reads the
// cached value.
void TwwNavButton::setIndex(int index) { m_navigator->Buttons().move(this, index); }

void TwwNavButton::setHint(const QString& hint)
{
    m_hint = hint;
    refreshHint();
}

void TwwNavButton::setShowHint(bool show)
{
    m_showHint = show;
    refreshHint();
}

void TwwNavButton::setLineBreak(bool lineBreak)
{
    m_lineBreak = lineBreak;
    // A line break changes the arrangement, so the navigator lays its buttons out again at once.
    m_navigator->layoutButtons();
}

QString TwwNavButton::effectiveHint() const
{
    QString hint = m_hint;
    // With noUseInternationalText the button's own hint is ignored; an empty own hint also falls
    // back to the style's default.
    if (hint.isEmpty() || m_navigator->Options().testFlag(noUseInternationalText))
        hint = defaultHint(m_style);
    // Every "%d" becomes the current pageSize(); a page size of 10 gives "10".
    if (m_style == nbsPriorPage || m_style == nbsNextPage)
        hint.replace(QStringLiteral("%d"), QString::number(m_navigator->pageSize()));
    return hint;
}

void TwwNavButton::refreshHint()
{
    const QString hint = effectiveHint();
    // Turning the tooltip off leaves the accessible name, which always carries the hint.
    setToolTip(m_showHint ? hint : QString());
    setAccessibleName(hint);
}

bool TwwNavButton::repeats(TwwNavButtonStyle style)
{
    switch (style) {
    case nbsFirst:
    case nbsPrior:
    case nbsNext:
    case nbsLast:
    case nbsPriorPage:
    case nbsNextPage: return true;
    default: return false;
    }
}

const QImage& TwwNavButton::glyph(int index)
{
    // Loaded on first call and shared by every button.
    static const std::array<QImage, 2 * wwNavStyleCount> images = loadGlyphs();
    static const QImage none;
    // An index outside the array gives an empty image instead of reading past it.
    if (index < 0 || index >= int(images.size()))
        return none;
    return images[std::size_t(index)];
}

// ---- the operation

void TwwNavButton::Click()
{
    // OnClick runs before any check, so it sees the click even when an exception follows.
    if (OnClick)
        OnClick(this);
    if (!m_navigator->DataSource())
        throw Exception("Error, DataSource not assigned");
    TwwTable* table = m_navigator->DataSet();
    if (!table) {
        // Only a custom button accepts a missing table, as it has no built-in operation.
        if (m_style == nbsCustom)
            return;
        throw Exception("Error, the DataSource has no DataSet");
    }
    perform(table);
}

void TwwNavButton::perform(TwwTable* table)
{
    switch (m_style) {
    case nbsFirst: table->First(); break;
    case nbsPrior: table->Prior(); break;
    case nbsNext: table->Next(); break;
    case nbsLast: table->Last(); break;
    case nbsInsert: table->Insert(); break;
    case nbsEdit: table->Edit(); break;
    case nbsPost: table->Post(); break;
    case nbsCancel: table->Cancel(); break;
    case nbsRefresh: table->Refresh(); break;
    // Paging moves the cursor by pageSize() rows; the prior page passes the negative, e.g. -10 for
    // a page size of 10.
    case nbsPriorPage: table->MoveBy(-m_navigator->pageSize()); break;
    case nbsNextPage: table->MoveBy(m_navigator->pageSize()); break;
    case nbsDelete: deleteRecord(table); break;
    case nbsSaveBookmark: m_navigator->saveBookmark(table); break;
    case nbsRestoreBookmark: m_navigator->restoreBookmark(table); break;
    // Custom and dialog styles arrive here; a custom button does nothing beyond its OnClick.
    default:
        if (wwIsDialogStyle(m_style))
            openDialog(table);
        break;
    }
}

void TwwNavButton::deleteRecord(TwwTable* table)
{
    // The question is asked only with noConfirmDelete set; any answer but OK keeps the record.
    if (m_navigator->Options().testFlag(noConfirmDelete)) {
        const int answer = messageDlg(TwwIntl::instance().Navigator.ConfirmDelete, MsgDlgType::mtConfirmation,
                                      mbOK | mbCancel, QString(), window());
        if (answer != mrOk)
            return;
    }
    table->Delete();
}

void TwwNavButton::openDialog(TwwTable* table)
{
    // With no registered class for the style, the click does nothing.
    if (TwwCustomDialog* dialog = findDialog(table))
        dialog->Execute(window());
}

TwwCustomDialog* TwwNavButton::findDialog(TwwTable* table)
{
    // A dialog found or made earlier is reused while it exists. The QPointer becomes null when it
    // is destroyed, so the next click searches again.
    if (m_dialog)
        return m_dialog;
    const TwwDialogRegistry::Entry* entry = TwwDialogRegistry::forStyle(m_style);
    if (!entry)
        return nullptr;  // no dialog of this kind in the program
    // The filter dialog belongs to the table, the others to the navigator. The owner's children
    // are searched first, so an existing dialog of the class for this table is adopted and no
    // second one is made.
    QObject* owner = m_style == nbsFilterDialog ? static_cast<QObject*>(table) : static_cast<QObject*>(m_navigator);
    for (QObject* child : owner->children()) {
        auto* dialog = qobject_cast<TwwCustomDialog*>(child);
        if (dialog && dialog->metaObject()->inherits(entry->metaObject) && dialog->GetPrimaryDataSet() == table) {
            m_dialog = dialog;
            return dialog;
        }
    }
    TwwCustomDialog* dialog = entry->create(owner);
    m_dialog = dialog;
    // A search dialog is bound to the table itself, the others to the navigator's data source.
    if (m_style == nbsSearchDialog)
        dialog->setSearchTable(table);
    else
        dialog->setDataSource(m_navigator->DataSource());
    // Runs only for a newly made dialog, not for one adopted from the owner's children.
    if (OnAfterCreateDialog)
        OnAfterCreateDialog(this);
    return dialog;
}

// ---- enabled state

void TwwNavButton::UpdateState(TwwUpdateCause cause)
{
    // Taken before the handlers, to tell whether a handler set the state itself.
    const bool before = Enabled();
    if (OnUpdateState) {
        try {
            OnUpdateState(m_navigator, this, cause);
        } catch (...) {
            // A state handler's error must not stop the other buttons.
        }
    }
    if (cause == usDataChanged && OnRowChanged)
        OnRowChanged(this);
    // A handler that changed Enabled has decided; a custom button's state is left wholly to its
    // handlers.
    if (Enabled() != before || m_style == nbsCustom)
        return;
    // The restore button is not recomputed on an editing change; it keeps its state until another
    // cause.
    if (m_style == nbsRestoreBookmark && cause == usEditingChanged)
        return;
    setEnabled(computeEnabled());
}

bool TwwNavButton::computeEnabled() const
{
    TwwTable* table = m_navigator->DataSet();
    // Without a data source, a table, an active link or an enabled navigator, every built-in style
    // is disabled.
    if (!m_navigator->DataSource() || !table)
        return false;
    const bool a = m_navigator->linkActive() && m_navigator->isEnabled();
    if (!a)
        return false;
    const bool canModify = table->CanModify();
    switch (m_style) {
    case nbsFirst:
    case nbsPrior:
    // Backward moves are possible unless the cursor is at the start (Bof), forward ones unless at
    // the end (Eof).
    case nbsPriorPage: return !table->Bof();
    case nbsNext:
    case nbsLast:
    case nbsNextPage: return !table->Eof();
    case nbsInsert:
    case nbsRefresh: return canModify;
    case nbsEdit: return canModify && !m_navigator->editing();
    case nbsPost:
    case nbsCancel: return canModify && m_navigator->editing();
    // Bof and Eof together mean there is no current record to delete.
    case nbsDelete: return canModify && !(table->Bof() && table->Eof());
    case nbsSaveBookmark: return true;
    case nbsRestoreBookmark: return m_navigator->hasValidBookmark(table);
    default:
        if (wwIsDialogStyle(m_style))
            return !m_dialog || m_dialog->GetPrimaryDataSet() != nullptr;
        break;
    }
    // Any other style keeps the state it has.
    return Enabled();
}

// ---- mouse and repeat

void TwwNavButton::press()
{
    // The press only marks the button held and down; the release is what acts.
    m_held = true;
    m_over = true;
    setDown(true);
    if (repeats(m_style))
        startRepeat();
    update();
}

void TwwNavButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press();
}

// Single clicks only: the second press of a double click is a press like any.
void TwwNavButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press();
}

void TwwNavButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_held)
        return;
    // Only crossing the button's edge matters; moves that stay inside or stay outside change
    // nothing.
    const bool over = rect().contains(event->position().toPoint());
    if (over == m_over)
        return;
    m_over = over;
    setDown(over);
    // Coming back restarts the repeat from InitialDelay, not from Interval.
    if (!over)
        stopRepeat();
    else if (repeats(m_style))
        startRepeat();
}

void TwwNavButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_held)
        return;
    m_held = false;
    m_over = false;
    stopRepeat();
    setDown(false);
    update();
    // A release off the button, or on a button disabled in the meantime, does nothing. Click runs
    // through guarded(), as each tick does.
    if (rect().contains(event->position().toPoint()) && isEnabled())
        guarded([this] { Click(); });
}

void TwwNavButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TwwNavButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TwwNavButton::startRepeat()
{
    stopRepeat();
    // A timer retired during an earlier tick is freed here.
    m_retired.reset();
    m_timer = TwwRepeatTimer::create();
    m_timer->onTick = [this] {
        // m_inTick is set while the tick runs, so a stopRepeat from inside it retires the timer
        // instead of destroying it.
        m_inTick = true;
        guarded([this] { repeatTick(); });
        m_inTick = false;
    };
    // With the defaults the first tick comes after 500 ms; repeatTick then sets 100 ms for the
    // rest.
    m_timer->start(m_navigator->RepeatInterval().InitialDelay);
}

void TwwNavButton::stopRepeat()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // A timer cannot be destroyed from inside its own tick; it is kept, idle,
    // until the next start or the button's end.
    if (m_inTick)
        m_retired = std::move(m_timer);
    else
        m_timer.reset();
}

void TwwNavButton::repeatTick()
{
    // The repeat ends itself once the button is released, the pointer has left, or the button is
    // disabled.
    if (!m_held || !m_over || !isEnabled()) {
        stopRepeat();
        return;
    }
    m_timer->setInterval(m_navigator->RepeatInterval().Interval);
    try {
        // An error stops the repeat before it is passed on, so a failing move does not fire again
        // every Interval.
        Click();
    } catch (...) {
        stopRepeat();
        throw;
    }
}

// ---- painting

void TwwNavButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool enabled = isEnabled();
    const bool down = isDown();
    // Lowered while down; raised when the navigator is not flat, or in flat mode only while
    // hovered and enabled.
    if (down)
        drawBevel(painter, rect(), BevelCut::bvLowered, palette());
    else if (!m_navigator->Flat() || (m_hover && enabled))
        drawBevel(painter, rect(), BevelCut::bvRaised, palette());
    if (m_style == nbsCustom)
        return;
    // nbsNext has ordinal 2, so it uses image 4 when enabled and 5 when disabled.
    const QImage& image = glyph(2 * int(m_style) + (enabled ? 0 : 1));
    QPoint at((width() - image.width()) / 2, (height() - image.height()) / 2);
    // The picture shifts one pixel down and right while pressed.
    if (down)
        at += QPoint(1, 1);
    painter.drawImage(at, image);
}
