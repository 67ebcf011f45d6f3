/*
 * Plain structs of QString fields, one per control or dialog, each filled by default member
 * initializers with its English text and gathered by value into TwwIntl, whose instance() is the
 * shared copy. The rich edit part nests seven further structs beside its own loose texts. A text
 * is changed by assigning to its field on TwwIntl::instance(). Nothing here keeps two copies of
 * the same words in step, so a phrase used in two parts must be changed in each.
 */
#pragma once
// The program-wide texts object: the English captions, hints and messages of
// the generic controls and dialogs (the record navigator and grid, their
// record dialogs, the rich edit controls and their windows), one part per
// control. Created at start and shared; a program that wants other texts
// changes them here. It lies below every control that shows its texts.

#include <QString>

// Hints for the navigator's buttons, one per button, plus its delete question; none carries an &
// marker, unlike the dialog labels below, so none names a shortcut letter.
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
    // %d marks where the number of records goes, in printf style, not QString::arg's %1; a
    // replacement keeps %d, once, for the same count, and NextPageHint below follows the same
    // rule.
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

// The grid's three texts. An & before a letter, as in &OK, makes Qt underline that letter and take
// Alt with it as a shortcut; && shows a single ampersand, which a replacement containing one must
// use.
struct TwwDBGridIntl {
    QString ConfirmCancelEdit = QStringLiteral("Discard changes to this record?");
    QString MemoPlaceholder = QStringLiteral("(Memo)");
    QString MemoDialogOK = QStringLiteral("&OK");
};

// Labels, hints and messages of the filter dialog. Clear value, start and end are three separate
// fields although two share the same words, so each button's text and shortcut letter is set on
// its own.
struct TwwFilterDialogIntl {
    QString FieldsHeading = QStringLiteral("&Fields");
    QString AllTab = QStringLiteral("&All");
    QString SearchedTab = QStringLiteral("&Searched");
    QString FieldsTabHint = QStringLiteral("Show all fields or only currently searched fields");
    QString FieldOrder = QStringLiteral("Field Order");
    QString Alphabetic = QStringLiteral("Alpha&betic");
    QString Logical = QStringLiteral("&Logical");
    QString FieldOrderHint = QStringLiteral("Sort field list alphabetically or in their natural logical order");
    QString FieldCriteria = QStringLiteral("Field Criteria");
    QString ByValue = QStringLiteral("By &Value");
    QString ByRange = QStringLiteral("By &Range");
    QString ViewSummary = QStringLiteral("View Su&mmary");
    QString ViewSummaryHint = QStringLiteral("View summary of current search criteria");
    QString NewSearch = QStringLiteral("&New Search");
    QString NewSearchHint = QStringLiteral("Start a new search");
    QString FieldValue = QStringLiteral("Field &Value");
    QString FieldValueHint = QStringLiteral("Enter field's search value");
    QString ClearValue = QStringLiteral("&Clear");
    QString ClearValueHint = QStringLiteral("Clear the current field's search value");
    QString SearchType = QStringLiteral("Search Type");
    // This hint names the Field Value label in words; if FieldValue is reworded, the hint keeps
    // the old words unless it is changed too.
    QString SearchTypeHint = QStringLiteral("Specify how the Field Value should be compared");
    QString ExactMatch = QStringLiteral("&Exact Match");
    QString MatchStart = QStringLiteral("&Partial Match at Beginning");
    QString MatchAny = QStringLiteral("Partial Match Any&where");
    QString CaseSensitive = QStringLiteral("Case Sensi&tive");
    QString CaseSensitiveHint = QStringLiteral("Searching is case-sensitive");
    QString NonMatching = QStringLiteral("N&on-matching records");
    QString NonMatchingHint = QStringLiteral("Show records that do not match the field value criteria");
    QString StartingRange = QStringLiteral("&Starting Range");
    QString StartingRangeHint = QStringLiteral("Enter starting range for field");
    QString ClearStart = QStringLiteral("&Clear");
    QString ClearStartHint = QStringLiteral("Clear starting range for field");
    QString EndingRange = QStringLiteral("En&ding Range");
    QString EndingRangeHint = QStringLiteral("Enter ending range for field");
    QString ClearEnd = QStringLiteral("Cl&ear");
    QString ClearEndHint = QStringLiteral("Clear ending range for field");
    QString OK = QStringLiteral("&OK");
    QString Cancel = QStringLiteral("Cancel");

    // The summary window's caption and its three column headings, which carry no & markers.
    QString SummaryCaption = QStringLiteral("Show Search Summary");
    QString SummaryField = QStringLiteral("Field");
    QString SummarySearchType = QStringLiteral("Search Type");
    QString SummaryValue = QStringLiteral("Value");

    QString NoCriteria = QStringLiteral("You have not selected any search criteria");
    // The text names a property setting, FilterMethod=fdByFilter, inside the message itself;
    // renaming that setting does not change these words.
    QString DatasetNotActive = QStringLiteral("Dataset must be active to perform local filtering (FilterMethod=fdByFilter).");
    QString SameOperators = QStringLiteral("And and Or Operators have the same value.");
};

// The record view dialog's texts; its OK and Cancel are separate from the identical fields of the
// other dialogs, so changing one leaves the others as they are.
struct TwwRecordViewIntl {
    QString Caption = QStringLiteral("Record View");
    QString OK = QStringLiteral("&OK");
    QString Cancel = QStringLiteral("Cancel");
    QString NoDataSource = QStringLiteral("DataSource or DataSource.DataSet not defined.");
    QString DataSetNotActive = QStringLiteral("DataSet must be active.");
    // The double space after the exclamation mark belongs to the text, as in ConfirmCancelMemo
    // below and RichEdit's ChangesMade, which repeats these exact words.
    QString ConfirmSave = QStringLiteral("Changes have been made!  Do you wish to save your changes?");
    QString ConfirmCancelMemo = QStringLiteral("Changes have been made!  Are you sure you wish to cancel?");
    QString MemoCancel = QStringLiteral("Cancel");
};

// The locate dialog's texts: most options have a label field and a hint field beside it, and
// Cancel and Close are two separate texts.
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
    // The same words as RichEdit's NoMoreMatches; the two fields are independent, so a change to
    // one is not seen through the other.
    QString NoMoreMatches = QStringLiteral("No more matches found");
};

// The search dialog's texts: two labels with & markers and their hints, the buttons, then its
// error messages.
struct TwwSearchDialogIntl {
    QString Caption = QStringLiteral("Search");
    QString SearchCharacters = QStringLiteral("&Search Characters");
    QString IncrementalSearchHint = QStringLiteral("Enter characters for incremental search");
    QString SearchBy = QStringLiteral("Search &By");
    QString SearchByHint = QStringLiteral("Incremental searching and sorting order");
    QString OK = QStringLiteral("&OK");
    QString Cancel = QStringLiteral("Cancel");

    QString NoSearchTable = QStringLiteral("You must define a searchTable.");
    QString DataSetNotActive = QStringLiteral("DataSet for this component must be active.");
    // Ends in a space after the word object; a replacement keeps that space if more text is joined
    // after it, or the words run together.
    QString DataSourceNotDefined = QStringLiteral("DataSource not defined - object ");
    QString DataSetNotDefined = QStringLiteral("Dataset not defined for DataSource");
};

// The rich edit's context menu items. Several repeat words of MenuLabels (Cut, Copy, Paste, Font
// and more) but are separate fields, so both must be changed to rename an item everywhere.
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
    // The trailing ellipsis is the usual sign that an item opens a dialog before acting.
    QString InsertObject = QStringLiteral("Insert &Object...");
    QString ObjectProperties = QStringLiteral("Object P&roperties");
    // Begins with a space, so joined after another word it reads as two words; a replacement keeps
    // that space.
    QString ObjectMenuSuffix = QStringLiteral(" &Object");
    QString SpellCheck = QStringLiteral("Check &Spelling");
};

// The find and replace window's labels; ReplaceButton and ReplaceAll take R and A, so their
// shortcut letters differ.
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
    // Unlike the other dialogs' &OK, this OK has no & marker, so Alt gives it no shortcut letter.
    QString OK = QStringLiteral("OK");
    QString Cancel = QStringLiteral("Cancel");
};

// The editor window's menu captions, set when it shows. An empty Redo,
// Insert or Ruler label keeps the caption of the window's layout.
struct TwwRichEditMenuLabels {
    // Top-level menus and their items in menu order; Help and DateAndTime have no & marker, so
    // they have no shortcut letter unless a program adds one.
    QString File = QStringLiteral("&File");
    QString Load = QStringLiteral("&Load");
    QString SaveAs = QStringLiteral("Save &As");
    QString SaveExit = QStringLiteral("&Save and Exit");
    QString Print = QStringLiteral("&Print");
    QString PageSetup = QStringLiteral("Page Set&up");
    QString Exit = QStringLiteral("E&xit");
    QString Edit = QStringLiteral("&Edit");
    QString Undo = QStringLiteral("&Undo");
    QString Redo;
    QString Cut = QStringLiteral("Cu&t");
    QString Copy = QStringLiteral("&Copy");
    QString Paste = QStringLiteral("&Paste");
    QString Clear = QStringLiteral("Cle&ar");
    QString SelectAll = QStringLiteral("Select A&ll");
    QString Find = QStringLiteral("&Find");
    QString FindNext = QStringLiteral("Find &Next");
    QString Replace = QStringLiteral("R&eplace");
    QString View = QStringLiteral("&View");
    QString Toolbar = QStringLiteral("&Toolbar");
    QString FormatBar = QStringLiteral("&Format Bar");
    QString StatusBar = QStringLiteral("&Status Bar");
    QString Ruler = QStringLiteral("&Ruler");
    QString Options = QStringLiteral("&Options");
    QString Insert = QStringLiteral("&Insert");
    QString DateAndTime = QStringLiteral("Date and Time");
    QString InsertObject = QStringLiteral("&Object...");
    QString Format = QStringLiteral("F&ormat");
    QString Font = QStringLiteral("&Font");
    QString BulletStyle = QStringLiteral("&Bullet Style");
    QString Paragraph = QStringLiteral("&Paragraph");
    QString Tabs = QStringLiteral("&Tabs");
    QString Help = QStringLiteral("Help");
    QString Tools = QStringLiteral("&Tools");
    QString Spelling = QStringLiteral("Check &Spelling");
};

// The paragraph dialog's texts, set when it opens; an empty line-spacing
// name keeps the default one.
struct TwwRichEditParagraphDlg {
    // Left, Right and FirstLine end with a colon while Before, After, LineSpacing and At carry &
    // markers; the alignment names live on TwwRichEditIntl, not here.
    QString Caption = QStringLiteral("Paragraph");
    QString Alignment = QStringLiteral("Alignment");
    QString Indentation = QStringLiteral("Indentation");
    QString Left = QStringLiteral("Left:");
    QString Right = QStringLiteral("Right:");
    QString FirstLine = QStringLiteral("First line:");
    QString Spacing = QStringLiteral("Spacing");
    QString Before = QStringLiteral("&Before");
    QString After = QStringLiteral("Aft&er");
    QString LineSpacing = QStringLiteral("Li&ne Spacing");
    QString At = QStringLiteral("&At");
    QString Single;
    QString OneAndHalf;
    QString Double;
    QString AtLeast;
    QString Exactly;
    QString Multiple;
    QString LeftHint = QStringLiteral("Left Indentation");
    QString RightHint = QStringLiteral("Right Indentation");
    QString FirstLineHint = QStringLiteral("First Line of Paragraph Indentation");
    QString AlignmentHint = QStringLiteral("Changes Alignment of Paragraph");
};

// The tab dialog's texts, set when it opens.
struct TwwRichEditTabDlg {
    // Set, Clear and ClearAll each have a hint named after them, TabStopPosition's hint is
    // PositionHint, and the tab list has a hint only.
    QString Caption = QStringLiteral("Tab");
    QString TabStopPosition = QStringLiteral("&Tab Stop Position");
    QString Set = QStringLiteral("Set");
    QString Clear = QStringLiteral("Clear");
    QString ClearAll = QStringLiteral("Clear All");
    QString PositionHint = QStringLiteral("Tab Position Edit Box");
    QString ListHint = QStringLiteral("List of tabs and their positions");
    QString SetHint = QStringLiteral("Set a new tab position");
    QString ClearHint = QStringLiteral("Clear the selected tab position");
    QString ClearAllHint = QStringLiteral("Clear all the tabs");
};

// The insert-object and object-properties dialogs.
struct TwwRichEditObjectLabels {
    QString InsertCaption = QStringLiteral("Insert Object");
    QString CreateNew = QStringLiteral("Create &New");
    QString CreateFromFile = QStringLiteral("Create from &File");
    QString ObjectType = QStringLiteral("Object &Type:");
    QString File = QStringLiteral("Fi&le:");
    QString Browse = QStringLiteral("&Browse...");
    QString DisplayAsIcon = QStringLiteral("&Display As Icon");
    QString NoApplication = QStringLiteral("No program on this desktop can open a new object.");
    // %s marks where a name goes, printf style, while SizeBytes and CannotReadFile below use
    // QString::arg's %1 and %2; each replacement keeps the marker style its field already has.
    QString PropertiesCaption = QStringLiteral("%s Properties");
    QString Type = QStringLiteral("Type:");
    QString Name = QStringLiteral("Name:");
    QString Size = QStringLiteral("Size:");
    QString SizeBytes = QStringLiteral("%1 bytes");
    // With QString::arg the number, not the place in the text, picks the argument, so a
    // translation may put %2 before %1.
    QString CannotReadFile = QStringLiteral("Cannot read the file %1: %2");
};

// Everything the rich edit shows: the seven nested parts, then loose texts for search, streams,
// alignment, buttons, the editor window and the status bar.
struct TwwRichEditIntl {
    TwwRichEditPopupMenuLabels PopupMenuLabels;
    TwwRichEditSearchLabels Search;
    TwwRichEditFontLabels FontDialog;
    TwwRichEditMenuLabels MenuLabels;
    TwwRichEditParagraphDlg ParagraphDlg;
    TwwRichEditTabDlg TabDlg;
    TwwRichEditObjectLabels Objects;

    QString NoMoreMatches = QStringLiteral("No more matches found");
    QString FailedToLoadStream = QStringLiteral("Failed to Load Stream");
    QString FailedToSaveStream = QStringLiteral("Failed to Save Stream");
    QString OutOfMemoryInStream = QStringLiteral("Out of memory while expanding memory stream");

    // The paragraph dialog's alignment names, which SetParagraphFormat reads.
    QString AlignLeft = QStringLiteral("Left");
    QString AlignRight = QStringLiteral("Right");
    QString AlignCenter = QStringLiteral("Center");
    QString AlignJustify = QStringLiteral("Justify");

    // The shared buttons of the rich-text dialogs.
    QString OK = QStringLiteral("&OK");
    // Shared by the rich-text dialogs, these do not reach TwwRichEditFontLabels, which keeps its
    // own OK and Cancel.
    QString Cancel = QStringLiteral("Cancel");

    // The editor window's questions and errors.
    QString ClearEntireText = QStringLiteral("Clear entire text?");
    // %s is printf style, unlike the %1 markers in Objects; a replacement keeps %s.
    QString OverwriteFile = QStringLiteral("OK to overwrite %s");
    QString ChangesMade = QStringLiteral("Changes have been made!  Do you wish to save your changes?");
    QString ErrorInResize = QStringLiteral("Error in resize");
    // Description and pattern pairs joined by '|': two pairs make three bars, so a third file type
    // adds two more bars, one before its description and one before its pattern.
    QString FileFilter = QStringLiteral("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
    QString NoDefaultPrinter = QStringLiteral("There is no default printer currently selected");
    QString InvalidVerb = QStringLiteral("Invalid Verb");
    // The status bar's lock panels.
    QString CapsLock = QStringLiteral("CAP");
    QString NumLock = QStringLiteral("NUM");
};

// Parts are held by value, so assigning a fresh part, e.g. instance().Grid = TwwDBGridIntl(), puts
// back that part's English defaults while the other parts keep their changes.
struct TwwIntl {
    TwwDBNavigatorIntl Navigator;
    TwwDBGridIntl Grid;
    TwwFilterDialogIntl FilterDialog;
    TwwRecordViewIntl RecordView;
    TwwLocateDialogIntl LocateDialog;
    TwwSearchDialogIntl SearchDialog;
    TwwRichEditIntl RichEdit;

    // Returns the function-local static from wwintl.cpp; a TwwIntl built directly is a separate
    // copy with the defaults, not the shared texts.
    static TwwIntl& instance();
};
