/*
 * Builds the record view window from its TwwRecordViewDialog's settings and keeps its layout, keys
 * and closing rules. The constructor runs build, which makes the navigator bar, the record panel
 * and the button bar. layoutRows then adds one label and one data-aware editor per field and sizes
 * and places the window, and placeButtons stacks the three bars again at every resize. An event
 * filter on each child routes key presses to handleKey before the control sees them. done is the
 * single close path: it settles OK or cancel, may ask about saving, then posts or cancels the
 * table's pending change, staying open if that throws.
 */
#include "dbcontrols/recordview/wwrecordviewform.h"

#include "dataset/field.h"
#include "dataset/wwdatasource.h"
#include "dataset/wwdbedit.h"
#include "dataset/wwdbmemo.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/navigator/wwdbnavigator.h"
#include "dbcontrols/common/wwmemodialog.h"
#include "dbcontrols/recordview/wwrecordviewdialog.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/panel.h"
#include "richtext/wwdbrichedit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>

#include <algorithm>

namespace {

// The navigator bar of a flat navigator: the navigator's height + 2.
constexpr int NavBarHeight = 27;
// Height of the navigator itself inside its bar.
constexpr int NavHeight = 25;
// The system's dialog frame, which the button bar's measures count in.
constexpr int DialogFrame = 3;
// Button size at 96 dpi; scale multiplies it by the screen's ratio.
constexpr int ButtonWidth = 77;
constexpr int ButtonHeight = 27;
// The scroll box sits this far inside the record area.
constexpr int ScrollInset = 6;

// Ratio of the screen's logical dpi to 96, e.g. 144 dpi gives 1.5; 1.0 when the widget has no
// screen.
double scale(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

// Usable area of the widget's screen, else of the primary screen, else a fixed 1024x768 rectangle.
QRect workArea(const QWidget* widget)
{
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

// m_table is taken once here and dereferenced throughout without checks; Execute creates the form
// only after finding it set and active.
TwwRecordViewForm::TwwRecordViewForm(TwwRecordViewDialog& dialog, QWidget* parent)
    : QDialog(parent), m_dialog(dialog), m_table(dialog.GetPrimaryDataSet())
{
    setObjectName(QStringLiteral("wwRecordViewForm"));
    build();
}

void TwwRecordViewForm::build()
{
    const TwwRecordViewIntl& t = TwwIntl::instance().RecordView;
    setWindowTitle(m_dialog.Caption);
    setFont(m_dialog.Font);
    setSizeGripEnabled(true);

    // m_navBar and m_navigator stay null when the navigator is hidden, and layoutRows and
    // placeButtons test m_navBar for that.
    if (!m_dialog.Options.testFlag(rvoHideNavigator)) {
        m_navBar = new QWidget(this);
        m_navBar->setObjectName(QStringLiteral("NavigatorPanel"));
        m_navigator = new TwwDBNavigator(m_navBar);
        m_navigator->setObjectName(QStringLiteral("Navigator"));
        m_navigator->setAutosizeStyle(asNone);
        m_navigator->setFlat(m_dialog.NavigatorFlat);
        m_navigator->createDefaultButtons(m_dialog.NavigatorButtons);
        m_navigator->setDataSource(m_dialog.DataSource());
        m_navigator->setAccessibleName(TwwIntl::instance().Navigator.RecordViewDialogHint);
    }
    m_recordPanel = new Panel(this);
    m_recordPanel->setObjectName(QStringLiteral("RecordPanel"));
    m_recordPanel->setBevelOuter(BevelCut::bvRaised);
    m_recordPanel->setBevelInner(BevelCut::bvLowered);
    m_recordPanel->setCaption(QString());
    // Without rvokShowOKCancel, m_userPanel, m_ok and m_cancel stay null; layoutRows reads m_ok's
    // height only when m_userPanel exists.
    if (m_dialog.OKCancelOptions.testFlag(rvokShowOKCancel)) {
        m_userPanel = new Panel(this);
        m_userPanel->setObjectName(QStringLiteral("UserPanel"));
        m_userPanel->setCaption(QString());
        const double s = scale(this);
        const auto button = [&](const QString& name, const QString& text, const char* picture) {
            auto* b = new QPushButton(m_userPanel);
            b->setObjectName(name);
            b->setText(text);
            // The accessible name drops the accelerator marker, so "&OK" reads as "OK".
            b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
            b->setIcon(QIcon(QString::fromLatin1(picture)));
            // Buttons take no focus, so Tab moves only between the editors.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            b->resize(int(ButtonWidth * s), int(ButtonHeight * s));
            return b;
        };
        m_ok = button(QStringLiteral("OKBtn"), t.OK, ":/pictures/tick.svg");
        m_cancel = button(QStringLiteral("CancelBtn"), t.Cancel, ":/pictures/cross.svg");
        // With rvoEnterToTab the OK button is not the default.
        m_ok->setDefault(!m_dialog.Options.testFlag(rvoEnterToTab));
        // m_reason is set before done so that done treats the close as an explicit OK or Cancel
        // rather than a window close.
        connectGuarded(m_ok, &QPushButton::clicked, this, [this] {
            m_reason = CloseReason::OK;
            done(QDialog::Accepted);
        });
        connectGuarded(m_cancel, &QPushButton::clicked, this, [this] {
            m_reason = CloseReason::Cancel;
            done(QDialog::Rejected);
        });
    }
    m_scroll = new QScrollArea(m_recordPanel);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The rows widget keeps the size layoutRows gives it, and the scroll area scrolls over it.
    m_scroll->setWidgetResizable(false);
    m_rows = new QWidget;
    m_scroll->setWidget(m_rows);

    // Runs after the bars exist because it measures m_navBar's presence and m_ok's height.
    layoutRows();

    // The window sees every key before the control that has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Stacks one row per field downward from TopOffset, editors in a column right of the widest label.
// It then fits the window to the work area, adding a scroll bar's extent where the content
// overflows, and centres it unless FormPosition says otherwise.
void TwwRecordViewForm::layoutRows()
{
    const TwwMargin& margin = m_dialog.Margin;
    const TwwVerticalEditSpacing& spacing = m_dialog.VerticalView;
    const QFontMetrics labelMetrics(m_dialog.LabelFont);
    const QFontMetrics metrics(m_dialog.Font);
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const QRect work = workArea(this);

    std::vector<TField*> fields;
    // Only the text before the first tab names the field, so "Name\t20\tCustomer" looks up Name;
    // names the table lacks are skipped.
    if (m_dialog.Selected.isEmpty()) {
        fields = m_table->Fields();
    } else {
        for (const QString& name : m_dialog.Selected)
            if (TField* field = m_table->FindField(name.section(QLatin1Char('\t'), 0, 0)))
                fields.push_back(field);
    }
    // Read-only fields drop out only with rvoHideReadOnly; otherwise they are shown disabled
    // below.
    std::erase_if(fields, [&](const TField* field) {
        return m_dialog.Options.testFlag(rvoHideReadOnly) && field->ReadOnly();
    });

    // A tilde in a display label is shown as a space.
    const auto labelOf = [](const TField* field) {
        return QString(field->DisplayLabel()).replace(QLatin1Char('~'), QLatin1Char(' '));
    };
    int widestLabel = 0;
    int widestNatural = 0;
    for (const TField* field : fields) {
        widestLabel = std::max(widestLabel, labelMetrics.horizontalAdvance(labelOf(field)));
        // Natural editor width is digit width times (DisplayWidth + 1) plus 3, e.g. digit 6 and
        // DisplayWidth 10 give 69 px.
        widestNatural = std::max(widestNatural, digit * (field->DisplayWidth() + 1) + 3);
    }
    // Left edge of every editor, e.g. LeftOffset 5, widest label 80 and BetweenLabelEdit 5 give
    // 90.
    const int x = margin.LeftOffset + widestLabel + spacing.BetweenLabelEdit;

    // A Width of 0 or less is computed, e.g. 6 + 90 + 69 + 5 + 14 = 184, and either way it is
    // capped to the work area.
    int width = m_dialog.FormPosition.Width > 0 ? m_dialog.FormPosition.Width
                                                : ScrollInset + x + widestNatural + margin.RightOffset + 14;
    width = std::min(width, work.width() - margin.RightOffset - 14);
    // Room left for an editor, e.g. 184 - 90 - 5 - 20 = 69.
    const int available = width - x - margin.RightOffset - 20;

    // The kind of the memo editors is chosen once, from the row current now.
    int y = margin.TopOffset;
    int widest = 0;
    int lastHeight = 0;
    for (TField* field : fields) {
        const bool memo = field->DataType() == storage::FieldType::Memo;
        QWidget* editor = nullptr;
        int editorWidth = 0;
        int editorHeight = 0;
        if (memo) {
            // A memo whose current text starts with an RTF header gets a rich edit; moving to
            // another row does not switch the editor's kind.
            const bool rich = field->AsString().startsWith(QStringLiteral("{\\rtf"));
            if (rich) {
                auto* richEdit = new TwwDBRichEdit(m_rows);
                richEdit->setDataSource(m_dialog.DataSource());
                richEdit->setDataField(field->FieldName());
                editor = richEdit;
            } else {
                auto* plain = new TwwDBMemo(m_rows);
                plain->setTabChangesFocus(true);
                plain->setDataSource(m_dialog.DataSource());
                plain->setDataField(field->FieldName());
                editor = plain;
            }
            editorWidth = m_dialog.Options.testFlag(rvoMaximizeMemoWidth) ? available
                                                                          : digit * (field->DisplayWidth() + 1) + 3;
            // Memo height is LinesPerMemoControl text lines plus 8, e.g. 2 x 13 + 8 = 34.
            editorHeight = m_dialog.LinesPerMemoControl * metrics.height() + 8;
        } else {
            auto* edit = new TwwDBEdit(m_rows);
            edit->setDataSource(m_dialog.DataSource());
            edit->setDataField(field->FieldName());
            // The limit is the field size, but never shorter than the text already shown, so
            // existing longer text is not cut; a Size of 0 or less sets no limit.
            if (field->Size() > 0)
                edit->setMaxLength(std::max(field->Size(), int(edit->text().size())));
            editor = edit;
            editorWidth = digit * (field->DisplayWidth() + 1) + 3;
            editorHeight = edit->sizeHint().height();
        }
        editor->setObjectName(field->FieldName());
        editor->setFont(m_dialog.Font);
        // rvoShortenEditBox caps an editor at the available room and rvoConsistentEditWidth raises
        // it to that room; with both, every editor is exactly that wide.
        if (m_dialog.Options.testFlag(rvoShortenEditBox))
            editorWidth = std::min(editorWidth, available);
        if (m_dialog.Options.testFlag(rvoConsistentEditWidth))
            editorWidth = std::max(editorWidth, available);
        // Read-only editors are disabled, skipped by focus, and get a base colour taken from the
        // inactive window text.
        if (field->ReadOnly()) {
            QPalette palette = editor->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Inactive, QPalette::WindowText));
            editor->setPalette(palette);
            editor->setFocusPolicy(Qt::NoFocus);
            editor->setEnabled(false);
        }
        editor->setGeometry(x, y, editorWidth, editorHeight);

        auto* label = new QLabel(labelOf(field), m_rows);
        label->setFont(m_dialog.LabelFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // The label sits 4 px lower to line up with the editor's text, right-aligned in the widest
        // label's column.
        label->setGeometry(margin.LeftOffset, y + 4, widestLabel, labelMetrics.height());
        // The buddy lets the label's mnemonic move focus to its editor.
        label->setBuddy(editor);
        editor->setAccessibleName(label->text());

        m_labels.push_back(label);
        m_editors.push_back(editor);
        y += editorHeight + spacing.BetweenRow;
        widest = std::max(widest, editorWidth);
        lastHeight = editorHeight;
    }
    // The last row's BetweenRow is swapped for BottomOffset, so y becomes the full content height.
    y += margin.BottomOffset - spacing.BetweenRow;

    const int navBarHeight = m_navBar ? NavBarHeight : 0;
    // Button bar height, e.g. 2 x 3 + 27 + 10 = 43.
    const int barHeight = m_userPanel ? 2 * DialogFrame + m_ok->height() + 10 : 0;
    // FormPosition.Height can only shrink the window below what the rows need.
    const int needed = navBarHeight + y + barHeight + 21;
    int height = m_dialog.FormPosition.Height > 0 ? std::min(m_dialog.FormPosition.Height, needed) : needed;
    const int frameHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // heightLimited records whether the work area, less 12 px and a title bar, cut the height.
    const bool heightLimited = height > work.height() - 12 - frameHeight;
    height = std::min(height, work.height() - 12 - frameHeight);

    const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int recordHeight = height - navBarHeight - barHeight;
    // When the record area inside its insets is shorter than the rows, a vertical scroll bar
    // appears, so the window widens by its extent.
    if (recordHeight - 2 * ScrollInset < y)
        width += scrollBarWidth;
    const int wanted = ScrollInset + x + widest + margin.RightOffset + 14;
    width = std::min(width, work.width());
    // When the capped width cannot show the widest editor, a horizontal scroll bar appears, so the
    // window grows by its height.
    if (width < wanted)
        height += scrollBarWidth;
    // One arrow step scrolls by one row of the last editor's height plus spacing.
    m_scroll->verticalScrollBar()->setSingleStep(spacing.BetweenRow + lastHeight);
    m_rows->resize(x + widest + margin.RightOffset - (heightLimited ? scrollBarWidth : 0), y);

    resize(width, height);
    // Left or Top of 0 or less centres the window in the work area.
    const int left = m_dialog.FormPosition.Left > 0 ? m_dialog.FormPosition.Left
                                                    : work.left() + (work.width() - width) / 2;
    const int top = m_dialog.FormPosition.Top > 0 ? m_dialog.FormPosition.Top
                                                  : work.top() + (work.height() - height) / 2;
    move(left, top);
    // Lays the bars out at the new size at once.
    placeButtons();
}

// Navigator bar on top, record panel in the middle and button bar at the bottom, from the window's
// current size.
void TwwRecordViewForm::placeButtons()
{
    const int navBarHeight = m_navBar ? NavBarHeight : 0;
    const int barHeight = m_userPanel ? 2 * DialogFrame + m_ok->height() + 10 : 0;
    if (m_navBar) {
        m_navBar->setGeometry(0, 0, width(), navBarHeight);
        // A flat navigator sits 1 px from the bar's top, a raised one 8 px.
        m_navigator->setGeometry(8, m_dialog.NavigatorFlat ? 1 : 8, width() - 10, NavHeight);
    }
    m_recordPanel->setGeometry(0, navBarHeight, width(), height() - navBarHeight - barHeight);
    m_scroll->setGeometry(ScrollInset, ScrollInset, m_recordPanel->width() - 2 * ScrollInset,
                          m_recordPanel->height() - 2 * ScrollInset);
    if (m_userPanel) {
        m_userPanel->setGeometry(0, height() - barHeight, width(), barHeight);
        const int v = width();
        const int w = m_ok->width();
        const int top = DialogFrame + 5;
        // Buttons go right-aligned unless the window is narrower than 195 px with 77 px buttons;
        // then OK sits at 5 and Cancel at 95. At width 400 they sit at 210 and 300.
        if (v - 10 < 2 * w + 31) {
            m_ok->move(5, top);
            m_cancel->move(w + 18, top);
        } else {
            m_ok->move(v - 2 * w - 36, top);
            m_cancel->move(v - w - 23, top);
        }
    }
}

void TwwRecordViewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeButtons();
}

// Focuses the first editor, pops one cursor from the application's override stack, then runs
// OnInitDialog with its exceptions handled by guarded.
void TwwRecordViewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_editors.empty())
        m_editors.front()->setFocus(Qt::OtherFocusReason);
    QApplication::restoreOverrideCursor();
    if (m_dialog.OnInitDialog)
        guarded([&] { m_dialog.OnInitDialog(this); });
}

// Maps an editor of any of the three kinds to its field; any other widget gives null.
TField* TwwRecordViewForm::fieldOf(const QWidget* editor) const
{
    if (const auto* edit = qobject_cast<const TwwDBEdit*>(editor))
        return edit->Field();
    if (const auto* memo = qobject_cast<const TwwDBMemo*>(editor))
        return memo->Field();
    if (const auto* rich = qobject_cast<const TwwDBRichEdit*>(editor))
        return rich->Field();
    return nullptr;
}

bool TwwRecordViewForm::editorModified(const QWidget* editor) const
{
    if (const auto* edit = qobject_cast<const TwwDBEdit*>(editor))
        return edit->Modified();
    if (const auto* memo = qobject_cast<const TwwDBMemo*>(editor))
        return memo->Modified();
    if (const auto* rich = qobject_cast<const TwwDBRichEdit*>(editor))
        return rich->isModified();
    return false;
}

bool TwwRecordViewForm::anyEditorModified() const
{
    return std::any_of(m_editors.begin(), m_editors.end(), [this](const QWidget* e) { return editorModified(e); });
}

// Key presses on any child go to handleKey first; keys it does not take continue to the watched
// widget.
bool TwwRecordViewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        bool handled = false;
        guarded([&] { handled = handleKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)); });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TwwRecordViewForm::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    guarded([&] { handled = handleKey(this, event); });
    if (!handled)
        QDialog::keyPressEvent(event);
}

bool TwwRecordViewForm::handleKey(QWidget* target, QKeyEvent* key)
{
    // Alt combinations always pass through untouched.
    if (key->modifiers().testFlag(Qt::AltModifier))
        return false;
    // Ctrl+Enter accepts only with rvoModalForm on and rvoEnterToTab off; m_reason stays Other,
    // and the Accepted result makes done count it as OK.
    if (isEnter(key) && key->modifiers().testFlag(Qt::ControlModifier) &&
        m_dialog.Options.testFlag(rvoModalForm) && !m_dialog.Options.testFlag(rvoEnterToTab)) {
        done(QDialog::Accepted);
        return true;
    }
    // The editor a key is for: the widget itself or the editor it is part of
    // (a rich edit's viewport).
    QWidget* editor = nullptr;
    // Walks up from the key's widget until it meets one of m_editors.
    for (QWidget* w = target; w && !editor; w = w->parentWidget())
        if (std::find(m_editors.begin(), m_editors.end(), w) != m_editors.end())
            editor = w;
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && target != this) {
        // Whether the editor held typing is read before the control handles Escape, since that
        // handling may revert it.
        const bool typing = editor && editorModified(editor);
        // The control has the key first: an edit reverts its typing.
        removeEventFilter(this);
        target->removeEventFilter(this);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(target, &copy);
        target->installEventFilter(this);
        // The first Escape over typing only reverts it; an Escape over an unchanged editor, or
        // outside any editor, cancels the window.
        if (!typing) {
            m_reason = CloseReason::Cancel;
            done(QDialog::Rejected);
        }
        return true;
    }
    // F2 in the plain memo opens the memo dialog; the formatted text's F2
    // is its own and opens the editor window.
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && qobject_cast<TwwDBMemo*>(editor)) {
        if (const TField* field = fieldOf(editor); field && field->DataType() == storage::FieldType::Memo) {
            openMemoDialog(editor);
            return true;
        }
    }
    return false;
}

// The memo's typing is written to the record first so the dialog shows it, and the caret position
// carries over.
void TwwRecordViewForm::openMemoDialog(QWidget* editor)
{
    TField* field = fieldOf(editor);
    if (!field)
        return;
    int caret = 0;
    if (auto* memo = qobject_cast<TwwDBMemo*>(editor)) {
        memo->UpdateRecord();
        caret = memo->textCursor().position();
    }
    auto* dialog = new TwwMemoDialog(field->DisplayLabel(), field->AsString(), editor->font(), this);
    dialog->resize(561, 396);
    // Editing is allowed only when the field is writable and the table can be modified.
    const bool editable = !field->ReadOnly() && m_table->CanModify();
    dialog->setEditable(editable);
    QTextCursor cursor = dialog->memo()->textCursor();
    // The document's count includes a final paragraph separator, so the caret is capped one below
    // it, e.g. "abc" counts 4 and allows at most 3.
    cursor.setPosition(std::min(caret, int(dialog->memo()->document()->characterCount()) - 1));
    dialog->memo()->setTextCursor(cursor);
    const bool ok = dialog->exec() == QDialog::Accepted;
    // The text is read before the dialog is deleted.
    const QString text = dialog->text();
    delete dialog;
    // The table is put into edit state before the new text is stored; a rejected or read-only
    // dialog changes nothing.
    if (ok && editable) {
        m_table->Edit();
        field->setAsString(text);
    }
}

// Writes the editors' pending input into the record, only while editing or inserting.
void TwwRecordViewForm::finishInput()
{
    const TDataSetState state = m_table->State();
    if (state == dsEdit || state == dsInsert)
        m_table->UpdateRecord();
}

void TwwRecordViewForm::done(int result)
{
    // Calls arriving while a close is storing or cancelling are ignored.
    if (m_closing)
        return;
    const TwwRecordViewOptions options = m_dialog.Options;
    // OK when the OK button or Ctrl+Enter closed, or any other close with an Accepted result, or
    // any other close when rvoCloseIsCancel is off; e.g. the title bar's close with that option on
    // is a cancel.
    bool ok = m_reason == CloseReason::OK ||
              (m_reason == CloseReason::Other && (result == QDialog::Accepted || !options.testFlag(rvoCloseIsCancel)));
    if (!ok) {
        const bool autoCancel = m_dialog.OKCancelOptions.testFlag(rvokAutoCancelRec);
        // No question when nothing was typed and either auto-cancel is off or the table is
        // browsing, nor at all when rvoConfirmCancel is off.
        const bool quiet = (!anyEditorModified() && (!autoCancel || m_table->State() == dsBrowse)) ||
                           !options.testFlag(rvoConfirmCancel);
        if (!quiet) {
            if (m_dialog.OnCancelWarning) {
                // OnCancelWarning returning false keeps the window open; true lets the cancel go
                // on.
                if (!m_dialog.OnCancelWarning(this))
                    return;
            } else {
                const int answer = messageDlg(TwwIntl::instance().RecordView.ConfirmSave, MsgDlgType::mtConfirmation,
                                              mbYes | mbNo | mbCancel, QString(), this);
                // Yes turns the cancel into a save, No cancels, and any other answer keeps the
                // window open.
                if (answer == mrYes)
                    ok = true;
                else if (answer != mrNo)
                    return;
            }
        }
    }
    m_closing = true;
    try {
        // A cancel with rvokAutoCancelRec drops the pending change; otherwise the input is written
        // to the record and posted only on OK with rvokAutoPostRec.
        if (!ok && m_dialog.OKCancelOptions.testFlag(rvokAutoCancelRec)) {
            m_table->Cancel();
        } else {
            finishInput();
            const TDataSetState state = m_table->State();
            if (ok && m_dialog.OKCancelOptions.testFlag(rvokAutoPostRec) && (state == dsEdit || state == dsInsert))
                m_table->Post();
        }
    } catch (...) {
        // Storing failed: the error is shown, the window stays open with the
        // user's input.
        m_closing = false;
        handleException(std::current_exception());
        return;
    }
    // Cleared before closing so that a later close of the same window is not ignored.
    m_closing = false;
    QDialog::done(ok ? QDialog::Accepted : QDialog::Rejected);
}
