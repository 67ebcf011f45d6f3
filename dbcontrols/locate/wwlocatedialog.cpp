/*
 * Shows the locate form modally and carries the component's settings into and out of it. Execute
 * fills the form's field list and controls from the remembered field, value, match type and case
 * flag, and hooks the form's First and Next buttons to search. After exec returns, it copies the
 * controls back and deletes the form. search reads the live controls and asks LocateFieldValue to
 * move the primary table. Fields and list entries are paired through labelOf in both directions.
 */
#include "dbcontrols/locate/wwlocatedialog.h"

#include "dataset/field.h"
#include "dataset/wwdatasource.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/locate/wwlocatedlg.h"
#include "platform/ui/messagedlg.h"

#include "ui_wwlocatedlg.h"

#include <QStyle>

namespace {

// A field's list entry is its display label with each '~' made a space. fieldOfLabel compares
// against the same text, so when two fields have equal labels, the one earlier in table order is
// found.
QString labelOf(const TField* field) { return field->DisplayLabel().replace(QLatin1Char('~'), QLatin1Char(' ')); }

}  // namespace

TwwLocateDialog::TwwLocateDialog(QObject* owner)
    : TwwCustomDialog(owner), Caption(TwwIntl::instance().LocateDialog.Caption)
{
}

void TwwLocateDialog::setDataSource(TwwDataSource* source) { m_dataSource = source; }

TwwDataSource* TwwLocateDialog::DataSource() const { return m_dataSource; }

TwwLocateDlg* TwwLocateDialog::form() const { return m_form; }

TwwTable* TwwLocateDialog::GetPrimaryDataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

TField* TwwLocateDialog::fieldOfLabel(const QString& label) const
{
    TwwTable* table = GetPrimaryDataSet();
    // An empty label, as when no entry is chosen, gives nullptr even if some field's label is
    // empty.
    if (!table || label.isEmpty())
        return nullptr;
    for (TField* field : table->Fields())
        if (labelOf(field) == label)
            return field;
    return nullptr;
}

bool TwwLocateDialog::Execute(QWidget* modalOver)
{
    auto* form = new TwwLocateDlg(modalOver);
    TwwTable* table = GetPrimaryDataSet();
    // With no table or an inactive one, the form is deleted without being shown and an error is
    // reported. The remembered settings stay as they were.
    if (!table || !table->Active()) {
        delete form;
        messageDlg(TwwIntl::instance().LocateDialog.NoActiveDataSet, MsgDlgType::mtError, mbOK);
        return false;
    }
    m_form = form;
    Ui::TwwLocateDlg* ui = form->controls();

    // The field list: every searchable field (memos too), by label unless
    // the table's order is asked for.
    QStringList labels;
    for (const TField* field : table->Fields())
        if (FieldSelection == fsAllFields || field->Visible())
            labels << labelOf(field);
    if (SortFields == fsSortByFieldName)
        labels.sort(Qt::CaseInsensitive);
    ui->FieldNameComboBox->addItems(labels);
    form->setDefaultToFirst(DefaultButton == dbFindFirst);

    // The remembered field is selected only if the table still has it. findText gives -1 when its
    // label is not listed, as for a hidden field under fsVisibleFields, which leaves nothing
    // selected.
    if (const TField* field = table->FindField(SearchField); field && !SearchField.isEmpty()) {
        ui->FieldNameComboBox->setCurrentIndex(ui->FieldNameComboBox->findText(labelOf(field)));
        ui->SearchValue->setText(FieldValue);
    } else {
        ui->SearchValue->clear();
        ui->FieldNameComboBox->setCurrentIndex(-1);
    }
    ui->CaseSensitiveCheckBox->setChecked(CaseSensitive);
    ui->ExactMatchBtn->setChecked(MatchType == mtExactMatch);
    ui->PartialMatchStartBtn->setChecked(MatchType == mtPartialMatchStart);
    ui->PartialMatchAnyBtn->setChecked(MatchType == mtPartialMatchAny);
    form->setWindowTitle(Caption);

    // Cancel with its picture while a match closes the form, Close otherwise.
    const TwwLocateDialogIntl& texts = TwwIntl::instance().LocateDialog;
    QPushButton* close = form->CloseButton();
    if (Options.testFlag(ldoCloseOnMatch)) {
        close->setText(texts.Cancel);
        close->setIcon(form->style()->standardIcon(QStyle::SP_DialogCancelButton));
    } else {
        close->setText(texts.Close);
    }
    form->applyTexts();
    if (Options.testFlag(ldoCaseSensitiveBelow))
        form->placeCaseSensitiveBelow();
    form->setPreserveSearchText(Options.testFlag(ldoPreserveSearchText));
    form->OnSearch = [this](bool fromFirst) { search(fromFirst); };
    form->OnSelectField = [this, form](const QString& label) {
        if (OnSelectField)
            OnSelectField(form, label);
    };
    if (OnInitDialog)
        OnInitDialog(form);

    // The controls are copied back however the form closed, so a cancelled dialog still remembers
    // them. When no match button is checked, the type reads as mtPartialMatchStart, and a label
    // that names no field clears SearchField.
    const int result = form->exec();
    MatchType = ui->ExactMatchBtn->isChecked() ? mtExactMatch
              : ui->PartialMatchAnyBtn->isChecked() ? mtPartialMatchAny
                                                    : mtPartialMatchStart;
    CaseSensitive = ui->CaseSensitiveCheckBox->isChecked();
    FieldValue = ui->SearchValue->text();
    const TField* chosen = fieldOfLabel(ui->FieldNameComboBox->currentText());
    SearchField = chosen ? chosen->FieldName() : QString();
    delete form;
    // In this code the form is accepted only by search under ldoCloseOnMatch; the closing button
    // rejects.
    return result == QDialog::Accepted;
}

void TwwLocateDialog::search(bool fromFirst)
{
    Ui::TwwLocateDlg* ui = m_form->controls();
    const TwwLocateMatchType type = ui->ExactMatchBtn->isChecked()        ? mtExactMatch
                                    : ui->PartialMatchAnyBtn->isChecked() ? mtPartialMatchAny
                                                                          : mtPartialMatchStart;
    const TField* field = fieldOfLabel(ui->FieldNameComboBox->currentText());
    // When no field is chosen, this counts as no match and LocateFieldValue is not called. A
    // failed First and a failed Next get different messages.
    const bool found = field && LocateFieldValue(GetPrimaryDataSet(), field->FieldName(), ui->SearchValue->text(), type,
                                                 ui->CaseSensitiveCheckBox->isChecked(), fromFirst, UseLocateMethod);
    if (!found) {
        const TwwLocateDialogIntl& texts = TwwIntl::instance().LocateDialog;
        messageDlg(fromFirst ? texts.NoMatch : texts.NoMoreMatches, MsgDlgType::mtInformation, mbOK);
        return;
    }
    // Without ldoCloseOnMatch the form stays open, so Next can continue from the match.
    if (Options.testFlag(ldoCloseOnMatch))
        m_form->accept();
}
