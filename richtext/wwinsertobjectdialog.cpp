#include "richtext/wwinsertobjectdialog.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/core/exception.h"
#include "platform/ui/accessiblename.h"
#include "platform/ui/desktopapplications.h"
#include "platform/ui/guard.h"
#include "platform/ui/messagedlg.h"
#include "platform/ui/windowframe.h"
#include "ui_wwinsertobjectdialog.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>

namespace {

QByteArray blankPicture()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

std::vector<TwwInsertObjectDialog::Kind> TwwInsertObjectDialog::kinds()
{
    return {
        {QStringLiteral("Text Document"), QStringLiteral("text/plain"), QStringLiteral("txt"), QByteArray()},
        {QStringLiteral("Drawing"), QStringLiteral("image/svg+xml"), QStringLiteral("svg"),
         QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" "
                           "viewBox=\"0 0 640 480\">\n  <rect width=\"640\" height=\"480\" fill=\"#ffffff\"/>\n</svg>\n")},
        {QStringLiteral("Picture"), QStringLiteral("image/png"), QStringLiteral("png"), blankPicture()},
        {QStringLiteral("Rich Text Document"), QStringLiteral("application/rtf"), QStringLiteral("rtf"),
         QByteArrayLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\\par}")},
        {QStringLiteral("OpenDocument Text"), QStringLiteral("application/vnd.oasis.opendocument.text-flat-xml"),
         QStringLiteral("fodt"),
         QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                           "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
                           " <office:body><office:text><text:p/></office:text></office:body>\n"
                           "</office:document>\n")},
    };
}

std::vector<TwwInsertObjectDialog::Kind> TwwInsertObjectDialog::openableKinds()
{
    std::vector<Kind> openable;
    for (Kind& k : kinds())
        if (DesktopApplications::canOpen(k.mimeType))
            openable.push_back(std::move(k));
    return openable;
}

TwwInsertObjectDialog::TwwInsertObjectDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TwwInsertObjectDialog>()), m_kinds(openableKinds())
{
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(420, 196));
    const TwwRichEditIntl& intl = TwwIntl::instance().RichEdit;
    const TwwRichEditObjectLabels& t = intl.Objects;
    setWindowTitle(t.InsertCaption);
    ui->CreateNewButton->setText(t.CreateNew);
    ui->CreateFromFileButton->setText(t.CreateFromFile);
    ui->ObjectTypeLabel->setText(t.ObjectType);
    ui->FileLabel->setText(t.File);
    ui->BrowseButton->setText(t.Browse);
    ui->DisplayAsIconCheck->setText(t.DisplayAsIcon);
    ui->OKButton->setText(intl.OK);
    ui->CancelButton->setText(intl.Cancel);
    nameControlsAfterLabels(this);

    for (const Kind& k : m_kinds)
        ui->ObjectTypeList->addItem(k.name);
    if (!m_kinds.empty())
        ui->ObjectTypeList->setCurrentRow(0);

    connectGuarded(ui->CreateNewButton, &QRadioButton::clicked, this, [this] { CreateNewButtonClick(); });
    connectGuarded(ui->CreateFromFileButton, &QRadioButton::clicked, this, [this] { CreateFromFileButtonClick(); });
    connectGuarded(ui->BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connectGuarded(ui->OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(ui->ObjectTypeList, &QListWidget::itemDoubleClicked, this, [this] { OKButtonClick(); });
    // Opens on creating a new object.
    CreateNewButtonClick();
}

TwwInsertObjectDialog::~TwwInsertObjectDialog() = default;

void TwwInsertObjectDialog::CreateNewButtonClick()
{
    ui->CreateNewButton->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(ui->ObjectTypeLabel), static_cast<QWidget*>(ui->ObjectTypeList)})
        w->show();
    for (QWidget* w : {static_cast<QWidget*>(ui->FileLabel), static_cast<QWidget*>(ui->FileEdit),
                       static_cast<QWidget*>(ui->BrowseButton)})
        w->hide();
    ui->ObjectTypeList->setFocus(Qt::OtherFocusReason);
}

void TwwInsertObjectDialog::CreateFromFileButtonClick()
{
    ui->CreateFromFileButton->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(ui->ObjectTypeLabel), static_cast<QWidget*>(ui->ObjectTypeList)})
        w->hide();
    for (QWidget* w : {static_cast<QWidget*>(ui->FileLabel), static_cast<QWidget*>(ui->FileEdit),
                       static_cast<QWidget*>(ui->BrowseButton)})
        w->show();
    ui->FileEdit->setFocus(Qt::OtherFocusReason);
}

void TwwInsertObjectDialog::BrowseButtonClick()
{
    const QString path = QFileDialog::getOpenFileName(this, spokenCaption(TwwIntl::instance().RichEdit.Objects.Browse),
                                                      QFileInfo(ui->FileEdit->text()).absolutePath());
    if (!path.isEmpty())
        ui->FileEdit->setText(path);
}

void TwwInsertObjectDialog::OKButtonClick()
{
    const TwwRichEditObjectLabels& t = TwwIntl::instance().RichEdit.Objects;
    if (ui->CreateNewButton->isChecked()) {
        if (ui->ObjectTypeList->currentRow() < 0) {
            messageDlg(t.NoApplication, MsgDlgType::mtWarning, mbOK);
            return;
        }
    } else {
        const QFileInfo file(ui->FileEdit->text());
        if (ui->FileEdit->text().isEmpty() || !file.isFile() || !file.isReadable()) {
            messageDlg(t.CannotReadFile.arg(ui->FileEdit->text(), QStringLiteral("no such file")),
                       MsgDlgType::mtWarning, mbOK);
            ui->FileEdit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    accept();
}

TwwInsertObjectDialog::Object TwwInsertObjectDialog::object() const
{
    Object o;
    o.asIcon = ui->DisplayAsIconCheck->isChecked();
    if (ui->CreateNewButton->isChecked()) {
        const int row = ui->ObjectTypeList->currentRow();
        if (row < 0 || row >= int(m_kinds.size()))
            throw Exception(TwwIntl::instance().RichEdit.Objects.NoApplication.toStdString());
        const Kind& k = m_kinds[std::size_t(row)];
        o.typeName = k.name;
        o.fileName = k.name + QLatin1Char('.') + k.extension;
        o.data = k.blank;
        o.created = true;
        return o;
    }
    const QString path = ui->FileEdit->text();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(TwwIntl::instance().RichEdit.Objects.CannotReadFile.arg(path, file.errorString()).toStdString());
    o.data = file.readAll();
    o.fileName = QFileInfo(path).fileName();
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(o.fileName, o.data);
    o.typeName = type.comment().isEmpty() ? QStringLiteral("Package") : type.comment();
    return o;
}
