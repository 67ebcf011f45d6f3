#pragma once
// The filter dialog's enumerations and its criteria records.

#include <QFlags>
#include <QString>

#include <vector>

enum TwwFilterMatchType { fdMatchNone, fdMatchStart, fdMatchAny, fdMatchEnd, fdMatchExact, fdMatchRange };

enum TwwFilterDialogOption {
    fdCaseSensitive = 0x1,         // new criteria start case-sensitive
    fdShowCaseSensitive = 0x2,     // show the case box
    fdShowOKCancel = 0x4,
    fdShowViewSummary = 0x8,
    fdShowFieldOrder = 0x10,
    fdShowValueRangeTab = 0x20,    // offer the value and range pages as tabs
    fdShowNonMatching = 0x40,      // show the inversion box
    fdHidePartialAnywhere = 0x80,  // offer no anywhere match
    fdDisableDateTimePicker = 0x100,
    fdSizeable = 0x200,
    fdTabsAtTop = 0x400,
};
Q_DECLARE_FLAGS(TwwFilterDialogOptions, TwwFilterDialogOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TwwFilterDialogOptions)

enum TwwFilterSortBy { fdSortByFieldNo, fdSortByFieldName };
enum TwwFilterBy { fdSmartFilter, fdFilterByValue, fdFilterByRange };
enum TwwFilterMethod { fdByFilter, fdByQueryModify, fdByQueryParams };
enum TwwFilterOptimization { fdNone, fdUseActiveIndex, fdUseAllIndexes };

enum TwwOnFilterPropertyOption { fdClearWhenNoCriteria = 0x1, fdClearWhenCloseDataSet = 0x2 };
Q_DECLARE_FLAGS(TwwOnFilterPropertyOptions, TwwOnFilterPropertyOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TwwOnFilterPropertyOptions)

// The words of the value syntax.
struct TwwFilterFieldOperators {
    QString OrChar = QStringLiteral("or");
    QString AndChar = QStringLiteral("and");
    QString NullChar = QStringLiteral("null");
};

// The criteria of one field.
struct TwwFieldInfo {
    QString FieldName;
    QString DisplayLabel;  // criteria are looked up by it, without regard to case
    TwwFilterMatchType MatchType = fdMatchNone;
    QString FilterValue;   // for the value match types
    QString MinValue;      // range ends, each optional
    QString MaxValue;
    bool CaseSensitive = false;
    bool NonMatching = false;

    bool operator==(const TwwFieldInfo&) const = default;
};

using TwwFieldInfoList = std::vector<TwwFieldInfo>;

// A table field as the dialog lists it.
struct TwwDBFieldInfo {
    QString FieldName;
    bool memo = false;
    QString DisplayLabel;
    int Size = 0;
};
