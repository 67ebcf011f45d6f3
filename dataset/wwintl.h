#pragma once
// The program-wide texts object: the English captions, hints and messages of
// the generic controls and dialogs (the record navigator and grid, their
// record dialogs, the rich edit controls and their windows), one part per
// control. Created at start and shared; a program that wants other texts
// changes them here. It lies below every control that shows its texts.

#include <QString>

struct TwwDBNavigatorIntl {
    QString FirstHint = QStringLiteral("Move to first record");
    QString PriorHint = QStringLiteral("Move to prior record");
    QString NextHint = QStringLiteral("Move to next record");
    QString LastHint = QStringLiteral("Move to last record");
    QString InsertHint = QStringLiteral("Insert new record");
    QString DeleteHint = QStringLiteral("Delete current record");
    QString EditHint = QStringLiteral("Edit current record");
    QString PostHint = QStringLiteral("Post changes of current record");
    QString CancelHint = QStringLiteral("Cancel changes made to current record");
    QString RefreshHint = QStringLiteral("Refresh the contents of the dataset");
    QString PriorPageHint = QStringLiteral("Move backward %d records");
    QString NextPageHint = QStringLiteral("Move forward %d records");
    QString SaveBookmarkHint = QStringLiteral("Bookmark current record");
    QString RestoreBookmarkHint = QStringLiteral("Go back to saved bookmark");
    QString RecordViewDialogHint = QStringLiteral("View current record");
    QString FilterDialogHint = QStringLiteral("Filter the dataset");
    QString LocateDialogHint = QStringLiteral("Locate a specific record");
    QString SearchDialogHint = QStringLiteral("Search the dataset");

    QString ConfirmDelete = QStringLiteral("Delete record?");
};

struct TwwDBGridIntl {
    QString ConfirmCancelEdit = QStringLiteral("Discard changes to this record?");
    QString MemoPlaceholder = QStringLiteral("(Memo)");
    QString MemoDialogOK = QStringLiteral("&OK");
};

struct TwwLocateDialogIntl {
    QString Caption = QStringLiteral("Locate Field Value");
    QString FieldValue = QStringLiteral("Field &Value");
    QString SearchValueHint = QStringLiteral("Enter field's search value");
    QString SearchType = QStringLiteral("&Search Type");
    QString CaseSensitive = QStringLiteral("&Case-sensitive");
    QString CaseSensitiveHint = QStringLiteral("Searching is case-sensitive");
    QString ExactMatch = QStringLiteral("&Exact Match");
    QString ExactMatchHint = QStringLiteral("Match occurs only if there is an exact match");
    QString PartialMatchStart = QStringLiteral("&Partial Match at Beginning");
    QString PartialMatchStartHint = QStringLiteral("Match occurs if the start of the field's value matches");
    QString PartialMatchAny = QStringLiteral("Partial Match &Anywhere");
    QString PartialMatchAnyHint = QStringLiteral("Match occurs if any part of the field matches");
    QString Fields = QStringLiteral("&Fields");
    QString FieldNameHint = QStringLiteral("Select the field to search on");
    QString First = QStringLiteral("Fi&rst");
    QString FirstHint = QStringLiteral("Find first match");
    QString Next = QStringLiteral("&Next");
    QString NextHint = QStringLiteral("Find next match from current record");
    QString Cancel = QStringLiteral("Cancel");
    QString Close = QStringLiteral("Close");

    QString NoActiveDataSet = QStringLiteral("DataSource does not reference an active DataSet");
    QString NoMatch = QStringLiteral("No matches found");
    QString NoMoreMatches = QStringLiteral("No more matches found");
};

struct TwwRichEditPopupMenuLabels {
    QString Edit = QStringLiteral("&Edit");
    QString View = QStringLiteral("&View");
    QString Cut = QStringLiteral("Cu&t");
    QString Copy = QStringLiteral("&Copy");
    QString Paste = QStringLiteral("&Paste");
    QString Bold = QStringLiteral("B&old");
    QString Italic = QStringLiteral("&Italic");
    QString Underline = QStringLiteral("&Underline");
    QString Font = QStringLiteral("&Font");
    QString BulletStyle = QStringLiteral("&Bullet Style");
    QString Paragraph = QStringLiteral("P&aragraph");
    QString Tabs = QStringLiteral("&Tabs");
    QString Find = QStringLiteral("Fin&d");
    QString Replace = QStringLiteral("&Replace");
    QString InsertObject = QStringLiteral("Insert &Object...");
    QString ObjectProperties = QStringLiteral("Object P&roperties");
    QString ObjectMenuSuffix = QStringLiteral(" &Object");
    QString SpellCheck = QStringLiteral("Check &Spelling");
};

struct TwwRichEditSearchLabels {
    QString FindCaption = QStringLiteral("Find");
    QString ReplaceCaption = QStringLiteral("Replace");
    QString FindWhat = QStringLiteral("Fi&nd what:");
    QString ReplaceWith = QStringLiteral("Re&place with:");
    QString WholeWord = QStringLiteral("Match &whole word only");
    QString MatchCase = QStringLiteral("Match &case");
    QString FindNext = QStringLiteral("&Find Next");
    QString ReplaceButton = QStringLiteral("&Replace");
    QString ReplaceAll = QStringLiteral("Replace &All");
    QString Cancel = QStringLiteral("Cancel");
};

struct TwwRichEditFontLabels {
    QString Caption = QStringLiteral("Font");
    QString Color = QStringLiteral("&Color:");
    QString Automatic = QStringLiteral("Automatic");
    QString OK = QStringLiteral("OK");
    QString Cancel = QStringLiteral("Cancel");
};

struct TwwRichEditIntl {
    TwwRichEditPopupMenuLabels PopupMenuLabels;
    TwwRichEditSearchLabels Search;
    TwwRichEditFontLabels FontDialog;

    QString NoMoreMatches = QStringLiteral("No more matches found");
    QString FailedToLoadStream = QStringLiteral("Failed to Load Stream");
    QString FailedToSaveStream = QStringLiteral("Failed to Save Stream");
    QString OutOfMemoryInStream = QStringLiteral("Out of memory while expanding memory stream");

    // The paragraph dialog's alignment names, which SetParagraphFormat reads.
    QString AlignLeft = QStringLiteral("Left");
    QString AlignRight = QStringLiteral("Right");
    QString AlignCenter = QStringLiteral("Center");
    QString AlignJustify = QStringLiteral("Justify");
};

struct TwwIntl {
    TwwDBNavigatorIntl Navigator;
    TwwDBGridIntl Grid;
    TwwLocateDialogIntl LocateDialog;
    TwwRichEditIntl RichEdit;

    static TwwIntl& instance();
};
