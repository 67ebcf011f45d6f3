/*
 * The tab dialog's logic: it labels the controls from the international strings, shows tab stops
 * given in twips as text in the rich edit's unit, and reads them back. The list's text is the only
 * state. setTabs fills it as given, setPosition adds one typed position in its sorted place unless
 * the same text is already there, and tabs() parses every entry again on each call. Set, Enter in
 * the field and OK all add through setPosition. The constructor keeps a focus-change connection
 * that moves OK's default flag, and the destructor cuts that connection.
 */
#include "richtext/wwrichtabdialog.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/ui/accessiblename.h"
#include "platform/ui/guard.h"
#include "platform/ui/windowframe.h"
#include "ui_wwrichtabdialog.h"

#include <QApplication>

namespace {

// A tab stop lies within 22 inches of the left edge.
constexpr int maxTabTwips = 31680;

}  // namespace

TwwRichTabDialog::TwwRichTabDialog(TwwMeasurementUnits units, TwwRichEditOptions options, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TwwRichTabDialog>()), m_units(units)
{
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(257, 192));

    const TwwRichEditIntl& intl = TwwIntl::instance().RichEdit;
    const TwwRichEditTabDlg& t = intl.TabDlg;
    setWindowTitle(t.Caption);
    ui->GroupBox1->setTitle(t.TabStopPosition);
    ui->Button1->setText(t.Set);
    ui->Button2->setText(t.Clear);
    ui->Button4->setText(t.ClearAll);
    ui->OKButton->setText(intl.OK);
    ui->Button3->setText(intl.Cancel);
    // Hints become tooltips only with reoShowHints, but the same texts name the field and the list
    // for accessibility in every case.
    if (options & reoShowHints) {
        ui->Edit1->setToolTip(t.PositionHint);
        ui->ListBox1->setToolTip(t.ListHint);
        ui->Button1->setToolTip(t.SetHint);
        ui->Button2->setToolTip(t.ClearHint);
        ui->Button4->setToolTip(t.ClearAllHint);
    }
    ui->Edit1->setAccessibleName(t.PositionHint);
    ui->ListBox1->setAccessibleName(t.ListHint);
    nameControlsAfterLabels(this);

    connectGuarded(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connectGuarded(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connectGuarded(ui->Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connectGuarded(ui->OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(ui->Button3, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(ui->Edit1, &QLineEdit::returnPressed, this, [this] { Edit1ReturnPressed(); });
    // Enter in the position field is the field's own.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { ui->OKButton->setDefault(now != ui->Edit1); });
}

// The focus leaves the dialog's controls as they are destroyed, before the
// dialog itself is: by then the OK button may be gone.
TwwRichTabDialog::~TwwRichTabDialog() { disconnect(m_focusWatch); }

// Clearing first makes a second call replace the list, not extend it. Positions are shown in the
// order given, with no sorting or merging of duplicates.
void TwwRichTabDialog::setTabs(const std::vector<int>& tabs)
{
    ui->ListBox1->clear();
    for (int t : tabs)
        ui->ListBox1->addItem(FormatNumber(TwipsToUnits(t, m_units)) + UnitSuffix(m_units));
}

QStringList TwwRichTabDialog::entries() const
{
    QStringList list;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        list << ui->ListBox1->item(i)->text();
    return list;
}

// Each entry goes back through UnitsToTwips in the dialog's unit, so the result follows the list's
// order, which is ascending only as far as the entries were added in place.
std::vector<int> TwwRichTabDialog::tabs() const
{
    std::vector<int> positions;
    for (const QString& entry : entries())
        positions.push_back(UnitsToTwips(entry, m_units));
    return positions;
}

// Two checks apply: IsValidMeasure accepts down to minus 22 inches, and the twips test then
// narrows this to 0 through 22 inches, so "-1" passes the first and is refused here.
bool TwwRichTabDialog::setPosition()
{
    const QString typed = ui->Edit1->text();
    if (!IsValidMeasure(typed, m_units, -maxTabTwips, maxTabTwips))
        return false;
    const int twips = UnitsToTwips(typed, m_units);
    if (twips < 0 || twips > maxTabTwips)
        return false;
    const double number = *MeasureNumber(typed);
    // The entry is rebuilt from the parsed number, so differently typed forms of one value give
    // the same text, and the exact-text search finds the duplicate. A duplicate returns true but
    // leaves the field's text in place.
    const QString entry = FormatNumber(number) + UnitSuffix(m_units);
    if (!ui->ListBox1->findItems(entry, Qt::MatchExactly).isEmpty())
        return true;
    // The scan stops at the first row whose number is larger. For example, with rows 1, 3 and 5 a
    // typed 4 goes in at row 2. A row that yields no number is passed over.
    int row = 0;
    while (row < ui->ListBox1->count()) {
        const std::optional<double> there = MeasureNumber(ui->ListBox1->item(row)->text());
        if (there && *there > number)
            break;
        ++row;
    }
    ui->ListBox1->insertItem(row, entry);
    ui->Edit1->clear();
    return true;
}

void TwwRichTabDialog::Button1Click() { setPosition(); }

// Deleting a selected item also removes it from the list widget.
void TwwRichTabDialog::Button2Click() { qDeleteAll(ui->ListBox1->selectedItems()); }

void TwwRichTabDialog::Button4Click() { ui->ListBox1->clear(); }

// Enter in an empty field acts as OK. Otherwise it only adds the typed position, and the dialog
// stays open.
void TwwRichTabDialog::Edit1ReturnPressed()
{
    if (ui->Edit1->text().isEmpty())
        OKButtonClick();
    else
        setPosition();
}

// A typed text that is no valid measure keeps the dialog open and selects the field's text. A
// valid one is offered to setPosition, but the dialog closes whatever that returns, so "-1" is
// silently dropped.
void TwwRichTabDialog::OKButtonClick()
{
    const QString typed = ui->Edit1->text();
    if (!typed.isEmpty()) {
        if (!IsValidMeasure(typed, m_units, -maxTabTwips, maxTabTwips)) {
            ui->Edit1->setFocus(Qt::OtherFocusReason);
            ui->Edit1->selectAll();
            return;
        }
        // A pending position that is no number or out of range is dropped.
        if (MeasureNumber(typed))
            setPosition();
    }
    accept();
}
