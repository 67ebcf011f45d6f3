/*
 * Builds the form's controls in the constructor, takes settings, table and columns in setup, and
 * binds the controls to the table only at first show. Choosing an index reorders the fields and
 * lays the form out again without moving the window. Every close goes through done, which refuses
 * while the index list is dropped down and otherwise runs a waiting search and the close hook
 * first. The caller calls detach after exec, which unbinds the controls and gives the table back
 * its earlier row window.
 */
#include "dbcontrols/search/wwlookupdlg.h"

#include "dataset/field.h"
#include "dataset/wwdatasource.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/search/wwcustomlookupdialog.h"
#include "platform/ui/accessiblename.h"
#include "platform/ui/guard.h"
#include "platform/ui/windowframe.h"

#include "ui_wwlookupdlg.h"

#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>

TwwLookupDlg::TwwLookupDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TwwLookupDlg>()), m_dataSource(new TwwDataSource(this))
{
    ui->setupUi(this);
    setFixedDialogFrame(this, size());
    ui->OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // accept and reject both end in done, so its checks apply to the buttons as well.
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    TwwDBGrid* grid = ui->wwDBGrid1;
    QFont titles = grid->font();
    titles.setBold(true);
    grid->setTitleFont(titles);
    grid->setTitleFontColor(Qt::black);
    grid->setTitleColor(palette().color(QPalette::Button));
    // The grid only browses here: no row is appended below the last.
    grid->setAllowInsert(false);
    // The text the search reached stands out while the user types.
    grid->setRowSelect(true);
    grid->setAlwaysShowSelection(true);
    connect(grid, &TwwDBGrid::dataCellDoubleClicked, this, [this] { accept(); });

    // textActivated comes only from the user's choice, never from fill's own selection.
    connect(ui->wwKeyCombo1, &QComboBox::textActivated, this,
            [this](const QString& entry) { guarded([&] { indexChosen(entry); }); });
    connect(ui->wwKeyCombo1, &TwwKeyCombo::returnFocus, this, [this] { ui->wwIncrementalSearch1->setFocus(); });

    // The index list is left unfiltered, so Enter inside it never reaches the form's Enter
    // handling.
    for (QWidget* w : {static_cast<QWidget*>(ui->wwIncrementalSearch1), static_cast<QWidget*>(ui->wwDBGrid1),
                       static_cast<QWidget*>(ui->OKBtn), static_cast<QWidget*>(ui->CancelBtn)})
        w->installEventFilter(this);
    applyTexts();
}

TwwLookupDlg::~TwwLookupDlg() = default;

// settings must not be null: setup and the layout read it without a check. The row window is taken
// here, before the form's grid binds at first show; a null table gives 0, and detach then restores
// nothing.
void TwwLookupDlg::setup(TwwCustomLookupDialog* settings, TwwTable* table, const QStringList& columns)
{
    m_settings = settings;
    m_table = table;
    m_columns = columns;
    m_bufferCount = table ? table->BufferCount() : 0;
    TwwDBGrid* grid = ui->wwDBGrid1;
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Base, settings->GridColor);
    grid->setPalette(colours);
    grid->setTitleAlignment(settings->GridTitleAlignment);
    const bool searchBy = settings->Options.testFlag(opShowSearchBy);
    ui->SortByLabel->setVisible(searchBy);
    ui->wwKeyCombo1->setVisible(searchBy);
    const bool buttons = settings->Options.testFlag(opShowOKCancel);
    ui->OKBtn->setVisible(buttons);
    ui->CancelBtn->setVisible(buttons);
}

void TwwLookupDlg::detach()
{
    // The controls let go of the data source before it lets go of the table.
    ui->wwIncrementalSearch1->setDataSource(nullptr);
    ui->wwDBGrid1->setDataSource(nullptr);
    m_dataSource->setDataSet(nullptr);
    // The register window's grid sized the table's row window to its own
    // rows; the form's grid changed it to its own.
    if (m_table && m_table->Active() && m_bufferCount > 0 && m_table->BufferCount() != m_bufferCount)
        guarded([&] { m_table->setBufferCount(m_bufferCount); });
}

void TwwLookupDlg::applyTexts()
{
    const TwwSearchDialogIntl& t = TwwIntl::instance().SearchDialog;
    ui->SearchCharacterLabel->setText(t.SearchCharacters);
    ui->wwIncrementalSearch1->setToolTip(t.IncrementalSearchHint);
    ui->wwIncrementalSearch1->setAccessibleName(t.IncrementalSearchHint);
    ui->SortByLabel->setText(t.SearchBy);
    ui->wwKeyCombo1->setToolTip(t.SearchByHint);
    ui->wwKeyCombo1->setAccessibleName(t.SearchByHint);
    ui->OKBtn->setText(t.OK);
    ui->OKBtn->setAccessibleName(spokenCaption(t.OK));
    ui->CancelBtn->setText(t.Cancel);
    ui->CancelBtn->setAccessibleName(spokenCaption(t.Cancel));
}

void TwwLookupDlg::showEvent(QShowEvent* event)
{
    // Binding happens once, and only after setup; a form shown without setup stays unbound.
    if (!m_prepared && m_settings) {
        m_prepared = true;
        guarded([&] {
            // Order matters: the data source gets the table before the controls; the grid gets its
            // column list before its data source; the fields are ordered once the grid is bound;
            // the layout reads the column widths, so it comes after; OnInitDialog runs last and
            // sees the finished form.
            m_dataSource->setDataSet(m_table);
            ui->wwIncrementalSearch1->setDataSource(m_dataSource);
            ui->wwDBGrid1->setSelected(m_columns);
            ui->wwDBGrid1->setDataSource(m_dataSource);
            ui->wwDBGrid1->setAccessibleName(windowTitle());
            applyTexts();
            applyOrder();
            layoutControls(true);
            ui->wwKeyCombo1->fill(m_table, [](const TField* field) { return field->Visible(); });
            if (m_settings->OnInitDialog)
                m_settings->OnInitDialog(this);
        });
    }
    QDialog::showEvent(event);
    // Focus goes to the search box on every show, after the base class has shown the form.
    ui->wwIncrementalSearch1->setFocus();
}

void TwwLookupDlg::applyOrder()
{
    TwwIncrementalSearch* search = ui->wwIncrementalSearch1;
    // Cleared first, so an inactive table or one without index fields leaves the search box on its
    // default field.
    search->setSearchField(QString());
    if (!m_table || !m_table->Active())
        return;
    const std::vector<TField*> keys = m_table->IndexFields();
    if (keys.empty())
        return;
    // The column list is applied even when reordering is disabled; that return leaves only the
    // lambda. For an index on City and Name, both visible, City goes to position 0 and Name to 1;
    // hidden key fields take no position.
    m_table->changeFieldLayout([&] {
        TwwDBGrid::applyColumnList(m_table, m_columns);
        if (m_settings->Options.testFlag(opDisableReorderColumns))
            return;
        int place = 0;
        for (TField* key : keys)
            if (key->Visible())
                key->setIndex(place++);
    });
    // The first visible key field is searched; when every key field is hidden, the search field
    // stays empty.
    for (const TField* key : keys)
        if (key->Visible()) {
            search->setSearchField(key->FieldName());
            break;
        }
}

void TwwLookupDlg::layoutControls(bool place)
{
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        screen = this->screen();
    const QRect whole = screen->geometry();
    const QRect work = screen->availableGeometry();
    // MaxWidth 0 means the screen width less 40: 1880 on a 1920-pixel screen. Set to 800, it gives
    // 800.
    const int widthLimit = m_settings->MaxWidth == 0 ? whole.width() - 40
                                                     : std::min(m_settings->MaxWidth, whole.width() - 40);
    // MaxHeight has no zero case; on a 1080-pixel screen the limit is at most 880.
    const int heightLimit = std::min(m_settings->MaxHeight, whole.height() - 200);

    TwwDBGrid* grid = ui->wwDBGrid1;
    TwwIncrementalSearch* search = ui->wwIncrementalSearch1;
    const bool buttons = m_settings->Options.testFlag(opShowOKCancel);
    const bool searchBy = m_settings->Options.testFlag(opShowSearchBy);

    // The scroll bar's room, the frame, and each column with its line.
    int natural = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) + 4 +
                  TwwDBGrid::IndicatorWidth + 1;
    for (int c = 0; c < grid->columnCount(); ++c)
        natural += grid->columnWidth(c) + 1;
    ui->SortByLabel->adjustSize();
    // With two 75-pixel buttons the minimum is 168; without buttons it reaches 3 pixels past the
    // Search By label.
    const int minimum = buttons ? ui->OKBtn->width() + ui->CancelBtn->width() + 18
                                : ui->SortByLabel->x() + ui->SortByLabel->width() + 3;
    // The gap goes to the last column: natural 150 against a minimum of 168 widens that column by
    // 18.
    if (natural < minimum && grid->columnCount() > 0) {
        const int last = grid->columnCount() - 1;
        grid->setColumnWidth(last, grid->columnWidth(last) + minimum - natural);
        natural = minimum;
    }
    m_naturalWidth = natural;
    // The minimum wins over a smaller width limit; the scroll bar shows whenever the grid is
    // narrower than its columns need.
    const int gridWidth = std::max(std::min(natural, widthLimit), minimum);
    grid->setHorizontalScrollBarPolicy(gridWidth >= natural ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);

    // 24 at 96 dpi; at 144 dpi, 13 scales to 19.5, which truncates to 19, giving 30.
    const int searchTop = int(13 * logicalDpiY() / 96.0) + 8 + 3;
    search->setGeometry(8, searchTop, gridWidth, search->height());
    grid->setGeometry(8, search->y() + search->height() + 8, gridWidth, heightLimit);
    int bottom = grid->y() + grid->height();
    if (searchBy) {
        ui->SortByLabel->move(search->x(), bottom + 8);
        ui->wwKeyCombo1->setGeometry(search->x(), ui->SortByLabel->y() + ui->SortByLabel->height() + 3, gridWidth,
                                     ui->wwKeyCombo1->height());
        bottom = ui->wwKeyCombo1->y() + ui->wwKeyCombo1->height();
    }
    // The grid plus an 8-pixel margin on each side: a 600-pixel grid gives 616.
    const int clientWidth = gridWidth + 2 * search->x();
    if (buttons) {
        // Measured on the window's outer width.
        const int outer = clientWidth + 2 * DialogFrame;
        const int w = ui->OKBtn->width();
        const int shift = gridWidth == minimum ? 5 : 0;
        const int top = bottom + 13;
        // With a 616-pixel client, an outer width of 622 and 75-pixel buttons, OK lands at 433 and
        // Cancel at 521, 13 pixels apart, and Cancel ends 20 pixels from the right edge.
        ui->OKBtn->move(outer - 2 * w - 36 + shift - DialogFrame, top);
        ui->CancelBtn->move(outer - w - 23 + shift - DialogFrame, top);
        bottom = top + ui->OKBtn->height();
    }
    // The frame's flags were set with the form: setting them again would hide it.
    setFixedSize(clientWidth, bottom + 9);
    // Placed when it first shows; later layouts (another index) leave the
    // window where the user may have moved it.
    if (place) {
        // With a work area from 0 and 1040 high and a height limit of 500, the top is (1040 - 700)
        // / 2 = 170; with a limit of 880 the result is negative and is clamped to 0.
        const int top = std::max(0, (work.top() + work.top() + work.height() - heightLimit - 200) / 2);
        move(whole.x() + (whole.width() - width()) / 2, top);
    }
}

void TwwLookupDlg::indexChosen(const QString& entry)
{
    // An entry that matches no index changes nothing.
    const QString name = ui->wwKeyCombo1->indexOfEntry(entry);
    if (name.isEmpty() || !m_table)
        return;
    // The old text means nothing under the new order, so the search is cleared before the fields
    // are reordered and the form is laid out again without moving the window.
    m_table->setIndexName(name);
    ui->wwIncrementalSearch1->clearSearch();
    applyOrder();
    layoutControls(false);
    // While the list is still open, the focus stays with it.
    if (!ui->wwKeyCombo1->isDroppedDown())
        ui->wwIncrementalSearch1->setFocus();
    if (m_settings->OnSortChange)
        m_settings->OnSortChange(this);
}

bool TwwLookupDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui->OKBtn->setFocus();
        accept();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Arrow and page keys pressed anywhere but the grid are passed to the grid and consumed;
        // in the grid they go on to its own handling.
        if (watched != ui->wwDBGrid1) {
            QCoreApplication::sendEvent(ui->wwDBGrid1, key);
            return true;
        }
        break;
    case Qt::Key_Escape:
        // The grid keeps Escape for a record being edited; browsing, it is
        // the Cancel button's.
        if (watched == ui->wwDBGrid1 && m_table && m_table->State() == dsBrowse) {
            reject();
            return true;
        }
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void TwwLookupDlg::done(int result)
{
    // Every close is refused while the list is dropped down, so Escape or Enter meant for the list
    // never closes the form.
    if (ui->wwKeyCombo1->isDroppedDown())
        return;
    // A waiting search runs before the close hook, so the hook sees the table where the typed text
    // leads.
    guarded([&] { ui->wwIncrementalSearch1->flushPendingSearch(); });
    if (m_settings && m_settings->OnCloseDialog)
        guarded([&] { m_settings->OnCloseDialog(this); });
    QDialog::done(result);
}
