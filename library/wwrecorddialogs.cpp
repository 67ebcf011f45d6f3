#include "library/wwrecorddialogs.h"

#include "library/wwdialogregistry.h"
#include "library/wwfilterdialog.h"
#include "library/wwrecordviewdialog.h"

void registerRecordDialogs()
{
    // TwwLocateDialog and TwwSearchDialog join here as
    // they are written; until then their buttons stay out of the register
    // window.
    TwwDialogRegistry::registerClass<TwwFilterDialog>();
    TwwDialogRegistry::registerClass<TwwRecordViewDialog>();
}
