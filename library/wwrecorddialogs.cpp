#include "library/wwrecorddialogs.h"

#include "library/wwdialogregistry.h"
#include "library/wwlocatedialog.h"

void registerRecordDialogs()
{
    TwwDialogRegistry::registerClass<TwwLocateDialog>();
    // TwwFilterDialog, TwwRecordViewDialog and TwwSearchDialog are entered
    // here the same way as they are written; until then their buttons stay
    // out of the register window.
}
