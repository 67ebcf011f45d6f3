/*
 * Compares each state notification with the activity and editing last seen and passes at most one
 * cause to OnChange.
 */
#include "dbcontrols/navigator/wwnavdatalink.h"

void TwwNavDataLink::resetKnownState()
{
    m_wasActive = Active();
    m_wasEditing = Editing();
}

void TwwNavDataLink::tell(TwwUpdateCause cause)
{
    if (OnChange)
        OnChange(cause);
}

void TwwNavDataLink::stateChanged()
{
    const bool active = Active();
    const bool editing = Editing();
    const bool activeChanged = active != m_wasActive;
    const bool editingChanged = editing != m_wasEditing;
    m_wasActive = active;
    m_wasEditing = editing;
    // An opening or closing outranks an editing change in the same notification, so only
    // usActiveChanged is told.
    if (activeChanged)
        tell(usActiveChanged);
    else if (editingChanged)
        tell(usEditingChanged);
}

void TwwNavDataLink::dataChanged() { tell(usDataChanged); }
