#pragma once
// The search dialog component: the navigator's search button shows it over
// the register window. It shows the searched table in a grid under a search
// box; typing moves the table to the first record whose key begins with the
// typed text, and the index list chooses the table's order and the field
// searched. It works on the table itself: every move in the dialog is the
// table's, and closing it, with OK or Cancel, leaves the table where it is,
// in the order and field order chosen. Nothing of the search survives between
// showings; the form lives only while shown.

#include "dbcontrols/search/wwcustomlookupdialog.h"

#include <QPointer>

class TwwTable;

class TwwSearchDialog : public TwwCustomLookupDialog {
    Q_OBJECT
public:
    explicit TwwSearchDialog(QObject* owner);

    // Shows the form modally; true when it closed with OK.
    bool Execute(QWidget* modalOver) override;
    TwwTable* GetPrimaryDataSet() const override;
    void setSearchTable(TwwTable* table) override;
    TwwTable* SearchTable() const;

    // The form while it is shown, for tests and the screenshots.
    TwwLookupDlg* form() const;

private:
    // The column list the form shows: Selected, or one line per visible
    // field ("name<TAB>width<TAB>label<TAB>F").
    QStringList columns() const;

    QPointer<TwwTable> m_searchTable;
    QPointer<TwwLookupDlg> m_form;
};
