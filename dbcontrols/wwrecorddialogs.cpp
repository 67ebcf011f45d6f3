/*
 * Enters the locate, filter, record view and search dialog classes in the dialog registry, with
 * one registerClass call for each class.
 */
#include "dbcontrols/wwrecorddialogs.h"

#include "dbcontrols/navigator/wwdialogregistry.h"
#include "dbcontrols/filter/wwfilterdialog.h"
#include "dbcontrols/locate/wwlocatedialog.h"
#include "dbcontrols/recordview/wwrecordviewdialog.h"
#include "dbcontrols/search/wwsearchdialog.h"

void registerRecordDialogs()
{
    TwwDialogRegistry::registerClass<TwwLocateDialog>();
    TwwDialogRegistry::registerClass<TwwFilterDialog>();
    TwwDialogRegistry::registerClass<TwwRecordViewDialog>();
    TwwDialogRegistry::registerClass<TwwSearchDialog>();
}
