/*
 * Implements the filter dialog component. Execute checks the table, builds a TwwFilterDlg form
 * from the kept criteria and the field list, and after OK passes the form's criteria to
 * setFieldInfo. setFieldInfo stores them and calls ApplyFilter, which turns them into a single
 * shared TwwFilterMatcher that serves as both the table's row test and its stored-value condition.
 * The data link watches the table's state; when the link becomes inactive, tableClosed drops the
 * criteria and the filter if fdClearWhenCloseDataSet is set.
 */
#include "dbcontrols/filter/wwfilterdialog.h"

#include "dataset/field.h"
#include "dataset/wwdatasource.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/filter/wwfilterdlg.h"
#include "dbcontrols/filter/wwfiltermatcher.h"
#include "platform/ui/messagedlg.h"

#include <QApplication>
#include <QCursor>

#include <memory>

namespace {

// The label a field is listed by.
QString listedLabel(const TField* field) { return field->DisplayLabel().replace(QLatin1Char('~'), QLatin1Char(' ')); }

}  // namespace

TwwFilterDialog::TwwFilterDialog(QObject* owner) : TwwCustomDialog(owner) {}

TwwFilterDialog::~TwwFilterDialog() = default;

TwwTable* TwwFilterDialog::GetPrimaryDataSet() const { return m_link.DataSet(); }

void TwwFilterDialog::setDataSource(TwwDataSource* source) { m_link.setDataSource(source); }

void TwwFilterDialog::setDlgHeight(int height)
{
    // Heights of 267 or less are ignored, so the value never falls below its default.
    if (height > 267)
        m_dlgHeight = height;
}

std::vector<TwwDBFieldInfo> TwwFilterDialog::fieldDescriptors() const
{
    std::vector<TwwDBFieldInfo> fields;
    TwwTable* table = GetPrimaryDataSet();
    if (!table)
        return fields;
    for (const TField* field : table->Fields()) {
        const QString label = listedLabel(field);
        // Labels are compared ignoring case, so fields whose labels differ only in case are listed
        // once, as the first such field in the table's order.
        const bool listed = std::any_of(fields.begin(), fields.end(), [&](const TwwDBFieldInfo& f) {
            return f.DisplayLabel.compare(label, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            fields.push_back({field->FieldName(), field->DataType() == storage::FieldType::Memo, label, field->Size()});
    }
    return fields;
}

bool TwwFilterDialog::Execute(QWidget* modalOver)
{
    TwwTable* table = GetPrimaryDataSet();
    // With no table there is nothing to filter, and false reads as not confirmed.
    if (!table)
        return false;
    const TwwFilterDialogIntl& t = TwwIntl::instance().FilterDialog;
    if (!table->Active()) {
        messageDlg(t.DatasetNotActive, MsgDlgType::mtError, mbOK, QString(), modalOver);
        return false;
    }
    // Equal Or and And operators only produce a warning; the dialog is still shown.
    if (FieldOperators.OrChar.compare(FieldOperators.AndChar, Qt::CaseInsensitive) == 0)
        messageDlg(t.SameOperators, MsgDlgType::mtWarning, mbOK, QString(), modalOver);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<TwwFilterDlg> form;
    try {
        form = std::make_unique<TwwFilterDlg>(*this, m_criteria, fieldDescriptors(), modalOver);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    // An empty title would show the application's name instead.
    form->setWindowTitle(Caption.isEmpty() ? QStringLiteral(" ") : Caption);
    QApplication::restoreOverrideCursor();
    if (OnInitDialog)
        OnInitDialog(form.get());
    // On Cancel, or on OK with unchanged criteria while the filter is still on, the table's filter
    // is left as it was.
    const bool ok = form->exec() == QDialog::Accepted;
    // A filter someone else switched off is applied again even unchanged.
    if (ok && (form->changed() || (!m_criteria.empty() && !table->Filtered())))
        setFieldInfo(form->criteria());
    return ok;
}

void TwwFilterDialog::setFieldInfo(TwwFieldInfoList criteria)
{
    m_criteria = std::move(criteria);
    ApplyFilter();
}

void TwwFilterDialog::ApplyFilter()
{
    TwwTable* table = GetPrimaryDataSet();
    if (!table || !table->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including the early return below and any exception.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Switching the filter off first leaves edits and goes to the first row
    // once; the new test is then set while no filter runs.
    table->setFiltered(false);
    table->setOnFilterRecord({});
    table->setFilterCondition({});
    // With no criteria and fdClearWhenNoCriteria set, the table stays unfiltered; without that
    // flag an empty matcher is installed and the table is filtered by it.
    if (m_criteria.empty() && OnFilterPropertyOptions.testFlag(fdClearWhenNoCriteria))
        return;
    // One matcher is shared by both lambdas, so the row test and the value condition always agree
    // and the matcher lives as long as the table holds either of them.
    auto matcher = std::make_shared<const TwwFilterMatcher>(m_criteria, *table, FieldOperators);
    table->setOnFilterRecord([matcher](TwwTable* dataSet, bool& accept) { accept = matcher->accepts(*dataSet); });
    table->setFilterCondition(
        [matcher](const std::vector<storage::Value>& values) { return matcher->acceptsValues(values); },
        matcher->needsMemos() ? storage::Memos::Load : storage::Memos::Skip);
    table->setFiltered(true);
}

void TwwFilterDialog::Link::stateChanged()
{
    // The link's Active() becoming false is treated as the table closing.
    if (!Active())
        m_dialog.tableClosed();
}

void TwwFilterDialog::tableClosed()
{
    // There is nothing to clear unless the option is set and criteria exist.
    if (!OnFilterPropertyOptions.testFlag(fdClearWhenCloseDataSet) || m_criteria.empty())
        return;
    if (TwwTable* table = GetPrimaryDataSet()) {
        table->setFiltered(false);
        table->setOnFilterRecord({});
        table->setFilterCondition({});
    }
    m_criteria.clear();
}
