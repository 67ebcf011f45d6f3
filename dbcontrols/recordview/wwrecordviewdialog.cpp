/*
 * Refuses with a warning when no data source or table is set or the table is inactive. Otherwise
 * it builds a fresh TwwRecordViewForm that reads its settings back from this object and runs it
 * modally, returning true only when it closes accepted.
 */
#include "dbcontrols/recordview/wwrecordviewdialog.h"

#include "dataset/wwdatasource.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/recordview/wwrecordviewform.h"
#include "platform/ui/messagedlg.h"

#include <memory>

TwwRecordViewDialog::TwwRecordViewDialog(QObject* owner) : TwwCustomDialog(owner)
{
    // Every navigator button style from nbsFirst through nbsRestoreBookmark is switched on by
    // default.
    for (int style = nbsFirst; style <= nbsRestoreBookmark; ++style)
        NavigatorButtons.insert(TwwNavButtonStyle(style));
    Caption = TwwIntl::instance().RecordView.Caption;
}

TwwDataSource* TwwRecordViewDialog::DataSource() const { return static_cast<TwwDataSource*>(m_dataSource.data()); }

void TwwRecordViewDialog::setDataSource(TwwDataSource* source) { m_dataSource = source; }

TwwTable* TwwRecordViewDialog::GetPrimaryDataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }

TwwRecordViewForm* TwwRecordViewDialog::form() const { return static_cast<TwwRecordViewForm*>(m_form.data()); }

bool TwwRecordViewDialog::Execute(QWidget* modalOver)
{
    const TwwRecordViewIntl& t = TwwIntl::instance().RecordView;
    TwwTable* table = GetPrimaryDataSet();
    if (!table) {
        messageDlg(t.NoDataSource, MsgDlgType::mtWarning, mbOK, QString(), modalOver);
        return false;
    }
    if (!table->Active()) {
        messageDlg(t.DataSetNotActive, MsgDlgType::mtWarning, mbOK, QString(), modalOver);
        return false;
    }
    // The unique_ptr deletes the window when Execute returns, and m_form is a QPointer, so form()
    // yields null once the window is gone.
    auto form = std::make_unique<TwwRecordViewForm>(*this, modalOver);
    m_form = form.get();
    const bool ok = form->exec() == QDialog::Accepted;
    return ok;
}
