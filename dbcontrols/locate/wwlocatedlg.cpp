/*
 * Builds and drives the locate form. The constructor lays it out from the generated UI, adds a
 * closing button of its own, and wires First, Next and the field list to the OnSearch and
 * OnSelectField callbacks, each run inside guarded. applyTexts sets captions, hints and accessible
 * names from the shared texts; the owning dialog calls it again after choosing the closing
 * button's text. An event filter on the field list stops Enter from starting a search while the
 * list has the focus, and restores the chosen default button when the focus leaves.
 */
#include "dbcontrols/locate/wwlocatedlg.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/ui/guard.h"
#include "platform/ui/windowframe.h"

#include "ui_wwlocatedlg.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

TwwLocateDlg::TwwLocateDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TwwLocateDlg>())
{
    ui->setupUi(this);
    setFixedDialogFrame(this, size());

    // The closing button is the form's own, sized for the screen.
    const double scale = (screen() ? screen()->logicalDotsPerInch() : 96.0) / 96.0;
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    // It is not auto-default, so taking the focus never lets it answer Enter in place of First or
    // Next.
    m_closeButton->setAutoDefault(false);
    // The scale is the screen's logical DPI over 96, or 1 when there is no screen yet. At 144 DPI
    // the button is 108 by 40 pixels, since int truncates 40.5.
    const int width = int(72 * scale);
    const QRect fields = ui->FieldsGroup->geometry();
    // Its right edge lies one pixel inside the field group's right edge, and its top is level with
    // the Next button.
    m_closeButton->setGeometry(fields.x() + fields.width() - width - 1, ui->NextButton->y(), width, int(27 * scale));
    setTabOrder(ui->NextButton, m_closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    connect(ui->FirstButton, &QPushButton::clicked, this, [this] { guarded([&] { if (OnSearch) OnSearch(true); }); });
    connect(ui->NextButton, &QPushButton::clicked, this, [this] { guarded([&] { if (OnSearch) OnSearch(false); }); });
    // Any index change runs fieldPicked, including one made in code. Filling the empty list in
    // Execute selects its first entry, which clears the value box while preservation is still off.
    connect(ui->FieldNameComboBox, &QComboBox::currentIndexChanged, this, [this] { guarded([&] { fieldPicked(); }); });
    ui->FieldNameComboBox->installEventFilter(this);
    applyTexts();
}

TwwLocateDlg::~TwwLocateDlg() = default;

void TwwLocateDlg::applyTexts()
{
    const TwwLocateDialogIntl& t = TwwIntl::instance().LocateDialog;
    // A copy is taken because remove changes its string. Dropping '&' keeps mnemonic markers out
    // of the accessible names.
    const auto set = [](QWidget* w, const QString& name) { w->setAccessibleName(QString(name).remove(QLatin1Char('&'))); };
    ui->FieldValueGroup->setTitle(t.FieldValue);
    ui->SearchValue->setToolTip(t.SearchValueHint);
    set(ui->SearchValue, t.SearchValueHint);
    ui->SearchTypeGroup->setTitle(t.SearchType);
    ui->CaseSensitiveCheckBox->setText(t.CaseSensitive);
    ui->CaseSensitiveCheckBox->setToolTip(t.CaseSensitiveHint);
    set(ui->CaseSensitiveCheckBox, t.CaseSensitive);
    ui->ExactMatchBtn->setText(t.ExactMatch);
    ui->ExactMatchBtn->setToolTip(t.ExactMatchHint);
    set(ui->ExactMatchBtn, t.ExactMatch);
    ui->PartialMatchStartBtn->setText(t.PartialMatchStart);
    ui->PartialMatchStartBtn->setToolTip(t.PartialMatchStartHint);
    set(ui->PartialMatchStartBtn, t.PartialMatchStart);
    ui->PartialMatchAnyBtn->setText(t.PartialMatchAny);
    ui->PartialMatchAnyBtn->setToolTip(t.PartialMatchAnyHint);
    set(ui->PartialMatchAnyBtn, t.PartialMatchAny);
    ui->FieldsGroup->setTitle(t.Fields);
    ui->FieldNameComboBox->setToolTip(t.FieldNameHint);
    set(ui->FieldNameComboBox, t.FieldNameHint);
    ui->FirstButton->setText(t.First);
    ui->FirstButton->setToolTip(t.FirstHint);
    set(ui->FirstButton, t.First);
    ui->NextButton->setText(t.Next);
    ui->NextButton->setToolTip(t.NextHint);
    set(ui->NextButton, t.Next);
    set(ui->Separator, QStringLiteral("Separator"));
    // Cancel is used only when the button has no text yet, so text the owner set before a later
    // call is kept.
    if (m_closeButton->text().isEmpty())
        m_closeButton->setText(t.Cancel);
    set(m_closeButton, m_closeButton->text());
}

void TwwLocateDlg::placeCaseSensitiveBelow()
{
    // These are fixed positions 18 pixels apart, with the separator at 72 and the case box just
    // under it.
    ui->ExactMatchBtn->move(12, 16);
    ui->PartialMatchStartBtn->move(12, 34);
    ui->PartialMatchAnyBtn->move(12, 52);
    ui->Separator->move(1, 72);
    ui->CaseSensitiveCheckBox->move(12, 75);
}

void TwwLocateDlg::setDefaultToFirst(bool first)
{
    // The choice is remembered so the event filter can restore it after the field list gives up
    // the focus.
    m_defaultFirst = first;
    ui->FirstButton->setDefault(first);
    ui->NextButton->setDefault(!first);
}

void TwwLocateDlg::fieldPicked()
{
    if (!m_preserveSearchText)
        ui->SearchValue->clear();
    // While the drop-down is open, the focus stays with the list, so choosing by keys does not
    // jump to the value box.
    if (!ui->FieldNameComboBox->view()->isVisible())
        ui->SearchValue->setFocus();
    if (OnSelectField)
        OnSelectField(ui->FieldNameComboBox->currentText());
}

bool TwwLocateDlg::eventFilter(QObject* watched, QEvent* event)
{
    // While the field list has the focus, Enter picks a field, not a search.
    if (watched == ui->FieldNameComboBox) {
        if (event->type() == QEvent::FocusIn) {
            ui->FirstButton->setDefault(false);
            ui->NextButton->setDefault(false);
        } else if (event->type() == QEvent::FocusOut) {
            setDefaultToFirst(m_defaultFirst);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ui->SearchValue->setFocus();
                // The key is consumed, so it never reaches the dialog's default-button handling.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TwwLocateDlg::showEvent(QShowEvent* event)
{
    // The focus is set after the base show handling, so the value box holds it once the form
    // appears.
    centreOnScreen(this);
    QDialog::showEvent(event);
    ui->SearchValue->setFocus();
}
