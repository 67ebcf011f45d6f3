#pragma once
// What a group of RTF says about its characters and its paragraph, as the
// reader keeps it while it reads: numbers of fonts and colours as the
// document's tables give them, lengths in twips. Each field has a bit, so a
// style can say which fields it names and lay only those over a state.

#include "platform/richedit/paraformat.h"

#include <vector>

struct RtfChars {
    enum Field : unsigned {
        Font = 1,
        Size = 2,
        Bold = 4,
        Italic = 8,
        Underline = 16,
        Strike = 32,
        Foreground = 64,
        Background = 128,
        All = 255,
    };
    int font = -1;        // a number of the font table; -1 is the default font (\deff)
    int halfPoints = 24;  // RTF's own default size: 12 points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int foreground = -1;  // colour table index; -1 (or an empty entry) is automatic
    int background = -1;  // -1 (or an empty entry) is none

    bool operator==(const RtfChars&) const = default;

    // Takes from `other` the fields `fields` names.
    void overlay(const RtfChars& other, unsigned fields)
    {
        if (fields & Font) font = other.font;
        if (fields & Size) halfPoints = other.halfPoints;
        if (fields & Bold) bold = other.bold;
        if (fields & Italic) italic = other.italic;
        if (fields & Underline) underline = other.underline;
        if (fields & Strike) strike = other.strike;
        if (fields & Foreground) foreground = other.foreground;
        if (fields & Background) background = other.background;
    }
};

struct RtfParagraph {
    enum Field : unsigned {
        Align = 1,
        Left = 2,
        Right = 4,
        First = 8,
        Before = 16,
        After = 32,
        LineSpacing = 64,
        Tabs = 128,
        Numbering = 256,
        PageBreak = 512,
        All = 1023,
    };
    int style = -1;  // the paragraph style's number (\s); -1 for none
    int align = 0;   // 0 left, 1 right, 2 centre, 3 justify
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    std::vector<int> tabs;  // ascending
    ParaFormat::Number numbering = ParaFormat::Number::None;
    int listOverride = 0;  // \ls; when set, the list table says the numbering
    int listLevel = 0;
    bool pageBreakBefore = false;

    // Takes from `other` the fields `fields` names; the style stays.
    void overlay(const RtfParagraph& other, unsigned fields)
    {
        if (fields & Align) align = other.align;
        if (fields & Left) left = other.left;
        if (fields & Right) right = other.right;
        if (fields & First) first = other.first;
        if (fields & Before) before = other.before;
        if (fields & After) after = other.after;
        if (fields & LineSpacing) {
            lineSpacing = other.lineSpacing;
            lineMultiple = other.lineMultiple;
        }
        if (fields & Tabs) tabs = other.tabs;
        if (fields & Numbering) {
            numbering = other.numbering;
            listOverride = other.listOverride;
            listLevel = other.listLevel;
        }
        if (fields & PageBreak) pageBreakBefore = other.pageBreakBefore;
    }
};
