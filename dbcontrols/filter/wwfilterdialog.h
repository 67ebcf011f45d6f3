#pragma once
// The filter dialog component: criteria on the table's fields, kept between
// showings, that become the table's record filter on OK. It is owned by the
// table and dropped with it; its criteria go when the table closes.
//
// The criteria reach the table two ways at once: as the record filter, the
// test every row the cursor shows must pass, and as a condition on the row's
// stored values, which the cursor evaluates once per change of the table so
// that moving through a filtered table does not read the rows in between.

#include "dataset/datalink.h"
#include "dbcontrols/common/wwcustomdialog.h"
#include "dbcontrols/filter/wwfiltertypes.h"

#include <QChar>
#include <QString>

#include <functional>

class TwwFilterDlg;

class TwwFilterDialog : public TwwCustomDialog {
    Q_OBJECT
public:
    explicit TwwFilterDialog(QObject* owner);
    ~TwwFilterDialog() override;

    bool Execute(QWidget* modalOver) override;
    TwwTable* GetPrimaryDataSet() const override;

    TwwDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TwwDataSource* source) override;

    TwwFilterDialogOptions Options = fdShowCaseSensitive | fdShowOKCancel | fdShowViewSummary |
                                     fdShowFieldOrder | fdShowValueRangeTab;
    TwwFilterSortBy SortBy = fdSortByFieldNo;
    QString Caption;
    TwwFilterMethod FilterMethod = fdByFilter;
    TwwFilterMatchType DefaultMatchType = fdMatchStart;
    TwwFilterBy DefaultFilterBy = fdSmartFilter;
    QString DefaultField;
    TwwFilterFieldOperators FieldOperators;
    TwwOnFilterPropertyOptions OnFilterPropertyOptions = fdClearWhenNoCriteria | fdClearWhenCloseDataSet;
    TwwFilterOptimization FilterOptimization = fdNone;
    // Kept as a setting: the upper end of a text range takes in every text
    // that begins with it by the table's collation, which no pad character
    // can stand for once accented letters sort among the plain ones.
    QChar UpperRangePadChar = QLatin1Char('z');

    // Form height at 96 pixels per inch; values not above 267 are refused.
    int DlgHeight() const { return m_dlgHeight; }
    void setDlgHeight(int height);

    // The applied criteria.
    const TwwFieldInfoList& FieldInfo() const { return m_criteria; }
    // Makes `criteria` the applied ones and filters the table by them.
    void setFieldInfo(TwwFieldInfoList criteria);
    // Filters the table by the applied criteria (all rows without any).
    void ApplyFilter();

    // Runs on the form just before it is shown modally (tests drive it
    // there); the form's result decides as a person's answer would.
    std::function<void(TwwFilterDlg* form)> OnInitDialog;

    // The fields the dialog lists, in the table's current field order.
    std::vector<TwwDBFieldInfo> fieldDescriptors() const;

private:
    class Link : public TDataLink {
    public:
        explicit Link(TwwFilterDialog& dialog) : m_dialog(dialog) {}

    protected:
        void stateChanged() override;

    private:
        TwwFilterDialog& m_dialog;
    };

    void tableClosed();

    Link m_link{*this};
    TwwFieldInfoList m_criteria;
    int m_dlgHeight = 267;
};
