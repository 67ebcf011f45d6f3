/*
 * Binds a control to one field, looked up by name in the link's table on every call, so a closed
 * table or an empty name means no field. The table's notifications reach the control through the
 * callbacks. Showing the field's value clears the modified mark, and updateData writes back only
 * while the mark is set, clearing it afterwards.
 */
#include "dataset/fielddatalink.h"

#include "dataset/field.h"
#include "dataset/wwtable.h"

void TFieldDataLink::setFieldName(const QString& name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    showValue();
}

TField* TFieldDataLink::Field() const
{
    TwwTable* table = DataSet();
    if (!table || !table->Active() || m_fieldName.isEmpty())
        return nullptr;
    return table->FindField(m_fieldName);
}

bool TFieldDataLink::CanModify() const
{
    TField* field = Field();
    // DataSet() cannot be null here, because Field() returns a field only for an open table.
    return field && !field->ReadOnly() && DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    return TDataLink::Edit();
}

void TFieldDataLink::Reset() { showValue(); }

void TFieldDataLink::stateChanged()
{
    // A control's change belongs to the edit it was made in.
    const bool editing = Editing();
    if (editing != m_editing) {
        m_editing = editing;
        m_modified = false;
    }
    if (OnStateChange)
        OnStateChange();
}

void TFieldDataLink::dataChanged() { showValue(); }

void TFieldDataLink::fieldChanged(TField* field)
{
    // A null field counts as any field, so the value is shown again.
    if (!field || field == Field())
        showValue();
}

void TFieldDataLink::updateData()
{
    if (!m_modified)
        return;
    if (Field() && OnUpdateData)
        OnUpdateData();
    m_modified = false;
}

bool TFieldDataLink::focusControl(TField* field)
{
    if (!field || field != Field() || !OnFocusRequest)
        return false;
    OnFocusRequest();
    return true;
}

void TFieldDataLink::showValue()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}
