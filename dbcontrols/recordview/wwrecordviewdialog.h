#pragma once
// The record view dialog component: every field of the current row as a
// labelled editor, one row per field, with a navigator of its own above and
// OK and Cancel below, all bound to the caller's data source. The window is
// built anew at every Execute (TwwRecordViewForm), so that it follows the
// table's current field order and the current text's kind.

#include "dbcontrols/common/wwcustomdialog.h"
#include "dbcontrols/navigator/wwnavtypes.h"
#include "richtext/wwrichedittypes.h"

#include <QFlags>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class TwwRecordViewForm;

enum TwwRecordViewOption {
    rvoHideReadOnly = 0x1,
    rvoHideCalculated = 0x2,
    rvoHideNavigator = 0x4,
    rvoUseCustomControls = 0x8,
    rvoShortenEditBox = 0x10,
    rvoModalForm = 0x20,
    rvoStayOnTopForm = 0x40,
    rvoConsistentEditWidth = 0x80,
    rvoEnterToTab = 0x100,
    rvoConfirmCancel = 0x200,
    rvoCloseIsCancel = 0x400,
    rvoMaximizeMemoWidth = 0x800,
    rvoSetControlMinWidth = 0x1000,
    rvoUseDateTimePicker = 0x2000,
    rvoLabelsBeneathControl = 0x4000,
};
Q_DECLARE_FLAGS(TwwRecordViewOptions, TwwRecordViewOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TwwRecordViewOptions)

enum TwwRecordViewOKCancelOption { rvokShowOKCancel = 0x1, rvokAutoPostRec = 0x2, rvokAutoCancelRec = 0x4 };
Q_DECLARE_FLAGS(TwwRecordViewOKCancelOptions, TwwRecordViewOKCancelOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TwwRecordViewOKCancelOptions)

enum TwwRecordViewStyle { rvsVertical, rvsHorizontal };

struct TwwVerticalEditSpacing {
    int BetweenLabelEdit = 5;
    int BetweenRow = 2;
};

struct TwwMargin {
    int LeftOffset = 5;
    int TopOffset = 5;
    int RightOffset = 5;
    int BottomOffset = 5;
};

class TwwRecordViewDialog : public TwwCustomDialog {
    Q_OBJECT
public:
    explicit TwwRecordViewDialog(QObject* owner);

    bool Execute(QWidget* modalOver) override;
    TwwTable* GetPrimaryDataSet() const override;
    TwwDataSource* DataSource() const;
    void setDataSource(TwwDataSource* source) override;

    QString Caption = QStringLiteral("Record View");
    TwwRecordViewOptions Options = rvoUseCustomControls | rvoShortenEditBox | rvoModalForm | rvoConfirmCancel |
                                   rvoCloseIsCancel | rvoMaximizeMemoWidth | rvoUseDateTimePicker;
    TwwRecordViewOKCancelOptions OKCancelOptions = rvokShowOKCancel | rvokAutoPostRec | rvokAutoCancelRec;
    TwwRecordViewStyle Style = rvsVertical;
    TwwNavButtonStyles NavigatorButtons;
    bool NavigatorFlat = true;
    int LinesPerMemoControl = 2;
    TwwVerticalEditSpacing VerticalView;
    TwwMargin Margin;
    // A value of 0 or less is computed.
    TwwFormPosition FormPosition;
    QFont Font{QStringLiteral("MS Sans Serif"), 8};
    QFont LabelFont{QStringLiteral("MS Sans Serif"), 8};
    // Fields to show; empty shows every field.
    QStringList Selected;

    // Runs when the window is shown (tests drive the window there).
    std::function<void(TwwRecordViewForm* form)> OnInitDialog;
    // Decides whether a cancelling close with changes may go, instead of
    // the question.
    std::function<bool(TwwRecordViewForm* form)> OnCancelWarning;

    // The window while it is open.
    TwwRecordViewForm* form() const;

private:
    QPointer<QObject> m_dataSource;  // a TwwDataSource
    QPointer<QObject> m_form;  // a TwwRecordViewForm
};
