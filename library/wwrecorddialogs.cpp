#include "library/wwrecorddialogs.h"

#include "library/wwdialogregistry.h"
#include "library/wwfilterdialog.h"
#include "library/wwlocatedialog.h"
#include "library/wwrecordviewdialog.h"
#include "library/wwsearchdialog.h"

void registerRecordDialogs()
{
    TwwDialogRegistry::registerClass<TwwLocateDialog>();
    TwwDialogRegistry::registerClass<TwwFilterDialog>();
    TwwDialogRegistry::registerClass<TwwRecordViewDialog>();
    TwwDialogRegistry::registerClass<TwwSearchDialog>();
}
