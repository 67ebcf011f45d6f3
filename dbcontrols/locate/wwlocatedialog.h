#pragma once
// The locate dialog component: the navigator's locate button shows it over
// the register window. The user picks a field, types a value, chooses the
// match and whether case matters, and presses First or Next; the table moves
// to the match (LocateFieldValue). The component remembers the last field,
// value, match and case between showings; the form lives only while shown.

#include "dbcontrols/locate/locatefieldvalue.h"
#include "dbcontrols/common/wwcustomdialog.h"

#include <QFlags>
#include <QPointer>
#include <QString>

#include <functional>

class TwwDataSource;
class TwwLocateDlg;
class TField;

enum TwwFieldSortType { fsSortByFieldNo, fsSortByFieldName };
enum TwwDefaultButtonType { dbFindFirst, dbFindNext };
enum TwwFieldSelection { fsAllFields, fsVisibleFields };
enum TwwLocateDlgOption { ldoCaseSensitiveBelow = 0x1, ldoCloseOnMatch = 0x2, ldoPreserveSearchText = 0x4 };
Q_DECLARE_FLAGS(TwwLocateDlgOptions, TwwLocateDlgOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TwwLocateDlgOptions)

class TwwLocateDialog : public TwwCustomDialog {
    Q_OBJECT
public:
    explicit TwwLocateDialog(QObject* owner);

    bool Execute(QWidget* modalOver) override;
    TwwTable* GetPrimaryDataSet() const override;
    void setDataSource(TwwDataSource* source) override;
    TwwDataSource* DataSource() const;

    QString Caption;
    QString SearchField;
    QString FieldValue;
    TwwLocateMatchType MatchType = mtPartialMatchStart;
    bool CaseSensitive = false;
    TwwFieldSortType SortFields = fsSortByFieldName;
    TwwDefaultButtonType DefaultButton = dbFindNext;
    TwwFieldSelection FieldSelection = fsAllFields;
    bool UseLocateMethod = false;
    TwwLocateDlgOptions Options = ldoCloseOnMatch;
    std::function<void(TwwLocateDlg* form)> OnInitDialog;
    std::function<void(TwwLocateDlg* form, const QString& label)> OnSelectField;

    // The form while it is shown, for tests and the screenshots.
    TwwLocateDlg* form() const;

private:
    // The field whose label is the list's text; nullptr when none.
    TField* fieldOfLabel(const QString& label) const;
    void search(bool fromFirst);

    QPointer<TwwDataSource> m_dataSource;
    QPointer<TwwLocateDlg> m_form;
};
