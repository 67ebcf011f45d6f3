/*
 * Builds and runs the filter form: the field list on the left, the criteria pages in the middle
 * and OK and Cancel on the right, all placed at fixed pixel positions with the height and a few
 * offsets scaled for the screen. The constructor creates the widgets and sets their texts, and the
 * first show fills the list and loads a field. loadField copies one field's stored criteria into
 * the controls and records it in m_current; storeCriteria writes the controls back into the
 * m_criteria copy. m_filling is raised around every programmatic change so that the signal
 * handlers skip it. An event filter on the children sends the arrow and page keys to the field
 * list.
 */
#include "dbcontrols/filter/wwfilterdlg.h"

#include "dbcontrols/intl/wwintl.h"
#include "dbcontrols/filter/wwfilterdialog.h"
#include "dbcontrols/filter/wwfilterdialogview.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/windowframe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int ClientWidth = 506;
constexpr int MinimumHeight = 274;
constexpr int MinimumWidth = 460;
// 506 - 207 - 88 leaves 211 px for the field pane and 88 px on the right for the OK and Cancel
// column.
constexpr int FieldPaneWidth = ClientWidth - 207 - 88;
constexpr int CriteriaPaneWidth = 207;
// The frame's title bar and borders, which the form's height includes.
constexpr int FrameHeight = 27;

// The values must follow the addTab order in build(): the list tabs are All and then Searched, and
// the pages are Value and then Range.
enum ListTab { AllTab, SearchedTab };
enum Page { ValuePage, RangePage };

// Removes every '&', so a caption such as "&Value" gives the accessible name "Value".
QString withoutAmpersand(QString text) { return text.remove(QLatin1Char('&')); }

// This is the ratio of the screen's logical DPI to 96, so 144 dpi gives 1.5. A widget with no
// screen gives 1.
double scale(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

}  // namespace

TwwFilterDlg::TwwFilterDlg(const TwwFilterDialog& dialog, TwwFieldInfoList criteria,
                           std::vector<TwwDBFieldInfo> fields, QWidget* parent)
    : QDialog(parent), m_dialog(dialog), m_criteria(std::move(criteria)), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("wwFilterDlg"));
    build();
    applyTexts();
    // The flag is reset after build() and applyTexts(), so nothing done while the form is set up
    // counts as a change to the criteria.
    m_changed = false;
}

void TwwFilterDlg::build()
{
    const double s = scale(this);
    // The client height is the dialog's DlgHeight, scaled, with a floor of 274, less the frame. At
    // a scale of 1, a DlgHeight of 300 gives 273, and a DlgHeight of 200 is raised to 274 and
    // gives 247.
    const int height = std::max(int(m_dialog.DlgHeight() * s), MinimumHeight) - FrameHeight;
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    if (m_dialog.Options.testFlag(fdSizeable)) {
        resize(ClientWidth, height);
        setMinimumSize(MinimumWidth, MinimumHeight - FrameHeight);
    } else {
        setFixedDialogFrame(this, QSize(ClientWidth, height));
    }

    // The field pane.
    m_fieldsHeading = new QLabel(this);
    m_fieldsHeading->setGeometry(8, 6, FieldPaneWidth - 16, 14);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FieldsListBox"));
    // Below the 22 px top, the list leaves room for the 24 px tab bar and the 50 px order group. A
    // height of 273 gives the list 177 px.
    m_list->setGeometry(8, 22, FieldPaneWidth - 16, height - 22 - 24 - 50);
    m_fieldsHeading->setBuddy(m_list);
    m_listTabs = new QTabBar(this);
    m_listTabs->setObjectName(QStringLiteral("FieldsTabs"));
    m_listTabs->setShape(QTabBar::RoundedSouth);
    m_listTabs->setDrawBase(false);
    m_listTabs->addTab(QString());
    m_listTabs->addTab(QString());
    // The tab bar begins on the pixel after the list's bottom edge, so the two read as one
    // control.
    m_listTabs->setGeometry(8, m_list->geometry().bottom() + 1, FieldPaneWidth - 16, 24);
    m_orderGroup = new QGroupBox(this);
    m_orderGroup->setObjectName(QStringLiteral("FieldOrderGroup"));
    // The order group sits 46 px above the bottom and is 40 px tall, which leaves a 6 px margin.
    m_orderGroup->setGeometry(8, height - 46, FieldPaneWidth - 16, 40);
    m_alphabetic = new QRadioButton(m_orderGroup);
    m_alphabetic->setGeometry(8, 16, 90, 18);
    m_logical = new QRadioButton(m_orderGroup);
    m_logical->setGeometry(100, 16, 80, 18);

    // The criteria pane.
    const int middle = FieldPaneWidth;
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("FieldCriteriaLabel"));
    m_heading->setGeometry(middle + 2, 6, CriteriaPaneWidth - 4, 14);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("CriteriaPages"));
    m_pages->setTabPosition(QTabWidget::South);
    // The pages stop 36 px above the bottom, which leaves room for the summary and new-search
    // buttons at height - 31.
    m_pages->setGeometry(middle, 22, CriteriaPaneWidth, height - 22 - 36);
    auto* valuePage = new QWidget;
    auto* rangePage = new QWidget;
    m_pages->addTab(valuePage, QString());
    m_pages->addTab(rangePage, QString());

    // A labelled box with its clear button beside it, from `top` on a page.
    const auto box = [](QWidget* page, int top, const char* name, QLabel*& label, QLineEdit*& edit,
                        QPushButton*& clear) {
        label = new QLabel(page);
        label->setGeometry(6, top, 150, 14);
        edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(6, top + 16, 136, 21);
        label->setBuddy(edit);
        clear = new QPushButton(page);
        clear->setGeometry(146, top + 15, 50, 23);
    };
    // Each box puts its label at `top`, the edit 16 px lower and the clear button beside the edit.
    // The range page stacks its two boxes at 4 and 52.
    box(valuePage, 4, "ValueEdit", m_valueLabel, m_value, m_clearValue);
    m_typeGroup = new QGroupBox(valuePage);
    m_typeGroup->setObjectName(QStringLiteral("SearchTypeGroup"));
    m_typeGroup->setGeometry(6, 46, 190, 72);
    m_exact = new QRadioButton(m_typeGroup);
    m_exact->setGeometry(8, 16, 176, 17);
    m_start = new QRadioButton(m_typeGroup);
    m_start->setGeometry(8, 33, 176, 17);
    m_anywhere = new QRadioButton(m_typeGroup);
    m_anywhere->setGeometry(8, 50, 176, 17);
    m_caseBox = new QGroupBox(valuePage);
    m_caseBox->setObjectName(QStringLiteral("CaseGroup"));
    m_caseBox->setFlat(true);
    const bool showNonMatching = m_dialog.Options.testFlag(fdShowNonMatching);
    // The group is tall enough for the second check box only when non-matching is shown: 44 px
    // instead of 26, scaled.
    m_caseBox->setGeometry(6, 120, 190, int((showNonMatching ? 44 : 26) * s));
    m_caseSensitive = new QCheckBox(m_caseBox);
    m_caseSensitive->setGeometry(8, 4, 176, 17);
    m_nonMatching = new QCheckBox(m_caseBox);
    m_nonMatching->setGeometry(8, 22, 176, 17);

    box(rangePage, 4, "StartingRangeEdit", m_minLabel, m_min, m_clearMin);
    box(rangePage, 52, "EndingRangeEdit", m_maxLabel, m_max, m_clearMax);

    m_summary = new QPushButton(this);
    m_summary->setObjectName(QStringLiteral("ViewSummaryButton"));
    m_summary->setGeometry(middle, height - 31, 100, 25);
    m_newSearch = new QPushButton(this);
    m_newSearch->setObjectName(QStringLiteral("NewSearchButton"));
    m_newSearch->setGeometry(middle + 104, height - 31, CriteriaPaneWidth - 104, 25);
    // The button stays off until the first show finds existing criteria, or until an edit puts
    // text into a box.
    m_newSearch->setEnabled(false);

    // The button pane.
    const int right = FieldPaneWidth + CriteriaPaneWidth;
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    // Only the offsets are scaled. The buttons keep their 75 x 25 size.
    m_ok->setGeometry(right + int(7 * s), int(22 * s), 75, 25);
    m_ok->setDefault(true);
    // OK is enabled only by a user edit, New Search or a removal, so a form that was merely opened
    // cannot be accepted.
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setGeometry(right + int(7 * s), int(62 * s), 75, 25);

    // Options.
    const TwwFilterDialogOptions options = m_dialog.Options;
    m_caseSensitive->setVisible(options.testFlag(fdShowCaseSensitive));
    m_nonMatching->setVisible(showNonMatching);
    m_ok->setVisible(options.testFlag(fdShowOKCancel));
    m_cancel->setVisible(options.testFlag(fdShowOKCancel));
    m_summary->setVisible(options.testFlag(fdShowViewSummary));
    m_orderGroup->setVisible(options.testFlag(fdShowFieldOrder));
    m_anywhere->setVisible(!options.testFlag(fdHidePartialAnywhere));
    // With the tab bar hidden the user cannot switch pages, but loadField still picks the page
    // from the stored criterion or from DefaultFilterBy.
    m_pages->tabBar()->setVisible(options.testFlag(fdShowValueRangeTab));
    // Both tab strips flip together, so the list tabs and the criteria tabs are always on the same
    // side.
    if (options.testFlag(fdTabsAtTop)) {
        m_pages->setTabPosition(QTabWidget::North);
        m_listTabs->setShape(QTabBar::RoundedNorth);
    }

    // Bindings, each guarded: nothing thrown here may cross Qt.
    connectGuarded(m_list, &QListWidget::currentRowChanged, this, [this] { listSelectionChanged(); });
    // The index is passed on so that tabChanged can compare it with m_tab and refuse the switch.
    connectGuarded(m_listTabs, &QTabBar::currentChanged, this, [this](int index) { tabChanged(index); });
    // Only m_alphabetic is connected. The two radios share a parent, so checking either one
    // toggles it.
    connectGuarded(m_alphabetic, &QRadioButton::toggled, this, [this] { fieldOrderChanged(); });
    for (QLineEdit* edit : {m_value, m_min, m_max})
        connectGuarded(edit, &QLineEdit::textChanged, this, [this] { edited(); });
    // Clearing emits textChanged, which runs edited() and so enables OK. The focus goes back to
    // the emptied box.
    connectGuarded(m_clearValue, &QPushButton::clicked, this, [this] { m_value->clear(); m_value->setFocus(); });
    connectGuarded(m_clearMin, &QPushButton::clicked, this, [this] { m_min->clear(); m_min->setFocus(); });
    connectGuarded(m_clearMax, &QPushButton::clicked, this, [this] { m_max->clear(); m_max->setFocus(); });
    connectGuarded(m_summary, &QPushButton::clicked, this, [this] { ViewSummary(); });
    connectGuarded(m_newSearch, &QPushButton::clicked, this, [this] { NewSearch(); });
    connectGuarded(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connectGuarded(m_cancel, &QPushButton::clicked, this, [this] { reject(); });

    // Up, Down and the page keys move the field list's selection from
    // wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    centreOnScreen(this);
}

// All captions come from the FilterDialog strings of TwwIntl. The tab indices follow the ListTab
// and Page enums.
void TwwFilterDlg::applyTexts()
{
    const TwwFilterDialogIntl& t = TwwIntl::instance().FilterDialog;
    // Sets the text, the tooltip and an accessible name without the mnemonic '&' on a button in
    // one call.
    const auto caption = [](QAbstractButton* b, const QString& text, const QString& hint = QString()) {
        b->setText(text);
        b->setToolTip(hint);
        b->setAccessibleName(withoutAmpersand(text));
    };
    m_fieldsHeading->setText(t.FieldsHeading);
    m_list->setAccessibleName(withoutAmpersand(t.FieldsHeading));
    m_list->setToolTip(t.FieldsTabHint);
    m_listTabs->setTabText(AllTab, t.AllTab);
    m_listTabs->setTabText(SearchedTab, t.SearchedTab);
    m_listTabs->setToolTip(t.FieldsTabHint);
    m_listTabs->setAccessibleName(t.FieldsTabHint);
    m_orderGroup->setTitle(t.FieldOrder);
    m_orderGroup->setToolTip(t.FieldOrderHint);
    m_orderGroup->setAccessibleName(t.FieldOrder);
    caption(m_alphabetic, t.Alphabetic, t.FieldOrderHint);
    caption(m_logical, t.Logical, t.FieldOrderHint);
    m_heading->setText(t.FieldCriteria);
    m_pages->setTabText(ValuePage, t.ByValue);
    m_pages->setTabText(RangePage, t.ByRange);
    m_pages->setAccessibleName(t.FieldCriteria);
    m_valueLabel->setText(t.FieldValue);
    m_value->setToolTip(t.FieldValueHint);
    m_value->setAccessibleName(withoutAmpersand(t.FieldValue));
    caption(m_clearValue, t.ClearValue, t.ClearValueHint);
    m_typeGroup->setTitle(t.SearchType);
    m_typeGroup->setToolTip(t.SearchTypeHint);
    m_typeGroup->setAccessibleName(t.SearchType);
    caption(m_exact, t.ExactMatch, t.SearchTypeHint);
    caption(m_start, t.MatchStart, t.SearchTypeHint);
    caption(m_anywhere, t.MatchAny, t.SearchTypeHint);
    caption(m_caseSensitive, t.CaseSensitive, t.CaseSensitiveHint);
    caption(m_nonMatching, t.NonMatching, t.NonMatchingHint);
    m_caseBox->setAccessibleName(withoutAmpersand(t.CaseSensitive));
    m_minLabel->setText(t.StartingRange);
    m_min->setToolTip(t.StartingRangeHint);
    m_min->setAccessibleName(withoutAmpersand(t.StartingRange));
    caption(m_clearMin, t.ClearStart, t.ClearStartHint);
    m_maxLabel->setText(t.EndingRange);
    m_max->setToolTip(t.EndingRangeHint);
    m_max->setAccessibleName(withoutAmpersand(t.EndingRange));
    caption(m_clearMax, t.ClearEnd, t.ClearEndHint);
    caption(m_summary, t.ViewSummary, t.ViewSummaryHint);
    caption(m_newSearch, t.NewSearch, t.NewSearchHint);
    caption(m_ok, t.OK);
    caption(m_cancel, t.Cancel);
}

void TwwFilterDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Everything below runs on the first show only. Later shows, for example after a hide, keep
    // the user's state.
    if (m_activated)
        return;
    guarded([&] {
        // With the flag raised, the radio toggle and the tab change below do not reach
        // fieldOrderChanged or tabChanged.
        m_filling = true;
        (m_dialog.SortBy == fdSortByFieldName ? m_alphabetic : m_logical)->setChecked(true);
        m_listTabs->setCurrentIndex(m_criteria.empty() ? AllTab : SearchedTab);
        // m_tab must be set before fillList(), which reads it to decide whether to list all fields
        // or only the searched ones.
        m_tab = m_listTabs->currentIndex();
        m_filling = false;
        fillList();
        // The field to show is the first criterion. Failing that it is DefaultField, if a field of
        // that label exists, matched without case. Failing that it is the first row of the list.
        QString label;
        if (!m_criteria.empty())
            label = m_criteria.front().DisplayLabel;
        else if (!m_dialog.DefaultField.isEmpty() && fieldByLabel(m_dialog.DefaultField))
            label = fieldByLabel(m_dialog.DefaultField)->DisplayLabel;
        if (label.isEmpty() && m_list->count() > 0)
            label = m_list->item(0)->text();
        // The field is selected while m_activated is still false. storeCriteria therefore stores
        // nothing for the field that was left, and selectField loads the field even if its label
        // equals m_current.
        selectField(label);
        m_newSearch->setEnabled(!m_criteria.empty());
        m_activated = true;
        // The focus goes to the first box of whichever page loadField chose, with its text
        // selected so that typing replaces it.
        QLineEdit* focus = m_pages->currentIndex() == RangePage ? m_min : m_value;
        focus->setFocus(Qt::OtherFocusReason);
        focus->selectAll();
    });
}

// Returns the first field whose label matches without case, as a pointer into m_fields, or null
// when there is none.
const TwwDBFieldInfo* TwwFilterDlg::fieldByLabel(const QString& label) const
{
    for (const TwwDBFieldInfo& field : m_fields)
        if (field.DisplayLabel.compare(label, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// Returns the index in m_criteria of the first criterion whose label matches without case, or -1.
int TwwFilterDlg::findCriteria(const QString& label) const
{
    for (std::size_t i = 0; i < m_criteria.size(); ++i)
        if (m_criteria[i].DisplayLabel.compare(label, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TwwFilterDlg::selectedLabel() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

void TwwFilterDlg::fillList()
{
    // The current row's label is kept, or the loaded field's label when no row is current, so that
    // the selection survives the rebuild.
    const QString keep = m_list->currentItem() ? m_list->currentItem()->text() : m_current;
    QStringList labels;
    // The labels follow m_fields' order, which is the logical order. On the Searched tab only
    // fields that have criteria are listed.
    for (const TwwDBFieldInfo& field : m_fields)
        if (m_tab == AllTab || findCriteria(field.DisplayLabel) >= 0)
            labels << field.DisplayLabel;
    if (m_alphabetic->isChecked())
        labels.sort(Qt::CaseInsensitive);
    m_filling = true;
    m_list->clear();
    m_list->addItems(labels);
    // The search is an exact match. If the kept label is gone, row 0 is taken, or no row when the
    // list is empty.
    const qsizetype at = labels.indexOf(keep);
    // While the flag is raised, changing the row neither stores nor loads anything, so callers
    // that move the selection must call loadField themselves.
    m_list->setCurrentRow(at >= 0 ? int(at) : (labels.isEmpty() ? -1 : 0));
    m_filling = false;
}

void TwwFilterDlg::selectField(const QString& label)
{
    // MatchFixedString matches the whole label without case.
    const QList<QListWidgetItem*> items = m_list->findItems(label, Qt::MatchFixedString);
    if (!items.isEmpty() && m_list->currentItem() != items.front())
        m_list->setCurrentItem(items.front());  // stores the field left and loads this one
    else if (m_current != label || !m_activated)
        loadField(label);
}

void TwwFilterDlg::listSelectionChanged()
{
    // Changes made while the list is being filled or the selection restored are ignored.
    if (m_filling)
        return;
    const QString label = selectedLabel();
    if (label == m_current)
        return;
    // If the field that was left refuses to store, its row is selected again under m_filling, so
    // the move is undone without another store.
    if (!storeCriteria()) {
        m_filling = true;
        const QList<QListWidgetItem*> items = m_list->findItems(m_current, Qt::MatchFixedString);
        if (!items.isEmpty())
            m_list->setCurrentItem(items.front());
        m_filling = false;
        return;
    }
    loadField(label);
}

// Start is the fallback whenever neither Exact nor Anywhere is checked.
TwwFilterMatchType TwwFilterDlg::selectedMatchType() const
{
    if (m_exact->isChecked())
        return fdMatchExact;
    if (m_anywhere->isChecked())
        return fdMatchAny;
    return fdMatchStart;
}

// Every type other than exact and any, including a range, checks Start.
void TwwFilterDlg::setMatchType(TwwFilterMatchType type)
{
    switch (type) {
    case fdMatchExact: m_exact->setChecked(true); break;
    case fdMatchAny: m_anywhere->setChecked(true); break;
    default: m_start->setChecked(true); break;
    }
}

bool TwwFilterDlg::storeCriteria()
{
    // Nothing is stored before the first show, with no field loaded, or for a label that matches
    // no field.
    if (!m_activated || m_current.isEmpty())
        return true;
    const TwwDBFieldInfo* field = fieldByLabel(m_current);
    if (!field)
        return true;
    TwwFieldInfo info;
    info.FieldName = field->FieldName;
    info.DisplayLabel = field->DisplayLabel;
    bool empty = false;
    // The page that is showing decides the kind of criterion. The range page stores both ends, and
    // the value page stores the match type, the value, the case flag and the non-matching flag.
    if (m_pages->currentIndex() == RangePage) {
        info.MatchType = fdMatchRange;
        info.MinValue = m_min->text();
        info.MaxValue = m_max->text();
        empty = info.MinValue.isEmpty() && info.MaxValue.isEmpty();
    } else {
        info.MatchType = selectedMatchType();
        info.FilterValue = m_value->text();
        info.CaseSensitive = m_caseSensitive->isChecked();
        info.NonMatching = m_nonMatching->isChecked();
        empty = info.FilterValue.isEmpty();
    }
    // An empty entry removes the field's criterion, a new one is appended, and an existing one is
    // replaced only if it differs. For example, "smith" typed for a field with no criterion is
    // appended and sets m_changed. Clearing the box and leaving the field removes it again.
    const int at = findCriteria(m_current);
    if (empty) {
        if (at >= 0) {
            m_criteria.erase(m_criteria.begin() + at);
            m_changed = true;
        }
    } else if (at < 0) {
        m_criteria.push_back(info);
        m_changed = true;
    } else if (!(m_criteria[std::size_t(at)] == info)) {
        m_criteria[std::size_t(at)] = info;
        m_changed = true;
    }
    m_newSearch->setEnabled(!m_criteria.empty());
    return true;
}

void TwwFilterDlg::loadField(const QString& label)
{
    // m_current is set first, so the next storeCriteria writes the controls to this field.
    m_current = label;
    const TwwFilterDialogIntl& t = TwwIntl::instance().FilterDialog;
    m_heading->setText(label.isEmpty() ? t.FieldCriteria : label);
    const int at = findCriteria(label);
    m_filling = true;
    if (at >= 0) {
        const TwwFieldInfo& info = m_criteria[std::size_t(at)];
        m_value->setText(info.FilterValue);
        m_min->setText(info.MinValue);
        m_max->setText(info.MaxValue);
        m_caseSensitive->setChecked(info.CaseSensitive);
        m_nonMatching->setChecked(info.NonMatching);
        // A range criterion keeps no match type for the value page, so that page shows the
        // dialog's default.
        setMatchType(info.MatchType == fdMatchRange ? m_dialog.DefaultMatchType : info.MatchType);
        m_pages->setCurrentIndex(info.MatchType == fdMatchRange ? RangePage : ValuePage);
    } else {
        m_value->clear();
        m_min->clear();
        m_max->clear();
        // A field with no criteria starts from the dialog's defaults: the case flag from
        // fdCaseSensitive, non-matching off, and DefaultMatchType.
        m_caseSensitive->setChecked(m_dialog.Options.testFlag(fdCaseSensitive));
        m_nonMatching->setChecked(false);
        setMatchType(m_dialog.DefaultMatchType);
        // Every field of this program is text or memo: the smart choice is
        // the value page.
        m_pages->setCurrentIndex(m_dialog.DefaultFilterBy == fdFilterByRange ? RangePage : ValuePage);
    }
    m_filling = false;
    // This is called again after filling because clearing a box that is already empty emits no
    // textChanged, so edited() would not update the clear buttons.
    updateButtons();
}

void TwwFilterDlg::updateButtons()
{
    // Each clear button is enabled only while its box has text.
    m_clearValue->setEnabled(!m_value->text().isEmpty());
    m_clearMin->setEnabled(!m_min->text().isEmpty());
    m_clearMax->setEnabled(!m_max->text().isEmpty());
}

void TwwFilterDlg::edited()
{
    // The clear buttons follow every change, including programmatic ones, but only user edits
    // enable New Search and OK.
    updateButtons();
    if (m_filling)
        return;
    const bool anyText = !m_value->text().isEmpty() || !m_min->text().isEmpty() || !m_max->text().isEmpty();
    // New Search is enabled while there are stored criteria or while any box has text that has not
    // been stored yet.
    m_newSearch->setEnabled(!m_criteria.empty() || anyText);
    m_ok->setEnabled(true);
}

void TwwFilterDlg::tabChanged(int index)
{
    // Programmatic changes and re-selecting the current tab are ignored.
    if (m_filling || index == m_tab)
        return;
    // Puts the previous tab back under m_filling, so the reverse change does not run this handler
    // again.
    const auto refuse = [&] {
        m_filling = true;
        m_listTabs->setCurrentIndex(m_tab);
        m_filling = false;
    };
    // The store comes first so that a value just typed counts. With no criteria, typing into a
    // field and then choosing Searched appends that criterion, and the switch is allowed.
    if (!storeCriteria()) {
        refuse();
        return;
    }
    if (index == SearchedTab && m_criteria.empty()) {
        refuse();
        messageDlg(TwwIntl::instance().FilterDialog.NoCriteria, MsgDlgType::mtInformation, mbOK, QString(), this);
        return;
    }
    m_tab = index;
    fillList();
    // The field that was loaded may not be on the new list, so the list's selection is loaded, or
    // the generic heading when the list is empty.
    loadField(selectedLabel());
}

void TwwFilterDlg::fieldOrderChanged()
{
    if (m_filling)
        return;
    // fillList keeps the selected label and m_current does not change, so no store or load is
    // needed.
    fillList();
}

void TwwFilterDlg::ViewSummary()
{
    // The store comes first, so the summary shows the field being edited.
    if (!storeCriteria())
        return;
    if (m_criteria.empty()) {
        messageDlg(TwwIntl::instance().FilterDialog.NoCriteria, MsgDlgType::mtInformation, mbOK, QString(), this);
        return;
    }
    // The view is modal and owned by this dialog. It is deleted as soon as exec() returns.
    auto* view = new TwwFilterDialogView(m_criteria, this);
    view->exec();
    delete view;
}

void TwwFilterDlg::NewSearch()
{
    m_criteria.clear();
    m_changed = true;
    // Emptying the boxes is an edit of the search: OK takes it.
    m_value->clear();
    // Clearing a box with text runs edited(), which may enable New Search. It is disabled again
    // below, after all three boxes are empty.
    m_min->clear();
    m_max->clear();
    m_ok->setEnabled(true);
    m_newSearch->setEnabled(false);
    m_start->setChecked(true);
    // The tab is moved under m_filling, so tabChanged does not store the emptied boxes or refuse
    // the switch.
    m_filling = true;
    m_listTabs->setCurrentIndex(AllTab);
    m_tab = AllTab;
    m_filling = false;
    fillList();
    loadField(selectedLabel());
}

void TwwFilterDlg::removeSelectedCriteria()
{
    // This is reached only by Delete on the list while the Searched tab is showing. A selection
    // without criteria does nothing.
    const int at = findCriteria(selectedLabel());
    if (at < 0)
        return;
    m_criteria.erase(m_criteria.begin() + at);
    m_changed = true;
    m_ok->setEnabled(true);
    m_newSearch->setEnabled(!m_criteria.empty());
    m_current.clear();  // nothing of it is left to store
    // When the last criterion goes, the Searched tab would be empty, so the list goes back to All.
    // There the removed field stays selected and loads with empty boxes.
    if (m_criteria.empty()) {
        m_filling = true;
        m_listTabs->setCurrentIndex(AllTab);
        m_tab = AllTab;
        m_filling = false;
    }
    fillList();
    loadField(selectedLabel());
}

void TwwFilterDlg::moveSelection(int by)
{
    if (m_list->count() == 0)
        return;
    // The target row is clamped to the list. With 10 rows, PageDown from row 8 lands on row 9, and
    // Down with no current row (-1) lands on row 0.
    const int row = std::clamp(m_list->currentRow() + by, 0, m_list->count() - 1);
    m_list->setCurrentRow(row);
}

bool TwwFilterDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Delete on the list itself removes the selected field's criterion, but only on the Searched
    // tab.
    if (event->type() == QEvent::KeyPress && watched == m_list) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && m_tab == SearchedTab) {
            guarded([&] { removeSelectedCriteria(); });
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->modifiers().testFlag(Qt::AltModifier)) {
            // A page is the list's height divided by the first row's height hint, at least 1. A
            // 177 px list with 16 px rows gives 11. The inner max stops a row hint of zero or less
            // from dividing.
            const int page = std::max(1, m_list->height() / std::max(1, m_list->sizeHintForRow(0)));
            int by = 0;
            switch (key->key()) {
            case Qt::Key_Up: by = -1; break;
            case Qt::Key_Down: by = 1; break;
            case Qt::Key_PageUp: by = -page; break;
            case Qt::Key_PageDown: by = page; break;
            default: break;
            }
            if (by != 0) {
                guarded([&] { moveSelection(by); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TwwFilterDlg::done(int result)
{
    // Only acceptance stores the field being edited. Cancel closes without storing anything.
    if (result == QDialog::Accepted) {
        bool stored = false;
        guarded([&] { stored = storeCriteria(); });
        // If the store refuses or throws, stored stays false and the dialog stays open.
        if (!stored)
            return;
    }
    QDialog::done(result);
}
