#pragma once
// The style sheet of an RTF document: for each style number, the character
// and paragraph formats the style names, and the style it is based on.
//
// Word processors keep the formats of "Normal", of headings and of their
// character styles here and refer to them with \s and \cs; a style based on
// another (\sbasedon) has that one's formats under its own. Bases that go
// round in a circle or name no style end the chain, so any sheet resolves,
// each style once.

#include "platform/richedit/rtfstate.h"

#include <unordered_map>

class RtfStyleSheet {
public:
    struct Style {
        RtfChars chars;
        unsigned charFields = 0;  // the RtfChars fields the style names
        RtfParagraph paragraph;
        unsigned paragraphFields = 0;  // the RtfParagraph fields it names
        int basedOn = -1;
    };

    // A later entry with the same number replaces the earlier one.
    void add(int number, const Style& style);

    // The formats of style `number` over those of the styles it is based
    // on; a number the sheet does not hold names no format.
    const Style& resolved(int number);

private:
    std::unordered_map<int, Style> m_own;
    std::unordered_map<int, Style> m_resolved;
};
