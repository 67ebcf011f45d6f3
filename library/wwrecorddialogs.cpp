#include "library/wwrecorddialogs.h"

#include "library/wwdialogregistry.h"
#include "library/wwfilterdialog.h"

void registerRecordDialogs()
{
    // TwwRecordViewDialog, TwwLocateDialog and TwwSearchDialog join here as
    // they are written; until then their buttons stay out of the register
    // window.
    TwwDialogRegistry::registerClass<TwwFilterDialog>();
}
