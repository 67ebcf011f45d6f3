#include "platform/richedit/rtfstylesheet.h"

#include <algorithm>
#include <vector>

namespace {

// Real sheets base a style on a handful of others at most; a longer chain
// is cut here, which keeps each resolution short whatever the document says.
constexpr std::size_t maxChain = 64;

}  // namespace

void RtfStyleSheet::add(int number, const Style& style)
{
    m_own[number] = style;
    m_resolved.clear();  // a style read after a resolution may change any chain
}

const RtfStyleSheet::Style& RtfStyleSheet::resolved(int number)
{
    static const Style none;
    if (const auto done = m_resolved.find(number); done != m_resolved.end())
        return done->second;
    if (!m_own.count(number))
        return none;
    // The chain from this style down to the first base that is resolved
    // already, names no style, or closes a circle.
    std::vector<int> chain;
    const Style* base = &none;
    for (int n = number; chain.size() < maxChain;) {
        if (const auto done = m_resolved.find(n); done != m_resolved.end()) {
            base = &done->second;
            break;
        }
        const auto own = m_own.find(n);
        if (own == m_own.end() || std::find(chain.begin(), chain.end(), n) != chain.end())
            break;
        chain.push_back(n);
        n = own->second.basedOn;
    }
    Style under = *base;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Style& own = m_own.at(*it);
        Style style = under;
        style.chars.overlay(own.chars, own.charFields);
        style.charFields |= own.charFields;
        style.paragraph.overlay(own.paragraph, own.paragraphFields);
        style.paragraphFields |= own.paragraphFields;
        style.basedOn = own.basedOn;
        under = m_resolved.emplace(*it, style).first->second;
    }
    return m_resolved.at(number);
}
