#pragma once
// The base of the dialogs that show a table in a grid with a search box
// above it and let the user move the table by typing: the settings of the
// form they show (columns, captions, limits, options) and the events it
// raises.

#include "dbcontrols/common/wwcustomdialog.h"

#include <QColor>
#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>

class TwwLookupDlg;

enum TwwDBLookupDlgOption {
    opShowOKCancel = 0x1,           // OK and Cancel buttons
    opShowSearchBy = 0x2,           // the index list below the grid
    opDisableReorderColumns = 0x4,  // leave the index fields where they are
};
Q_DECLARE_FLAGS(TwwDBLookupDlgOptions, TwwDBLookupDlgOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TwwDBLookupDlgOptions)

class TwwCustomLookupDialog : public TwwCustomDialog {
    Q_OBJECT
public:
    explicit TwwCustomLookupDialog(QObject* owner) : TwwCustomDialog(owner) {}

    // The columns, "field<TAB>width<TAB>label" each; empty: one per visible
    // field of the table, in field order.
    QStringList Selected;
    QString Caption;
    TwwDBLookupDlgOptions Options = opShowOKCancel | opShowSearchBy;
    QColor GridColor = Qt::white;
    Qt::Alignment GridTitleAlignment = Qt::AlignLeft;
    // Upper limits of the grid, in pixels; a MaxWidth of 0 leaves only the
    // screen's (its width less 40), and the screen's height less 200 always
    // bounds MaxHeight.
    int MaxWidth = 0;
    int MaxHeight = 209;

    // Raised with the form when it shows, before it closes, and after the
    // user picked another index.
    std::function<void(TwwLookupDlg* form)> OnInitDialog;
    std::function<void(TwwLookupDlg* form)> OnCloseDialog;
    std::function<void(TwwLookupDlg* form)> OnSortChange;
};
