/*
 * Keeps an ordered vector of button pointers. Every change of membership or order rewrites each
 * button's cached m_index from its position and then calls onChanged.
 */
#include "dbcontrols/navigator/wwnavbuttons.h"

#include "dbcontrols/common/wwcustomdialog.h"
#include "dbcontrols/navigator/wwnavbutton.h"

#include <algorithm>

TwwNavButton* TwwNavButtons::find(TwwNavButtonStyle style) const
{
    for (TwwNavButton* button : m_items)
        if (button->Style() == style)
            return button;
    return nullptr;
}

int TwwNavButtons::indexOf(const TwwNavButton* button) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), button);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TwwNavButtons::changed()
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->m_index = int(i);
    if (onChanged)
        onChanged();
}

void TwwNavButtons::add(TwwNavButton* button)
{
    // Adding a button that is already present changes nothing and calls no onChanged.
    if (indexOf(button) >= 0)
        return;
    m_items.push_back(button);
    changed();
}

void TwwNavButtons::remove(TwwNavButton* button)
{
    if (indexOf(button) < 0)
        return;
    std::erase(m_items, button);
    button->m_index = -1;
    changed();
}

void TwwNavButtons::move(TwwNavButton* button, int index)
{
    const int from = indexOf(button);
    if (from < 0)
        return;
    // A target out of range goes to the nearest end: with 5 buttons, 9 gives 4 and -2 gives 0.
    const int to = std::clamp(index, 0, Count() - 1);
    if (to == from)
        return;
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, button);
    changed();
}

// Empties the collection without calling onChanged; the taken buttons get index -1.
std::vector<TwwNavButton*> TwwNavButtons::takeAll()
{
    std::vector<TwwNavButton*> items;
    items.swap(m_items);
    for (TwwNavButton* button : items)
        button->m_index = -1;
    return items;
}
