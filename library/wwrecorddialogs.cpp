#include "library/wwrecorddialogs.h"

#include "library/wwdialogregistry.h"

void registerRecordDialogs()
{
    // TwwFilterDialog, TwwRecordViewDialog, TwwLocateDialog and
    // TwwSearchDialog are entered here, each with
    // TwwDialogRegistry::registerClass<TwwLocateDialog>(), as they are
    // written; until then their buttons stay out of the register window.
}
