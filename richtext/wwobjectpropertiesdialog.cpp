/*
 * Shows one embedded object's type, file name and size in a fixed-size dialog with OK and Cancel.
 * All labels and captions come from TwwIntl's rich-edit texts, and the values come straight from
 * the RichEdit::Object passed in.
 */
#include "richtext/wwobjectpropertiesdialog.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/ui/accessiblename.h"
#include "platform/ui/windowframe.h"
#include "ui_wwobjectpropertiesdialog.h"

#include <QLocale>

TwwObjectPropertiesDialog::TwwObjectPropertiesDialog(const RichEdit::Object& object, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TwwObjectPropertiesDialog>())
{
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(340, 132));
    const TwwRichEditIntl& intl = TwwIntl::instance().RichEdit;
    const TwwRichEditObjectLabels& t = intl.Objects;
    // The caption's "%s" is replaced by the class name, so a caption text of "%s Properties"
    // gives, for example, "Package Properties".
    setWindowTitle(QString(t.PropertiesCaption).replace(QStringLiteral("%s"), object.className));
    ui->TypeLabel->setText(t.Type);
    ui->NameLabel->setText(t.Name);
    ui->SizeLabel->setText(t.Size);
    ui->OKButton->setText(intl.OK);
    ui->CancelButton->setText(intl.Cancel);
    ui->TypeValue->setText(object.className);
    ui->NameValue->setText(object.fileName);
    // The byte count is formatted with the current locale's digit grouping before it goes into
    // SizeBytes, so 12345 bytes shows as "12,345" under an English locale.
    ui->SizeValue->setText(t.SizeBytes.arg(QLocale().toString(qlonglong(object.data.size()))));
    nameControlsAfterLabels(this);
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TwwObjectPropertiesDialog::~TwwObjectPropertiesDialog() = default;
