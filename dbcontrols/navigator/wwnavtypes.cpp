/*
 * Maps button styles to their bare names, picks out the four dialog styles, and builds a dialog
 * style's registered class name from its name.
 */
#include "dbcontrols/navigator/wwnavtypes.h"

const char* wwNavStyleName(TwwNavButtonStyle style)
{
    switch (style) {
    case nbsFirst: return "First";
    case nbsPrior: return "Prior";
    case nbsNext: return "Next";
    case nbsLast: return "Last";
    case nbsInsert: return "Insert";
    case nbsDelete: return "Delete";
    case nbsEdit: return "Edit";
    case nbsPost: return "Post";
    case nbsCancel: return "Cancel";
    case nbsRefresh: return "Refresh";
    case nbsPriorPage: return "PriorPage";
    case nbsNextPage: return "NextPage";
    case nbsSaveBookmark: return "SaveBookmark";
    case nbsRestoreBookmark: return "RestoreBookmark";
    case nbsFilterDialog: return "FilterDialog";
    case nbsRecordViewDialog: return "RecordViewDialog";
    case nbsLocateDialog: return "LocateDialog";
    case nbsSearchDialog: return "SearchDialog";
    // nbsCustom, and any value outside the enumeration, falls through to "Custom".
    case nbsCustom: break;
    }
    return "Custom";
}

bool wwIsDialogStyle(TwwNavButtonStyle style)
{
    return style == nbsFilterDialog || style == nbsRecordViewDialog || style == nbsLocateDialog ||
           style == nbsSearchDialog;
}

QString wwDialogClassName(TwwNavButtonStyle style)
{
    // Non-dialog styles give an empty name, which forStyle never looks up.
    if (!wwIsDialogStyle(style))
        return {};
    // nbsSearchDialog gives "TwwSearchDialog".
    return QStringLiteral("Tww") + QString::fromLatin1(wwNavStyleName(style));
}
