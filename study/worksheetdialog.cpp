#include "study/worksheetdialog.h"

#include "platform/ui/guard.h"
#include "platform/ui/modal.h"
#include "ui_worksheetdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

WorksheetDialog::WorksheetDialog(QWidget* owner, Source source)
    : QDialog(owner), ui(std::make_unique<Ui::WorksheetDialog>()), m_source(std::move(source))
{
    ui->setupUi(this);
    ui->Passo->setRange(0, m_source.steps);
    ui->Passo->setValue(m_source.step);
    ui->LabelPassos->setText(QStringLiteral("de %1").arg(m_source.steps));
    // As the window shows the text: its step, its way of hiding.
    ui->FormaPasso->setChecked(true);
    ui->PrimeiraLetra->setChecked(m_source.firstLetters);
    ui->Trecho->addItems(m_source.partNames.isEmpty() ? QStringList{QStringLiteral("Texto inteiro")} : m_source.partNames);
    ui->Trecho->setCurrentIndex(std::clamp(m_source.stanza + 1, 0, ui->Trecho->count() - 1));

    connectGuarded(ui->FormaPasso, &QRadioButton::toggled, this, [this](bool step) {
        ui->Passo->setEnabled(step);
        ui->PrimeiraLetra->setEnabled(step);
        showSummary();
    });
    connectGuarded(ui->PrimeiraLetra, &QCheckBox::toggled, this, [this] { showSummary(); });
    connectGuarded(ui->Passo, &QSpinBox::valueChanged, this, [this] { showSummary(); });
    connectGuarded(ui->Trecho, &QComboBox::currentIndexChanged, this, [this] { showSummary(); });
    connectGuarded(ui->BotaoImprimir, &QPushButton::clicked, this, [this] { BotaoImprimirClick(); });
    connectGuarded(ui->BotaoPdf, &QPushButton::clicked, this, [this] { BotaoPdfClick(); });
    connectGuarded(ui->BotaoCancelar, &QPushButton::clicked, this, [this] { reject(); });
    showSummary();
}

WorksheetDialog::~WorksheetDialog() = default;

void WorksheetDialog::Execute(QWidget* owner, Source source)
{
    showModalAndRelease(new WorksheetDialog(owner, std::move(source)));
}

Worksheet WorksheetDialog::sheet() const
{
    Worksheet sheet(m_source.text, m_source.title, m_source.author, QDate::currentDate());
    const int stanza = ui->Trecho->currentIndex() - 1;
    if (stanza >= 0 && stanza < int(sheet.stanzas().size()))
        sheet.setStanza(stanza);
    if (ui->FormaIniciais->isChecked()) {
        sheet.showFirstLetters();
    } else {
        const auto [first, last] = sheet.part();
        sheet.hideAtStep(m_source.schedule ? m_source.schedule(first, last)
                                           : HidingSchedule(last - first + 1, m_source.steps, 0),
                         ui->Passo->value(), ui->PrimeiraLetra->isChecked());
    }
    return sheet;
}

void WorksheetDialog::showSummary()
{
    ui->Resumo->setText(sheet().caption());
    ui->Resumo->setAccessibleName(ui->Resumo->text());
}

void WorksheetDialog::saveAsPdf(const QString& path)
{
    sheet().saveAsPdf(path);
    accept();
}

void WorksheetDialog::BotaoImprimirClick()
{
    const Worksheet chosen = sheet();
    QPrinter printer;
    printer.setDocName(m_source.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir folha"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    chosen.print(printer);
    accept();
}

void WorksheetDialog::BotaoPdfClick()
{
    QFileDialog dialog(this, QStringLiteral("Salvar folha em PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The person's documents folder, or their home when they have none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    QString name = m_source.title.trimmed().isEmpty() ? QStringLiteral("folha") : QStringLiteral("Folha - ") + m_source.title.trimmed();
    name.replace(u'/', u'-');
    dialog.selectFile(name + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveAsPdf(dialog.selectedFiles().constFirst());
}
