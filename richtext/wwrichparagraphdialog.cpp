/*
 * Builds the paragraph dialog and moves values between it and a paragraph format. The constructor
 * fills the captions and lists from the localized strings, and setParagraph loads a format into
 * text fields in the edit's unit. The two change handlers keep the line-spacing choice and its
 * value field matched, OKBtnClick checks ranges before accepting, and values() turns the fields
 * back into twips. The line-spacing list's order is the Spacing enum, so its current index serves
 * directly as the rule number in both directions.
 */
#include "richtext/wwrichparagraphdialog.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/core/exception.h"
#include "platform/ui/accessiblename.h"
#include "platform/ui/guard.h"
#include "platform/ui/windowframe.h"
#include "ui_wwrichparagraphdialog.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// Lengths typed into the dialogs stay within 22 inches either way.
constexpr int maxTwips = 31680;

// One sixth of an inch: what "At least" and "Exactly" start from.
constexpr int defaultLineTwips = 240;

}  // namespace

TwwRichParagraphDialog::TwwRichParagraphDialog(TwwMeasurementUnits units, TwwRichEditOptions options,
                                               QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TwwRichParagraphDialog>()), m_units(units)
{
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(331, 229));

    const TwwRichEditIntl& intl = TwwIntl::instance().RichEdit;
    const TwwRichEditParagraphDlg& t = intl.ParagraphDlg;
    setWindowTitle(t.Caption);
    ui->Label4->setText(t.Alignment);
    ui->GroupBox1->setTitle(t.Indentation);
    ui->Label1->setText(t.Left);
    ui->Label2->setText(t.Right);
    ui->Label3->setText(t.FirstLine);
    ui->SpacingGroup->setTitle(t.Spacing);
    ui->BeforeParagraphLabel->setText(t.Before);
    ui->AfterParagraphLabel->setText(t.After);
    ui->WithinParagraphLabel->setText(t.LineSpacing);
    ui->WithinParagraphAt->setText(t.At);
    ui->OKBtn->setText(intl.OK);
    ui->CancelBtn->setText(intl.Cancel);

    // The justify entry is appended last and only with reoShowJustifyButton, so setParagraph finds
    // an alignment by its text rather than by its index.
    ui->AlignmentCombo->addItems({intl.AlignLeft, intl.AlignCenter, intl.AlignRight});
    if (options & reoShowJustifyButton)
        ui->AlignmentCombo->addItem(intl.AlignJustify);
    // An empty localized string falls back to the English entry, so every one of the six rows
    // always has a caption and the indexes keep matching Spacing.
    const auto name = [](const QString& given, const char* fallback) {
        return given.isEmpty() ? QString::fromLatin1(fallback) : given;
    };
    ui->LineSpacingComboBox->addItems({name(t.Single, "Single"), name(t.OneAndHalf, "1.5 Lines"),
                                       name(t.Double, "Double"), name(t.AtLeast, "At least"),
                                       name(t.Exactly, "Exactly"), name(t.Multiple, "Multiple")});

    if (options & reoShowHints) {
        ui->LeftEdit->setToolTip(t.LeftHint);
        ui->RightEdit->setToolTip(t.RightHint);
        ui->FirstLineEdit->setToolTip(t.FirstLineHint);
        ui->AlignmentCombo->setToolTip(t.AlignmentHint);
    }
    // A field is named by its hint where it has one, else by its label.
    ui->LeftEdit->setAccessibleName(t.LeftHint);
    ui->RightEdit->setAccessibleName(t.RightHint);
    ui->FirstLineEdit->setAccessibleName(t.FirstLineHint);
    ui->AlignmentCombo->setAccessibleName(t.AlignmentHint);
    nameControlsAfterLabels(this);

    // Only the user's own choices and typing: the fields set here and by
    // the handlers must not set each other off.
    connectGuarded(ui->LineSpacingComboBox, &QComboBox::activated, this, [this] { LineSpacingComboBoxChange(); });
    connectGuarded(ui->WithinParagraphEdit, &QLineEdit::textEdited, this, [this] { WithinParagraphEditChange(); });
    connectGuarded(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The focus starts on the alignment list.
    ui->AlignmentCombo->setFocus(Qt::OtherFocusReason);
}

TwwRichParagraphDialog::~TwwRichParagraphDialog() = default;

QString TwwRichParagraphDialog::measure(int twips, int grid) const
{
    return FormatMeasure(TwipsToUnits(twips, m_units), m_units, grid);
}

int TwwRichParagraphDialog::twips(const QString& text) const { return UnitsToTwips(text, m_units); }

void TwwRichParagraphDialog::setParagraph(const ParaFormat& p)
{
    const TwwRichEditIntl& intl = TwwIntl::instance().RichEdit;
    // For example, startIndent 720 and offset 360 show Left as 1080 twips (0.75 inch) and First
    // line as -360 (-0.25 inch).
    ui->LeftEdit->setText(measure(p.startIndent + p.offset));
    ui->FirstLineEdit->setText(measure(-p.offset));
    ui->RightEdit->setText(measure(p.rightIndent));
    ui->BeforeParagraphEdit->setText(measure(p.spaceBefore, 100));
    ui->AfterParagraphEdit->setText(measure(p.spaceAfter, 100));
    // A rule below 0 shows as Single and one above 5 shows as Multiple.
    const int rule = std::clamp(p.lineSpacingRule, 0, int(Multiple));
    ui->LineSpacingComboBox->setCurrentIndex(rule);
    // Under Multiple the spacing is held in twentieths of a line, so 30 shows as 1.5; Single, 1.5
    // Lines and Double leave the field empty.
    if (rule == Multiple)
        ui->WithinParagraphEdit->setText(FormatNumber(p.lineSpacing / 20.0));
    else if (rule == AtLeast || rule == Exactly)
        ui->WithinParagraphEdit->setText(measure(p.lineSpacing, 100));
    else
        ui->WithinParagraphEdit->clear();

    // Any alignment other than Justify, Left or Right is shown as Center.
    const QString alignment = p.alignment == ParaFormat::Align::Justify ? intl.AlignJustify
                              : p.alignment == ParaFormat::Align::Left  ? intl.AlignLeft
                              : p.alignment == ParaFormat::Align::Right ? intl.AlignRight
                                                                        : intl.AlignCenter;
    // A justified paragraph shows its alignment even when the list does
    // not offer it, and keeps it unless the user chooses another.
    const int index = ui->AlignmentCombo->findText(alignment);
    // When the text is missing (justify without the option), the index becomes -1 and the
    // placeholder shows the alignment; values() reads the placeholder back while the index stays
    // -1.
    ui->AlignmentCombo->setPlaceholderText(index < 0 ? alignment : QString());
    ui->AlignmentCombo->setCurrentIndex(index);
}

void TwwRichParagraphDialog::LineSpacingComboBoxChange()
{
    // Clearing first leaves the field empty for Single, 1.5 Lines and Double.
    ui->WithinParagraphEdit->clear();
    switch (ui->LineSpacingComboBox->currentIndex()) {
    case AtLeast:
    case Exactly: {
        // One sixth of an inch, cut to hundredths of the unit.
        const double inUnit = m_units == TwwMeasurementUnits::muCentimeters ? defaultLineTwips / 1440.0 * 2.537
                                                                            : defaultLineTwips / 1440.0;
        ui->WithinParagraphEdit->setText(FormatNumber(std::trunc(inUnit * 100) / 100) + UnitSuffix(m_units));
        break;
    }
    case Multiple: ui->WithinParagraphEdit->setText(QStringLiteral("1")); break;
    default: break;
    }
}

void TwwRichParagraphDialog::WithinParagraphEditChange()
{
    // Typing a value while one of the first three rules is chosen switches to Multiple; At least,
    // Exactly and Multiple stay as they are.
    if (ui->LineSpacingComboBox->currentIndex() <= Double)
        ui->LineSpacingComboBox->setCurrentIndex(Multiple);
}

void TwwRichParagraphDialog::OKBtnClick()
{
    QLineEdit* const fields[] = {ui->LeftEdit, ui->FirstLineEdit, ui->RightEdit, ui->BeforeParagraphEdit,
                                 ui->AfterParagraphEdit, ui->WithinParagraphEdit};
    for (QLineEdit* field : fields) {
        // An empty spacing value is what the first three rules leave behind, so the range test
        // lets it pass.
        if (field == ui->WithinParagraphEdit && field->text().isEmpty())
            continue;
        if (!IsValidMeasure(field->text(), m_units, -maxTwips, maxTwips)) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
            return;
        }
    }
    accept();
}

TwwRichParagraphDialog::Values TwwRichParagraphDialog::values() const
{
    Values v;
    // Reverses setParagraph: Left 1080 and First line -360 give offset min(360, 1080) = 360 and
    // startIndent 720. The offset never exceeds Left: Left 0 with First line -360 gives offset 0
    // and startIndent -360.
    const int first = twips(ui->FirstLineEdit->text());
    const int left = twips(ui->LeftEdit->text());
    v.offset = std::min(-first, left);
    v.startIndent = first + left;
    v.rightIndent = twips(ui->RightEdit->text());
    v.spaceBefore = twips(ui->BeforeParagraphEdit->text());
    v.spaceAfter = twips(ui->AfterParagraphEdit->text());
    v.spacingIndex = ui->LineSpacingComboBox->currentIndex();
    const QString within = ui->WithinParagraphEdit->text();
    if (v.spacingIndex == Multiple) {
        // Twentieths of a line; an empty field is refused like any other.
        if (within.isEmpty())
            (void)twips(within);  // raises the conversion error
        // A value that reads as no number counts as 20, one line; 1.26 lines gives 25.2, cut to
        // 25.
        const std::optional<double> lines = MeasureNumber(within);
        v.lineSpacing = lines ? int(std::trunc(*lines * 20)) : 20;
    } else {
        // For the other rules an empty field means 0.
        v.lineSpacing = within.isEmpty() ? 0 : twips(within);
    }
    // An index of -1 means no entry was chosen since setParagraph kept an alignment the list does
    // not offer, so that alignment's caption is returned.
    v.alignment = ui->AlignmentCombo->currentIndex() < 0 ? ui->AlignmentCombo->placeholderText()
                                                         : ui->AlignmentCombo->currentText();
    return v;
}
