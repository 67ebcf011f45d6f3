#include "library/wwrecorddialogs.h"

#include "library/wwdialogregistry.h"
#include "library/wwfilterdialog.h"
#include "library/wwlocatedialog.h"
#include "library/wwrecordviewdialog.h"

void registerRecordDialogs()
{
    // TwwSearchDialog joins here as it is written; until then its button
    // stays out of the register window.
    TwwDialogRegistry::registerClass<TwwLocateDialog>();
    TwwDialogRegistry::registerClass<TwwFilterDialog>();
    TwwDialogRegistry::registerClass<TwwRecordViewDialog>();
}
