/*
 * Each Execute makes a new form, sets it up with the table and its column list, runs it modally,
 * then detaches and deletes it; m_form, a QPointer, reads null once the form is gone. With no
 * table, Execute warns and shows nothing. The column list comes from Selected, or else from the
 * table's visible fields; with an inactive table the user is told, and the list is empty.
 */
#include "dbcontrols/search/wwsearchdialog.h"

#include "dataset/field.h"
#include "dbcontrols/intl/wwintl.h"
#include "dataset/wwtable.h"
#include "dbcontrols/search/wwlookupdlg.h"
#include "platform/ui/messagedlg.h"

#include <QApplication>

TwwSearchDialog::TwwSearchDialog(QObject* owner) : TwwCustomLookupDialog(owner)
{
    Caption = TwwIntl::instance().SearchDialog.Caption;
}

TwwTable* TwwSearchDialog::GetPrimaryDataSet() const { return m_searchTable; }

void TwwSearchDialog::setSearchTable(TwwTable* table) { m_searchTable = table; }

TwwTable* TwwSearchDialog::SearchTable() const { return m_searchTable; }

TwwLookupDlg* TwwSearchDialog::form() const { return m_form; }

QStringList TwwSearchDialog::columns() const
{
    if (!Selected.isEmpty())
        return Selected;
    QStringList lines;
    if (!m_searchTable->Active()) {
        messageDlg(TwwIntl::instance().SearchDialog.DataSetNotActive, MsgDlgType::mtInformation, mbOK);
        return lines;
    }
    for (const TField* field : m_searchTable->Fields())
        if (field->Visible())
            lines << QStringList{field->FieldName(), QString::number(field->DisplayWidth()), field->DisplayLabel(),
                                 QStringLiteral("F")}
                         .join(QLatin1Char('\t'));
    return lines;
}

bool TwwSearchDialog::Execute(QWidget* modalOver)
{
    if (!m_searchTable) {
        messageDlg(TwwIntl::instance().SearchDialog.NoSearchTable, MsgDlgType::mtWarning, mbOK);
        return false;
    }
    auto* form = new TwwLookupDlg(modalOver);
    m_form = form;
    form->setWindowTitle(Caption);
    // Over a window that stays on top the dialog must too, or it would open
    // behind it.
    if (const QWidget* active = QApplication::activeWindow();
        active && active->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->setup(this, m_searchTable, columns());

    const int result = form->exec();
    // detach runs while the form still exists, so its controls let go of the table and the row
    // window is restored before deletion.
    form->detach();
    delete form;
    // Any result other than Accepted, Escape included, gives false.
    return result == QDialog::Accepted;
}
